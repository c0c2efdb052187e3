// Player.h - what plays the game: a script, the demo, or nobody (the player at
// the screen), chosen once from the options. The command line and the page both
// drive their frames through it; each says in its own way how the run went.
#pragma once

#include "app/Demo.h"
#include "app/Failure.h"
#include "app/Game_Runner.h"
#include "app/Script.h"
#include "app/Steps.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace play {

// A whole number as an option takes it: digits only, no sign, nothing after,
// and small enough to hold.
bool parseWhole(const char* s, unsigned long long& out);

struct PlayerOptions {
    bool demo = false;
    std::string script;             // the script's name (empty: no script), for "NAME:LINE: reason"
    std::vector<Command> commands;  // its parsed lines
    uint64_t seed = 1;              // the demo's
    std::function<void(const std::string&)> onMilestone;  // the demo's, with each milestone's name
};

class Player {
public:
    explicit Player(PlayerOptions o);

    // Before each frame: true while the run goes on. Nobody playing goes on for ever.
    bool beforeFrame();

    bool demo() const { return demo_; }
    bool scripted() const { return scripted_; }
    const Failure& scriptFailure() const { return script_.failure(); }
    const DemoReport& report() const { return report_; }
    // What the demo did not do, a "demo: ..." line each (none when it all went well, or
    // when the demo is not what plays).
    std::vector<std::string> demoFailures() const;

private:
    bool demo_, scripted_;
    EngineDriver driver_;
    ScriptPlayer script_;
    DemoReport report_;
    StepsDriver tour_;
};

}  // namespace play
