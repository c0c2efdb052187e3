// director_state.h - what the director keeps between frames (internal to the engine).
#pragma once

#include "action_runner.h"

#include "engine/director.h"

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

struct Director::State {
    struct Timer {
        // What every frame reads first, together: a timer that does not fire touches only these
        // and its node's block (for the active flag), not the node.
        Node* target;
        const Node::Block* block;  // target's
        double interval, delay, elapsed;
        unsigned repeat, fired;
        bool useDelay, dead, armedInPhase;
        std::string key;
        TimerFn fn;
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
        int finger;
    };
    struct Finger {
        int id;
        Vec2 start;                // where it began
        std::vector<int> claimed;  // the listeners that claimed it, in the order they did
    };
    enum class Change { Run, Replace, Push, Pop, ReplaceStack, End };
    struct Pending {
        Change change;
        Ptr<Scene> scene;
    };

    bool isTransitioning() const;
    bool isChangePending() const { return !pending.empty(); }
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
    void untrackUpdate(Node* n);

    Ptr<View> view;
    std::vector<Ptr<Scene>> stack;
    std::vector<Pending> pending;
    std::vector<Timer> timers;  // in the order started; dead ones until compacted
    std::unordered_map<const Node*, std::unordered_map<std::string, size_t>> timerIndex;  // live ones' slots
    size_t deadTimers = 0;
    std::vector<Listener> listeners;
    ActionRunner actions;
    std::vector<Node*> updated;
    std::vector<ActionPtr> graveyard;
    std::deque<InputEvent> input;
    std::vector<Finger> fingers;  // down now, in the order they came down
    bool inTimerPhase = false, inActionPhase = false, holes = false;
    bool inFrame = false;  // stepFrame is running
    bool armedWhileFiring = false;  // a timer was started or re-armed while timers fired this frame
    bool ended = false, stats = true, animating = true;
    double interval = kFrameSeconds;
    uint64_t frames = 0;
    double time = 0;
    int nextListenerId = 1;
};

}  // namespace eng
