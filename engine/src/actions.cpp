#include "engine/actions.h"

#include "action_runner.h"
#include "check.h"

#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <mutex>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {
constexpr double kEps = 1e-6;  // float frame steps add up to a hair under whole durations
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// ============================================================== pages
// A free list per 16-byte size class over 64 KiB pages. The pages are kept for
// the process: a scene's actions are freed and the next scene's take their place.
// Under AddressSanitizer actions come from the ordinary heap, so that a use after
// free is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define ENG_ACTION_PAGES 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_ACTION_PAGES 0
#endif
#endif
#ifndef ENG_ACTION_PAGES
// Also reached when the compiler has __has_feature but address_sanitizer is off, since the branch
// above then defines nothing.
#define ENG_ACTION_PAGES 1
#endif

namespace {
class ActionPages {
public:
    static constexpr size_t kGrain = 16, kClasses = 16, kPage = 64 * 1024;

    static ActionPages& instance() {
        static ActionPages* pages = new ActionPages;  // never freed: actions may outlive static teardown
        return *pages;
    }
    // Up to 256 bytes. Zero is refused because (size - 1) in take and give would wrap round.
    static bool fits(size_t size) { return size > 0 && size <= kGrain * kClasses; }

    // The size is rounded up to its class: 40 bytes gives class (40 - 1) / 16 = 2, a block of 48.
    // A freed block of that class is used first, then the newest page.
    void* take(size_t size) {
        const size_t c = (size - 1) / kGrain;
        std::lock_guard lock(mutex_);
        if (Free* f = free_[c]) {
            free_[c] = f->next;
            return f;
        }
        const size_t bytes = (c + 1) * kGrain;
        // Blocks do not span pages: what is left of the old page, less than one block, is left
        // unused when a new page is begun.
        if (left_ < bytes) {
            pages_.push_back(std::make_unique<std::byte[]>(kPage));
            next_ = pages_.back().get();
            left_ = kPage;
        }
        void* p = next_;
        next_ += bytes;
        left_ -= bytes;
        return p;
    }
    // The size must fall in the same class as the one given to take, or the block joins a list
    // whose users expect another length.
    void give(void* p, size_t size) {
        const size_t c = (size - 1) / kGrain;
        std::lock_guard lock(mutex_);
        // The link is written into the freed block itself, so a free list needs no memory of its
        // own. The last block given back is the first one reused.
        free_[c] = new (p) Free{free_[c]};
    }

private:
    struct Free {
        Free* next;
    };
    std::mutex mutex_;  // actions are the game thread's, but a lock costs nothing next to making one
    Free* free_[kClasses] = {};
    std::vector<std::unique_ptr<std::byte[]>> pages_;
    // The start of the unused part of the newest page; left_ is how many bytes remain there.
    std::byte* next_ = nullptr;
    size_t left_ = 0;
};
}  // namespace

void* Action::operator new(size_t size) {
    if (ENG_ACTION_PAGES && ActionPages::fits(size)) return ActionPages::instance().take(size);
    return ::operator new(size);
}

void Action::operator delete(void* p, size_t size) noexcept {
    if (!p) return;
    // The same test as in operator new, on the same size, so a block returns to the allocator it
    // came from.
    if (ENG_ACTION_PAGES && ActionPages::fits(size)) return ActionPages::instance().give(p, size);
    ::operator delete(p);
}

// ============================================================== Tween
void Tween::start(Node* target) {
    Action::start(target);
    // Clock and done flag are reset here so that a repeat can start the same tween again.
    elapsed_ = 0;
    done_ = false;
}

// The engine's own actions stepped, started, measured and asked for their running
// tween without a virtual call where their form says what they are. A frame in
// which a tween of a repeated sequence ends goes through the repeat, the sequence,
// the tween that ends and the next one's start and step: as virtual calls these
// were most of such a frame's cost. The virtual members call these too, so both
// ways run the same code.
struct ActionSteps {
    static float step(Action* a, float dt);
    static void start(Action* a, Node* target);
    static Tween* leaf(Action* a);
    static float duration(const Action* a);
    // Tween::step's end: a tween whose clock has reached `at` is over, with the
    // time past its end left over for what follows.
    static bool endsAt(const Tween* t, double at) { return t->duration_ <= 0 || at >= t->duration_ - kEps; }
    static float leftOver(const Tween* t, double at) { return static_cast<float>(std::max(0.0, at - t->duration_)); }
    template <class Update>
    static float stepTween(Tween* t, float dt, Update&& update) {
        if (t->done_) return dt;
        t->elapsed_ += dt;
        if (endsAt(t, t->elapsed_)) {
            update(1.f);
            t->done_ = true;
            return leftOver(t, t->elapsed_);
        }
        update(static_cast<float>(t->elapsed_ * t->inverse_));
        return -1;
    }
    static void update(Tween* t, float x);  // by its kind
    // What a step of a repeated sequence reads, fetched ahead in stages.
    static void fetch(const Action* root, int stage);
    // The frame a tween of a sequence (or of a repeated one) ends, from the point
    // where that tween's step has returned r: what the sequence's and the repeat's
    // steps do after it. seq is sequenceOf(root).
    static float resume(Action* root, Action* seq, float r);
    // The sequence a root is or repeats, or null.
    static Action* sequenceOf(Action* root);
    static Action* running(Action* seq);  // a sequence's running part
    // Where a sequence goes when its running part has just ended with r seconds
    // over, when that is simple: the tween of a kind it starts next (its first part
    // again, through the repeat, when the part was its last), one that does not end
    // in this frame too. Null otherwise. Changes nothing.
    static Tween* nextTween(Action* root, Action* seq, float r);
    // Goes on to that tween: what resume(root, seq, r) does then, without looking.
    static void goOn(Action* root, Action* seq, Tween* next, float r);
    // goOn's first half: the sequence's index on to its next part (its first again,
    // counted by its repeat, after its last). Returns the target that part starts on.
    static Node* nextPart(Action* root, Action* seq);
};

float Tween::step(float dt) {
    return ActionSteps::stepTween(this, dt, [this](float x) { update(x); });
}

namespace {

// ---------------------------------------------------------------- leaves
// Move, scale, rotate and fade keep what changes while they run in a small plain
// struct: the runner holds a copy of it in its record while the tween runs, so
// that a frame of the tween touches the record and the node only.
struct MoveHot {
    // start is the origin the offsets are added to, prev the position this move wrote last, delta
    // the whole way to go.
    Vec2 start, prev, delta;
};
struct ScaleHot {
    float fromX, fromY, toX, toY;
};
struct RotateHot {
    float from, diff;
};
struct FadeHot {
    uint8_t from, to;
};
union TweenHot {
    // The union does not know which member is in use: the record's kind tells, and load fills in
    // the member for that kind.
    TweenHot() : scale{} {}
    MoveHot move;
    ScaleHot scale;
    RotateHot rotate;
    FadeHot fade;
};

// Moves stack: each frame a move adds what it moved since its last frame, so a
// jump and a slide on one node add up.
inline void stackMove(Vec2& pos, MoveHot& h, Vec2 offset) {
    h.start = h.start + (pos - h.prev);
    h.prev = h.start + offset;
    pos = h.prev;
}
inline void stackMove(Node* n, MoveHot& h, Vec2 offset) { stackMove(ActionRunner::block(n)->pos, h, offset); }

using Block = ActionRunner::Block;

class MoveBy final : public Tween {
public:
    MoveBy(float d, Vec2 by, bool absolute, Vec2 to) : Tween(d, Kind::Move), hot{{}, {}, by}, to_(to), absolute_(absolute) {}
    void start(Node* t) override {
        Tween::start(t);
        hot.start = hot.prev = t->getPosition();
        if (absolute_) hot.delta = to_ - hot.start;
    }
    void update(float t) override { apply(*ActionRunner::block(target_), hot, t); }
    static void apply(Block& b, MoveHot& h, float t) {
#if defined(__SSE2__)
        // stackMove(n, h, h.delta * t), both coordinates in one register: the same
        // operations in the same order, so the same values.
        auto load = [](const Vec2& v) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v)); };
        auto store = [](Vec2& v, __m128 x) { _mm_storel_pi(reinterpret_cast<__m64*>(&v), x); };
        Vec2& pos = b.pos;
        const __m128 start = _mm_add_ps(load(h.start), _mm_sub_ps(load(pos), load(h.prev)));
        const __m128 now = _mm_add_ps(start, _mm_mul_ps(load(h.delta), _mm_set1_ps(t)));
        store(h.start, start);
        store(h.prev, now);
        store(pos, now);
