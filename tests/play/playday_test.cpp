// The program itself, run as a process: what it refuses, the exit status it
// ends with and what it says; and the trace file it writes as it plays.
#include "Playday_Process.h"

#include "app/Game_Runner.h"
#include "app/Monkey.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <unistd.h>
#include <sstream>

namespace {

// "FRAME TIME EVENT" and, if it has any, its arguments after one space: the
// frame a whole number, the time with three decimals, the event in lower case.
// (Written out by hand: <regex> trips GCC 12's uninitialised-use warning in the
// sanitizer build.)
bool traceShaped(const std::string& line) {
    // The position is shared: both helpers below capture it by reference, so each one starts
    // reading where the one before it stopped.
    size_t i = 0;
    // Consumes a whole run of digits and returns its length, so 0 means there was no number and a
    // comparison with 3 demands exactly three decimals.
    auto digits = [&] {
        const size_t from = i;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
        return i - from;
    };
    // Steps forward only on a match. The bounds test comes first, so a line that ends too early
    // yields false instead of a read past its end.
    auto take = [&](char c) { return i < line.size() && line[i] == c ? (++i, true) : false; };
    // The operands must stay in this order, since each consumes its part and || stops at the first
    // mismatch. For "3 0.05 end" the last digits() returns 2, not 3, and the line is refused.
    if (!digits() || !take(' ') || !digits() || !take('.') || digits() != 3 || !take(' ')) return false;
    const size_t event = i;
    while (i < line.size() && (std::islower(static_cast<unsigned char>(line[i])) || line[i] == '-')) ++i;
    // No letter was consumed, as in "3 0.050 End", where the capital stops the loop at once.
    if (i == event) return false;
    if (i == line.size()) return true;
    // Checks only how the arguments begin. "end " fails because nothing follows the space, "end
    // x" because a second space does; after one good character the rest of the line is free text.
    return take(' ') && i < line.size() && line[i] != ' ';
}

using playtest::Ran;
using playtest::readAll;
namespace fs = std::filesystem;

// The signal test and the trace file test below both judge lines by traceShaped, so the checker
// gets its own examples first, wrong ones included.
TEST(TraceShape, TellsTraceLinesFromOthers) {
    const std::pair<const char*, bool> cases[] = {
        {"0 0.000 log D main android_app_init", true}, {"1015 16.917 end", true}, {"3 0.050 jni-missing X", true},
        {"3 0.05 end", false}, {"3 0.050 End", false}, {"3 0.050 end ", false}, {"3 0.050 end  x", false},
        {"x 0.050 end", false}, {"3 0.050", false}, {"", false},
    };
    for (const auto& [line, shaped] : cases) EXPECT_EQ(traceShaped(line), shaped) << "[" << line << "]";
}

using PlaydayTest = playtest::PlaydayFiles;

// Each command line must be turned down with status 2, a message holding the given words and an
// empty standard output, which is where a trace goes when no --trace is given.
TEST_F(PlaydayTest, RefusesWhatCannotBeDoneWithStatusTwoBeforeAnythingPlays) {
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"--frobnicate", "unknown option '--frobnicate'"},
        {"--headless --start 9", "unknown screen '9' for --start"},
        {"--headless --seed -3", "--seed takes a whole number"},
        {"--headless --seed 123456789012345678901234567890", "--seed 123456789012345678901234567890 is too large"},
        {"--headless --script " + at("missing.play"), "missing.play:0: cannot read the script: No such file"},
        {"--headless --script " + dir.string(), ":0: cannot read the script: it is a folder"},
        {"--headless --script /dev/zero", "/dev/zero:0: script larger than 16 MiB"},
        {"--headless --script " + at("bad.play"), "bad.play:2: unknown command 'fly'"},
        {"--headless --script " + at("far.play"), "far.play:2: '1e300' is too large for a coordinate"},
        {"--headless --demo --screenshots " + at("a-file"), "cannot make the screenshots folder"},
        {"--headless --demo --screenshots " + at("a-file") + "/shots", "cannot make the screenshots folder"},
        {"--headless --script " + at("good.play") + " --trace " + at("no/such/trace.txt"), "cannot write the trace to"},
        {"--headless --monkey 10 --script " + at("good.play"), "--monkey plays by itself: no --script"},
        {"--headless --demo --start 3", "--demo tours the game from the loading screen"},
        {"--headless --monkey 10 --trace " + at("t.txt"), "--monkey writes no trace"},
        {"--monkey 10", "--monkey plays headless"},
        {"--headless --keep-open", "--keep-open is for the window"},
        {"--headless --script " + at("good.play") + " --screenshots " + at("shots"), "--screenshots goes with --demo"},
        {"--headless --script " + at("good.play") + " --trace " + at("good.play"), "is the script itself"},
        {"--headless --script " + at("link.play") + " --trace " + at("good.play"), "is the script itself"},
        {"--headless --script " + at("good.play") + " --trace " + at("hard.play"), "is the script itself"},
        {"--headless --start menu --script " + at("good.play") + " --assets " + at("no-such-pack"), "the assets folder " + at("no-such-pack") + " does not exist"},
        {"--headless --start menu --script " + at("good.play") + " --assets " + at("a-file"), "which is not a folder"},
        {"--headless --demo --screenshots /proc/self", "cannot write in the screenshots folder /proc/self"},
    };
    // The table holds only path names, so the links can be made here, but they must exist before
    // the loop starts playday. Through link.play the script and the trace have different names and
    // are still one file.
    fs::create_symlink(dir / "good.play", dir / "link.play");
    // A hard link has no target to resolve: good.play and hard.play stay two distinct paths, and
    // only the identity of the file shows they are the same.
    fs::create_hard_link(dir / "good.play", dir / "hard.play");
    for (const auto& c : cases) {
        const Ran r = playday(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.args;  // no trace: nothing ran
    }
    // One case names this folder without --demo, so the refusal has to come before the folder is
    // made.
    EXPECT_FALSE(fs::exists(dir / "shots"));
    // Opening the trace for writing would empty the script. A hard link shares its contents, so
    // damage done through hard.play would show here too.
    EXPECT_EQ(readAll(dir / "good.play"), "wait 1\nback\nwait 0.1\n") << "a refused trace leaves the script whole";
}

