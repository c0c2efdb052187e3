// Girl_Makeup_View.cpp - level 1, the makeup, as data for the dress-up
// mechanism (Dress_Up_Level).
//
//   layout        the 59 nodes in creation order (draw order)
//   categories    pictures, worn sprites, unlock flags; sound, trail, tool and its path, T, burst
//   slots, pages  five items a page on two pages (the mechanism's two-page turns); eased moves
//   init          the set-up
#include "dressup/Girl_Makeup_View.h"

#include "dressup/Dress_Up_Level_Impl.h"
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
constexpr Place kWorn = at(523, 382);  // over the girl's face

// Each step takes 0.5 s; the last one leaves the screen to the right.
constexpr Place kBrushPath[] = {at(370, 398), at(444, 388), at(526, 383), at(579, 399), at(1579, 399)};
constexpr Place kLipstickPath[] = {at(454, 276), at(491, 283), at(525, 277), at(1525, 277)};

// Eye balls come with the trail alone; lashes and lips are put on by a tool.
// clang-format off
constexpr Category<View> kCategories[] = {
    {DRESSUP_PANEL(Eyeball_Panel), .panelPicture = "Eye_ball_Panel_ (%d).png", DRESSUP_LOCK(Eyeball_Lock),
     .worn = &View::Eyeball_Use, .wornPicture = "Eye_ball_Use_ (%d).png", .num = &View::Eyeball_Num, .flag = &Eyeball_GetFree_Var,
     .sound = "item_selection_1.mp3", .T = 0.7f,
     .trail = at(505, 446), .burst = 1, .burstAt = kWorn},
    {DRESSUP_PANEL(Eyelash_Panel), .panelPicture = "Eye_Lesh_Panel_ (%d).png", DRESSUP_LOCK(Eyelash_Lock),
     .worn = &View::Eyelash_Use, .wornPicture = "Eye_Lesh_Use_ (%d).png", .num = &View::Eyelash_Num, .flag = &Eyelash_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 2, DRESSUP_COPY(Eyelash_Fly), .copyPicture = "Move_Use_Objects_eye_Lesh_ (%d).png",
     .path = kBrushPath, .vanish = 2.5f, .trail = kWorn, .burst = 2, .burstAt = kWorn},
    {DRESSUP_PANEL(Lips_Panel),    .panelPicture = "Lips_Panel_ (%d).png",     DRESSUP_LOCK(Lips_Lock),
     .worn = &View::Lips_Use,    .wornPicture = "Lips_Use_ (%d).png",     .num = &View::Lips_Num,    .flag = &Lipstick_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 1.5f, DRESSUP_COPY(Lips_Fly), .copyPicture = "Move_Use_Objects_Lipstick_ (%d).png",
     .path = kLipstickPath, .vanish = 2, .trail = kWorn, .burst = 3, .burstAt = kWorn},
};
// clang-format on

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    at(963, 511),     at(963, 433),     at(963, 358),     at(963, 280),     at(965, 203),      // 1..5
    hidden(963, 511), hidden(963, 433), hidden(963, 358), hidden(963, 280), hidden(965, 203),  // 6..10
};

constexpr Test kTouchOrder[] = {Test::More, Test::Home, Test::Categories, Test::Down, Test::Up, Test::Items};

constexpr Level<View> kLevel{
    .layout = kLayout,
    .buttonPicture = "Makeup_btn%d.png",
    .buttons = kButtons,
    .categories = kCategories,
    .slots = kSlots,
    .perPage = 5,
    .lockSlotBase = 0,
    .lockWait = window(20000, 20000),  // until the first category switch
    .upOnSwitch = hidden(940, 632),
    .marksOnSwitch = kTwoPagesMarksOnSwitch,
    .sidePanelIn = at(963, 355),
    .downIn = at(962, 114),
    .paging = {.move = 0.5f,
               .eased = true,
               .pages = 2,
               .stopAbove = 2,
               .upOnNext = eased(1, at(960, 593)),
               .downOnNext = eased(1, hidden(960, 114)),
               .downOnLast = {},
               .downOnPrev = eased(1, at(960, 114)),
               .upOnFirst = eased(1, hidden(960, 632)),
               .next = kTwoPagesNext,
               .prev = kTwoPagesPrev},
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

template class dressup::Dress_Up_Level<Girl_Makeup_View>;
