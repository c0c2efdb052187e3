// Girl_Makeup_View.cpp - level 1, the makeup, as data for the dress-up
// mechanism (Dress_Up_Level).
//
//   layout        the 59 nodes in creation order (draw order)
//   categories    pictures, worn sprites, unlock flags; sound, trail, tool and its path, T, burst
//   slots, pages  five items a page on two pages (the mechanism's two-page turns); eased moves
//   init          the set-up
#include "dressup/Girl_Makeup_View.h"

#include "dressup/Dress_Up_Level_Impl.h"
#include "kit/Unlock_Flags.h"

namespace {

using namespace dressup;
using View = Girl_Makeup_View;

// ---------------------------------------------------------------- layout
using Base = Dress_Up_Level<View>;
constexpr auto kFixed = kit::fixedScale();
constexpr auto kShown = kit::Seen::Shown;

// clang-format off
constexpr kit::Row<View> kLayout[] = {
//   member                       picture                        parent   z  place             scale                seen    start
    {KIT_MEMBER(Bg),             "makeup_Backgrounds.png",     nullptr, 0, fixed(512, 384),  kFixed},
    {KIT_MEMBER(Home_Btn),       "Level_Sc.png",               nullptr, 0, design(87, 83),   kit::designScale()},  // below the girl
    {KIT_MEMBER(Girl),           "makeup_Girl_charecter.png",  nullptr, 0, fixed(523, 382),  kFixed},
    {KIT_MEMBER(Eyeball_Use),    "Eye_ball_Use_ (1).png",      nullptr, 0, fixed(523, 382),  kFixed},
    {KIT_MEMBER(Eyelash_Use),    "Eye_Lesh_Use_ (1).png",      nullptr, 0, fixed(523, 382),  kFixed},
    {KIT_MEMBER(Lips_Use),       "Lips_Use_ (1).png",          nullptr, 0, fixed(523, 382),  kFixed},
    {KIT_MEMBER(Girl_Hair),      "makeup_Hair.png",            nullptr, 0, fixed(523, 382),  kFixed},
    {KIT_MEMBER(Category_Panel), "makeup_Panel.png",           nullptr, 0, fixed(-90, 370),  kFixed,              kShown, panel_slides_in<View, fixed(75, 346)>},
    {.group = Base::Category_Buttons},
    {KIT_MEMBER(Side_Panel),     "Dress_button_SidePanel.png", nullptr, 0, hidden(940, 355), kFixed},
    {KIT_MEMBER(Down_Btn),       "Dress_button_Down.png",      nullptr, 0, hidden(940, 118), kFixed},
    {KIT_MEMBER(Up_Btn),         "Dress_button_Up.png",        nullptr, 0, hidden(940, 632), kFixed},
    {KIT_MEMBER(More_Btn),       "More_Button_skate.png",      nullptr, 0, fixed(221, 83),   kFixed},
    {.group = Base::Panel_Items},
    {.group = Base::Lock_Marks},
    {.group = Base::Bursts},
    {.group = Base::Flying_Copies},
};
// clang-format on

constexpr Button_Slide kButtons[] = {
    // start          delay  target
    {fixed(-90, 491), 1.0f, fixed(78, 491)},
    {fixed(-92, 353), 1.2f, fixed(73, 353)},
    {fixed(-92, 220), 1.4f, fixed(75, 220)},
};

// ---------------------------------------------------------------- categories
constexpr Place kWorn = fixed(523, 382);  // over the girl's face

// Each step takes 0.5 s; the last one leaves the screen to the right.
constexpr Place kBrushPath[] = {fixed(370, 398), fixed(444, 388), fixed(526, 383), fixed(579, 399), fixed(1579, 399)};
constexpr Place kLipstickPath[] = {fixed(454, 276), fixed(491, 283), fixed(525, 277), fixed(1525, 277)};

// Eye balls come with the trail alone; lashes and lips are put on by a tool.
// clang-format off
constexpr Category<View> kCategories[] = {
    {DRESSUP_PANEL(Eyeball_Panel), .panelPicture = "Eye_ball_Panel_ (%d).png", DRESSUP_LOCK(Eyeball_Lock),
     DRESSUP_WORN(Eyeball_Use), .wornPicture = "Eye_ball_Use_ (%d).png", .num = &View::Eyeball_Num, DRESSUP_FLAG(Eyeball_GetFree_Var),
     .sound = "item_selection_1.mp3", .T = 0.7f,
     .trail = fixed(505, 446), .burst = 1, .burstAt = kWorn},
    {DRESSUP_PANEL(Eyelash_Panel), .panelPicture = "Eye_Lesh_Panel_ (%d).png", DRESSUP_LOCK(Eyelash_Lock),
     DRESSUP_WORN(Eyelash_Use), .wornPicture = "Eye_Lesh_Use_ (%d).png", .num = &View::Eyelash_Num, DRESSUP_FLAG(Eyelash_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 2, DRESSUP_COPY(Eyelash_Fly), .copyPicture = "Move_Use_Objects_eye_Lesh_ (%d).png",
     .path = kBrushPath, .vanish = 2.5f, .trail = kWorn, .burst = 2, .burstAt = kWorn},
    {DRESSUP_PANEL(Lips_Panel),    .panelPicture = "Lips_Panel_ (%d).png",     DRESSUP_LOCK(Lips_Lock),
     DRESSUP_WORN(Lips_Use),    .wornPicture = "Lips_Use_ (%d).png",     .num = &View::Lips_Num,    DRESSUP_FLAG(Lipstick_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 1.5f, DRESSUP_COPY(Lips_Fly), .copyPicture = "Move_Use_Objects_Lipstick_ (%d).png",
     .path = kLipstickPath, .vanish = 2, .trail = kWorn, .burst = 3, .burstAt = kWorn},
};
// clang-format on

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    fixed(963, 511),     fixed(963, 433),     fixed(963, 358),     fixed(963, 280),     fixed(965, 203),      // 1..5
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
    .sidePanelIn = fixed(963, 355),
    .downIn = fixed(962, 114),
    .paging = {.move = 0.5f,
               .eased = true,
               .pages = 2,
               .upOnNext = eased(1, fixed(960, 593)),
               .downOnNext = eased(1, hidden(960, 114)),
               .downOnLast = {},
               .downOnPrev = eased(1, fixed(960, 114)),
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
