// Pictures on their way to the window: the store that decodes them off the game
// thread, and the window's drawer, which must keep its pace while they come.
#include "Platform_Test_Kit.h"

#include "draw.h"
#include "pictures.h"
#include "text.h"

#include <engine_headless/headless.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace eng;
using platformkit::Rgb;

namespace {

// Checks the path of a picture from its PNG file to the window. A PictureStore reads and decodes
// on workers and keeps the pixels for take; a SceneDrawer takes them, makes textures within a
// budget for the frame and frees those out of use. Some tests drive a store directly, the
// WindowDrawing ones draw a scene into a memory surface and read its pixels, and the last compares
// the window with the headless engine. Workers finish at no fixed time, so tests that need a
// settled store wait until decoding() is zero. Idle time is counted in frames.
constexpr uint64_t kIdle = 600;  // the drawer's: 10 s of frames

// Polls until the condition holds, for at most 10 s (a worker thread is at work).
bool eventually(const std::function<bool()>& cond) {
    for (int i = 0; i < 1000; ++i) {
        if (cond()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, so work that ended during the final sleep still counts.
    return cond();
}

// Read as binary, so that the PNG's bytes arrive unchanged. A file that cannot be opened gives an
// empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ARGB8888 is four bytes a pixel, which the byte counts rely on: 8 x 8 is 256 bytes.
sdl::SurfacePtr solid(int w, int h) {
    sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 255, 0, 0));
    return s;
}

// ---------------------------------------------------------------- the store
TEST(PictureStore, PixelsNobodyTakesAreLetGoOnceIdleAndTheOthersStay) {
    sdl::PictureStore store;
    store.keep("a", solid(8, 8));
    store.forgetUntaken(100, kIdle);  // first seen decoded at frame 100
    store.keep("b", solid(8, 8));
    // a has been idle for exactly 600 frames here, and the limit must be passed, not just reached.
    // b is first seen by this call, so one frame later a stands at 601 and b at 1.
    store.forgetUntaken(100 + kIdle, kIdle);
    EXPECT_EQ(store.waiting(), 2u) << "neither is idle for longer than 600 frames yet";
    EXPECT_EQ(store.bytesKept(), 2u * 8 * 8 * 4);
    store.forgetUntaken(101 + kIdle, kIdle);
    EXPECT_EQ(store.waiting(), 1u) << "a, decoded since frame 100, is let go";
    std::string error;
    bool notYet = false;
    // The fourth argument says whether to wait. A null result has two meanings, and notYet tells
    // them apart: the picture is still on its way, or it failed.
    EXPECT_NE(store.take("b", "", error, false, notYet), nullptr) << "b, seen decoded at frame 700, stays";
    EXPECT_EQ(store.waiting(), 0u) << "taken pixels leave the store";
}

TEST(PictureStore, WithoutWaitingAPictureNotDecodedYetIsReadAndDecodedOnAWorker) {
    platformkit::TempDir dir;
    platformkit::writePicture(dir / "red.png", 30, 20, [](int, int) { return platformkit::kRed; });
    platformkit::writeFile(dir / "broken.png", "not a picture");
    struct Case {
        const char* file;
        bool decodes;
        const char* error;  // the start of the error when it does not
    };
    const Case cases[] = {
        {"red.png", true, ""},
        {"broken.png", false, "not a PNG file"},
        {"missing.png", false, "cannot read"},
    };
    sdl::PictureStore store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string error;
        bool notYet = false;
        // The first take sets a worker going and returns null; the second one, below, hands over
        // the pixels or the error.
        EXPECT_EQ(store.take(c.file, dir / c.file, error, false, notYet), nullptr);
        EXPECT_TRUE(notYet) << "the frame that asks first never waits for the file";
        ASSERT_TRUE(eventually([&] { return store.decoding() == 0; }));
        sdl::SurfacePtr s = store.take(c.file, dir / c.file, error, false, notYet);
        EXPECT_FALSE(notYet);
        EXPECT_EQ(s != nullptr, c.decodes);
        if (s) {
            EXPECT_EQ(s->w, 30);
            EXPECT_EQ(s->h, 20);
        }
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(PictureStore, WaitingForAPictureGivesItsPixelsWhateverStateItIsIn) {
    platformkit::TempDir dir;
    platformkit::writePicture(dir / "red.png", 30, 20, [](int, int) { return platformkit::kRed; });
    const std::string bytes = fileBytes(dir / "red.png");
    sdl::PictureStore store;
    // Many decodes asked for at once, then each one waited for: queued, running or done.
    for (int i = 0; i < 40; ++i) store.decodeLater("p" + std::to_string(i), bytes);
    for (int i = 0; i < 40; ++i) {
        std::string error;
        // Set to true beforehand, so the check below proves that take clears it.
        bool notYet = true;
        sdl::SurfacePtr s = store.take("p" + std::to_string(i), "", error, true, notYet);
        ASSERT_NE(s, nullptr) << i << ": " << error;
        EXPECT_FALSE(notYet);
        EXPECT_EQ(s->w, 30);
    }
    std::string error;
    bool notYet = false;
    EXPECT_NE(store.take("never asked", dir / "red.png", error, true, notYet), nullptr) << "read from its file now";
    EXPECT_EQ(store.waiting(), 0u);
}

TEST(PictureStore, DecodesAheadTwoScreensOfPixelsAtMostAndWhatIsAskedForAtOnce) {
    platformkit::TempDir dir;
    platformkit::writePicture(dir / "screen.png", 1024, 768, [](int, int) { return platformkit::kBlue; });
    const std::string bytes = fileBytes(dir / "screen.png");
    constexpr size_t kScreen = 1024u * 768u * 4u;
    sdl::PictureStore store;
    store.setScreen({1024, 768});
    for (const char* key : {"p0", "p1", "p2", "p3"}) store.decodeLater(key, bytes);
    // decoding() does not count pictures held back by the limit: it reaches zero while p2 and p3
    // are still undecoded. waiting() counts them all, decoded or not.
    ASSERT_TRUE(eventually([&] { return store.decoding() == 0; }));
    EXPECT_EQ(store.bytesKept(), 2 * kScreen) << "two screens decoded ahead, the others wait as bytes";
    EXPECT_EQ(store.waiting(), 4u);

    std::string error;
    bool notYet = false;
    // A picture asked for goes past the limit on decoding ahead. Otherwise p3 could not come for
    // as long as p0 and p1 stay untaken.
    EXPECT_EQ(store.take("p3", "", error, false, notYet), nullptr);
    EXPECT_TRUE(notYet);
    ASSERT_TRUE(eventually([&] { return store.decoding() == 0; }));
    EXPECT_EQ(store.bytesKept(), 3 * kScreen) << "asked for, p3 is decoded beyond the two screens";
    EXPECT_NE(store.take("p3", "", error, false, notYet), nullptr);
    EXPECT_EQ(store.bytesKept(), 2 * kScreen) << "and nothing more is decoded ahead while p0 and p1 wait";

    // Setting p0 aside drops its pixels but not its compressed bytes. The kept total falls to one
    // screen, p1, so p2 is decoded and the total is two again; p1 and p2 are the two still
    // waiting.
    store.setAside("p0");
    ASSERT_TRUE(eventually([&] { return store.decoding() == 0; }));
    EXPECT_EQ(store.bytesKept(), 2 * kScreen) << "p0's room went to p2";
    EXPECT_EQ(store.waiting(), 2u) << "p0 set aside waits for nothing";
    sdl::SurfacePtr p0 = store.take("p0", "", error, true, notYet);
    ASSERT_NE(p0, nullptr) << error << ": decoded again from its bytes";
    EXPECT_EQ(p0->w, 1024);
}

// ---------------------------------------------------------------- the window's drawer
// The window's way of drawing (pictures not waited for) on a software renderer, so
// that no display is needed.
class WindowDrawing : public ::testing::Test {
protected:
    WindowDrawing() : engine(dir.str()) {
        target.reset(SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888));
        // The software renderer draws straight into target, so at() can read the result from the
        // surface's memory after a draw.
        renderer = SDL_CreateSoftwareRenderer(target.get());
        drawer = std::make_unique<sdl::SceneDrawer>(renderer, dir.str(), false, false);
        scene = Scene::create();
        director().runWithScene(scene);
        director().stepFrame();
    }
    ~WindowDrawing() override {
        // The order matters: the drawer's textures belong to the renderer, and the renderer writes
        // into target. So the drawer goes first, then the renderer, and the surface last, with the
        // members.
        drawer.reset();
        SDL_DestroyRenderer(renderer);
    }
    // Draws the scene as it stands and does not step the director; a test that needs time to pass
    // calls stepFrame itself.
    void draw() { drawer->draw(director(), {0, 0, 1024, 768}); }
    // Takes design coordinates, y up, and turns them into a row counted from the top: y 50 is row
    // 717. This fits frames drawn at 1024 x 768, where a design unit is one pixel. The caller
    // keeps x within 0 to 1023 and y within 0 to 767.
    Rgb at(float x, float y) const {
        Uint8 r, g, b;
        const auto* row = static_cast<const Uint32*>(target->pixels) + (767 - static_cast<int>(y)) * (target->pitch / 4);
        SDL_GetRGB(row[static_cast<int>(x)], target->format, &r, &g, &b);
        return {r, g, b};
    }
    // Waits for the shared store, which the sprites' pictures go through. A timeout marks the test
    // failed and leaves this helper, but the test body goes on. Pictures held back by the limit
    // may still be undecoded on return.
    void allDecoded() {
        ASSERT_TRUE(eventually([] { return sdl::PictureStore::shared()->decoding() == 0; }));
    }

    // The engine is built from this path, so dir must stay declared ahead of it; members are
    // destroyed in reverse, so the directory also outlives the engine.
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine;
    sdl::SurfacePtr target;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SceneDrawer> drawer;
    Scene* scene = nullptr;
};

TEST_F(WindowDrawing, AFrameMakesAtMostAFullScreenOfNewTexturesAndAlwaysOne) {
    struct Case {
        const char* name;
        int w, h;     // of each picture
        int count;
        std::vector<int> perFrame;  // textures made in the frames that follow
    };
    // The budget is 1024 x 768 = 786,432 pixels. Two pictures of 512 x 768 fill it exactly and
    // both go in; 40 of 64 x 64 need just 163,840. One of 1100 x 800 is 880,000 and must still go
    // in when it comes first, or it would never be shown. The closing 0 shows that finished
    // textures are not made again.
    const Case cases[] = {
        {"full-screen pictures: one a frame", 1024, 768, 3, {1, 1, 1, 0}},
        {"larger than a screen: still one a frame", 1100, 800, 2, {1, 1, 0}},
        {"small pictures: all at once", 64, 64, 40, {40, 0}},
        {"half a screen each: two a frame", 512, 768, 3, {2, 1, 0}},
    };
    // Counts on across the rows, so each picture has a new file name and cannot be served by a
    // texture from an earlier row.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        for (int i = 0; i < c.count; ++i) {
            const std::string file = "p" + std::to_string(n++) + ".png";
            platformkit::writePicture(dir / file, c.w, c.h, [](int, int) { return platformkit::kGreen; });
            Sprite* s = Sprite::create(file);
            s->setPosition(512, 384);
            scene->addChild(s);
        }
        for (size_t f = 0; f < c.perFrame.size(); ++f) {
            allDecoded();  // (pictures beyond what is decoded ahead follow the first taken)
            draw();
            EXPECT_EQ(drawer->stats().texturesMade, c.perFrame[f]) << "frame " << f;
        }
    }
}

