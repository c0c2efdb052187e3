// Dress_Up_Test_Kit.h - what the dress-up tests expect of the three levels,
// written out on their own rather than read from the game's tables, and the
// helpers that drive a level through the ordinary input path.
#pragma once

#include "app/Game_Runner.h"
#include "dressup/Girl_DressUp_View.h"
#include "dressup/Girl_Makeup_View.h"
#include "dressup/Skatting_DressUP_View.h"
#include "kit/AdBridge.h"
#include "kit/Unlock_Flags.h"
#include "support/Play_Test_Kit.h"

#include <engine/engine.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace dresstest {

// ---------------------------------------------------------------- the levels
struct Category_Spec {
    const char* name;     // for test names
    const char* panel;    // node name of the panel items, e.g. "Dress_Panel"
    const char* lock;     // node name of the lock marks
    std::vector<std::pair<const char*, const char*>> worn;  // worn sprite and its picture format
    int* flag;
    const char* sound;
    float T;
    const char* copy;     // the flying copy or tool, nullptr: none
    eng::Vec2 copyAtT;    // where the copy stands when the worn picture changes
    eng::Vec2 trail;      // where the trail ends
    int burst;            // Blast_Particle index, 0: none
    eng::Vec2 burstAt;
};

struct Level_Spec {
    const char* start;        // play::Options::start
    const char* screen;       // the layer class
    eng::Scene* (*factory)();
    std::vector<Category_Spec> categories;
    std::vector<eng::Vec2> slots;  // visible slots, top to bottom
    int perPage, pages;
    eng::Vec2 downIn;         // Down_Btn after a switch
    eng::Vec2 upIn;           // Up_Btn on pages after the first
    bool praiseFirst;
    int toolSounds;           // "item_back_to_place.mp3" calls at the opening
    eng::Vec2 panelTarget;    // Category_Panel once it has slid in
    std::vector<eng::Vec2> buttonTargets;
    std::vector<std::string> order;  // the layer's children, in creation order
};

inline std::string at(const char* member, int i) { return std::string(member) + "[" + std::to_string(i) + "]"; }

// Creation order: the single nodes, then panel items n outer and categories
// inner, lock marks j outer and categories inner, the bursts, the copies.
inline std::vector<std::string> creationOrder(std::vector<std::string> singles, std::vector<std::string> afterButtons,
                                              int categories, const Level_Spec& l, std::vector<std::string> copies) {
    std::vector<std::string> out = std::move(singles);
    for (int c = 1; c <= categories; ++c) out.push_back(at("Category_Btn", c));
    for (auto& s : afterButtons) out.push_back(s);
    for (int n = 1; n <= 10; ++n)
        for (const auto& c : l.categories) out.push_back(at(c.panel, n));
    for (int j = 1; j <= 3; ++j)
        for (const auto& c : l.categories) out.push_back(at(c.lock, j));
    for (int b = 1; b <= 3; ++b) out.push_back(at("Blast_Particle", b));
    for (auto& s : copies) out.push_back(s);
    return out;
}

