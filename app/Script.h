// Script.h - the scripted-play language: parsing, and a player that feeds one
// frame's worth of commands at a time (headless loops and the desktop window
// drive it the same way).
//
//   wait S | frames N | down X Y | move X Y | up X Y | tap X Y
//   drag X1 Y1 X2 Y2 [N] | back | background | foreground | dump [NAME] | screenshot FILE
// One command a line; '#' starts a comment; coordinates are design units.
#pragma once

#include "app/Failure.h"

#include <cstddef>
#include <string>
#include <vector>

namespace play {

struct Command {
    enum Kind { Wait, Frames, Down, Move, Up, Tap, Drag, Back, Background, Foreground, Dump, Screenshot } kind = Wait;
    double v[4] = {0, 0, 0, 0};
    long count = 0;    // frames for wait/frames, moves for drag
    std::string text;  // dump name, screenshot file
    int line = 0;
};

constexpr size_t kMaxScriptBytes = 16u << 20;
constexpr size_t kMaxLineBytes = 4096;
constexpr long kMaxFrames = 60L * 60 * 60 * 24;  // one day of play in one command
constexpr long kMaxDragMoves = 100000;

// The first bad line as a Request failure "NAME:LINE: reason"; nothing is returned then.
Failure parseScript(const std::string& text, const std::string& name, std::vector<Command>& out);

// Reads a script file, refusing folders and stopping at the size limit while it
// reads (a device that never ends is refused, not read for ever).
Failure readScript(const std::string& path, std::string& text);

// What a player needs from the game it drives.
class Driver {
public:
    virtual ~Driver() = default;
    virtual void queueDown(float x, float y) = 0;
    virtual void queueMove(float x, float y) = 0;
    virtual void queueUp(float x, float y) = 0;
    virtual void queueBack() = 0;
    virtual void goBackground() = 0;
    virtual void goForeground() = 0;
    virtual void dumpNodes(const std::string& name) = 0;
    virtual bool takeScreenshot(const std::string& file, std::string& error) = 0;
};

class ScriptPlayer {
public:
    // `name` is the script's, for "NAME:LINE: reason".
    ScriptPlayer(std::vector<Command> commands, std::string name) : cmds_(std::move(commands)), name_(std::move(name)) {}
    // Before each frame: runs the commands due now. True: run a frame; false: the script is over.
    bool beforeFrame(Driver& d);
    const Failure& failure() const { return failure_; }  // the first screenshot that failed

private:
    std::vector<Command> cmds_;
    std::string name_;
    size_t next_ = 0;
    long framesLeft_ = 0;
    const Command* drag_ = nullptr;
    long dragStep_ = 0;
    bool inputQueued_ = false;
    Failure failure_;
};

}  // namespace play
