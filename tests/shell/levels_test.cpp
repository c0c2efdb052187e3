// The registry of levels: each number's factory builds its named screen, and
// each level's unlock flags are the ones its locked items set.
#include "kit/Unlock_Flags.h"
#include "menus/Menu_Test_Kit.h"
#include "shell/Levels.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Levels, EachNumberBuildsItsNamedScreen) {
    play::Game g{menutest::startAt("select")};
    ASSERT_EQ(levels::all().size(), 5u);
    for (const levels::Level& l : levels::all()) {
        EXPECT_EQ(&levels::level(l.number), &l);
        eng::Scene* s = l.createScene();
        ASSERT_NE(s, nullptr) << l.number;
        EXPECT_EQ(s->screenClass(), l.screen) << l.number;
        g.frames(1);  // the scene, never run, goes with the frame's pool
    }
    // The level selection opens the level its button shows.
    g.wait(4.2);
    EXPECT_TRUE(testkit::tap(g, "Level_Btn_5"));  // where the glide ends
    g.wait(1.2);
    EXPECT_EQ(g.screen(), levels::level(5).screen);
}

TEST(Levels, TheTwelveFlagsAreDistinctAndStartLocked) {
    std::set<const int*> seen;
    std::set<std::string> names;
    size_t inLevels = 0;
    for (const levels::Level& l : levels::all()) inLevels += l.flags.size();
    EXPECT_EQ(levels::unlockFlags().size(), 12u);
    EXPECT_EQ(inLevels, 12u);
    for (const levels::UnlockFlag& f : levels::unlockFlags()) {
        EXPECT_TRUE(seen.insert(f.value).second) << f.name;
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_EQ(*f.value, dressup::kLocked) << f.name;
    }
}

// A locked item of every category, asked for on each dress-up level in turn:
// exactly that level's flags turn to unlocked.
TEST(Levels, ALevelsLockedItemsSetItsOwnFlags) {
    const struct {
        int level;
        std::vector<const char*> categories;  // their item panels, "Dress" -> Dress_Panel[n]
    } cases[] = {
        {1, {"Eyeball", "Eyelash", "Lips"}},
        {2, {"Dress", "Gloves", "Hair", "Helmet", "Locket"}},
        {4, {"Shoes", "Lace", "Sticker", "Wheel"}},
    };
    std::set<const int*> unlocked;
    for (const auto& c : cases) {
        const levels::Level& l = levels::level(c.level);
        ASSERT_EQ(l.flags.size(), c.categories.size()) << l.screen;
        play::Game g{menutest::startAt(std::to_string(c.level).c_str())};
        g.wait(2.3);  // the category buttons slide in
        for (size_t i = 0; i < c.categories.size(); ++i) {
            EXPECT_TRUE(testkit::tapOn(g, g.node(eng::format("Category_Btn[%d]", int(i) + 1))));
            g.wait(1.2);
            eng::Node* locked = g.node(std::string(c.categories[i]) + "_Panel[3]");
            ASSERT_NE(locked, nullptr) << c.categories[i];
            EXPECT_TRUE(testkit::tapOn(g, locked));  // an odd item: asks for the video
            g.wait(0.3);
        }
        for (const levels::UnlockFlag& f : l.flags) {
            EXPECT_EQ(*f.value, dressup::kUnlocked) << l.screen << " " << f.name;
            unlocked.insert(f.value);
        }
        for (const levels::UnlockFlag& f : levels::unlockFlags()) {
            if (!unlocked.count(f.value)) {
                EXPECT_EQ(*f.value, dressup::kLocked) << "after " << l.screen << ": " << f.name;
            }
        }
    }
}

}  // namespace
