// Drawing on the software renderer: known scenes, looked at pixel by pixel at
// places worked out by hand, and compared with reference images.
#include "Platform_Test_Kit.h"

#include "canvas.h"
#include "text.h"

#include <cmath>

using namespace eng;
using platformkit::Rgb;

namespace {

// A picture in four quadrants, as seen: red top left, green top right, blue
// bottom left, white bottom right; any turn, mirror or flip moves them.
Rgb quadrant(int x, int y, int w, int h) {
    // Integer halves send the extra column or row of an odd size to the right or bottom half. For
    // a 40 x 30 picture, columns 0 to 19 and rows 0 to 14 are red. The rows count downwards, while
    // design points count y upwards.
    const bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? platformkit::kWhite : platformkit::kBlue) : (right ? platformkit::kGreen : platformkit::kRed);
}

// Cell (column, row from the top) of a 4 x 4 grid of 16-pixel cells, each its own colour.
Rgb cell(int column, int row) {
    // Red and green take the values 15, 95, 175 and 255, a step of 80 between neighbours, and blue
    // stays at 128. So a cell drawn one place away is told apart by its colour alone, and no cell
    // is black like an empty background.
    return {static_cast<uint8_t>(15 + 80 * column), static_cast<uint8_t>(15 + 80 * row), 128};
}

// Start and finish colours are the same, and so are the two rotations, so the particle's look does
// not depend on how long after its birth the picture is taken. The text is not written anywhere
// here; the callers put it in a file of their own with writeFile.
std::string particleFile(Rgb c, bool additive, float size, float turn = 0, const char* picture = "white.png",
                         float alpha = 1) {
    // std::to_string writes six decimals, enough for a colour to survive the trip through a
    // fraction: 200 / 255 becomes 0.784314, which is 200 again once multiplied by 255 and rounded.
    auto num = [](double v) { return "<real>" + std::to_string(v) + "</real>"; };
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    // Appends to s through the reference it captures, so the keys stand in the file in the order
    // of the calls below. Neither the key nor the value is escaped, so a picture name must not
    // hold characters that XML treats as markup.
    auto key = [&](const char* k, const std::string& v) { s += std::string("<key>") + k + "</key>" + v + "\n"; };
    key("maxParticles", num(1));
    key("particleLifespan", num(100));
    key("duration", num(-1));
    key("startParticleSize", num(size));
    key("finishParticleSize", num(-1));
    key("startColorRed", num(c.r / 255.0));
    key("startColorGreen", num(c.g / 255.0));
    key("startColorBlue", num(c.b / 255.0));
    key("startColorAlpha", num(alpha));
    key("finishColorRed", num(c.r / 255.0));
    key("finishColorGreen", num(c.g / 255.0));
    key("finishColorBlue", num(c.b / 255.0));
    key("finishColorAlpha", num(alpha));
    key("rotationStart", num(turn));
    key("rotationEnd", num(turn));
    key("blendFuncSource", num(770));
    // The two kinds of particle differ only in this factor. With 1, what lies below stays at full
    // strength and the particle's colour is added to it; with the other value, an opaque particle
    // replaces what it covers.
    key("blendFuncDestination", num(additive ? 1 : 771));
    key("textureFileName", std::string("<string>") + picture + "</string>");
    return s + "</dict></plist>\n";
}

// The 1024 x 768 pixels of a surface (or of 32-bit pixels in its format) from (x0, y0).
platformkit::Image frameOf(const SDL_Surface* s, int x0 = 0, int y0 = 0, const void* pixels = nullptr) {
    // The surface must reach at least 1024 pixels right of x0 and 768 below y0, and hold 32-bit
    // pixels; neither is checked here.
    platformkit::Image img;
    img.w = 1024, img.h = 768;
    // A separate pixel buffer replaces only the memory that is read. The pitch and the channel
    // layout still come from s, so the buffer must have the same row length and format as the
    // surface that describes it.
    const auto* px = static_cast<const Uint32*>(pixels ? pixels : s->pixels);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            Uint8 r, g, b;
            // The pitch is in bytes and the pointer steps in 32-bit pixels, hence the division by
            // 4. In a canvas 1424 pixels wide without row padding, the frame at (200, 200) begins
            // at index 200 * 1424 + 200 = 285000.
            SDL_GetRGB(px[(y + y0) * (s->pitch / 4) + x + x0], s->format, &r, &g, &b);
            // Pixels are appended row by row from the top, so the order of the two loops is what
            // makes the image's layout right.
            img.px.push_back({r, g, b});
        }
    return img;
}

// Gives each test a folder with the same small pictures, an engine that reads from it and an empty
// running scene. A test adds nodes to the scene, calls shot() and looks at single pixels; those
// that need particles or a scene change step the director first.
class RenderTest : public ::testing::Test {
protected:
    // The pictures are written before a test body can create a sprite from them by name. They are
    // made by the same quadrant() and cell() that give the expected colours, so the sizes passed
    // to both have to agree.
    RenderTest() : engine(dir.str()) {
        platformkit::writePicture(dir / "quad.png", 40, 30, [](int x, int y) { return quadrant(x, y, 40, 30); });
        platformkit::writePicture(dir / "square.png", 40, 40, [](int x, int y) { return quadrant(x, y, 40, 40); });
        platformkit::writePicture(dir / "grid.png", 64, 64, [](int x, int y) { return cell(x / 16, y / 16); });
        platformkit::writePicture(dir / "white.png", 8, 8, [](int, int) { return platformkit::kWhite; });
        platformkit::writePicture(dir / "blue.png", 400, 120, [](int, int) { return platformkit::kBlue; });
        platformkit::writePicture(dir / "red.png", 20, 20, [](int, int) { return platformkit::kRed; });
        platformkit::writePicture(dir / "green.png", 20, 20, [](int, int) { return platformkit::kGreen; });
        // The running scene is what the tests' draws start from; add() puts sprites straight into
        // it unless a parent is given.
        scene = Scene::create();
        director().runWithScene(scene);
    }
    platformkit::Image shot() { return engine.shot(dir.str()); }
    // Without a parent the sprite goes into the scene itself. It is returned so that a test can
    // turn, scale or fade it after it has joined the tree, which works because the picture is
    // taken only later.
    Sprite* add(const std::string& picture, Vec2 at, Node* parent = nullptr, int z = 0) {
        Sprite* s = Sprite::create(picture);
        s->setPosition(at);
        (parent ? parent : scene)->addChild(s, z);
        return s;
    }

    // Members are built in this order and destroyed in reverse: the engine's constructor needs the
    // folder's path, and the engine is gone before the folder is.
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine;
    Scene* scene = nullptr;
};

