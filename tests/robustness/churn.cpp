// Scene churn: rounds of level selection -> each level -> exit pop-up -> YES.
// After every round the live nodes, pictures, timers, actions and listeners must
// be back at their values after the first round, and the resident memory must
// stay flat. Usage: churn [ROUNDS] (default 10000); prints its figures.
#include "app/Demo.h"
#include "app/Game_Runner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Counts {
    long refs;
    size_t pictures, timers, actions, listeners, depth;
    bool operator==(const Counts&) const = default;
};

Counts counts() {
    return {eng::Ref::liveCount(), eng::assets().cachedPictures(), eng::director().liveTimers(),
            eng::director().liveActions(), eng::director().liveListeners(), eng::director().stackDepth()};
}

}  // namespace

int main(int argc, char** argv) {
    const long rounds = argc > 1 ? std::atol(argv[1]) : 10000;
    play::Options o;
    o.start = "select";
    play::Game game(o);
    play::DemoReport report;
    Counts first{};
    long rssAt100 = 0, mismatches = 0;
    for (long r = 1; r <= rounds && report.ok(); ++r) {
        for (int level = 1; level <= 5; ++level) {
            play::StepsDriver visit(play::visitLevel(level, report));
            while (visit.beforeFrame()) game.frames(1);
        }
        game.clearTrace();  // the trace is the only thing allowed to grow, and only in memory we drop
        const Counts c = counts();
        if (r == 1) first = c;
        else if (!(c == first) && ++mismatches <= 5)
            std::printf("round %ld: refs %ld pictures %zu timers %zu actions %zu listeners %zu depth %zu "
                        "(after round 1: %ld %zu %zu %zu %zu %zu)\n",
                        r, c.refs, c.pictures, c.timers, c.actions, c.listeners, c.depth, first.refs, first.pictures,
                        first.timers, first.actions, first.listeners, first.depth);
        if (r == 100) rssAt100 = residentKiB();
    }
    const long rssEnd = residentKiB();
    std::printf("churn: %ld rounds of 5 levels; after round 1: %ld live objects, %zu pictures, %zu timers, %zu actions, "
                "%zu listeners, stack depth %zu; rounds that differed: %ld\n",
                rounds, first.refs, first.pictures, first.timers, first.actions, first.listeners, first.depth, mismatches);
    if (rounds >= 100)
        std::printf("churn: resident memory after 100 rounds %ld KiB, after %ld rounds %ld KiB (%+ld KiB)\n", rssAt100,
                    rounds, rssEnd, rssEnd - rssAt100);
    for (const std::string& f : report.failures) std::printf("churn: %s\n", f.c_str());
    const bool flat = rounds < 100 || rssEnd - rssAt100 <= 2048;
    return report.ok() && mismatches == 0 && flat ? 0 : 1;
}
