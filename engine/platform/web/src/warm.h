// warm.h - the browser compiles the page's WebAssembly function by function, at each
// one's first call, so a new screen's first step pays for compiling what it calls first:
// at CPU 4x, reading the screen's particle files alone cost several milliseconds of it.
// Work of those same functions that changes nothing (the asset pack's particle files
// parsed, the system font's face opened and a text laid out, a line of the tree's dump) is
// done once ahead, a piece in each frame that has time to spare, and thrown away: no
// cache is filled, nothing is warned, the game's state and its trace stay as they were.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace eng::web {

class Warmup {
public:
    // The pieces for the files under assetsRoot, listed at the first step (once every pack
    // is in); scene gives the running scene, or null.
    Warmup(std::string assetsRoot, std::function<const Node*()> scene);
    // Does the next piece; false when there is none left.
    bool step();
    size_t done() const { return done_; }
    bool finished() const { return listed_ && next_ >= pieces_.size(); }

private:
    void list();
    std::string root_;
    std::function<const Node*()> scene_;
    std::vector<std::function<void()>> pieces_;
    bool listed_ = false;
    size_t next_ = 0, done_ = 0;
};

}  // namespace eng::web
