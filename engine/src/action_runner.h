// action_runner.h - the director's store of running actions (internal to the engine).
#pragma once

#include "engine/actions.h"
#include "engine/node.h"
#include "check.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace eng {

// The director's store of running actions: one entry per action run on a node,
// in the order they were run. The running tween of a move, scale, rotation, fade
// or delay keeps its clock and its changing state in a clock of its kind, in an
// array of that kind's clocks, while the tween runs; the tween gets its state back
// before the whole action steps (the frame its tween ends, or an instant fires).
// In the frame the tween of a sequence (or of a repeated one) ends, the runner
// ends it from its clock and takes the sequence on to its next part itself,
// through the same calls the sequence's own step makes (see stepWhole).
//
// Two ways to step a frame, with the same values to the bit:
// - kind by kind: one tight loop over each kind's clocks, writing one property a
//   clock; the actions a clock's end, a together, an instant or a tween of another
//   kind makes step whole are stepped after the loops, in order. Only when each of
//   those is alone on its node (no call-back of the game's in it, no other action
//   on the node), no clock of an entry that is not alone ends this frame, and no
//   node's two clocks of one kind lie out of their order of running: writes of
//   different properties commute, and what is alone touches its own node only.
// - in order: entry by entry, as the actions were run, each stepped in place from
//   its clock or as a whole action.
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

    // Which array holds an entry's running tween: the first five are clock arrays.
    enum class Group : uint8_t { Move, Scale, Rotate, Fade, Delay, Leaf, Whole };
    struct Entry;
    struct Clocks;

    // A node's block: what a move, scale, turn or fade writes, and its active flag.
    using Block = Node::Block;
    static Block* block(Node* n) { return n->block_; }

    // What the last frames did, for tests and benchmarks.
    struct Counts {
        uint64_t byKind = 0, inOrder = 0, afterLoops = 0, rebuilds = 0, advanced = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    void place(size_t i, Tween* running);  // the entry's running tween into a clock of its kind
    void unplace(size_t i);                // its clock let go
    void save(size_t i);                   // the clock's state back into its tween
    template <class C>
    void share(C& clock, bool shared);
    template <class Hot>
    void letGo(uint32_t at);
    template <class Hot>
    void fill(size_t i, Tween* t, bool reuse);
    bool handOver(size_t i, float dt);
    template <class From>
    bool handOverFrom(size_t i, float dt);
    template <class From, class To>
    void handOverTo(size_t i, Tween* next, float r, Node* target);
    void stepByKind(double step, float dt);
    void stepInOrder(float dt);
    void stepWhole(size_t i, float dt);
    void settle(size_t i, Node* node, Action* root, Action* from, bool over);
    Action* advanceable(size_t i) const;
    float endFromClock(size_t i, float dt);
    bool canStepByKind(double step);
    bool alone(uint32_t i) const;
    static Group groupOf(const Tween* t);
    void rebuild();
    void checkAll() const;

    std::vector<Entry> entries_;  // in the order the actions were run; dead ones until rebuilt
    std::unique_ptr<Clocks> clocks_;  // the clock arrays, one a kind
    std::vector<uint32_t> specials_;  // the Leaf and Whole entries (and some that were), for the next frame
    std::vector<uint32_t> deferred_;  // entries a kind-by-kind frame steps after the loops, in order
    size_t dead_ = 0;     // dead entries and let-go clocks, until rebuilt
    size_t special_ = 0;  // live entries stepped as a whole or through their tween (Leaf, Whole)
    size_t shared_ = 0;   // live clocks whose entry is not alone on its node
    bool mixed_ = false;  // a node's two clocks of a kind may lie out of order
    // No shared clock is nearer its end than this (seconds): a bound from below,
    // exact after each frame.
    double minShared_ = std::numeric_limits<double>::infinity();
    Counts counts_;
};

}  // namespace eng