// Unlike the refusals above, these faults come up only once play is under way: a screenshot on the
// script's second line, or /dev/full, which opens normally and then fails each write for lack of
// space.
TEST_F(PlaydayTest, FaultsWhilePlayingEndWithStatusOne) {
    const struct {
        std::string args, out;
        std::string says;
    } cases[] = {
        {"--headless --start menu --script " + at("shot.play"), "", "shot.play:2: screenshot " + at("no/such/x.png")},
        {"--headless --start menu --script " + at("good.play") + " --trace /dev/full", "",
         "cannot write the trace to /dev/full: No space left on device"},
        {"--headless --start menu --script " + at("good.play"), "/dev/full",
         "cannot write the trace to standard output: No space left on device"},
        {"--headless --demo --trace /dev/full", "", "cannot write the trace to /dev/full: No space left on device"},
    };
    for (const auto& c : cases) {
        // The device can be named in the arguments or as the target of standard output, so both
        // are looked at. Where it does not exist only those cases are skipped, and the screenshot
        // case still runs.
        if (c.args.find("/dev/full") != std::string::npos || c.out == "/dev/full")
            if (!fs::exists("/dev/full")) continue;
        const Ran r = playday(c.args, c.out);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
        // A phrase that is not found gives npos, the largest value, so this also holds when the
        // run never says it fell short of its end. If it does say so, the cause must stand
        // earlier.
        EXPECT_LT(r.err.find(c.says), r.err.find("did not reach its end")) << "the cause first\n" << r.err;
    }
}

