// Skatting_DressUP_View.cpp - level 4, the skate dress-up, as data for the
// dress-up mechanism (Dress_Up_Level).
//
//   layout        the 75 nodes in creation order (draw order)
//   categories    pictures, worn sprites (two for the wheels), unlock flags; sound, T, flight
//                 and trail target, burst
//   slots, pages  five items a page on two pages (the mechanism's two-page turns); eased moves
//   init          the set-up
#include "dressup/Skatting_DressUP_View.h"

#include "dressup/Dress_Up_Level_Impl.h"
#include "dressup/Unlock_Flags.h"

namespace {

using namespace dressup;
using View = Skatting_DressUP_View;

// ---------------------------------------------------------------- layout
constexpr Layout_Row<View> kLayout[] = {
    {DRESSUP_SPRITE(Bg),              "Skatting_Dressip_Bg.png",                   at(512, 384)},
    {DRESSUP_SPRITE(Home_Btn),        "Level_Sc.png",                              design(61, 548), Scaling::Design},
    {DRESSUP_SPRITE(Wheel_Back_Use),  "Sketing_Dressup_Use_Wheel_Back_ (1).png",   at(507, 338)},
    {DRESSUP_SPRITE(Shoes_Use),       "Sketing_Dressup_Use_Color_Shoes_ (1).png",  at(507, 338)},
    {DRESSUP_SPRITE(Lace_Use),        "Sketing_Dressup_Use_Less_ (1).png",         at(507, 338)},
    {DRESSUP_SPRITE(Sticker_Use),     "Sketing_Dressup_Use_Sticker_ (1).png",      at(507, 338)},
    {DRESSUP_SPRITE(Wheel_Front_Use), "Sketing_Dressup_Use_Wheel_Front_ (1).png",  at(507, 338)},
    {DRESSUP_SPRITE(Category_Panel),  "Skatting_Dressup_Panel_use.png",            at(-90, 271), Scaling::Fixed, slide(0.5f, 0.5f, at(62, 271))},
    {Row::Category_Buttons},
    {DRESSUP_SPRITE(Side_Panel),      "Skatting_Dressup_Side panel.png",           hidden(940, 355)},
    {DRESSUP_SPRITE(Down_Btn),        "Skatting_Dressup_Side_down.png",            hidden(940, 51)},
    {DRESSUP_SPRITE(Up_Btn),          "Skatting_Dressup_Side_Up.png",              hidden(940, 532)},
    {DRESSUP_SPRITE(More_Btn),        "More_Button_skate.png",                     at(202, 54)},
    {Row::Panel_Items},
    {Row::Lock_Marks},
    {Row::Bursts},
    {Row::Flying_Copies},
};

constexpr Button_Slide kButtons[] = {
    // start          delay  target
    {at(-90, 491), 1.0f, at(62, 410)},
    {at(-92, 353), 1.2f, at(62, 320)},
    {at(-92, 220), 1.4f, at(62, 231)},
    {at(-85, 346), 1.6f, at(62, 139)},
};

// ---------------------------------------------------------------- categories
// Copies and trails end at each category's own target; the bursts go to a
// worn sprite, which stands at the worn position (507, 338). The wheels
// change both wheel sprites.
// clang-format off
constexpr Category<View> kCategories[] = {
    {DRESSUP_PANEL(Shoes_Panel),   .panelPicture = "Sketing_Dressup_Panel_Color_Shoes_ (%d).png", DRESSUP_LOCK(Shoes_Lock),
     .worn = &View::Shoes_Use,   .wornPicture = "Sketing_Dressup_Use_Color_Shoes_ (%d).png", .num = &View::Shoes_Num,   .flag = &Skatiing_GetFree_Var,
     .sound = "item_selection_1.mp3", .T = 0.7f, DRESSUP_COPY(Shoes_Fly),   .copyPicture = "Sketing_Dressup_Panel_Color_Shoes_ (%d).png",
     .target = at(441, 379), .trail = at(441, 379), .burst = 1, .burstAtWorn = &View::Lace_Use},
    {DRESSUP_PANEL(Lace_Panel),    .panelPicture = "Sketing_Dressup_Panel_Less_ (%d).png",        DRESSUP_LOCK(Lace_Lock),
     .worn = &View::Lace_Use,    .wornPicture = "Sketing_Dressup_Use_Less_ (%d).png",        .num = &View::Lace_Num,    .flag = &Lace_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Lace_Fly),    .copyPicture = "Sketing_Dressup_Panel_Less_ (%d).png",
     .target = at(496, 460), .trail = at(496, 460), .burst = 2, .burstAtWorn = &View::Shoes_Use},
    {DRESSUP_PANEL(Sticker_Panel), .panelPicture = "Sketing_Dressup_Panel_Sticker_ (%d).png",     DRESSUP_LOCK(Sticker_Lock),
     .worn = &View::Sticker_Use, .wornPicture = "Sketing_Dressup_Use_Sticker_ (%d).png",     .num = &View::Sticker_Num, .flag = &Sticker_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Sticker_Fly), .copyPicture = "Sketing_Dressup_Panel_Sticker_ (%d).png",
     .target = at(365, 414), .trail = at(365, 414), .burst = 3, .burstAtWorn = &View::Sticker_Use},
    {DRESSUP_PANEL(Wheel_Panel),   .panelPicture = "Sketing_Dressup_Panel_Wheel_ (%d).png",       DRESSUP_LOCK(Wheel_Lock),
     .worn = &View::Wheel_Back_Use, .wornPicture = "Sketing_Dressup_Use_Wheel_Back_ (%d).png",
     .worn2 = &View::Wheel_Front_Use, .worn2Picture = "Sketing_Dressup_Use_Wheel_Front_ (%d).png", .num = &View::Wheel_Num, .flag = &Wheel_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Wheel_Fly),   .copyPicture = "Sketing_Dressup_Panel_Wheel_ (%d).png",
     .target = at(586, 175), .trail = at(586, 175)},
};
// clang-format on

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    at(960, 451),     at(957, 373),     at(959, 299),     at(959, 225),     at(958, 149),      // 1..5
    hidden(960, 451), hidden(957, 373), hidden(959, 299), hidden(959, 225), hidden(958, 149),  // 6..10
};

