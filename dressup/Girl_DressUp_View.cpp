// Girl_DressUp_View.cpp - level 2, the girl dress-up, as data for the
// dress-up mechanism (Dress_Up_Level), plus its one step of its own.
//
//   layout        the 93 nodes in creation order (draw order)
//   categories    pictures, worn sprites, unlock flags; sound, T, flight target, trail, burst
//   slots, pages  three items a page on four pages; plain 1 s moves, buttons placed at once
//   init          the set-up, with Object_pos first among the timers
//   Object_pos    the first items wait on slot 5
#include "dressup/Girl_DressUp_View.h"

#include "dressup/Dress_Up_Level_Impl.h"
#include "kit/Unlock_Flags.h"

namespace {

using namespace dressup;
using View = Girl_DressUp_View;

// ---------------------------------------------------------------- layout
using Base = Dress_Up_Level<View>;

// The eyes blink for the life of the level.
void eyes_blink(View&, eng::Node* n, const kit::Basis&) { n->runAction(kit::blinking()); }

constexpr auto kFixed = kit::fixedScale(), kDesign = kit::designScale();
constexpr auto kShown = kit::Seen::Shown, kHidden = kit::Seen::Hidden;

// clang-format off
constexpr kit::Row<View> kLayout[] = {
//   member                       picture                                   parent   z  place             scale    seen     start
    {KIT_MEMBER(Bg),             "Dress_button_Bg.png",                   nullptr, 0, fixed(512, 384),  kFixed},
    {KIT_MEMBER(Girl),           "Girl_Ch.png",                           nullptr, 0, fixed(508, 349),  kFixed},
    {KIT_MEMBER(Eye_Blink),      "Eye_Blink.png",                         nullptr, 0, fixed(508, 349),  kFixed,  kHidden, eyes_blink},
    {KIT_MEMBER(Dress_Use),      "Girl_dressup_view_Dress_Use_ (1).png",  nullptr, 0, fixed(508, 348),  kFixed},
    {KIT_MEMBER(Gloves_Use),     "Girl_dressup_view_Gloves_Use_ (1).png", nullptr, 0, fixed(508, 348),  kFixed},
    {KIT_MEMBER(Hair_Use),       "Girl_dressup_view_Hair_Use_ (1).png",   nullptr, 0, fixed(508, 348),  kFixed},
    {KIT_MEMBER(Helmet_Use),     "Girl_dressup_view_Helmet_Use_ (1).png", nullptr, 0, fixed(508, 348),  kFixed},
    {KIT_MEMBER(Locket_Use),     "Girl_dressup_view_Locket_Use_ (1).png", nullptr, 0, fixed(508, 348),  kFixed},
    {KIT_MEMBER(Shoes),          "Shoes.png",                             nullptr, 0, fixed(508, 348),  kFixed},
    {KIT_MEMBER(Category_Panel), "Dress_button_Panel.png",                nullptr, 0, fixed(-90, 370),  kFixed,  kShown,  panel_slides_in<View, fixed(90, 370)>},
    {.group = Base::Category_Buttons},
    {KIT_MEMBER(Side_Panel),     "Dress_button_SidePanel.png",            nullptr, 0, hidden(940, 370), kFixed},
    {KIT_MEMBER(Down_Btn),       "Dress_button_Down.png",                 nullptr, 0, hidden(940, 118), kFixed},
    {KIT_MEMBER(Up_Btn),         "Dress_button_Up.png",                   nullptr, 0, hidden(940, 632), kFixed},
    {KIT_MEMBER(Home_Btn),       "Level_Sc.png",                          nullptr, 0, design(104, 106), kDesign},
    {KIT_MEMBER(More_Btn),       "More_Button_skate.png",                 nullptr, 0, design(220, 106), kDesign},
    {.group = Base::Panel_Items},
    {.group = Base::Lock_Marks},
    {.group = Base::Bursts},
    {.group = Base::Flying_Copies},
};
// clang-format on

constexpr Button_Slide kButtons[] = {
    // start          delay  target
    {fixed(-90, 524), 1.0f, fixed(92, 524)},
    {fixed(-92, 448), 1.2f, fixed(92, 448)},
    {fixed(-92, 369), 1.4f, fixed(85, 369)},
    {fixed(-88, 296), 1.6f, fixed(88, 296)},
    {fixed(-93, 216), 1.8f, fixed(93, 216)},
};

// ---------------------------------------------------------------- categories
constexpr Place kWorn = fixed(508, 348);  // where the trails and bursts go

// clang-format off
constexpr Category<View> kCategories[] = {
    {DRESSUP_PANEL(Dress_Panel),  .panelPicture = "Girl_dressup_view_Dress_Panel_ (%d).png",  DRESSUP_LOCK(Dress_Lock),
     DRESSUP_WORN(Dress_Use),  .wornPicture = "Girl_dressup_view_Dress_Use_ (%d).png",  .num = &View::Dress_Num,  DRESSUP_FLAG(Dress_GetFree_Var),
     .sound = "item_selection_1.mp3", .T = 0.7f, DRESSUP_COPY(Dress_Fly),  .copyPicture = "Girl_dressup_view_Dress_Panel_ (%d).png",
     .target = kWorn,        .trail = kWorn, .burst = 1, .burstAt = kWorn},
    {DRESSUP_PANEL(Gloves_Panel), .panelPicture = "Girl_dressup_view_Gloves_Panel_ (%d).png", DRESSUP_LOCK(Gloves_Lock),
     DRESSUP_WORN(Gloves_Use), .wornPicture = "Girl_dressup_view_Gloves_Use_ (%d).png", .num = &View::Gloves_Num, DRESSUP_FLAG(Gloves_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.5f, DRESSUP_COPY(Gloves_Fly), .copyPicture = "Girl_dressup_view_Gloves_Panel_ (%d).png",
     .target = kWorn,        .trail = kWorn, .burst = 2, .burstAt = kWorn},
    {DRESSUP_PANEL(Hair_Panel),   .panelPicture = "Girl_dressup_view_Hair_Panel_ (%d).png",   DRESSUP_LOCK(Hair_Lock),
     DRESSUP_WORN(Hair_Use),   .wornPicture = "Girl_dressup_view_Hair_Use_ (%d).png",   .num = &View::Hair_Num,   DRESSUP_FLAG(Hair_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Hair_Fly),   .copyPicture = "Girl_dressup_view_Hair_Panel_ (%d).png",
     .target = fixed(493, 585), .trail = kWorn, .burst = 3, .burstAt = kWorn},
    {DRESSUP_PANEL(Helmet_Panel), .panelPicture = "Girl_dressup_view_Helmet_Panel_ (%d).png", DRESSUP_LOCK(Helmet_Lock),
     DRESSUP_WORN(Helmet_Use), .wornPicture = "Girl_dressup_view_Helmet_Use_ (%d).png", .num = &View::Helmet_Num, DRESSUP_FLAG(Helmet_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Helmet_Fly), .copyPicture = "Girl_dressup_view_Helmet_Panel_ (%d).png",
     .target = fixed(506, 643), .trail = kWorn},
    {DRESSUP_PANEL(Locket_Panel), .panelPicture = "Girl_dressup_view_Locket_Panel_ (%d).png", DRESSUP_LOCK(Locket_Lock),
     DRESSUP_WORN(Locket_Use), .wornPicture = "Girl_dressup_view_Locket_Use_ (%d).png", .num = &View::Locket_Num, DRESSUP_FLAG(Necklace_GetFree_Var),
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Locket_Fly), .copyPicture = "Girl_dressup_view_Locket_Panel_ (%d).png",
     .target = fixed(501, 507), .trail = kWorn},
};
// clang-format on

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    fixed(938, 500),     fixed(938, 370),     fixed(938, 240),      // 1..3 on the panel, top to bottom
    hidden(938, 500), hidden(938, 370), hidden(938, 240),  // 4..6 beyond the right edge
};