TEST_F(WindowDrawing, AStreetScrollingByShowsEachPieceAsItComesInAndHoldsOnlyThoseNearTheView) {
    // Seven full-screen pieces side by side, moving left as the skating run's street does.
    constexpr int kPieces = 7, kSpeed = 8;
    std::vector<Rgb> colours;
    Node* street = Node::create();
    scene->addChild(street);
    for (int i = 0; i < kPieces; ++i) {
        // Red runs from 40 up to 220 and blue from 250 down to 70, so the seven pieces differ in
        // colour and a wrong one shows.
        const Rgb c{static_cast<uint8_t>(40 + 30 * i), 200, static_cast<uint8_t>(250 - 30 * i)};
        colours.push_back(c);
        const std::string file = "piece" + std::to_string(i) + ".png";
        platformkit::writePicture(dir / file, 1024, 768, [c](int, int) { return c; });
        Sprite* s = Sprite::create(file);
        s->setPosition(512.f + 1024.f * i, 384);
        street->addChild(s);
    }
    size_t mostTextures = 0, mostKept = 0;
    int frame = 0;
    for (int x = 0; x <= (kPieces - 1) * 1024; x += kSpeed, ++frame) {
        street->setPosition(static_cast<float>(-x), 0);
        director().stepFrame();
        allDecoded();  // what was asked for is ready; what was not, is not
        drawer->draw(director(), {0, 0, 256, 192});  // a quarter-size window: the same frames, drawn sooner
        for (int column : {0, 1023}) {
            // At x 1000, column 0 lies on piece 1000 / 1024 = 0 and column 1023 on piece 2023 /
            // 1024 = 1.
            const int piece = (x + column) / 1024;
            Uint8 r, g, b;
            // at() does not fit a quarter-size window. Row 96 is its middle, and column / 4 gives
            // pixels 0 and 255. The street moves 8 units, or 2 of these pixels, a frame, so a seam
            // falls between pixels and the colours stay exact.
            SDL_GetRGB(static_cast<const Uint32*>(target->pixels)[96 * (target->pitch / 4) + column / 4], target->format, &r, &g, &b);
            ASSERT_EQ((Rgb{r, g, b}), colours[piece]) << "piece " << piece << " at x " << x;
        }
        mostTextures = std::max(mostTextures, drawer->stats().textures);
        mostKept = std::max(mostKept, sdl::PictureStore::shared()->bytesKept());
    }
    EXPECT_LE(mostTextures, 5u) << "two in view, one coming, two going";
    EXPECT_LE(mostKept, sdl::PictureStore::shared()->aheadLimit());
    // The text after << is evaluated when the check fails, so front() is called just when there is
    // a warning.
    EXPECT_TRUE(engine.warnings.empty()) << engine.warnings.front();
}

