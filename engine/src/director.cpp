/*
 * Runs the game loop over a stack of scenes, with their input, actions, updates and timers. Calls
 * that change scenes or report input mostly just queue; stepFrame then dispatches input, steps
 * actions and updates, fires timers, advances a transition, applies the queued changes and drains
 * the autorelease pool. Call-backs may add or remove entries in the very lists being walked, so
 * removal marks an entry dead or leaves a hole, walks go by index up to a size fixed at the start,
 * and the lists are tidied once the walk is over. A transition sits on the stack in place of the
 * scene it brings in until it finishes.
 */
#include "engine/director.h"

#include "check.h"
#include "director_state.h"

#include "engine/platform.h"
#include "engine/services.h"

#include <algorithm>

namespace eng {

namespace {
constexpr double kEps = 1e-6;  // float frame steps add up to a hair under whole intervals

const char* kindName(TransitionKind k) { return k == TransitionKind::Fade ? "fade" : "progress-in-out"; }

// Builds the label used in traces. A transition is named by its incoming scene, kind and length,
// such as "Scene fade 0.5" when it has no incoming scene; null gives "-".
std::string classOf(Scene* s) {
    if (auto* t = dynamic_cast<Transition*>(s)) {
        return (t->inScene() ? t->inScene()->screenClass() : std::string("Scene")) + " " + kindName(t->kind()) + " " +
               shortNumber(t->duration());
    }
    return s ? s->screenClass() : std::string("-");
}
}  // namespace

// ============================================================== View
void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) { design_ = {w, h}; }

// Fits the design area into the frame at one scale and centres it. A 1000x600 frame with a 480x320
// design takes scale 1.875, the smaller ratio, so the result is 900x600 with 50 free on either
// side. Without a design size, or with an empty frame, the whole frame is returned.
Rect View::viewport() const {
    if (!hasDesignResolution() || frame_.width <= 0 || frame_.height <= 0) return {0, 0, frame_.width, frame_.height};
    const float scale = std::min(frame_.width / design_.width, frame_.height / design_.height);
    const float w = design_.width * scale, h = design_.height * scale;
    return {(frame_.width - w) / 2, (frame_.height - h) / 2, w, h};
}

// Converts a window point to design space, where y grows upwards. With the 1000x600 example above,
// the y-down point (500, 150) becomes (240, 240). A point in the margins returns false and leaves
// the output untouched.
bool View::windowToDesign(Vec2 window, Vec2& design, bool windowYDown) const {
    const Rect vp = viewport();
    if (vp.size.width <= 0 || vp.size.height <= 0) return false;
    const float y = windowYDown ? window.y : frame_.height - window.y;  // now from the top
    if (window.x < vp.minX() || window.x > vp.maxX() || y < vp.minY() || y > vp.maxY()) return false;
    const Size d = hasDesignResolution() ? design_ : frame_;
    design.x = (window.x - vp.minX()) / vp.size.width * d.width;
    design.y = d.height - (y - vp.minY()) / vp.size.height * d.height;
    return true;
}

// ============================================================== transitions
Transition* fadeTransition(float duration, Scene* in) { return make<Transition>(TransitionKind::Fade, duration, in); }
Transition* progressInOutTransition(float duration, Scene* in) {
    return make<Transition>(TransitionKind::ProgressInOut, duration, in);
}

// ============================================================== Director
Director& Director::instance() { return Engine::current().director(); }

Director::Director() : s_(std::make_unique<State>()) {}
Director::~Director() { shutdown(); }

void Director::shutdown() {
    State& s = *s_;
    // Scenes are let go while the timer, listener and action lists still stand, since code run by
    // their deactivation or destruction can reach those lists. The pool is drained before the
    // lists are cleared for the same reason.
    s.pending.clear();
    while (!s.stack.empty()) {
        s.activate(s.stack.back().get(), false);
        s.stack.pop_back();
    }
    drainAutoreleasePool();
    s.timers.clear();
    s.timerIndex.clear();
    s.deadTimers = 0;
    s.listeners.clear();
    s.actions.clear();
    s.graveyard.clear();
}

