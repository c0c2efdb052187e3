// director.h - the scene stack, the frame, transitions, the view and input.
//
// One frame, in this order:
//   1. queued input (touch began/moved/ended, key released) goes to the running
//      scene's listeners; none while a transition plays, and once a handler has
//      asked for a scene change the rest of the frame's input goes nowhere (two
//      fingers or a fast double tap act once on the scene that is leaving);
//   2. actions and per-frame updates step;
//   3. timers fire, in the order they were started;
//   4. a playing transition advances; pending scene changes take effect (a scene
//      replaced or popped from inside its own handler is released here, never
//      under its own feet);
//   5. the autorelease pool drains. The platform draws after the frame.
// Frames are a fixed 1/60 s. Timer rules: a timer carries its remainder (a 0.1 s
// timer fires 600 times in 60 s); asking again for a pending timer re-arms it in
// its place without adding a second one; a repeating timer with a delay first
// fires after the delay, then every interval, repeat + 1 calls in all; interval 0
// fires every frame. Timers started while timers fire wait for the next frame.
#pragma once

#include "engine/actions.h"
#include "engine/base.h"
#include "engine/node.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class Engine;

// ---------------------------------------------------------------- View
enum class ResolutionPolicy { ShowAll };

class View : public Ref {
public:
    View(std::string title, Size frame) : title_(std::move(title)), frame_(frame) {}
    const std::string& title() const { return title_; }
    Size getFrameSize() const { return frame_; }
    void setFrameSize(Size s) { frame_ = s; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy p);
    Size getDesignResolutionSize() const { return design_; }
    bool hasDesignResolution() const { return design_.width > 0; }
    // Window pixel -> design point (origin bottom left) under show-all; false in the borders.
    bool windowToDesign(Vec2 window, Vec2& design, bool windowYDown = true) const;
    // The letterboxed area in window pixels (x, y from the top-left, w, h).
    Rect viewport() const;

private:
    std::string title_;
    Size frame_;
    Size design_;
};

// ---------------------------------------------------------------- Transitions
enum class TransitionKind { Fade, ProgressInOut };

class Transition : public Scene {
public:
    Transition(TransitionKind k, float duration, Scene* in) : kind_(k), duration_(duration), in_(in) {}
    const char* typeName() const override { return "Transition"; }
    TransitionKind kind() const { return kind_; }
    float duration() const { return duration_; }
    float progress() const { return duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.f; }
    Scene* inScene() const { return in_.get(); }
    Scene* outScene() const { return out_.get(); }

private:
    friend class Director;
    TransitionKind kind_;
    float duration_;
    double elapsed_ = 0;
    Ptr<Scene> in_, out_;
};
Transition* fadeTransition(float duration, Scene* in);
Transition* progressInOutTransition(float duration, Scene* in);

// ---------------------------------------------------------------- Input listeners
struct TouchListener {
    std::function<bool(const Touch&)> began;
    std::function<void(const Touch&)> moved, ended, cancelled;
};
struct KeyListener {
    std::function<void(KeyCode)> released;
};

// ---------------------------------------------------------------- Director
class Director {
public:
    static Director& instance();  // of the current engine

    // Scenes ---------------------------------------------------------------
    void runWithScene(Scene* s);
    void replaceScene(Scene* s);          // a Transition plays before the swap
    void pushScene(Scene* s);             // the covered scene is suspended; none while a push is pending
    void popScene();                      // the covered scene resumes as it stood
    void replaceWholeStack(Scene* s);     // the stack then holds only s
    void end();                           // the game ends after this frame
    Scene* getRunningScene() const;       // the top of the stack (a Transition while one plays)
    Scene* visibleScene() const;          // what is shown: a transition's own scene or the top
    size_t stackDepth() const { return stack_.size(); }
    bool hasEnded() const { return ended_; }
    bool isTransitioning() const;
    bool isChangePending() const { return !pending_.empty(); }  // asked for, taking effect at the frame's end