TEST_F(WindowDrawing, ASpriteScaledToNothingKeepsItsTextureReadyToGrow) {
    platformkit::writePicture(dir / "red.png", 40, 40, [](int, int) { return platformkit::kRed; });
    Sprite* s = Sprite::create("red.png");
    s->setPosition(100, 100);
    s->setScale(0);
    scene->addChild(s);
    allDecoded();
    // The texture has to be made and kept during these frames, while the sprite has no size: after
    // setScale(1) a single draw follows, with no wait for a worker.
    for (int i = 0; i < 200; ++i) {
        director().stepFrame();
        draw();
    }
    EXPECT_EQ(drawer->stats().textures, 1u);
    s->setScale(1);
    director().stepFrame();
    draw();
    EXPECT_EQ(at(100, 100), platformkit::kRed) << "shown on the first frame it has a size";
}

TEST_F(WindowDrawing, TextSharesTheFrameBudgetWithPictures) {
    if (sdl::resolveFont("Arial", false, dir.str()).empty()) GTEST_SKIP() << "no Liberation Sans (install fonts-liberation)";
    platformkit::writePicture(dir / "screen.png", 1024, 768, [](int, int) { return platformkit::kBlue; });
    Sprite* s = Sprite::create("screen.png");
    s->setPosition(512, 384);
    scene->addChild(s);
    Label* l = Label::createWithSystemFont("Play", "Arial", 40);
    l->setPosition(512, 384);
    scene->addChild(l);
    allDecoded();
    draw();
    EXPECT_EQ(drawer->stats().texturesMade, 1);
    EXPECT_EQ(drawer->stats().textsMade, 0) << "a full screen of picture took the frame";
    draw();
    EXPECT_EQ(drawer->stats().textsMade, 1);
    // The counts are those of the last frame drawn. A changed string is made anew, which with the
    // new label gives two.
    l->setString("Play again");
    Label* other = Label::createWithSystemFont("More", "Arial", 40);
    scene->addChild(other);
    draw();
    EXPECT_EQ(drawer->stats().textsMade, 2) << "two small texts fit in one frame";
}