// ---------------------------------------------------------------- transforms
TEST_F(RenderTest, SpritesLandWhereTheirTransformsPutThem) {
    // The five points are in design coordinates with y upwards, so the red quadrant, at the top
    // left of the picture, has the smaller x and the larger y in the case that changes nothing.
    struct Case {
        const char* name;
        std::function<void(Sprite*, Node*)> set;  // the sprite (square.png at 512, 384) and its parent
        Vec2 red, green, blue, white, empty;      // design points where each quadrant shows, one where none does
    };
    // Unchanged, the 40 x 40 sprite covers 492..532 x 364..404, and each quadrant's middle is 10
    // from the centre both ways: red at (502, 394). With its lower left anchored at (512, 384) it
    // covers 512..552 x 384..424, so red moves to (522, 414) and (505, 380) falls outside.
    const Case cases[] = {
        {"as it is", [](Sprite*, Node*) {}, {502, 394}, {522, 394}, {502, 374}, {522, 374}, {540, 384}},
        {"a quarter turn clockwise", [](Sprite* s, Node*) { s->setRotation(90); },
         {522, 394}, {522, 374}, {502, 394}, {502, 374}, {540, 384}},
        {"mirrored by a negative x scale", [](Sprite* s, Node*) { s->setScaleX(-1); },
         {522, 394}, {502, 394}, {522, 374}, {502, 374}, {540, 384}},
        {"anchored at its lower left", [](Sprite* s, Node*) { s->setAnchorPoint({0, 0}); },
         {522, 414}, {542, 414}, {522, 394}, {542, 394}, {505, 380}},
        // The parent at the origin, scaled 2: the sprite's place and size double.
        {"in a parent scaled twice", [](Sprite* s, Node* p) { p->setScale(2); s->setPosition(256, 192); },
         {492, 404}, {532, 404}, {492, 364}, {532, 364}, {560, 384}},
        {"in a parent scaled 2 x 1 and turned", [](Sprite* s, Node* p) {
             // The sprite sits on the parent's origin, so only scale and turn move its points.
             // Red's middle is (-10, 10) from the centre, (-20, 10) after the 2 x 1 scale and (20,
             // -10) after the half turn, which gives (532, 374). The whole picture covers
             // 472..552, so 560 is empty.
             p->setPosition(512, 384);
             p->setScale(2, 1);
             p->setRotation(180);
             s->setPosition(0, 0);
         },
         {532, 374}, {492, 374}, {532, 394}, {492, 394}, {560, 384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so the sprite of the case before has to go, or it would show
        // through at the point that should be empty.
        scene->removeAllChildren();
        Node* parent = Node::create();
        scene->addChild(parent);
        Sprite* s = add("square.png", {512, 384}, parent);
        // Runs after the sprite is in the tree at its usual place, so a case may override that
        // place, as the scaled parent does with (256, 192).
        c.set(s, parent);
        const platformkit::Image img = shot();
        // platformkit::at() takes a design point with y upwards, while the image's own at() takes
        // a column and a row from the top. Mixing them up mirrors the check about the middle of
        // the screen.
        EXPECT_EQ(platformkit::at(img, c.red.x, c.red.y), platformkit::kRed);
        EXPECT_EQ(platformkit::at(img, c.green.x, c.green.y), platformkit::kGreen);
        EXPECT_EQ(platformkit::at(img, c.blue.x, c.blue.y), platformkit::kBlue);
        EXPECT_EQ(platformkit::at(img, c.white.x, c.white.y), platformkit::kWhite);
        EXPECT_EQ(platformkit::at(img, c.empty.x, c.empty.y), platformkit::kBlack);
    }
}

TEST_F(RenderTest, ATurnedScaledAnchoredSpriteInAScaledParentMatchesItsReference) {
    Node* parent = Node::create();
    parent->setPosition(300, 250);
    parent->setScale(2, 1.5f);
    scene->addChild(parent);
    Sprite* s = add("quad.png", {40, 30}, parent);
    // On a 40 x 30 picture this anchor is the point (10, 22.5), the middle of the red quadrant.
    // Neither the sprite's scale nor its turn moves that point: it stays at (300 + 40 * 2, 250 +
    // 30 * 1.5) = (380, 295), which is where the first probe looks.
    s->setAnchorPoint({0.25f, 0.75f});
    s->setScale(1.2f, 0.8f);
    s->setRotation(30);
    const platformkit::Image img = shot();
    // Each quadrant's middle shows its colour where the engine's own transform puts it.
    const struct { Vec2 local; Rgb colour; } probes[] = {
        {{10, 22.5f}, platformkit::kRed}, {{30, 22.5f}, platformkit::kGreen}, {{10, 7.5f}, platformkit::kBlue}, {{30, 7.5f}, platformkit::kWhite},
        {{-15, 15}, platformkit::kBlack}, {{55, 15}, platformkit::kBlack},
    };
    // The last two probes lie 15 units left and right of the picture's 0..40 range, so they must
    // be black however the sprite is turned.
    for (const auto& p : probes) {
        // This holds the drawing against the node's own arithmetic. An error shared by both would
        // pass here, which is why the reference image is compared as well.
        const Vec2 w = s->convertToWorldSpace(p.local);
        EXPECT_EQ(platformkit::at(img, w.x, w.y), p.colour) << "local " << p.local.x << "," << p.local.y;
    }
    // The crop counts rows from the top: design y 295, where the anchor lies, is row 473, well
    // inside 368..560.
    platformkit::expectMatchesReference(platformkit::crop(img, 300, 368, 256, 192), "sprite_transform");
}

TEST_F(RenderTest, AWindowSizedBackgroundDrawsWholeAtItsOwnSize) {
    // A screen's background: as large as the design, upright, not scaled.
    platformkit::writePicture(dir / "background.png", 1024, 768, [](int x, int y) { return quadrant(x, y, 1024, 768); });
    // Placed by its centre, a 1024 x 768 picture fills the screen exactly, from 0 to 1024 and from
    // 0 to 768.
    add("background.png", {512, 384});
    const platformkit::Image img = shot();
    // These are columns and rows from the top, not design points. (511, 383) is the last red pixel
    // and (512, 384) the first white one, so a shift of a single pixel either way changes one of
    // the two.
    const struct { int x, y; Rgb colour; } corners[] = {
        {0, 0, platformkit::kRed}, {1023, 0, platformkit::kGreen}, {0, 767, platformkit::kBlue}, {1023, 767, platformkit::kWhite},
        {511, 383, platformkit::kRed}, {512, 384, platformkit::kWhite}};
    for (const auto& c : corners) EXPECT_EQ(img.at(c.x, c.y), c.colour) << c.x << "," << c.y;
}

// ---------------------------------------------------------------- progress bars
TEST_F(RenderTest, HalfFullProgressBarsShowHalfTheirPictureCroppedInEachDirection) {
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        // A plain function pointer is enough because the lambdas below capture nothing. It takes
        // the row from the top, as cell() does.
        bool (*shown)(int column, int row);
    };
    // The midpoint is the edge the bar grows from and the rate picks the axis that is cropped. At
    // 50 percent two of the four 16-pixel cells show on that axis: growing from the left leaves
    // columns 0 and 1, growing from the bottom leaves rows 2 and 3.
    const Case cases[] = {
        {"left to right", {0, 0.5f}, {1, 0}, [](int c, int) { return c < 2; }},
        {"right to left", {1, 0.5f}, {1, 0}, [](int c, int) { return c >= 2; }},
        {"bottom to top", {0.5f, 0}, {0, 1}, [](int, int r) { return r >= 2; }},
        {"top to bottom", {0.5f, 1}, {0, 1}, [](int, int r) { return r < 2; }},
    };
    std::vector<ProgressBar*> bars;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ProgressBar* b = ProgressBar::create(Sprite::create("grid.png"));
        b->setType(ProgressType::Bar);
        b->setMidpoint(cases[i].midpoint);
        b->setBarChangeRate(cases[i].rate);
        b->setPercentage(50);
        // The centres are at x 200, 400, 600 and 800 and each bar is 64 wide, so they cover 168 to
        // 832 with gaps between them; one drawing and one reference image serve all four.
        b->setPosition(200.f + 200.f * static_cast<float>(i), 384);
        scene->addChild(b);
        bars.push_back(b);
    }
    const platformkit::Image img = shot();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                // The middle of each cell, in the bar's space (y up).
                const Vec2 w = bars[i]->convertToWorldSpace({column * 16.f + 8, 64 - (row * 16.f + 8)});
                // Each visible cell must show its own colour, not just any colour. That tells a
                // cropped picture from one squeezed into half the room, where the wrong cells
                // would appear.
                EXPECT_EQ(platformkit::at(img, w.x, w.y), cases[i].shown(column, row) ? cell(column, row) : platformkit::kBlack)
                    << "cell " << column << "," << row;
            }
    }
    platformkit::expectMatchesReference(platformkit::crop(img, 144, 336, 736, 96), "progress_bars");
}

