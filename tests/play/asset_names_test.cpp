// The asset pack holds every file the game's code can name, and nothing else:
// each literal name in the screens' code exists, each printf-style name exists
// for a run of numbers from 1 with no gap, every particle file's texture exists,
// and every file of the pack is named by some code or particle file.
#include "app/Game_Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <cctype>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string and no error: a source file then adds no
// names, and a particle file fails the check for its texture.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The size is compared first because the subtraction would wrap round for a string shorter than
// the tail, and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Every quoted file name in the game's code.
std::set<std::string> namesInCode() {
    std::set<std::string> names;
    for (const char* dir : {"kit", "shell", "menus", "dressup", "juice", "skating"}) {
        // Throws if one of these folders does not exist, so a renamed folder fails the test
        // instead of quietly dropping its names.
        for (const auto& e : fs::recursive_directory_iterator(fs::path(PLAYDAY_SOURCE_DIR) / dir)) {
            if (!e.is_regular_file()) continue;
            const std::string text = slurp(e.path());
            for (size_t a = text.find('"'); a != std::string::npos;) {
                // Here a is an opening quote and b the closing one or the end of the line,
                // whichever comes first. For "x.png" with a = 0, b is 6 and the name is the 5
                // characters between them.
                const size_t b = text.find_first_of("\"\n", a + 1);
                if (b == std::string::npos) break;
                if (text[b] == '"') {
                    const std::string q = text.substr(a + 1, b - a - 1);
                    for (const char* ext : {".png", ".plist", ".mp3", ".ttf"})
                        if (endsWith(q, ext)) names.insert(q);
                    a = text.find('"', b + 1);
                } else {
                    // The line ended before the quote was closed, as with a lone quote in a
                    // comment. The search goes on from the next line, so the pairing of later
                    // quotes does not slip.
                    a = text.find('"', b + 1);
                }
            }
        }
    }
    return names;
}

// Matches a file name against a printf-style name; the numbers that %d stood for go to out.
bool matchFormat(const std::string& fmt, const std::string& name, std::vector<int>& out) {
    // A failed match can leave numbers in out, so callers use them only after true.
    out.clear();
    size_t f = 0, n = 0;
    while (f < fmt.size()) {
        if (fmt.compare(f, 2, "%d") == 0) {
            // Takes the longest run of digits. "Level_View_%d.png" against "Level_View_12.png"
            // agrees for 11 characters, reads 12 from positions 11 and 12, then goes on with
            // ".png". No digit at all is a mismatch.
            size_t end = n;
            while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
            if (end == n) return false;
            out.push_back(std::stoi(name.substr(n, end - n)));
            n = end;
            f += 2;
        } else {
            if (n >= name.size() || name[n] != fmt[f]) return false;
            ++n;
            ++f;
        }
    }
    // Characters left over in the name mean no match, so "Level_View_1.png.bak" is refused.
    return n == name.size();
}

class AssetNames : public ::testing::Test {
protected:
    void SetUp() override {
        pack = play::defaultAssetsDir();
        // One known picture stands for the whole pack: without it the tests are skipped, not
        // failed.
        if (!fs::exists(pack / "Portrait_BG.png")) GTEST_SKIP() << "no asset pack at " << pack;
        for (const auto& e : fs::directory_iterator(pack))
            if (e.is_regular_file()) files.insert(e.path().filename().string());
    }
    fs::path pack;
    std::set<std::string> files;
};

TEST_F(AssetNames, EveryNameTheCodeFormsIsInThePackAndNothingElse) {
    const std::set<std::string> names = namesInCode();
    ASSERT_GT(names.size(), 50u);
    std::set<std::string> named;
    for (const std::string& n : names) {
        if (n.find("%d") == std::string::npos) {
            EXPECT_TRUE(files.count(n)) << "missing: " << n;
            named.insert(n);
            continue;
        }
        std::set<int> numbers;
        std::vector<int> got;
        for (const std::string& f : files) {
            if (matchFormat(n, f, got)) {
                named.insert(f);
                numbers.insert(got.begin(), got.end());
            }
        }
        EXPECT_FALSE(numbers.empty()) << "no file for " << n;
        if (!numbers.empty()) {
            // The numbers are distinct, so a smallest of 1 and a largest equal to their count
            // leave no room for a gap: {1, 2, 3} passes, while {1, 2, 4} has a largest of 4 but a
            // count of 3.
            EXPECT_EQ(*numbers.begin(), 1) << n;
            EXPECT_EQ(*numbers.rbegin(), int(numbers.size())) << "a gap in the numbers of " << n;
        }
    }
    // Particle files name their own textures.
    for (const std::string& f : files) {
        if (!endsWith(f, ".plist")) continue;
        const std::string text = slurp(pack / f);
        const size_t key = text.find("<key>textureFileName</key>");
        // The first string after the key is its value. If the key is missing, both searches start
        // at npos and give npos, which the assertion catches before substr uses them. The 8 below
        // is the length of "<string>".
        const size_t a = text.find("<string>", key), b = text.find("</string>", a);
        ASSERT_TRUE(key != std::string::npos && a != std::string::npos && b != std::string::npos) << f << " names no texture";
        const std::string tex = text.substr(a + 8, b - a - 8);
        EXPECT_TRUE(files.count(tex)) << f << " names a missing texture " << tex;
        named.insert(tex);
    }
    for (const std::string& f : files)
        EXPECT_TRUE(named.count(f) || f.rfind("LICENSE", 0) == 0 || f.rfind("README", 0) == 0)
            << "in the pack but named by nothing: " << f;
}

TEST_F(AssetNames, KnownRangesAreWhole) {
    // The numbers the levels take, counted in the pack.
    const std::pair<const char*, int> ranges[] = {
        {"Girl_dressup_view_Hair_Use_ (%d).png", 10},   {"Lips_Use_ (%d).png", 10},
        {"Sketing_Dressup_Use_Wheel_Front_ (%d).png", 10}, {"Move_Use_Objects_Lipstick_ (%d).png", 10},
        {"Fruit_Selection_Pop_Fruit_ (%d).png", 12},    {"Juicer_Fruit_Use_ (%d).png", 12},
        {"Bottle_Flovour_%d.png", 4},                    {"Object_Street_ (%d).png", 4},
        {"Sketing_Play Area_Backgrounds_ (%d).png", 7},  {"Level_View_%d.png", 5},
    };
    // The gap check above cannot notice that the highest number is lost, as 1 to 9 is still whole.
    // These exact counts do, so the table must change whenever the pack gains or loses such a
    // file.
    for (const auto& [fmt, count] : ranges) {
        int found = 0;
        std::vector<int> got;
        for (const std::string& f : files) found += matchFormat(fmt, f, got);
        EXPECT_EQ(found, count) << fmt;
    }
}

}  // namespace
