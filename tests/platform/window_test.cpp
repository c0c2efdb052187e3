// The game in a real window (under Xvfb in CI): the view it asks for, input
// through the frame loop, background and foreground, screenshots, closing.
#include "Platform_Test_Kit.h"

#include "x11.h"

#include <engine/application.h>

using namespace eng;

namespace {

// Records what reaches the game's layer.
class Probe : public Layer {
public:
    // Without registerTouchHandlers and enableBackKey the layer asks for neither touches nor the
    // back key, and the input tests would have nothing to read. A failed base init stops before
    // either is asked for.
    bool init() override {
        if (!Layer::init()) return false;
        registerTouchHandlers();
        enableBackKey();
        return true;
    }
    // Takes every press whatever its place, so the size of began is the number of presses that
    // reached the layer; the letterbox test counts on that.
    bool onTouchBegan(const Touch& t) override {
        began.push_back(t.location);
        return true;
    }
    void onTouchEnded(const Touch& t) override { ended.push_back(t.location); }
    void onKeyReleased(KeyCode k) override { keys.push_back(k); }
    std::vector<Vec2> began, ended;
    std::vector<KeyCode> keys;
};

// The start-up a game makes: a view titled "My Game" over the 1024 x 768 design.
class TestApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        View* v = Engine::current().createView("My Game", {1024, 768});
        director().setView(v);
        v->setDesignResolutionSize(1024, 768, ResolutionPolicy::ShowAll);
        Scene* s = Scene::create();
        probe = createWithInit<Probe>();
        s->addChild(probe);
        // SetUp has to write red.png into the assets root before it launches the app. The
        // screenshot test looks for red at this same (300, 200).
        Sprite* red = Sprite::create("red.png");
        red->setPosition(300, 200);
        s->addChild(red);
        director().runWithScene(s);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        director().stopAnimation();
    }
    void applicationWillEnterForeground() override {
        ++foregrounds;
        director().startAnimation();
    }
    // Null until applicationDidFinishLaunching has run; SetUp launches the app before a test body
    // reads it.
    Probe* probe = nullptr;
    int backgrounds = 0, foregrounds = 0;
};

// Starts a whole game for each test: a fresh assets folder, the desktop parts without audio, an
// Engine made from them, then TestApp launched on it. Test bodies queue SDL events and run the
// loop with frames(), then look at app, director() and window.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The skip returns from SetUp with engine, app and window still null. The test body is
        // then not run, but TearDown is, and resetting null pointers does nothing.
        if (!sdl::displayAvailable(why)) GTEST_SKIP() << "no window test here: " << why;
        platformkit::writePicture(dir / "red.png", 40, 40, [](int, int) { return platformkit::kRed; });
        sdl::DesktopOptions o;
        o.assetsRoot = dir.str();
        o.audio = false;
        PlatformParts p = sdl::desktopParts(o);
        p.errorSink = [](const std::string&) {};
        engine = std::make_unique<Engine>(std::move(p));
        app = std::make_unique<TestApp>();
        ASSERT_TRUE(Application::launch());
        // The SDL window is looked up by its id, since the test holds no handle to it. Ids with no
        // window give null and are passed over; if several windows exist, the highest id below 64
        // wins.
        for (Uint32 id = 1; id < 64; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
        ASSERT_NE(window, nullptr);
    }
    // The reverse of the order in SetUp: the app goes while the engine it was launched on still
    // exists.
    void TearDown() override {
        app.reset();
        engine.reset();
    }

    // Runs the window's loop for n engine frames; the loop's exit status.
    int frames(int n) {
        // The callback is asked before each engine frame and says no once n have been granted: for
        // n = 2 it answers true, true, false. If the game ends sooner, the loop returns without
        // using up the count.
        int left = n;
        return sdl::runWindowLoop([&] { return left-- > 0; });
    }
    void push(SDL_Event e) {
        e.window.windowID = SDL_GetWindowID(window);  // the same place in every event kind
        // This puts a copy of the event in SDL's queue. The game acts on it when the loop next
        // runs, so a test must call frames() before it checks the effect.
        SDL_PushEvent(&e);
    }
    void pushWindow(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }
    void pushMouse(Uint32 type, Vec2 design) {
        // The window point that shows the design point, through the letterbox.
        const View* v = director().getView();
        // The viewport is in the renderer's output pixels while mouse events carry window points,
        // hence the division by ratio further down. On a display with two pixels to a point, a
        // window 1024 wide has 2048 pixels and the ratio is 2. Only widths enter it; h is just a
        // place for the heights to go.
        const Rect vp = v->viewport();
        int pw = 0, ww = 0, h = 0;
        SDL_GetWindowSize(window, &ww, &h);
        SDL_GetRendererOutputSize(SDL_GetRenderer(window), &pw, &h);
        const float ratio = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.f;
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        // Design y grows upwards and window y downwards, so y is turned over. In a 1600 x 600
        // window with ratio 1 the viewport is 800 x 600 from x = 400, and the design point (512,
        // 384) becomes x = 400 + 0.5 * 800 = 800, y = 0.5 * 600 = 300.
        e.button.x = static_cast<int>(std::lround((vp.minX() + design.x / 1024.f * vp.size.width) / ratio));
        e.button.y = static_cast<int>(std::lround((vp.minY() + (768.f - design.y) / 768.f * vp.size.height) / ratio));
        SDL_PushEvent(&e);
    }
    // Sends a release with no press before it, as the Probe records releases.
    void pushKey(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }

    // Declared before engine and app, so it is destroyed after them and the assets root outlives
    // what reads from it.
    platformkit::TempDir dir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<TestApp> app;
    SDL_Window* window = nullptr;
};

}  // namespace

