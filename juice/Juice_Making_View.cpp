// Juice_Making_View.cpp - the juice level's set-up and layout, the
// back key and the two sound call-backs.
//
//   1. places and start actions
//   2. the layout table (57 nodes in creation order)
//   3. set-up
//   4. back key, sounds
//
// Positions are design units under the design-unit rule, except those marked
// window(...), which stand in window units as they are.
#include "juice/Juice_Making_View.h"

#include "juice/Juice_Places.h"
#include "menus/Exit_PopUp_Ad_View.h"
#include "shell/AdBridge.h"

#include <type_traits>

namespace act = eng::act;

namespace {

using V = Juice_Making_View;

// ---------------------------------------------------------------- 1. places and start actions
constexpr eng::Vec2 kJuicer_Slot[5] = {{}, {501, 231}, {529, 237}, {563, 246}, {552, 232}};
// The pop-up fruits' homes, three rows of four.
constexpr eng::Vec2 kFruit_Home[13] = {{},
                                       {86, 543}, {160, 534}, {236, 542}, {301, 547},
                                       {81, 431}, {153, 428}, {224, 433}, {300, 429},
                                       {87, 343}, {163, 344}, {234, 337}, {297, 340}};
constexpr eng::Vec2 kFlavour_Btn_Pos[5] = {{}, {435, 486}, {616, 489}, {434, 221}, {619, 224}};
constexpr unsigned kHand_Pulses = 10000;

// The girl slides in from the left at once.
eng::ActionPtr girl_slides_in(const kit::Basis&) { return act::exponentialOut(act::moveTo(1.f, {0, 0})); }
// The juicer follows from the right once the girl has arrived.
eng::ActionPtr juicer_slides_in(const kit::Basis&) {
    return act::seq(act::delay(1.5f), act::exponentialOut(act::moveTo(1.f, {0, 0})));
}
// The hand shows when both have arrived and pulses for the life of the level.
eng::ActionPtr hand_pulses(const kit::Basis& b) {
    const float s = b.meanDesign();
    return act::seq(act::delay(2.5f), act::show(),
                    act::repeat(act::seq(act::scaleTo(0.2f, 1.1f * s), act::scaleTo(0.2f, s)), kHand_Pulses));
}

// ---------------------------------------------------------------- 2. the layout table
enum class On { Layer, Girl, Juicer, Popup };  // the parent
enum class Scale { Sxy, One, Zero_Sy, Sx_Zero, Zero, Six_Tenths };
enum class Seen { Shown, Hidden };

struct Place {
    float x, y;
    bool window = false;
};
constexpr Place window(float x, float y) { return {x, y, true}; }
constexpr Place at(eng::Vec2 p) { return {p.x, p.y}; }

// Stores a new node into the member the row names (element i of an indexed one).
template <auto Member>
void keep(V& v, eng::Node* n, int i) {
    using M = std::remove_reference_t<decltype(v.*Member)>;
    if constexpr (std::is_array_v<M>)
        (v.*Member)[i] = static_cast<std::remove_extent_t<M>>(n);
    else
        v.*Member = static_cast<M>(n);
}
#define MEMBER(m) &keep<&V::m>, #m

struct Layout_Row {
    void (*store)(V&, eng::Node*, int);
    const char* member;
    const char* picture;  // a %d format for indexed members; null: a plain child layer
    On parent;
    int z;
    Place pos;
    Scale scale = Scale::Sxy;
    Seen seen = Seen::Shown;
    eng::ActionPtr (*start)(const kit::Basis&) = nullptr;
    int count = 0;                      // indexed 1..count; 0: a single node
    const eng::Vec2* places = nullptr;  // one place per index; null: all at pos
};

// clang-format off
const Layout_Row kLayout[] = {
//   member                    picture                                     parent      z  position
    {MEMBER(Bg),                "Juice_bg_1.png",                          On::Layer,  0, {512, 384}},
    {MEMBER(Home_Btn),          "Level_Sc.png",                            On::Layer,  2, {824, 61}},
    {MEMBER(Girl_Layer),        nullptr,                                   On::Layer,  0, window(-1000, 0), Scale::One, Seen::Shown, girl_slides_in},
    {MEMBER(Girl),              "Juice_Char_Girl_Ch.png",                  On::Girl,   0, {877, 407}},
    {MEMBER(Girl_Hand),         "Juice_Char_Hand_Ch.png",                  On::Girl,   0, {877, 407}},
    {MEMBER(Girl_Lips),         "Juice_Char_Lips_1.png",                   On::Girl,   0, {877, 407}},
    {MEMBER(Front_Bg),          "Juice_bg_2.png",                          On::Layer,  0, {512, 384}},
    {MEMBER(Cover_Hint),        "Cover_Hint.png",                          On::Layer,  0, {720, 171}, Scale::Sxy, Seen::Hidden},
    {MEMBER(Juicer_Layer),      nullptr,                                   On::Layer,  0, window(1000, 0), Scale::One, Seen::Shown, juicer_slides_in},
    {MEMBER(Juicer_Base),       "Juicer_Part_3.png",                       On::Juicer, 0, {534, 244}},
    {MEMBER(Jar_Back),          "Juicer_Part_2.png",                       On::Juicer, 0, at(juice::kJar_In_Juicer)},
    {MEMBER(Juice),             "Fruit_Floevours_1.png",                   On::Juicer, 0, {530, 294}, Scale::Sxy, Seen::Hidden},
    {MEMBER(Mix_Anim),          "Fruit_Floevours_1_Animation_1.png",       On::Juicer, 0, {530, 243}, Scale::Sxy, Seen::Hidden},
    {MEMBER(Pour_Anim),         "Animation_Flovour_1_ (1).png",            On::Layer,  0, {210, 308}, Scale::Sxy, Seen::Hidden},
    {MEMBER(Cover),             "Cover.png",                               On::Juicer, 1, at(juice::kLid_On_Juicer)},
    {MEMBER(Power_Btn),         "Off_Button.png",                          On::Juicer, 0, {529, 158}},
    {MEMBER(Flavour_Bg),        "Flavour_Bg.png",                          On::Layer,  0, {512, 384}, Scale::Zero_Sy},
    {MEMBER(Flavour_Panel),     "Juice_Panel.png",                         On::Layer,  0, {523, 354}, Scale::Sx_Zero},
    {MEMBER(Flavour_Btn),       "Flevour_Selection_Pop_ (%d).png",         On::Layer,  0, {},         Scale::Zero, Seen::Shown, nullptr, 4, kFlavour_Btn_Pos},
    {MEMBER(Fruit_Popup),       nullptr,                                   On::Layer,  0, {0, 0},     Scale::Sx_Zero},
    {MEMBER(Fruit_Popup_Panel), "Fruit_Selection_Pop_Panel.png",           On::Popup,  0, {188, 465}},
    {MEMBER(Popup_Fruit),       "Fruit_Selection_Pop_Fruit_ (%d).png",     On::Popup,  0, {},         Scale::Sxy, Seen::Shown, nullptr, 12, kFruit_Home},
    {MEMBER(Juicer_Fruit),      "Juicer_Fruit_Use_ (%d).png",              On::Layer,  0, {529, 358}, Scale::Six_Tenths, Seen::Hidden, nullptr, 12},
    {MEMBER(Jar_Front),         "Juicer_Part_1.png",                       On::Juicer, 0, at(juice::kJar_In_Juicer)},
    {MEMBER(Fruit_Hint),        "Fruit_Selection_Pop_hint_Hint_1 (1).png", On::Popup,  0, {184, 611}},
    // Off screen: the bottle, its cover and the straw panel are brought in later.
    {MEMBER(Bottle_Back),       "Back_Part.png",                           On::Layer,  0, {-197, 253}},
    {MEMBER(Bottle_Front),      "Bottle_Front_Part.png",                   On::Layer,  2, {-197, 253}},
    {MEMBER(Bottle_Cover),      "Bottle_Cover.png",                        On::Layer,  2, {-299, 160}},
    {MEMBER(Straw_Panel),       "Bottle_Straw_Panel.png",                  On::Layer,  0, {1777, 245}},
    {MEMBER(Straw),             "Bottle_Straw_Use.png",                    On::Layer,  2, at(juice::kStraw_Panel_In), Scale::Sxy, Seen::Hidden},
    {MEMBER(Pointer_Hand),      "BURGER_MAKING_VIEW_POINTER_HAND.png",     On::Layer,  0, at(juice::kHand_Over_Lid), Scale::Sxy, Seen::Hidden, hand_pulses},
    {MEMBER(More_Btn),          "More_Button_skate.png",                   On::Layer,  0, {965, 61}},
};
// clang-format on
#undef MEMBER

eng::Vec2 scale_of(Scale s, const kit::Basis& b) {
    switch (s) {
        case Scale::Sxy: return {b.sx, b.sy};
        case Scale::One: return {1, 1};
        case Scale::Zero_Sy: return {0, b.sy};
        case Scale::Sx_Zero: return {b.sx, 0};
        case Scale::Zero: return {0, 0};
        case Scale::Six_Tenths: return {0.6f * b.sx, 0.6f * b.sy};
    }
    return {b.sx, b.sy};
}

}  // namespace