#else
        stackMove(b.pos, h, h.delta * t);
#endif
    }
    ActionPtr clone() const override { return std::make_unique<MoveBy>(*this); }

    MoveHot hot;

private:
    Vec2 to_;
    bool absolute_;
};

class JumpBy final : public Tween {
public:
    // At least one jump, whatever the caller asks for.
    JumpBy(float d, Vec2 by, float height, int jumps)
        : Tween(d), hot_{{}, {}, by}, height_(height), jumps_(std::max(1, jumps)) {}
    void start(Node* t) override {
        Tween::start(t);
        hot_.start = hot_.prev = t->getPosition();
    }
    void update(float t) override {
        // frac runs from 0 to 1 within each jump, and 4 * frac * (1 - frac) is a parabola that
        // peaks at 1. With two jumps, t = 0.25 gives frac 0.5, the full height; at t = 1 frac is
        // 0, so the node lands on delta.
        const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
        stackMove(target_, hot_, {hot_.delta.x * t, height_ * 4 * frac * (1 - frac) + hot_.delta.y * t});
    }
    ActionPtr clone() const override { return std::make_unique<JumpBy>(*this); }

private:
    MoveHot hot_;
    float height_;
    int jumps_;
};

class ScaleTo final : public Tween {
public:
    ScaleTo(float d, float sx, float sy) : Tween(d, Kind::Scale), hot{1, 1, sx, sy} {}
    void start(Node* t) override {
        Tween::start(t);
        hot.fromX = t->getScaleX();
        hot.fromY = t->getScaleY();
    }
    void update(float t) override { apply(*ActionRunner::block(target_), hot, t); }
    static void apply(Block& b, const ScaleHot& h, float t) {
#if defined(__SSE2__)
        // Both axes in one register: the same operations, so the same values.
        const __m128 from = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&h.fromX));
        const __m128 to = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&h.toX));
        const __m128 now = _mm_add_ps(from, _mm_mul_ps(_mm_sub_ps(to, from), _mm_set1_ps(t)));
        static_assert(offsetof(Block, scaleY) == offsetof(Block, scaleX) + sizeof(float));
        _mm_storel_pi(reinterpret_cast<__m64*>(&b.scaleX), now);
#else
        b.scaleX = h.fromX + (h.toX - h.fromX) * t;
        b.scaleY = h.fromY + (h.toY - h.fromY) * t;
#endif
    }
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(*this); }

    ScaleHot hot;
};

class Rotate final : public Tween {
public:
    Rotate(float d, float angle, bool absolute) : Tween(d, Kind::Rotate), angle_(angle), absolute_(absolute) {}
    void start(Node* t) override {
        Tween::start(t);
        hot.from = t->getRotation();
        if (absolute_) {
            hot.from = std::fmod(hot.from, 360.f);
            hot.diff = angle_ - hot.from;
            if (hot.diff > 180) hot.diff -= 360;
            if (hot.diff < -180) hot.diff += 360;
        } else {
            hot.diff = angle_;
        }
    }
    void update(float t) override { apply(*ActionRunner::block(target_), hot, t); }
    static void apply(Block& b, const RotateHot& h, float t) { b.rotation = h.from + h.diff * t; }
    ActionPtr clone() const override { return std::make_unique<Rotate>(*this); }

    RotateHot hot{0, 0};

private:
    float angle_;
    bool absolute_;
};

class FadeTo final : public Tween {
public:
    FadeTo(float d, uint8_t to) : Tween(d, Kind::Fade), hot{255, to} {}
    void start(Node* t) override {
        Tween::start(t);
        hot.from = t->getOpacity();
    }
    void update(float t) override { apply(*ActionRunner::block(target_), hot, t); }
    static void apply(Block& b, const FadeHot& h, float t) {
        const float v = static_cast<float>(h.from) + (static_cast<float>(h.to) - static_cast<float>(h.from)) * t;
        b.opacity = static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    ActionPtr clone() const override { return std::make_unique<FadeTo>(*this); }

    FadeHot hot;
};

class ProgressFromTo : public Tween {
public:
    ProgressFromTo(float d, float from, float to) : Tween(d), from_(from), to_(to) {}
    void update(float t) override {
        // On a node that is not a progress bar nothing changes, but the time still passes.
        if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
    }
    ActionPtr clone() const override { return std::make_unique<ProgressFromTo>(*this); }

private:
    float from_, to_;
};

class Delay final : public Tween {
public:
    explicit Delay(float d) : Tween(d, Kind::Delay) {}
    void update(float) override {}
    ActionPtr clone() const override { return std::make_unique<Delay>(*this); }
};

class Animate : public Tween {
public:
    // The base is initialised before pics_, so pics.size() is read before the vector is moved
    // from.
    Animate(std::vector<std::string> pics, float perFrame)
        : Tween(perFrame * static_cast<float>(pics.size())), pics_(std::move(pics)) {}
    void start(Node* t) override {
        Tween::start(t);
        // No picture has index -1, so the first update of a new run sets its picture even if the
        // last run ended on the same one.
        shown_ = -1;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || pics_.empty()) return;
        const int n = static_cast<int>(pics_.size());
        // Equal shares of the time: with four pictures, t = 0.6 gives index 2. At t = 1 the floor
        // gives n, one past the last, hence the min.
        const int i = std::min(n - 1, static_cast<int>(std::floor(t * static_cast<float>(n))));
        if (i != shown_) {
            sprite->setPicture(pics_[static_cast<size_t>(i)]);
            shown_ = i;
        }
    }
    ActionPtr clone() const override { return std::make_unique<Animate>(*this); }

private:
    std::vector<std::string> pics_;
    int shown_ = -1;
};

// ---------------------------------------------------------------- instants
class Instant : public Action {
public:
    // own: fn changes the target alone (show, hide); else it is the game's call-back.
    Instant(std::function<void(Node*)> fn, bool own) : fn_(std::move(fn)) { callsBack_ = !own; }
    void start(Node* t) override {
        Action::start(t);
        done_ = false;
    }
    float step(float dt) override {
        if (!done_) {
            done_ = true;
            fn_(target_);
        }
        return dt;
    }
    bool isDone() const override { return done_; }
    float duration() const override { return 0; }
    ActionPtr clone() const override { return std::make_unique<Instant>(*this); }

private:
    std::function<void(Node*)> fn_;
    bool done_ = false;
};

// ---------------------------------------------------------------- composites
bool anyCallsBack(const std::vector<ActionPtr>& v) {
    return std::any_of(v.begin(), v.end(), [](const ActionPtr& a) { return a->callsBack(); });
}

// ---------------------------------------------------------------- composites
std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& v) {
    std::vector<ActionPtr> out;
    out.reserve(v.size());
    // An ActionPtr is a sole owner and cannot be copied, so the composites clone their parts one
    // by one.
    for (const auto& a : v) out.push_back(a->clone());
    return out;
}

