// director.h - the scene stack, the frame, transitions, the view and input.
//
// One frame, in this order:
//   1. queued input (touch began/moved/ended, key released) goes to the running
//      scene's listeners; none while a transition plays, and once a handler has
//      asked for a scene change the rest of the frame's input goes nowhere (two
//      fingers or a fast double tap act once on the scene that is leaving).
//      Fingers are dispatched one by one: each finger's began goes to every
//      listener, and only the listeners that claimed that finger get its moves
//      and its end, so a finger resting on the screen never holds back another;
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

#include "engine/base.h"
#include "engine/node.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
    size_t stackDepth() const;
    bool hasEnded() const;
    bool isTransitioning() const;
    bool isChangePending() const;  // asked for, taking effect at the frame's end

    // View and frame loop ----------------------------------------------------
    View* getView() const;
    void setView(View* v);
    // The design size the game gave its view (else the view's frame); empty before there is a view.
    Size getWinSize() const;
    void setDisplayStats(bool on);
    bool displayStats() const;
    void setAnimationInterval(double s);
    double animationInterval() const;
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const;

    // Input, delivered at the start of the next frame --------------------------
    // finger tells the fingers down at once apart (Touch::id); a platform with one
    // pointer leaves it 0. A began for a finger already down, and a move or an end
    // for a finger not down, go nowhere.
    void queueTouchBegan(Vec2 p, int finger = 0);
    void queueTouchMoved(Vec2 p, int finger = 0);
    void queueTouchEnded(Vec2 p, int finger = 0);
    void queueKeyReleased(KeyCode k);
    bool isTouchDown() const;
    size_t fingersDown() const;
    bool isFingerDown(int finger) const;
    bool hasQueuedInput() const;  // input waiting for the next frame

    // The frame -------------------------------------------------------------
    // Runs one frame of dt seconds if the loop is animating; false when it was stopped.
    bool stepFrame(float dt = 1.f / kFramesPerSecond);
    uint64_t frameCount() const;
    double gameTime() const;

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
    // Frames whose actions were stepped kind by kind (one loop a kind of tween) or
    // in order (entry by entry), the actions such frames stepped after their loops,
    // how often the runner laid its clocks out again, and the tweens that ended in
    // a sequence the runner took on to its next tween itself.
    struct ActionFrames {
        uint64_t byKind = 0, inOrder = 0, afterLoops = 0, rebuilds = 0, advanced = 0;
    };
    ActionFrames actionFrames() const;

    Director();
    ~Director();
    void shutdown();  // releases every scene, timer and listener

private:
    // A node's actions and per-frame update, from the node itself.
    friend class Node;
    void startAction(Node* n, Action* a);
    void trackUpdate(Node* n);
    void untrackUpdate(Node* n);
    void forgetNode(Node* n);  // a node is being destroyed
    void retireAction(ActionPtr a);  // freed after the action phase, never under its own step

    // Its scenes, timers, listeners, queued input and running actions: the
    // engine's own (src/director_state.h).
    struct State;
    std::unique_ptr<State> s_;
};

inline Director& director() { return Director::instance(); }

}  // namespace eng