// Stopped from outside in the middle of a run, playday leaves a trace of whole
// lines that ends with an end line naming the signal and the status it ends with.
TEST_F(PlaydayTest, ASignalEndsTheTraceWithAWholeEndLineAndTheStatus) {
    std::string script = "wait 9\n";
    // The blocks hold 100 times 1000 taps, 100000 in all, which is where the upper bound on trace
    // lines further down comes from. The text is about 1.1 MB, well under the 16 MiB limit on
    // scripts.
    for (int block = 0; block < 100; ++block) {
        for (int i = 0; i < 1000; ++i) script += "tap 505 90\n";  // more games: a trace line each
        // At 60 frames a second this is 4.8 million frames, and still less than the day (86400 s)
        // that a single wait may last.
        script += "wait 80000\n";
    }
    write("long.play", script);
    // The statuses follow the shell's habit of 128 plus the signal number: 15 for SIGTERM gives
    // 143, 2 for SIGINT gives 130.
    const struct {
        int sig;
        const char* end;
        int status;
    } cases[] = {{SIGTERM, "end signal=SIGTERM status=143", 143}, {SIGINT, "end signal=SIGINT status=130", 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        // Each signal gets files of its own. With a shared trace the second round could find the
        // first round's large file and send its signal too early.
        const fs::path trace = dir / (std::to_string(c.sig) + ".txt"), err = dir / (std::to_string(c.sig) + ".err");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The redirection is done before the exec so that the program inherits it. The child
            // leaves by _exit, which skips the test process's exit handlers and copied buffers; 99
            // and 98 tell a failed redirection from a failed exec.
            if (!freopen(err.c_str(), "w", stderr)) _exit(99);
            execl(PLAYDAY_BINARY, PLAYDAY_BINARY, "--headless", "--script", at("long.play").c_str(), "--trace",
                  trace.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
        // Signalled once it has written a good part of its trace, well before its end.
        for (int i = 0; i < 1000 && (!fs::exists(trace) || fs::file_size(trace) < 200000); ++i) usleep(10000);
        // By now the trace has reached 200000 bytes or 1000 rounds of 10 ms have passed; the
        // signal is sent in either case.
        kill(pid, c.sig);
        int rc = 0;
        ASSERT_EQ(waitpid(pid, &rc, 0), pid);
        // A signal left to its default action would end the process without an exit status, so
        // this shows that the program caught it and chose the status itself.
        ASSERT_TRUE(WIFEXITED(rc)) << "killed by the signal, not stopped by it: " << (WIFSIGNALED(rc) ? WTERMSIG(rc) : -1) << "\n" << readAll(err);
        EXPECT_EQ(WEXITSTATUS(rc), c.status);
        EXPECT_NE(readAll(err).find(std::string("playday: stopped by ") + (c.sig == SIGTERM ? "SIGTERM" : "SIGINT")),
                  std::string::npos) << readAll(err);
        const std::string text = readAll(trace);
        ASSERT_FALSE(text.empty());
        // Checked on the raw text because getline below accepts a last line with or without its
        // newline.
        EXPECT_EQ(text.back(), '\n') << "the last line is whole";
        std::istringstream lines(text);
        std::string line, last;
        long n = 0;
        // The final line is kept in last because the getline that ends the loop can clear line.
        for (; std::getline(lines, line); ++n, last = line)
            if (!traceShaped(line)) ADD_FAILURE() << "line " << n << ": [" << line << "]";
        EXPECT_GT(n, 1000);
        EXPECT_LT(n, 100000) << "stopped well before its end";
        EXPECT_NE(last.find(c.end), std::string::npos) << last;
    }
}

// The file playday writes is the trace the game makes, line for line, each
// "FRAME TIME EVENT" and its arguments after one space, if it has any.
TEST_F(PlaydayTest, TheTraceFileIsTheGamesTrace) {
    const std::string script =
        "wait 1\ntap 512 200\nwait 1.5\ndump\ndrag 100 600 600 600 8\nwait 4\nback\nwait 0.2\nback\nwait 0.1\n";
    write("tour.play", script);
    const Ran r = playday("--headless --start menu --seed 5 --script " + at("tour.play") + " --trace " + at("t.txt"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // The same start, seed, script text and script name are played inside the test, and that
    // game's trace is the reference for the program's file.
    play::Options o;
    o.start = "menu";
    o.seed = 5;
    play::Game g(o);
    ASSERT_TRUE(g.run(script, at("tour.play")));
    std::string expected;
    for (const std::string& line : g.trace()) expected += line + '\n';
    EXPECT_GT(g.events("node").size(), 5u);
    // A bare "end" also takes traceShaped through its branch for events without arguments.
    EXPECT_EQ(g.events("end").size(), 1u) << "the script ends the game: an event without arguments";
    const std::string file = readAll(dir / "t.txt");
    EXPECT_EQ(file, expected);
    std::istringstream lines(file);
    int n = 0;
    for (std::string line; std::getline(lines, line); ++n) EXPECT_TRUE(traceShaped(line)) << "[" << line << "]";
    EXPECT_GT(n, 20);
    // Without --trace it is the standard output.
    EXPECT_EQ(playday("--headless --start menu --seed 5 --script " + at("tour.play")).out, expected);
}

// The demo's screenshots: one PNG a milestone, numbered in the order of the
// tour, inside the folder named and nowhere else.
TEST_F(PlaydayTest, TheDemoWritesAScreenshotOfEveryMilestoneIntoItsFolder) {
    const Ran r = playday("--headless --demo --screenshots " + at("shots"));
    ASSERT_EQ(r.status, 0) << r.err;
    // The iterator does not go into subfolders, so the pictures in shots are not met here.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".png") << e.path() << " beside the folder";
    std::vector<std::string> shots;
    for (const auto& e : fs::directory_iterator(dir / "shots")) {
        shots.push_back(e.path().filename().string());
        // The eight bytes are the PNG signature, so an empty file or one that merely has the
        // extension fails.
        EXPECT_EQ(readAll(e.path()).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << shots.back();
    }
    // A directory is listed in no particular order. The two-digit prefixes make alphabetical order
    // the order of the tour.
    std::sort(shots.begin(), shots.end());
    ASSERT_EQ(shots.size(), 9u);
    EXPECT_EQ(shots.front(), "01-loading-screen.png");
    EXPECT_EQ(shots.back(), "09-tour-end.png");
}

// The monkey's report gives the run's own figures, each under its own name.
TEST_F(PlaydayTest, TheMonkeysReportTellsTheRunsFiguresEachByName) {
    // The same number of events and the same seed are run in the test itself, so the expected
    // figures are computed and not written down here.
    const play::MonkeyResult m = play::runMonkey(play::Options{}, 20000, 1);
    ASSERT_TRUE(m.ok) << m.broken;
    ASSERT_NE(m.levelEnds[3], m.levelEnds[4]) << "a run that tells the juice's ends from the skate dress-up's";
    const Ran r = playday("--headless --monkey 20000 --seed 1");
    ASSERT_EQ(r.status, 0) << r.err;
    auto n = [](long v) { return std::to_string(v); };
    // Figures are searched for together with their names, as a bare number could match anywhere in
    // the report. The comma after the juice count keeps a 3 from matching the start of 31.
    for (const std::string& said :
         {n(m.events) + " events, " + n(m.frames) + " frames", n(m.launches) + " launches",
          "deepest juice step " + n(m.deepestJuiceStep), "most coins " + n(m.mostCoins),
          "categories unlocked " + n(m.unlocked) + " of 12", "makeup " + n(m.levelEnds[1]) + " (most dressed " +
          n(m.mostDressed[1]) + " of 3)", "dress-up " + n(m.levelEnds[2]) + " (" + n(m.mostDressed[2]) + " of 5)",
          "juice " + n(m.levelEnds[3]) + ",", "skate dress-up " + n(m.levelEnds[4]) + " (" + n(m.mostDressed[4]) + " of 4)",
          "skating wins " + n(m.levelEnds[5]) + ";", n(m.aimedVisits) + " screens played aimed", "screens: " + m.screens})
        EXPECT_NE(r.out.find(said), std::string::npos) << said << "\n" << r.out;
}

}  // namespace
