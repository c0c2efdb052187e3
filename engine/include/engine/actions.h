// actions.h - timed changes of a node: move, jump, scale, rotate, fade, frames, ...
//
// Build actions with the functions in eng::act and hand them to Node::runAction,
// which takes ownership. Composites (sequence, together, repeat) own their parts.
// Time is carried exactly: when a part of a sequence ends inside a frame, the rest
// of that frame's time goes to the next part. Moves and jumps stack: several of
// them on one node add up. Easings are Penner's: back overshoot 1.70158, rate
// easings t^rate and t^(1/rate), jump height 4h*t*(1-t).
#pragma once

#include "engine/base.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Node;
class Tween;

class Action {
public:
    Action() = default;
    // A copy (a clone) is a new action: it has no record in the runner until it
    // runs, whatever record the action it was copied from has.
    Action(const Action& o)
        : target_(o.target_), cancelled_(o.cancelled_), callsBack_(o.callsBack_), form_(o.form_) {}
    Action& operator=(const Action& o) {
        target_ = o.target_;
        cancelled_ = o.cancelled_;
        callsBack_ = o.callsBack_;
        return *this;  // this action keeps its own record
    }
    virtual ~Action() = default;
    // Actions live on pages of their own (see actions.cpp): made in bursts and
    // freed together, they would otherwise scatter the nodes they animate.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    // Begins on a target: captures the start values. Called again by repeats.
    virtual void start(Node* target) { target_ = target; }
    // Advances by dt seconds. Returns the time left over once the action has
    // ended (>= 0), or a negative number while it is still running.
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual float duration() const = 0;
    virtual std::unique_ptr<Action> clone() const = 0;
    Node* target() const { return target_; }
    // Stopped from inside its own step (a call-back stopping its node's actions):
    // composites end at once instead of running their next part.
    void cancel() { cancelled_ = true; }
    // The tween this action is running now, when a frame of the whole action is a
    // frame of that tween alone until the tween ends (null for together, instants
    // and actions that are over). The director steps that tween directly.
    virtual Tween* runningLeaf() { return nullptr; }
    // Somewhere in it a call-back runs the game's code: anything may change. Every
    // other action changes its own target alone.
    bool callsBack() const { return callsBack_; }

protected:
    // What the engine's own stepping may call without a virtual call: a tween of
    // one of the runner's kinds, a sequence, a repeat; anything else is Other.
    enum class Form : uint8_t { Other, KindTween, Sequence, Repeat, RepeatForever };

    Node* target_ = nullptr;
    bool cancelled_ = false;
    bool callsBack_ = false;
    Form form_ = Form::Other;  // set by the engine's own classes

private:
    friend class ActionRunner;
    friend struct ActionSteps;
    uint32_t slot_ = UINT32_MAX;  // its record in the director's runner
};
using ActionPtr = std::unique_ptr<Action>;

// A finite action whose state is a function of its progress t in [0, 1].
class Tween : public Action {
public:
    // The tweens the runner updates without a virtual call; Other is any tween.
    enum class Kind : uint8_t { Move, Scale, Rotate, Fade, Delay, Other };

    explicit Tween(float d, Kind kind = Kind::Other) : inverse_(d > 0 ? 1.0 / d : 0.0), duration_(d), kind_(kind) {
        if (kind != Kind::Other) form_ = Form::KindTween;
    }
    void start(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return duration_; }
    Tween* runningLeaf() override { return done_ ? nullptr : this; }
    virtual void update(float t) = 0;

protected:
    friend class ActionRunner;
    friend struct ActionSteps;
    double elapsed_ = 0;
    double inverse_;  // 1 / duration: a division per frame per action is not free
    float duration_;
    Kind kind_;
    bool done_ = false;
};

namespace act {

ActionPtr moveTo(float d, Vec2 to);
ActionPtr moveBy(float d, Vec2 by);
ActionPtr jumpBy(float d, Vec2 by, float height, int jumps);
ActionPtr scaleTo(float d, float s);
ActionPtr scaleTo(float d, float sx, float sy);
ActionPtr rotateTo(float d, float degrees);  // the shorter way round
ActionPtr rotateBy(float d, float degrees);
ActionPtr fadeIn(float d);
ActionPtr fadeOut(float d);
ActionPtr fadeTo(float d, uint8_t opacity);
ActionPtr progressFromTo(float d, float fromPercent, float toPercent);  // on a ProgressBar
ActionPtr delay(float d);
ActionPtr show();
ActionPtr hide();
ActionPtr callFunc(std::function<void()> fn);
// Frame animation of a sprite: each picture for delayPerFrame seconds; stays on the last.
ActionPtr animate(std::vector<std::string> pictures, float delayPerFrame);

ActionPtr sequence(std::vector<ActionPtr> parts);
ActionPtr together(std::vector<ActionPtr> parts);  // all at once; ends with the longest
ActionPtr repeat(ActionPtr a, unsigned times);
ActionPtr repeatForever(ActionPtr a);

template <class... A>
ActionPtr seq(A&&... parts) {
    std::vector<ActionPtr> v;
    (v.push_back(std::forward<A>(parts)), ...);
    return sequence(std::move(v));
}
template <class... A>
ActionPtr spawn(A&&... parts) {
    std::vector<ActionPtr> v;
    (v.push_back(std::forward<A>(parts)), ...);
    return together(std::move(v));
}

// Easings wrap a Tween (move, scale, rotate, fade, progress); anything else runs unchanged.
ActionPtr easeIn(ActionPtr a, float rate);
ActionPtr easeOut(ActionPtr a, float rate);
ActionPtr easeInOut(ActionPtr a, float rate);
ActionPtr backIn(ActionPtr a);
ActionPtr backOut(ActionPtr a);
ActionPtr backInOut(ActionPtr a);
ActionPtr bounceOut(ActionPtr a);
ActionPtr sineIn(ActionPtr a);
ActionPtr sineOut(ActionPtr a);
ActionPtr exponentialOut(ActionPtr a);

}  // namespace act

// The easing curves themselves, for tests. (The scroll view's glide has its own
// cubic ease-out.)
namespace ease {
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceOut(float t);
float sineIn(float t);
float sineOut(float t);
float exponentialOut(float t);
}  // namespace ease

}  // namespace eng
