// action_runner.h - the director's store of running actions (internal to the engine).
#pragma once

#include "engine/actions.h"

#include <cstddef>
#include <vector>

namespace eng {

// The director's store of running actions: one record per action run on a node,
// in the order they were run, stepped once a frame while the node is active. A
// frame that only advances the running tween of an action (most frames) is done
// from the record alone: the record holds that tween's clock and, for moves,
// scales, rotations and fades, its changing state, so the frame touches the
// record and the node and nothing else; the tween gets its state back before
// the whole action steps. The frames where a tween ends, an
// instant fires or a together runs step the whole action.
class ActionRunner {
public:
    ActionRunner();
    ~ActionRunner();
    ActionRunner(const ActionRunner&) = delete;
    ActionRunner& operator=(const ActionRunner&) = delete;

    void add(Node* node, Action* action);  // action has just started on node
    void remove(Action* action);           // it stops; safe inside step()
    void step(float dt);
    size_t live() const;  // actions running and not over
    void clear();

    struct Clock;
    struct Owner;

private:
    void load(size_t i, Tween* running);  // the running tween's state into its clock
    void save(size_t i) const;            // and back, before the whole action steps
    void stepWhole(size_t i, float dt);
    void compact();

    std::vector<Clock> clocks_;  // what a frame reads, in one array
    std::vector<Owner> owners_;  // the actions themselves, same order
    bool holes_ = false;
};

}  // namespace eng
