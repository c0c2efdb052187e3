// The dress-up mechanism, played whole on each of its three levels: one
// suite per category (switch and paging, applying an even item, unlocking an
// odd one) and one per level (layout, opening, the unlock that outlives the
// level, the input pauses, home and more).
#include "dressup/Dress_Up_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace dresstest;

namespace {

// ---------------------------------------------------------------- fixtures
class LevelPlay {
protected:
    // Locks the process-wide flags before the game is built, so an unlock made by an earlier test
    // in the same run cannot reach this one. The start string both selects the scene and serves as
    // the key that level() looks up.
    void boot(const char* start) {
        lockAllFlags();
        play::Options o;
        o.start = start;
        game = std::make_unique<play::Game>(o);
    }
    play::Game& g() { return *game; }

    // Chooses a category (1..n) once the buttons are in, and waits until its page 1 has arrived.
    void choose(int c) {
        // The wait is for an absolute game time, counted from the moment the scene began. It is 0
        // + kOpened after boot, but a test that enters the level again must set entered first, or
        // the tap would come before the buttons are in.
        waitUntil(g(), entered + kOpened);
        after(g(), tapOn(g(), at("Category_Btn", c)), 1.2);
    }

    // Page `page` of category c is in view: its items on the visible slots,
    // a mark on each odd item in view and on nothing else, every other item
    // of every category out of view, and the paging buttons as the page has them.
    void expectPage(const Level_Spec& l, int c, int page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const Category_Spec& cat = l.categories[c - 1];
        const std::vector<int> shown = itemsOnPage(l, page);
        std::vector<eng::Vec2> oddSlots;
        for (int n = 1; n <= 10; ++n) {
            const eng::Node* item = node(g(), at(cat.panel, n));
            // The place of an item in the shown list is also its slot index. If page 3 shows 7, 8
            // and 9, item 8 is found at offset 1 and must stand on slots[1], while item 6 is not
            // found and must be out of view.
            const auto it = std::find(shown.begin(), shown.end(), n);
            if (it == shown.end()) {
                EXPECT_FALSE(inView(item)) << at(cat.panel, n);
                continue;
            }
            const eng::Vec2 slot = l.slots[static_cast<size_t>(it - shown.begin())];
            EXPECT_TRUE(near(item->getPosition(), slot)) << at(cat.panel, n);
            // Odd items are the ones that ask for a video, so they alone carry marks. A page with
            // items 7, 8 and 9 collects slots[0] and slots[2], and two marks are then expected.
            if (n % 2 == 1) oddSlots.push_back(slot);
        }
        int marksInView = 0;
        // A category has three marks that are reused from page to page, so the check does not tie
        // a mark number to an item. It asks that each mark in view lies on some odd item, and that
        // as many are in view as there are odd items.
        for (int j = 1; j <= 3; ++j) {
            const eng::Node* mark = node(g(), at(cat.lock, j));
            if (!inView(mark)) continue;
            ++marksInView;
            EXPECT_TRUE(std::any_of(oddSlots.begin(), oddSlots.end(),
                                    [&](eng::Vec2 s) { return near(mark->getPosition(), s); }))
                << at(cat.lock, j) << " lies on no odd item";
        }
        EXPECT_EQ(marksInView, static_cast<int>(oddSlots.size()));
        for (size_t k = 0; k < l.categories.size(); ++k) {
            if (static_cast<int>(k) == c - 1) continue;
            for (int n = 1; n <= 10; ++n) EXPECT_FALSE(inView(node(g(), at(l.categories[k].panel, n))));
        }
        const eng::Node* down = node(g(), "Down_Btn");
        const eng::Node* up = node(g(), "Up_Btn");
        // Only visibility is checked for Down_Btn, because the place it returns to after Up can
        // differ from its place after a category switch. Up_Btn has a single place in view and is
        // compared with it.
        if (page < l.pages) {
            EXPECT_TRUE(inView(down)) << "Down_Btn in view";
        } else {
            EXPECT_FALSE(inView(down)) << "Down_Btn leaves on the last page";
        }
        if (page > 1) {
            EXPECT_TRUE(near(up->getPosition(), l.upIn));
        } else {
            EXPECT_FALSE(inView(up)) << "Up_Btn leaves on page 1";
        }
    }

