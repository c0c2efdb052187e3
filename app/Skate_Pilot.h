// Skate_Pilot.h - the skating autopilot: it watches the street of the running
// skating run and times the jumps that collect coins and clear obstacles. The
// demo plays a run with it; the monkey asks it once a frame on the street.
#pragma once

#include "app/Steps.h"

#include <engine/engine.h>

#include <memory>

namespace play {

// Asked once a frame of one run, `frame` counted from the run's start, whether to
// tap the jump button now. A new run needs a new pilot.
class SkatePilot {
public:
    SkatePilot();
    ~SkatePilot();
    bool jumpNow(int frame);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// One skating run from its set-up to its end, the pilot tapping the jump button; true when won.
Steps skateRun(bool& won);

// True once the running skating run has ended (its end panel's backdrop shows).
bool skatingRunEnded();

// Where a node shows on the screen: its position in design units.
eng::Vec2 screenPoint(const eng::Node* n);

}  // namespace play