inline const std::vector<Level_Spec>& levels() {
    static const std::vector<Level_Spec> kLevels = [] {
        std::vector<Level_Spec> v;

        Level_Spec makeup{"1", "Girl_Makeup_View", &Girl_Makeup_View::createScene,
            {
                {"Eyeball", "Eyeball_Panel", "Eyeball_Lock", {{"Eyeball_Use", "Eye_ball_Use_ (%d).png"}},
                 &Eyeball_GetFree_Var, "item_selection_1.mp3", 0.7f, nullptr, {}, {505, 446}, 1, {523, 382}},
                {"Eyelash", "Eyelash_Panel", "Eyelash_Lock", {{"Eyelash_Use", "Eye_Lesh_Use_ (%d).png"}},
                 &Eyelash_GetFree_Var, "item_selection_3.mp3", 2, "Eyelash_Fly", {579, 399}, {523, 382}, 2, {523, 382}},
                {"Lips", "Lips_Panel", "Lips_Lock", {{"Lips_Use", "Lips_Use_ (%d).png"}},
                 &Lipstick_GetFree_Var, "item_selection_3.mp3", 1.5f, "Lips_Fly", {525, 277}, {523, 382}, 3, {523, 382}},
            },
            {{963, 511}, {963, 433}, {963, 358}, {963, 280}, {965, 203}}, 5, 2,
            {962, 114}, {960, 593}, true, 3, {75, 346}, {{78, 491}, {73, 353}, {75, 220}}, {}};
        makeup.order = creationOrder({"Bg", "Home_Btn", "Girl", "Eyeball_Use", "Eyelash_Use", "Lips_Use", "Girl_Hair",
                                      "Category_Panel"},
                                     {"Side_Panel", "Down_Btn", "Up_Btn", "More_Btn"}, 3, makeup,
                                     {"Eyelash_Fly", "Lips_Fly"});
        v.push_back(makeup);

        const eng::Vec2 worn2{508, 348};
        Level_Spec dress{"2", "Girl_DressUp_View", &Girl_DressUp_View::createScene,
            {
                {"Dress", "Dress_Panel", "Dress_Lock", {{"Dress_Use", "Girl_dressup_view_Dress_Use_ (%d).png"}},
                 &Dress_GetFree_Var, "item_selection_1.mp3", 0.7f, "Dress_Fly", worn2, worn2, 1, worn2},
                {"Gloves", "Gloves_Panel", "Gloves_Lock", {{"Gloves_Use", "Girl_dressup_view_Gloves_Use_ (%d).png"}},
                 &Gloves_GetFree_Var, "item_selection_3.mp3", 0.5f, "Gloves_Fly", worn2, worn2, 2, worn2},
                {"Hair", "Hair_Panel", "Hair_Lock", {{"Hair_Use", "Girl_dressup_view_Hair_Use_ (%d).png"}},
                 &Hair_GetFree_Var, "item_selection_3.mp3", 0.7f, "Hair_Fly", {493, 585}, worn2, 3, worn2},
                {"Helmet", "Helmet_Panel", "Helmet_Lock", {{"Helmet_Use", "Girl_dressup_view_Helmet_Use_ (%d).png"}},
                 &Helmet_GetFree_Var, "item_selection_3.mp3", 0.7f, "Helmet_Fly", {506, 643}, worn2, 0, {}},
                {"Locket", "Locket_Panel", "Locket_Lock", {{"Locket_Use", "Girl_dressup_view_Locket_Use_ (%d).png"}},
                 &Necklace_GetFree_Var, "item_selection_3.mp3", 0.7f, "Locket_Fly", {501, 507}, worn2, 0, {}},
            },
            {{938, 500}, {938, 370}, {938, 240}}, 3, 4,
            {940, 118}, {940, 632}, false, 5, {90, 370}, {{92, 524}, {92, 448}, {85, 369}, {88, 296}, {93, 216}}, {}};
        dress.order = creationOrder({"Bg", "Girl", "Eye_Blink", "Dress_Use", "Gloves_Use", "Hair_Use", "Helmet_Use",
                                     "Locket_Use", "Shoes", "Category_Panel"},
                                    {"Side_Panel", "Down_Btn", "Up_Btn", "Home_Btn", "More_Btn"}, 5, dress,
                                    {"Dress_Fly", "Gloves_Fly", "Hair_Fly", "Helmet_Fly", "Locket_Fly"});
        v.push_back(dress);

        const eng::Vec2 worn4{507, 338};
        Level_Spec skate{"4", "Skatting_DressUP_View", &Skatting_DressUP_View::createScene,
            {
                {"Shoes", "Shoes_Panel", "Shoes_Lock", {{"Shoes_Use", "Sketing_Dressup_Use_Color_Shoes_ (%d).png"}},
                 &Skatiing_GetFree_Var, "item_selection_1.mp3", 0.7f, "Shoes_Fly", {441, 379}, {441, 379}, 1, worn4},
                {"Lace", "Lace_Panel", "Lace_Lock", {{"Lace_Use", "Sketing_Dressup_Use_Less_ (%d).png"}},
                 &Lace_GetFree_Var, "item_selection_3.mp3", 0.7f, "Lace_Fly", {496, 460}, {496, 460}, 2, worn4},
                {"Sticker", "Sticker_Panel", "Sticker_Lock", {{"Sticker_Use", "Sketing_Dressup_Use_Sticker_ (%d).png"}},
                 &Sticker_GetFree_Var, "item_selection_3.mp3", 0.7f, "Sticker_Fly", {365, 414}, {365, 414}, 3, worn4},
                {"Wheel", "Wheel_Panel", "Wheel_Lock",
                 {{"Wheel_Back_Use", "Sketing_Dressup_Use_Wheel_Back_ (%d).png"},
                  {"Wheel_Front_Use", "Sketing_Dressup_Use_Wheel_Front_ (%d).png"}},
                 &Wheel_GetFree_Var, "item_selection_3.mp3", 0.7f, "Wheel_Fly", {586, 175}, {586, 175}, 0, {}},
            },
            {{960, 451}, {957, 373}, {959, 299}, {959, 225}, {958, 149}}, 5, 2,
            {959, 51}, {960, 530}, true, 3, {62, 271}, {{62, 410}, {62, 320}, {62, 231}, {62, 139}}, {}};
        skate.order = creationOrder({"Bg", "Home_Btn", "Wheel_Back_Use", "Shoes_Use", "Lace_Use", "Sticker_Use",
                                     "Wheel_Front_Use", "Category_Panel"},
                                    {"Side_Panel", "Down_Btn", "Up_Btn", "More_Btn"}, 4, skate,
                                    {"Shoes_Fly", "Lace_Fly", "Sticker_Fly", "Wheel_Fly"});
        v.push_back(skate);
        return v;
    }();
    return kLevels;
}