    std::unique_ptr<play::Game> game;
    double entered = 0;  // when the level's scene began to run
};

struct Case {
    std::string start;
    int category;  // 1..n
};
// Flattens the levels into one case per category, so a failure names a single category. Categories
// count from 1 here, as in the button names, and c - 1 is the index into the vector.
std::vector<Case> everyCategory() {
    std::vector<Case> out;
    for (const Level_Spec& l : levels())
        for (int c = 1; c <= static_cast<int>(l.categories.size()); ++c) out.push_back({l.start, c});
    return out;
}
// The result becomes part of a gtest name, so the start string and the category name may hold only
// letters and digits, and each pair must be unique.
std::string caseName(const ::testing::TestParamInfo<Case>& i) {
    return "Level" + i.param.start + level(i.param.start).categories[i.param.category - 1].name;
}

// LevelPlay is not a gtest fixture itself. Joining it with TestWithParam here lets both suites
// share its helpers while each keeps its own parameter type.
class DressUpCategory : public LevelPlay, public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { boot(GetParam().start.c_str()); }
    const Level_Spec& L() const { return level(GetParam().start); }
    int c() const { return GetParam().category; }
    const Category_Spec& cat() const { return L().categories[c() - 1]; }
};

class DressUpLevel : public LevelPlay, public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { boot(GetParam().c_str()); }
    const Level_Spec& L() const { return level(GetParam()); }
};
std::string levelName(const ::testing::TestParamInfo<std::string>& i) { return "Level" + i.param; }

// ---------------------------------------------------------------- per category
TEST_P(DressUpCategory, SwitchShowsPageOneAndPagingReachesEveryPageAndComesBack) {
    choose(c());
    expectPage(L(), c(), 1);
    // With four pages this visits 2, 3, 4 and the loop below visits 3, 2, 1. The 2 s after each
    // tap let the old page leave and the new one arrive before the positions are read.
    for (int page = 2; page <= L().pages; ++page) {
        after(g(), tapOn(g(), "Down_Btn"), 2);
        expectPage(L(), c(), page);
    }
    for (int page = L().pages - 1; page >= 1; --page) {
        after(g(), tapOn(g(), "Up_Btn"), 2);
        expectPage(L(), c(), page);
    }
}

TEST_P(DressUpCategory, AnEvenItemFliesAndIsWornWhenItLands) {
    choose(c());
    // The trace length is taken before the touch, so the slice that starts there holds only what
    // the touch itself causes.
    const size_t mark = g().trace().size();
    const uint64_t touch = tapOn(g(), at(cat().panel, 2));
    EXPECT_EQ(soundsSince(g(), mark), std::vector<std::string>{q(cat().sound)});
    EXPECT_TRUE(layer(g())->isInputPaused());

    // One frame before T nothing is worn yet.
    after(g(), touch, cat().T - 1.0 / 60);
    // Taken one frame before the landing, so the sounds of the touch are left out and only those
    // of the landing frame are counted below.
    const size_t beforeLanding = g().trace().size();
    // Worn pictures are patterns filled with the item number. Each starts at 1, so applying item 2
    // gives a visible change: 1 on this frame and 2 on the next.
    for (const auto& [worn, picture] : cat().worn)
        EXPECT_EQ(sprite(g(), worn)->getPicture(), eng::format(picture, 1)) << worn;
    EXPECT_TRUE(layer(g())->isInputPaused());

    g().frames(1);
    for (const auto& [worn, picture] : cat().worn)
        EXPECT_EQ(sprite(g(), worn)->getPicture(), eng::format(picture, 2)) << worn;
    EXPECT_FALSE(layer(g())->isInputPaused());
    const std::vector<std::string> landed = soundsSince(g(), beforeLanding);
    // Must be an ASSERT, since the two lines below index landed[0] and landed[1]. Both sounds fall
    // in the same frame, and the order in which they are played depends on the level.
    ASSERT_EQ(landed.size(), 2u);
    const std::string praise = L().praiseFirst ? landed[0] : landed[1];
    const std::string item1 = L().praiseFirst ? landed[1] : landed[0];
    EXPECT_TRUE(isPraise(praise)) << praise;
    EXPECT_EQ(item1, q("item1.mp3"));

    // A category without a flying copy has a null name here, so each use of it is guarded. A copy
    // is hidden by scale 0 rather than by visibility, which is why the scale is what gets tested.
    if (cat().copy) {
        const eng::Node* copy = node(g(), cat().copy);
        EXPECT_TRUE(near(copy->getPosition(), cat().copyAtT, 0.5f)) << "the copy stands at its target when it lands";
        EXPECT_NE(copy->getScale(), 0) << "still shown as it lands";
    }
    for (int b = 1; b <= 3; ++b) {
        const eng::Node* burst = node(g(), at("Blast_Particle", b));
        EXPECT_EQ(burst->isVisible(), b == cat().burst) << at("Blast_Particle", b);
        if (b == cat().burst) {
            EXPECT_TRUE(near(burst->getPosition(), cat().burstAt));
        }
    }

    // The level 1 brush is the reason for so late a look: it is still on its way out at 2.5 s and
    // gets scale 0 only after that.
    after(g(), touch, 2.6);  // every tool is gone, the trail has arrived
    if (cat().copy) {
        EXPECT_EQ(node(g(), cat().copy)->getScale(), 0) << "the copy vanishes after its flight";
    }
    std::vector<eng::ParticleSystem*> trails;
    // The trail is found by its type and particle file among the layer's children, which also
    // shows how many there are. A second one would mean that the item had been applied twice.
    for (size_t i = 0; i < layer(g())->childCount(); ++i)
        if (auto* p = dynamic_cast<eng::ParticleSystem*>(layer(g())->childAt(i)); p && p->file() == "doneParticles.plist")
            trails.push_back(p);
    ASSERT_EQ(trails.size(), 1u) << "one trail per application";
    EXPECT_TRUE(near(trails[0]->getPosition(), cat().trail));
}

