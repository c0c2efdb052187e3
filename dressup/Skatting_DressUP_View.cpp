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
#include "kit/Unlock_Flags.h"

namespace {

using namespace dressup;
using View = Skatting_DressUP_View;

// ---------------------------------------------------------------- layout
using Base = Dress_Up_Level<View>;
// Place helper and scale go in pairs in the table below: rows placed with fixed() or hidden() use
// this scale, while Home_Btn, placed with design(), takes kit::designScale(). Change both together
// when a row moves from one kind of place to the other.
constexpr auto kFixed = kit::fixedScale();
// Needed by the Category_Panel row alone. Row values are positional, so the seen column has to be
// filled before the start column can name panel_slides_in; the other rows stop earlier and keep
// the defaults of both.
constexpr auto kShown = kit::Seen::Shown;

// clang-format off
constexpr kit::Row<View> kLayout[] = {
//   member                        picture                                      parent   z  place             scale                seen    start
    {KIT_MEMBER(Bg),              "Skatting_Dressip_Bg.png",                   nullptr, 0, fixed(512, 384),  kFixed},
    {KIT_MEMBER(Home_Btn),        "Level_Sc.png",                              nullptr, 0, design(61, 548),  kit::designScale()},
    {KIT_MEMBER(Wheel_Back_Use),  "Sketing_Dressup_Use_Wheel_Back_ (1).png",   nullptr, 0, fixed(507, 338),  kFixed},
    {KIT_MEMBER(Shoes_Use),       "Sketing_Dressup_Use_Color_Shoes_ (1).png",  nullptr, 0, fixed(507, 338),  kFixed},
    {KIT_MEMBER(Lace_Use),        "Sketing_Dressup_Use_Less_ (1).png",         nullptr, 0, fixed(507, 338),  kFixed},
    {KIT_MEMBER(Sticker_Use),     "Sketing_Dressup_Use_Sticker_ (1).png",      nullptr, 0, fixed(507, 338),  kFixed},
    {KIT_MEMBER(Wheel_Front_Use), "Sketing_Dressup_Use_Wheel_Front_ (1).png",  nullptr, 0, fixed(507, 338),  kFixed},
    {KIT_MEMBER(Category_Panel),  "Skatting_Dressup_Panel_use.png",            nullptr, 0, fixed(-90, 271),  kFixed,              kShown, panel_slides_in<View, fixed(62, 271)>},
    {.group = Base::Category_Buttons},
    {KIT_MEMBER(Side_Panel),      "Skatting_Dressup_Side panel.png",           nullptr, 0, hidden(940, 355), kFixed},
    {KIT_MEMBER(Down_Btn),        "Skatting_Dressup_Side_down.png",            nullptr, 0, hidden(940, 51),  kFixed},
    {KIT_MEMBER(Up_Btn),          "Skatting_Dressup_Side_Up.png",              nullptr, 0, hidden(940, 532), kFixed},
    {KIT_MEMBER(More_Btn),        "More_Button_skate.png",                     nullptr, 0, fixed(202, 54),   kFixed},
    {.group = Base::Panel_Items},
    {.group = Base::Lock_Marks},
    {.group = Base::Bursts},
    {.group = Base::Flying_Copies},
};
// clang-format on

constexpr Button_Slide kButtons[] = {
    // start          delay  target
    {fixed(-90, 491), 1.0f, fixed(62, 410)},
    {fixed(-92, 353), 1.2f, fixed(62, 320)},
    {fixed(-92, 220), 1.4f, fixed(62, 231)},
    {fixed(-85, 346), 1.6f, fixed(62, 139)},
};

// ---------------------------------------------------------------- categories
// Copies and trails end at each category's own target; the bursts go to a
// worn sprite, which stands at the worn position (507, 338). The wheels
// change both wheel sprites.
// clang-format off
constexpr Category<View> kCategories[] = {
    {DRESSUP_PANEL(Shoes_Panel),   .panelPicture = "Sketing_Dressup_Panel_Color_Shoes_ (%d).png", DRESSUP_LOCK(Shoes_Lock),
     DRESSUP_WORN(Shoes_Use),   .wornPicture = "Sketing_Dressup_Use_Color_Shoes_ (%d).png", .num = &View::Shoes_Num,   DRESSUP_FLAG(Skatiing_GetFree_Var),
     .sound = "item_selection_1.mp3", .T = 0.7f, DRESSUP_COPY(Shoes_Fly),   .copyPicture = "Sketing_Dressup_Panel_Color_Shoes_ (%d).png",
     .target = fixed(441, 379), .trail = fixed(441, 379), .burst = 1, .burstAtWorn = &View::Lace_Use},
    {DRESSUP_PANEL(Lace_Panel),    .panelPicture = "Sketing_Dressup_Panel_Less_ (%d).png",        DRESSUP_LOCK(Lace_Lock),
     DRESSUP_WORN(Lace_Use),    .wornPicture = "Sketing_Dressup_Use_Less_ (%d).png",        .num = &View::Lace_Num,    DRESSUP_FLAG(Lace_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Lace_Fly),    .copyPicture = "Sketing_Dressup_Panel_Less_ (%d).png",
     .target = fixed(496, 460), .trail = fixed(496, 460), .burst = 2, .burstAtWorn = &View::Shoes_Use},
    {DRESSUP_PANEL(Sticker_Panel), .panelPicture = "Sketing_Dressup_Panel_Sticker_ (%d).png",     DRESSUP_LOCK(Sticker_Lock),
     DRESSUP_WORN(Sticker_Use), .wornPicture = "Sketing_Dressup_Use_Sticker_ (%d).png",     .num = &View::Sticker_Num, DRESSUP_FLAG(Sticker_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Sticker_Fly), .copyPicture = "Sketing_Dressup_Panel_Sticker_ (%d).png",
     .target = fixed(365, 414), .trail = fixed(365, 414), .burst = 3, .burstAtWorn = &View::Sticker_Use},
    {DRESSUP_PANEL(Wheel_Panel),   .panelPicture = "Sketing_Dressup_Panel_Wheel_ (%d).png",       DRESSUP_LOCK(Wheel_Lock),
     DRESSUP_WORN(Wheel_Back_Use), .wornPicture = "Sketing_Dressup_Use_Wheel_Back_ (%d).png",
     .worn2 = &View::Wheel_Front_Use, .worn2Picture = "Sketing_Dressup_Use_Wheel_Front_ (%d).png", .num = &View::Wheel_Num, DRESSUP_FLAG(Wheel_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Wheel_Fly),   .copyPicture = "Sketing_Dressup_Panel_Wheel_ (%d).png",
     .target = fixed(586, 175), .trail = fixed(586, 175)},
};
// clang-format on

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    fixed(960, 451),     fixed(957, 373),     fixed(959, 299),     fixed(959, 225),     fixed(958, 149),      // 1..5
    hidden(960, 451), hidden(957, 373), hidden(959, 299), hidden(959, 225), hidden(958, 149),  // 6..10
};