// ---------------------------------------------------------------- labels
TEST_F(RenderTest, LabelsShowTheirTextInTheirColourAlignedInTheirBox) {
    // The box limits below and the reference image depend on the shape of the glyphs, so without
    // the font the test is skipped rather than measured with another one.
    if (sdl::resolveFont("arial.ttf", true, dir.str()).empty()) GTEST_SKIP() << "no Liberation Sans (install fonts-liberation)";
    const Rgb yellow{255, 220, 0}, cyan{0, 200, 255};
    Label* left = Label::createWithTTF("Hello\nworld", "arial.ttf", 40, Size(300, 120), TextHAlign::Left, TextVAlign::Top);
    left->setPosition(300, 600);  // box 150..450 x 540..660
    left->setTextColor({yellow.r, yellow.g, yellow.b});
    Label* right = Label::createWithTTF("right\nside", "arial.ttf", 32, Size(300, 100), TextHAlign::Right, TextVAlign::Bottom);
    right->setPosition(700, 600);  // box 550..850 x 550..650
    right->setTextColor({cyan.r, cyan.g, cyan.b});
    // This label has neither a box nor a colour of its own: the search further down expects it to
    // be white and centred on its position.
    Label* system = Label::createWithSystemFont("Centred", "Arial", 32);
    system->setPosition(512, 300);
    scene->addChild(left);
    scene->addChild(right);
    scene->addChild(system);
    const platformkit::Image img = shot();

    // Where each label's ink lies: the box of pixels close to its colour.
    struct Ink {
        // The limits start inside out, so the first matching pixel sets all four. With no match
        // they stay that way and mean nothing, which is why the count is asserted before a box is
        // looked at.
        int x0 = 99999, y0 = 99999, x1 = -1, y1 = -1;
        size_t n = 0;
    };
    // The search area counts rows from the top and leaves out x1 and y1, whereas x1 and y1 of the
    // result are the last column and row that matched.
    auto ink = [&](Rgb c, int x0, int y0, int x1, int y1) {
        Ink k;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb p = img.at(x, y);
                // Glyph edges are blended with the black background and would match neither colour
                // exactly. Within 40, a yellow pixel needs a red of at least 216, about 85 percent
                // ink, so the box may be slightly tighter than the glyphs.
                if (std::abs(p.r - c.r) < 40 && std::abs(p.g - c.g) < 40 && std::abs(p.b - c.b) < 40) {
                    k.x0 = std::min(k.x0, x), k.y0 = std::min(k.y0, y), k.x1 = std::max(k.x1, x), k.y1 = std::max(k.y1, y);
                    ++k.n;
                }
            }
        return k;
    };
    // Screenshot rows run downwards: design y 660 is row 108.
    const Ink l = ink(yellow, 0, 0, 1024, 768);
    ASSERT_GT(l.n, 200u) << "the yellow text is missing";
    // The box begins at 150, and the few pixels allowed after it leave room for the blank that a
    // font puts before its first letter. The limits at the top, right and bottom are loose on the
    // inner side for the same kind of reason.
    EXPECT_GE(l.x0, 150);
    EXPECT_LE(l.x0, 156) << "left-aligned text starts at its box's left";
    EXPECT_GE(l.y0, 108);
    EXPECT_LE(l.y0, 120) << "top-aligned text starts at its box's top";
    EXPECT_GT(l.y1 - l.y0, 70) << "two lines";
    EXPECT_LE(l.x1, 450);
    const Ink r = ink(cyan, 0, 0, 1024, 768);
    ASSERT_GT(r.n, 200u) << "the cyan text is missing";
    // The right label's box ends at x 850 and its lower edge, design y 550, is row 218. The
    // letters of the last line, "side", do not reach below the baseline, so its ink ends a little
    // above that.
    EXPECT_GE(r.x1, 842);
    EXPECT_LE(r.x1, 850) << "right-aligned text ends at its box's right";
    EXPECT_GE(r.y1, 208);
    EXPECT_LE(r.y1, 218) << "bottom-aligned text ends at its box's bottom";
    const Ink c = ink(platformkit::kWhite, 0, 400, 1024, 520);
    // The search for white is limited to rows 400 to 519 around the label's place: design y 300 is
    // row 468.
    ASSERT_GT(c.n, 100u) << "the white system-font text is missing";
    EXPECT_NEAR((c.x0 + c.x1) / 2.0, 512, 4) << "centred on its position";
    EXPECT_NEAR((c.y0 + c.y1) / 2.0, 468, 6);
    // The message reads the first warning only when the check fails, that is, when there is one;
    // the macro does not evaluate it otherwise, so the empty list is no problem.
    EXPECT_TRUE(engine.warnings.empty()) << engine.warnings.front();
    platformkit::expectMatchesReference(platformkit::crop(img, 140, 100, 720, 140), "labels");
}

// ---------------------------------------------------------------- particles
TEST_F(RenderTest, AdditiveParticlesAddTheirColourAndOthersCoverWhatIsBelow) {
    // With a size of 80 the red particle covers 402..482 and the green one 462..542, so they
    // overlap in 462..482, where the probe at 472 looks. The third, 40 wide, covers 640..680 and
    // leaves 600 untouched between them.
    platformkit::writeFile(dir / "red_add.plist", particleFile(platformkit::kRed, true, 80));
    platformkit::writeFile(dir / "green_add.plist", particleFile(platformkit::kGreen, true, 80));
    platformkit::writeFile(dir / "red_over.plist", particleFile(platformkit::kRed, false, 40));
    add("blue.png", {512, 384});  // 312..712 x 324..444
    const struct { const char* file; Vec2 at; } effects[] = {
        {"red_add.plist", {442, 384}}, {"green_add.plist", {502, 384}}, {"red_over.plist", {660, 384}}};
    for (const auto& e : effects) {
        ParticleSystem* p = ParticleSystem::create(e.file);
        p->setPosition(e.at);
        scene->addChild(p);
    }
    // Without this step there would be no particle to draw: creating the system and adding it to
    // the scene is not enough, unlike for a sprite.
    director().stepFrame();  // the first particle of each is out
    const platformkit::Image img = shot();
    const struct { Vec2 at; Rgb colour; const char* what; } probes[] = {
        {{420, 384}, {255, 0, 255}, "red added to blue"},
        {{472, 384}, platformkit::kWhite, "red and green added to blue"},
        {{530, 384}, {0, 255, 255}, "green added to blue"},
        {{660, 384}, platformkit::kRed, "red over blue, not added"},
        {{600, 384}, platformkit::kBlue, "no particle"},
    };
    // Full red, green and blue add up without loss: blue and red give (255, 0, 255), and all three
    // give white. The particle that is not additive replaces the blue, so its probe must show no
    // blue at all.
    for (const auto& p : probes) EXPECT_EQ(platformkit::at(img, p.at.x, p.at.y), p.colour) << p.what;
    platformkit::expectMatchesReference(platformkit::crop(img, 300, 320, 424, 128), "additive_particles");
}

