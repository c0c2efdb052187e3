// The walk from scene to quads, without any drawing library: a recording
// target, pictures sized from their files, and text that is never asked for.
#include <engine/engine.h>
#include <engine_draw/drawing.h>
#include <engine_headless/headless.h>
#include <gtest/gtest.h>

#include "Png_Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace eng;
using draw::Quad;

namespace {

// ---------------------------------------------------------------- how a quad can be drawn
TEST(QuadShape, EachTransformGetsTheCallThatDrawsItsPicture) {
    // The fields are a, b, c, d, tx, ty with x' = a*x + c*y + tx and y' = b*x + d*y + ty. A
    // picture that isn't flipped needs a negative sy, because local y runs up and target y runs
    // down. For turn(90, 1, -1) this gives x' = y and y' = x, so the corner (40, 20) lands on (20,
    // 40).
    auto turn = [](float deg, float sx, float sy) {
        const float c = std::cos(deg * 3.14159265f / 180.f), s = std::sin(deg * 3.14159265f / 180.f);
        // Into target pixels (y downwards) after a clockwise turn and a scale.
        return Affine{sx * c, sx * s, -sy * s, sy * c, 0, 0};
    };
    // One row of the table: a transform and a texture crop, then the expected classification. An
    // empty dst has width 0, which leaves the box out of the direct comparison; the corner check
    // still covers it.
    struct Case {
        const char* name;
        Affine m;
        float u0, v0, u1, v1;
        Quad::Shape shape;
        bool flipX, flipY;
        float angle;
        draw::FloatRect dst;
    };
    // A 40 x 20 rectangle at the local origin of a 40 x 20 texture; y of the
    // target runs down, so an unflipped picture has d < 0.
    const Case cases[] = {
        {"upright, moved", {1, 0, 0, -1, 100, 200}, 0, 0, 1, 1, Quad::Shape::Upright, false, false, 0, {100, 180, 40, 20}},
        {"upright, scaled", {2, 0, 0, -0.5f, 10, 10}, 0, 0, 1, 1, Quad::Shape::Upright, false, false, 0, {10, 0, 80, 10}},
        {"mirrored left to right", {-1, 0, 0, -1, 100, 200}, 0, 0, 1, 1, Quad::Shape::Turned, true, false, 0, {60, 180, 40, 20}},
        {"upside down", {1, 0, 0, 1, 100, 200}, 0, 0, 1, 1, Quad::Shape::Turned, false, true, 0, {100, 200, 40, 20}},
        {"a quarter turn clockwise", turn(90, 1, -1), 0, 0, 1, 1, Quad::Shape::Turned, false, false, 90, {-10, 10, 40, 20}},
        {"30 degrees, scaled twice", turn(30, 2, -2), 0, 0, 1, 1, Quad::Shape::Turned, false, false, 30, {}},
        {"turned and mirrored left to right", turn(30, -1, -1), 0, 0, 1, 1, Quad::Shape::Turned, false, true, 210, {}},
        {"a crop to a whole texel", {1, 0, 0, -1, 0, 0}, 0, 0, 0.5f, 1, Quad::Shape::Upright, false, false, 0, {0, -20, 40, 20}},
        {"a crop between texels", {1, 0, 0, -1, 0, 0}, 0, 0, 0.51f, 1, Quad::Shape::Free, false, false, 0, {}},
        {"sheared", {1, 0, 0.5f, -1, 0, 0}, 0, 0, 1, 1, Quad::Shape::Free, false, false, 0, {}},
        {"scaled to nothing", {0, 0, 0, 0, 0, 0}, 0, 0, 1, 1, Quad::Shape::Free, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quad q;
        // The rectangle is 40 x 20 in local units and the texture 40 x 20 texels, so u1 = 0.5 cuts
        // at texel 20, while 0.51 cuts at 20.4 and can't be an integer source rectangle.
        draw::classify(q, c.m, 0, 0, 40, 20, c.u0, c.v0, c.u1, c.v1, 40, 20);
        EXPECT_EQ(q.shape, c.shape);
        // A Free quad has no copy to describe it, so flips, angle, dst and src are left unchecked
        // for it.
        if (q.shape == Quad::Shape::Free) continue;
        EXPECT_EQ(q.flipX, c.flipX);
        EXPECT_EQ(q.flipY, c.flipY);
        // Angles are compared modulo a full turn: the remainder lies within -180 to 180, so an
        // answer of -150 passes for the expected 210.
        EXPECT_NEAR(std::remainder(q.angle - c.angle, 360.f), 0, 1e-3);
        // Drawn as a copy, the rectangle's corners land where the transform puts them.
        const float a = q.angle * 3.14159265f / 180.f;
        // The dst box is the rectangle before turning, and the turn is about its centre. The
        // quarter turn's {-10, 10, 40, 20} therefore has centre (10, 20), although the turned
        // picture covers x 0 to 20 and y 0 to 40.
        const Vec2 centre{q.dst.x + q.dst.w / 2, q.dst.y + q.dst.h / 2};
        // The flip comes before the turn, as in a copy call that mirrors the source inside dst and
        // then rotates it. Swapping the two would move the corners of the case that is both turned
        // and mirrored.
        auto copied = [&](float su, float sv) {  // su, sv in [-1, 1]: the source's corner as the copy shows it
            const float dx = (q.flipX ? -su : su) * q.dst.w / 2, dy = (q.flipY ? -sv : sv) * q.dst.h / 2;
            return Vec2{centre.x + dx * std::cos(a) - dy * std::sin(a), centre.y + dx * std::sin(a) + dy * std::cos(a)};
        };
        // The local origin is the picture's bottom left, so it pairs with sv = 1, the lower edge
        // on the target. In the quarter turn that corner has dx = -20 and dy = 10, which rotates
        // to (10 - 10, 20 - 20) = (0, 0), just where the transform sends it.
        const struct { float su, sv; Vec2 local; } corners[] = {
            {-1, 1, {0, 0}}, {1, 1, {40, 0}}, {1, -1, {40, 20}}, {-1, -1, {0, 20}}};
        for (const auto& k : corners) {
            const Vec2 want = c.m.apply(k.local), got = copied(k.su, k.sv);
            EXPECT_NEAR(got.x, want.x, 1e-3) << k.local.x << "," << k.local.y;
            EXPECT_NEAR(got.y, want.y, 1e-3) << k.local.x << "," << k.local.y;
        }
        if (c.dst.w > 0) {
            EXPECT_NEAR(q.dst.x, c.dst.x, 1e-3);
            EXPECT_NEAR(q.dst.y, c.dst.y, 1e-3);
            EXPECT_NEAR(q.dst.w, c.dst.w, 1e-3);
            EXPECT_NEAR(q.dst.h, c.dst.h, 1e-3);
        }
        // The source shrinks with the crop while dst keeps its size: u from 0 to 0.5 takes 20
        // texels and stretches them over 40 pixels.
        EXPECT_EQ(q.src.w, static_cast<int>(std::lround(40 * (c.u1 - c.u0))));
        EXPECT_EQ(q.src.h, 20);
    }
}

// An upright quad's sides are those of the square roots, to the bit, at every
// scale: along an axis, where the sum's square root would be taken of a subnormal
// or an overflowed square too.
TEST(QuadShape, AnUprightQuadsRectangleIsTheSquareRootsToTheBit) {
    const float zero = 0.f, negZero = -0.f;
    const float scales[] = {1, -1, 2, 0.3f, -0.5f, 1e-19f, 3e-20f, -1e-21f, 1e19f, 2e19f, 1e-30f};
    for (const float a : scales)
        for (const float d : scales)
            for (const float off : {zero, negZero}) {
                SCOPED_TRACE(std::to_string(a) + " " + std::to_string(d) + (std::signbit(off) ? " -0" : " +0"));
                const Affine m{a, off, off, d, 7.25f, -3.5f};
                Quad q;
                draw::classify(q, m, 0, 0, 40, 20, 0, 0, 1, 1, 40, 20);
                const float lx = std::sqrt(a * a + off * off), ly = std::sqrt(off * off + d * d);
                if (!(lx > 0) || !(ly > 0) || !std::isfinite(lx) || !std::isfinite(ly)) {
                    EXPECT_EQ(q.shape, Quad::Shape::Free);
                    continue;
                }
                const Vec2 c = m.apply({0 + 40.f / 2, 0 + 20.f / 2});
                const float dw = lx * 40, dh = ly * 20;
                const draw::FloatRect want{c.x - dw / 2, c.y - dh / 2, dw, dh};
                EXPECT_EQ(q.shape, a < 0 || d > 0 ? Quad::Shape::Turned : Quad::Shape::Upright);
                EXPECT_EQ(std::memcmp(&q.dst, &want, sizeof want), 0)
                    << q.dst.x << "," << q.dst.y << " " << q.dst.w << "x" << q.dst.h << " against " << want.x << ","
                    << want.y << " " << want.w << "x" << want.h;
            }
}

// ---------------------------------------------------------------- the walk
struct QuadRun {
    draw::TextureId tex;
    draw::Blend blend;
    std::vector<Quad> quads;
};

// Stands in for a real target by logging each call. Nothing resets the logs by itself, so a test
// that draws twice must clear them or take a baseline first.
class RecordingTarget : public draw::DrawTarget {
public:
    draw::TextureId makeTexture(const draw::Pixels& p, bool) override {
        made.push_back({p.width, p.height});
        // Ids count up from 1 and aren't reused after a free, so 0 is not handed out and two
        // textures can't be confused in the log.
        return ++last;
    }
    void freeTexture(draw::TextureId t) override { freed.push_back(t); }
    void clear() override { ++clears; }
    // A null clip, meaning no clipping, is stored as a rectangle of four -1 values so that it can
    // be told from a real one.
    void setClip(const draw::PixelRect* r) override { clips.push_back(r ? *r : draw::PixelRect{-1, -1, -1, -1}); }
    void fillBlack(const draw::PixelRect& r, uint8_t alpha) override { fills.push_back({r, alpha}); }
    void drawQuads(draw::TextureId t, draw::Blend b, const Quad* q, size_t n) override {
        // The quads are copied, since the record has to outlast the caller's array.
        runs.push_back({t, b, std::vector<Quad>(q, q + n)});
    }
    draw::TextureId last = 0;
    std::vector<std::pair<int, int>> made;
    std::vector<draw::TextureId> freed;
    int clears = 0;
    std::vector<draw::PixelRect> clips;
    std::vector<std::pair<draw::PixelRect, uint8_t>> fills;
    std::vector<QuadRun> runs;
};

// Hands out buffers of the right size without reading pixels. The size comes from the engine's own
// asset table, so an engine must be alive when a walker asks.
class SizedPictures : public draw::PictureSource {
public:
    draw::PixelsPtr take(const std::string& file, bool, bool& notYet, std::string&) override {
        // Each picture is ready at the first request, which keeps the tests free of waiting and
        // threads.
        notYet = false;
        taken.push_back(file);
        const Size s = assets().picture(file).size;
        return std::make_unique<draw::OwnedPixels>(static_cast<int>(s.width), static_cast<int>(s.height));
    }
    void giveBack(const std::string&, draw::PixelsPtr) override {}
    void setAside(const std::string& file) override { setAsideFiles.push_back(file); }
    std::vector<std::string> taken, setAsideFiles;
};

class NoText : public draw::TextSource {
public:
    std::string resolveFont(const std::string&, bool) override { return {}; }
    draw::PixelsPtr render(const std::string&, int, const std::string&, int, TextHAlign) override { return nullptr; }
};

class WalkTest : public ::testing::Test {
protected:
    WalkTest() {
        dir = std::filesystem::temp_directory_path() / ("playday-walk-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        for (const auto& [name, side] : std::map<std::string, std::pair<uint32_t, uint32_t>>{
                 {"a.png", {40, 20}}, {"b.png", {30, 30}}, {"near.png", {50, 50}}, {"far.png", {60, 60}}})
            std::ofstream(dir / name, std::ios::binary) << pngfiles::sized(side.first, side.second);
        headless::Options o;
        o.assetsRoot = dir.string();
        PlatformParts parts = headless::parts(o);
        parts.traceSink = [this](const std::string& line) {
            if (const size_t at = line.find(" warning "); at != std::string::npos) warnings.push_back(line.substr(at + 9));
        };
        parts.errorSink = [](const std::string&) {};
        engine = std::make_unique<Engine>(std::move(parts));
        scene = Scene::create();
        director().runWithScene(scene);
        director().stepFrame(1.f / 60);
    }
    ~WalkTest() override {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Sprite* add(const std::string& file, Vec2 at, int z = 0) {
        Sprite* s = Sprite::create(file);
        s->setPosition(at);
        scene->addChild(s, z);
        return s;
    }
    std::filesystem::path dir;
    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    RecordingTarget target;
    SizedPictures pictures;
    NoText text;
    std::vector<std::string> warnings;
};

TEST_F(WalkTest, DrawsWhatIsInViewInOrderAndReadiesWhatIsNear) {
    add("b.png", {100, 100}, 2);              // over the others
    add("a.png", {512, 384})->setRotation(30);
    add("a.png", {300, 300});                 // the same texture: one run with the turned one
    add("near.png", {1024 + 200, 384});       // half a screen out: made ready, not drawn
    add("far.png", {5000, 384});              // far: neither
    // The second option is the one the freeing test below turns off for the window. Set to true,
    // it lets one draw make all three textures.
    draw::SceneWalker walker(target, pictures, text, {true, true});
    walker.draw(director(), {0, 0, 1024, 768});

    // near.png comes between a.png and b.png in drawing order but adds no quads, so it doesn't
    // split or add a run.
    ASSERT_EQ(target.runs.size(), 2u);
    const QuadRun& first = target.runs[0];
    ASSERT_EQ(first.quads.size(), 2u);
    EXPECT_EQ(first.quads[0].shape, Quad::Shape::Turned);
    EXPECT_NEAR(first.quads[0].angle, 30, 1e-3);
    EXPECT_EQ(first.quads[1].shape, Quad::Shape::Upright);
    // (300, 300) in design units is (280, 458) from the target's top left for a 40 x 20 picture.
    EXPECT_NEAR(first.quads[1].dst.x, 280, 1e-3);
    EXPECT_NEAR(first.quads[1].dst.y, 458, 1e-3);
    EXPECT_EQ(target.runs[1].quads.size(), 1u) << "b.png, at z 2, last";
    EXPECT_NE(target.runs[1].tex, first.tex);
    // a.png is taken once for its two sprites, and the order is that of the walk, with b.png last
    // because of its z.
    EXPECT_EQ(pictures.taken, (std::vector<std::string>{"a.png", "near.png", "b.png"}));
    EXPECT_EQ(pictures.setAsideFiles, std::vector<std::string>{"far.png"});
    EXPECT_EQ(walker.stats().textures, 3u);
    // A texture made ready counts although nothing drew it: 800 + 2,500 + 900 = 4,200 texels at 4
    // bytes, 16,800 in all.
    EXPECT_EQ(walker.stats().textureBytes, (40u * 20 + 50 * 50 + 30 * 30) * 4);
    EXPECT_EQ(target.clears, 1);
}

// A sprite is drawn when its box reaches a pixel or a part of one into the
// target; one that only touches an edge is near (its texture made ready), not drawn.
TEST_F(WalkTest, ASpriteAtTheTargetsEdgeIsDrawnOnlyWhenItReachesIntoIt) {
    struct Case {
        const char* name;
        Vec2 at;  // of a 40 x 20 picture's middle
        bool drawn;
    };
    const Case cases[] = {
        {"half a pixel over the left edge", {-19.5f, 384}, true},
        {"touching the left edge from outside", {-20, 384}, false},
        {"a quarter pixel over the left edge, further out", {-19.75f, 384}, true},
        {"touching the right edge from outside", {1044, 384}, false},
        {"half a pixel over the right edge", {1043.5f, 384}, true},
        {"touching the bottom edge from outside", {512, -10}, false},
        {"a fraction over the top edge", {512, 777.9f}, true},
    };
    draw::SceneWalker walker(target, pictures, text, {true, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* s = add("a.png", c.at);
        target.runs.clear();
        walker.draw(director(), {0, 0, 1024, 768});
        size_t quads = 0;
        for (const QuadRun& r : target.runs) quads += r.quads.size();
        EXPECT_EQ(quads, c.drawn ? 1u : 0u);
        EXPECT_EQ(walker.stats().textures, 1u) << "drawn or near, its texture is made";
        s->removeFromParent();
    }
}

TEST_F(WalkTest, AFadeDrawsTheOldSceneUnderBlackAndAScrollViewClipsItsChildren) {
    ScrollView* view = ScrollView::create();
    view->setContentSize({200, 100});
    view->setAnchorPoint({0, 0});
    view->setPosition(100, 100);
    scene->addChild(view);
    Sprite* inside = Sprite::create("a.png");
    inside->setPosition(50, 50);
    view->addToContainer(inside);
    draw::SceneWalker walker(target, pictures, text, {true, true});
    walker.draw(director(), {0, 0, 1024, 768});
    // The clip of the view: its box in target pixels, then the viewport again.
    const std::vector<draw::PixelRect> clips{{0, 0, 1024, 768}, {100, 568, 200, 100}, {0, 0, 1024, 768}, {-1, -1, -1, -1}};
    // The view spans y 100 to 200 from the bottom, so its top edge is 768 - 200 = 568 from the
    // top. The last entry is the null clip that ends the frame.
    EXPECT_EQ(target.clips, clips);
    ASSERT_EQ(target.runs.size(), 1u);

    Scene* next = Scene::create();
    director().replaceScene(fadeTransition(1, next));
    // The one-second fade darkens during its first half, so 0.25 s is halfway to black: about 128
    // of 255. One frame is worth about 8.5, which the tolerance of 10 below covers.
    for (int i = 0; i < 15; ++i) director().stepFrame(1.f / 60);  // a quarter through
    target.runs.clear();
    walker.draw(director(), {0, 0, 1024, 768});
    // The fills were not cleared after the first draw, so a count of one also shows that a frame
    // without a fade fills nothing.
    ASSERT_EQ(target.fills.size(), 1u);
    EXPECT_EQ(target.fills[0].first, (draw::PixelRect{0, 0, 1024, 768}));
    EXPECT_NEAR(target.fills[0].second, 128, 10) << "half way to black";
    // The new scene has no children, so the single run can only come from the old one.
    EXPECT_EQ(target.runs.size(), 1u) << "the old scene, under the black";
}

}  // namespace

namespace {

// A frame that would show what the target shows already is not drawn, unless asked.
TEST_F(WalkTest, AFrameThatShowsNothingNewIsNotDrawnAgain) {
    struct Case {
        const char* name;
        std::function<void(Sprite*)> change;
        bool drawn;
    };
    // What counts is the picture shown, not time passed or calls made: a step that moves nothing
    // must not cause a draw.
    const Case cases[] = {
        {"nothing changed", [](Sprite*) {}, false},
        {"an engine step and nothing else", [](Sprite*) { director().stepFrame(1.f / 60); }, false},
        {"moved by a pixel", [](Sprite* s) { s->setPositionX(s->getPositionX() + 1); }, true},
        {"turned", [](Sprite* s) { s->setRotation(1); }, true},
        {"fainter", [](Sprite* s) { s->setOpacity(200); }, true},
        {"hidden", [](Sprite* s) { s->setVisible(false); }, true},
        {"another picture", [](Sprite* s) { s->setPicture("b.png"); }, true},
        {"a new sprite over it", [this](Sprite*) { add("b.png", {600, 300}); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        Sprite* s = add("a.png", {300, 300});
        // This sprite stays in view in every case, so even the "hidden" case has a run to record
        // when the frame is drawn.
        add("near.png", {100, 100});
        // A new walker has no earlier frame to compare with, so the first draw of each case must
        // happen even unasked.
        draw::SceneWalker walker(target, pictures, text, {true, true});
        ASSERT_TRUE(walker.draw(director(), {0, 0, 1024, 768}, false)) << "the first frame is drawn";
        target.runs.clear();
        target.clears = 0;
        c.change(s);
        EXPECT_EQ(walker.draw(director(), {0, 0, 1024, 768}, false), c.drawn);
        // A skipped frame must not clear the target either, or the picture already there would be
        // lost.
        EXPECT_EQ(target.clears, c.drawn ? 1 : 0);
        EXPECT_EQ(target.runs.empty(), !c.drawn);
        EXPECT_TRUE(walker.draw(director(), {0, 0, 1024, 768}, true)) << "asked to, it draws always";
    }
}

}  // namespace

namespace {

// A screen left behind goes a full screen of texture pixels a frame in the window,
// so that leaving a level costs no long frame; all at once where nothing keeps a pace.
TEST_F(WalkTest, AScreenLeftBehindIsFreedAFullScreenAFrameInTheWindow) {
    constexpr int kScreens = 5;
    for (int i = 0; i < kScreens; ++i) std::ofstream(dir / ("screen" + std::to_string(i) + ".png"), std::ios::binary) << pngfiles::sized(1024, 768);
    constexpr size_t kScreen = 1024 * 768 * 4;
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "the window" : "screenshots");
        Scene* level = Scene::create();
        for (int i = 0; i < kScreens; ++i) {
            Sprite* s = Sprite::create("screen" + std::to_string(i) + ".png");
            s->setPosition(512, 384);
            level->addChild(s);
        }
        director().replaceScene(level);
        director().stepFrame(1.f / 60);
        draw::SceneWalker walker(target, pictures, text, {true, !window});
        const size_t freedBefore = target.freed.size();
        for (int f = 0; f < kScreens; ++f) {  // the window makes one a frame too
            walker.draw(director(), {0, 0, 1024, 768});
            director().stepFrame(1.f / 60);
        }
        ASSERT_EQ(walker.stats().textureBytes, kScreens * kScreen);

        Scene* menu = Scene::create();
        Sprite* small = Sprite::create("a.png");
        small->setPosition(100, 100);
        menu->addChild(small);
        director().replaceScene(menu);
        director().stepFrame(1.f / 60);
        std::vector<size_t> freedEachFrame, heldEachFrame;
        for (int f = 0; f < kScreens + 2; ++f) {
            const size_t before = target.freed.size();
            walker.draw(director(), {0, 0, 1024, 768});
            director().stepFrame(1.f / 60);
            freedEachFrame.push_back(target.freed.size() - before);
            heldEachFrame.push_back(walker.stats().textureBytes);
        }
        EXPECT_EQ(target.freed.size() - freedBefore, static_cast<size_t>(kScreens)) << "every screen picture freed";
        if (window) {
            EXPECT_EQ(freedEachFrame, (std::vector<size_t>{1, 1, 1, 1, 1, 0, 0}));
            EXPECT_EQ(heldEachFrame[0], (kScreens - 1) * kScreen + 40 * 20 * 4) << "counted until freed";
        } else {
            EXPECT_EQ(freedEachFrame, (std::vector<size_t>{kScreens, 0, 0, 0, 0, 0, 0}));
        }
        EXPECT_EQ(heldEachFrame.back(), 40u * 20 * 4);
    }
}

// Pictures that are not ready yet: withheld files say "not yet" until let go.
class LatePictures : public SizedPictures {
public:
    draw::PixelsPtr take(const std::string& file, bool wait, bool& notYet, std::string& error) override {
        if (!wait && withheld.count(file)) {
            notYet = true;
            return nullptr;
        }
        return SizedPictures::take(file, wait, notYet, error);
    }
    std::set<std::string> withheld;
};

// What one frame drew: the textures of its runs, or nothing but the clear.
std::vector<draw::TextureId> drawnTextures(const RecordingTarget& t) {
    std::vector<draw::TextureId> out;
    for (const QuadRun& r : t.runs) out.push_back(r.tex);
    return out;
}

// The window never shows a half-built screen: a frame with a picture not ready is
// the last whole frame again (black before the first) and frees nothing it draws;
// after kHoldFrames of it, placeholders stand in for what is missing, with one warning.
TEST_F(WalkTest, AFrameWithPicturesMissingShowsTheLastWholeFrameForABoundedTime) {
    LatePictures late;
    draw::SceneWalker walker(target, late, text, {true, false});
    auto frame = [&](bool always = true) {
        target.runs.clear();
        target.clears = 0;
        const bool drawn = walker.draw(director(), {0, 0, 1024, 768}, always);
        director().stepFrame(1.f / 60);
        return drawn;
    };

    late.withheld = {"b.png"};
    add("a.png", {300, 300});
    add("b.png", {600, 300});
    frame();
    EXPECT_TRUE(walker.stats().held);
    EXPECT_EQ(walker.stats().missing, 1);
    EXPECT_EQ(target.clears, 1);
    EXPECT_TRUE(target.runs.empty()) << "before any whole frame: black, not a.png alone";

    late.withheld.clear();
    frame();
    EXPECT_FALSE(walker.stats().held);
    const std::vector<draw::TextureId> first = drawnTextures(target);
    ASSERT_EQ(first.size(), 2u);

    // The next screen: one picture ready, one not.
    Scene* next = Scene::create();
    for (const auto& [file, at] : {std::pair{"near.png", Vec2{200, 200}}, std::pair{"far.png", Vec2{700, 500}}}) {
        Sprite* s = Sprite::create(file);
        s->setPosition(at);
        next->addChild(s);
    }
    late.withheld = {"far.png"};
    director().replaceScene(next);
    director().stepFrame(1.f / 60);
    const size_t freedBefore = target.freed.size();
    for (int f = 0; f < draw::SceneWalker::kHoldFrames; ++f) {  // past the old screen's leaving (60 frames): still shown, so kept
        SCOPED_TRACE(f);
        ASSERT_TRUE(frame());
        ASSERT_TRUE(walker.stats().held);
        ASSERT_EQ(drawnTextures(target), first) << "the old screen, whole";
        if (f >= draw::SceneWalker::kHoldFrames - 2) break;  // the last held frame follows
    }
    EXPECT_EQ(target.freed.size(), freedBefore) << "nothing the frame shown draws is freed";
    EXPECT_FALSE(frame(false)) << "held, it draws nothing new unless asked";
    EXPECT_TRUE(warnings.empty());

    // Past the bound: the new screen with the placeholder for far.png, and one warning.
    frame();
    EXPECT_FALSE(walker.stats().held);
    ASSERT_EQ(target.runs.size(), 2u);
    EXPECT_NE(target.runs[0].tex, target.runs[1].tex);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("pictures-late"), std::string::npos) << warnings[0];
    frame();
    EXPECT_EQ(warnings.size(), 1u) << "one warning";
    EXPECT_GE(target.freed.size(), freedBefore + 2) << "the old screen goes once the new one shows";

    // Ready at last: its own picture, and the next late one holds again.
    late.withheld.clear();
    frame();
    const std::vector<draw::TextureId> whole = drawnTextures(target);
    ASSERT_EQ(whole.size(), 2u);
    late.withheld = {"b.png"};
    Sprite* over = Sprite::create("b.png");
    over->setPosition(500, 100);
    next->addChild(over, 5);
    frame();
    EXPECT_TRUE(walker.stats().held);
    EXPECT_EQ(drawnTextures(target), whole);
}

// Past the budget for pictures held, a picture is the placeholder, warned about once.
TEST_F(WalkTest, APictureThatWouldGoPastTheBudgetIsThePlaceholderWithOneWarning) {
    add("a.png", {100, 100});   // 40 x 20: 3,200 bytes
    add("b.png", {300, 100});   // 30 x 30: 3,600 bytes
    Sprite* big = add("far.png", {500, 100});  // 60 x 60: 14,400 bytes, past 10,000 with the others
    draw::SceneWalker::Options o;
    o.pictureBudgetBytes = 10000;
    draw::SceneWalker walker(target, pictures, text, o);
    // Three rounds, each making the placeholder entry anew. The warning must therefore be
    // remembered apart from the entry, or there would be three.
    for (int i = 0; i < 3; ++i) {
        big->setVisible(true);
        walker.draw(director(), {0, 0, 1024, 768});
        // Unseen for a while: the placeholder's entry for it is swept, and made again.
        big->setVisible(false);
        // 700 steps are about 11.7 seconds without a draw. The draw that follows meets a.png and
        // b.png again, and they must survive it: each is taken only once in the whole test.
        for (int f = 0; f < 700; ++f) director().stepFrame(1.f / 60);
        walker.draw(director(), {0, 0, 1024, 768});
    }
    EXPECT_EQ(walker.stats().textures, 2u) << "the far picture's entry was swept";
    // The budget is checked before the source is asked: 3,200 + 3,600 leaves 3,200 of the 10,000
    // bytes, and far.png needs 14,400.
    EXPECT_EQ(pictures.taken, (std::vector<std::string>{"a.png", "b.png"})) << "far.png is never decoded";
    EXPECT_EQ(target.made[0], (std::pair<int, int>{40, 20}));
    EXPECT_EQ(target.made[1], (std::pair<int, int>{30, 30}));
    EXPECT_EQ(target.made[2], (std::pair<int, int>{16, 16})) << "the placeholder";
    ASSERT_EQ(warnings.size(), 1u);
    // Finding the text at position 0 makes this a prefix test, so the rest of the message may
    // change freely.
    EXPECT_EQ(warnings[0].rfind("picture-budget \"far.png\" of 60 x 60", 0), 0u) << warnings[0];
    EXPECT_LE(walker.stats().textureBytes, 10000u);
}

}  // namespace

// ---------------------------------------------------------------- what one effect may cover
namespace {
// The particles of runs drawn with the walker's plain white texture (effects without a picture).
size_t particleQuads(const RecordingTarget& t, draw::TextureId white) {
    size_t n = 0;
    for (const QuadRun& r : t.runs) n += r.tex == white ? r.quads.size() : 0;
    return n;
}
}  // namespace

// A file within every limit can still ask a frame to blend thousands of screens: one
// effect covers at most kParticleScreens viewports, with one warning.
TEST_F(WalkTest, OneEffectCoversAtMostItsScreensOfPixelsAFrameWithOneWarning) {
    std::ofstream(dir / "wide.plist") << "<plist version=\"1.0\"><dict>"
                                         "<key>maxParticles</key><integer>200</integer>"
                                         "<key>particleLifespan</key><real>10</real>"
                                         "<key>duration</key><real>-1</real>"
                                         "<key>startParticleSize</key><real>500</real>"
                                         "<key>finishParticleSize</key><real>-1</real>"
                                         "<key>startColorAlpha</key><real>1</real>"
                                         "</dict></plist>";
    std::ofstream(dir / "dots.plist") << "<plist version=\"1.0\"><dict>"
                                         "<key>maxParticles</key><integer>200</integer>"
                                         "<key>particleLifespan</key><real>10</real>"
                                         "<key>duration</key><real>-1</real>"
                                         "<key>startParticleSize</key><real>30</real>"
                                         "<key>finishParticleSize</key><real>-1</real>"
                                         "<key>startColorAlpha</key><real>1</real>"
                                         "</dict></plist>";
    ParticleSystem* wide = ParticleSystem::create("wide.plist");
    ParticleSystem* dots = ParticleSystem::create("dots.plist");
    wide->setPosition(512, 384);
    dots->setPosition(512, 384);
    scene->addChild(wide);
    scene->addChild(dots);
    for (int f = 0; f < 60 * 20 && wide->particleCount() < 200; ++f) director().stepFrame(1.f / 60);  // 20 a second
    ASSERT_EQ(wide->particleCount(), 200u);
    ASSERT_EQ(dots->particleCount(), 200u);
    draw::SceneWalker walker(target, pictures, text, {true, true});
    const double screen = 1024.0 * 768.0, particle = 500.0 * 500.0;
    const size_t fit = static_cast<size_t>(draw::SceneWalker::kParticleScreens * screen / particle);  // 3
    for (int f = 0; f < 3; ++f) {
        target.runs.clear();
        walker.draw(director(), {0, 0, 1024, 768});
        const draw::TextureId white = target.runs.empty() ? 0 : target.runs.front().tex;
        EXPECT_EQ(particleQuads(target, white), fit + 200) << "the wide effect's 3 that fit, and every small one";
        director().stepFrame(1.f / 60);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("particle-budget \"wide.plist\" would cover 50000000 pixels in a frame, over the 786432 (1 screen) one effect may", 0), 0u)
        << warnings[0];
}

// The game's own effects, at their peak, are drawn whole and warn nothing.
TEST(ParticleBudget, TheGamesOwnEffectsAreDrawnWhole) {
    headless::Options o;
    o.assetsRoot = PLAYDAY_ASSETS_DIR;
    PlatformParts parts = headless::parts(o);
    std::vector<std::string> warnings;
    parts.traceSink = [&](const std::string& line) {
        if (const size_t at = line.find(" warning "); at != std::string::npos) warnings.push_back(line.substr(at + 9));
    };
    parts.errorSink = [](const std::string&) {};
    Engine engine(std::move(parts));
    Scene* scene = Scene::create();
    director().runWithScene(scene);
    RecordingTarget target;
    SizedPictures pictures;
    NoText text;
    draw::SceneWalker walker(target, pictures, text, {true, true});
    double most = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PLAYDAY_ASSETS_DIR)) {
        if (entry.path().extension() != ".plist") continue;
        SCOPED_TRACE(entry.path().filename().string());
        scene->removeAllChildren();
        ParticleSystem* p = ParticleSystem::create(entry.path().filename().string());
        p->setPosition(512, 384);
        scene->addChild(p);
        for (int f = 0; f < 600; ++f) {
            director().stepFrame(1.f / 60);
            target.runs.clear();
            walker.draw(director(), {0, 0, 1024, 768});
            size_t quads = 0;
            for (const QuadRun& r : target.runs) quads += r.quads.size();
            double covered = 0;
            for (const Particle& q : p->particles()) covered += double(q.size) * q.size;
            most = std::max(most, covered / (1024.0 * 768.0));
            size_t sized = 0;
            for (const Particle& q : p->particles()) sized += q.size > 0;
            ASSERT_EQ(quads, sized) << "frame " << f;
        }
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_LT(most, draw::SceneWalker::kParticleScreens / 4.0) << "a margin of four at least";
    std::printf("the game's effects cover at most %.2f screens in a frame\n", most);
}

