// Dress_Up_Level_Impl.h - the dress-up mechanism, in the order a level plays.
// A level's own file includes this once and instantiates the mechanism for
// itself (template class dressup::Dress_Up_Level<View>;).
//
//   set-up          box ad, back key, scales, the layout table, slots, marks; the timers
//   opening         tool_come, Sound_Tool_Come; GetFree_Checker polls the unlock flags
//   touch           the level's tests in its order, each independent; the back key
//   category switch page 1 of the new category; input paused for 0.5 s; tool_change
//   paging          next_method / prev_method through the level's page turns
//   apply           trail, flying copy or tool, then particle_complete and texture_change
//   unlock          Get_Free_Video, and the category's flag set at once
#pragma once

#include "dressup/Dress_Up_Level.h"

#include "kit/AdBridge.h"
#include "kit/Unlock_Flags.h"
#include "menus/Exit_PopUp_Ad_View.h"

#include <utility>
#include <vector>

namespace dressup {

// What the three levels share.
inline constexpr Place kPanelWait = fixed(2000, 632);      // panel items before the first switch
inline constexpr Place kGather = hidden(938, 376);      // every item and mark leaves here on a switch
inline constexpr Place kCopyStart = fixed(258, 479);       // the flying copies wait here at scale 0
inline constexpr float kButtonSlide = 0.2f;             // a category button's move in
inline constexpr float kToolCome = 1.3f;
inline constexpr float kToolSoundEvery = 0.21f, kToolSoundFrom = 1.2f;
inline constexpr float kCheckEvery = 0.1f;              // GetFree_Checker
inline constexpr float kSwitchPause = 0.5f;             // input held after a category switch
inline constexpr float kGatherTime = 0.1f;
inline constexpr float kToolChangeAfter = 0.1f;
inline constexpr float kArrive = 0.5f, kSlideIn = 0.5f; // page 1 arrives after 0.5 s, over 0.5 s; buttons slide 0.5 s
inline constexpr float kEaseRate = 1;
inline constexpr float kPagingAfter = 0.1f;             // next_method / prev_method after the touch
inline constexpr float kTrailTime = 1;
inline constexpr float kToolStep = 0.5f;                // each step of a tool's path, and its growth
inline constexpr float kShrink = 0.01f;

inline constexpr const char* kWhoosh = "whoosh.mp3";
inline constexpr const char* kBackToPlace = "item_back_to_place.mp3";
inline constexpr const char* kLanded = "item1.mp3";
inline constexpr const char* kLockPicture = "video-ad-btn.png";
inline constexpr const char* kTrail = "doneParticles.plist";
inline constexpr const char* kBurst = "puzzleExplosion.plist";

inline eng::ActionPtr easedMove(float time, eng::Vec2 to) { return eng::act::easeIn(eng::act::moveTo(time, to), kEaseRate); }

// Moves on one node add up, so an item still on its way when the next switch
// or page turn comes would land off its new place (a category switched 0.6 s
// after another leaves the old items at the panel's edge). A new move of an
// item, a mark, a flying copy or a paging arrow therefore starts from where
// the node stands.
inline void restart(eng::Node* n, eng::ActionPtr move) {
    n->stopAllActions();
    n->runAction(std::move(move));
}

// ============================================================== set-up
template <class View>
bool Dress_Up_Level<View>::set_up_scene() {
    if (!eng::Layer::init()) return false;
    const Level<View>& L = View::level();

    AdBridge::Hide_BoxAD();
    enableBackKey();

    basis_ = kit::Basis::read();
    Win_Size = basis_.win;
    Scale_X = basis_.Scale_X;
    Scale_Y = basis_.Scale_Y;
    Page_Num = 1;

    kit::build<View>(self(), L.layout, basis_);

    for (size_t k = 0; k < L.slots.size() && k < kMaxSlots; ++k) Slot_Pos[k + 1] = place(L.slots[k]);
    if (L.lockSlotBase > 0)
        for (int j = 1; j <= kMarks; ++j)
            for (int c = 1; c <= categories(); ++c) lock(c, j)->setPosition(Slot_Pos[L.lockSlotBase + j]);
    return true;
}

// ---- the rules, from the tables
template <class View>
const Level_Rules& Dress_Up_Level<View>::rules() {
    static const Level_Rules r = [] {
        const Level<View>& L = View::level();
        Level_Rules out;
        out.pages = L.paging.pages;
        for (const Category<View>& c : L.categories)
            out.categories.push_back({c.panelName, c.wornName, c.flagName, c.flag, c.T});
        out.state = [](const eng::Node* layer, int& page, std::vector<int>& applied) {
            auto* v = dynamic_cast<const View*>(layer);
            if (!v) return false;
            page = v->Page_Num;
            applied.clear();
            for (const Category<View>& c : View::level().categories) applied.push_back(v->*c.num);
            return true;
        };
        return out;
    }();
    return r;
}

// ---- the group rows
template <class View>
void Dress_Up_Level<View>::Category_Buttons(View& v, const kit::Basis& b) {
    using namespace eng::act;
    const Level<View>& L = View::level();
    for (int c = 1; c <= categories() && c <= static_cast<int>(L.buttons.size()); ++c) {
        const Button_Slide& s = L.buttons[c - 1];
        v.Category_Btn[c] = kit::sprite(&v, kit::indexed("Category_Btn", c), eng::format(L.buttonPicture, c),
                                        b.place(s.start), b.scale(kit::fixedScale()));
        v.Category_Btn[c]->runAction(seq(delay(s.delay), moveTo(kButtonSlide, b.place(s.target))));
    }
}

template <class View>
void Dress_Up_Level<View>::Panel_Items(View& v, const kit::Basis& b) {
    for (int n = 1; n <= kItems; ++n)
        for (const Category<View>& cat : View::level().categories)
            (v.*cat.panel)[n] = kit::sprite(&v, kit::indexed(cat.panelName, n), eng::format(cat.panelPicture, n),
                                            b.place(kPanelWait), b.scale(kit::fixedScale()));
}

// Marks that go on slots are placed there once the slots are known.
template <class View>
void Dress_Up_Level<View>::Lock_Marks(View& v, const kit::Basis& b) {
    const Level<View>& L = View::level();
    for (int j = 1; j <= kMarks; ++j)
        for (const Category<View>& cat : L.categories)
            (v.*cat.lock)[j] = kit::sprite(&v, kit::indexed(cat.lockName, j), kLockPicture,
                                           L.lockSlotBase > 0 ? eng::Vec2{} : b.place(L.lockWait),
                                           b.scale(kit::fixedScale()));
}

template <class View>
void Dress_Up_Level<View>::Bursts(View& v, const kit::Basis& b) {
    for (int i = 1; i <= kBursts; ++i) {
        eng::ParticleSystem* p = eng::ParticleSystem::create(kBurst);
        p->setName(kit::indexed("Blast_Particle", i));
        p->setScale(b.Scale_X, b.Scale_Y);
        p->setVisible(false);
        v.addChild(p);
        v.Blast_Particle[i] = p;
    }
}

// The copies wait invisible, at scale 0.
template <class View>
void Dress_Up_Level<View>::Flying_Copies(View& v, const kit::Basis& b) {
    for (const Category<View>& cat : View::level().categories)
        if (cat.copy)
            v.*cat.copy = kit::sprite(&v, cat.copyName, eng::format(cat.copyPicture, 1), b.place(kCopyStart),
                                      b.scale(kit::fixedScale(0)));
}

template <class View>
void Dress_Up_Level<View>::start_play() {
    scheduleOnce(ENG_TIMER(tool_come), kToolCome);
    schedule(ENG_TIMER(GetFree_Checker), kCheckEvery);
    registerTouchHandlers();
    schedule(ENG_TIMER(Sound_Tool_Come), kToolSoundEvery, View::level().toolComeRepeats, kToolSoundFrom);
}

// ============================================================== opening and polling
template <class View>
void Dress_Up_Level<View>::tool_come(float) {
    kit::sfx(kWhoosh);
}

template <class View>
void Dress_Up_Level<View>::Sound_Tool_Come(float) {
    kit::sfx(kBackToPlace);
}

template <class View>
void Dress_Up_Level<View>::GetFree_Checker(float) {
    for (int c = 1; c <= categories(); ++c)
        if (*View::level().categories[c - 1].flag == kUnlocked)
            for (int j = 1; j <= kMarks; ++j) lock(c, j)->setVisible(false);
}

// ============================================================== touch
template <class View>
bool Dress_Up_Level<View>::onTouchBegan(const eng::Touch& t) {
    const eng::Vec2 p = t.location;
    for (Test test : View::level().touchOrder) {
        switch (test) {
        case Test::More:
            if (kit::touching(More_Btn, p)) {
                AdBridge::Show_MoreGames();
                kit::sfx(kit::kButtonSound);
            }
            break;
        case Test::Home:
            if (kit::touching(Home_Btn, p)) {
                kit::sfx(kit::kButtonSound);
                eng::director().pushScene(Exit_PopUp_Ad_View::createScene());
            }
            break;
        case Test::Categories:
            for (int c = 1; c <= categories(); ++c)
                if (kit::touching(Category_Btn[c], p)) switch_category(c);
            break;
        case Test::Down:
            if (Down_Btn->isVisible() && kit::touching(Down_Btn, p)) {
                kit::sfx(kit::kButtonSound);
                scheduleOnce(ENG_TIMER(next_method), kPagingAfter);
            }
            break;
        case Test::Up:
            if (Up_Btn->isVisible() && kit::touching(Up_Btn, p)) {
                kit::sfx(kit::kButtonSound);
                scheduleOnce(ENG_TIMER(prev_method), kPagingAfter);
            }
            break;
        case Test::Items:
            scan_items(p);
            break;
        }
    }
    return true;
}

// Any key release (the back key on a phone): the exit pop-up, without a sound.
template <class View>
void Dress_Up_Level<View>::onKeyReleased(eng::KeyCode) {
    eng::director().pushScene(Exit_PopUp_Ad_View::createScene());
}

// ============================================================== category switch
template <class View>
void Dress_Up_Level<View>::switch_category(int c) {
    const Level<View>& L = View::level();
    Page_Num = 1;
    Category_Num = c;
    kit::sfx(kit::kButtonSound);
    // A page turn still under way must not bring the paging buttons back
    // into the wrong state once the new category stands on its page 1.
    Up_Btn->stopAllActions();
    Down_Btn->stopAllActions();
    Up_Btn->setPosition(place(L.upOnSwitch));

    pauseInput();
    scheduleOnce(ENG_TIMER(touch_true), kSwitchPause);

    const eng::Vec2 gather = place(kGather);
    for (int k = 1; k <= categories(); ++k) {
        for (int n = 1; n <= kItems; ++n) restart(panel(k, n), eng::act::moveTo(kGatherTime, gather));
        for (int j = 1; j <= kMarks; ++j) restart(lock(k, j), eng::act::moveTo(kGatherTime, gather));
    }
    scheduleOnce(ENG_TIMER(tool_change), kToolChangeAfter);

    using eng::act::delay;
    for (int n = 1; n <= L.perPage; ++n)
        panel(c, n)->runAction(eng::act::seq(delay(kArrive), easedMove(kSlideIn, Slot_Pos[n])));
    for (const Mark_Move& m : L.marksOnSwitch)
        lock(c, m.mark)->runAction(eng::act::seq(delay(kArrive), easedMove(kSlideIn, Slot_Pos[m.slot])));
}

template <class View>
void Dress_Up_Level<View>::tool_change(float) {
    const Level<View>& L = View::level();
    Side_Panel->runAction(easedMove(kSlideIn, place(L.sidePanelIn)));
    restart(Down_Btn, easedMove(kSlideIn, place(L.downIn)));
}

template <class View>
void Dress_Up_Level<View>::touch_true(float) {
    resumeInput();
}

// ============================================================== paging
template <class View>
void Dress_Up_Level<View>::next_method(float) {
    const Paging& P = View::level().paging;
    move_button(Up_Btn, P.upOnNext);
    if (Page_Num > P.pages) return;
    ++Page_Num;
    if (!chosen()) return;
    move_button(Down_Btn, P.downOnNext);
    turn_page(P.next, Page_Num);
    if (Page_Num == P.pages) move_button(Down_Btn, P.downOnLast);
}

template <class View>
void Dress_Up_Level<View>::prev_method(float) {
    const Paging& P = View::level().paging;
    move_button(Down_Btn, P.downOnPrev);
    if (Page_Num < 1) return;
    --Page_Num;
    if (!chosen()) return;
    turn_page(P.prev, Page_Num);
    if (Page_Num == 1) move_button(Up_Btn, P.upOnFirst);
}

// The moves that bring `page` into view; a page without a turn moves nothing.
template <class View>
void Dress_Up_Level<View>::turn_page(std::span<const Page_Turn> turns, int page) {
    const int c = Category_Num;
    for (const Page_Turn& t : turns) {
        if (t.page != page) continue;
        for (const Item_Run& r : t.items)
            for (int n = r.first; r.first > 0 && n <= r.last; ++n) page_move(panel(c, n), r.delay, r.slot + n - r.first, 0);
        for (const Mark_Move& m : t.marks)
            if (m.mark > 0) page_move(lock(c, m.mark), m.delay, m.slot, m.then);
    }
}

template <class View>
void Dress_Up_Level<View>::page_move(eng::Node* n, float wait, int slot, int then) {
    const Paging& P = View::level().paging;
    auto step = [&P](eng::Vec2 to) {
        return P.eased ? easedMove(P.move, to) : eng::act::moveTo(P.move, to);
    };
    std::vector<eng::ActionPtr> parts;
    if (wait > 0) parts.push_back(eng::act::delay(wait));
    parts.push_back(step(Slot_Pos[slot]));
    if (then > 0) parts.push_back(step(Slot_Pos[then]));
    restart(n, parts.size() == 1 ? std::move(parts.front()) : eng::act::sequence(std::move(parts)));
}

template <class View>
void Dress_Up_Level<View>::move_button(eng::Sprite* btn, const Button_Move& m) {
    switch (m.kind) {
    case Button_Move::None: break;
    case Button_Move::Placed:
        btn->stopAllActions();
        btn->setPosition(place(m.to));
        break;
    case Button_Move::Eased:
        // A second quick touch on an arrow would otherwise add a second slide to the first.
        restart(btn, eng::act::seq(eng::act::delay(m.delay), easedMove(kSlideIn, place(m.to))));
        break;
    }
}

// ============================================================== apply
// n outer, categories inner; a locked item ends the scan, applied ones do not.
template <class View>
void Dress_Up_Level<View>::scan_items(eng::Vec2 p) {
    const Level<View>& L = View::level();
    for (int n = 1; n <= kItems; ++n) {
        for (int c = 1; c <= categories(); ++c) {
            if (!kit::touching(panel(c, n), p)) continue;
            if (n % 2 == 1 && *L.categories[c - 1].flag == kLocked) {
                unlock(c);
                return;
            }
            apply_item(c, n);
        }
    }
}

template <class View>
void Dress_Up_Level<View>::apply_item(int c, int n) {
    using namespace eng::act;
    const Category<View>& cat = View::level().categories[c - 1];
    const eng::Vec2 from = panel(c, n)->getPosition();

    self().*cat.num = n;
    pauseInput();
    kit::sfx(cat.sound);

    eng::ParticleSystem* trail = eng::ParticleSystem::create(kTrail);
    trail->setPosition(from);
    trail->setScale(Scale_X, Scale_Y);
    addChild(trail);
    trail->runAction(moveTo(kTrailTime, place(cat.trail)));

    if (cat.copy) {
        eng::Sprite* copy = self().*cat.copy;
        const float size = basis_.meanFixed();
        copy->stopAllActions();  // a tool may still be leaving from the last application
        copy->setPosition(from);
        copy->setPicture(eng::format(cat.copyPicture, n));
        if (cat.path.empty()) {
            copy->runAction(spawn(scaleTo(cat.T, size), moveTo(cat.T, place(cat.target))));
            copy->runAction(seq(delay(cat.T), scaleTo(kShrink, 0)));
        } else {
            std::vector<eng::ActionPtr> path;
            for (const Place& p : cat.path) path.push_back(moveTo(kToolStep, place(p)));
            copy->runAction(sequence(std::move(path)));
            copy->runAction(scaleTo(kToolStep, size));
            copy->runAction(seq(delay(cat.vanish), scaleTo(kShrink, 0)));
        }
    }

    scheduleOnce(ENG_TIMER(particle_complete), cat.T);
    scheduleOnce(ENG_TIMER(texture_change), cat.T);
}

// Acts on the category chosen when it runs.
template <class View>
void Dress_Up_Level<View>::particle_complete(float) {
    if (!chosen()) return;
    const Category<View>& cat = View::level().categories[Category_Num - 1];
    if (cat.burst < 1 || cat.burst > kBursts) return;
    eng::ParticleSystem* b = Blast_Particle[cat.burst];
    b->setVisible(true);
    b->resetSystem();
    b->setPosition(cat.burstAtWorn ? (self().*cat.burstAtWorn)->getPosition() : place(cat.burstAt));
}

// Acts on the category chosen when it runs.
template <class View>
void Dress_Up_Level<View>::texture_change(float) {
    if (View::level().praiseFirst) {
        Sound_Appreciation(0);
        kit::sfx(kLanded);
    } else {
        kit::sfx(kLanded);
        Sound_Appreciation(0);
    }
    resumeInput();
    if (!chosen()) return;
    const Category<View>& cat = View::level().categories[Category_Num - 1];
    const int n = self().*cat.num;
    (self().*cat.worn)->setPicture(eng::format(cat.wornPicture, n));
    if (cat.worn2) (self().*cat.worn2)->setPicture(eng::format(cat.worn2Picture, n));
}

template <class View>
void Dress_Up_Level<View>::Sound_Appreciation(float) {
    kit::praise();
}

// ============================================================== unlock
// The level neither waits for the video nor hears back from it.
template <class View>
void Dress_Up_Level<View>::unlock(int c) {
    Get_Free_Video();
    *View::level().categories[c - 1].flag = kUnlocked;
}

template <class View>
void Dress_Up_Level<View>::Get_Free_Video() {
    VideoBridge::Show_Video();
}

}  // namespace dressup