// ---------------------------------------------------------------- the tree
TEST_F(RenderTest, DrawOrderVisibilityAndOpacityFollowTheTree) {
    struct Case {
        const char* name;
        std::function<void(Sprite* parent, Sprite* child)> set;  // red parent at 512,384; green child on top
        Rgb middle, childOnly;  // at the middle (both overlap), and where only the child lies
    };
    // In the last case an opacity of 128 out of 255 leaves 127 of the red below and adds 128 of
    // the green; over the black background, where nothing lies below, only the 128 of green
    // remains.
    const Case cases[] = {
        {"a child draws over its parent", [](Sprite*, Sprite*) {}, platformkit::kGreen, platformkit::kGreen},
        {"a child below zero draws behind it", [](Sprite* p, Sprite* c) { p->removeChild(c); p->addChild(c, -1); },
         platformkit::kRed, platformkit::kGreen},
        {"an invisible parent hides its child", [](Sprite* p, Sprite*) { p->setVisible(false); }, platformkit::kBlack, platformkit::kBlack},
        {"an invisible parent hides its child below zero",
         [](Sprite* p, Sprite* c) {
             // The child is taken out and added again to give it the place behind its parent.
             // Hiding the parent comes last, so the case covers a child that is drawn before its
             // parent and not only those after it.
             p->removeChild(c);
             p->addChild(c, -1);
             p->setVisible(false);
         },
         platformkit::kBlack, platformkit::kBlack},
        {"an invisible child leaves its parent", [](Sprite*, Sprite* c) { c->setVisible(false); }, platformkit::kRed, platformkit::kBlack},
        // Opacity is a node's own: the child keeps its own.
        {"a transparent parent keeps its child", [](Sprite* p, Sprite*) { p->setOpacity(0); }, platformkit::kGreen, platformkit::kGreen},
        {"a half transparent child", [](Sprite*, Sprite* c) { c->setOpacity(128); }, {127, 128, 0}, {0, 128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Sprite* parent = add("red.png", {512, 384});   // 502..522 x 374..394
        // A child's place counts from its parent's lower left corner, (502, 374), so the child's
        // centre is (522, 384) and it covers 512..532. At 517 both overlap, and at 527 only the
        // child lies.
        Sprite* child = add("green.png", {20, 10}, parent);  // over the parent's right half and beyond
        c.set(parent, child);
        const platformkit::Image img = shot();
        const Rgb middle = platformkit::at(img, 517, 384), only = platformkit::at(img, 527, 384);
        // Both points are checked the same way, within 2 per channel, because blending may round
        // differently; the fully opaque cases pass through the same check.
        for (auto [seen, want] : {std::pair{middle, c.middle}, std::pair{only, c.childOnly}}) {
            EXPECT_NEAR(seen.r, want.r, 2) << seen;
            EXPECT_NEAR(seen.g, want.g, 2) << seen;
            EXPECT_NEAR(seen.b, want.b, 2) << seen;
        }
    }
}

TEST_F(RenderTest, SiblingsDrawByZThenByOrderOfAdding) {
    // Both pairs lie exactly on top of each other, so a single pixel tells which was drawn last.
    // In this pair the order of adding and the z disagree and the z must win; in the next pair the
    // z is equal and the order decides.
    add("red.png", {512, 384}, nullptr, 2);
    add("green.png", {512, 384}, nullptr, 1);  // added later but lower: under the red
    add("red.png", {600, 384});
    add("green.png", {600, 384});  // same z, added later: over the red
    const platformkit::Image img = shot();
    EXPECT_EQ(platformkit::at(img, 512, 384), platformkit::kRed);
    EXPECT_EQ(platformkit::at(img, 600, 384), platformkit::kGreen);
}

TEST_F(RenderTest, AScrollViewShowsItsChildrenOnlyInsideItsBox) {
    ScrollView* view = ScrollView::create();
    view->setContentSize({100, 100});
    // Unclipped, the picture inside would cover 400..800 x 300..420. The probes at 550 across and
    // at 410 up both lie on it but outside the 100 x 100 box, so either would turn blue if that
    // side were not clipped.
    view->setPosition(400, 300);  // anchor at the lower left: 400..500 x 300..400
    view->setInnerContainerSize({400, 100});
    Sprite* wide = Sprite::create("blue.png");  // 400 x 120
    wide->setAnchorPoint({0, 0});
    view->addToContainer(wide);
    scene->addChild(view);
    const platformkit::Image img = shot();
    EXPECT_EQ(platformkit::at(img, 450, 350), platformkit::kBlue);
    EXPECT_EQ(platformkit::at(img, 550, 350), platformkit::kBlack) << "right of the box";
    EXPECT_EQ(platformkit::at(img, 450, 410), platformkit::kBlack) << "above the box";
}

// The clip has to be narrowed on the way into the inner view and put back on the way out, first to
// the outer box and then to none. A sprite placed after each of the two views checks each return.
TEST_F(RenderTest, AScrollViewInAScrollViewClipsToBothBoxesAndEachClipEndsWithItsView) {
    ScrollView* outer = ScrollView::create();
    outer->setContentSize({200, 100});
    outer->setPosition(400, 300);  // 400..600 x 300..400
    outer->setInnerContainerSize({400, 100});
    ScrollView* inner = ScrollView::create();
    inner->setContentSize({50, 100});
    inner->setPosition(50, 0);  // 450..500 x 300..400
    inner->setInnerContainerSize({400, 100});
    Sprite* wide = Sprite::create("blue.png");  // 400 x 120: 450..850 x 300..420 unclipped
    wide->setAnchorPoint({0, 0});
    inner->addToContainer(wide);
    outer->addToContainer(inner);
    // Its centre is at 400 + 195 = 595. Being added after the inner view with the same z, it is
    // drawn once that view is done: at 590 it must show, though the inner box ends at 500, and at
    // 602 it must be cut, though the sprite reaches 605.
    add("red.png", {195, 50}, outer->getInnerContainer());  // after the inner view: 585..605, cut at 600
    scene->addChild(outer);
    add("green.png", {700, 350});  // after the outer view, outside both boxes
    const platformkit::Image img = shot();
    // The blue picture would reach from 450 to 850 unclipped. At 520 it is inside the outer box,
    // so only the inner clip can make that point black.
    const struct { Vec2 at; Rgb colour; const char* what; } probes[] = {
        {{475, 350}, platformkit::kBlue, "inside both boxes"},
        {{520, 350}, platformkit::kBlack, "inside the outer box only: clipped by the inner one"},
        {{475, 410}, platformkit::kBlack, "above both boxes"},
        {{590, 350}, platformkit::kRed, "the outer clip comes back after the inner view"},
        {{602, 350}, platformkit::kBlack, "and clips what follows the inner view"},
        {{700, 350}, platformkit::kGreen, "no clip after the outer view"},
    };
    for (const auto& p : probes) EXPECT_EQ(platformkit::at(img, p.at.x, p.at.y), p.colour) << p.what;
}

TEST_F(RenderTest, ATreeDeeperThanTheStackDrawsItsDeepestSpriteWhereItsTransformsPutIt) {
    // Each level below the top moves by (1/512, 1/1024): every sum of such steps is exact in a float.
    constexpr int kDepth = 200000;
    // The positions stay below 512 and are multiples of 1/1024, so they need at most 19 bits,
    // within the 24 of a float. The expected centre therefore needs no allowance for rounding that
    // piles up over 200000 levels.
    constexpr Vec2 kStep{1 / 512.f, 1 / 1024.f};
    Node* top = Node::create();
    top->setPosition(100, 100);
    Node* n = top;
    // The top node is level 1 and this loop makes levels 2 to 199999; the sprite is level 200000.
    // That leaves 199999 steps below the top, the kDepth - 1 in the expected centre. A drawer that
    // called itself once per level would risk running out of stack here.
    for (int i = 2; i < kDepth; ++i) {
        Node* c = Node::create();
        c->setPosition(kStep);
        n->addChild(c);
        n = c;
    }
    add("red.png", kStep, n);  // the deepest level, 20 x 20 about its place
    scene->addChild(top);
    const Vec2 centre{100 + (kDepth - 1) * kStep.x, 100 + (kDepth - 1) * kStep.y};  // 490.62, 295.31
    const platformkit::Image img = shot();
    // The sprite reaches 10 from its centre, so points 9 away must be red and points 12 away
    // black. The gap between them allows for the centre not lying on a whole pixel. The last
    // offset leads back to (100, 100).
    const struct { Vec2 offset; Rgb colour; } probes[] = {
        {{0, 0}, platformkit::kRed},     {{-9, -9}, platformkit::kRed},    {{9, 9}, platformkit::kRed},       {{-9, 9}, platformkit::kRed},
        {{9, -9}, platformkit::kRed},    {{-12, 0}, platformkit::kBlack},  {{12, 0}, platformkit::kBlack},    {{0, -12}, platformkit::kBlack},
        {{0, 12}, platformkit::kBlack},  {{100 - centre.x, 100 - centre.y}, platformkit::kBlack},  // where the top alone puts it
    };
    for (const auto& p : probes)
        EXPECT_EQ(platformkit::at(img, centre.x + p.offset.x, centre.y + p.offset.y), p.colour) << p.offset.x << "," << p.offset.y;
}

TEST_F(RenderTest, AMissingOrBrokenPictureDrawsAPlaceholderWithOneWarning) {
    // The first four bytes are those of a real PNG signature and the rest is not, so looking only
    // at the start of the file would not be enough to reject it.
    platformkit::writeFile(dir / "broken.png", "\x89PNG but not really");
    const struct { const char* file; const char* warning; } cases[] = {
        {"no-such-picture.png", "missing-asset \"no-such-picture.png\""},
        {"broken.png", "bad-asset \"broken.png\" not a PNG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        scene->removeAllChildren();
        // Each case counts its own warnings, so those of the case before are dropped first.
        engine.warnings.clear();
        // Two sprites use the same name, and the scene is drawn twice below. The single warning
        // expected at the end therefore means one for the name, not one for each sprite or each
        // frame.
        add(c.file, {300, 300});
        add(c.file, {400, 300});
        const platformkit::Image img = shot();
        shot();
        size_t magenta = 0;
        // Rows 436 to 499 are design y 268 to 332: with the columns, a 64 x 64 square about the
        // sprite at (300, 300).
        for (int y = 768 - 332; y < 768 - 268; ++y)
            for (int x = 268; x < 332; ++x) magenta += img.at(x, y) == Rgb{255, 0, 255};
        // In a checker about half of the 4096 pixels are magenta; asking for more than 1365 leaves
        // room for how the squares fall at the edges.
        EXPECT_GT(magenta, 64u * 64u / 3) << "the placeholder is a magenta checker over the placeholder's size";
        // A placeholder of 64 ends 32 above its centre, so 40 above the second sprite must be
        // empty.
        EXPECT_EQ(platformkit::at(img, 400, 300 + 40), platformkit::kBlack);
        // An assertion rather than an expectation, since the next line reads the first element.
        // There, rfind with position 0 tests for a prefix only, so the warning may go on with
        // further detail.
        ASSERT_EQ(engine.warnings.size(), 1u);
        EXPECT_EQ(engine.warnings[0].rfind(c.warning, 0), 0u) << engine.warnings[0];
    }
}

// The four quadrants within a clear border, half see-through in the middle band.
void writeSeeThrough(const std::string& path, int w, int h) {
    // The format puts the bytes in the order red, green, blue, alpha on every machine. The
    // assertions in this function leave only the function itself, so a test that calls it goes on
    // after a failure.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = quadrant(x, y, w, h);
            const bool border = x < 12 || y < 12 || x >= w - 12 || y >= h - 12;
            // With a height of 200 the band is where the row is less than 25 from the middle, rows
            // 76 to 124. The picture thus has clear, half clear and opaque parts, and both ways of
            // turning it must blend all three.
            const Uint8 a = border ? 0 : std::abs(y - h / 2) < h / 8 ? 128 : 255;
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, a);
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

// Upright and turned quads go through SDL's copy calls; the picture must be the
// one triangles draw, but for edges that move by about a pixel.
// The software renderer draws triangles a pixel or two off where a corner lies
// left of or above the target: the reference triangles are drawn into a larger
// target, the frame in the middle of it.
TEST_F(RenderTest, CopiesDrawWhatTrianglesDraw) {
    platformkit::writePicture(dir / "big.png", 300, 200, [](int x, int y) { return quadrant(x, y, 300, 200); });
    writeSeeThrough(dir / "sign.png", 300, 200);  // turned by our own code when filtered
    // Particles: one each, turned, coloured, see-through, added.
    const struct { const char* file; Rgb colour; bool additive; float size, turn; const char* picture; float alpha; } effects[] = {
        {"p1.plist", platformkit::kWhite, false, 60, 30, "quad.png", 1},      {"p2.plist", {255, 200, 40}, false, 36, -70, "grid.png", 1},
        {"p3.plist", platformkit::kWhite, false, 50, 135, "square.png", 0.5f}, {"p4.plist", {40, 90, 255}, true, 44, 200, "grid.png", 1},
        {"p5.plist", {255, 60, 60}, true, 70, 15, "quad.png", 0.7f},   {"p6.plist", platformkit::kWhite, false, 20, 80, "quad.png", 1},
    };
    for (const auto& e : effects)
        platformkit::writeFile(dir / e.file, particleFile(e.colour, e.additive, e.size, e.turn, e.picture, e.alpha));
    // Places one of the particle files written above. The particle itself appears only with the
    // step that follows the building of the scene.
    auto effect = [&](const char* file, Vec2 at) {
        ParticleSystem* p = ParticleSystem::create(file);
        p->setPosition(at);
        scene->addChild(p);
    };
    struct Case {
        const char* name;
        std::function<void()> build;
    };
    // Each case builds its whole scene from nothing, because it is built twice, once for each
    // value of smooth. Many places and angles are fractions on purpose: rounding is where two ways
    // of drawing part first.
    const Case cases[] = {
        {"upright, at whole and half pixels", [&] {
             add("quad.png", {100, 100});
             add("quad.png", {200.5f, 100.5f});
             add("big.png", {600, 500});
         }},
        {"scaled up, down and unevenly", [&] {
             add("quad.png", {100, 600})->setScale(3);
             add("big.png", {500, 300})->setScale(0.37f);
             add("square.png", {800, 200})->setScale(2.5f, 0.6f);
         }},
        {"turned, mirrored and flipped", [&] {
             add("square.png", {150, 150})->setRotation(90);
             add("quad.png", {300, 400})->setRotation(30);
             add("big.png", {650, 420})->setRotation(-145);
             add("quad.png", {850, 150})->setScaleX(-2);
             add("quad.png", {900, 600})->setScaleY(-1.5f);
             Sprite* both = add("grid.png", {450, 150});
             both->setScale(-1, 1.2f);
             both->setRotation(60);
             add("quad.png", {620.25f, 180.5f})->setRotation(-20.5f);
             Sprite* small = add("grid.png", {760.5f, 640.25f});
             small->setScale(0.45f);
             small->setRotation(170);
         }},
        {"large see-through pictures turned a little and scaled", [&] {
             add("sign.png", {300, 250})->setRotation(7.5f);
             Sprite* sign = add("sign.png", {700, 500});
             sign->setScale(1.4f, 0.8f);
             sign->setRotation(-12);
         }},
        {"half seen, through opacity", [&] {
             // These centres lie at or just past the target's edges, so the quads have corners
             // outside the target on all four sides. That is the situation in which the margin
             // around the reference matters.
             add("big.png", {5, 5})->setOpacity(128);
             add("big.png", {1020, 760})->setRotation(10);
             add("big.png", {1000, 20})->setRotation(-25);
             add("quad.png", {-5, 400})->setRotation(45);
             add("grid.png", {512, 384})->setOpacity(60);
             add("square.png", {400, 770})->setRotation(33);
             add("grid.png", {1030, 300})->setRotation(-60);
             add("quad.png", {700, -8})->setRotation(120);
         }},
        {"particles over a picture and cut by the edges", [&] {
             add("big.png", {300, 400})->setScale(2);
             const Vec2 at[] = {{200, 420}, {260, 380}, {330, 450}, {380, 360}, {290, 330}, {420, 430}};
             for (size_t k = 0; k < std::size(effects); ++k) effect(effects[k].file, at[k]);
             effect("p1.plist", {10, 500});
             effect("p4.plist", {600, 762});
             effect("p5.plist", {1020, 100});
         }},
    };
    // Screenshots: copies against triangles. Filtered, as the window draws: our own
    // turns against SDL's turned copies (its triangles are never filtered).
    constexpr int kMargin = 200;  // enough for every corner of the cases above
    for (const bool smooth : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (smooth ? ", filtered" : ", as screenshots"));
            scene->removeAllChildren();
            c.build();
            // One step is enough for the particles, and both frames are drawn from the same state
            // afterwards, with no step between them, so any difference comes from the drawing
            // alone.
            director().stepFrame();  // the particles are out
            platformkit::Image frames[2];
            for (int k = 0; k < 2; ++k) {
                // The first frame is the one under test, the second the one it is held against:
                // triangles when unfiltered, SDL's own copies when filtered.
                const sdl::Calls calls = k == 0 ? sdl::Calls::Fastest : smooth ? sdl::Calls::SdlCopies : sdl::Calls::Triangles;
                // The farthest reach is that of the 300 x 200 picture about (1020, 760): its
                // corners are some 180 from the centre, so it ends near 1200, short of the 1224
                // that the margin allows.
                const int m = calls == sdl::Calls::Triangles ? kMargin : 0;
                sdl::Canvas canvas(1024 + 2 * m, 768 + 2 * m, dir.str(), calls, smooth);
                // The viewport keeps its 1024 x 768 size at an offset of m, so the scene is drawn
                // at the same scale in both canvases and frameOf cuts the same part out again.
                canvas.drawer().draw(director(), {m, m, 1024, 768});
                // SDL may hold its draw calls back in a queue; presenting runs them, so it must
                // come before the surface's pixels are read.
                SDL_RenderPresent(canvas.renderer());
                frames[k] = frameOf(canvas.surface(), m, m);
            }
            // A pixel of one frame whose colour is nowhere in the 3 x 3 around it in the
            // other. Filtered, a pixel where two colours meet mixes them by where it
            // samples: its mix may differ by a fifth of the step.
            const int tolerance = smooth ? 3 * platformkit::kChannelTolerance : platformkit::kChannelTolerance;
            auto near = [tolerance](Rgb a, Rgb b) {
                return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
            };
            // Tells whether the colour of one pixel of a is missing from the 3 x 3 pixels around
            // that place in b. At the border the neighbours are clamped to the frame, so edge
            // pixels are compared with fewer places.
            auto beyond = [&](const platformkit::Image& a, const platformkit::Image& b, int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = std::clamp(x + dx, 0, 1023), ny = std::clamp(y + dy, 0, 767);
                        if (near(a.at(x, y), b.at(nx, ny))) return false;
                    }
                return true;
            };
            size_t differ = 0, far = 0, shown = 0;
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024; ++x) {
                    // Only the reference decides how much is shown, so a faulty first frame cannot
                    // widen the limits that are derived from this count.
                    shown += !(frames[1].at(x, y) == platformkit::kBlack);
                    if (near(frames[0].at(x, y), frames[1].at(x, y))) continue;
                    ++differ;
                    // Both directions are needed. If a thin line appears in one frame only, its
                    // pixels are missing from the other, but the background of the other is still
                    // found right beside the line, so one of the two questions would miss it.
                    far += beyond(frames[0], frames[1], x, y) || beyond(frames[1], frames[0], x, y);
                }
            // Also keeps the limits below meaningful: just above 5000 shown pixels allow 20 far
            // ones and 250 differing ones, while an empty picture would pass both with zero.
            EXPECT_GT(shown, 5000u) << "the case draws something";
            // The software renderer turns a picture its own way: its turned copy lands up
            // to three quarters of a pixel from where it belongs, its triangles half a
            // pixel up and to the left; along a long edge the two are two pixels apart here
            // and there.
            EXPECT_LE(far, shown / 250) << differ << " pixels differ, of " << shown << " shown";
            EXPECT_LE(differ, shown / 20) << "only edges may move";
        }
}