TEST_F(WindowDrawing, APictureLetGoComesBackFromAWorkerWithoutStallingTheFrame) {
    platformkit::writePicture(dir / "red.png", 40, 40, [](int, int) { return platformkit::kRed; });
    platformkit::writePicture(dir / "green.png", 40, 40, [](int, int) { return platformkit::kGreen; });
    Sprite* red = Sprite::create("red.png");
    red->setPosition(100, 100);
    scene->addChild(red);
    // Creating the sprite is enough to have the file decoded. As it is not in the scene, the
    // drawer does not ask for the pixels and they stay in the store.
    Sprite::create("green.png");  // named, decoded, never shown
    allDecoded();
    draw();
    EXPECT_EQ(at(100, 100), platformkit::kRed);
    // Green may have waited for room until red was taken: its idle frames count from
    // when it is decoded, so the frames below start only once it is.
    allDecoded();
    EXPECT_EQ(sdl::PictureStore::shared()->waiting(), 1u) << "green's pixels wait for a texture";

    red->removeFromParent();
    // Idle time goes by the director's frames, so a draw every 60 is enough. The last one, at i =
    // 1260, comes more than 1200 frames after red was last drawn, and well past the 600 that
    // untaken pixels may wait.
    for (int i = 0; i < 1300; ++i) {
        director().stepFrame();
        if (i % 60 == 0) draw();
    }
    EXPECT_EQ(drawer->stats().textures, 0u) << "red, unseen for 20 s, is freed";
    EXPECT_EQ(sdl::PictureStore::shared()->waiting(), 0u) << "green's pixels, never taken, are let go";

    for (const char* file : {"red.png", "green.png"}) {
        SCOPED_TRACE(file);
        scene->removeAllChildren();
        Sprite* s = Sprite::create(file);
        s->setPosition(100, 100);
        scene->addChild(s);
        // The first time round this is the empty scene; the second time it is red, still on the
        // window from the round before.
        const Rgb before = at(100, 100);
        director().stepFrame();
        draw();
        EXPECT_TRUE(drawer->stats().held) << "the frame goes on without waiting while a worker reads it";
        EXPECT_EQ(at(100, 100), before) << "the last whole frame stands in for it";
        allDecoded();
        director().stepFrame();
        draw();
        EXPECT_EQ(at(100, 100), std::string(file) == "red.png" ? platformkit::kRed : platformkit::kGreen);
    }
    EXPECT_TRUE(engine.warnings.empty()) << engine.warnings.front();
}

