/*
 * Holds reference counting with deferred release, affine maths and two text formatters.
 * Autorelease hands one reference to a shared pool, and a drain gives it back, deleting the object
 * if that was the last. Pool and live count are plain statics without locks, so objects belong on
 * one thread.
 */
#include "engine/base.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {
long g_live = 0;
// Never destroyed: an engine torn down by exit handlers (a library's static) drains it
// after every other static may have gone.
std::vector<Ref*>& pool() {
    static auto* p = new std::vector<Ref*>;
    return *p;
}
}  // namespace

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

long Ref::liveCount() { return g_live; }

void Ref::release() {
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void drainAutoreleasePool() {
    // Releases may autorelease more objects (a destructor creating nodes): drain until empty.
    while (!pool().empty()) {
        std::vector<Ref*> batch;
        // Swapped out first, because a push into the vector being walked would invalidate the
        // loop's iterators.
        batch.swap(pool());
        for (Ref* r : batch) r->release();
    }
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A singular matrix yields all zeros. Otherwise a = 2, d = 4, tx = 6 with b and c zero gives
    // det 8, ia 0.5 and a new tx of -3.
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Affine::applyToRect(const Rect& r) const {
    // Rotation can make any corner the extreme one, so all four are measured.
    const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                       apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    // One extra byte takes the terminator; the argument list restarts because the first pass
    // consumed it.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string shortNumber(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0) r = 0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", r);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace eng