constexpr Mark_Move kMarksOnSwitch[] = {{.mark = 1, .slot = 1}, {.mark = 3, .slot = 3}};

// Every move at once: items first..last to slot, slot + 1, ...; the marks onto
// the odd items in view, the others to the hidden slots.
// clang-format off
constexpr Page_Turn kNext[] = {
    {.page = 2, .items = {{.first = 4, .last = 6, .slot = 1}, {.first = 1, .last = 3, .slot = 4}},
                .marks = {{.mark = 1, .slot = 4}, {.mark = 3, .slot = 6}, {.mark = 2, .slot = 2}}},
    {.page = 3, .items = {{.first = 7, .last = 9, .slot = 1}, {.first = 4, .last = 6, .slot = 4}},
                .marks = {{.mark = 2, .slot = 4}, {.mark = 1, .slot = 1}, {.mark = 3, .slot = 3}}},
    {.page = 4, .items = {{.first = 10, .last = 10, .slot = 1}, {.first = 7, .last = 9, .slot = 4}},
                .marks = {{.mark = 1, .slot = 4}, {.mark = 3, .slot = 5}}},
};
constexpr Page_Turn kPrev[] = {
    {.page = 3, .items = {{.first = 7, .last = 9, .slot = 1}, {.first = 10, .last = 10, .slot = 4}},
                .marks = {{.mark = 1, .slot = 1}, {.mark = 3, .slot = 3}, {.mark = 2, .slot = 4}}},
    {.page = 2, .items = {{.first = 4, .last = 6, .slot = 1}, {.first = 7, .last = 9, .slot = 4}},
                .marks = {{.mark = 1, .slot = 4}, {.mark = 3, .slot = 6}, {.mark = 2, .slot = 2}}},
    {.page = 1, .items = {{.first = 1, .last = 3, .slot = 1}, {.first = 4, .last = 6, .slot = 4}},
                .marks = {{.mark = 1, .slot = 1}, {.mark = 3, .slot = 3}, {.mark = 2, .slot = 4}}},
};
// clang-format on

