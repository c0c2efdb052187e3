// Screen_Kit.h - what every screen shares: the 1024 x 768 design, the two
// conversion rules, the hidden "X + 250" places, and the one-line helpers that
// make a screen's layout read as a table.
#pragma once

#include <engine/engine.h>

#include <string>

namespace kit {

constexpr float kDesignW = 1024.f;
constexpr float kDesignH = 768.f;
constexpr float kHiddenOffset = 250.f;  // window units beyond the right edge

// Both conversion rules, read from the window size once at a screen's set-up.
struct Basis {
    eng::Size win;
    float Scale_X, Scale_Y;  // fixed landscape basis: winW / 1024, winH / 768
    float sx, sy;            // design-unit rule: winW / Bx, winH / By (by orientation)

    static Basis read();
    // Fixed landscape basis.
    eng::Vec2 fixed(float x, float y) const { return {win.width / kDesignW * x, win.height / kDesignH * y}; }
    // Fixed basis, then 250 window units to the right: the hidden places.
    eng::Vec2 hidden(float x, float y) const { return {win.width / kDesignW * x + kHiddenOffset, win.height / kDesignH * y}; }
    // Design-unit rule of the orientation.
    eng::Vec2 design(float x, float y) const { return {sx * x, sy * y}; }
    float meanFixed() const { return (Scale_X + Scale_Y) / 2; }
    float meanDesign() const { return (sx + sy) / 2; }
};

// "Category_Btn[3]": the name a node held in an indexed member carries.
std::string indexed(const char* member, int i);

// A sprite named after its member, placed, scaled and added at z.
eng::Sprite* sprite(eng::Node* parent, const std::string& member, const std::string& picture,
                    eng::Vec2 pos, eng::Vec2 scale, int z = 0);

// The touch hit test: the point against the node's current box in its parent's space.
inline bool touching(const eng::Node* n, eng::Vec2 p) { return n && n->getBoundingBox().containsPoint(p); }
// The overlap test: boxes that only touch at an edge overlap.
inline bool overlapping(const eng::Node* a, const eng::Node* b) {
    return a && b && a->getBoundingBox().intersects(b->getBoundingBox());
}

// A sound effect: no loop, pitch 1, pan 0, gain 1.
inline void sfx(const char* file) { eng::audio().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// The praise sound of every level: a 32-bit random number modulo 3.
void praise();

}  // namespace kit
