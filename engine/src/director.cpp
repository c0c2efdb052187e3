#include "engine/director.h"

#include "engine/platform.h"
#include "engine/services.h"

#include <algorithm>

namespace eng {

namespace {
constexpr double kEps = 1e-6;  // float frame steps add up to a hair under whole intervals

const char* kindName(TransitionKind k) { return k == TransitionKind::Fade ? "fade" : "progress-in-out"; }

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

Rect View::viewport() const {
    if (!hasDesignResolution() || frame_.width <= 0 || frame_.height <= 0) return {0, 0, frame_.width, frame_.height};
    const float scale = std::min(frame_.width / design_.width, frame_.height / design_.height);
    const float w = design_.width * scale, h = design_.height * scale;
    return {(frame_.width - w) / 2, (frame_.height - h) / 2, w, h};
}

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

Director::Director() = default;
Director::~Director() { shutdown(); }

void Director::shutdown() {
    pending_.clear();
    while (!stack_.empty()) {
        activate(stack_.back().get(), false);
        stack_.pop_back();
    }
    drainAutoreleasePool();
    timers_.clear();
    timerIndex_.clear();
    deadTimers_ = 0;
    listeners_.clear();
    actions_.clear();
    graveyard_.clear();
}

Size Director::getWinSize() const {
    if (view_ && view_->hasDesignResolution()) return view_->getDesignResolutionSize();
    if (view_) return view_->getFrameSize();
    return {};
}

// Scenes -------------------------------------------------------------------
void Director::runWithScene(Scene* s) {
    if (!s) return;
    trace("scene", "run " + classOf(s));
    pending_.push_back({Change::Run, s});
    if (stack_.empty() && !inTimerPhase_ && !inActionPhase_) applyChanges();
}
void Director::replaceScene(Scene* s) {
    if (!s) return;
    trace("scene", "replace " + classOf(s));
    pending_.push_back({Change::Replace, s});
}
void Director::pushScene(Scene* s) {
    if (!s) return;
    // A second push before the first is made (two back keys, two timers) would stack two copies.
    if (std::any_of(pending_.begin(), pending_.end(), [](const Pending& p) { return p.change == Change::Push; })) return;
    trace("scene", "push " + classOf(s));
    pending_.push_back({Change::Push, s});
}
void Director::popScene() {
    trace("scene", "pop " + classOf(getRunningScene()));
    pending_.push_back({Change::Pop, nullptr});
}
void Director::replaceWholeStack(Scene* s) {
    if (!s) return;
    trace("scene", "replace " + classOf(s));
    pending_.push_back({Change::ReplaceStack, s});
}
void Director::end() { pending_.push_back({Change::End, nullptr}); }

bool Director::isTransitioning() const {
    return !stack_.empty() && dynamic_cast<Transition*>(stack_.back().get()) != nullptr;
}

Scene* Director::getRunningScene() const {
    if (stack_.empty()) return nullptr;
    if (auto* t = dynamic_cast<Transition*>(stack_.back().get())) return t->inScene();
    return stack_.back().get();
}

Scene* Director::visibleScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

void Director::activate(Scene* s, bool on) {
    if (!s) return;
    if (auto* t = dynamic_cast<Transition*>(s)) {
        activate(t->in_.get(), on);
        activate(t->out_.get(), on);
    }
    s->setActiveRecursive(on);
}

void Director::finishTransition() {
    auto* t = dynamic_cast<Transition*>(stack_.back().get());
    if (!t) return;
    Ptr<Transition> keep(t);
    if (t->out_) t->out_->setActiveRecursive(false);
    stack_.back() = t->in_;
    t->out_.reset();
    trace("running", stack_.back()->screenClass());
}

void Director::stepTransition(float dt) {
    auto* t = isTransitioning() ? static_cast<Transition*>(stack_.back().get()) : nullptr;
    if (!t) return;
    t->elapsed_ += dt;
    if (t->elapsed_ >= t->duration_ - kEps) finishTransition();
}

void Director::applyChanges() {
    // A change asked for while applying (a set-up that pushes) waits for the next frame.
    std::vector<Pending> todo;
    todo.swap(pending_);
    for (Pending& p : todo) {
        if (isTransitioning() && p.change != Change::End) finishTransition();
        switch (p.change) {
        case Change::Run:
            if (!stack_.empty()) {  // a second run acts as a replace
                activate(stack_.back().get(), false);
                stack_.pop_back();
            }
            stack_.push_back(p.scene);
            activate(p.scene.get(), true);
            trace("running", p.scene->screenClass());
            break;
        case Change::Replace: {
            Ptr<Scene> old = stack_.empty() ? Ptr<Scene>() : stack_.back();
            if (auto* t = dynamic_cast<Transition*>(p.scene.get())) {
                t->out_ = old;
                if (stack_.empty()) stack_.push_back(p.scene);
                else stack_.back() = p.scene;
                if (t->in_) t->in_->setActiveRecursive(true);
                t->setActiveRecursive(true);
                if (t->duration_ <= 0) finishTransition();
            } else {
                if (old) activate(old.get(), false);
                if (stack_.empty()) stack_.push_back(p.scene);
                else stack_.back() = p.scene;
                activate(p.scene.get(), true);
                trace("running", p.scene->screenClass());
            }
            break;
        }
        case Change::Push:
            if (!stack_.empty()) activate(stack_.back().get(), false);
            stack_.push_back(p.scene);
            activate(p.scene.get(), true);
            trace("running", p.scene->screenClass());
            break;
        case Change::Pop:
            if (stack_.size() <= 1) {
                ended_ = true;
                trace("end");
                break;
            }
            activate(stack_.back().get(), false);
            stack_.pop_back();
            activate(stack_.back().get(), true);
            trace("running", stack_.back()->screenClass());
            break;
        case Change::ReplaceStack:
            while (!stack_.empty()) {
                activate(stack_.back().get(), false);
                stack_.pop_back();
            }
            stack_.push_back(p.scene);
            activate(p.scene.get(), true);
            trace("running", p.scene->screenClass());
            break;
        case Change::End:
            if (!ended_) {
                ended_ = true;
                trace("end");
            }
            break;
        }
    }
}

// Input --------------------------------------------------------------------
void Director::queueTouchBegan(Vec2 p, int finger) { input_.push_back({InputEvent::Began, p, KeyCode::Other, finger}); }
void Director::queueTouchMoved(Vec2 p, int finger) { input_.push_back({InputEvent::Moved, p, KeyCode::Other, finger}); }
void Director::queueTouchEnded(Vec2 p, int finger) { input_.push_back({InputEvent::Ended, p, KeyCode::Other, finger}); }
bool Director::isFingerDown(int finger) const {
    return std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == finger; });
}
void Director::queueKeyReleased(KeyCode k) { input_.push_back({InputEvent::Key, {}, k, 0}); }