Size Director::getWinSize() const {
    const View* view = s_->view.get();
    if (view && view->hasDesignResolution()) return view->getDesignResolutionSize();
    if (view) return view->getFrameSize();
    return {};
}

size_t Director::stackDepth() const { return s_->stack.size(); }
bool Director::hasEnded() const { return s_->ended; }
bool Director::isChangePending() const { return s_->isChangePending(); }
View* Director::getView() const { return s_->view.get(); }
void Director::setView(View* v) { s_->view = v; }
void Director::setDisplayStats(bool on) { s_->stats = on; }
bool Director::displayStats() const { return s_->stats; }
void Director::setAnimationInterval(double s) { s_->interval = s; }
double Director::animationInterval() const { return s_->interval; }
void Director::stopAnimation() { s_->animating = false; }
void Director::startAnimation() { s_->animating = true; }
bool Director::isAnimating() const { return s_->animating; }
bool Director::isTouchDown() const { return !s_->fingers.empty(); }
bool Director::hasQueuedInput() const { return !s_->input.empty(); }
size_t Director::fingersDown() const { return s_->fingers.size(); }
bool Director::isFingerDown(int finger) const {
    return std::any_of(s_->fingers.begin(), s_->fingers.end(), [&](const State::Finger& f) { return f.id == finger; });
}
uint64_t Director::frameCount() const { return s_->frames; }
double Director::gameTime() const { return s_->time; }

// Scenes -------------------------------------------------------------------
void Director::runWithScene(Scene* s) {
    if (!s) return;
    trace("scene", "run " + classOf(s));
    s_->pending.push_back({State::Change::Run, s});
    // With an empty stack the scene starts at once, so it is in place before the first frame.
    // Inside the timer or action phase it waits for the end of the frame like other changes.
    if (s_->stack.empty() && !s_->inTimerPhase && !s_->inActionPhase) s_->applyChanges();
}
void Director::replaceScene(Scene* s) {
    if (!s) return;
    trace("scene", "replace " + classOf(s));
    s_->pending.push_back({State::Change::Replace, s});
}
void Director::pushScene(Scene* s) {
    if (!s) return;
    // A second push before the first is made (two back keys, two timers) would stack two copies.
    auto& pending = s_->pending;
    if (std::any_of(pending.begin(), pending.end(),
                    [](const State::Pending& p) { return p.change == State::Change::Push; }))
        return;
    trace("scene", "push " + classOf(s));
    pending.push_back({State::Change::Push, s});
}
// Whether this ends the game is decided when the change is applied, because earlier entries in the
// queue can still alter the stack depth.
void Director::popScene() {
    trace("scene", "pop " + classOf(getRunningScene()));
    s_->pending.push_back({State::Change::Pop, nullptr});
}
void Director::replaceWholeStack(Scene* s) {
    if (!s) return;
    trace("scene", "replace " + classOf(s));
    s_->pending.push_back({State::Change::ReplaceStack, s});
}
void Director::end() { s_->pending.push_back({State::Change::End, nullptr}); }

bool Director::isTransitioning() const { return s_->isTransitioning(); }
bool Director::State::isTransitioning() const {
    return !stack.empty() && dynamic_cast<Transition*>(stack.back().get()) != nullptr;
}

// During a transition this is the incoming scene, whereas visibleScene gives the transition
// itself.
Scene* Director::getRunningScene() const {
    const auto& stack = s_->stack;
    if (stack.empty()) return nullptr;
    if (auto* t = dynamic_cast<Transition*>(stack.back().get())) return t->inScene();
    return stack.back().get();
}

Scene* Director::visibleScene() const { return s_->stack.empty() ? nullptr : s_->stack.back().get(); }

// Switches both scenes of a transition before the transition itself. Null is accepted because a
// transition put on an empty stack has no outgoing scene.
void Director::State::activate(Scene* s, bool on) {
    if (!s) return;
    if (auto* t = dynamic_cast<Transition*>(s)) {
        activate(t->in_.get(), on);
        activate(t->out_.get(), on);
    }
    s->setActiveRecursive(on);
}