// The window never shows a screen half built: from the change on, each frame is
// the old screen whole or the new one whole, pictures decoded on workers and
// made textures a full screen a frame notwithstanding.
TEST_F(WindowDrawing, ANewScreenShowsOnlyWholeTheOldOneStandingInMeanwhile) {
    platformkit::writePicture(dir / "old.png", 1024, 768, [](int, int) { return platformkit::kRed; });
    struct Piece {
        const char* file;
        int w, h;
        Rgb colour;
        Vec2 at;  // its centre, in design units
    };
    // Later pieces lie over earlier ones: spot covers x 400 to 1000 and y 100 to 700, and corner
    // covers x 900 to 1000 and y 650 to 750.
    const Piece pieces[] = {{"back.png", 1024, 768, platformkit::kBlue, {512, 384}},
                            {"left.png", 512, 768, platformkit::kGreen, {256, 384}},
                            {"spot.png", 600, 600, platformkit::kWhite, {700, 400}},
                            {"corner.png", 100, 100, {200, 100, 50}, {950, 700}}};
    for (const Piece& p : pieces) platformkit::writePicture(dir / p.file, p.w, p.h, [&](int, int) { return p.colour; });
    Sprite* old = Sprite::create("old.png");
    old->setPosition(512, 384);
    scene->addChild(old);
    allDecoded();
    draw();
    ASSERT_EQ(at(300, 300), platformkit::kRed);

    Scene* next = Scene::create();
    for (const Piece& p : pieces) {
        Sprite* s = Sprite::create(p.file);
        s->setPosition(p.at);
        next->addChild(s);
    }
    director().replaceScene(next);
    // Where each piece shows on the new screen whole: the last one drawn over a point.
    const Vec2 probes[] = {{700, 50}, {100, 740}, {700, 400}, {950, 700}};
    const Rgb whole[] = {platformkit::kBlue, platformkit::kGreen, platformkit::kWhite, {200, 100, 50}};
    int heldFrames = 0;
    bool shown = false;
    // There is no wait for the workers, so the frames meet the pictures in whatever state they
    // are. The limit of 300 ends the loop if the new screen does not come.
    for (int f = 0; f < 300 && !shown; ++f) {
        director().stepFrame();
        draw();
        std::vector<Rgb> seen;
        for (Vec2 p : probes) seen.push_back(at(p.x, p.y));
        const bool stillOld = std::all_of(seen.begin(), seen.end(), [](Rgb c) { return c == platformkit::kRed; });
        shown = std::equal(seen.begin(), seen.end(), std::begin(whole));
        ASSERT_TRUE(stillOld || shown) << "frame " << f << " after the change shows a screen half built";
        if (stillOld) {
            EXPECT_TRUE(drawer->stats().held);
            ++heldFrames;
            // Without these pauses, at most 30 of 5 ms, the 300 frames could be over before the
            // decoding is.
            if (f % 10 == 9) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // workers decoding
        }
    }
    EXPECT_TRUE(shown) << "the new screen comes";
    EXPECT_GE(heldFrames, 2) << "three full screens of new textures take three frames: the old screen stands in";
    EXPECT_TRUE(engine.warnings.empty()) << engine.warnings.front();
}