namespace {

// Every quad the walk draws is the one classify makes of the sprite's corners and
// transform (to the bit, every field), whatever quad an earlier frame had in its
// place: upright, turned, mirrored, scaled, sheared under a stretched parent.
TEST_F(WalkTest, EachQuadIsClassifiedAfreshFrameAfterFrame) {
    Node* stretched = Node::create();
    stretched->setScale(2, 1);
    scene->addChild(stretched);
    Sprite* s = Sprite::create("a.png");
    s->setPosition(150, 200);
    stretched->addChild(s);
    struct Shape {
        const char* name;
        float rotation, scaleX, scaleY;
        Quad::Shape shape;
    };
    const Shape shapes[] = {
        {"upright", 0, 1, 1, Quad::Shape::Upright},
        {"turned and so sheared by the parent", 30, 1, 1, Quad::Shape::Free},
        {"mirrored", 0, -1, 1, Quad::Shape::Turned},
        {"a quarter turn", 90, 1, 1, Quad::Shape::Turned},
        {"scaled", 0, 0.5f, 3, Quad::Shape::Upright},
        {"upside down and turned by -0", -0.f, 1, -1, Quad::Shape::Turned},
    };
    draw::SceneWalker walker(target, pictures, text, {true, true});
    Size design = director().getWinSize();
    if (design.width <= 0 || design.height <= 0) design = {1024, 768};  // no view: the viewport is the design
    const Affine toPixels{1024 / design.width, 0, 0, -768 / design.height, 0, 768};
    // Each shape after each other one: the lists alternate, so each lands where every other was.
    for (int round = 0; round < 3; ++round)
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + ", round " + std::to_string(round));
            s->setRotation(shape.rotation);
            s->setScale(shape.scaleX, shape.scaleY);
            target.runs.clear();
            walker.draw(director(), {0, 0, 1024, 768});
            ASSERT_EQ(target.runs.size(), 1u);
            ASSERT_EQ(target.runs[0].quads.size(), 1u);
            const Quad& got = target.runs[0].quads[0];
            const Affine m = toPixels * scene->nodeToParentTransform() * stretched->nodeToParentTransform() *
                             s->nodeToParentTransform();
            Quad want;
            want.colour = got.colour;
            for (int k = 0; k < 4; ++k) want.corner[k] = got.corner[k];
            draw::classify(want, m, 0, 0, 40, 20, 0, 0, 1, 1, 40, 20);
            EXPECT_EQ(got.shape, shape.shape);
            EXPECT_TRUE(got == want) << "dst " << got.dst.x << "," << got.dst.y << " " << got.dst.w << "x" << got.dst.h
                                     << " src " << got.src.w << "x" << got.src.h << " angle " << got.angle;
            const Vec2 corner = m.apply({40, 20});
            EXPECT_EQ(got.corner[2].x, corner.x);
            EXPECT_EQ(got.corner[2].y, corner.y);
        }
}