void Director::State::finishTransition() {
    auto* t = dynamic_cast<Transition*>(stack.back().get());
    if (!t) return;
    // The stack may hold the last reference to the transition, and the assignment below drops it
    // while t is still needed. The incoming scene is not activated here: applyChanges did that
    // when the transition began.
    Ptr<Transition> keep(t);
    if (t->out_) t->out_->setActiveRecursive(false);
    stack.back() = t->in_;
    t->out_.reset();
    trace("running", stack.back()->screenClass());
}

void Director::State::stepTransition(float dt) {
    auto* t = isTransitioning() ? static_cast<Transition*>(stack.back().get()) : nullptr;
    if (!t) return;
    t->elapsed_ += dt;
    // The tolerance lets a sum of 0.4999995 complete a 0.5 second transition instead of costing
    // one more frame.
    if (t->elapsed_ >= t->duration_ - kEps) finishTransition();
}

void Director::State::applyChanges() {
    // A change asked for while applying (a set-up that pushes) waits for the next frame.
    std::vector<Pending> todo;
    todo.swap(pending);
    for (Pending& p : todo) {
        // A further change completes the running transition at once, so the cases below find a
        // plain scene on top and not a half-done transition.
        if (isTransitioning() && p.change != Change::End) finishTransition();
        switch (p.change) {
        case Change::Run:
            if (!stack.empty()) {  // a second run acts as a replace
                activate(stack.back().get(), false);
                stack.pop_back();
            }
            stack.push_back(p.scene);
            activate(p.scene.get(), true);
            trace("running", p.scene->screenClass());
            break;
        case Change::Replace: {
            Ptr<Scene> old = stack.empty() ? Ptr<Scene>() : stack.back();
            if (auto* t = dynamic_cast<Transition*>(p.scene.get())) {
                // The outgoing scene stays active and is kept alive by the transition;
                // finishTransition later deactivates and drops it.
                t->out_ = old;
                if (stack.empty()) stack.push_back(p.scene);
                else stack.back() = p.scene;
                if (t->in_) t->in_->setActiveRecursive(true);
                t->setActiveRecursive(true);
                // A transition of no length is finished here, so it is not left on the stack for a
                // frame.
                if (t->duration_ <= 0) finishTransition();
            } else {
                if (old) activate(old.get(), false);
                if (stack.empty()) stack.push_back(p.scene);
                else stack.back() = p.scene;
                activate(p.scene.get(), true);
                trace("running", p.scene->screenClass());
            }
            break;
        }
        case Change::Push:
            // The covered scene stays on the stack but inactive, so its timers keep their elapsed
            // time without advancing until a pop activates it again.
            if (!stack.empty()) activate(stack.back().get(), false);
            stack.push_back(p.scene);
            activate(p.scene.get(), true);
            trace("running", p.scene->screenClass());
            break;
        case Change::Pop:
            // The last scene is not removed: it stays on the stack, still active, and the ended
            // flag makes stepFrame return false from then on.
            if (stack.size() <= 1) {
                ended = true;
                trace("end");
                break;
            }
            activate(stack.back().get(), false);
            stack.pop_back();
            activate(stack.back().get(), true);
            trace("running", stack.back()->screenClass());
            break;
        case Change::ReplaceStack:
            while (!stack.empty()) {
                activate(stack.back().get(), false);
                stack.pop_back();
            }
            stack.push_back(p.scene);
            activate(p.scene.get(), true);
            trace("running", p.scene->screenClass());
            break;
        case Change::End:
            if (!ended) {
                ended = true;
                trace("end");
            }
            break;
        }
    }
}