class Sequence final : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {
        form_ = Form::Sequence;
        for (const auto& p : parts_) duration_ += p->duration();
        callsBack_ = anyCallsBack(parts_);
    }
    void start(Node* t) override {
        Action::start(t);
        idx_ = 0;
        if (!parts_.empty()) ActionSteps::start(parts_[0].get(), t);
    }
    float step(float dt) override {
        if (idx_ >= parts_.size()) return dt;
        return resume(ActionSteps::step(parts_[idx_].get(), dt));
    }
    // What step does once the running part's step has returned r: the next parts
    // get the time left over, in turn. The runner calls it where it has stepped
    // that part itself.
    float resume(float r) {
        for (;;) {
            if (r < 0 || cancelled_) return -1;
            if (++idx_ >= parts_.size()) return r;
            ActionSteps::start(parts_[idx_].get(), target_);
            r = ActionSteps::step(parts_[idx_].get(), r);
        }
    }
    Action* running() const { return idx_ < parts_.size() ? parts_[idx_].get() : nullptr; }
    bool isDone() const override { return idx_ >= parts_.size(); }
    Tween* runningLeaf() override { return idx_ < parts_.size() ? ActionSteps::leaf(parts_[idx_].get()) : nullptr; }
    float duration() const override { return duration_; }
    ActionPtr clone() const override { return std::make_unique<Sequence>(cloneAll(parts_)); }

private:
    friend struct eng::ActionSteps;
    std::vector<ActionPtr> parts_;
    size_t idx_ = 0;
    float duration_ = 0;  // the parts' sum: a part's duration never changes
};

class Together : public Action {
public:
    explicit Together(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {
        for (const auto& p : parts_) duration_ = std::max(duration_, p->duration());
        callsBack_ = anyCallsBack(parts_);
    }
    void start(Node* t) override {
        Action::start(t);
        elapsed_ = 0;
        for (auto& p : parts_) ActionSteps::start(p.get(), t);
    }
    float step(float dt) override {
        elapsed_ += dt;
        bool all = true;
        for (auto& p : parts_)
            if (!p->isDone() && ActionSteps::step(p.get(), dt) < 0) all = false;
        if (!all) return -1;
        return static_cast<float>(std::max(0.0, elapsed_ - static_cast<double>(duration())));
    }
    bool isDone() const override {
        return std::all_of(parts_.begin(), parts_.end(), [](const ActionPtr& p) { return p->isDone(); });
    }
    float duration() const override { return duration_; }
    ActionPtr clone() const override { return std::make_unique<Together>(cloneAll(parts_)); }

private:
    std::vector<ActionPtr> parts_;
    double elapsed_ = 0;
    float duration_ = 0;  // the longest part's
};

class Repeat final : public Action {
public:
    Repeat(ActionPtr a, unsigned times) : inner_(std::move(a)), times_(times) {
        form_ = Form::Repeat;
        callsBack_ = inner_->callsBack();
    }
    void start(Node* t) override {
        Action::start(t);
        count_ = 0;
        if (times_ > 0) ActionSteps::start(inner_.get(), t);
    }
    float step(float dt) override {
        if (count_ >= times_) return dt;
        return resume(ActionSteps::step(inner_.get(), dt));
    }
    // What step does once the inner action's step has returned r.
    float resume(float r) {
        for (;;) {
            if (r < 0 || cancelled_) return -1;
            if (++count_ >= times_) return r;
            ActionSteps::start(inner_.get(), target_);
            r = ActionSteps::step(inner_.get(), r);
        }
    }
    bool isDone() const override { return count_ >= times_; }
    Tween* runningLeaf() override { return count_ < times_ ? ActionSteps::leaf(inner_.get()) : nullptr; }
    float duration() const override { return ActionSteps::duration(inner_.get()) * static_cast<float>(times_); }
    ActionPtr clone() const override { return std::make_unique<Repeat>(inner_->clone(), times_); }

private:
    friend struct eng::ActionSteps;
    ActionPtr inner_;
    unsigned times_, count_ = 0;
};

class RepeatForever final : public Action {
public:
    explicit RepeatForever(ActionPtr a) : inner_(std::move(a)) {
        form_ = Form::RepeatForever;
        callsBack_ = inner_->callsBack();
    }
    void start(Node* t) override {
        Action::start(t);
        ActionSteps::start(inner_.get(), t);
    }
    float step(float dt) override { return resume(ActionSteps::step(inner_.get(), dt)); }
    // What step does once the inner action's first step of the frame has returned r.
    float resume(float r) {
        // A cycle that takes no time runs once a frame rather than for ever.
        for (int guard = 1;; ++guard) {
            if (r < 0 || cancelled_) return -1;
            ActionSteps::start(inner_.get(), target_);
            if (ActionSteps::duration(inner_.get()) <= 0) return -1;
            if (guard >= 1000) return -1;
            r = ActionSteps::step(inner_.get(), r);
        }
    }
    bool isDone() const override { return false; }
    Tween* runningLeaf() override { return ActionSteps::leaf(inner_.get()); }
    float duration() const override { return INFINITY; }
    ActionPtr clone() const override { return std::make_unique<RepeatForever>(inner_->clone()); }

private:
    friend struct eng::ActionSteps;
    ActionPtr inner_;
};

class Ease : public Tween {
public:
    Ease(ActionPtr inner, std::function<float(float)> curve)
        : Tween(inner->duration()), inner_(std::move(inner)), curve_(std::move(curve)) {
        callsBack_ = inner_->callsBack();
    }
    void start(Node* t) override {
        Tween::start(t);
        inner_->start(t);
    }
    void update(float t) override { static_cast<Tween*>(inner_.get())->update(t >= 1 ? 1.f : curve_(t)); }
    ActionPtr clone() const override { return std::make_unique<Ease>(inner_->clone(), curve_); }

private:
    ActionPtr inner_;
    std::function<float(float)> curve_;
};

ActionPtr eased(ActionPtr a, std::function<float(float)> curve) {
    // Null and actions that are not tweens, such as sequences, come back unchanged and without the
    // curve: they have no update to bend.
    if (!a || !dynamic_cast<Tween*>(a.get())) return a;
    return std::make_unique<Ease>(std::move(a), std::move(curve));
}

}  // namespace

// The forms' calls, each the same member its virtual call would reach.
inline void ActionSteps::update(Tween* t, float x) {
    switch (t->kind_) {
    case Tween::Kind::Move: return static_cast<MoveBy*>(t)->update(x);
    case Tween::Kind::Scale: return static_cast<ScaleTo*>(t)->update(x);
    case Tween::Kind::Rotate: return static_cast<Rotate*>(t)->update(x);
    case Tween::Kind::Fade: return static_cast<FadeTo*>(t)->update(x);
    case Tween::Kind::Delay: return static_cast<Delay*>(t)->update(x);
    case Tween::Kind::Other: break;
    }
    t->update(x);
}

inline float ActionSteps::step(Action* a, float dt) {
    switch (a->form_) {
    case Action::Form::KindTween: {
        Tween* t = static_cast<Tween*>(a);
        return stepTween(t, dt, [t](float x) { update(t, x); });
    }
    case Action::Form::Sequence: return static_cast<Sequence*>(a)->Sequence::step(dt);
    case Action::Form::Repeat: return static_cast<Repeat*>(a)->Repeat::step(dt);
    case Action::Form::RepeatForever: return static_cast<RepeatForever*>(a)->RepeatForever::step(dt);
    case Action::Form::Other: break;
    }
    return a->step(dt);
}

inline void ActionSteps::start(Action* a, Node* target) {
    switch (a->form_) {
    case Action::Form::KindTween: {
        Tween* t = static_cast<Tween*>(a);
        switch (t->kind_) {
        case Tween::Kind::Move: return static_cast<MoveBy*>(t)->start(target);
        case Tween::Kind::Scale: return static_cast<ScaleTo*>(t)->start(target);
        case Tween::Kind::Rotate: return static_cast<Rotate*>(t)->start(target);
        case Tween::Kind::Fade: return static_cast<FadeTo*>(t)->start(target);
        case Tween::Kind::Delay: return static_cast<Delay*>(t)->start(target);
        case Tween::Kind::Other: break;
        }
        break;
    }
    case Action::Form::Sequence: return static_cast<Sequence*>(a)->Sequence::start(target);
    case Action::Form::Repeat: return static_cast<Repeat*>(a)->Repeat::start(target);
    case Action::Form::RepeatForever: return static_cast<RepeatForever*>(a)->RepeatForever::start(target);
    case Action::Form::Other: break;
    }
    a->start(target);
}

