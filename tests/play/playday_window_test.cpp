// playday in a real window (under Xvfb in the suite): a script plays to its end
// and the program ends with the status headless gives, writing the same trace;
// its files are checked as headless checks them.
#include "Playday_Process.h"

#include <engine_sdl/desktop.h>

#include <gtest/gtest.h>

namespace {

using playtest::Ran;
using playtest::readAll;
namespace fs = std::filesystem;

class PlaydayWindow : public playtest::PlaydayFiles {
protected:
    void SetUp() override {
        std::string why;
        if (!eng::sdl::displayAvailable(why)) GTEST_SKIP() << "no window here: " << why;
        PlaydayFiles::SetUp();
    }
};

TEST_F(PlaydayWindow, AScriptEndsTheProgramWithTheTraceHeadlessWrites) {
    write("tour.play", "wait 1\ntap 512 200\nwait 1.5\ndump\nwait 0.5\nscreenshot " + at("menu.png") + "\nback\nwait 0.2\n");
    const std::string args = "--start menu --seed 3 --script " + at("tour.play");
    const Ran window = playday(args + " --trace " + at("window.txt"));
    ASSERT_EQ(window.status, 0) << window.err;
    EXPECT_GT(fs::file_size(dir / "menu.png"), 0u);
    const Ran headless = playday("--headless " + args + " --trace " + at("headless.txt"));
    ASSERT_EQ(headless.status, 0) << headless.err;
    const std::string trace = readAll(dir / "window.txt");
    EXPECT_NE(trace.find(" node 0 "), std::string::npos);
    EXPECT_EQ(trace, readAll(dir / "headless.txt"));
}

TEST_F(PlaydayWindow, FailsAsHeadlessDoes) {
    const struct {
        std::string args;
        int status;
        std::string says;
    } cases[] = {
        {"--start menu --script " + at("shot.play"), 1, "shot.play:2: screenshot " + at("no/such/x.png")},
        {"--script " + at("good.play") + " --trace " + at("no/such/trace.txt"), 2, "cannot write the trace to"},
        {"--demo --screenshots " + at("a-file"), 2, "cannot make the screenshots folder"},
        {"--script " + at("far.play"), 2, "far.play:2: '1e300' is too large for a coordinate"},
    };
    for (const auto& c : cases) {
        for (const char* where : {"", "--headless "}) {
            const Ran r = playday(where + c.args);
            EXPECT_EQ(r.status, c.status) << where << c.args << "\n" << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << where << c.args << "\n" << r.err;
        }
    }
}

// Closing the window (SDL hears SIGTERM as the window's close) while the script has
// lines left: a message and status 1, as the demo does; the trace so far is kept.
TEST_F(PlaydayWindow, ClosingTheWindowInTheMiddleOfAScriptIsAFailure) {
    write("long.play", "wait 1\ntap 512 200\nwait 60\n");
    const std::string cmd = std::string(PLAYDAY_BINARY) + " --start menu --script " + at("long.play") + " --trace " +
                            at("t.txt") + " >" + at("o.txt") + " 2>" + at("e.txt") + " & p=$!; sleep 3; kill -TERM $p; wait $p";
    const int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1) << readAll(dir / "e.txt");
    EXPECT_NE(readAll(dir / "e.txt").find("the window was closed before the script " + at("long.play") + " ended"),
              std::string::npos)
        << readAll(dir / "e.txt");
    EXPECT_NE(readAll(dir / "t.txt").find("running HelloWorld"), std::string::npos);
}

}  // namespace
