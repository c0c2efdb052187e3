// Girl_Makeup_View.cpp - level 1, the makeup, as data for the dress-up
// mechanism (Dress_Up_Level).
//
//   layout        the 59 nodes in creation order (draw order)
//   categories    pictures, worn sprites, unlock flags
//   apply         sound, trail, tool and its path, T, burst per category
//   slots, pages  five items a page on two pages; eased moves
//   init          the set-up
#include "dressup/Girl_Makeup_View.h"

#include "dressup/Unlock_Flags.h"

namespace {

using namespace dressup;
using View = Girl_Makeup_View;

// ---------------------------------------------------------------- layout
constexpr Layout_Row<View> kLayout[] = {
    {DRESSUP_SPRITE(Bg),             "makeup_Backgrounds.png",     at(512, 384)},
    {DRESSUP_SPRITE(Home_Btn),       "Level_Sc.png",               design(87, 83), Scaling::Design},  // below the girl
    {DRESSUP_SPRITE(Girl),           "makeup_Girl_charecter.png",  at(523, 382)},
    {DRESSUP_SPRITE(Eyeball_Use),    "Eye_ball_Use_ (1).png",      at(523, 382)},
    {DRESSUP_SPRITE(Eyelash_Use),    "Eye_Lesh_Use_ (1).png",      at(523, 382)},
    {DRESSUP_SPRITE(Lips_Use),       "Lips_Use_ (1).png",          at(523, 382)},
    {DRESSUP_SPRITE(Girl_Hair),      "makeup_Hair.png",            at(523, 382)},
    {DRESSUP_SPRITE(Category_Panel), "makeup_Panel.png",           at(-90, 370), Scaling::Fixed, slide(0.5f, 0.5f, at(75, 346))},
    {Row::Category_Buttons},
    {DRESSUP_SPRITE(Side_Panel),     "Dress_button_SidePanel.png", hidden(940, 355)},
    {DRESSUP_SPRITE(Down_Btn),       "Dress_button_Down.png",      hidden(940, 118)},
    {DRESSUP_SPRITE(Up_Btn),         "Dress_button_Up.png",        hidden(940, 632)},
    {DRESSUP_SPRITE(More_Btn),       "More_Button_skate.png",      at(221, 83)},
    {Row::Panel_Items},
    {Row::Lock_Marks},
    {Row::Bursts},
    {Row::Flying_Copies},
};

constexpr Button_Slide kButtons[] = {
    // start          delay  target
    {at(-90, 491), 1.0f, at(78, 491)},
    {at(-92, 353), 1.2f, at(73, 353)},
    {at(-92, 220), 1.4f, at(75, 220)},
};

// ---------------------------------------------------------------- categories
constexpr Category<View> kCategories[] = {
    {DRESSUP_MEMBER(Eyeball_Panel), "Eye_ball_Panel_ (%d).png", DRESSUP_MEMBER(Eyeball_Lock),
     &View::Eyeball_Use, "Eye_ball_Use_ (%d).png", nullptr, nullptr, &View::Eyeball_Num, &Eyeball_GetFree_Var},
    {DRESSUP_MEMBER(Eyelash_Panel), "Eye_Lesh_Panel_ (%d).png", DRESSUP_MEMBER(Eyelash_Lock),
     &View::Eyelash_Use, "Eye_Lesh_Use_ (%d).png", nullptr, nullptr, &View::Eyelash_Num, &Eyelash_GetFree_Var},
    {DRESSUP_MEMBER(Lips_Panel),    "Lips_Panel_ (%d).png",     DRESSUP_MEMBER(Lips_Lock),
     &View::Lips_Use,    "Lips_Use_ (%d).png",     nullptr, nullptr, &View::Lips_Num,    &Lipstick_GetFree_Var},
};

// ---------------------------------------------------------------- apply
constexpr Place kWorn = at(523, 382);  // over the girl's face

// Each step takes 0.5 s; the last one leaves the screen to the right.
constexpr Place kBrushPath[] = {at(370, 398), at(444, 388), at(526, 383), at(579, 399), at(1579, 399)};
constexpr Place kLipstickPath[] = {at(454, 276), at(491, 283), at(525, 277), at(1525, 277)};

constexpr Apply<View> kApply[] = {
    {.sound = "item_selection_1.mp3", .T = 0.7f,
     .trail = at(505, 446), .burst = 1, .burstAt = kWorn},
    {.sound = "item_selection_3.mp3", .T = 2, DRESSUP_COPY(Eyelash_Fly), .copyPicture = "Move_Use_Objects_eye_Lesh_ (%d).png",
     .path = kBrushPath, .vanish = 2.5f, .trail = kWorn, .burst = 2, .burstAt = kWorn},
    {.sound = "item_selection_3.mp3", .T = 1.5f, DRESSUP_COPY(Lips_Fly), .copyPicture = "Move_Use_Objects_Lipstick_ (%d).png",
     .path = kLipstickPath, .vanish = 2, .trail = kWorn, .burst = 3, .burstAt = kWorn},
};

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    at(963, 511),     at(963, 433),     at(963, 358),     at(963, 280),     at(965, 203),      // 1..5
    hidden(963, 511), hidden(963, 433), hidden(963, 358), hidden(963, 280), hidden(965, 203),  // 6..10
};

constexpr Mark_Move kMarksOnSwitch[] = {{.mark = 1, .slot = 1}, {.mark = 2, .slot = 3}, {.mark = 3, .slot = 5}};

// The outgoing page leaves after 0.5 s, the incoming one arrives after 1 s;
// the marks leave with their items and come back onto the odd items in view.
constexpr Page_Turn kNext[] = {
    {.page = 2, .items = {{6, 10, 1, 1}, {1, 5, 0.5f, 6}}, .marks = {{1, 0.5f, 6, 2}, {2, 0.5f, 8, 4}, {3, 0.5f, 10}}},
};
constexpr Page_Turn kPrev[] = {
    {.page = 1, .items = {{6, 10, 0.5f, 6}, {1, 5, 1, 1}}, .marks = {{1, 0.5f, 6, 1}, {2, 0.5f, 8, 3}, {3, 0.5f, 10, 5}},
     .btn = Paging_Btn::Up, .also = eased(1, hidden(960, 632))},
};

constexpr Test kTouchOrder[] = {Test::More, Test::Home, Test::Categories, Test::Down, Test::Up, Test::Items};

constexpr Level<View> kLevel{
    .layout = kLayout,
    .buttonPicture = "Makeup_btn%d.png",
    .buttons = kButtons,
    .categories = kCategories,
    .apply = kApply,
    .slots = kSlots,
    .perPage = 5,
    .lockSlotBase = 0,
    .lockWait = window(20000, 20000),  // until the first category switch
    .upOnSwitch = hidden(940, 632),
    .marksOnSwitch = kMarksOnSwitch,
    .sidePanelIn = at(963, 355),
    .downIn = at(962, 114),
    .paging = {.move = 0.5f,
               .eased = true,
               .stopAbove = 2,
               .upOnNext = eased(1, at(960, 593)),
               .downOnNext = eased(1, hidden(960, 114)),
               .downOnPrev = eased(1, at(960, 114)),
               .next = kNext,
               .prev = kPrev},
    .touchOrder = kTouchOrder,
    .praiseFirst = true,
    .toolComeRepeats = 2,  // three calls, one per category button
};

}  // namespace

const Level<View>& Girl_Makeup_View::level() { return kLevel; }

bool Girl_Makeup_View::init() {
    if (!set_up_scene()) return false;
    start_play();
    return true;
}