// ---------------------------------------------------------------- 3. set-up
bool Juice_Making_View::init() {
    if (!eng::Layer::init()) return false;
    Units = kit::Basis::read();

    AdBridge::Hide_BoxAD();
    enableBackKey();

    Slot_Num = 1;
    for (int i = 1; i <= 4; ++i) Juicer_Slot_Pos[i] = At(kJuicer_Slot[i].x, kJuicer_Slot[i].y);
    for (int i = 1; i <= 12; ++i) Fruit_Home_Pos[i] = At(kFruit_Home[i].x, kFruit_Home[i].y);

    for (const Layout_Row& row : kLayout) {
        eng::Node* parent = row.parent == On::Girl     ? static_cast<eng::Node*>(Girl_Layer)
                            : row.parent == On::Juicer ? Juicer_Layer
                            : row.parent == On::Popup  ? Fruit_Popup
                                                       : this;
        const eng::Vec2 scale = scale_of(row.scale, Units);
        const int first = row.count ? 1 : 0, last = row.count ? row.count : 0;
        for (int i = first; i <= last; ++i) {
            const eng::Vec2 pos = row.places ? At(row.places[i].x, row.places[i].y)
                                  : row.pos.window ? eng::Vec2(row.pos.x, row.pos.y)
                                                   : At(row.pos.x, row.pos.y);
            const std::string name = row.count ? kit::indexed(row.member, i) : row.member;
            eng::Node* node = nullptr;
            if (row.picture) {
                const std::string picture = row.count ? eng::format(row.picture, i) : row.picture;
                node = kit::sprite(parent, name, picture, pos, scale, row.z);
            } else {
                node = eng::Layer::create();
                node->setName(name);
                node->setPosition(pos);
                node->setScale(scale.x, scale.y);
                parent->addChild(node, row.z);
            }
            if (row.seen == Seen::Hidden) node->setVisible(false);
            if (row.start) node->runAction(row.start(Units));
            row.store(*this, node, i);
        }
    }

    registerTouchHandlers();
    return true;
}

// ---------------------------------------------------------------- 4. back key, sounds
// (The buttons are the first tests of touch began, in Juice_Steps.cpp.)
void Juice_Making_View::onKeyReleased(eng::KeyCode) { eng::director().pushScene(Exit_PopUp_Ad_View::createScene()); }

void Juice_Making_View::Sound_Appreciation(float) { kit::praise(); }

void Juice_Making_View::Sound_Delay(float) { kit::sfx("ToolsComingGoing.mp3"); }