inline Tween* ActionSteps::leaf(Action* a) {
    switch (a->form_) {
    case Action::Form::KindTween: return static_cast<Tween*>(a)->Tween::runningLeaf();
    case Action::Form::Sequence: return static_cast<Sequence*>(a)->Sequence::runningLeaf();
    case Action::Form::Repeat: return static_cast<Repeat*>(a)->Repeat::runningLeaf();
    case Action::Form::RepeatForever: return static_cast<RepeatForever*>(a)->RepeatForever::runningLeaf();
    case Action::Form::Other: break;
    }
    return a->runningLeaf();
}

// Stage 0 fetches the sequence a repeat runs (the root, if it is one), stage 1 its
// list of parts where its running part is, stage 2 the part after it (the first,
// when the running one is the last): each stage reads only what the one before
// fetched, so that a stage a few entries ahead of the next never waits.
inline void ActionSteps::fetch(const Action* root, int stage) {
    const Action* a = root;
    if (a->form_ == Action::Form::Repeat) a = static_cast<const Repeat*>(a)->inner_.get();
    else if (a->form_ == Action::Form::RepeatForever) a = static_cast<const RepeatForever*>(a)->inner_.get();
    if (stage == 0 || a->form_ != Action::Form::Sequence) {
        __builtin_prefetch(a);
        return;
    }
    const auto* seq = static_cast<const Sequence*>(a);
    const size_t n = seq->parts_.size(), at = seq->idx_;
    if (at >= n) return;
    if (stage == 1) {
        __builtin_prefetch(seq->parts_.data() + at);
        return;
    }
    const Action* next = seq->parts_[at + 1 < n ? at + 1 : 0].get();
    __builtin_prefetch(next);
    __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
}

inline Action* ActionSteps::sequenceOf(Action* root) {
    Action* a = root;
    if (a->form_ == Action::Form::Repeat) {
        auto* r = static_cast<Repeat*>(a);
        if (r->count_ >= r->times_) return nullptr;
        a = r->inner_.get();
    } else if (a->form_ == Action::Form::RepeatForever) {
        a = static_cast<RepeatForever*>(a)->inner_.get();
    }
    return a->form_ == Action::Form::Sequence ? a : nullptr;
}

inline Action* ActionSteps::running(Action* seq) { return static_cast<Sequence*>(seq)->running(); }

inline float ActionSteps::resume(Action* root, Action* seq, float r) {
    r = static_cast<Sequence*>(seq)->resume(r);
    if (root->form_ == Action::Form::Repeat) return static_cast<Repeat*>(root)->resume(r);
    if (root->form_ == Action::Form::RepeatForever) return static_cast<RepeatForever*>(root)->resume(r);
    return r;
}

inline Tween* ActionSteps::nextTween(Action* root, Action* seq, float r) {
    auto* s = static_cast<Sequence*>(seq);
    if (r < 0 || s->cancelled_ || root->cancelled_) return nullptr;
    const size_t n = s->parts_.size();
    Action* next = nullptr;
    if (s->idx_ + 1 < n) {
        next = s->parts_[s->idx_ + 1].get();
    } else if (root->form_ == Action::Form::RepeatForever) {
        if (s->duration_ <= 0) return nullptr;  // its repeat goes no further this frame
        next = s->parts_[0].get();
    } else if (root->form_ == Action::Form::Repeat) {
        const auto* rep = static_cast<const Repeat*>(root);
        if (rep->count_ + 1 >= rep->times_) return nullptr;  // the repeat ends
        next = s->parts_[0].get();
    }
    if (!next || next->form_ != Action::Form::KindTween) return nullptr;
    auto* t = static_cast<Tween*>(next);
    // Tween::step's test, on the clock its first step gives it.
    if (endsAt(t, r)) return nullptr;
    return t;
}

inline Node* ActionSteps::nextPart(Action* root, Action* seq) {
    auto* s = static_cast<Sequence*>(seq);
    if (++s->idx_ >= s->parts_.size()) {
        // The sequence has ended: its repeat counts it and starts it again (up to
        // its first part's start, which the caller makes).
        if (root->form_ == Action::Form::Repeat) ++static_cast<Repeat*>(root)->count_;
        s->Action::start(root->target_);
        s->idx_ = 0;
    }
    return s->target_;
}

inline void ActionSteps::goOn(Action* root, Action* seq, Tween* next, float r) {
    start(next, nextPart(root, seq));
    const float left = step(next, r);
    ENG_ASSERT(left < 0);  // nextTween saw that it goes on
    (void)left;
}

inline float ActionSteps::duration(const Action* a) {
    switch (a->form_) {
    case Action::Form::KindTween: return static_cast<const Tween*>(a)->Tween::duration();
    case Action::Form::Sequence: return static_cast<const Sequence*>(a)->Sequence::duration();
    default: break;
    }
    return a->duration();
}

// ============================================================== factories
namespace act {
ActionPtr moveTo(float d, Vec2 to) { return std::make_unique<MoveBy>(d, Vec2{}, true, to); }
ActionPtr moveBy(float d, Vec2 by) { return std::make_unique<MoveBy>(d, by, false, Vec2{}); }
ActionPtr jumpBy(float d, Vec2 by, float height, int jumps) { return std::make_unique<JumpBy>(d, by, height, jumps); }
ActionPtr scaleTo(float d, float s) { return std::make_unique<ScaleTo>(d, s, s); }
ActionPtr scaleTo(float d, float sx, float sy) { return std::make_unique<ScaleTo>(d, sx, sy); }
ActionPtr rotateTo(float d, float degrees) { return std::make_unique<Rotate>(d, degrees, true); }
ActionPtr rotateBy(float d, float degrees) { return std::make_unique<Rotate>(d, degrees, false); }
ActionPtr fadeIn(float d) { return std::make_unique<FadeTo>(d, 255); }
ActionPtr fadeOut(float d) { return std::make_unique<FadeTo>(d, 0); }
ActionPtr fadeTo(float d, uint8_t opacity) { return std::make_unique<FadeTo>(d, opacity); }
ActionPtr progressFromTo(float d, float from, float to) { return std::make_unique<ProgressFromTo>(d, from, to); }
ActionPtr delay(float d) { return std::make_unique<Delay>(d); }
ActionPtr show() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(true); }, true);
}
ActionPtr hide() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(false); }, true);
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<Instant>(
        [fn = std::move(fn)](Node*) {
            if (fn) fn();
        },
        false);
}
ActionPtr animate(std::vector<std::string> pictures, float delayPerFrame) {
    return std::make_unique<Animate>(std::move(pictures), delayPerFrame);
}
ActionPtr sequence(std::vector<ActionPtr> parts) { return std::make_unique<Sequence>(std::move(parts)); }
ActionPtr together(std::vector<ActionPtr> parts) { return std::make_unique<Together>(std::move(parts)); }
ActionPtr repeat(ActionPtr a, unsigned times) { return std::make_unique<Repeat>(std::move(a), times); }
ActionPtr repeatForever(ActionPtr a) { return std::make_unique<RepeatForever>(std::move(a)); }

