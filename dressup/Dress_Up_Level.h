// Dress_Up_Level.h - the one mechanism of the three dress-up levels.
//
// A dress-up level is a character (or a skate) in the middle, a column of
// category buttons that slides in on the left and a paged item panel on the
// right. A category button fills the panel with its first page; Down and Up
// page through the ten items; touching an item flies a copy (or a makeup tool
// along a path) onto the character and swaps the worn picture when it lands.
// Odd items of a locked category carry a video mark: touching one asks the
// host activity for a reward video and unlocks the whole category at once.
//
// Each level class derives from Dress_Up_Level<itself> (through kit::Screen,
// which gives it its scene factory) and hands it one table,
// Level<View>, from its static level(): layout rows in creation order, the
// categories (each with what applying one of its items does), the slots and
// the paging moves of both directions. The tables name the level's own
// members through member pointers, so a level class declares exactly the
// members of its screen and the mechanism works on them. The mechanism's
// definitions are in Dress_Up_Level_Impl.h; each level's file includes them
// and instantiates the mechanism for itself.
//
//   places and rows    the kit's places and rows, the panel's slide, Button_Slide
//   categories         Category: pictures, members, flag; flight, sounds, burst
//   paging             Button_Move, Item_Run, Mark_Move, Page_Turn, Paging, the two-page turns
//   the level          Level
//   the mechanism      Dress_Up_Level: set-up, timers, touch, switch, paging, apply, unlock
#pragma once

#include "dressup/Dress_Up_Rules.h"
#include "kit/Screen_Kit.h"

#include <engine/engine.h>

#include <span>