TEST_F(WindowDrawing, AScreenLeftBehindGoesWhenTheNextShowsAloneAndACoveredOneKeepsItsOwn) {
    // All three are painted the same, so the number of textures tells what is held, not the colour
    // on the screen.
    for (const char* file : {"red.png", "green.png", "blue.png"})
        platformkit::writePicture(dir / file, 40, 40, [](int, int) { return platformkit::kRed; });
    // hidden names a second picture through a sprite that is in the scene but not visible: the
    // scene refers to it, yet no frame draws it.
    auto screen = [](const char* file, const char* hidden = nullptr) {
        Scene* s = Scene::create();
        Sprite* sp = Sprite::create(file);
        sp->setPosition(100, 100);
        s->addChild(sp);
        if (hidden) {
            Sprite* later = Sprite::create(hidden);
            later->setVisible(false);
            s->addChild(later);
        }
        return s;
    };
    // Frames drawn one after another, as the window draws them.
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            director().stepFrame();
            draw();
        }
    };
    director().replaceScene(screen("red.png"));
    allDecoded();
    play(90);
    ASSERT_EQ(drawer->stats().textures, 1u);

    director().pushScene(screen("green.png"));
    allDecoded();
    // Three seconds at 60 frames a second, well over the one second after which an undrawn picture
    // can go, as the end of this test shows. Red stays because the covered scene, still on the
    // stack, names it.
    play(180);
    EXPECT_EQ(drawer->stats().textures, 2u) << "the covered screen keeps its picture while green shows over it";
    director().popScene();
    play(2);
    EXPECT_EQ(drawer->stats().textures, 1u) << "green, named by no screen left, goes once red shows alone";
    EXPECT_EQ(at(100, 100), platformkit::kRed);

    // Blue's screen names red on a hidden sprite: red waits the second, then goes too.
    director().replaceScene(screen("blue.png", "red.png"));
    allDecoded();
    play(2);
    EXPECT_EQ(drawer->stats().textures, 2u) << "red, named by the new screen, stays for now";
    // With the 2 frames above, red has gone 72 without being drawn, past the 60 of one second.
    play(70);
    EXPECT_EQ(drawer->stats().textures, 1u) << "red, not drawn for a second, is gone; blue stays";
    EXPECT_EQ(drawer->stats().textureBytes, 40u * 40 * 4) << "blue's alone";
}

}  // namespace

namespace {

// ---------------------------------------------------------------- hostile pictures
uint32_t crc32(const std::string& bytes) {
    // The checksum that ends a PNG chunk. It has to be right in the made-up files, so that they
    // are judged by their size and data and not turned away for a damaged chunk.
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
        c ^= b;
        // 0u - (c & 1u) is all ones when the low bit is set and zero when it is not, so the
        // polynomial is mixed in for set bits alone.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// PNG stores its numbers with the high byte first: 30000 is 0x7530 and becomes 00 00 75 30.
std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG file that says it is w x h (RGBA, 8 bits) and then holds only a little of it.
std::string claimingPng(uint32_t w, uint32_t h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    auto chunk = [&](const std::string& type, const std::string& data) {
        // The length counts the data alone, while the checksum covers the type and the data.
        png += be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc32(type + data));
    };
    // Two sizes of four bytes and these five make the 13 bytes of an IHDR. The length is passed
    // because the literal holds zero bytes, where a plain C string would end.
    chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5));
    chunk("IDAT", std::string("\x78\x9c\x62\x00\x00", 5));  // the start of a zlib stream, no more
    return png + be32(0) + "IEND" + be32(crc32("IEND"));
}