ActionPtr easeIn(ActionPtr a, float rate) {
    return eased(std::move(a), [rate](float t) { return ease::in(t, rate); });
}
ActionPtr easeOut(ActionPtr a, float rate) {
    return eased(std::move(a), [rate](float t) { return ease::out(t, rate); });
}
ActionPtr easeInOut(ActionPtr a, float rate) {
    return eased(std::move(a), [rate](float t) { return ease::inOut(t, rate); });
}
ActionPtr backIn(ActionPtr a) { return eased(std::move(a), ease::backIn); }
ActionPtr backOut(ActionPtr a) { return eased(std::move(a), ease::backOut); }
ActionPtr backInOut(ActionPtr a) { return eased(std::move(a), ease::backInOut); }
ActionPtr bounceOut(ActionPtr a) { return eased(std::move(a), ease::bounceOut); }
ActionPtr sineIn(ActionPtr a) { return eased(std::move(a), ease::sineIn); }
ActionPtr sineOut(ActionPtr a) { return eased(std::move(a), ease::sineOut); }
ActionPtr exponentialOut(ActionPtr a) { return eased(std::move(a), ease::exponentialOut); }
}  // namespace act

// ============================================================== runner
// An entry: the action, its running tween, its node, and where that tween's clock is.
struct ActionRunner::Entry {
    Action* root;  // null once removed
    Tween* leaf;   // the tween running now (Action::runningLeaf), or null
    Node* node;
    Group group;
    // Its whole step changes its node alone, and no other action runs on that node.
    // A false may be out of date (another action came and went): laying the clocks
    // out again looks anew.
    bool alone;
    uint32_t at;  // its clock in that group's array (clock groups only)
};

namespace {
struct NoHot {};

// A running tween's clock and changing state. The end is the same test as
// Tween::step: a frame whose clock reaches the limit steps the whole action.
template <class Hot>
struct Clock {
    using Kind = Hot;
    Block* block;    // its node's; null once let go
    double elapsed;  // the running tween's clock
    double inverse;  // 1 / its duration
    [[no_unique_address]] Hot hot;
    float duration;  // the tween's
    // Its entry, shifted up by one; the low bit is set when the entry is not alone
    // on its node (its end then needs a frame in order). One word for both keeps a
    // move's clock at 56 bytes: the loops stream the clocks, so bytes are time.
    uint32_t mark;

    // The clock at which it ends: Tween::step's test, in double.
    double limit() const { return static_cast<double>(duration) - kEps; }
    uint32_t entry() const { return mark >> 1; }
    bool shared() const { return (mark & 1u) != 0; }
    void setEntry(uint32_t e) {
        ENG_ASSERT(e < (1u << 31));
        mark = e << 1 | (mark & 1u);
    }
    void setShared(bool s) { mark = (mark & ~1u) | (s ? 1u : 0u); }
};
static_assert(sizeof(void*) != 8 || sizeof(Clock<MoveHot>) == 56, "a move's clock: 56 bytes");
static_assert(sizeof(void*) != 8 || sizeof(Clock<ScaleHot>) == 48, "a scale's clock: 48 bytes");
static_assert(sizeof(void*) != 8 || sizeof(Clock<RotateHot>) == 40, "a rotation's clock: 40 bytes");
static_assert(sizeof(void*) != 8 || sizeof(Clock<FadeHot>) == 40, "a fade's clock: 40 bytes");
static_assert(sizeof(void*) != 8 || sizeof(Clock<NoHot>) == 32, "a delay's clock: 32 bytes");


inline void apply(Block& b, MoveHot& h, float t) { MoveBy::apply(b, h, t); }
inline void apply(Block& b, ScaleHot& h, float t) { ScaleTo::apply(b, h, t); }
inline void apply(Block& b, RotateHot& h, float t) { Rotate::apply(b, h, t); }
inline void apply(Block& b, FadeHot& h, float t) { FadeTo::apply(b, h, t); }
inline void apply(Block&, NoHot&, float) {}

inline void hotInto(MoveHot& h, Tween* t) { h = static_cast<MoveBy*>(t)->hot; }
inline void hotInto(ScaleHot& h, Tween* t) { h = static_cast<ScaleTo*>(t)->hot; }
inline void hotInto(RotateHot& h, Tween* t) { h = static_cast<Rotate*>(t)->hot; }
inline void hotInto(FadeHot& h, Tween* t) { h = static_cast<FadeTo*>(t)->hot; }
inline void hotInto(NoHot&, Tween*) {}
inline void hotFrom(const MoveHot& h, Tween* t) { static_cast<MoveBy*>(t)->hot = h; }
inline void hotFrom(const ScaleHot& h, Tween* t) { static_cast<ScaleTo*>(t)->hot = h; }
inline void hotFrom(const RotateHot& h, Tween* t) { static_cast<Rotate*>(t)->hot = h; }
inline void hotFrom(const FadeHot& h, Tween* t) { static_cast<FadeTo*>(t)->hot = h; }
inline void hotFrom(const NoHot&, Tween*) {}

// The tween class whose state a kind's clock keeps, and that kind's place among
// the clock arrays (the order of Group).
template <class T, size_t I>
struct Kind {
    using Tween = T;
    static constexpr size_t index = I;
};
template <class Hot>
struct KindOf;
template <>
struct KindOf<MoveHot> : Kind<MoveBy, 0> {};
template <>
struct KindOf<ScaleHot> : Kind<ScaleTo, 1> {};
template <>
struct KindOf<RotateHot> : Kind<Rotate, 2> {};
template <>
struct KindOf<FadeHot> : Kind<FadeTo, 3> {};
template <>
struct KindOf<NoHot> : Kind<Delay, 4> {};

// A kind-by-kind frame needs every shared clock further from its end than the
// frame, by more than the rounding of a clock's sum.
constexpr double kMargin = 1e-6;
constexpr double kNever = std::numeric_limits<double>::infinity();

// Calls f with each flag as a std::bool_constant, so that each mix is a loop of its own.
template <class F>
void withFlags(bool a, bool b, F&& f) {
    auto second = [&](auto A) { b ? f(A, std::true_type{}) : f(A, std::false_type{}); };
    a ? second(std::true_type{}) : second(std::false_type{});
}
}  // namespace

struct ActionRunner::Clocks {
    std::vector<Clock<MoveHot>> move;
    std::vector<Clock<ScaleHot>> scale;
    std::vector<Clock<RotateHot>> rotate;
    std::vector<Clock<FadeHot>> fade;
    std::vector<Clock<NoHot>> delay;
    size_t holes[5] = {};  // clocks let go, a kind
    // The let-go clocks, a kind: an entry alone on its node may take one, as its
    // place among the others does not matter.
    std::vector<uint32_t> free[5];

    template <class F>
    void each(F&& f) {
        f(move, holes[0]), f(scale, holes[1]), f(rotate, holes[2]), f(fade, holes[3]), f(delay, holes[4]);
    }
    template <class F>
    void each(F&& f) const {
        f(move, holes[0]), f(scale, holes[1]), f(rotate, holes[2]), f(fade, holes[3]), f(delay, holes[4]);
    }
    template <class Hot>
    std::vector<Clock<Hot>>& of() {
        if constexpr (KindOf<Hot>::index == 0) return move;
        else if constexpr (KindOf<Hot>::index == 1) return scale;
        else if constexpr (KindOf<Hot>::index == 2) return rotate;
        else if constexpr (KindOf<Hot>::index == 3) return fade;
        else return delay;
    }
    // f(the kind's array, its holes) for a clock group.
    template <class F>
    void visit(Group g, F&& f) {
        switch (g) {
        case Group::Move: f(move, holes[0]); break;
        case Group::Scale: f(scale, holes[1]); break;
        case Group::Rotate: f(rotate, holes[2]); break;
        case Group::Fade: f(fade, holes[3]); break;
        case Group::Delay: f(delay, holes[4]); break;
        case Group::Leaf:
        case Group::Whole: break;
        }
    }
};

ActionRunner::ActionRunner() : clocks_(std::make_unique<Clocks>()) {}
ActionRunner::~ActionRunner() = default;

namespace {
bool isClock(ActionRunner::Group g) { return g < ActionRunner::Group::Leaf; }
}  // namespace