namespace dressup {

constexpr int kItems = 10;  // items of every category, numbered 1..10
constexpr int kMarks = 3;   // lock marks of every category, numbered 1..3
constexpr int kBursts = 3;  // Blast_Particle 1..3
constexpr int kMaxCategories = 5;
constexpr int kMaxSlots = 10;

// ---------------------------------------------------------------- places and rows
// Places are the screens' kit's: fixed(x, y) for most nodes, hidden(x, y)
// beyond the right edge, design(x, y) for the home buttons, window(x, y)
// for the waiting place of the lock marks. The layout is a table of the
// kit's rows; a level's groups (category buttons, panel items, lock marks,
// bursts, flying copies) are group rows the mechanism makes from the
// category tables.
using kit::design;
using kit::fixed;
using kit::hidden;
using kit::Place;
using kit::window;

// The member pointers and names of a category's groups.
// Used inside a level's tables, where View names the level class.
#define DRESSUP_PANEL(m) .panel = &View::m, .panelName = #m
#define DRESSUP_LOCK(m) .lock = &View::m, .lockName = #m
#define DRESSUP_COPY(m) .copy = &View::m, .copyName = #m
#define DRESSUP_WORN(m) .worn = &View::m, .wornName = #m
#define DRESSUP_FLAG(var) .flag = &var, .flagName = #var

// The category panel's start: after 0.5 s it slides in to `To` over 0.5 s.
inline constexpr float kPanelSlideAfter = 0.5f, kPanelSlide = 0.5f;
template <class View, Place To>
void panel_slides_in(View&, eng::Node* n, const kit::Basis& b) {
    n->runAction(eng::act::seq(eng::act::delay(kPanelSlideAfter), eng::act::moveTo(kPanelSlide, b.place(To))));
}

// Category button c: placed at start, then delay, then a 0.2 s move to target.
struct Button_Slide {
    Place start;
    float delay;
    Place target;
};

// ---------------------------------------------------------------- categories
// One category: its panel items and lock marks, what it dresses, its unlock
// flag, and what applying one of its items does.
template <class View>
struct Category {
    eng::Sprite* (View::*panel)[kItems + 1] = nullptr;
    const char* panelName = nullptr;
    const char* panelPicture = nullptr;   // item n: format(panelPicture, n)
    eng::Sprite* (View::*lock)[kMarks + 1] = nullptr;
    const char* lockName = nullptr;
    eng::Sprite* View::*worn = nullptr;
    const char* wornName = nullptr;
    const char* wornPicture = nullptr;    // item n: format(wornPicture, n)
    eng::Sprite* View::*worn2 = nullptr;  // a second worn sprite that changes with the first
    const char* worn2Picture = nullptr;
    int View::*num = nullptr;             // the item last applied
    int* flag = nullptr;                  // the category's unlock flag
    const char* flagName = nullptr;       // its name, for the registry and the players
    // applying an item
    const char* sound = nullptr;
    float T = 0;                          // flight time: the worn picture changes then
    eng::Sprite* View::*copy = nullptr;   // the flying copy or tool; nullptr: nothing flies
    const char* copyName = nullptr;
    const char* copyPicture = nullptr;    // item n: format(copyPicture, n)
    Place target = {};                    // a straight flight ends here
    std::span<const Place> path = {};     // a tool's path, steps of 0.5 s, instead of the straight flight
    float vanish = 0;                     // a tool scales to 0 after this
    Place trail = {};                     // where the "doneParticles.plist" trail goes
    int burst = 0;                        // Blast_Particle index; 0: no burst
    Place burstAt = {};
    eng::Sprite* View::*burstAtWorn = nullptr;  // the burst goes to this worn sprite instead
};

// ---------------------------------------------------------------- paging
// What a paging button does: nothing, placed at once, or an eased slide after a delay.
struct Button_Move {
    enum Kind { None, Placed, Eased } kind = None;
    float delay = 0;
    Place to = {};
};
constexpr Button_Move placed(Place to) { return {Button_Move::Placed, 0, to}; }
constexpr Button_Move eased(float delay, Place to) { return {Button_Move::Eased, delay, to}; }

// Items first..last, each after the delay, to slots slot, slot + 1, ... in order.
struct Item_Run {
    int first = 0, last = 0;
    float delay = 0;
    int slot = 0;
};
// A lock mark, after the delay, to a slot and (then != 0) on to a second one.
struct Mark_Move {
    int mark = 0;
    float delay = 0;
    int slot = 0, then = 0;
};

// The moves that bring a page into view, by the new page number.
struct Page_Turn {
    int page = 0;
    Item_Run items[2];
    Mark_Move marks[kMarks];
};

struct Paging {
    float move;           // every move of a page turn takes this long ...
    bool eased;           // ... eased in (rate 1) or plain
    int pages;            // the last page; next_method stops once Page_Num is above it
    Button_Move upOnNext;    // next_method, first of all: Up_Btn into view
    Button_Move downOnNext;  // next_method with a category chosen, whatever the page
    Button_Move downOnLast;  // next_method turning to the last page: Down_Btn out of view
    Button_Move downOnPrev;  // prev_method, first of all: Down_Btn into view
    Button_Move upOnFirst;   // prev_method turning to page 1: Up_Btn out of view
    std::span<const Page_Turn> next, prev;
};

// Five items a page on two pages (levels 1 and 4). The outgoing page leaves
// after 0.5 s, the incoming one arrives after 1 s; the marks leave with their
// items and come back onto the odd items in view.
// clang-format off
inline constexpr Page_Turn kTwoPagesNext[] = {
    {.page = 2,
     .items = {{.first = 6, .last = 10, .delay = 1, .slot = 1}, {.first = 1, .last = 5, .delay = 0.5f, .slot = 6}},
     .marks = {{.mark = 1, .delay = 0.5f, .slot = 6, .then = 2}, {.mark = 2, .delay = 0.5f, .slot = 8, .then = 4},
               {.mark = 3, .delay = 0.5f, .slot = 10}}},
};
inline constexpr Page_Turn kTwoPagesPrev[] = {
    {.page = 1,
     .items = {{.first = 1, .last = 5, .delay = 1, .slot = 1}, {.first = 6, .last = 10, .delay = 0.5f, .slot = 6}},
     .marks = {{.mark = 1, .delay = 0.5f, .slot = 6, .then = 1}, {.mark = 2, .delay = 0.5f, .slot = 8, .then = 3},
               {.mark = 3, .delay = 0.5f, .slot = 10, .then = 5}}},
};
// clang-format on
// A category switch brings the marks onto items 1, 3 and 5.
inline constexpr Mark_Move kTwoPagesMarksOnSwitch[] = {{.mark = 1, .slot = 1}, {.mark = 2, .slot = 3}, {.mark = 3, .slot = 5}};

// The order of the independent tests of a touch.
enum class Test { More, Home, Categories, Down, Up, Items };

// ---------------------------------------------------------------- the level
template <class View>
struct Level {
    std::span<const kit::Row<View>> layout;    // creation order is draw order
    const char* buttonPicture;                 // category button c: format(buttonPicture, c)
    std::span<const Button_Slide> buttons;
    std::span<const Category<View>> categories;
    std::span<const Place> slots;              // slot 1 first; the visible ones, then the hidden ones
    int perPage;                               // items a page shows on slots 1..perPage
    int lockSlotBase;                          // set-up: mark j on slot lockSlotBase + j; 0: ...
    Place lockWait;                            // ... all marks wait here
    Place upOnSwitch;                          // a category switch puts Up_Btn out of view here
    std::span<const Mark_Move> marksOnSwitch;  // and brings these marks onto page 1
    Place sidePanelIn, downIn;                 // tool_change
    Paging paging;
    std::span<const Test> touchOrder;
    bool praiseFirst;                          // texture_change: the praise before "item1.mp3"
    unsigned toolComeRepeats;                  // Sound_Tool_Come: repeats + 1 calls
};

// ---------------------------------------------------------------- the mechanism
template <class View>
class Dress_Up_Level : public eng::Layer {
public:
    // Timer call-backs; each takes the elapsed time and ignores it.
    void tool_come(float);         // "whoosh.mp3" while the buttons arrive
    void Sound_Tool_Come(float);   // "item_back_to_place.mp3", once per arriving button
    void GetFree_Checker(float);   // every 0.1 s: the marks of unlocked categories hidden
    void tool_change(float);       // the side panel and Down_Btn slide in
    void touch_true(float);        // input back after a category switch
    void next_method(float);       // the next page
    void prev_method(float);       // the previous page
    void particle_complete(float); // the burst of the chosen category
    void texture_change(float);    // the flight has landed: praise, sound, input, worn picture
    void Sound_Appreciation(float);
    void Get_Free_Video();         // a reward video asked of the host activity

