// Broken assets never crash the game: with an empty assets folder, and with every
// file of the pack replaced by garbage, cut short or emptied, the whole demo tour
// still plays through every screen, drawing placeholders, with one warning per file.
#include "app/Demo.h"
#include "app/Game_Runner.h"
#include "support/Temp_Dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::vector<std::string> milestones;
    std::map<std::string, int> warningsPerFile;
    int placeholders = 0;
};

// Plays the whole demo on the given folder with a fixed seed. The folder must last until this
// returns, so callers hold their TempDir in a variable.
Outcome tour(const std::string& assets) {
    play::Options o;
    o.assets = assets;
    o.seed = 3;
    play::Game game(o);
    play::DemoReport report;
    play::DemoOptions d;
    d.seed = 3;
    play::StepsDriver driver(play::demoTour(d, report));
    while (driver.beforeFrame() && !game.ended()) game.frames(1);
    Outcome out;
    out.milestones = report.milestones;
    for (const std::string& w : game.events("warning")) {
        // The file is the first quoted text of the warning. A warning without a pair of quotes is
        // not counted.
        const size_t a = w.find('"'), b = w.find('"', a + 1);
        if (a != std::string::npos && b != std::string::npos) ++out.warningsPerFile[w.substr(a + 1, b - a - 1)];
    }
    // Placeholders are told by their dumped size of 64 by 64, so this count depends on that size
    // staying as it is.
    for (const std::string& n : game.events("node"))
        if (n.find("size=64,64") != std::string::npos) ++out.placeholders;
    return out;
}

void expectPlayedThrough(const Outcome& o) {
    // back() on an empty list is undefined, so this has to stop the function first.
    ASSERT_FALSE(o.milestones.empty());
    EXPECT_EQ(o.milestones.back(), "09-tour-end");
    EXPECT_EQ(o.milestones.size(), 9u);
    EXPECT_FALSE(o.warningsPerFile.empty());
    // Exactly one warning each: a file that is asked for again after it failed must not be
    // reported again.
    for (const auto& [file, n] : o.warningsPerFile) EXPECT_EQ(n, 1) << file;
    EXPECT_GT(o.placeholders, 0);
}

TEST(BrokenAssets, AnEmptyAssetsFolder) {
    const testkit::TempDir dir;
    expectPlayedThrough(tour(dir.str()));
}

TEST(BrokenAssets, GarbageTruncatedAndEmptyFiles) {
    const fs::path pack = play::defaultAssetsDir();
    if (!fs::exists(pack / "Portrait_BG.png")) GTEST_SKIP() << "no asset pack at " << pack;
    const testkit::TempDir dir;
    // A fixed seed repeats the same random numbers on each run. Which file gets which damage still
    // depends on the order the folder is listed in, which the standard leaves open.
    std::mt19937 rng(11);
    int index = 0;
    for (const auto& entry : fs::recursive_directory_iterator(pack)) {
        if (!entry.is_regular_file()) continue;
        const fs::path to = dir.path() / fs::relative(entry.path(), pack);
        fs::create_directories(to.parent_path());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only regular files advance the index, so the damage goes round in threes: files 0, 3, 6
        // become garbage, 1, 4, 7 are halved, 2, 5, 8 are emptied.
        switch (index++ % 3) {
        case 0: {  // garbage of a random size
            // The size runs from 0 to 4095, so garbage may also turn out empty.
            bytes.assign(rng() % 4096, '\0');
            for (char& c : bytes) c = char(rng());
            break;
        }
        case 1: bytes.resize(bytes.size() / 2); break;  // cut short
        default: bytes.clear(); break;                  // empty
        }
        // The unnamed stream closes at the end of the statement, so each file is fully written
        // before the tour reads it.
        std::ofstream(to, std::ios::binary) << bytes;
    }
    expectPlayedThrough(tour(dir.str()));
}

}  // namespace