ActionRunner::Group ActionRunner::groupOf(const Tween* t) {
    using G = Group;
    if (!t) return G::Whole;
    switch (t->kind_) {
    case Tween::Kind::Move: return G::Move;
    case Tween::Kind::Scale: return G::Scale;
    case Tween::Kind::Rotate: return G::Rotate;
    case Tween::Kind::Fade: return G::Fade;
    case Tween::Kind::Delay: return G::Delay;
    case Tween::Kind::Other: break;
    }
    return G::Leaf;
}

// A clock's shared mark and the count and bound that go with it.
template <class C>
void ActionRunner::share(C& c, bool shared) {
    if (shared && !c.shared()) ++shared_;
    if (!shared && c.shared()) --shared_;
    c.setShared(shared);
    if (shared) minShared_ = std::min(minShared_, c.limit() - c.elapsed);
}

// A kind's clock at `at` let go.
template <class Hot>
void ActionRunner::letGo(uint32_t at) {
    constexpr size_t k = KindOf<Hot>::index;
    auto& v = clocks_->of<Hot>();
    shared_ -= v[at].shared();
    v[at].block = nullptr;
    ++dead_;
    // A kind whose clocks are all let go starts again empty: when every tween
    // of a kind ends in one frame, no entry needs to be laid out again.
    if (++clocks_->holes[k] < v.size()) {
        clocks_->free[k].push_back(at);
        return;
    }
    dead_ -= clocks_->holes[k];
    v.clear();
    clocks_->free[k].clear();
    clocks_->holes[k] = 0;
}

// Entry i's running tween t, of the kind Hot, into a clock of that kind: the one
// it has (reuse), a let-go one (when alone), or a new one at the end. Field by
// field, in place: a clock made whole aside and copied in would be read back in
// wider loads than its fields were stored with, which stalls.
template <class Hot>
void ActionRunner::fill(size_t i, Tween* t, bool reuse) {
    constexpr size_t k = KindOf<Hot>::index;
    Entry& e = entries_[i];
    auto& v = clocks_->of<Hot>();
    std::vector<uint32_t>& free = clocks_->free[k];
    if (reuse) {
    } else if (e.alone && !free.empty()) {
        e.at = free.back();
        free.pop_back();
        ENG_ASSERT(e.at < v.size() && v[e.at].block == nullptr);
        --clocks_->holes[k];
        --dead_;
        v[e.at].setShared(false);
    } else {
        e.at = static_cast<uint32_t>(v.size());
        v.emplace_back();
        v.back().setShared(false);
    }
    auto& c = v[e.at];
    c.block = block(e.node);
    c.elapsed = t->elapsed_;
    c.duration = t->duration_;
    c.inverse = t->inverse_;
    c.setEntry(static_cast<uint32_t>(i));
    hotInto(c.hot, t);
    share(c, !e.alone);
}

void ActionRunner::unplace(size_t i) {
    Entry& e = entries_[i];
    if (!isClock(e.group)) {
        --special_;
        return;
    }
    clocks_->visit(e.group, [&](auto& v, size_t&) { letGo<typename std::decay_t<decltype(v)>::value_type::Kind>(e.at); });
}

void ActionRunner::place(size_t i, Tween* t) {
    Entry& e = entries_[i];
    const Group was = e.group, now = groupOf(t);
    const bool reuse = was == now && isClock(now);
    if (!reuse) unplace(i);
    e.leaf = t;
    e.group = now;
    if (!isClock(now)) {
        ++special_;
        specials_.push_back(static_cast<uint32_t>(i));
        return;
    }
    // A clock appended behind a clock of its node's later action breaks their order.
    if (!reuse && !e.alone && e.node->actions_.size() > 1) mixed_ = true;  // alone: its node's one action
    clocks_->visit(now, [&](auto& v, size_t&) { fill<typename std::decay_t<decltype(v)>::value_type::Kind>(i, t, reuse); });
}

void ActionRunner::save(size_t i) {
    const Entry& e = entries_[i];
    clocks_->visit(e.group, [&](auto& v, size_t&) {
        e.leaf->elapsed_ = v[e.at].elapsed;
        hotFrom(v[e.at].hot, e.leaf);
    });
}

void ActionRunner::add(Node* node, Action* action) {
    // An action on a node that has others: none of them is alone any longer.
    bool alone = !action->callsBack();
    for (const ActionPtr& a : node->actions_)
        if (a && a.get() != action) {
            alone = false;
            if (a->slot_ >= entries_.size() || entries_[a->slot_].root != a.get()) continue;
            Entry& other = entries_[a->slot_];
            other.alone = false;
            clocks_->visit(other.group, [&](auto& v, size_t&) { share(v[other.at], true); });
        }
    action->slot_ = static_cast<uint32_t>(entries_.size());
    entries_.push_back({action, nullptr, node, Group::Whole, alone, 0});
    ++special_;  // a Whole entry until placed
    // Appended behind every clock there is: in order.
    const bool wasMixed = mixed_;
    place(entries_.size() - 1, ActionSteps::leaf(action));
    mixed_ = wasMixed;
}

void ActionRunner::remove(Action* action) {
    const size_t i = action->slot_;
    // An action not in the runner has no slot; one with a slot is the root of its entry.
    ENG_ASSERT(i == UINT32_MAX || (i < entries_.size() && entries_[i].root == action));
    if (i >= entries_.size() || entries_[i].root != action) return;
    unplace(i);
    entries_[i] = {nullptr, nullptr, nullptr, Group::Whole, false, 0};
    ++dead_;
    action->slot_ = UINT32_MAX;
}

bool ActionRunner::alone(uint32_t i) const {
    const Entry& e = entries_[i];
    ENG_ASSERT(!e.alone || (!e.root->callsBack() && e.node->actions_.size() == 1));
    return e.alone;
}

// A frame goes kind by kind when every entry it steps as a whole, or through its
// tween's own code, is alone on its node (those wait in deferred_ for the loops),
// and no shared clock ends in it.
bool ActionRunner::canStepByKind(double step) {
    deferred_.clear();
    // The list of specials keeps those that still are, once each, in order.
    std::sort(specials_.begin(), specials_.end());
    specials_.erase(std::unique(specials_.begin(), specials_.end()), specials_.end());
    specials_.erase(std::remove_if(specials_.begin(), specials_.end(),
                                   [&](uint32_t i) { return !entries_[i].root || isClock(entries_[i].group); }),
                    specials_.end());
    ENG_ASSERT(specials_.size() == special_);
    if (mixed_ || !(step >= 0)) return false;
    if (shared_ > 0 && !(step + kMargin < minShared_)) return false;
    for (uint32_t i : specials_) {
        if (!alone(i)) return false;
        deferred_.push_back(i);
    }
    return true;
}

void ActionRunner::step(float dt) {
    const double step = static_cast<double>(dt);
    if (canStepByKind(step)) {
        stepByKind(step, dt);
        ++counts_.byKind;
    } else {
        stepInOrder(dt);
        ++counts_.inOrder;
    }
    if (mixed_ || dead_ > entries_.size() / 4) rebuild();
    if constexpr (ENG_CHECKS) checkAll();
}