// Two fingers down on two items in one frame: the first applies its item and
// holds the layer's input, so the second applies nothing, during the flight or after.
TEST_P(DressUpCategory, TwoItemsTouchedAtOnceApplyTheFirstAlone) {
    choose(c());
    const size_t mark = g().trace().size();
    // Both places are read before any touch is queued, so that each finger goes down and up at the
    // same point whatever the first touch sets moving.
    const eng::Vec2 second = node(g(), at(cat().panel, 2))->getPosition(), third = node(g(), at(cat().panel, 3))->getPosition();
    eng::director().queueTouchBegan(second, 0);
    eng::director().queueTouchBegan(third, 1);
    // Both touches are still queued when this frame runs, so they are delivered together, finger 0
    // first. Running a frame between them would test the ordinary input pause instead.
    g().frames(1);
    const uint64_t touch = g().frame();
    eng::director().queueTouchEnded(third, 1);
    eng::director().queueTouchEnded(second, 0);
    after(g(), touch, 2.6);
    for (const auto& [worn, picture] : cat().worn)
        EXPECT_EQ(sprite(g(), worn)->getPicture(), eng::format(picture, 2)) << worn;
    const std::vector<std::string> events = eventsSince(g(), mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), videoCall()), 0) << "the locked third asked for a video";
    EXPECT_EQ(std::count(events.begin(), events.end(), "sound " + q(cat().sound)), 1);
}