// Input --------------------------------------------------------------------
void Director::queueTouchBegan(Vec2 p, int finger) { s_->input.push_back({State::InputEvent::Began, p, KeyCode::Other, finger}); }
void Director::queueTouchMoved(Vec2 p, int finger) { s_->input.push_back({State::InputEvent::Moved, p, KeyCode::Other, finger}); }
void Director::queueTouchEnded(Vec2 p, int finger) { s_->input.push_back({State::InputEvent::Ended, p, KeyCode::Other, finger}); }
void Director::queueKeyReleased(KeyCode k) { s_->input.push_back({State::InputEvent::Key, {}, k, 0}); }

int Director::addTouchListener(Node* owner, TouchListener l) {
    // Ids only count upwards, so a finger's stored claim on a removed listener cannot match one
    // added later. The owner must not be null.
    const int id = s_->nextListenerId++;
    s_->listeners.push_back({id, owner, std::move(l), {}, false, false});
    ++owner->listenerCount_;
    return id;
}

int Director::addKeyListener(Node* owner, KeyListener l) {
    const int id = s_->nextListenerId++;
    s_->listeners.push_back({id, owner, {}, std::move(l), true, false});
    ++owner->listenerCount_;
    return id;
}

void Director::removeListenersOf(Node* owner) {
    for (State::Listener& l : s_->listeners)
        if (l.owner == owner && !l.dead) {
            // Only marked here, as a handler may call this while dispatchInput walks the list; the
            // entry is erased once the queue is empty.
            l.dead = true;
            --owner->listenerCount_;
        }
}

void Director::State::dispatchInput() {
    while (!input.empty()) {
        // Copied and removed before any handler runs, since a handler may queue more input. Such
        // events are handled by this same loop.
        const InputEvent ev = input.front();
        input.pop_front();
        // While scenes change, and once a change is asked for, input is dropped: it
        // was meant for a scene that is going (a second NO would pop the level too).
        if (isTransitioning() || isChangePending()) {
            // Forgetting the fingers means that a touch held across a scene change reports no
            // later move or lift to the new scene.
            fingers.clear();
            continue;
        }
        // The dead flag is tested first because the owner of a dead listener may already have been
        // destroyed.
        auto usable = [](const Listener& l) { return !l.dead && l.owner->isActive() && !l.owner->inputPaused_; };
        auto finger = std::find_if(fingers.begin(), fingers.end(), [&](const Finger& f) { return f.id == ev.finger; });
        switch (ev.kind) {
        case InputEvent::Began: {
            if (finger != fingers.end()) break;  // down already
            const Touch t{ev.p, ev.p, ev.finger};
            std::vector<int> claimed;
            // The count is fixed here, so listeners added by a handler do not get this touch.
            // Entries are reached by index because adding one can move the whole vector.
            const size_t n = listeners.size();
            for (size_t i = 0; i < n; ++i) {
                if (listeners[i].isKey || !usable(listeners[i]) || !listeners[i].touch.began) continue;
                const int id = listeners[i].id;
                auto fn = listeners[i].touch.began;  // the handler may add listeners
                // Returning true claims the finger's later moves and its end, but does not stop
                // other listeners from seeing or claiming the same touch.
                if (fn(t)) claimed.push_back(id);
            }
            // Recorded even when nobody claimed it, so isTouchDown and fingersDown count it too.
            fingers.push_back({ev.finger, ev.p, std::move(claimed)});
            break;
        }
        case InputEvent::Moved:
        case InputEvent::Ended: {
            if (finger == fingers.end()) break;
            const bool isEnd = ev.kind == InputEvent::Ended;
            const Touch t{ev.p, finger->start, ev.finger};
            // The claims are copied and an ending finger erased before the handlers run, so a
            // handler that asks isTouchDown already sees it as lifted. The start point is read
            // above, before the erase invalidates the iterator.
            const std::vector<int> ids = finger->claimed;
            if (isEnd) fingers.erase(finger);
            for (int id : ids) {
                // Looked up anew for each id, because the previous handler may have moved or
                // killed listeners. A claimant that is inactive or paused by now misses the event.
                auto it = std::find_if(listeners.begin(), listeners.end(), [&](const Listener& l) { return l.id == id; });
                if (it == listeners.end() || !usable(*it)) continue;
                auto fn = isEnd ? it->touch.ended : it->touch.moved;
                if (fn) fn(t);
            }
            break;
        }
        case InputEvent::Key: {
            const size_t n = listeners.size();
            for (size_t i = 0; i < n; ++i) {
                if (!listeners[i].isKey || !usable(listeners[i]) || !listeners[i].key.released) continue;
                auto fn = listeners[i].key.released;
                fn(ev.key);
            }
            break;
        }
        }
    }
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(), [](const Listener& l) { return l.dead; }),
                    listeners.end());
}

