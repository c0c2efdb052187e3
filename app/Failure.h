// Failure.h - how scripted play fails: what to tell the player and the exit
// status playday ends with. Every check in app/ (options, files, script lines,
// screenshots, the trace, the demo, the monkey) reports one of these, so the
// status is chosen where the fault is found, never guessed from a message.
#pragma once

#include <string>
#include <utility>

namespace play {

struct Failure {
    enum Status {
        None = 0,
        Play = 1,     // the play went wrong: a screenshot or the trace not written, a level not finished
        Request = 2,  // what was asked cannot be done: a bad option, script line or file named
    };
    Status status = None;
    std::string message;  // "NAME:LINE: reason" for script lines

    static Failure play(std::string why) { return {Play, std::move(why)}; }
    static Failure request(std::string why) { return {Request, std::move(why)}; }

    explicit operator bool() const { return status != None; }
    // Keeps the first failure: later ones are usually its consequences.
    void keepFirst(Failure f) {
        if (status == None) *this = std::move(f);
    }
};

}  // namespace play