TEST_P(DressUpCategory, AnOddItemAsksForTheVideoUnlocksAndTheNextTouchAppliesIt) {
    choose(c());
    // The zero vector is only a filler for categories without a copy; the comparison below is
    // guarded by the same condition.
    const eng::Vec2 copyBefore = cat().copy ? node(g(), cat().copy)->getPosition() : eng::Vec2{};
    const size_t mark = g().trace().size();
    tapOn(g(), at(cat().panel, 3));

    const std::vector<std::string> events = eventsSince(g(), mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), videoCall()), 1);
    EXPECT_TRUE(soundsSince(g(), mark).empty()) << "no sound on an unlock";
    EXPECT_EQ(*cat().flag, dressup::kUnlocked);
    EXPECT_FALSE(layer(g())->isInputPaused());
    if (cat().copy) {
        EXPECT_EQ(node(g(), cat().copy)->getScale(), 0) << "nothing flies";
        EXPECT_EQ(node(g(), cat().copy)->getPosition(), copyBefore);
    }

    // The touch sets the flag, but the marks are hidden by a poll that comes later. Six frames at
    // 60 per second are the 0.1 s it may take.
    g().frames(6);  // within 0.1 s
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(node(g(), at(cat().lock, j))->isVisible()) << at(cat().lock, j);
    // Categories are told apart by the address of their flag, since the flag is what decides
    // whether a category is locked.
    for (const Category_Spec& other : L().categories)
        if (other.flag != cat().flag) {
            EXPECT_EQ(*other.flag, dressup::kLocked) << other.name;
            EXPECT_TRUE(node(g(), at(other.lock, 1))->isVisible()) << other.name << " stays locked";
        }

    // A fresh mark keeps the first touch's video request out of the count at the end, which must
    // be 0 for the second touch.
    const size_t again = g().trace().size();
    const uint64_t apply = tapOn(g(), at(cat().panel, 3));
    EXPECT_EQ(soundsSince(g(), again), std::vector<std::string>{q(cat().sound)});
    after(g(), apply, cat().T);
    for (const auto& [worn, picture] : cat().worn)
        EXPECT_EQ(sprite(g(), worn)->getPicture(), eng::format(picture, 3)) << worn;
    const std::vector<std::string> later = eventsSince(g(), again);
    EXPECT_EQ(std::count(later.begin(), later.end(), videoCall()), 0);
}

INSTANTIATE_TEST_SUITE_P(DressUp, DressUpCategory, ::testing::ValuesIn(everyCategory()), caseName);

// ---------------------------------------------------------------- per level
TEST_P(DressUpLevel, LaysOutEveryNodeInCreationOrderWithItsWaitingPlaces) {
    const eng::Node* root = layer(g());
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    for (size_t i = 0; i < root->childCount(); ++i) names.push_back(root->childAt(i)->getName());
    EXPECT_EQ(names, L().order);

    // The bound lies beyond the right edge at 1024 with room to spare: an arrow whose place is x =
    // 960 waits at 960 + 250 = 1210, above 1174.
    for (const char* offScreen : {"Side_Panel", "Down_Btn", "Up_Btn"}) {
        EXPECT_GT(node(g(), offScreen)->getPositionX(), 1024 + 150) << offScreen << " waits at X + 250";
    }
    for (const Category_Spec& c : L().categories) {
        for (const auto& [worn, picture] : c.worn) EXPECT_EQ(sprite(g(), worn)->getPicture(), eng::format(picture, 1));
        // Holds only while no frame has run. Level 2 moves the first items of some categories to
        // another waiting place 0.1 s after the start, so advancing the game before this check
        // would break it.
        for (int n = 1; n <= 10; ++n) EXPECT_EQ(node(g(), at(c.panel, n))->getPosition(), eng::Vec2(2000, 632));
        for (int j = 1; j <= 3; ++j) {
            const eng::Vec2 expected = std::string(L().start) == "2" ? eng::Vec2(938 + 250, L().slots[j - 1].y)
                                                        : eng::Vec2(20000, 20000);
            EXPECT_EQ(node(g(), at(c.lock, j))->getPosition(), expected) << at(c.lock, j);
        }
        if (c.copy) {
            EXPECT_EQ(node(g(), c.copy)->getPosition(), eng::Vec2(258, 479));
            EXPECT_EQ(node(g(), c.copy)->getScale(), 0);
        }
    }
    for (int b = 1; b <= 3; ++b) EXPECT_FALSE(node(g(), at("Blast_Particle", b))->isVisible());
}