int Director::addTouchListener(Node* owner, TouchListener l) {
    const int id = nextListenerId_++;
    listeners_.push_back({id, owner, std::move(l), {}, false, false});
    ++owner->listenerCount_;
    return id;
}

int Director::addKeyListener(Node* owner, KeyListener l) {
    const int id = nextListenerId_++;
    listeners_.push_back({id, owner, {}, std::move(l), true, false});
    ++owner->listenerCount_;
    return id;
}

void Director::removeListenersOf(Node* owner) {
    for (Listener& l : listeners_)
        if (l.owner == owner && !l.dead) {
            l.dead = true;
            --owner->listenerCount_;
        }
}

void Director::dispatchInput() {
    while (!input_.empty()) {
        const InputEvent ev = input_.front();
        input_.pop_front();
        // While scenes change, and once a change is asked for, input is dropped: it
        // was meant for a scene that is going (a second NO would pop the level too).
        if (isTransitioning() || isChangePending()) {
            fingers_.clear();
            continue;
        }
        auto usable = [](const Listener& l) { return !l.dead && l.owner->active_ && !l.owner->inputPaused_; };
        auto finger = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == ev.finger; });
        switch (ev.kind) {
        case InputEvent::Began: {
            if (finger != fingers_.end()) break;  // down already
            const Touch t{ev.p, ev.p, ev.finger};
            std::vector<int> claimed;
            const size_t n = listeners_.size();
            for (size_t i = 0; i < n; ++i) {
                if (listeners_[i].isKey || !usable(listeners_[i]) || !listeners_[i].touch.began) continue;
                const int id = listeners_[i].id;
                auto fn = listeners_[i].touch.began;  // the handler may add listeners
                if (fn(t)) claimed.push_back(id);
            }
            fingers_.push_back({ev.finger, ev.p, std::move(claimed)});
            break;
        }
        case InputEvent::Moved:
        case InputEvent::Ended: {
            if (finger == fingers_.end()) break;
            const bool ended = ev.kind == InputEvent::Ended;
            const Touch t{ev.p, finger->start, ev.finger};
            const std::vector<int> ids = finger->claimed;
            if (ended) fingers_.erase(finger);
            for (int id : ids) {
                auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; });
                if (it == listeners_.end() || !usable(*it)) continue;
                auto fn = ended ? it->touch.ended : it->touch.moved;
                if (fn) fn(t);
            }
            break;
        }
        case InputEvent::Key: {
            const size_t n = listeners_.size();
            for (size_t i = 0; i < n; ++i) {
                if (!listeners_[i].isKey || !usable(listeners_[i]) || !listeners_[i].key.released) continue;
                auto fn = listeners_[i].key.released;
                fn(ev.key);
            }
            break;
        }
        }
    }
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.dead; }),
                     listeners_.end());
}