TEST_F(WindowTest, TheViewIsAResizableWindowTitledAsAskedShowingTheWholeDesign) {
    EXPECT_STREQ(SDL_GetWindowTitle(window), "My Game");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_ALLOW_HIGHDPI);
    ASSERT_EQ(frames(2), 0);
    EXPECT_GE(sdl::lastLoopStats().frames, 1u) << "the loop counts what it drew";
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window), &w, &h);
    const View* v = director().getView();
    // The frame size is compared with the renderer's output in pixels, not with SDL_GetWindowSize,
    // which differs from it on a high-density display.
    EXPECT_EQ(v->getFrameSize(), (Size{static_cast<float>(w), static_cast<float>(h)}));
    const Rect vp = v->viewport();
    EXPECT_NEAR(vp.size.width / vp.size.height, 4.0 / 3.0, 0.01);
    EXPECT_TRUE(vp.size.width == w || vp.size.height == h) << "the design fills the window one way";
    EXPECT_EQ(director().getWinSize(), (Size{1024, 768}));
}

TEST_F(WindowTest, TheMouseIsTheTouchAndEscapeIsTheBackKey) {
    pushMouse(SDL_MOUSEBUTTONDOWN, {100, 200});
    pushMouse(SDL_MOUSEBUTTONUP, {900, 700});
    pushKey(SDLK_a);       // never reaches the game
    pushKey(SDLK_ESCAPE);
    pushKey(SDLK_AC_BACK);
    ASSERT_EQ(frames(3), 0);
    Probe& p = *app->probe;
    ASSERT_EQ(p.began.size(), 1u);
    // pushMouse rounds to whole window points, so the way back to design units is not exact, the
    // less so the smaller the window; two units allow for that.
    EXPECT_NEAR(p.began[0].x, 100, 2);
    EXPECT_NEAR(p.began[0].y, 200, 2);
    ASSERT_EQ(p.ended.size(), 1u);
    EXPECT_NEAR(p.ended[0].x, 900, 2);
    EXPECT_NEAR(p.ended[0].y, 700, 2);
    EXPECT_EQ(p.keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back}));
}

TEST_F(WindowTest, AWindowOfAnotherShapeShowsTheDesignLetterboxedAndIgnoresPressesInTheBorders) {
    SDL_SetWindowSize(window, 1600, 600);
    // A resize is a request that the window system may carry out later. Up to 50 single frames let
    // its events arrive; the assertion on the frame size below then tells a window that kept its
    // old size from a wrong letterbox.
    for (int i = 0; i < 50 && director().getView()->getFrameSize().width != 1600; ++i) ASSERT_EQ(frames(1), 0);
    const View* v = director().getView();
    ASSERT_EQ(v->getFrameSize(), (Size{1600, 600})) << "the window did not take the new size";
    // The design is scaled by the smaller of 1600 / 1024 = 1.5625 and 600 / 768 = 0.78125. That
    // makes it 1024 * 0.78125 = 800 wide and leaves (1600 - 800) / 2 = 400 on either side.
    EXPECT_EQ(v->viewport().minX(), 400);
    EXPECT_EQ(v->viewport().size.width, 800);
    // Filled in by hand because pushMouse starts from a design point, and this press has to lie
    // outside the design: x = 200 is left of the picture's edge at 400.
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(window);
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 200;  // in the left border
    press.button.y = 300;
    SDL_PushEvent(&press);
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&release);
    pushMouse(SDL_MOUSEBUTTONDOWN, {512, 384});
    ASSERT_EQ(frames(2), 0);
    Probe& p = *app->probe;
    ASSERT_EQ(p.began.size(), 1u) << "only the press in the picture";
    EXPECT_NEAR(p.began[0].x, 512, 2);
    EXPECT_NEAR(p.began[0].y, 384, 2);
}