// Pictures larger than the target, drawn every way a quad can go: each shows
// where its transform puts it, and nothing crashes.
TEST_F(RenderTest, PicturesLargerThanTheTargetDrawEveryWay) {
    // The target is 1024 x 768. The sizes exceed it in both directions, only in width, only in
    // height, and in width while staying lower than it, so a limit on either side alone is met
    // too.
    const struct { int w, h; } sizes[] = {{1100, 1100}, {2048, 768}, {1024, 2048}, {4000, 300}};
    struct Way {
        const char* name;
        std::function<Node*(const std::string&)> make;
    };
    const Way ways[] = {
        {"upright", [](const std::string& f) { return Sprite::create(f); }},
        {"scaled up three times", [](const std::string& f) {
             Sprite* s = Sprite::create(f);
             s->setScale(3);
             return s;
         }},
        {"turned", [](const std::string& f) {
             Sprite* s = Sprite::create(f);
             s->setRotation(33);
             return s;
         }},
        {"turned and scaled up", [](const std::string& f) {
             Sprite* s = Sprite::create(f);
             s->setRotation(-80);
             s->setScale(2.5f);
             return s;
         }},
        {"a bar cropped between texels", [](const std::string& f) {
             // 61.3 percent of an 1100-pixel picture is 674.3 pixels, so the cut falls inside a
             // texel and the drawer cannot copy a whole number of source columns.
             ProgressBar* b = ProgressBar::create(Sprite::create(f));
             b->setType(ProgressType::Bar);
             b->setMidpoint({0, 0.5f});
             b->setBarChangeRate({1, 0});
             b->setPercentage(61.3f);
             b->setScale(1.7f);
             return b;
         }},
        {"a radial bar", [](const std::string& f) {
             ProgressBar* b = ProgressBar::create(Sprite::create(f));
             b->setType(ProgressType::Radial);
             // A radial bar shows a sector, whose outline is not a rectangle. It is checked only
             // at its centre further down, as the quarter points may be cropped.
             b->setPercentage(70);
             b->setScale(2);
             return b;
         }},
    };
    int n = 0;
    for (const auto& size : sizes) {
        // Each size gets a name of its own, so a picture already read for an earlier size cannot
        // stand in for this one.
        const std::string file = "Portrait_BG" + std::to_string(n++) + ".png";
        platformkit::writePicture(dir / file, size.w, size.h, [&](int x, int y) { return quadrant(x, y, size.w, size.h); });
        for (const Way& way : ways) {
            SCOPED_TRACE(file + " " + std::to_string(size.w) + " x " + std::to_string(size.h) + ", " + way.name);
            scene->removeAllChildren();
            Node* node = way.make(file);
            node->setPosition(512, 384);
            scene->addChild(node);
            const platformkit::Image img = shot();
            // The picture covers the middle of the screen.
            const Rgb middle = platformkit::at(img, 512, 384);
            // The centre is the corner where all four quadrants meet, so rounding decides which of
            // them is seen. Any of the four will do; what matters is that it is not the black of
            // an empty target.
            EXPECT_TRUE(middle == platformkit::kRed || middle == platformkit::kGreen || middle == platformkit::kBlue || middle == platformkit::kWhite)
                << middle;
            // Null for the plain sprites, which then skip both tests that concern bars.
            auto* bar = dynamic_cast<ProgressBar*>(node);
            if (bar && bar->getType() == ProgressType::Radial) continue;
            // A point a quarter of the picture from its middle, in each quadrant, shows that quadrant.
            const Size cs = node->getContentSize();
            // These are fractions of the content size with y upwards, so red, the top left, has x
            // 0.25 and y 0.75.
            const struct { float x, y; Rgb colour; } probes[] = {
                {0.25f, 0.75f, platformkit::kRed}, {0.75f, 0.75f, platformkit::kGreen}, {0.25f, 0.25f, platformkit::kBlue}, {0.75f, 0.25f, platformkit::kWhite}};
            for (const auto& p : probes) {
                const Vec2 w = node->convertToWorldSpace({p.x * cs.width, p.y * cs.height});
                // Many of these pictures are far larger than the screen: drawn upright, the one
                // 4000 wide has its quarter points 1000 from the middle, at -488 and 1512. Then
                // only the check at the middle counts. The margin of 2 keeps clear of the border
                // pixels.
                if (w.x < 2 || w.y < 2 || w.x > 1021 || w.y > 765) continue;  // off the target
                // At 61.3 percent the points at 0.25 are checked and those at 0.75 are not. The
                // bar fills from the left, so a point's fraction can be compared with the
                // percentage directly.
                if (bar && p.x * 100 > bar->getPercentage()) continue;  // cropped off
                EXPECT_EQ(platformkit::at(img, w.x, w.y), p.colour) << p.x << "," << p.y;
            }
        }
    }
}

