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
#include "dressup/Unlock_Flags.h"

namespace {

using namespace dressup;
using View = Girl_DressUp_View;

// ---------------------------------------------------------------- layout
constexpr Layout_Row<View> kLayout[] = {
    {DRESSUP_SPRITE(Bg),             "Dress_button_Bg.png",                  at(512, 384)},
    {DRESSUP_SPRITE(Girl),           "Girl_Ch.png",                          at(508, 349)},
    {DRESSUP_SPRITE(Eye_Blink),      "Eye_Blink.png",                        at(508, 349), Scaling::Fixed, blink(2, 0.5f)},
    {DRESSUP_SPRITE(Dress_Use),      "Girl_dressup_view_Dress_Use_ (1).png",  at(508, 348)},
    {DRESSUP_SPRITE(Gloves_Use),     "Girl_dressup_view_Gloves_Use_ (1).png", at(508, 348)},
    {DRESSUP_SPRITE(Hair_Use),       "Girl_dressup_view_Hair_Use_ (1).png",   at(508, 348)},
    {DRESSUP_SPRITE(Helmet_Use),     "Girl_dressup_view_Helmet_Use_ (1).png", at(508, 348)},
    {DRESSUP_SPRITE(Locket_Use),     "Girl_dressup_view_Locket_Use_ (1).png", at(508, 348)},
    {DRESSUP_SPRITE(Shoes),          "Shoes.png",                            at(508, 348)},
    {DRESSUP_SPRITE(Category_Panel), "Dress_button_Panel.png",               at(-90, 370), Scaling::Fixed, slide(0.5f, 0.5f, at(90, 370))},
    {Row::Category_Buttons},
    {DRESSUP_SPRITE(Side_Panel),     "Dress_button_SidePanel.png",           hidden(940, 370)},
    {DRESSUP_SPRITE(Down_Btn),       "Dress_button_Down.png",                hidden(940, 118)},
    {DRESSUP_SPRITE(Up_Btn),         "Dress_button_Up.png",                  hidden(940, 632)},
    {DRESSUP_SPRITE(Home_Btn),       "Level_Sc.png",                         design(104, 106), Scaling::Design},
    {DRESSUP_SPRITE(More_Btn),       "More_Button_skate.png",                design(220, 106), Scaling::Design},
    {Row::Panel_Items},
    {Row::Lock_Marks},
    {Row::Bursts},
    {Row::Flying_Copies},
};

constexpr Button_Slide kButtons[] = {
    // start          delay  target
    {at(-90, 524), 1.0f, at(92, 524)},
    {at(-92, 448), 1.2f, at(92, 448)},
    {at(-92, 369), 1.4f, at(85, 369)},
    {at(-88, 296), 1.6f, at(88, 296)},
    {at(-93, 216), 1.8f, at(93, 216)},
};

// ---------------------------------------------------------------- categories
constexpr Place kWorn = at(508, 348);  // where the trails and bursts go

// clang-format off
constexpr Category<View> kCategories[] = {
    {DRESSUP_PANEL(Dress_Panel),  .panelPicture = "Girl_dressup_view_Dress_Panel_ (%d).png",  DRESSUP_LOCK(Dress_Lock),
     .worn = &View::Dress_Use,  .wornPicture = "Girl_dressup_view_Dress_Use_ (%d).png",  .num = &View::Dress_Num,  .flag = &Dress_GetFree_Var,
     .sound = "item_selection_1.mp3", .T = 0.7f, DRESSUP_COPY(Dress_Fly),  .copyPicture = "Girl_dressup_view_Dress_Panel_ (%d).png",
     .target = kWorn,        .trail = kWorn, .burst = 1, .burstAt = kWorn},
    {DRESSUP_PANEL(Gloves_Panel), .panelPicture = "Girl_dressup_view_Gloves_Panel_ (%d).png", DRESSUP_LOCK(Gloves_Lock),
     .worn = &View::Gloves_Use, .wornPicture = "Girl_dressup_view_Gloves_Use_ (%d).png", .num = &View::Gloves_Num, .flag = &Gloves_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.5f, DRESSUP_COPY(Gloves_Fly), .copyPicture = "Girl_dressup_view_Gloves_Panel_ (%d).png",
     .target = kWorn,        .trail = kWorn, .burst = 2, .burstAt = kWorn},
    {DRESSUP_PANEL(Hair_Panel),   .panelPicture = "Girl_dressup_view_Hair_Panel_ (%d).png",   DRESSUP_LOCK(Hair_Lock),
     .worn = &View::Hair_Use,   .wornPicture = "Girl_dressup_view_Hair_Use_ (%d).png",   .num = &View::Hair_Num,   .flag = &Hair_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Hair_Fly),   .copyPicture = "Girl_dressup_view_Hair_Panel_ (%d).png",
     .target = at(493, 585), .trail = kWorn, .burst = 3, .burstAt = kWorn},
    {DRESSUP_PANEL(Helmet_Panel), .panelPicture = "Girl_dressup_view_Helmet_Panel_ (%d).png", DRESSUP_LOCK(Helmet_Lock),
     .worn = &View::Helmet_Use, .wornPicture = "Girl_dressup_view_Helmet_Use_ (%d).png", .num = &View::Helmet_Num, .flag = &Helmet_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Helmet_Fly), .copyPicture = "Girl_dressup_view_Helmet_Panel_ (%d).png",
     .target = at(506, 643), .trail = kWorn},
    {DRESSUP_PANEL(Locket_Panel), .panelPicture = "Girl_dressup_view_Locket_Panel_ (%d).png", DRESSUP_LOCK(Locket_Lock),
     .worn = &View::Locket_Use, .wornPicture = "Girl_dressup_view_Locket_Use_ (%d).png", .num = &View::Locket_Num, .flag = &Necklace_GetFree_Var,
     .sound = "item_selection_3.mp3", .T = 0.7f, DRESSUP_COPY(Locket_Fly), .copyPicture = "Girl_dressup_view_Locket_Panel_ (%d).png",
     .target = at(501, 507), .trail = kWorn},
};
// clang-format on

// ---------------------------------------------------------------- slots and pages
constexpr Place kSlots[] = {
    at(938, 500),     at(938, 370),     at(938, 240),      // 1..3 on the panel, top to bottom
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
    .sidePanelIn = at(940, 370),
    .downIn = at(940, 118),
    .paging = {.move = 1,
               .eased = false,
               .pages = 4,
               .stopAbove = 4,
               .upOnNext = placed(at(940, 632)),
               .downOnNext = {},
               .downOnLast = placed(hidden(940, 118)),
               .downOnPrev = placed(at(940, 118)),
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
