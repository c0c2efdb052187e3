// Steps.h - a player written as straight-line code that pauses for frames.
//
// A Steps coroutine yields how many frames to let pass before it goes on; the
// frame loop (headless or the desktop window) resumes it when they have. The
// same tour thus plays as fast as it goes headless and at real speed in a window.
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace play {

class Steps {
public:
    struct promise_type {
        int wait = 0;
        Steps get_return_object() { return Steps(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int frames) noexcept {
            wait = frames;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Steps() = default;
    explicit Steps(std::coroutine_handle<promise_type> h) : h_(h) {}
    Steps(Steps&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Steps& operator=(Steps&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Steps(const Steps&) = delete;
    ~Steps() {
        if (h_) h_.destroy();
    }

    // Runs to the next pause: the frames to let pass, or -1 once the player is done.
    int resume() {
        if (!h_ || h_.done()) return -1;
        h_.resume();
        return h_.done() ? -1 : h_.promise().wait;
    }

private:
    std::coroutine_handle<promise_type> h_;
};

// Plays a nested Steps to its end inside another one.
#define PLAY_STEPS(expr)                                       \
    do {                                                       \
        ::play::Steps sub_ = (expr);                           \
        for (int w_; (w_ = sub_.resume()) >= 0;) co_yield w_;  \
    } while (0)

// Drives a Steps with a per-frame callback: call before every frame.
class StepsDriver {
public:
    explicit StepsDriver(Steps s) : steps_(std::move(s)) {}
    // True while the player goes on (a frame should run now).
    bool beforeFrame() {
        if (done_) return false;
        if (wait_ > 0) {
            --wait_;
            return true;
        }
        const int w = steps_.resume();
        if (w < 0) {
            done_ = true;
            return false;
        }
        wait_ = w > 0 ? w - 1 : 0;
        return true;
    }
    bool done() const { return done_; }

private:
    Steps steps_;
    int wait_ = 0;
    bool done_ = false;
};

}  // namespace play