TEST_F(RenderTest, APictureLongUnseenIsFreedAndComesBackWhenShownAgain) {
    // A canvas of the test's own, kept for the whole test: the count of textures belongs to its
    // drawer and must carry over from one draw to the next.
    sdl::Canvas canvas(1024, 768, dir.str());
    Sprite* red = add("red.png", {100, 100});
    add("green.png", {200, 100});
    canvas.draw(director());
    EXPECT_EQ(canvas.drawer().stats().textures, 2u);
    red->removeFromParent();
    // At 60 steps a second this makes 20 seconds. Nothing is drawn meanwhile, so the green picture
    // goes unseen as long; what sets it apart is that the draw below shows it, which is why one
    // texture is expected and not none.
    for (int i = 0; i < 1200; ++i) director().stepFrame();
    canvas.draw(director());
    EXPECT_EQ(canvas.drawer().stats().textures, 1u) << "the red picture, unseen for 20 s, is gone";
    add("red.png", {100, 100});
    for (int i = 0; i < 60; ++i) director().stepFrame();
    canvas.draw(director());
    EXPECT_EQ(canvas.drawer().stats().textures, 2u);
    SDL_Surface* s = canvas.surface();
    Uint8 r, g, b;
    // Reads the surface directly, so the row is turned round by hand: design y 100 is row 668.
    SDL_GetRGB(static_cast<Uint32*>(s->pixels)[(768 - 100) * (s->pitch / 4) + 100], s->format, &r, &g, &b);
    // The extra parentheses are needed because the macro would otherwise take the commas inside
    // the braces for separate arguments.
    EXPECT_EQ((Rgb{r, g, b}), platformkit::kRed) << "read again from its file";
}

// ---------------------------------------------------------------- transitions
TEST_F(RenderTest, TransitionsFadeThroughBlackOrGrowTheNewSceneFromTheMiddle) {
    struct Case {
        const char* name;
        // Both makers take a duration and the new scene, so a pointer to either can run through
        // the same code.
        Transition* (*make)(float, Scene*);
    };
    const Case cases[] = {{"fade", &fadeTransition}, {"progress in-out", &progressInOutTransition}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* old = Scene::create();
        Sprite* white = Sprite::create("white.png");  // the old scene: all white
        white->setScale(200);
        old->addChild(white);
        director().replaceScene(old);
        // A replaced scene takes over with a step, so the old one has to be running before the
        // transition away from it is asked for.
        director().stepFrame();
        Scene* next = Scene::create();
        Sprite* red = Sprite::create("red.png");  // the new one: all red
        red->setScale(100);
        red->setPosition(512, 384);
        next->addChild(red);
        director().replaceScene(c.make(1.f, next));
        // About a quarter of the one-second transition. The exact progress is read from the
        // transition itself, so the checks do not depend on how many of the steps count towards
        // it.
        for (int i = 0; i < 16; ++i) director().stepFrame();
        const auto* t = dynamic_cast<Transition*>(director().visibleScene());
        ASSERT_NE(t, nullptr);
        const float p = t->progress();
        // The bounds keep the fade in its first half, where the old scene darkens, and keep the
        // grown rectangle clear of both the middle and the screen's edge, so the probes 8 pixels
        // either side of its border make sense.
        ASSERT_GT(p, 0.1f);
        ASSERT_LT(p, 0.4f);
        const platformkit::Image img = shot();
        if (t->kind() == TransitionKind::Fade) {
            // The old scene reaches black at half the progress, so its white falls twice as fast
            // as the progress rises: at 0.25 it is 255 * 0.5, rounded to 128. Past 0.5 the value
            // would be negative.
            const int grey = static_cast<int>(std::lround(255 * (1 - 2 * p)));
            const Rgb seen = platformkit::at(img, 512, 384);
            EXPECT_NEAR(seen.r, grey, 3) << seen;
            EXPECT_EQ(seen.r, seen.g);
        } else {
            EXPECT_EQ(platformkit::at(img, 512, 384), platformkit::kRed) << "the middle shows the new scene";
            // The new scene shows in a rectangle about the middle whose half width is 512 * p. At
            // a progress of 0.25 its left edge is at 384, so white is expected at 376 and red at
            // 392.
            EXPECT_EQ(platformkit::at(img, 512 - 512 * p - 8, 384), platformkit::kWhite) << "beyond the grown part, the old one";
            EXPECT_EQ(platformkit::at(img, 512 - 512 * p + 8, 384), platformkit::kRed);
        }
        // Runs the transition past its end, 76 steps for a duration of about 60, so the next case
        // begins with a plain running scene.
        for (int i = 0; i < 60; ++i) director().stepFrame();
    }
}

