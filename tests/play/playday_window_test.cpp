// playday in a real window (under Xvfb in the suite): a script plays to its end
// and the program ends with the status headless gives, writing the same trace;
// its files are checked as headless checks them.
#include "Playday_Process.h"

#include <engine_sdl/desktop.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <unistd.h>

namespace {

// Asks the windows of process `pid` to close, as a window manager does when the
// player clicks the close button (WM_DELETE_WINDOW); false when it has none yet.
bool askToClose(pid_t pid) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True), protocols = XInternAtom(d, "WM_PROTOCOLS", False),
               del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    bool asked = false;
    std::vector<Window> todo{DefaultRootWindow(d)};
    while (!todo.empty() && pidAtom != None) {
        const Window w = todo.back();
        todo.pop_back();
        Atom type;
        int format;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &value) == Success &&
            value && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(del);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, w, False, NoEventMask, &e);
            asked = true;
        }
        if (value) XFree(value);
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
            todo.insert(todo.end(), kids, kids + n);
            if (kids) XFree(kids);
        }
    }
    XFlush(d);
    XCloseDisplay(d);
    return asked;
}

using playtest::Ran;
using playtest::readAll;
namespace fs = std::filesystem;

// Adds a display check to the shared files fixture. The check comes first, and a skip leaves SetUp
// at once, so no files are made for a test that will not run. The base SetUp has to be called by
// hand because this one overrides it.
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
    // Both runs share these arguments, the seed included; a different seed could make the traces
    // differ for reasons that have nothing to do with the window.
    const std::string args = "--start menu --seed 3 --script " + at("tour.play");
    const Ran window = playday(args + " --trace " + at("window.txt"));
    ASSERT_EQ(window.status, 0) << window.err;
    // Looked at before the headless run, whose script names the same picture file, so that it is
    // the window's picture that is measured.
    EXPECT_GT(fs::file_size(dir / "menu.png"), 0u);
    const Ran headless = playday("--headless " + args + " --trace " + at("headless.txt"));
    ASSERT_EQ(headless.status, 0) << headless.err;
    const std::string trace = readAll(dir / "window.txt");
    // Makes sure the dump reached the trace, since two traces without nodes could be equal and
    // show little.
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
        // Each case runs twice, in the window and headless, against one expected status and
        // message. Status 1 is a fault met while playing, here a screenshot; status 2 is a request
        // refused beforehand.
        for (const char* where : {"", "--headless "}) {
            const Ran r = playday(where + c.args);
            EXPECT_EQ(r.status, c.status) << where << c.args << "\n" << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << where << c.args << "\n" << r.err;
        }
    }
}

// SIGTERM in the window ends the program between two frames, its trace with an end line.
TEST_F(PlaydayWindow, SigtermEndsTheProgramWithTheEndOfItsTrace) {
    write("long.play", "wait 80000\n");
    const fs::path trace = dir / "term.txt";
    const pid_t pid = playtest::start({PLAYDAY_BINARY, "--script", at("long.play"), "--trace", trace.string()}, dir / "term.err");
    ASSERT_TRUE(playtest::grows(trace, 100));
    usleep(300000);  // the window open and drawing
    kill(pid, SIGTERM);
    EXPECT_EQ(playtest::statusOf(pid), 143) << readAll(dir / "term.err");
    const std::string text = readAll(trace);
    EXPECT_NE(playtest::lastLine(text).find(" end signal=SIGTERM status=143"), std::string::npos) << playtest::lastLine(text);
    EXPECT_NE(readAll(dir / "term.err").find("playday: stopped by SIGTERM"), std::string::npos);
}

// The display goes away under the window: the trace ends whole, saying so.
TEST_F(PlaydayWindow, ALostDisplayEndsTheTraceWithAnEndLineAndStatusOne) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t xserver = fork();
    ASSERT_GE(xserver, 0);
    if (xserver == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(98);
    }
    close(fds[1]);
    std::string display;
    for (char ch; read(fds[0], &ch, 1) == 1 && ch != '\n';) display += ch;
    close(fds[0]);
    if (display.empty()) {
        kill(xserver, SIGKILL);
        playtest::statusOf(xserver);
        GTEST_SKIP() << "no Xvfb to lose";
    }
    write("long.play", "wait 80000\n");
    const fs::path trace = dir / "lost.txt";
    const pid_t pid = playtest::start({PLAYDAY_BINARY, "--script", at("long.play"), "--trace", trace.string()},
                                      dir / "lost.err", {"DISPLAY=:" + display});
    ASSERT_TRUE(playtest::grows(trace, 100));
    usleep(500000);  // the window open and drawing
    kill(xserver, SIGTERM);
    playtest::statusOf(xserver);
    EXPECT_EQ(playtest::statusOf(pid), 1) << readAll(dir / "lost.err");
    const std::string text = readAll(trace);
    EXPECT_NE(playtest::lastLine(text).find(" end display-lost status=1"), std::string::npos) << playtest::lastLine(text);
    EXPECT_NE(readAll(dir / "lost.err").find("the connection to the display was lost"), std::string::npos)
        << readAll(dir / "lost.err");
}

// Closing the window (the window manager's close, as a player's click on its
// cross) while the script has lines left: a message and status 1, as the demo
// does; the trace so far is kept.
TEST_F(PlaydayWindow, ClosingTheWindowInTheMiddleOfAScriptIsAFailure) {
    write("long.play", "wait 1\ntap 512 200\nwait 60\n");
    const fs::path trace = dir / "close.txt";
    const pid_t pid = playtest::start(
        {PLAYDAY_BINARY, "--start", "menu", "--script", at("long.play"), "--trace", trace.string()}, dir / "close.err");
    ASSERT_TRUE(playtest::grows(trace, 100));
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) {
        usleep(100000);
        closed = askToClose(pid);
    }
    ASSERT_TRUE(closed) << "no window of the program found";
    EXPECT_EQ(playtest::statusOf(pid), 1) << readAll(dir / "close.err");
    EXPECT_NE(readAll(dir / "close.err").find("the window was closed before the script " + at("long.play") + " ended"),
              std::string::npos)
        << readAll(dir / "close.err");
    EXPECT_NE(readAll(trace).find("running HelloWorld"), std::string::npos);
}

}  // namespace