// Actions and updates ------------------------------------------------------
void Director::trackUpdate(Node* n) {
    if (n->updateSlot_ != SIZE_MAX) return;
    n->updateSlot_ = updated_.size();
    updated_.push_back(n);
}
void Director::untrackUpdate(Node* n) {
    if (n->updateSlot_ == SIZE_MAX) return;
    updated_[n->updateSlot_] = nullptr;
    n->updateSlot_ = SIZE_MAX;
    holes_ = true;
}
void Director::retireAction(ActionPtr a) {
    if (!a) return;
    actions_.remove(a.get());
    a->cancel();
    if (inActionPhase_) graveyard_.push_back(std::move(a));
}

void Director::forgetNode(Node* n) {
    untrackUpdate(n);
    if (n->timerCount_ > 0) unscheduleAll(n);
    if (n->listenerCount_ > 0) removeListenersOf(n);
    for (auto& a : n->actions_) retireAction(std::move(a));
}

void Director::stepActions(float dt) {
    inActionPhase_ = true;
    actions_.step(dt);
    const size_t u = updated_.size();
    for (size_t i = 0; i < u; ++i) {
        Node* node = updated_[i];
        if (!node || !node->active_) continue;
        Ptr<Node> guard(node);
        node->update(dt);
    }
    inActionPhase_ = false;
    graveyard_.clear();
    if (holes_) compact();
}

void Director::compact() {
    size_t w = 0;
    for (Node* n : updated_)
        if (n) {
            n->updateSlot_ = w;
            updated_[w++] = n;
        }
    updated_.resize(w);
    holes_ = false;
}

size_t Director::liveActions() const { return actions_.live(); }

size_t Director::liveListeners() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return !l.dead; }));
}

// Timers -------------------------------------------------------------------
Director::Timer* Director::findTimer(const Node* target, const std::string& key) {
    auto node = timerIndex_.find(target);
    if (node == timerIndex_.end()) return nullptr;
    auto it = node->second.find(key);
    return it == node->second.end() ? nullptr : &timers_[it->second];
}

void Director::killTimer(Timer& t) {
    t.dead = true;
    --t.target->timerCount_;
    ++deadTimers_;
    auto node = timerIndex_.find(t.target);
    node->second.erase(t.key);
    if (node->second.empty()) timerIndex_.erase(node);
}