void ActionRunner::stepByKind(double step, float dt) {
    double left = kNever;  // the shared clocks' new bound
    // One kind's clocks; a clock this frame ends (alone on its node) joins deferred_.
    auto advance = [&](auto& v, auto holes, auto shared) {
        auto* c = v.data();
        const size_t n = v.size();
        const double by = step;  // a copy: the clocks' stores cannot alias it
        for (size_t i = 0; i < n; ++i) {
            // The node's block alone, not the node. Nothing is fetched ahead: the
            // clocks and, for nodes made one after another, their blocks are two
            // streams the processor fetches ahead by itself.
            Block* b = c[i].block;
            if constexpr (decltype(holes)::value)
                if (!b) continue;
            if (!b->active) {
                if constexpr (decltype(shared)::value)
                    if (c[i].shared()) left = std::min(left, c[i].limit() - c[i].elapsed);
                continue;
            }
            const double e = c[i].elapsed + by;
            if (e < c[i].limit()) {
                c[i].elapsed = e;
                apply(*b, c[i].hot, static_cast<float>(e * c[i].inverse));
                if constexpr (decltype(shared)::value)
                    if (c[i].shared()) left = std::min(left, c[i].limit() - e);
            } else {
                ENG_ASSERT(!c[i].shared());  // the frame was checked to end no shared clock
                deferred_.push_back(c[i].entry());
            }
        }
    };
    clocks_->each([&](auto& v, size_t holes) {
        withFlags(holes > 0, shared_ > 0, [&](auto h, auto s) { advance(v, h, s); });
    });
    // The entries alone on their nodes, in the order run.
    if (!std::is_sorted(deferred_.begin(), deferred_.end())) std::sort(deferred_.begin(), deferred_.end());
    minShared_ = kNever;  // lowered by the clocks the deferred entries place
    const size_t late = deferred_.size();
    for (size_t k = 0; k < late; ++k) {
        // Their entries, actions and nodes lie wherever the heap put them: fetched ahead.
        // In stages, each reading what the one before fetched: the entry, its action
        // and tween and node, then the action's parts down to the next tween.
        constexpr size_t kStage = 4;
        if (k + 5 * kStage < late) __builtin_prefetch(&entries_[deferred_[k + 5 * kStage]]);
        if (k + 4 * kStage < late) {
            const Entry& ahead = entries_[deferred_[k + 4 * kStage]];
            __builtin_prefetch(ahead.root);
            __builtin_prefetch(ahead.leaf);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead.leaf) + 64);
            if (ahead.node) __builtin_prefetch(ahead.node);
        }
        if (k + 3 * kStage < late)
            if (Node* ahead = entries_[deferred_[k + 3 * kStage]].node) __builtin_prefetch(block(ahead));
        for (int stage = 0; stage < 3; ++stage)
            if (k + (3 - stage) * kStage < late)
                if (const Action* root = entries_[deferred_[k + (3 - stage) * kStage]].root)
                    ActionSteps::fetch(root, stage);
        const uint32_t i = deferred_[k];
        const Entry& e = entries_[i];
        ENG_ASSERT(e.root && alone(i));
        if (!block(e.node)->active) continue;
        ++counts_.afterLoops;
        if (e.group == Group::Leaf) {
            Tween* t = e.leaf;
            const double at = t->elapsed_ + step;
            if (at < static_cast<double>(t->duration_) - kEps) {
                t->elapsed_ = at;
                t->update(static_cast<float>(at * t->inverse_));
                continue;
            }
        }
        stepWhole(i, dt);
    }
    deferred_.clear();
    minShared_ = std::min(minShared_, left);
}

void ActionRunner::stepInOrder(float dt) {
    // Actions run during this loop wait for the next frame.
    const size_t n = entries_.size();
    const double step = static_cast<double>(dt);
    double left = kNever;   // the shared clocks' new bound, from those that stay
    minShared_ = kNever;    // lowered by the clocks placed as it goes
    // Nothing fetched ahead: a clock's entry, the clock and its node's block are
    // streams the processor fetches by itself (the node is not read).
    for (size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        ENG_ASSERT(!e.root || e.root->slot_ == i);
        if (!e.root) continue;
        bool done = false;
        if (isClock(e.group)) {
            clocks_->visit(e.group, [&](auto& v, size_t&) {
                auto& c = v[e.at];
                ENG_ASSERT(c.block == block(e.node));
                if (!c.block->active) {  // not stepped; its clock still bounds the next frames'
                    if (c.shared()) left = std::min(left, c.limit() - c.elapsed);
                    done = true;
                    return;
                }
                const double t = c.elapsed + step;
                if (t < c.limit()) {
                    c.elapsed = t;
                    apply(*c.block, c.hot, static_cast<float>(t * c.inverse));
                    if (c.shared()) left = std::min(left, c.limit() - t);
                    done = true;
                }
            });
        } else if (!block(e.node)->active) {
            done = true;
        } else if (e.group == Group::Leaf) {
            // The same test as Tween::step: only a frame the tween survives is done here.
            Tween* t = e.leaf;
            const double at = t->elapsed_ + step;
            if (at < static_cast<double>(t->duration_) - kEps) {
                t->elapsed_ = at;
                t->update(static_cast<float>(at * t->inverse_));
                done = true;
            }
        }
        if (!done) stepWhole(i, dt);
    }
    minShared_ = std::min(minShared_, left);
}

// The frame an entry alone on its node ends its clock's tween and its sequence
// goes on to a tween of a kind that does not end in it too: what stepWhole's
// first branch does (endFromClock, goOn, place), with both kinds known, so that
// no call in it asks an action's form or a clock's kind again. False where it
// does not apply, and then it has changed nothing.
bool ActionRunner::handOver(size_t i, float dt) {
    switch (entries_[i].group) {
    case Group::Move: return handOverFrom<MoveHot>(i, dt);
    case Group::Scale: return handOverFrom<ScaleHot>(i, dt);
    case Group::Rotate: return handOverFrom<RotateHot>(i, dt);
    case Group::Fade: return handOverFrom<FadeHot>(i, dt);
    case Group::Delay: return handOverFrom<NoHot>(i, dt);
    case Group::Leaf:
    case Group::Whole: break;
    }
    return false;
}

template <class From>
bool ActionRunner::handOverFrom(size_t i, float dt) {
    Entry& e = entries_[i];
    Action* root = e.root;
    if (!e.alone) return false;  // the order of a node's clocks would need place's care
    // What advanceable(i) asks, less its group and call-back tests, which an entry
    // alone on a clock has passed: calling it cost this frame a tenth.
    Action* seq = ActionSteps::sequenceOf(root);
    if (!seq || ActionSteps::running(seq) != e.leaf) return false;
    auto& c = clocks_->of<From>()[e.at];
    Tween* t = e.leaf;
    ENG_ASSERT(!t->done_ && c.block == block(e.node));
    // Tween::step's end, reckoned from the clock before anything changes.
    const double at = c.elapsed + dt;
    if (!ActionSteps::endsAt(t, at)) return false;
    const float r = ActionSteps::leftOver(t, at);
    Tween* next = ActionSteps::nextTween(root, seq, r);
    if (!next) return false;
    // The tween ends: the node gets its end value, the tween its end state.
    t->elapsed_ = at;
    apply(*c.block, c.hot, 1.f);
    t->done_ = true;
    hotFrom(c.hot, t);
    Node* target = ActionSteps::nextPart(root, seq);
    switch (next->kind_) {
    case Tween::Kind::Move: handOverTo<From, MoveHot>(i, next, r, target); break;
    case Tween::Kind::Scale: handOverTo<From, ScaleHot>(i, next, r, target); break;
    case Tween::Kind::Rotate: handOverTo<From, RotateHot>(i, next, r, target); break;
    case Tween::Kind::Fade: handOverTo<From, FadeHot>(i, next, r, target); break;
    case Tween::Kind::Delay: handOverTo<From, NoHot>(i, next, r, target); break;
    case Tween::Kind::Other: ENG_ASSERT(false); break;  // nextTween gives a tween of a kind
    }
    ++counts_.advanced;
    return true;
}

// The next tween started on target and stepped by r, then placed in a clock of its
// kind: the one the entry has when the kinds are the same, else a new one.
template <class From, class To>
void ActionRunner::handOverTo(size_t i, Tween* next, float r, Node* target) {
    using T = typename KindOf<To>::Tween;
    auto* n = static_cast<T*>(next);
    n->T::start(target);
    const float left = ActionSteps::stepTween(n, r, [n](float x) { n->T::update(x); });
    ENG_ASSERT(left < 0);  // nextTween saw that it goes on
    (void)left;
    Entry& e = entries_[i];
    constexpr bool same = std::is_same_v<From, To>;
    if constexpr (!same) letGo<From>(e.at);
    e.leaf = next;
    e.group = static_cast<Group>(KindOf<To>::index);
    fill<To>(i, next, same);
}

