// Screen_Kit.h - what every screen shares: the 1024 x 768 design, the two
// conversion rules, the hidden "X + 250" places, the layout row every screen
// is built from, and the one-line helpers the screens' handlers use.
#pragma once

#include <engine/engine.h>

#include <cassert>
#include <span>
#include <string>
#include <type_traits>

namespace kit {

constexpr float kDesignW = 1024.f;
constexpr float kDesignH = 768.f;
constexpr float kHiddenOffset = 250.f;  // window units beyond the right edge

// ---------------------------------------------------------------- what several screens share
inline constexpr const char* kButtonSound = "button_press.mp3";  // a button of any screen but the level strip

// The four fireworks of a finished level (the juice bottle, a won run), design units.
struct Firework {
    const char* file;
    eng::Vec2 at;
};
inline constexpr Firework kFireworks[] = {
    {"FW_Blue.plist", {108, 638}},
    {"FW_Green.plist", {898, 638}},
    {"FW_Pink.plist", {935, 141}},
    {"FW_Yellow.plist", {134, 141}},
};

// A character's blink: eyes open 2 s, shut 0.5 s, for ever (the blink sprite shown while shut).
inline constexpr float kEyesOpen = 2, kEyesShut = 0.5f;
inline eng::ActionPtr blinking() {
    using namespace eng::act;
    return repeatForever(seq(delay(kEyesOpen), show(), delay(kEyesShut), hide()));
}

// ---------------------------------------------------------------- places and scales
// The units a layout place is written in.
enum class Units {
    Fixed,   // fixed landscape basis: winW / 1024 * X, winH / 768 * Y
    Hidden,  // the same, then 250 window units to the right: beyond the right edge
    Design,  // the design-unit rule of the orientation: winW / Bx * X, winH / By * Y
    Window,  // window units as they stand
    After,   // the place made just before, plus (X, Y) window units
};
struct Place {
    Units units = Units::Window;
    float x = 0, y = 0;
};
constexpr Place fixed(float x, float y) { return {Units::Fixed, x, y}; }
constexpr Place hidden(float x, float y) { return {Units::Hidden, x, y}; }
constexpr Place design(float x, float y) { return {Units::Design, x, y}; }
constexpr Place window(float x, float y) { return {Units::Window, x, y}; }
constexpr Place after(float dx, float dy) { return {Units::After, dx, dy}; }

// A node's scale: (x, y) times the factors of one rule, or as it stands.
enum class Factors { Fixed, Design, None };
struct Scale {
    Factors by = Factors::None;
    float x = 1, y = 1;
};
constexpr Scale fixedScale(float x, float y) { return {Factors::Fixed, x, y}; }
constexpr Scale fixedScale(float k = 1) { return {Factors::Fixed, k, k}; }
constexpr Scale designScale(float x, float y) { return {Factors::Design, x, y}; }
constexpr Scale designScale(float k = 1) { return {Factors::Design, k, k}; }
constexpr Scale unscaled() { return {}; }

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
    eng::Vec2 design(eng::Vec2 v) const { return design(v.x, v.y); }
    float meanFixed() const { return (Scale_X + Scale_Y) / 2; }
    float meanDesign() const { return (sx + sy) / 2; }

    // A layout place in window units; `previous` is what an After place adds to.
    eng::Vec2 place(Place p, eng::Vec2 previous = {}) const;
    eng::Vec2 scale(Scale s) const;
};

// ---------------------------------------------------------------- the layout row
// Every screen is a table of these rows in the order of adding, built by
// build(). A row makes one node, or `count` nodes indexed 1..count (its name
// becomes "Name[i]" and its picture a format of i), names it after the member
// that keeps it, places, scales and adds it, hides it if asked and then lets
// it start. Tables name a screen's members through KIT_MEMBER and KIT_IN,
// which read `View` as the screen's class.
enum class Seen { Shown, Hidden };