TEST_P(DressUpLevel, OpensWithItsSoundsWhileTheButtonsSlideIn) {
    EXPECT_NE(std::find(g().trace().begin(), g().trace().end(), "0 0.000 jni com/promora/promorasdk Hide_Box"),
              g().trace().end());
    const size_t mark = g().trace().size();
    waitUntil(g(), kOpened);

    std::vector<std::string> expected;
    for (int k = 0; k < L().toolSounds; ++k) {
        // A sound is expected on the first frame at or after its time. For k = 1, 1.41 s * 60 =
        // 84.6 gives frame 85; for k = 0 the product is 72, and the small subtraction stops a
        // rounding error from lifting it to 73.
        const int frame = static_cast<int>(std::ceil((1.2 + 0.21 * k) * 60 - 1e-6));
        expected.push_back(std::to_string(frame) + " sound \"item_back_to_place.mp3\"");
        // Frame 78 falls between the first tool sound at 72 and the second at 85, so it is added
        // after k = 0 to keep the list in playing order.
        if (k == 0) expected.push_back("78 sound \"whoosh.mp3\"");  // 1.3 s
    }
    std::vector<std::string> got;
    // Trace lines read frame, time, event, arguments. The time is dropped and the rest of the line
    // kept whole, so the entry for frame 72 becomes the frame, the word sound and the quoted file
    // name, in the form used for the expected list.
    for (size_t i = mark; i < g().trace().size(); ++i) {
        std::istringstream in(g().trace()[i]);
        std::string frame, time, event, args;
        in >> frame >> time >> event;
        std::getline(in >> std::ws, args);
        if (event == "sound") got.push_back(frame + " sound " + args);
    }
    EXPECT_EQ(got, expected);

    EXPECT_TRUE(near(node(g(), "Category_Panel")->getPosition(), L().panelTarget));
    for (size_t c = 0; c < L().buttonTargets.size(); ++c)
        EXPECT_TRUE(near(node(g(), at("Category_Btn", static_cast<int>(c + 1)))->getPosition(), L().buttonTargets[c]));
}

// The flags are process globals: a category unlocked on one visit stays
// unlocked on the next, and its marks never show again.
TEST_P(DressUpLevel, AnUnlockOutlivesLeavingAndReenteringTheLevel) {
    // The last category is used so that the first one can serve as the locked control after the
    // level is entered again.
    const int last = static_cast<int>(L().categories.size());
    const Category_Spec& cat = L().categories[last - 1];
    choose(last);
    tapOn(g(), at(cat.panel, 1));
    ASSERT_EQ(*cat.flag, dressup::kUnlocked);

    g().back();
    g().frames(2);
    ASSERT_EQ(g().screen(), "Exit_PopUp_Ad_View");
    tapOn(g(), "Yes_Btn");
    g().frames(1);
    ASSERT_EQ(g().screen(), "Level_Screen");

    eng::director().replaceScene(L().factory());
    g().frames(1);
    ASSERT_EQ(g().screen(), L().screen);
    // Moves the origin for choose() to the new scene. With the old value the opening wait would
    // already be over and the category button would be tapped while still sliding in.
    entered = g().time();
    g().frames(6);
    for (int j = 1; j <= 3; ++j) EXPECT_FALSE(node(g(), at(cat.lock, j))->isVisible()) << "hidden at the first poll";
    EXPECT_TRUE(node(g(), at(L().categories[0].lock, 1))->isVisible()) << "other categories stay locked";

    choose(last);
    const size_t mark = g().trace().size();
    tapOn(g(), at(cat.panel, 1));
    EXPECT_EQ(soundsSince(g(), mark), std::vector<std::string>{q(cat.sound)}) << "applied, not asked for again";
    const std::vector<std::string> events = eventsSince(g(), mark);
    EXPECT_EQ(std::count(events.begin(), events.end(), videoCall()), 0);
}

