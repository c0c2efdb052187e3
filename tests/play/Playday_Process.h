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

#include <sys/wait.h>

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