TEST_F(WindowDrawing, HostilePicturesGetThePlaceholderAndOneWarningEachHoweverOftenTheyAreShown) {
    platformkit::writePicture(dir / "good.png", 64, 64, [](int, int) { return platformkit::kGreen; });
    const std::string good = fileBytes(dir / "good.png");
    std::string badCrc = good;
    // XOR with a value that is not zero is sure to change the byte, whatever it was.
    badCrc[good.size() / 2] = static_cast<char>(badCrc[good.size() / 2] ^ 0x55);
    struct Case {
        const char* name;
        std::string bytes;
        const char* warning;  // how the one warning starts
        const char* says;     // and what it says
    };
    // An empty says is found in any text, so for the last two rows the start of the warning
    // decides. 8192 x 8192 is not over the side limit, but at four bytes a pixel it would take
    // 268,435,456 bytes.
    const Case cases[] = {
        {"claims 30000 x 30000", claimingPng(30000, 30000), "bad-asset", "30000 x 30000 is over 8192 on a side"},
        {"claims 100000 x 1", claimingPng(100000, 1), "bad-asset", "100000 x 1 is over 8192 on a side"},
        {"claims no width", claimingPng(0, 64), "bad-asset", "bad picture size"},
        // Within the side limit, but one picture past the window's whole budget: never decoded.
        {"claims 8192 x 8192", claimingPng(8192, 8192), "picture-budget", "8192 x 8192"},
        {"cut in half", good.substr(0, good.size() / 2), "bad-asset", ""},
        {"a changed byte", badCrc, "bad-asset", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        // Cleared before the sprite is created, so the count at the end covers this file from its
        // first mention on.
        engine.warnings.clear();
        const std::string file = "hostile" + std::to_string(n++) + ".png";
        platformkit::writeFile(dir / file, c.bytes);
        Sprite* s = Sprite::create(file);
        s->setPosition(512, 384);
        scene->addChild(s);
        // Shown, then long out of sight (its placeholder texture freed), then shown again.
        for (int round = 0; round < 3; ++round) {
            s->setVisible(true);
            for (int f = 0; f < 5; ++f) {
                allDecoded();
                draw();
                director().stepFrame();
            }
            const Rgb seen = at(512, 384);
            EXPECT_TRUE(seen == (Rgb{255, 0, 255}) || seen == (Rgb{48, 48, 48})) << seen << ": the placeholder's checker, round " << round;
            s->setVisible(false);
            // Longer than the 1200 frames after which an unseen texture is freed, so the next
            // round has to make the placeholder again, and without a second warning.
            for (int f = 0; f < 1300; ++f) {
                director().stepFrame();
                if (f % 60 == 0) draw();
            }
        }
        ASSERT_EQ(engine.warnings.size(), 1u) << (engine.warnings.empty() ? "" : engine.warnings[0]);
        EXPECT_EQ(engine.warnings[0].rfind(c.warning, 0), 0u) << engine.warnings[0];
        EXPECT_NE(engine.warnings[0].find(c.says), std::string::npos) << engine.warnings[0];
        EXPECT_LT(sdl::PictureStore::shared()->bytesKept(), 1u << 20) << "nothing large was decoded";
    }
}

}  // namespace