TEST_P(DressUpLevel, InputIsHeldAfterASwitchAndDuringAFlightTheBackKeyIncluded) {
    waitUntil(g(), kOpened);
    const uint64_t switched = tapOn(g(), "Category_Btn[1]");

    // 0.3 s lies inside the 0.5 s hold and 0.6 s below lies just past it, so the two taps on the
    // same button show both sides of the limit.
    after(g(), switched, 0.3);
    size_t mark = g().trace().size();
    tapOn(g(), "Category_Btn[2]");
    g().back();
    g().frames(1);
    EXPECT_TRUE(eventsSince(g(), mark).empty()) << "a switch holds touches and the back key for 0.5 s";

    after(g(), switched, 0.6);
    mark = g().trace().size();
    after(g(), tapOn(g(), "Category_Btn[2]"), 1.2);
    EXPECT_EQ(soundsSince(g(), mark), std::vector<std::string>{q("button_press.mp3")});
    EXPECT_TRUE(near(node(g(), at(L().categories[1].panel, 1))->getPosition(), L().slots[0]));

    const Category_Spec& second = L().categories[1];
    const uint64_t flight = tapOn(g(), at(second.panel, 2));
    after(g(), flight, 0.2);
    mark = g().trace().size();
    for (const char* target : {"Home_Btn", "More_Btn", "Category_Btn[1]", "Down_Btn"}) tapOn(g(), target);
    // Item 4 is even and would apply at once if the touch got through, so an empty trace shows
    // that the item scan is held as well as the buttons.
    tapOn(g(), at(second.panel, 4));
    g().back();
    g().frames(1);
    EXPECT_TRUE(eventsSince(g(), mark).empty()) << "nothing reaches the level during a flight";

    after(g(), flight, second.T);
    mark = g().trace().size();
    g().back();
    g().frames(2);
    EXPECT_EQ(eventsSince(g(), mark, "scene"), std::vector<std::string>{"scene push Exit_PopUp_Ad_View"});
    EXPECT_TRUE(soundsSince(g(), mark).empty()) << "the back key has no sound";
}

TEST_P(DressUpLevel, HomePushesTheExitPopUpAndNoResumesTheLevelWhereItStood) {
    waitUntil(g(), kOpened);
    size_t mark = g().trace().size();
    tapOn(g(), "More_Btn");
    EXPECT_EQ(eventsSince(g(), mark),
              (std::vector<std::string>{"jni com/promora/promorasdk Show_More_Games", "sound \"button_press.mp3\""}));
    EXPECT_EQ(g().screen(), L().screen);

    // Input is back 0.5 s after the switch; page 1 is then on its way.
    after(g(), tapOn(g(), "Category_Btn[1]"), 0.6);
    // The pointer is kept across the pop-up. That works because the pop-up is pushed on top and
    // the level's scene stays alive beneath it; a replaced scene would leave it dangling.
    const eng::Node* first = node(g(), at(L().categories[0].panel, 1));
    EXPECT_FALSE(near(first->getPosition(), L().slots[0]));

    mark = g().trace().size();
    tapOn(g(), "Home_Btn");
    g().frames(1);
    EXPECT_EQ(soundsSince(g(), mark), std::vector<std::string>{q("button_press.mp3")});
    EXPECT_EQ(eventsSince(g(), mark, "scene"), std::vector<std::string>{"scene push Exit_PopUp_Ad_View"});
    ASSERT_EQ(g().screen(), "Exit_PopUp_Ad_View");
    // Longer than the rest of the move needs. Had the level kept running under the pop-up, the
    // item would already stand on its slot when the level comes back.
    g().wait(3);
    tapOn(g(), "No_Btn");
    g().frames(1);
    ASSERT_EQ(g().screen(), L().screen);
    EXPECT_FALSE(near(first->getPosition(), L().slots[0])) << "the move resumes where it stood";
    g().wait(0.5);
    EXPECT_TRUE(near(first->getPosition(), L().slots[0]));
}

// Moves on one node add up: a switch or a page turn that comes while items,
// marks or paging buttons are still on their way must still leave exactly
// the new page in view, with its buttons as page 1 has them.
TEST_P(DressUpLevel, ASwitchWhileItemsAreOnTheirWayLeavesOnlyTheNewPageInView) {
    waitUntil(g(), kOpened);
    // 0.6 s is just past the hold that follows a switch, so the next tap is accepted while the
    // items are still moving.
    after(g(), tapOn(g(), "Category_Btn[1]"), 0.6);  // page 1 is still arriving
    after(g(), tapOn(g(), "Category_Btn[2]"), 2);
    expectPage(L(), 2, 1);

    after(g(), tapOn(g(), "Down_Btn"), 0.3);  // page 2 on its way
    after(g(), tapOn(g(), "Category_Btn[3]"), 2.5);
    expectPage(L(), 3, 1);
    // Shows that the switch also reset the page counter. Had it stayed at 2 from the category
    // before, this tap would not lead to page 2.
    after(g(), tapOn(g(), "Down_Btn"), 2);
    expectPage(L(), 3, 2);
}

INSTANTIATE_TEST_SUITE_P(DressUp, DressUpLevel, ::testing::Values("1", "2", "4"), levelName);

}  // namespace