// ---------------------------------------------------------------- the letterbox
TEST(LetterboxDrawing, TheDesignAreaIsShownWholeWithBlackBorders) {
    platformkit::TempDir dir;
    platformkit::writePicture(dir / "white.png", 64, 48, [](int, int) { return platformkit::kWhite; });
    platformkit::DrawingEngine engine(dir.str());
    Scene* scene = Scene::create();
    Sprite* all = Sprite::create("white.png");
    // 64 x 48 times 16 is 1024 x 768, so all that is not white in the output must be border.
    all->setScale(16);  // the whole design
    all->setPosition(512, 384);
    scene->addChild(all);
    director().runWithScene(scene);
    // The smaller of the two ratios sets the scale. For 1600 x 600 that is 600 / 768 = 0.78125, so
    // the design becomes 800 wide and leaves 400 on each side; for 800 x 1000 the width gives the
    // same scale and leaves 200 above and below.
    const struct { int w, h; SDL_Rect area; } cases[] = {
        {1600, 600, {400, 0, 800, 600}},    // wider: borders left and right
        {800, 1000, {0, 200, 800, 600}},    // taller: borders above and below
        {512, 384, {0, 0, 512, 384}},       // the design's shape: no border
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        sdl::Canvas canvas(c.w, c.h, dir.str());
        ASSERT_TRUE(canvas.ok());
        canvas.draw(director());
        SDL_Surface* s = canvas.surface();
        // Takes output pixels with rows from the top, as SDL_Rect does, and not design points: the
        // canvas has a different size in each case.
        auto pixel = [&](int x, int y) {
            Uint8 r, g, b;
            SDL_GetRGB(static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b);
            return Rgb{r, g, b};
        };
        const SDL_Rect& a = c.area;
        // Both corners are looked at two pixels inside the area. The last column is x + w - 1,
        // hence the 3.
        EXPECT_EQ(pixel(a.x + 2, a.y + 2), platformkit::kWhite);
        EXPECT_EQ(pixel(a.x + a.w - 3, a.y + a.h - 3), platformkit::kWhite);
        // A border exists only where the area does not begin at 0; without the test, x - 2 would
        // lie outside the surface. On the far side x + w is the first border pixel and the probe
        // takes the one after it.
        if (a.x > 0) {
            EXPECT_EQ(pixel(a.x - 2, a.y + 5), platformkit::kBlack);
            EXPECT_EQ(pixel(a.x + a.w + 1, a.y + 5), platformkit::kBlack);
        }
        if (a.y > 0) {
            EXPECT_EQ(pixel(a.x + 5, a.y - 2), platformkit::kBlack);
            EXPECT_EQ(pixel(a.x + 5, a.y + a.h + 1), platformkit::kBlack);
        }
    }
}

}  // namespace

// In a window, SDL's software renderer draws into the window's surface, which our
// own turns then draw into too; a screenshot it draws into a texture of its own,
// where only SDL's calls reach.
TEST_F(RenderTest, OwnTurnsDrawIntoTheWindowAndScreenshotsDrawWithoutThem) {
    platformkit::writeFile(dir / "turned.plist", particleFile({255, 200, 40}, false, 36, -70, "grid.png", 0.8f));
    platformkit::writeFile(dir / "added.plist", particleFile({40, 90, 255}, true, 44, 200, "quad.png"));
    add("big.png", {512, 384})->setScale(2);
    add("quad.png", {300, 300})->setRotation(30);
    add("grid.png", {700, 500})->setRotation(-50);
    for (const auto& [file, at] : {std::pair{"turned.plist", Vec2{450, 400}}, std::pair{"added.plist", Vec2{560, 360}}}) {
        ParticleSystem* p = ParticleSystem::create(file);
        p->setPosition(at);
        scene->addChild(p);
    }
    platformkit::writePicture(dir / "big.png", 300, 200, [](int x, int y) { return quadrant(x, y, 300, 200); });
    director().stepFrame();
    // Draws the same scene, filtered, into a fresh canvas with the given calls. As the director is
    // not stepped between the draws, all pictures in this test show the same moment.
    auto inMemory = [&](sdl::Calls calls) {
        sdl::Canvas canvas(1024, 768, dir.str(), calls, true);
        canvas.drawer().draw(director(), {0, 0, 1024, 768});
        SDL_RenderPresent(canvas.renderer());
        return frameOf(canvas.surface());
    };
    const platformkit::Image own = inMemory(sdl::Calls::Fastest), sdls = inMemory(sdl::Calls::SdlCopies);
    // If the two ways of turning gave the same pixels, the exact comparisons below could not tell
    // which of them had drawn a frame, and the test would prove nothing.
    ASSERT_GT(platformkit::compare(own, sdls).missed, 100u) << "our own turns and SDL's are told apart";

    // SDL's dummy video driver keeps a window's pixels in memory.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // which is offered only when asked for by name
    ASSERT_EQ(SDL_VideoInit("dummy"), 0) << SDL_GetError();
    // The same size as the canvases in memory, so the pixels can be compared one to one without
    // scaling.
    SDL_Window* window = SDL_CreateWindow("turns", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(r, nullptr) << SDL_GetError();
    {
        // The block ends the drawer's life before the renderer it draws with is destroyed below.
        sdl::SceneDrawer drawer(r, dir.str(), true, true);
        std::vector<Uint32> px(1024 * 768);
        // Only describes the buffer: frameOf takes its pitch and format and reads the pixels from
        // px. Its 1024 32-bit columns match the 1024 * 4 bytes a row that are asked of
        // SDL_RenderReadPixels.
        SDL_Surface* format = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
        auto readBack = [&] {
            // Reads whatever the renderer's target is at that moment, first the window, then the
            // texture, then the window again, so the order of the calls below decides what is
            // compared.
            EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 1024 * 4), 0) << SDL_GetError();
            return frameOf(format, 0, 0, px.data());
        };
        drawer.draw(director(), {0, 0, 1024, 768});
        // The window must match to the last bit, as the same calls drew both. A tolerance here
        // could hide the wrong kind of turn.
        EXPECT_EQ(platformkit::compare(readBack(), own).worst, 0) << "the window shows what memory shows";

        // Wipes the window's frame first. Anything that a turn wrote past the texture into the
        // window's surface would then stand out against the black.
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_Texture* shot = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1024, 768);
        ASSERT_EQ(SDL_SetRenderTarget(r, shot), 0) << SDL_GetError();
        drawer.draw(director(), {0, 0, 1024, 768});
        // Read while the texture is still the target. Only after that is the window made the
        // target again, to be looked at in its turn.
        EXPECT_EQ(platformkit::compare(readBack(), sdls).worst, 0) << "the screenshot, through SDL's calls alone";
        SDL_SetRenderTarget(r, nullptr);
        const platformkit::Image after = readBack();
        EXPECT_TRUE(std::all_of(after.px.begin(), after.px.end(), [](Rgb c) { return c == platformkit::kBlack; }))
            << "nothing of the screenshot went into the window";
        SDL_DestroyTexture(shot);
        SDL_FreeSurface(format);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
}

