// The start-up, read from the trace of the headless game: the hook's log line,
// the music, the first ad requests and the first scene, in this order.
#include "menus/Menu_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using menutest::eventsSince;
using menutest::textsSince;

namespace {

const std::vector<std::string> kStartUp = {
    "log D main android_app_init",
    "music \"bg_music.mp3\" loop",
    "music-volume 0.3",
    "jni com/promora/promorasdk Coppa_Active",
    "jni com/promora/promorasdk Show_Banner_Top",
    "jni com/promora/promorasdk Show_Cross_Full_AD",
    "scene run lodingscreen",
    "running lodingscreen",
};

// Exactly these lines: one log line, the volume set right after the music started
// (so it applies to the music playing), these ad requests with the child-directed
// switch first, no sound.
TEST(StartUp, TraceShowsTheHookMusicAdsAndTheLoadingScreenInOrder) {
    play::Game g{menutest::startAt("loading")};
    EXPECT_EQ(textsSince(g, 0), kStartUp);
    for (const auto& e : eventsSince(g, 0)) EXPECT_EQ(e.frame, 0u) << e.text() << ": before the first frame";
}

// The view every screen's layout relies on: a 1024 x 768 window at 60 frames a second.
TEST(StartUp, ConfiguresTheViewBeforeTheFirstScene) {
    play::Game g{menutest::startAt("loading")};
    eng::Director& d = eng::director();
    ASSERT_NE(d.getView(), nullptr);
    EXPECT_EQ(d.getView()->getDesignResolutionSize(), eng::Size(1024, 768));
    EXPECT_EQ(d.getWinSize(), eng::Size(1024, 768));
    EXPECT_FALSE(d.displayStats());
    EXPECT_DOUBLE_EQ(d.animationInterval(), 1.0 / 60.0);
    const eng::SurfaceAttributes a = eng::Engine::current().surfaceAttributes();
    EXPECT_EQ((std::vector<int>{a.red, a.green, a.blue, a.alpha, a.depth, a.stencil}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
}

// Without the ad SDK every request is a silent no-op and the game goes on.
TEST(StartUp, WithoutTheAdSdkTheLoadingScreenRunsUnchanged) {
    play::Game g{menutest::startAt("loading", /*adSdk=*/false)};
    EXPECT_TRUE(menutest::inOrder(textsSince(g, 0), {"jni-missing com/promora/promorasdk Coppa_Active",
                                                     "jni-missing com/promora/promorasdk Show_Banner_Top",
                                                     "jni-missing com/promora/promorasdk Show_Cross_Full_AD",
                                                     "scene run lodingscreen", "running lodingscreen"}));
    EXPECT_TRUE(eventsSince(g, 0, "jni").empty());
    g.wait(9);
    EXPECT_EQ(g.node("Play_Btn")->getPosition(), eng::Vec2(505, 200));
    const eng::Vec2 more = menutest::centre(g.node("More_Btn"));
    const size_t mark = g.trace().size();
    g.tap(more.x, more.y);
    g.frames(1);
    EXPECT_TRUE(menutest::inOrder(textsSince(g, mark), {"jni-missing com/promora/promorasdk Show_More_Games"}));
    EXPECT_TRUE(testkit::tap(g, "Play_Btn"));
    EXPECT_EQ(g.screen(), "HelloWorld");
}

// Background and back: the frame loop stops and restarts, nothing starts over.
TEST(StartUp, BackgroundAndForegroundLeaveTheLoadingScreenWhereItStood) {
    play::Game g{menutest::startAt("loading")};
    g.wait(4);
    auto* bar = dynamic_cast<eng::ProgressBar*>(g.node("Progress_Bar"));
    ASSERT_NE(bar, nullptr);
    const float before = bar->getPercentage();
    const uint64_t frame = g.frame();
    const size_t mark = g.trace().size();
    g.background();
    g.wait(3);
    EXPECT_EQ(g.frame(), frame) << "no frames while in the background";
    EXPECT_FLOAT_EQ(bar->getPercentage(), before);
    g.foreground();
    g.wait(1);
    EXPECT_GT(bar->getPercentage(), before);
    EXPECT_TRUE(eventsSince(g, mark, "scene").empty());
    EXPECT_TRUE(eventsSince(g, mark, "music").empty());
    EXPECT_TRUE(menutest::adCallsSince(g, mark).empty());
}

}  // namespace