// Actions and updates ------------------------------------------------------
void Director::startAction(Node* n, Action* a) { s_->actions.add(n, a); }

// The node remembers its index in the update list, which makes removal possible without a search;
// SIZE_MAX means it is not listed, so repeated calls add nothing.
void Director::trackUpdate(Node* n) {
    if (n->updateSlot_ != SIZE_MAX) return;
    n->updateSlot_ = s_->updated.size();
    s_->updated.push_back(n);
}
void Director::untrackUpdate(Node* n) { s_->untrackUpdate(n); }
void Director::State::untrackUpdate(Node* n) {
    if (n->updateSlot_ == SIZE_MAX) return;
    // A hole is left instead of erasing, as stepActions may be walking the list and the other
    // nodes' stored indexes must stay right.
    updated[n->updateSlot_] = nullptr;
    n->updateSlot_ = SIZE_MAX;
    holes = true;
}
void Director::retireAction(ActionPtr a) {
    if (!a) return;
    s_->actions.remove(a.get());
    a->cancel();
    // An action can be retired from within its own step, so during the phase it is parked in the
    // graveyard and outlives the call. Outside the phase it is let go on return.
    if (s_->inActionPhase) s_->graveyard.push_back(std::move(a));
}

// Cuts the node out of the update, timer, listener and action lists, which refer to it by plain
// pointer. The counters on the node spare a search when it has no timers or listeners.
void Director::forgetNode(Node* n) {
    untrackUpdate(n);
    if (n->timerCount_ > 0) unscheduleAll(n);
    if (n->listenerCount_ > 0) removeListenersOf(n);
    for (auto& a : n->actions_) retireAction(std::move(a));
}

void Director::State::stepActions(float dt) {
    inActionPhase = true;
    actions.step(dt);
    // Nodes that start tracking during these updates lie beyond the fixed count and get their
    // first update next frame.
    const size_t u = updated.size();
    for (size_t i = 0; i < u; ++i) {
        Node* node = updated[i];
        if (!node || !node->isActive()) continue;
        // Keeps the node alive if its own update drops the last other reference to it.
        Ptr<Node> guard(node);
        node->update(dt);
    }
    // The flag falls before the graveyard is emptied, so an action retired by those destructors is
    // not pushed into the vector being cleared. Compacting comes last to take in holes they leave.
    inActionPhase = false;
    graveyard.clear();
    if (holes) compact();
}

// Closes the holes without changing the order of updates: A, hole, B becomes A, B, and B's stored
// slot goes from 2 to 1.
void Director::State::compact() {
    size_t w = 0;
    for (Node* n : updated)
        if (n) {
            n->updateSlot_ = w;
            updated[w++] = n;
        }
    updated.resize(w);
    holes = false;
}

size_t Director::liveActions() const { return s_->actions.live(); }

Director::ActionFrames Director::actionFrames() const {
    const ActionRunner::Counts& c = s_->actions.counts();
    return {c.byKind, c.inOrder, c.afterLoops, c.rebuilds, c.advanced};
}

size_t Director::liveListeners() const {
    const auto& listeners = s_->listeners;
    return static_cast<size_t>(
        std::count_if(listeners.begin(), listeners.end(), [](const State::Listener& l) { return !l.dead; }));
}