inline const Level_Spec& level(const std::string& start) {
    for (const Level_Spec& l : levels())
        if (l.start == start) return l;
    return levels().front();
}

// The items a page shows on slots 1, 2, ... (the last page of level 2 shows item 10 alone).
inline std::vector<int> itemsOnPage(const Level_Spec& l, int page) {
    std::vector<int> out;
    for (int n = (page - 1) * l.perPage + 1; n <= page * l.perPage && n <= 10; ++n) out.push_back(n);
    return out;
}

// Every flag locked again: the flags are process globals and the cases of
// one test program share them.
inline void lockAllFlags() {
    for (int* f : {&Dress_GetFree_Var, &Gloves_GetFree_Var, &Hair_GetFree_Var, &Helmet_GetFree_Var,
                   &Necklace_GetFree_Var, &Eyeball_GetFree_Var, &Eyelash_GetFree_Var, &Lipstick_GetFree_Var,
                   &Skatiing_GetFree_Var, &Lace_GetFree_Var, &Sticker_GetFree_Var, &Wheel_GetFree_Var})
        *f = dressup::kLocked;
}

// ---------------------------------------------------------------- driving and looking
constexpr float kTol = 0.01f;
constexpr double kOpened = 2.2;  // every category button has arrived

inline bool near(eng::Vec2 a, eng::Vec2 b, float tol = kTol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}
inline bool inView(const eng::Node* n) {
    const eng::Vec2 p = n->getPosition();
    return p.x >= 0 && p.x <= 1024 && p.y >= 0 && p.y <= 768;
}

inline eng::Node* node(const play::Game& g, const std::string& name) {
    eng::Node* n = g.node(name);
    EXPECT_NE(n, nullptr) << name;
    return n;
}
inline eng::Sprite* sprite(const play::Game& g, const std::string& name) {
    return dynamic_cast<eng::Sprite*>(node(g, name));
}
inline eng::Node* layer(const play::Game& g) { return g.scene() ? g.scene()->childAt(0) : nullptr; }

// The kit's tap (support/Play_Test_Kit.h), returning the frame that delivered
// the touch: the first 1/60 s of whatever the touch starts.
inline uint64_t tapOn(play::Game& g, const std::string& name) {
    EXPECT_TRUE(testkit::tap(g, name));
    return g.frame();
}
// Runs on until `seconds` have passed since frame `touch` began.
inline void after(play::Game& g, uint64_t touch, double seconds) {
    const uint64_t target = touch - 1 + static_cast<uint64_t>(std::lround(seconds * 60));
    if (target > g.frame()) g.frames(static_cast<int>(target - g.frame()));
}
inline void waitUntil(play::Game& g, double t) {
    if (t > g.time()) g.wait(t - g.time());
}

// The trace events from line `from` on, as "EVENT ARGS".
inline std::vector<std::string> eventsSince(const play::Game& g, size_t from, const std::string& only = {}) {
    std::vector<std::string> out;
    for (size_t i = from; i < g.trace().size(); ++i) {
        std::istringstream in(g.trace()[i]);
        std::string frame, time, event, args;
        in >> frame >> time >> event;
        std::getline(in >> std::ws, args);
        if (only.empty() || event == only) out.push_back(args.empty() ? event : event + " " + args);
    }
    return out;
}
inline std::vector<std::string> soundsSince(const play::Game& g, size_t from) {
    std::vector<std::string> out;
    for (const std::string& e : eventsSince(g, from, "sound")) out.push_back(e.substr(6));
    return out;
}
inline std::string q(const std::string& file) { return "\"" + file + "\""; }
inline std::string videoCall() { return std::string("jni ") + bridge::hostActivityClass() + " Show_Video"; }
inline bool isPraise(const std::string& s) { return s == q("Nice.mp3") || s == q("perfect.mp3") || s == q("awesome.mp3"); }

}  // namespace dresstest