    // View and frame loop ----------------------------------------------------
    View* getView() const { return view_.get(); }
    void setView(View* v) { view_ = v; }
    // The design size the game gave its view (else the view's frame); empty before there is a view.
    Size getWinSize() const;
    void setDisplayStats(bool on) { stats_ = on; }
    bool displayStats() const { return stats_; }
    void setAnimationInterval(double s) { interval_ = s; }
    double animationInterval() const { return interval_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Input, delivered at the start of the next frame --------------------------
    void queueTouchBegan(Vec2 p);
    void queueTouchMoved(Vec2 p);
    void queueTouchEnded(Vec2 p);
    void queueKeyReleased(KeyCode k);
    bool isTouchDown() const { return touchDown_; }
    bool hasQueuedInput() const { return !input_.empty(); }  // waiting for the next frame

    // The frame -------------------------------------------------------------
    // Runs one frame of dt seconds if the loop is animating; false when it was stopped.
    bool stepFrame(float dt = 1.f / 60.f);
    uint64_t frameCount() const { return frames_; }
    double gameTime() const { return time_; }

    // Listeners (the engine's widgets and Layer use these) ---------------------
    int addTouchListener(Node* owner, TouchListener l);
    int addKeyListener(Node* owner, KeyListener l);
    void removeListenersOf(Node* owner);

    // Timers (Node::schedule forwards here) ----------------------------------
    void schedule(Node* target, std::string key, TimerFn fn, float interval, unsigned repeat,
                  float delay);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    // Counters for teardown tests and benchmarks -------------------------------
    size_t liveTimers() const;
    size_t liveActions() const;
    size_t liveListeners() const;

    // Internal: actions and per-frame updates.
    void startAction(Node* n, Action* a) { actions_.add(n, a); }
    void trackUpdate(Node* n);
    void untrackUpdate(Node* n);
    void forgetNode(Node* n);  // a node is being destroyed
    void retireAction(ActionPtr a);  // freed after the action phase, never under its own step

    Director();
    ~Director();
    void shutdown();  // releases every scene, timer and listener

private:
    struct Timer {
        Node* target;
        std::string key;
        TimerFn fn;
        double interval, delay, elapsed;
        unsigned repeat, fired;
        bool useDelay, dead, armedInPhase;
    };
    struct Listener {
        int id;
        Node* owner;
        TouchListener touch;
        KeyListener key;
        bool isKey, dead;
    };
    struct InputEvent {
        enum Kind { Began, Moved, Ended, Key } kind;
        Vec2 p;
        KeyCode key;
    };
    enum class Change { Run, Replace, Push, Pop, ReplaceStack, End };
    struct Pending {
        Change change;
        Ptr<Scene> scene;
    };

    void dispatchInput();
    void stepActions(float dt);
    void stepTimers(float dt);
    void applyChanges();
    void stepTransition(float dt);
    void finishTransition();
    void activate(Scene* s, bool on);
    void compact();
    Timer* findTimer(const Node* target, const std::string& key);
    void killTimer(Timer& t);
    void compactTimers();

    Ptr<View> view_;
    std::vector<Ptr<Scene>> stack_;
    std::vector<Pending> pending_;
    std::vector<Timer> timers_;  // in the order started; dead ones until compacted
    std::unordered_map<const Node*, std::unordered_map<std::string, size_t>> timerIndex_;  // live ones' slots
    size_t deadTimers_ = 0;
    std::vector<Listener> listeners_;
    ActionRunner actions_;
    std::vector<Node*> updated_;
    std::vector<ActionPtr> graveyard_;
    std::deque<InputEvent> input_;
    std::vector<int> claimed_;
    Vec2 touchStart_;  // where the touch down now began
    bool touchDown_ = false, inTimerPhase_ = false, inActionPhase_ = false, holes_ = false;
    bool ended_ = false, stats_ = true, animating_ = true;
    double interval_ = 1.0 / 60.0;
    uint64_t frames_ = 0;
    double time_ = 0;
    int nextListenerId_ = 1;
};

inline Director& director() { return Director::instance(); }

}  // namespace eng
