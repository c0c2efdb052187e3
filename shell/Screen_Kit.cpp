/*
 * Turns the window size into layout scales, and gives screens named, placed sprites and a random
 * praise sound.
 */
#include "shell/Screen_Kit.h"

namespace kit {

Basis Basis::read() {
    Basis b;
    b.win = eng::director().getWinSize();
    const float w = b.win.width, h = b.win.height;
    b.Scale_X = w / kDesignW;
    b.Scale_Y = h / kDesignH;
    // Portrait swaps the base to 768 x 1024; a square window takes 1024 both ways, so 1024 x 1024
    // gives sx = sy = 1.
    const float bx = h > w ? 768.f : 1024.f;
    const float by = w > h ? 768.f : 1024.f;
    b.sx = w / bx;
    b.sy = h / by;
    return b;
}

std::string indexed(const char* member, int i) { return std::string(member) + "[" + std::to_string(i) + "]"; }

eng::Sprite* sprite(eng::Node* parent, const std::string& member, const std::string& picture, eng::Vec2 pos,
                    eng::Vec2 scale, int z) {
    eng::Sprite* s = eng::Sprite::create(picture);
    s->setName(member);
    s->setPosition(pos);
    s->setScale(scale.x, scale.y);
    parent->addChild(s, z);
    return s;
}

void praise() {
    static const char* const kWords[3] = {"Nice.mp3", "perfect.mp3", "awesome.mp3"};
    // The remainder is 0 to 2, so the divisor must match the array's length.
    sfx(kWords[eng::random32() % 3]);
}

}  // namespace kit
