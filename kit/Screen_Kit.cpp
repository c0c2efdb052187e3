/*
 * Converts layout places and scales into window units and turns them into nodes. A Basis is read
 * from the window size first; the results of its place() and scale() can go straight to add(),
 * which applies position and scale unchanged.
 */
#include "kit/Screen_Kit.h"

namespace kit {

Basis Basis::read() {
    Basis b;
    b.win = eng::director().getWinSize();
    const float w = b.win.width, h = b.win.height;
    b.Scale_X = w / kDesignW;
    b.Scale_Y = h / kDesignH;
    // A square window gets 1024 for both, as neither comparison holds. A 768 x 1024 window gives
    // sx = sy = 1, while Scale_X is 0.75.
    const float bx = h > w ? 768.f : 1024.f;
    const float by = w > h ? 768.f : 1024.f;
    b.sx = w / bx;
    b.sy = h / by;
    return b;
}

eng::Vec2 Basis::place(Place p, eng::Vec2 previous) const {
    switch (p.units) {
    case Units::Fixed: return fixed(p.x, p.y);
    case Units::Hidden: return hidden(p.x, p.y);
    case Units::Design: return design(p.x, p.y);
    case Units::After: return {previous.x + p.x, previous.y + p.y};
    case Units::Window: break;
    }
    return {p.x, p.y};
}

eng::Vec2 Basis::scale(Scale s) const {
    switch (s.by) {
    case Factors::Fixed: return {s.x * Scale_X, s.y * Scale_Y};
    case Factors::Design: return {s.x * sx, s.y * sy};
    case Factors::None: break;
    }
    return {s.x, s.y};
}

std::string indexed(const char* member, int i) { return std::string(member) + "[" + std::to_string(i) + "]"; }

eng::Sprite* sprite(eng::Node* parent, const std::string& member, const std::string& picture, eng::Vec2 pos,
                    eng::Vec2 scale, int z) {
    // The cast relies on add() creating a Sprite when make is null and a picture is given.
    return static_cast<eng::Sprite*>(add(parent, member.c_str(), picture.c_str(), nullptr, 0, pos, scale, z, Seen::Shown));
}

eng::Node* add(eng::Node* parent, const char* name, const char* picture, Make make, int index, eng::Vec2 pos,
               eng::Vec2 scale, int z, Seen seen) {
    // Index 0 means a single node and takes the picture literally; from 1 on the picture is a
    // format string.
    const std::string file = !picture ? std::string() : index ? eng::format(picture, index) : std::string(picture);
    eng::Node* n = make ? make(file) : picture ? static_cast<eng::Node*>(eng::Sprite::create(file)) : eng::Layer::create();
    if (name) n->setName(index ? indexed(name, index) : std::string(name));
    n->setPosition(pos);
    n->setScale(scale.x, scale.y);
    parent->addChild(n, z);
    if (seen == Seen::Hidden) n->setVisible(false);
    return n;
}

void praise() {
    static const char* const kWords[3] = {"Nice.mp3", "perfect.mp3", "awesome.mp3"};
    // The modulus must match the length of kWords.
    sfx(kWords[eng::random32() % 3]);
}

}  // namespace kit