// A sprite's picture is its texture whatever was freed, changed or drawn
// elsewhere since the walk last found it.
TEST_F(WalkTest, ASpriteDrawsItsOwnPicturesTextureAfterFreesNewPicturesAndOtherWalkers) {
    Sprite* s = add("a.png", {300, 300});
    Sprite* other = add("b.png", {600, 300});
    draw::SceneWalker walker(target, pictures, text, {true, true});
    auto drawn = [&](draw::SceneWalker& w) {
        target.runs.clear();
        w.draw(director(), {0, 0, 1024, 768});
        std::vector<draw::TextureId> texs;
        for (const QuadRun& r : target.runs) texs.push_back(r.tex);
        return texs;
    };
    const std::vector<draw::TextureId> first = drawn(walker);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(drawn(walker), first) << "found again, the same textures";

    // Hidden until its texture is freed as long unused, then shown: made again, and drawn with the new one.
    s->setVisible(false);
    for (int f = 0; f < 700; ++f) director().stepFrame(1.f / 60);
    drawn(walker);
    ASSERT_NE(std::find(target.freed.begin(), target.freed.end(), first[0]), target.freed.end()) << "a.png's freed";
    s->setVisible(true);
    const std::vector<draw::TextureId> again = drawn(walker);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], target.last) << "a.png made anew";
    EXPECT_EQ(again[1], first[1]) << "b.png kept";

    // A new picture: the other sprite's texture, in one run with it.
    s->setPicture("b.png");
    EXPECT_EQ(drawn(walker), std::vector<draw::TextureId>{first[1]});
    ASSERT_EQ(target.runs.size(), 1u);
    EXPECT_EQ(target.runs[0].quads.size(), 2u);

    // A second walker (its own textures) drawing the same sprites between the first's frames.
    draw::SceneWalker second(target, pictures, text, {true, true});
    const std::vector<draw::TextureId> its = drawn(second);
    ASSERT_EQ(its.size(), 1u);
    EXPECT_NE(its[0], first[1]);
    EXPECT_EQ(drawn(walker), std::vector<draw::TextureId>{first[1]});
    EXPECT_EQ(drawn(second), its);
    other->setPicture("a.png");
    EXPECT_EQ(drawn(walker).size(), 2u);
    EXPECT_EQ(drawn(walker)[1], again[0]) << "a.png's texture, found by name";
}

}  // namespace
