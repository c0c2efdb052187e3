// The asset pack holds every file the game's code can name, and nothing else:
// each literal name in the screens' code exists, each printf-style name exists
// for a run of numbers from 1 with no gap, every particle file's texture exists,
// and every file of the pack is named by some code or particle file.
#include "app/Game_Runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every quoted file name in the game's code.
std::set<std::string> namesInCode() {
    std::set<std::string> names;
    const std::regex quoted(R"re("([^"\n]*\.(png|plist|mp3|ttf))")re");
    for (const char* dir : {"shell", "menus", "dressup", "juice", "skating"}) {
        for (const auto& e : fs::recursive_directory_iterator(fs::path(PLAYDAY_SOURCE_DIR) / dir)) {
            if (!e.is_regular_file()) continue;
            const std::string text = slurp(e.path());
            for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) names.insert((*it)[1]);
        }
    }
    return names;
}

std::regex formatRegex(const std::string& fmt) {
    std::string re;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt.compare(i, 2, "%d") == 0) {
            re += "([0-9]+)";
            ++i;
        } else if (std::string("\\^$.|?*+()[]{}").find(fmt[i]) != std::string::npos) {
            re += std::string("\\") + fmt[i];
        } else {
            re += fmt[i];
        }
    }
    return std::regex(re);
}

class AssetNames : public ::testing::Test {
protected:
    void SetUp() override {
        pack = play::defaultAssetsDir();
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
        const std::regex re = formatRegex(n);
        std::set<int> numbers;
        for (const std::string& f : files) {
            std::smatch m;
            if (std::regex_match(f, m, re)) {
                named.insert(f);
                for (size_t g = 1; g < m.size(); ++g) numbers.insert(std::stoi(m[g]));
            }
        }
        EXPECT_FALSE(numbers.empty()) << "no file for " << n;
        if (!numbers.empty()) {
            EXPECT_EQ(*numbers.begin(), 1) << n;
            EXPECT_EQ(*numbers.rbegin(), int(numbers.size())) << "a gap in the numbers of " << n;
        }
    }
    // Particle files name their own textures.
    const std::regex texture(R"re(<key>textureFileName</key>\s*<string>([^<]*)</string>)re");
    for (const std::string& f : files) {
        if (f.size() < 6 || f.substr(f.size() - 6) != ".plist") continue;
        const std::string text = slurp(pack / f);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, texture)) << f << " names no texture";
        EXPECT_TRUE(files.count(m[1])) << f << " names a missing texture " << m[1];
        named.insert(m[1]);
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
    for (const auto& [fmt, count] : ranges) {
        const std::regex re = formatRegex(fmt);
        int found = 0;
        for (const std::string& f : files) found += std::regex_match(f, re);
        EXPECT_EQ(found, count) << fmt;
    }
}

}  // namespace
