/*
 * Prints the failed condition with its place, flushes, then aborts, so it never returns.
 */
#include "check.h"

#include <cstdio>
#include <cstdlib>

namespace eng::detail {

void checkFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "engine check failed: %s (%s:%d)\n", what, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace eng::detail