// Order is part of the data. Home stands before More here, while the makeup level lists More
// first, so the two levels can't share one array.
constexpr Test kTouchOrder[] = {Test::Home, Test::More, Test::Categories, Test::Down, Test::Up, Test::Items};

// The numbers here depend on the tables above. kSlots holds perPage x pages = 5 x 2 = 10 places,
// and slot 6 is slot 1's point (960, 451) again, but hidden, so both pages use the same column.
// upOnSwitch repeats Up_Btn's place in kLayout, and downOnPrev returns to downIn, (959, 51);
// change each pair together. With two pages, a step forward always lands on the last one, so
// downOnNext itself ends hidden and downOnLast stays empty. A third page would need new slots and
// different button moves. The initializers must keep the order in which Level declares its fields.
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
    .sidePanelIn = fixed(964, 290),
    .downIn = fixed(959, 51),
    .paging = {.move = 0.5f,
               .eased = true,
               .pages = 2,
               .upOnNext = eased(1, fixed(960, 530)),
               .downOnNext = eased(1, hidden(960, 114)),
               .downOnLast = {},
               .downOnPrev = eased(1, fixed(959, 51)),
               .upOnFirst = eased(1, hidden(960, 532)),
               .next = kTwoPagesNext,
               .prev = kTwoPagesPrev},
    .touchOrder = kTouchOrder,
    .praiseFirst = true,
    .toolComeRepeats = 2,  // three calls, at 1.2, 1.41 and 1.62 s
};

}  // namespace

// kLevel is private to this source file, and this reference is the way to it from outside. It is
// constant and lives as long as the program, so all screens of this class share it; what changes
// during play, such as Shoes_Num, belongs in the object.
const Level<View>& Skatting_DressUP_View::level() { return kLevel; }

// Follows the contract of createWithInit in base.h: on false the new object is deleted and the
// caller gets null, on true it goes to the autorelease pool.
bool Skatting_DressUP_View::init() {
    // Leaves before start_play, so play never begins on a scene whose set-up failed.
    if (!set_up_scene()) return false;
    // Has to come second: the sprite pointers are null in a new object, and play may start only
    // once set-up has reported success.
    start_play();
    // After createWithInit the pool holds the only reference it accounts for, so a parent or the
    // director must retain the screen before the frame's drain.
    return true;
}

// Compiles the mechanism's member functions for this view here, where Dress_Up_Level_Impl.h is
// included; the view's header brings in only Dress_Up_Level.h. It must appear once in the program,
// and outside the unnamed namespace, because the template belongs to dressup. Each new level needs
// such a line of its own.
template class dressup::Dress_Up_Level<Skatting_DressUP_View>;
