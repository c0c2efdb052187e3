// The scripted-play language: what parses, what is refused and where.
#include "app/Game_Runner.h"
#include "app/Player.h"
#include "app/Script.h"
#include "support/Temp_Dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

play::Options menuStart() {
    play::Options o;
    o.start = "menu";
    return o;
}

TEST(Script, ParsesEveryCommand) {
    std::vector<play::Command> cmds;
    const std::string text =
        "# a tour\n"
        "wait 1.5\nframes 3\ndown 1 2\nmove 3 4\nup 5 6\ntap 7 8   # inline comment\n"
        "drag 0 0 100 50\ndrag 0 0 100 50 4\nback\nbackground\nforeground\ndump\ndump Play_Btn\n"
        "screenshot out.png\n\n";
    const play::Failure f = play::parseScript(text, "tour", cmds);
    ASSERT_FALSE(f) << f.message;
    ASSERT_EQ(cmds.size(), 14u);
    EXPECT_EQ(cmds[0].count, 90);  // seconds become whole frames
    EXPECT_EQ(cmds[6].count, 10);  // drag moves by default
    EXPECT_EQ(cmds[7].count, 4);
    EXPECT_EQ(cmds[12].text, "Play_Btn");
    EXPECT_EQ(cmds[13].line, 15);

    // A wait is rounded to the nearest whole frame, whatever the double makes of it.
    const std::pair<const char*, int> waits[] = {{"wait 0.3", 18}, {"wait 0.995", 60}, {"wait 0.008", 0}, {"wait 0.009", 1}};
    for (const auto& [line, frames] : waits) {
        std::vector<play::Command> one;
        ASSERT_FALSE(play::parseScript(line, "w", one)) << line;
        ASSERT_EQ(one.size(), 1u) << line;
        EXPECT_EQ(one[0].count, frames) << line;
    }
}

TEST(Script, BadLinesNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait 1\njump 3 4\n", "s:2: unknown command 'jump'"},
        {"tap 1\n", "s:1: tap takes 2 numbers"},
        {"tap 1 x\n", "s:1: 'x' is not a number"},
        {"\n\nwait -1\n", "s:3: wait: '-1' is not a number of seconds >= 0"},
        {"frames 2.5\n", "s:1: frames: '2.5' is not a whole number from 0 to 5184000"},
        {"back now\n", "s:1: back takes nothing"},
        {"drag 1 2 3\n", "s:1: drag takes X1 Y1 X2 Y2 and an optional number of moves"},
        {"drag 1 2 3 4 0\n", "s:1: drag: '0' is not a number of moves from 1 to 100000"},
        {"tap nan 3\n", "s:1: 'nan' is not a number"},
        {"wait 1e9\n", "s:1: wait: more than a day"},
        {"screenshot\n", "s:1: screenshot takes one file name"},
        // Coordinates become floats: past their range they would arrive as infinity.
        {"move 1e300 1e300\n", "s:1: '1e300' is too large for a coordinate"},
        {"tap 0 -3.5e38\n", "s:1: '-3.5e38' is too large for a coordinate"},
        {"drag 0 0 1 3.5e38\n", "s:1: '3.5e38' is too large for a coordinate"},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<play::Command> cmds;
        const play::Failure f = play::parseScript(text, "s", cmds);
        EXPECT_EQ(f.status, play::Failure::Request) << text;
        EXPECT_EQ(f.message, expected);
        EXPECT_TRUE(cmds.empty());
    }
}

TEST(Script, CoordinatesUpToTheFloatRangeParse) {
    std::vector<play::Command> cmds;
    const play::Failure f = play::parseScript("tap -3.4e38 3.4e38\ndrag 0 0 3.4e38 0\n", "s", cmds);
    ASSERT_FALSE(f) << f.message;
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(float(cmds[0].v[1]), 3.4e38f);
}