    // The level's rules, from its tables, for the registry and the players.
    static const Level_Rules& rules();

    bool onTouchBegan(const eng::Touch& t) override;
    void onKeyReleased(eng::KeyCode key) override;

    // The group rows of a level's layout, made from its category tables:
    // panel items and lock marks item (mark) outer, categories inner.
    static void Category_Buttons(View& v, const kit::Basis& b);
    static void Panel_Items(View& v, const kit::Basis& b);
    static void Lock_Marks(View& v, const kit::Basis& b);
    static void Bursts(View& v, const kit::Basis& b);
    static void Flying_Copies(View& v, const kit::Basis& b);

    eng::Size Win_Size;
    float Scale_X = 0, Scale_Y = 0;
    int Category_Num = 0;  // 0: none chosen yet
    int Page_Num = 0;
    eng::Vec2 Slot_Pos[kMaxSlots + 1] = {};  // indexed from 1

    eng::Sprite* Bg = nullptr;
    eng::Sprite* Category_Panel = nullptr;
    eng::Sprite* Category_Btn[kMaxCategories + 1] = {};
    eng::Sprite* Side_Panel = nullptr;
    eng::Sprite* Down_Btn = nullptr;
    eng::Sprite* Up_Btn = nullptr;
    eng::Sprite* Home_Btn = nullptr;
    eng::Sprite* More_Btn = nullptr;
    eng::ParticleSystem* Blast_Particle[kBursts + 1] = {};

protected:
    // Set-up steps 1 to 5: the box ad hidden, the back key, the window and
    // scales, the layout, the slots and the lock marks. False when the
    // engine's own layer set-up fails.
    bool set_up_scene();
    // The rest of the set-up: tool_come, GetFree_Checker, the touch listener,
    // Sound_Tool_Come. A level starts its own first timers between the two.
    void start_play();

private:
    View& self() { return static_cast<View&>(*this); }
    static int categories() { return static_cast<int>(View::level().categories.size()); }
    eng::Sprite* panel(int c, int n) { return (self().*View::level().categories[c - 1].panel)[n]; }
    eng::Sprite* lock(int c, int j) { return (self().*View::level().categories[c - 1].lock)[j]; }
    bool chosen() const { return Category_Num >= 1 && Category_Num <= categories(); }

    eng::Vec2 place(Place p) const { return basis_.place(p); }
    void switch_category(int c);
    void scan_items(eng::Vec2 p);
    void unlock(int c);
    void apply_item(int c, int n);
    void turn_page(std::span<const Page_Turn> turns, int page);
    void page_move(eng::Node* n, float delay, int slot, int then);
    void move_button(eng::Sprite* btn, const Button_Move& m);

    kit::Basis basis_;
};

}  // namespace dressup