constexpr Test kTouchOrder[] = {Test::More, Test::Home, Test::Categories, Test::Down, Test::Up, Test::Items};

constexpr Level<View> kLevel{
    .layout = kLayout,
    .buttonPicture = "Dress_button_%d.png",
    .buttons = kButtons,
    .categories = kCategories,
    .slots = kSlots,
    .perPage = 3,
    .lockSlotBase = 3,  // mark j waits on slot 3 + j
    .lockWait = {},
    .upOnSwitch = hidden(940, 632),
    .marksOnSwitch = kMarksOnSwitch,
    .sidePanelIn = fixed(940, 370),
    .downIn = fixed(940, 118),
    .paging = {.move = 1,
               .eased = false,
               .pages = 4,
               .upOnNext = placed(fixed(940, 632)),
               .downOnNext = {},
               .downOnLast = placed(hidden(940, 118)),
               .downOnPrev = placed(fixed(940, 118)),
               .upOnFirst = placed(hidden(940, 632)),
               .next = kNext,
               .prev = kPrev},
    .touchOrder = kTouchOrder,
    .praiseFirst = false,
    .toolComeRepeats = 4,  // five calls, 1.2 s to 2.04 s
};

// ---------------------------------------------------------------- Object_pos
constexpr float kObjectPosAfter = 0.1f;
constexpr int kWaitSlot = 5;
constexpr int kWaitingCategories = 3;  // categories 1..3 place their first page

}  // namespace

const Level<View>& Girl_DressUp_View::level() { return kLevel; }

// ---------------------------------------------------------------- init
bool Girl_DressUp_View::init() {
    if (!set_up_scene()) return false;
    scheduleOnce(ENG_TIMER(Object_pos), kObjectPosAfter);
    start_play();
    return true;
}

// ---------------------------------------------------------------- Object_pos
// At 0.1 s no category is chosen yet, so the first three items of categories
// 1..3 wait on the hidden slot 5.
void Girl_DressUp_View::Object_pos(float) {
    if (Category_Num == 0) {
        for (int c = 1; c <= kWaitingCategories; ++c)
            for (int n = 1; n <= kLevel.perPage; ++n) (this->*kCategories[c - 1].panel)[n]->setPosition(Slot_Pos[kWaitSlot]);
        return;
    }
    if (Category_Num <= kWaitingCategories)
        for (int n = 1; n <= kLevel.perPage; ++n) (this->*kCategories[Category_Num - 1].panel)[n]->setPosition(Slot_Pos[n]);
    scheduleOnce(ENG_TIMER(tool_change), kToolChangeAfter);
}

template class dressup::Dress_Up_Level<Girl_DressUp_View>;