TEST_F(WindowTest, MinimiseAndRestoreAreBackgroundAndForeground) {
    ASSERT_EQ(frames(1), 0);
    pushWindow(SDL_WINDOWEVENT_MINIMIZED);
    ASSERT_EQ(frames(1), 0);
    EXPECT_EQ(app->backgrounds, 1);
    EXPECT_FALSE(director().isAnimating());
    // Read after the stop, so that frames run before it don't count. The loop goes on asking its
    // callback while the director stands still, which is how frames(5) comes to an end.
    const uint64_t stopped = director().frameCount();
    ASSERT_EQ(frames(5), 0);
    EXPECT_EQ(director().frameCount(), stopped) << "no frames while in the background";
    pushWindow(SDL_WINDOWEVENT_RESTORED);
    ASSERT_EQ(frames(5), 0);
    EXPECT_EQ(app->foregrounds, 1);
    EXPECT_GT(director().frameCount(), stopped);
}

TEST_F(WindowTest, AScreenshotOfTheWindowIsTheFrameTheSoftwareRendererDraws) {
    ASSERT_EQ(frames(1), 0);
    std::string error;
    ASSERT_TRUE(engine->parts().renderer->screenshot(director(), dir / "window.png", error)) << error;
    auto software = sdl::softwareRenderer(dir.str());
    ASSERT_TRUE(software->screenshot(director(), dir / "software.png", error)) << error;
    const platformkit::Image a = platformkit::loadImage(dir / "window.png"), b = platformkit::loadImage(dir / "software.png");
    // The picture has the size of the design, not of the window, so the window's and the software
    // renderer's can be compared pixel for pixel.
    ASSERT_EQ(a.w, 1024);
    ASSERT_EQ(a.h, 768);
    EXPECT_EQ(platformkit::at(a, 300, 200), platformkit::kRed);
    const platformkit::Difference d = platformkit::compare(a, b);
    EXPECT_LE(static_cast<double>(d.missed), platformkit::kMissShare * static_cast<double>(d.total)) << d.worst;
}

// A screenshot taken while the window still shows the last screen (the new one's
// pictures decoding) is the new screen whole, as the window shows it once they are in.
TEST_F(WindowTest, AScreenshotJustAfterASceneChangeHasTheNewScenesPictures) {
    ASSERT_EQ(frames(1), 0);
    // Written after the launch and under a new name, so no earlier scene can have loaded it. It is
    // as large as the design and is centred on it, so it should cover the whole shot; the two
    // points checked are the middle and one near a corner.
    platformkit::writePicture(dir / "green.png", 1024, 768, [](int, int) { return platformkit::kGreen; });
    Scene* next = Scene::create();
    Sprite* back = Sprite::create("green.png");
    back->setPosition(512, 384);
    next->addChild(back);
    director().replaceScene(next);
    ASSERT_EQ(frames(1), 0);
    std::string error;
    ASSERT_TRUE(engine->parts().renderer->screenshot(director(), dir / "shot.png", error)) << error;
    const platformkit::Image shot = platformkit::loadImage(dir / "shot.png");
    EXPECT_EQ(platformkit::at(shot, 512, 384), platformkit::kGreen);
    EXPECT_EQ(platformkit::at(shot, 20, 20), platformkit::kGreen);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheGame) {
    pushWindow(SDL_WINDOWEVENT_CLOSE);
    int before = 0;
    // The limit of 600 keeps the test finite if the close event has no effect. The status is 0
    // when the callback stops the loop as well, so it is hasEnded and the count that prove the
    // window ended it.
    EXPECT_EQ(sdl::runWindowLoop([&] { return ++before < 600; }), 0);
    EXPECT_TRUE(director().hasEnded());
    EXPECT_LT(before, 600) << "the loop ended with the window, not with the frames";
}