// Timers -------------------------------------------------------------------
Director::State::Timer* Director::State::findTimer(const Node* target, const std::string& key) {
    auto node = timerIndex.find(target);
    if (node == timerIndex.end()) return nullptr;
    auto it = node->second.find(key);
    if (it == node->second.end()) return nullptr;
    // The index names live timers only, each at its own slot.
    ENG_ASSERT(it->second < timers.size());
    Timer& t = timers[it->second];
    ENG_ASSERT(t.target == target && t.key == key && !t.dead);
    return &t;
}

// Takes a live timer and drops it from the index at once, so the same key can be scheduled again
// in a new slot while the dead one waits for compactTimers. The target must still exist, as its
// counter is lowered.
void Director::State::killTimer(Timer& t) {
    t.dead = true;
    --t.target->timerCount_;
    ++deadTimers;
    auto node = timerIndex.find(t.target);
    node->second.erase(t.key);
    if (node->second.empty()) timerIndex.erase(node);
}

// Dead timers stay in their slots (skipped) until they are half of all, so that a
// timer ending costs no shift of every later one; the index follows the moves.
void Director::State::compactTimers() {
    // With 8 slots, 4 dead ones are left alone and 5 trigger the move, leaving 3.
    if (deadTimers * 2 <= timers.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < timers.size(); ++r) {
        if (timers[r].dead) continue;
        // Timers ahead of the first gap are already in place; moving one onto itself could empty
        // its key or function.
        if (w != r) {
            timers[w] = std::move(timers[r]);
            timerIndex[timers[w].target][timers[w].key] = w;
        }
        ++w;
    }
    timers.resize(w);
    deadTimers = 0;
    ENG_ASSERT(std::all_of(timerIndex.begin(), timerIndex.end(), [&](const auto& node) {
        return std::all_of(node.second.begin(), node.second.end(), [&](const auto& entry) {
            return entry.second < timers.size() && timers[entry.second].target == node.first &&
                   timers[entry.second].key == entry.first;
        });
    }));
}

// The function runs repeat + 1 times unless repeat is kRepeatForever, so 0 means once. A positive
// delay replaces the interval for the first wait only: delay 1 and interval 0.5 give calls at 1,
// 1.5 and 2 seconds.
void Director::schedule(Node* target, std::string key, TimerFn fn, float interval, unsigned repeat, float delay) {
    if (!target || !fn) return;
    State& s = *s_;
    if (State::Timer* t = s.findTimer(target, key)) {  // asking again re-arms it in its place
        t->fn = std::move(fn);
        t->interval = std::max(0.f, interval);
        t->delay = std::max(0.f, delay);
        t->useDelay = delay > 0;
        t->repeat = repeat;
        t->elapsed = 0;
        t->fired = 0;
        t->armedInPhase = s.inTimerPhase;
        s.armedWhileFiring = s.armedWhileFiring || s.inTimerPhase;
        return;
    }
    s.armedWhileFiring = s.armedWhileFiring || s.inTimerPhase;
    // The index is written before the push because the current size is the slot the timer will
    // take, and the push moves the key away.
    s.timerIndex[target][key] = s.timers.size();
    s.timers.push_back({target, target->block_, std::max(0.0, double(interval)), std::max(0.0, double(delay)), 0.0, repeat, 0,
                        delay > 0, false, s.inTimerPhase, std::move(key), std::move(fn)});
    ++target->timerCount_;
}

void Director::unschedule(Node* target, const std::string& key) {
    if (State::Timer* t = s_->findTimer(target, key)) s_->killTimer(*t);
}

void Director::unscheduleAll(Node* target) {
    State& s = *s_;
    auto node = s.timerIndex.find(target);
    if (node == s.timerIndex.end()) return;
    // The flags are set directly instead of through killTimer, which would erase entries from the
    // very map being walked.
    for (const auto& [key, slot] : node->second) {
        ENG_ASSERT(slot < s.timers.size() && s.timers[slot].target == target && !s.timers[slot].dead);
        State::Timer& t = s.timers[slot];
        t.dead = true;
        --t.target->timerCount_;
        ++s.deadTimers;
    }
    s.timerIndex.erase(node);
}