namespace {

// Opens the FIFO for writing, without waiting, from a while after it starts until
// told to stop: a reader blocked on the FIFO then gets its end, so a test of a read
// that should not block fails rather than hangs.
class FifoReleaser {
public:
    // The 3 s wait is longer than the 2 s a read is allowed below, so a blocked read has failed
    // its limit before it is released. With O_NONBLOCK, open fails at once when nobody reads the
    // FIFO, so this thread cannot get stuck and miss stop_.
    explicit FifoReleaser(std::string path) : thread_([this, path] {
        for (int i = 0; i < 300 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!stop_) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }) {}
    // Destroying a std::thread that is still joinable ends the program, hence the join. stop_ is
    // set first, because the second loop ends on nothing else.
    ~FifoReleaser() {
        stop_ = true;
        thread_.join();
    }

private:
    // Declared ahead of thread_, so it has its value before the thread that reads it starts.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

// A picture let go is read again when it is shown: with the checks of the first read.
TEST(PictureStore, APictureReadAgainKeepsTheChecksOfTheFirstRead) {
    platformkit::TempDir dir;
    // Opening a FIFO to read normally blocks until a writer comes, so the store has to see what
    // kind of file it is before it reads.
    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    platformkit::writePicture(dir / "huge.png", 16, 16, [](int, int) { return platformkit::kRed; });
    // One byte over the limit: 64 x 1024 x 1024 + 1 = 67108865, the number in the expected
    // message.
    std::filesystem::resize_file(dir / "huge.png", kMaxAssetBytes + 1);  // sparse: quick to make, whole to read
    FifoReleaser releaser(dir / "fifo.png");
    struct Case {
        const char* file;
        const char* error;  // how it starts
    };
    const Case cases[] = {
        {"fifo.png", "not a regular file"},
        {"huge.png", "too large: 67108865 bytes, over the 64 MiB an asset may have"},
    };
    for (bool wait : {true, false}) {
        // A new store for each way of asking, so an error found while waiting cannot answer for
        // the worker.
        sdl::PictureStore store;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + (wait ? ", waited for" : ", on a worker"));
            const auto t0 = std::chrono::steady_clock::now();
            std::string error;
            bool notYet = false;
            sdl::SurfacePtr s = store.take(c.file, dir / c.file, error, wait, notYet);
            // Without waiting, the take above has just asked for the picture; the worker's error
            // comes with the second take.
            if (!wait) {
                ASSERT_TRUE(eventually([&] { return store.decoding() == 0; }));
                s = store.take(c.file, dir / c.file, error, false, notYet);
            }
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "the read waited on the file";
        }
    }
}

// One picture rule, the engine's, in every backend: a JPEG named .png is the
// placeholder with the same one warning headless and in the window.
TEST(OnePictureRule, AJpegNamedPngIsThePlaceholderWithTheSameWarningHeadlessAndInTheWindow) {
    platformkit::TempDir dir;
    sdl::SurfacePtr photo(SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_NE(photo, nullptr);
    SDL_FillRect(photo.get(), nullptr, SDL_MapRGBA(photo->format, 0, 200, 0, 255));
    ASSERT_EQ(IMG_SaveJPG(photo.get(), (dir / "photo.png").c_str(), 90), 0) << IMG_GetError();
    const std::string want = "bad-asset \"photo.png\" not a PNG file";
    {
        // The block ends the headless engine before the window's is built. assets() and director()
        // are called without naming an engine, so two alive at once could be mixed up.
        headless::Options o;
        o.assetsRoot = dir.str();
        PlatformParts p = headless::parts(o);
        // Declared before the engine so that it outlives the trace sink, which holds it by
        // reference.
        std::vector<std::string> warnings;
        p.traceSink = [&](const std::string& line) {
            // " warning " is 9 characters long, so the text kept begins right after it, with the
            // warning's kind.
            if (auto at = line.find(" warning "); at != std::string::npos) warnings.push_back(line.substr(at + 9));
        };
        p.errorSink = [](const std::string&) {};
        Engine e(std::move(p));
        const PictureInfo info = assets().picture("photo.png");
        EXPECT_TRUE(info.placeholder);
        EXPECT_EQ(info.size, kPlaceholderSize);
        EXPECT_EQ(warnings, std::vector<std::string>{want}) << "headless";
    }
    platformkit::DrawingEngine window(dir.str());
    Scene* scene = Scene::create();
    director().runWithScene(scene);
    Sprite* s = Sprite::create("photo.png");
    s->setPosition(512, 384);
    scene->addChild(s);
    director().stepFrame();
    EXPECT_EQ(s->getContentSize(), kPlaceholderSize) << "the hit box is the placeholder's";
    const platformkit::Image img = window.shot(dir.str());
    EXPECT_NE(platformkit::at(img, 512, 384), (Rgb{0, 200, 0})) << "the photo is not drawn";
    // Comparing the whole list checks the wording and also that there is one warning, though the
    // picture was both measured and drawn.
    EXPECT_EQ(window.warnings, std::vector<std::string>{want}) << "in the window";
}
