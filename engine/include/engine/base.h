// base.h - the engine's value types and its reference counting.
//
// Everything the engine hands out is a Ref: reference counted, created with a
// count of one and put into the autorelease pool, which the director drains at
// the end of every frame. A parent retains its children, the director retains
// its scenes, so the game keeps plain non-owning pointers and never deletes a
// node itself. Ptr<T> is the owning handle used inside the engine.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// ---------------------------------------------------------------- value types
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

// The frame every backend steps the game by: 60 a second.
inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// Axis-aligned rectangle, origin at its lower-left corner.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float maxX() const { return origin.x + size.width; }
    float minY() const { return origin.y; }
    float maxY() const { return origin.y + size.height; }
    // Points on the border are inside.
    bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    // Rectangles that only touch at an edge or a corner overlap.
    bool intersects(const Rect& o) const {
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after o: (this * o)(p) = this(o(p))
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const;
    Rect applyToRect(const Rect& r) const;  // bounding box of the transformed corners
};

// ---------------------------------------------------------------- reference counting
class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refs_; }
    void release();            // deletes the object when the count reaches zero
    Ref* autorelease();        // one release at the end of the current frame
    int referenceCount() const { return refs_; }

    // Live Ref objects in the process: teardown tests assert it returns to its start.
    static long liveCount();

private:
    int refs_ = 1;
};

// Drains the pool: every autorelease() since the last drain gives one release.
void drainAutoreleasePool();

// Owning handle: retains on copy, releases on destruction.
template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit on purpose
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ptr() { if (p_) p_->release(); }
    Ptr& operator=(Ptr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { Ptr().swap(*this); }
    void swap(Ptr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// new T(args...), handed to the autorelease pool: the engine's usual way to create.
template <class T, class... A>
T* make(A&&... args) {
    T* p = new T(std::forward<A>(args)...);
    p->autorelease();
    return p;
}

// The game's factory pattern: allocate with every member zero, run init(),
// destroy on failure, else hand to the pool.
template <class T>
T* createWithInit() {
    T* p = new T();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

// printf-style file name, e.g. format("Lips_Use_ (%d).png", 3).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Numbers as traces and dumps print them: rounded to 3 decimals, no trailing zeros.
std::string shortNumber(double v);

}  // namespace eng
