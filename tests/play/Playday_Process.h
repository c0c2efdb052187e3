// Playday_Process.h - playday run as a process from a test: its exit status,
// what it wrote, and a folder of the running test's own.
#pragma once

#include "support/Temp_Dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <csignal>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace playtest {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Ran {
    int status = -1;
    std::string out, err;
};

// A program started in the background, its standard error in a file; env: NAME=VALUE
// settings added to its environment.
inline pid_t start(const std::vector<std::string>& argv, const fs::path& err, const std::vector<std::string>& env = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!freopen(err.c_str(), "w", stderr)) _exit(99);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(98);
}

// Waits until the file holds at least `bytes` (false after 10 s).
inline bool grows(const fs::path& file, uintmax_t bytes) {
    for (int i = 0; i < 1000; ++i) {
        std::error_code ec;
        if (fs::file_size(file, ec) >= bytes && !ec) return true;
        usleep(10000);
    }
    return false;
}

// The exit status of a program that ended by itself; -1000 - N when signal N killed it.
inline int statusOf(pid_t pid) {
    int rc = 0;
    if (waitpid(pid, &rc, 0) != pid) return -1;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : WIFSIGNALED(rc) ? -1000 - WTERMSIG(rc) : -1;
}

// The last line of a text (without its newline).
inline std::string lastLine(const std::string& text) {
    if (text.empty()) return {};
    const size_t end = text.back() == '\n' ? text.size() - 1 : text.size();
    const size_t from = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(from == std::string::npos ? 0 : from + 1, end - (from == std::string::npos ? 0 : from + 1));
}

// A folder with the scripts the cases play, gone after the test; playday runs
// with its standard output and errors in files of it.
class PlaydayFiles : public ::testing::Test {
protected:
    void SetUp() override {
        write("good.play", "wait 1\nback\nwait 0.1\n");
        write("bad.play", "wait 1\nfly 2\n");
        write("far.play", "wait 1\nmove 1e300 1e300\n");
        write("shot.play", "wait 0.1\nscreenshot " + (dir / "no" / "such" / "x.png").string() + "\nwait 0.1\n");
        write("a-file", "");
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string at(const std::string& name) const { return (dir / name).string(); }

    // Runs playday with `args` in a shell; `out` is where its standard output goes.
    Ran playday(const std::string& args, const std::string& out = {}) const {
        const fs::path outFile = dir / "playday.out", errFile = dir / "playday.err";
        const std::string cmd = std::string(PLAYDAY_BINARY) + " " + args + " >" +
                                (out.empty() ? outFile.string() : out) + " 2>" + errFile.string();
        const int rc = std::system(cmd.c_str());
        Ran r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        if (out.empty()) r.out = readAll(outFile);
        r.err = readAll(errFile);
        return r;
    }

    const testkit::TempDir tmp_;  // made before `dir`, which names it
    const fs::path dir = tmp_.path();
};

}  // namespace playtest
