// Steps.h - a player written as straight-line code that pauses for frames.
//
// A Steps coroutine yields how many frames to let pass before it goes on; the
// frame loop (headless or the desktop window) resumes it when they have. The
// same tour thus plays as fast as it goes headless and at real speed in a window.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>  // libc++ 14 (the page's) keeps them here
// ...and clang 14 warns at every coroutine that uses them; they are all it has.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
#include <exception>
#include <utility>

namespace play {

#if __has_include(<coroutine>)
namespace co = std;
#else
namespace co = std::experimental;
#endif

class Steps {
public:
    struct promise_type {
        int wait = 0;
        Steps get_return_object() { return Steps(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        co::suspend_always yield_value(int frames) noexcept {
            wait = frames;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };

    Steps() = default;
    explicit Steps(co::coroutine_handle<promise_type> h) : h_(h) {}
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
    co::coroutine_handle<promise_type> h_;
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