void ActionRunner::stepWhole(size_t i, float dt) {
    if (handOver(i, dt)) return;
    Action* root = entries_[i].root;
    Node* node = entries_[i].node;
    if (Action* seq = advanceable(i)) {
        // Its clock's tween ends from the clock, and the sequence goes on from that
        // part: the calls the whole step makes after that part's step. No game code
        // runs, so the entries stay where they are.
        const float r = endFromClock(i, dt);
        if (Tween* next = ActionSteps::nextTween(root, seq, r)) {
            ActionSteps::goOn(root, seq, next, r);
            place(i, next);
            ++counts_.advanced;
            return;
        }
        const bool over = ActionSteps::resume(root, seq, r) >= 0;
        ENG_ASSERT(entries_[i].root == root);
        settle(i, node, root, seq, over);
        return;
    }
    save(i);
    Ptr<Node> keep(node);  // a call-back may remove the node from its parent
    const bool over = ActionSteps::step(root, dt) >= 0;
    // The step may have run or stopped actions: the entries may have moved.
    if (entries_[i].root != root) return;  // stopped from inside its own step
    settle(i, node, root, root, over);
}

// After an entry's action stepped from `from` down: its running tween into a clock,
// or, the action over, the action out of the runner and off its node.
void ActionRunner::settle(size_t i, Node* node, Action* root, Action* from, bool over) {
    if (!over) {
        place(i, ActionSteps::leaf(from));
        return;
    }
    remove(root);
    auto& owned = node->actions_;
    auto it = std::find_if(owned.begin(), owned.end(), [&](const ActionPtr& a) { return a.get() == root; });
    if (it != owned.end()) owned.erase(it);
}

// An entry whose clock's tween is the running part of a sequence, or of a repeated
// sequence, with no call-back of the game's anywhere in it: its sequence, or null.
Action* ActionRunner::advanceable(size_t i) const {
    const Entry& e = entries_[i];
    if (!isClock(e.group) || e.root->callsBack()) return nullptr;
    Action* seq = ActionSteps::sequenceOf(e.root);
    return seq && ActionSteps::running(seq) == e.leaf ? seq : nullptr;
}

// The step of a clock's tween in the frame it ends, as Tween::step makes it from
// the tween's own state: the tween gets its end state and the node its end value.
// What it returns is the time left over (or -1 if after all it has not ended).
float ActionRunner::endFromClock(size_t i, float dt) {
    const Entry& e = entries_[i];
    Tween* t = e.leaf;
    float r = -1;
    clocks_->visit(e.group, [&](auto& v, size_t&) {
        auto& c = v[e.at];
        t->elapsed_ = c.elapsed;
        r = ActionSteps::stepTween(t, dt, [&](float x) { apply(*c.block, c.hot, x); });
        hotFrom(c.hot, t);
    });
    return r;
}

// Drops dead entries and let-go clocks, and lays each kind's clocks out in the
// order their actions were run; an entry no longer alone is looked at anew.
void ActionRunner::rebuild() {
    Clocks fresh;
    std::vector<uint32_t> specials;
    size_t w = 0, shared = 0;
    for (size_t r = 0; r < entries_.size(); ++r) {
        Entry e = entries_[r];
        if (!e.root) continue;
        e.root->slot_ = static_cast<uint32_t>(w);
        if (!e.alone) e.alone = !e.root->callsBack() && e.node->actions_.size() == 1;
        if (isClock(e.group)) {
            Clocks& from = *clocks_;
            fresh.visit(e.group, [&](auto& to, size_t&) {
                from.visit(e.group, [&](auto& old, size_t&) {
                    using V = std::remove_reference_t<decltype(to)>;
                    if constexpr (std::is_same_v<V, std::remove_reference_t<decltype(old)>>) {
                        ENG_ASSERT(old[e.at].block == block(e.node));
                        to.push_back(old[e.at]);
                        to.back().setEntry(static_cast<uint32_t>(w));
                        to.back().setShared(!e.alone);
                        shared += !e.alone;
                        e.at = static_cast<uint32_t>(to.size() - 1);
                    }
                });
            });
        } else {
            specials.push_back(static_cast<uint32_t>(w));
        }
        entries_[w++] = e;
    }
    entries_.resize(w);
    specials_ = std::move(specials);
    *clocks_ = std::move(fresh);
    shared_ = shared;
    dead_ = 0;
    mixed_ = false;
    ++counts_.rebuilds;
}

// The bookkeeping whole, in the checking builds: every live entry's clock is its
// own and holds its node, every other clock is let go, the counts add up, and no
// shared clock is nearer its end than the bound says.
void ActionRunner::checkAll() const {
    size_t special = 0, clocks = 0, held = 0, shared = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.root) continue;
        ENG_ASSERT(e.root->slot_ == i);
        ENG_ASSERT(e.node != nullptr);
        if (!isClock(e.group)) {
            ++special;
            ENG_ASSERT((e.group == Group::Leaf) == (e.leaf != nullptr));
            continue;
        }
        ++clocks;
        ENG_ASSERT(e.leaf != nullptr && groupOf(e.leaf) == e.group);
        const_cast<Clocks&>(*clocks_).visit(e.group, [&](const auto& v, size_t) {
            ENG_ASSERT(e.at < v.size() && v[e.at].block == block(e.node) && v[e.at].entry() == i);
            ENG_ASSERT(v[e.at].shared() == !e.alone);
        });
    }
    ENG_ASSERT(special == special_);
    const double bound = minShared_ - kMargin;
    clocks_->each([&](const auto& v, size_t holes) {
        size_t gone = 0;
        for (const auto& c : v) {
            gone += c.block == nullptr;
            held += c.block != nullptr;
            shared += c.block && c.shared();
            ENG_ASSERT(!c.block || !c.shared() || c.limit() - c.elapsed >= bound);
        }
        ENG_ASSERT(gone == holes);
        (void)gone;
        (void)holes;
    });
    ENG_ASSERT(held == clocks);
    ENG_ASSERT(shared == shared_);
    (void)bound;
    (void)special;
    (void)clocks;
    (void)held;
    (void)shared;
}

size_t ActionRunner::live() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return e.root && !e.root->isDone(); }));
}

void ActionRunner::clear() {
    for (Entry& e : entries_)
        if (e.root) e.root->slot_ = UINT32_MAX;
    entries_.clear();
    specials_.clear();
    deferred_.clear();
    *clocks_ = Clocks{};
    dead_ = special_ = shared_ = 0;
    mixed_ = false;
    minShared_ = kNever;
}

// ============================================================== curves
namespace ease {
namespace {
constexpr float kBack = 1.70158f;
}
// With rate 2, half time gives 0.25 here and about 0.71 from out, which takes the inverse power.
float in(float t, float rate) { return std::pow(t, rate); }
float out(float t, float rate) { return std::pow(t, 1.f / rate); }
// Two mirrored halves that meet at 0.5: with rate 2, t = 0.25 gives 0.125 and t = 0.75 gives
// 0.875.
float inOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}
// Dips below 0 before it rises: at t = 0.5 it is about -0.09. backOut is its mirror and passes 1,
// about 1.09 at the same point.
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
// Each half is squeezed into half the time and half the height; both give 0.5 in the middle. It
// goes below 0 early and above 1 late.
float backInOut(float t) {
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}
// Four parabolas that meet at 1. The later ones are shifted to their own lowest points, 0.75,
// 0.9375 and 0.984375, so each dip is shallower than the last. At t = 1 the last gives 0.125 *
// 0.125 + 0.984375 = 1.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float sineIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
// The power alone would stop at 1 - 1/1024, just short of the end, so t = 1 is answered apart.
float exponentialOut(float t) { return t >= 1 ? 1.f : 1 - std::pow(2.f, -10 * t); }
}  // namespace ease

}  // namespace eng