// The reader: limits hold while it reads, folders and missing files are refused.
TEST(ScriptFile, ReadsWhatFitsAndRefusesTheRest) {
    const testkit::TempDir tmp;
    const std::string dir = tmp.str() + "/";
    const std::string fits = dir + "fits.play", over = dir + "over.play";
    std::ofstream(fits, std::ios::binary) << std::string(play::kMaxScriptBytes, '#');
    std::ofstream(over, std::ios::binary) << std::string(play::kMaxScriptBytes + 1, '#');
    const struct {
        std::string path;
        const char* says;  // nullptr: read whole
    } cases[] = {
        {fits, nullptr},
        {over, ":0: script larger than 16 MiB"},
        {"/dev/zero", ":0: script larger than 16 MiB"},  // never ends: stopped at the limit
        {dir, ":0: cannot read the script: it is a folder"},
        {dir + "missing.play", ":0: cannot read the script: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string text = "left over";
        const play::Failure f = play::readScript(c.path, text);
        if (!c.says) {
            EXPECT_FALSE(f) << f.message;
            EXPECT_EQ(text.size(), play::kMaxScriptBytes);
            continue;
        }
        EXPECT_EQ(f.status, play::Failure::Request) << c.path;
        EXPECT_EQ(f.message, c.path + c.says);
        EXPECT_TRUE(text.empty()) << c.path;
    }
}

TEST(Script, ABadScriptRunsNothing) {
    play::Game g(menuStart());
    const uint64_t before = g.frame();
    EXPECT_FALSE(g.run("wait 5\ntap 1 2 3\n", "x"));
    EXPECT_EQ(g.failure().message, "x:2: tap takes 2 numbers");
    EXPECT_EQ(g.failure().status, play::Failure::Request);
    EXPECT_EQ(g.frame(), before);
}

TEST(Script, AFailedScreenshotNamesItsLineAndIsAFailureOfPlay) {
    play::Game g(menuStart());
    EXPECT_FALSE(g.run("wait 0.1\nscreenshot /nonexistent/folder/shot.png\nwait 0.1\n", "x"));
    EXPECT_EQ(g.failure().status, play::Failure::Play);
    EXPECT_EQ(g.failure().message.rfind("x:2: screenshot /nonexistent/folder/shot.png: ", 0), 0u) << g.failure().message;
}

// Trace lines go where the game is told as they are made, in the frame they
// tell of, and are not held as well.
TEST(Script, TheTraceGoesOutAsItIsMade) {
    play::Options o = menuStart();
    struct Seen {
        std::string line;
        uint64_t frame;
    };
    std::vector<Seen> seen;
    o.traceTo = [&](const std::string& l) { seen.push_back({l, eng::director().frameCount()}); };
    play::Game g(o);
    ASSERT_TRUE(g.run("wait 0.5\ndump Play_Btn\nwait 0.5\nback\nwait 0.1\n"));
    EXPECT_TRUE(g.trace().empty());
    ASSERT_FALSE(seen.empty());
    bool dumped = false;
    for (const Seen& s : seen) {
        EXPECT_EQ(s.line.substr(0, s.line.find(' ')), std::to_string(s.frame)) << s.line;
        dumped = dumped || s.line.find(" node 0 Play_Btn ") != std::string::npos;
    }
    EXPECT_TRUE(dumped);
    EXPECT_NE(seen.back().line.find(" end"), std::string::npos) << seen.back().line;  // back on the menu ends the game
}

TEST(Script, TapsReachTheGameInTheNextFrameAndDragsTakeOneFrameAMove) {
    play::Game g(menuStart());
    const uint64_t start = g.frame();
    ASSERT_TRUE(g.run("tap 1 1\ndrag 0 0 10 10 4\nwait 1\n"));
    EXPECT_EQ(g.frame() - start, 1u /*the tap's frame*/ + 6u /*down, 4 moves, up*/ + 59u);
}

// What each frame of a script hands the game: a tap's press and lift together,
// a drag's moves one a frame and its lift where it ends, and the last line's
// input still in a frame of its own.
TEST(Script, EachFrameGetsTheInputItsLinesAskFor) {
    struct Recorder : play::Driver {
        void queueDown(float x, float y) override { now += "down " + xy(x, y); }
        void queueMove(float x, float y) override { now += "move " + xy(x, y); }
        void queueUp(float x, float y) override { now += "up " + xy(x, y); }
        void queueBack() override { now += "back;"; }
        void goBackground() override { now += "background;"; }
        void goForeground() override { now += "foreground;"; }
        void dumpNodes(const std::string&) override { now += "dump;"; }
        bool takeScreenshot(const std::string&, std::string&) override { return true; }
        static std::string xy(float x, float y) { return std::to_string(int(x)) + "," + std::to_string(int(y)) + ";"; }
        std::string now;
    } d;
    std::vector<play::Command> commands;
    ASSERT_FALSE(play::parseScript("tap 10 20\ndrag 0 0 40 80 4\nframes 2\nback\n", "x", commands));
    play::ScriptPlayer player(std::move(commands), "x");
    std::vector<std::string> frames;
    while (player.beforeFrame(d) && frames.size() < 20) {
        frames.push_back(d.now);
        d.now.clear();
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"down 10,20;up 10,20;down 0,0;", "move 10,20;", "move 20,40;", "move 30,60;",
                                                "move 40,80;", "up 40,80;", "", "", "back;"}));
}

// Numbers of the command line's and the page's options: refused rather than wrapped.
TEST(Options, WholeNumbers) {
    const struct {
        const char* text;
        bool ok;
        unsigned long long value;
    } cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"18446744073709551616", false, 0},  // one too many
        {"", false, 0},
        {"-1", false, 0},  // strtoull alone would wrap it
        {"12x", false, 0},
        {"1.5", false, 0},
        {" 7", false, 0},
        {" -1", false, 0},
        {"+5", false, 0},
    };
    for (const auto& c : cases) {
        unsigned long long n = 0;
        EXPECT_EQ(play::parseWhole(c.text, n), c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(n, c.value) << c.text;
        }
    }
}

// With neither a script nor the demo, the player at the screen plays on, and no
// unplayed demo is reported as unfinished.
TEST(Options, NobodyPlayingGoesOn) {
    play::Player nobody(play::PlayerOptions{});
    EXPECT_FALSE(nobody.demo());
    EXPECT_FALSE(nobody.scripted());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(nobody.beforeFrame());
    EXPECT_TRUE(nobody.demoFailures().empty());
    EXPECT_FALSE(nobody.scriptFailure());
}

}  // namespace