TEST(NoWindow, TheLoopSaysSoWhenThereIsNoWindow) {
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine(dir.str());  // the software renderer only
    testing::internal::CaptureStderr();
    // The callback never says stop, so the loop must return by itself when it finds no window; the
    // status is then 1 instead of 0.
    EXPECT_EQ(sdl::runWindowLoop([] { return true; }), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no window"), std::string::npos);
}

// After a stall (a slow disk, the machine busy) the loop makes up at most four
// frames at once: the game catches up a little and never fast-forwards.
TEST_F(WindowTest, AfterAStallTheLoopRunsAtMostFourFramesAtOnce) {
    int steps = 0, inPass = 0, most = 0;
    // A value the frame count does not reach, so the first step is taken as the start of a new
    // pass.
    uint64_t pass = UINT64_MAX;
    ASSERT_EQ(sdl::runWindowLoop([&] {
                  const uint64_t built = sdl::lastLoopStats().frames;  // one more after every pass that stepped
                  // Steps that see the same frame count belong to one pass and add up; a changed
                  // count starts again at 1. After the delay four steps in a row see one count, so
                  // most becomes 4. The check is for equality, so catching up by fewer than four
                  // fails too.
                  inPass = built == pass ? inPass + 1 : 1;
                  pass = built;
                  most = std::max(most, inPass);
                  if (steps == 10) SDL_Delay(500);  // thirty frames' time
                  return ++steps < 40;
              }),
              0);
    EXPECT_EQ(most, 4) << "frames run in one pass of the loop after a half-second stall";
}

// While the game stands still nothing new is drawn, but the window's own needs
// (uncovered, resized) draw the frame again, once each.
TEST_F(WindowTest, AWindowUncoveredOrResizedIsRedrawnWhileTheGameStandsStill) {
    for (Uint8 what : {Uint8(SDL_WINDOWEVENT_EXPOSED), Uint8(SDL_WINDOWEVENT_SIZE_CHANGED)}) {
        director().stopAnimation();
        int calls = 0;
        uint64_t drawnBefore = 0;
        ASSERT_EQ(sdl::runWindowLoop([&] {
                      if (++calls == 10) {
                          // Read before the event is queued, so that the redraw it causes shows up
                          // as one more. Both rounds expect 1 here, as the count starts anew with
                          // each run of the loop.
                          drawnBefore = sdl::lastLoopStats().drawn;
                          pushWindow(what);
                      }
                      return calls < 20;
                  }),
                  0);
        EXPECT_EQ(drawnBefore, 1u) << "event " << int(what) << ": the first frame only, then nothing new";
        EXPECT_EQ(sdl::lastLoopStats().drawn, drawnBefore + 1) << "event " << int(what);
        director().startAnimation();
    }
}

// ---------------------------------------------------------------- the renderer
// The GL renderers that rasterise on the CPU, where SDL's software renderer
// draws the same frames for less; any other is a GPU's.
TEST(RendererChoice, MesasRasterisersOnTheCpuAreToldFromGpus) {
    // The GPU rows hold words that software renderers' names have too, "Mesa" and "LLVM 15.0.6",
    // so neither word may decide by itself.
    const struct {
        const char* glRenderer;
        bool onTheCpu;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sdl::rasterisesOnTheCpu(c.glRenderer), c.onTheCpu) << c.glRenderer;
}

// PLAYDAY_RENDERER=software is SDL's software renderer, and the window says why.
class ForcedSoftwareWindowTest : public WindowTest {
protected:
    void SetUp() override {
        const char* was = std::getenv("PLAYDAY_RENDERER");
        // Copied because setenv may invalidate the text that getenv points to. After that, was
        // serves only to tell a variable that was set from one that was not.
        const std::string before = was ? was : "";
        setenv("PLAYDAY_RENDERER", "software", 1);
        testing::internal::CaptureStderr();
        // The variable has to be set by now, since the base SetUp creates the window and its
        // renderer. A skip in there returns from the base only, so the lines below still end the
        // capture and put the environment back.
        WindowTest::SetUp();
        note = testing::internal::GetCapturedStderr();
        if (was) setenv("PLAYDAY_RENDERER", before.c_str(), 1);
        else unsetenv("PLAYDAY_RENDERER");
    }
    std::string note;
};

TEST_F(ForcedSoftwareWindowTest, TheWindowDrawsWithSdlsSoftwareRendererAndSaysItWasAsked) {
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(window), &info), 0) << SDL_GetError();
    EXPECT_STREQ(info.name, "software");
    EXPECT_NE(note.find("window: SDL's software renderer (as PLAYDAY_RENDERER asks)"), std::string::npos) << note;
}