// ---------------------------------------------------------------- only what changed
// The software renderer keeps its pixels: a frame of the same scene redraws only
// what changed. Frame after frame, the pixels must be a whole frame's, to the bit.
TEST_F(RenderTest, DrawingOnlyWhatChangedGivesTheWholeFramesPixels) {
    platformkit::writePicture(dir / "back.png", 1024, 768, [](int x, int y) {
        // Neighbouring pixels differ nearly everywhere in at least one channel, so a background
        // patch put back a pixel off, or not at all, changes the comparison; a plain colour would
        // hide that.
        return Rgb{static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 3), static_cast<uint8_t>((x + y) % 256)};
    });
    platformkit::writePicture(dir / "big.png", 300, 200, [](int x, int y) { return quadrant(x, y, 300, 200); });
    platformkit::writeFile(dir / "spark.plist", particleFile({255, 200, 40}, false, 36, -70, "grid.png", 0.8f));
    add("back.png", {512, 384});                              // the whole screen, at its own size
    add("big.png", {700, 330})->setScale(1.3f);               // scaled, below what pulses
    Sprite* mover = add("quad.png", {200, 200});
    // The mover covers 180..220 x 185..215 and this sprite 202..222 x 196..216. When the mover
    // goes, the part redrawn must bring this one back on top of the background.
    add("green.png", {212, 206}, nullptr, 5);                 // above the mover's first place
    Sprite* fader = add("square.png", {400, 500});
    Sprite* changer = add("red.png", {600, 600});
    Sprite* goner = add("grid.png", {850, 150});
    Sprite* pulser = add("grid.png", {720, 340});
    Sprite* turner = add("quad.png", {300, 420});
    turner->setRotation(30);
    ScrollView* view = ScrollView::create();
    view->setContentSize({100, 100});
    view->setPosition(100, 550);
    view->setInnerContainerSize({400, 100});
    Sprite* inView = Sprite::create("big.png");
    // At 300 x 200 it is larger than the box on every side, so the clip always cuts it. Its middle
    // line, where the quadrants meet, is at 90 inside the box and moves to 140 in a later step,
    // past the edge at 100.
    inView->setPosition(90, 50);
    view->addToContainer(inView);
    scene->addChild(view);
    ParticleSystem* sparks = ParticleSystem::create("spark.plist");
    sparks->setPosition(500, 250);
    scene->addChild(sparks);
    ProgressBar* bar = ProgressBar::create(Sprite::create("big.png"));  // a cropped picture: geometry
    bar->setType(ProgressType::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(300, 130);
    scene->addChild(bar);
    ProgressBar* dial = ProgressBar::create(Sprite::create("grid.png"));  // triangles
    dial->setType(ProgressType::Radial);
    dial->setPosition(560, 140);
    scene->addChild(dial);
    director().stepFrame();

    struct Step {
        const char* name;
        std::function<void()> change;
        bool small;  // redrawn in part
    };
    // The steps build on each other: each starts from what the one before left, so the order
    // matters. The sprite that hides has been turned just before, and the last step shows it again
    // along with other changes.
    const Step steps[] = {
        {"nothing changes", [] {}, false},
        {"a sprite moves by a few pixels, under another", [&] { mover->setPosition(204.5f, 203.25f); }, true},
        {"a sprite moves away", [&] { mover->setPosition(900, 650); }, true},
        {"a sprite fades", [&] { fader->setOpacity(100); }, true},
        {"a sprite fades out", [&] { fader->setOpacity(0); }, true},
        {"a picture changes", [&] { changer->setPicture("green.png"); }, true},
        {"a sprite is removed", [&] { goner->removeFromParent(); }, true},
        {"a sprite comes", [&] { add("red.png", {90, 700}, nullptr, 2); }, true},
        {"a scaled sprite pulses over a scaled one", [&] { pulser->setScale(1.37f); }, true},
        {"it pulses back", [&] { pulser->setScale(1.02f); }, true},
        {"a turned sprite turns", [&] { turner->setRotation(47.5f); }, true},
        {"a sprite hides", [&] { turner->setVisible(false); }, true},
        {"a picture in a scroll view moves across its edge", [&] { inView->setPosition(140, 30); }, true},
        {"particles turn", [&] { sparks->setRotation(40); }, true},
        {"a bar fills, a dial turns", [&] {
             bar->setPercentage(63.7f);
             dial->setPercentage(41.3f);
         }, true},
        {"they fill again", [&] {
             bar->setPercentage(12.1f);
             dial->setPercentage(88.8f);
         }, true},
        {"many at once", [&] {
             mover->setPosition(120, 100);
             fader->setOpacity(255);
             pulser->setScale(0.8f);
             turner->setVisible(true);
             changer->setPicture("red.png");
         }, false},
    };
    // 1024 * 768 is 786432 pixels, so a step marked small has to redraw fewer than 196608.
    const long whole = 1024L * 768L;
    for (const bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "filtered, as the window draws" : "unfiltered");
        // Both canvases draw the same scenes all along. The first is told by each call whether it
        // may leave out what has not changed; the second gives the whole frame it is measured
        // against.
        sdl::Canvas kept(1024, 768, dir.str(), sdl::Calls::Fastest, smooth), fresh(1024, 768, dir.str(), sdl::Calls::Fastest, smooth);
        const SDL_Rect vp{0, 0, 1024, 768};
        // Compares the raw 32-bit pixels, with no tolerance, and finds each row by the surface's
        // own pitch in bytes in case the rows are padded.
        auto differing = [&] {
            long n = 0;
            for (int y = 0; y < 768; ++y) {
                const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(kept.surface()->pixels) + y * kept.surface()->pitch);
                const auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(fresh.surface()->pixels) + y * fresh.surface()->pitch);
                for (int x = 0; x < 1024; ++x) n += a[x] != b[x];
            }
            return n;
        };
        // Returns whether the first canvas drew anything. Both are presented before they are
        // compared, so no queued call is still waiting when the surfaces are read.
        auto frame = [&](bool always) {
            const bool drawn = kept.drawer().draw(director(), vp, always);
            SDL_RenderPresent(kept.renderer());
            fresh.drawer().draw(director(), vp);
            SDL_RenderPresent(fresh.renderer());
            return drawn;
        };
        // Puts back what the steps changed, because the second pass runs after the first has been
        // through them all.
        mover->setPosition(200, 200), fader->setOpacity(255), changer->setPicture("red.png");
        pulser->setScale(1), turner->setRotation(30), turner->setVisible(true), inView->setPosition(90, 50);
        sparks->setRotation(0), bar->setPercentage(30), dial->setPercentage(70);
        // The steps captured the variable and not the sprite, so giving it a new value is enough
        // for the step that removes it to work again.
        if (!smooth) goner = add("grid.png", {850, 150});  // the first pass removed (and freed) it
        // Drawn in any case, to have a complete frame as the start; from here on the first canvas
        // lives from its own pixels.
        frame(true);
        ASSERT_EQ(differing(), 0);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            s.change();
            const bool drawn = frame(false);
            EXPECT_EQ(differing(), 0) << "pixels unlike a whole frame's";
            const long redrawn = static_cast<long>(kept.drawer().stats().redrawnPixels);
            // Compared as a std::string, since comparing two const char* would compare addresses.
            if (std::string(s.name) == "nothing changes") {
                EXPECT_FALSE(drawn);
                EXPECT_EQ(redrawn, 0);
            } else {
                EXPECT_TRUE(drawn);
                EXPECT_GT(redrawn, 0);
            }
            // The other steps are not required to be whole frames; for them it is only checked
            // that the pixels are right.
            if (s.small) {
                EXPECT_LT(redrawn, whole / 4) << "drawn in part";
            }
        }

        // A screenshot into a texture of the same renderer: the next frame is drawn whole.
        SDL_Texture* shot = SDL_CreateTexture(kept.renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1024, 768);
        ASSERT_NE(shot, nullptr) << SDL_GetError();
        ASSERT_EQ(SDL_SetRenderTarget(kept.renderer(), shot), 0) << SDL_GetError();
        // The same drawer now draws into a texture, so what it remembers of its last frame no
        // longer describes the surface it goes back to.
        kept.drawer().draw(director(), vp);
        SDL_SetRenderTarget(kept.renderer(), nullptr);
        SDL_DestroyTexture(shot);
        // On its own such a move would be redrawn in part, as the steps above have shown. That the
        // full count is reached is therefore due to the screenshot.
        mover->setPosition(130, 110);
        EXPECT_TRUE(frame(false));
        EXPECT_EQ(static_cast<long>(kept.drawer().stats().redrawnPixels), whole) << "after a screenshot";
        EXPECT_EQ(differing(), 0);

        // Replacing the scene gives up the sprites that the steps and the reset use, so it can
        // happen only in the last pass, the unfiltered one.
        if (smooth) continue;  // the scene goes below
        // Another scene is drawn whole.
        Scene* other = Scene::create();
        Sprite* there = Sprite::create("quad.png");
        there->setPosition(300, 300);
        other->addChild(there);
        director().replaceScene(other);
        // The new scene starts running with this step; the assertion after it makes sure the frame
        // really shows another scene.
        director().stepFrame();
        ASSERT_EQ(director().getRunningScene(), other);
        EXPECT_TRUE(frame(false));
        EXPECT_EQ(static_cast<long>(kept.drawer().stats().redrawnPixels), whole) << "a new scene";
        EXPECT_EQ(differing(), 0);
        // One small move after the whole frame shows that drawing in part starts again with the
        // new scene and is not switched off for good.
        there->setPosition(310, 300);
        frame(false);
        EXPECT_LT(static_cast<long>(kept.drawer().stats().redrawnPixels), whole / 4) << "then in part again";
        EXPECT_EQ(differing(), 0);
    }
}

// Copies of large see-through pictures for our own turns take a bounded room;
// a picture that does not fit is turned by SDL.
TEST(OwnTurnsCopies, LargeSeeThroughPicturesAreKeptWhileTheyFitTheRoom) {
    auto surface = [](int w, int h) { return sdl::SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)); };
    // A large surface takes 1024 * 1024 * 4 bytes, 4 MiB, so exactly two of them fill the room of
    // 8 MiB. The small one takes 16 KiB.
    const sdl::SurfacePtr large = surface(1024, 1024), wide = surface(1000, 200), small = surface(64, 64);
    ASSERT_TRUE(large && wide && small);
    ASSERT_EQ(sdl::OwnTurns::kLargeCopiesBytes, size_t{8} << 20) << "the cases below fill it";
    sdl::OwnTurns turns;
    // The first argument is the handle a copy is kept and found under, and the last tells whether
    // the picture is without see-through pixels.
    turns.keep(1, *large, false);
    turns.keep(2, *large, false);
    turns.keep(3, *large, false);  // 12 MiB in all
    turns.keep(4, *wide, true);    // without see-through pixels: not kept
    turns.keep(5, *small, true);   // small: kept whatever the room
    EXPECT_NE(turns.picture(1), nullptr);
    EXPECT_NE(turns.picture(2), nullptr);
    EXPECT_EQ(turns.picture(3), nullptr) << "past the room";
    EXPECT_EQ(turns.picture(4), nullptr);
    EXPECT_NE(turns.picture(5), nullptr);
    // Gives back 4 MiB, so handle 3, which was turned away above, fits when it is offered again.
    turns.forget(1);
    turns.keep(3, *large, false);
    EXPECT_NE(turns.picture(3), nullptr) << "room made by a texture freed";
    turns.keep(3, *large, false);  // the same handle again (a texture made anew): its room is counted once
    // With handles 2 and 3 the room is full, and forgetting 2 leaves 4 MiB for handle 6. Had the
    // second keep of 3 been counted again, 8 MiB would still be taken and 6 would be turned away.
    turns.forget(2);
    turns.keep(6, *large, false);
    EXPECT_NE(turns.picture(6), nullptr);
}
