#include "app/Player.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace play {

bool parseWhole(const char* s, unsigned long long& out) {
    // strtoull would skip blanks and take a sign, wrapping " -1" to a huge number.
    if (*s < '0' || *s > '9') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(s, &end, 10);
    return errno == 0 && *end == '\0';
}

namespace {
Steps tourFor(const PlayerOptions& o, DemoReport& report) {
    DemoOptions d;
    d.seed = o.seed;
    d.onMilestone = o.onMilestone;
    return demoTour(std::move(d), report);  // suspended until the first frame asks: free when not played
}
}  // namespace

Player::Player(PlayerOptions o)
    : demo_(o.demo),
      scripted_(!o.script.empty()),
      script_(std::move(o.commands), o.script),
      tour_(tourFor(o, report_)) {}

bool Player::beforeFrame() {
    if (demo_) return tour_.beforeFrame();
    if (scripted_) return script_.beforeFrame(driver_);
    return true;
}

std::vector<std::string> Player::demoFailures() const {
    std::vector<std::string> lines;
    if (!demo_) return lines;
    for (const std::string& why : report_.failures) lines.push_back("demo: " + why);
    if (!tour_.done()) lines.push_back("demo: the tour did not reach its end");
    return lines;
}

}  // namespace play