bool Director::isScheduled(const Node* target, const std::string& key) const {
    return s_->findTimer(target, key) != nullptr;
}

size_t Director::liveTimers() const {
    ENG_ASSERT(s_->deadTimers <= s_->timers.size());
    return s_->timers.size() - s_->deadTimers;
}

void Director::State::stepTimers(float dt) {
    inTimerPhase = true;
    const size_t n = timers.size();
    for (size_t i = 0; i < n; ++i) {
        // An inactive node's timers gain no time, so they resume where they stopped.
        if (timers[i].dead || !timers[i].block->active) continue;
        if (timers[i].armedInPhase) {  // started while timers fire: from the next frame on
            timers[i].armedInPhase = false;
            continue;
        }
        timers[i].elapsed += dt;
        // A long frame is caught up with several calls: interval 0.1 and dt 0.25 fire twice and
        // keep 0.05. At most 64 calls are made per timer and frame; time left over stays in
        // elapsed for the next one.
        for (int guard = 0; guard < 64; ++guard) {
            Timer& t = timers[i];
            const bool first = t.fired == 0 && t.useDelay;
            const double due = first ? t.delay : t.interval;
            if (t.elapsed + kEps < due) break;
            // The tolerance can let a timer fire slightly before it is due, and the clamp keeps
            // that from leaving negative time.
            t.elapsed = std::max(0.0, t.elapsed - due);
            ++t.fired;
            const bool last = t.repeat != kRepeatForever && t.fired > t.repeat;
            // Killed before its last call, so that the call-back finds the key free and can
            // schedule it afresh.
            if (last) killTimer(t);
            // A zero interval would be due again at once and use up all 64 rounds, so such a timer
            // leaves the loop after one call.
            const bool everyFrame = !first && t.interval <= 0;
            TimerFn fn = t.fn;  // the call-back may re-arm or stop this very timer
            // The call-back may remove the node, which has to outlive the call. It may also grow
            // the timer list and leave t dangling, so the check after the call goes through the
            // index.
            Ptr<Node> keep(t.target);
            // The call-back is told the time it waited for, not the frame's length, unless it
            // waited for none.
            fn(static_cast<float>(due > 0 ? due : dt));
            if (timers[i].dead || timers[i].armedInPhase || everyFrame) break;
        }
    }
    inTimerPhase = false;
    // Outside the phase no timer is marked: only one armed while firing needs clearing.
    if (armedWhileFiring)
        for (Timer& t : timers) t.armedInPhase = false;
    armedWhileFiring = false;
    ENG_ASSERT(std::none_of(timers.begin(), timers.end(), [](const Timer& t) { return t.armedInPhase; }));
    // Left until the walk is over, since moving timers would change the slots that the loop counts
    // through.
    compactTimers();
}

// The frame ----------------------------------------------------------------
bool Director::stepFrame(float dt) {
    State& s = *s_;
    // A frame asked for from inside a frame (a call-back, a listener) would step
    // the lists it is walking.
    ENG_ASSERT(!s.inFrame);
    // A stopped or ended director steps nothing: the frame count and game time stand still and
    // queued input stays queued.
    if (!s.animating || s.ended) return false;
    struct InFrame {
        bool& on;
        explicit InFrame(bool& b) : on(b) { on = true; }
        ~InFrame() { on = false; }
    } inFrame(s.inFrame);  // also when a call-back throws
    ++s.frames;
    // Multiplying the count avoids the rounding error that repeated adding would build up; it
    // presumes the same dt for each frame.
    s.time = static_cast<double>(s.frames) * static_cast<double>(dt);
    s.dispatchInput();
    s.stepActions(dt);
    s.stepTimers(dt);
    // Stepped before changes are applied, so a transition that starts in this frame is not charged
    // for time before it was on the stack.
    s.stepTransition(dt);
    s.applyChanges();
    // Drained last, when scenes made during the frame have been taken over by the stack and hold a
    // reference there.
    drainAutoreleasePool();
    return true;
}

}  // namespace eng
