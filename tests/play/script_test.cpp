// The scripted-play language: what parses, what is refused and where.
#include "app/Game_Runner.h"
#include "app/Script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

play::Options menuStart() {
    play::Options o;
    o.start = "menu";
    return o;
}

TEST(Script, ParsesEveryCommand) {
    std::vector<play::Command> cmds;
    std::string error;
    const std::string text =
        "# a tour\n"
        "wait 1.5\nframes 3\ndown 1 2\nmove 3 4\nup 5 6\ntap 7 8   # inline comment\n"
        "drag 0 0 100 50\ndrag 0 0 100 50 4\nback\nbackground\nforeground\ndump\ndump Play_Btn\n"
        "screenshot out.png\n\n";
    ASSERT_TRUE(play::parseScript(text, "tour", cmds, error)) << error;
    ASSERT_EQ(cmds.size(), 14u);
    EXPECT_EQ(cmds[0].count, 90);  // seconds become whole frames
    EXPECT_EQ(cmds[6].count, 10);  // drag moves by default
    EXPECT_EQ(cmds[7].count, 4);
    EXPECT_EQ(cmds[12].text, "Play_Btn");
    EXPECT_EQ(cmds[13].line, 15);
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
    };
    for (const auto& [text, expected] : cases) {
        std::vector<play::Command> cmds;
        std::string error;
        EXPECT_FALSE(play::parseScript(text, "s", cmds, error)) << text;
        EXPECT_EQ(error, expected);
        EXPECT_TRUE(cmds.empty());
    }
}

TEST(Script, ABadScriptRunsNothing) {
    play::Game g(menuStart());
    const uint64_t before = g.frame();
    EXPECT_FALSE(g.run("wait 5\ntap 1 2 3\n", "x"));
    EXPECT_EQ(g.error(), "x:2: tap takes 2 numbers");
    EXPECT_EQ(g.frame(), before);
}

TEST(Script, TapsReachTheGameInTheNextFrameAndDragsTakeOneFrameAMove) {
    play::Game g(menuStart());
    const uint64_t start = g.frame();
    ASSERT_TRUE(g.run("tap 1 1\ndrag 0 0 10 10 4\nwait 1\n"));
    EXPECT_EQ(g.frame() - start, 1u /*the tap's frame*/ + 6u /*down, 4 moves, up*/ + 59u);
}

// The program itself: exit status and messages.
int runPlayday(const std::string& args) {
    const std::string cmd = std::string(PLAYDAY_BINARY) + " " + args + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(Playday, UnknownOptionsAndBadScriptsExitWithStatusTwo) {
    EXPECT_EQ(runPlayday("--frobnicate"), 2);
    EXPECT_EQ(runPlayday("--headless --start 9"), 2);
    EXPECT_EQ(runPlayday("--headless --seed -3"), 2);
    EXPECT_EQ(runPlayday("--headless --script /nonexistent/file.play"), 2);
    const std::string bad = ::testing::TempDir() + "bad.play";
    std::ofstream(bad) << "wait 1\nfly 2\n";
    EXPECT_EQ(runPlayday("--headless --script " + bad), 2);
    const std::string good = ::testing::TempDir() + "good.play";
    std::ofstream(good) << "wait 1\nback\nwait 0.1\n";
    EXPECT_EQ(runPlayday("--headless --start menu --script " + good), 0);
}

}  // namespace