// Where a row's node is kept and the name it carries: the member's own.
// An empty one stands for a node that no member keeps and that has no name.
template <class View>
struct Member {
    void (*keep)(View&, eng::Node*, int index) = nullptr;
    const char* name = nullptr;
};

// The parent of a row's nodes; null: the screen itself.
template <class View>
using Parent = eng::Node* (*)(View&);

// What a row's node starts with (its actions, mostly), once it is kept.
template <class View>
using Start = void (*)(View&, eng::Node*, const Basis&);

// Makes a row's node from its picture (empty without one). Null: a sprite of
// the picture, or a plain layer for a row without a picture.
using Make = eng::Node* (*)(const std::string& picture);

// Nodes a screen makes itself from tables of its own, in their place in the
// order of adding: the dress-up levels' groups, which interleave their
// categories (Dress_Panel[1], Gloves_Panel[1], ..., Dress_Panel[2], ...).
template <class View>
using Group = void (*)(View&, const Basis&);

template <class View>
struct Row {
    Member<View> member = {};
    const char* picture = nullptr;
    Parent<View> parent = nullptr;
    int z = 0;
    Place place = {};
    Scale scale = {};
    Seen seen = Seen::Shown;
    Start<View> start = nullptr;
    Make make = nullptr;
    int count = 0;                 // indexed 1..count; 0: one node
    const Place* places = nullptr; // one place per index (from [1]); null: every index at `place`
    Group<View> group = nullptr;   // instead of a node: the screen's own group, made here
};

// Stores a new node into the member (element i of an indexed one).
template <class View, auto M>
void keep(View& v, eng::Node* n, int i) {
    using T = std::remove_reference_t<decltype(v.*M)>;
    if constexpr (std::is_array_v<T>) {
        using E = std::remove_extent_t<T>;
        assert(dynamic_cast<E>(n));
        (v.*M)[i] = static_cast<E>(n);
    } else {
        assert(dynamic_cast<T>(n));
        v.*M = static_cast<T>(n);
    }
}

// A member node as the parent of later rows.
template <class View, auto M>
eng::Node* in(View& v) {
    return v.*M;
}

#define KIT_MEMBER(m) ::kit::Member<View>{&::kit::keep<View, &View::m>, #m}
#define KIT_IN(m) &::kit::in<View, &View::m>

// Makes, names, places, scales, adds and hides one node of a row.
eng::Node* add(eng::Node* parent, const char* name, const char* picture, Make make, int index, eng::Vec2 pos,
               eng::Vec2 scale, int z, Seen seen);

template <class View>
void build(View& screen, std::span<const Row<View>> rows, const Basis& b) {
    eng::Vec2 previous;
    for (const Row<View>& row : rows) {
        if (row.group) {
            row.group(screen, b);
            continue;
        }
        eng::Node* parent = row.parent ? row.parent(screen) : &screen;
        const eng::Vec2 scale = b.scale(row.scale);
        for (int i = row.count ? 1 : 0; i <= row.count; ++i) {
            previous = b.place(row.places ? row.places[i] : row.place, previous);
            eng::Node* n = add(parent, row.member.name, row.picture, row.make, i, previous, scale, row.z, row.seen);
            if (row.member.keep) row.member.keep(screen, n, i);
            if (row.start) row.start(screen, n, b);
        }
    }
}

// ---------------------------------------------------------------- a screen's scene
// A screen class derives from Screen<itself> (or Screen<itself, B> when it is
// built on a layer class B of its own): create() makes and sets it up,
// createScene() puts it into a new scene.
template <class View, class Base = eng::Layer>
class Screen : public Base {
public:
    static View* create() { return eng::createWithInit<View>(); }
    static eng::Scene* createScene() {
        eng::Scene* scene = eng::Scene::create();
        if (View* layer = create()) scene->addChild(layer);
        return scene;
    }
};

// ---------------------------------------------------------------- helpers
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