// Dead timers stay in their slots (skipped) until they are half of all, so that a
// timer ending costs no shift of every later one; the index follows the moves.
void Director::compactTimers() {
    if (deadTimers_ * 2 <= timers_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < timers_.size(); ++r) {
        if (timers_[r].dead) continue;
        if (w != r) {
            timers_[w] = std::move(timers_[r]);
            timerIndex_[timers_[w].target][timers_[w].key] = w;
        }
        ++w;
    }
    timers_.resize(w);
    deadTimers_ = 0;
}

void Director::schedule(Node* target, std::string key, TimerFn fn, float interval, unsigned repeat, float delay) {
    if (!target || !fn) return;
    if (Timer* t = findTimer(target, key)) {  // asking again re-arms it in its place
        t->fn = std::move(fn);
        t->interval = std::max(0.f, interval);
        t->delay = std::max(0.f, delay);
        t->useDelay = delay > 0;
        t->repeat = repeat;
        t->elapsed = 0;
        t->fired = 0;
        t->armedInPhase = inTimerPhase_;
        return;
    }
    timerIndex_[target][key] = timers_.size();
    timers_.push_back({target, std::move(key), std::move(fn), std::max(0.0, double(interval)),
                       std::max(0.0, double(delay)), 0.0, repeat, 0, delay > 0, false, inTimerPhase_});
    ++target->timerCount_;
}

void Director::unschedule(Node* target, const std::string& key) {
    if (Timer* t = findTimer(target, key)) killTimer(*t);
}

void Director::unscheduleAll(Node* target) {
    auto node = timerIndex_.find(target);
    if (node == timerIndex_.end()) return;
    for (const auto& [key, slot] : node->second) {
        Timer& t = timers_[slot];
        t.dead = true;
        --t.target->timerCount_;
        ++deadTimers_;
    }
    timerIndex_.erase(node);
}

bool Director::isScheduled(const Node* target, const std::string& key) const {
    return const_cast<Director*>(this)->findTimer(target, key) != nullptr;
}

size_t Director::liveTimers() const {
    return timers_.size() - deadTimers_;
}

void Director::stepTimers(float dt) {
    inTimerPhase_ = true;
    const size_t n = timers_.size();
    for (size_t i = 0; i < n; ++i) {
        if (timers_[i].dead || !timers_[i].target->active_) continue;
        if (timers_[i].armedInPhase) {  // started while timers fire: from the next frame on
            timers_[i].armedInPhase = false;
            continue;
        }
        timers_[i].elapsed += dt;
        for (int guard = 0; guard < 64; ++guard) {
            Timer& t = timers_[i];
            const bool first = t.fired == 0 && t.useDelay;
            const double due = first ? t.delay : t.interval;
            if (t.elapsed + kEps < due) break;
            t.elapsed = std::max(0.0, t.elapsed - due);
            ++t.fired;
            const bool last = t.repeat != kRepeatForever && t.fired > t.repeat;
            if (last) killTimer(t);
            const bool everyFrame = !first && t.interval <= 0;
            TimerFn fn = t.fn;  // the call-back may re-arm or stop this very timer
            Ptr<Node> keep(t.target);
            fn(static_cast<float>(due > 0 ? due : dt));
            if (timers_[i].dead || timers_[i].armedInPhase || everyFrame) break;
        }
    }
    inTimerPhase_ = false;
    for (Timer& t : timers_) t.armedInPhase = false;
    compactTimers();
}

// The frame ----------------------------------------------------------------
bool Director::stepFrame(float dt) {
    if (!animating_ || ended_) return false;
    ++frames_;
    time_ = static_cast<double>(frames_) * static_cast<double>(dt);
    dispatchInput();
    stepActions(dt);
    stepTimers(dt);
    stepTransition(dt);
    applyChanges();
    drainAutoreleasePool();
    return true;
}

}  // namespace eng
