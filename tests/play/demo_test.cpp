// The whole game played by the demo, checked from its trace: every milestone in
// order, and each level's end state as the dump at its end shows it.
#include "app/Demo.h"
#include "app/Game_Runner.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// One demo run, its trace sorted by kind of event so that the tests can look up a level's end
// state by milestone.
struct Played {
    std::vector<std::string> milestones;
    std::map<std::string, std::vector<std::string>> dumps;  // milestone -> node lines that follow it
    std::vector<std::string> warnings;
    play::DemoReport report;
};

// Plays the tour to its end first and only then reads the trace. The one seed drives both the game
// and the demo's own choices.
Played playDemo(uint64_t seed) {
    play::Options o;
    o.seed = seed;
    play::Game game(o);
    Played p;
    play::DemoOptions d;
    d.seed = seed;
    // The tour fills p.report as it plays, so p has to outlive the driver.
    play::StepsDriver driver(play::demoTour(d, p.report));
    while (driver.beforeFrame() && !game.ended()) game.frames(1);
    // The milestone whose dump is being read, empty when there is none. Node lines are filed under
    // it; a node line that comes while it is empty belongs to no milestone and is dropped.
    std::string current;
    for (const std::string& line : game.trace()) {
        std::istringstream in(line);
        std::string frame, time, event;
        in >> frame >> time >> event;
        std::string rest;
        std::getline(in, rest);
        // getline keeps the space that followed the event word. With it gone, `1015 16.917 node 0
        // Straw` leaves `0 Straw`, the depth and name that nodeLine expects.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (event == "milestone") {
            current = rest;
            p.milestones.push_back(rest);
        } else if (event == "node" && !current.empty()) {
            p.dumps[current].push_back(rest);
        } else if (event == "warning") {
            // A warning leaves current alone, so one that falls in the middle of a dump does not
            // cut it short.
            p.warnings.push_back(rest);
        } else if (event != "node") {
            // Any other event closes the dump, so that nodes dumped later for another reason are
            // not taken for the milestone's.
            current.clear();
        }
    }
    return p;
}

// The dump line of the node so named, or "".
std::string nodeLine(const std::vector<std::string>& dump, const std::string& name) {
    // Compares the whole second word, so a longer name that merely starts the same does not match.
    // The first match in dump order wins.
    for (const std::string& l : dump) {
        std::istringstream in(l);
        std::string depth, n;
        in >> depth >> n;
        if (n == name) return l;
    }
    return {};
}

// The parameter is the seed of the run.
class DemoTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(DemoTest, EveryLevelReachesItsEnd) {
    const Played p = playDemo(GetParam());
    EXPECT_TRUE(p.report.ok()) << ::testing::PrintToString(p.report.failures);
    const std::vector<std::string> expected = {"01-loading-screen", "02-main-menu", "03-level-selection",
                                               "04-level-1-end", "05-level-2-end", "06-level-3-end",
                                               "07-level-4-end", "08-level-5-end", "09-tour-end"};
    // Comparing whole lists catches a missing, repeated, extra or misplaced milestone alike.
    EXPECT_EQ(p.milestones, expected);
    EXPECT_TRUE(p.warnings.empty()) << "first: " << (p.warnings.empty() ? "" : p.warnings.front());

    // Dress-up levels: the worn pictures changed from picture 1.
    const std::pair<const char*, std::vector<const char*>> worn[] = {
        {"04-level-1-end", {"Eyeball_Use", "Eyelash_Use", "Lips_Use"}},
        {"05-level-2-end", {"Dress_Use", "Gloves_Use", "Hair_Use", "Helmet_Use", "Locket_Use"}},
        {"07-level-4-end", {"Shoes_Use", "Lace_Use", "Sticker_Use", "Wheel_Back_Use", "Wheel_Front_Use"}},
    };
    for (const auto& [milestone, members] : worn) {
        // at() throws when no node line followed the milestone, which fails the test instead of
        // checking an empty dump.
        const auto& dump = p.dumps.at(milestone);
        for (const char* m : members) {
            const std::string line = nodeLine(dump, m);
            ASSERT_FALSE(line.empty()) << m;
            // The bracket is part of the search, so picture 11, written (11).png, is not mistaken
            // for picture 1.
            EXPECT_EQ(line.find("(1).png"), std::string::npos) << line;
        }
    }
    // Juice: the bottle full, with its straw in.
    const auto& juice = p.dumps.at("06-level-3-end");
    // A missing node gives an empty line, in which nothing is found, so this also fails when the
    // bottle is not there.
    EXPECT_NE(nodeLine(juice, "Bottle_Juice").find("percent=100"), std::string::npos);
    const std::string straw = nodeLine(juice, "Straw");
    EXPECT_NE(straw.find("pos=583,349"), std::string::npos) << straw;
    EXPECT_NE(straw.find("visible=1"), std::string::npos) << straw;
    // Skating: the win picture on the panel.
    EXPECT_NE(nodeLine(p.dumps.at("08-level-5-end"), "Result_Sprite").find("pic=\"You_Win.png\""), std::string::npos);
}

// Range leaves out its end: the seeds are 1 to 10.
INSTANTIATE_TEST_SUITE_P(Seeds, DemoTest, ::testing::Range<uint64_t>(1, 11));

}  // namespace
