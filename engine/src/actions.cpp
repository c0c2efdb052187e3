#include "engine/actions.h"

#include "engine/node.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
constexpr double kEps = 1e-6;  // float frame steps add up to a hair under whole durations
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// ============================================================== Tween
void Tween::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

float Tween::step(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (duration_ <= 0 || elapsed_ >= duration_ - kEps) {
        update(1.f);
        done_ = true;
        return static_cast<float>(std::max(0.0, elapsed_ - duration_));
    }
    update(static_cast<float>(elapsed_ * inverse_));
    return -1;
}

namespace {

// ---------------------------------------------------------------- leaves
// Moves stack: each frame a move adds what it moved since its last frame, so a
// jump and a slide on one node add up.
class MoveBy : public Tween {
public:
    MoveBy(float d, Vec2 by, bool absolute, Vec2 to) : Tween(d), delta_(by), absolute_(absolute), to_(to) {}
    void start(Node* t) override {
        Tween::start(t);
        start_ = prev_ = t->getPosition();
        if (absolute_) delta_ = to_ - start_;
    }
    void update(float t) override {
        const Vec2 cur = target_->getPosition();
        start_ = start_ + (cur - prev_);
        prev_ = start_ + offset(t);
        target_->setPosition(prev_);
    }
    ActionPtr clone() const override { return std::make_unique<MoveBy>(*this); }

protected:
    virtual Vec2 offset(float t) const { return delta_ * t; }
    Vec2 delta_;
    bool absolute_;
    Vec2 to_, start_, prev_;
};

class JumpBy : public MoveBy {
public:
    JumpBy(float d, Vec2 by, float h, int jumps) : MoveBy(d, by, false, {}), height_(h), jumps_(std::max(1, jumps)) {}
    ActionPtr clone() const override { return std::make_unique<JumpBy>(*this); }

protected:
    Vec2 offset(float t) const override {
        const float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
        return {delta_.x * t, height_ * 4 * frac * (1 - frac) + delta_.y * t};
    }
    float height_;
    int jumps_;
};

class ScaleTo : public Tween {
public:
    ScaleTo(float d, float sx, float sy) : Tween(d), toX_(sx), toY_(sy) {}
    void start(Node* t) override {
        Tween::start(t);
        fromX_ = t->getScaleX();
        fromY_ = t->getScaleY();
    }
    void update(float t) override {
        target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    }
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(*this); }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class Rotate : public Tween {
public:
    Rotate(float d, float angle, bool absolute) : Tween(d), angle_(angle), absolute_(absolute) {}
    void start(Node* t) override {
        Tween::start(t);
        from_ = t->getRotation();
        if (absolute_) {
            from_ = std::fmod(from_, 360.f);
            diff_ = angle_ - from_;
            if (diff_ > 180) diff_ -= 360;
            if (diff_ < -180) diff_ += 360;
        } else {
            diff_ = angle_;
        }
    }
    void update(float t) override { target_->setRotation(from_ + diff_ * t); }
    ActionPtr clone() const override { return std::make_unique<Rotate>(*this); }

private:
    float angle_, from_ = 0, diff_ = 0;
    bool absolute_;
};

class FadeTo : public Tween {
public:
    FadeTo(float d, uint8_t to) : Tween(d), to_(to) {}
    void start(Node* t) override {
        Tween::start(t);
        from_ = t->getOpacity();
    }
    void update(float t) override {
        const float v = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
        target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }
    ActionPtr clone() const override { return std::make_unique<FadeTo>(*this); }

private:
    uint8_t to_, from_ = 255;
};

class ProgressFromTo : public Tween {
public:
    ProgressFromTo(float d, float from, float to) : Tween(d), from_(from), to_(to) {}
    void update(float t) override {
        if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
    }
    ActionPtr clone() const override { return std::make_unique<ProgressFromTo>(*this); }

private:
    float from_, to_;
};

class Delay : public Tween {
public:
    explicit Delay(float d) : Tween(d) {}
    void update(float) override {}
    ActionPtr clone() const override { return std::make_unique<Delay>(*this); }
};

class Animate : public Tween {
public:
    Animate(std::vector<std::string> pics, float perFrame)
        : Tween(perFrame * static_cast<float>(pics.size())), pics_(std::move(pics)) {}
    void start(Node* t) override {
        Tween::start(t);
        shown_ = -1;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || pics_.empty()) return;
        const int n = static_cast<int>(pics_.size());
        const int i = std::min(n - 1, static_cast<int>(std::floor(t * static_cast<float>(n))));
        if (i != shown_) {
            sprite->setTexture(pics_[static_cast<size_t>(i)]);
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
    explicit Instant(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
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
std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& v) {
    std::vector<ActionPtr> out;
    out.reserve(v.size());
    for (const auto& a : v) out.push_back(a->clone());
    return out;
}

class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    void start(Node* t) override {
        Action::start(t);
        idx_ = 0;
        if (!parts_.empty()) parts_[0]->start(t);
    }
    float step(float dt) override {
        float left = dt;
        while (idx_ < parts_.size()) {
            const float r = parts_[idx_]->step(left);
            if (r < 0 || cancelled_) return -1;
            if (++idx_ < parts_.size()) parts_[idx_]->start(target_);
            left = r;
        }
        return left;
    }
    bool isDone() const override { return idx_ >= parts_.size(); }
    float duration() const override {
        float d = 0;
        for (const auto& p : parts_) d += p->duration();
        return d;
    }
    ActionPtr clone() const override { return std::make_unique<Sequence>(cloneAll(parts_)); }

private:
    std::vector<ActionPtr> parts_;
    size_t idx_ = 0;
};

class Together : public Action {
public:
    explicit Together(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    void start(Node* t) override {
        Action::start(t);
        elapsed_ = 0;
        for (auto& p : parts_) p->start(t);
    }
    float step(float dt) override {
        elapsed_ += dt;
        bool all = true;
        for (auto& p : parts_)
            if (!p->isDone() && p->step(dt) < 0) all = false;
        if (!all) return -1;
        return static_cast<float>(std::max(0.0, elapsed_ - static_cast<double>(duration())));
    }
    bool isDone() const override {
        return std::all_of(parts_.begin(), parts_.end(), [](const ActionPtr& p) { return p->isDone(); });
    }
    float duration() const override {
        float d = 0;
        for (const auto& p : parts_) d = std::max(d, p->duration());
        return d;
    }
    ActionPtr clone() const override { return std::make_unique<Together>(cloneAll(parts_)); }

private:
    std::vector<ActionPtr> parts_;
    double elapsed_ = 0;
};

class Repeat : public Action {
public:
    Repeat(ActionPtr a, unsigned times) : inner_(std::move(a)), times_(times) {}
    void start(Node* t) override {
        Action::start(t);
        count_ = 0;
        if (times_ > 0) inner_->start(t);
    }
    float step(float dt) override {
        if (count_ >= times_) return dt;
        float left = dt;
        for (;;) {
            const float r = inner_->step(left);
            if (r < 0 || cancelled_) return -1;
            if (++count_ >= times_) return r;
            inner_->start(target_);
            left = r;
        }
    }
    bool isDone() const override { return count_ >= times_; }
    float duration() const override { return inner_->duration() * static_cast<float>(times_); }
    ActionPtr clone() const override { return std::make_unique<Repeat>(inner_->clone(), times_); }

private:
    ActionPtr inner_;
    unsigned times_, count_ = 0;
};

class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr a) : inner_(std::move(a)) {}
    void start(Node* t) override {
        Action::start(t);
        inner_->start(t);
    }
    float step(float dt) override {
        float left = dt;
        // A cycle that takes no time runs once a frame rather than for ever.
        for (int guard = 0; guard < 1000; ++guard) {
            const float r = inner_->step(left);
            if (r < 0 || cancelled_) return -1;
            inner_->start(target_);
            if (inner_->duration() <= 0) return -1;
            left = r;
        }
        return -1;
    }
    bool isDone() const override { return false; }
    float duration() const override { return INFINITY; }
    ActionPtr clone() const override { return std::make_unique<RepeatForever>(inner_->clone()); }

private:
    ActionPtr inner_;
};

class Ease : public Tween {
public:
    Ease(ActionPtr inner, std::function<float(float)> curve)
        : Tween(inner->duration()), inner_(std::move(inner)), curve_(std::move(curve)) {}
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
    if (!a || !dynamic_cast<Tween*>(a.get())) return a;
    return std::make_unique<Ease>(std::move(a), std::move(curve));
}

}  // namespace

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
    return std::make_unique<Instant>([](Node* n) { n->setVisible(true); });
}
ActionPtr hide() {
    return std::make_unique<Instant>([](Node* n) { n->setVisible(false); });
}
ActionPtr callFunc(std::function<void()> fn) {
    return std::make_unique<Instant>([fn = std::move(fn)](Node*) {
        if (fn) fn();
    });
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

// ============================================================== curves
namespace ease {
namespace {
constexpr float kBack = 1.70158f;
}
float in(float t, float rate) { return std::pow(t, rate); }
float out(float t, float rate) { return std::pow(t, 1.f / rate); }
float inOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.f - 0.5f * std::pow(2.f - t, rate);
}
float backIn(float t) { return t * t * ((kBack + 1) * t - kBack); }
float backOut(float t) {
    t -= 1;
    return t * t * ((kBack + 1) * t + kBack) + 1;
}
float backInOut(float t) {
    const float s = kBack * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}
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
float exponentialOut(float t) { return t >= 1 ? 1.f : 1 - std::pow(2.f, -10 * t); }
}  // namespace ease

}  // namespace eng