constexpr Test kTouchOrder[] = {Test::Home, Test::More, Test::Categories, Test::Down, Test::Up, Test::Items};

constexpr Level<View> kLevel{
    .layout = kLayout,
    .buttonPicture = "Skatting_Dressup_btn_%d.png",
    .buttons = kButtons,
    .categories = kCategories,
    .slots = kSlots,
    .perPage = 5,
    .lockSlotBase = 0,
    .lockWait = window(20000, 20000),  // until the first category switch
    .upOnSwitch = hidden(940, 532),
    .marksOnSwitch = kTwoPagesMarksOnSwitch,
    .sidePanelIn = at(964, 290),
    .downIn = at(959, 51),
    .paging = {.move = 0.5f,
               .eased = true,
               .pages = 2,
               .stopAbove = 2,
               .upOnNext = eased(1, at(960, 530)),
               .downOnNext = eased(1, hidden(960, 114)),
               .downOnLast = {},
               .downOnPrev = eased(1, at(959, 51)),
               .upOnFirst = eased(1, hidden(960, 532)),
               .next = kTwoPagesNext,
               .prev = kTwoPagesPrev},
    .touchOrder = kTouchOrder,
    .praiseFirst = true,
    .toolComeRepeats = 2,  // three calls, at 1.2, 1.41 and 1.62 s
};

}  // namespace

const Level<View>& Skatting_DressUP_View::level() { return kLevel; }

bool Skatting_DressUP_View::init() {
    if (!set_up_scene()) return false;
    start_play();
    return true;
}

template class dressup::Dress_Up_Level<Skatting_DressUP_View>;
