// Window events as the game sees them: the touch through the letterbox, the
// back key, and the window going away and coming back.
#include "Platform_Test_Kit.h"

#include "input.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace eng;
using sdl::InputAction;

namespace {

// Feeds hand-built SDL events to an InputMapper and checks the action that comes back: its kind,
// its finger number and its place in design units. Small builders fill in the events, and
// designView gives the view whose 1024 x 768 design sets the letterbox. The mapper remembers
// presses, fingers and whether the window is minimised, so the order of translate calls inside a
// test is part of the test. Window y runs down and design y runs up, which is why the expected
// heights are counted from 768.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // The parameter is the mouse button. SDL has a field of its own called which, the id of the
    // mouse; the finger test sets that one by hand.
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// Carries no pressed button, so the mapper has to know from an earlier press whether this is a
// drag.
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}
SDL_Event window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// SDL gives finger places as fractions of the window, not as points: x 0.5 in a window 2048 wide
// is 1024. The default device is an ordinary touch id, unlike SDL_MOUSE_TOUCHID.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The callers build a DrawingEngine first and do not delete the view. ShowAll takes the smaller of
// the two scales and centres the picture: 2048 x 768 has scales 2 and 1, so 512 of border is left
// at either side.
View* designView(float w, float h) {
    View* v = make<View>("test", Size{w, h});
    v->setDesignResolutionSize(1024, 768, ResolutionPolicy::ShowAll);
    return v;
}

}  // namespace

TEST(LetterboxTouch, APressMapsThroughTheLetterboxIntoDesignCoordinates) {
    struct Case {
        const char* name;
        Size frame;   // the window's pixels
        float ratio;  // pixels per window point
        int x, y;     // the press, in window points
        bool seen;
        Vec2 design;
    };
    // The last row worked through: the scale is min(4096 / 1024, 1536 / 768) = 2, so the picture
    // is 2048 pixels wide after a border of 1024. Point 1000, 400 is pixel 2000, 800, which gives
    // x (2000 - 1024) / 2 = 488 and y 768 - 800 / 2 = 368.
    const Case cases[] = {
        {"the design's own size", {1024, 768}, 1, 100, 68, true, {100, 700}},
        {"wide window, middle", {2048, 768}, 1, 1024, 384, true, {512, 384}},
        {"wide window, left edge of the picture", {2048, 768}, 1, 512, 768, true, {0, 0}},
        {"wide window, left border", {2048, 768}, 1, 500, 384, false, {}},
        {"wide window, right border", {2048, 768}, 1, 1540, 384, false, {}},
        {"tall window, lower part", {1024, 1536}, 1, 256, 960, true, {256, 192}},
        {"tall window, top border", {1024, 1536}, 1, 512, 300, false, {}},
        {"smaller window of the same shape", {512, 384}, 1, 128, 96, true, {256, 576}},
        {"HiDPI: points are half the pixels", {2048, 1536}, 2, 256, 192, true, {256, 576}},
        {"HiDPI and wide", {4096, 1536}, 2, 1000, 400, true, {488, 368}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platformkit::TempDir dir;
        platformkit::DrawingEngine engine(dir.str());
        View* v = designView(c.frame.width, c.frame.height);
        // A fresh mapper for each row, since a press still down from the row before would hide the
        // next one.
        sdl::InputMapper in;
        const InputAction a = in.translate(button(SDL_MOUSEBUTTONDOWN, c.x, c.y), *v, c.ratio);
        if (!c.seen) {
            EXPECT_EQ(a.kind, InputAction::None);
            EXPECT_FALSE(in.touching());
            continue;
        }
        EXPECT_EQ(a.kind, InputAction::TouchBegan);
        EXPECT_NEAR(a.design.x, c.design.x, 0.01);
        EXPECT_NEAR(a.design.y, c.design.y, 0.01);
    }
}

TEST(LetterboxTouch, ADragThatLeavesThePictureGoesOnAlongItsEdgeAndEnds) {
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine(dir.str());
    View* v = designView(2048, 768);  // the picture spans window x 512..1536
    sdl::InputMapper in;
    ASSERT_EQ(in.translate(button(SDL_MOUSEBUTTONDOWN, 1024, 384), *v, 1).kind, InputAction::TouchBegan);
    InputAction a = in.translate(motion(1100, 384), *v, 1);
    EXPECT_EQ(a.kind, InputAction::TouchMoved);
    EXPECT_NEAR(a.design.x, 588, 0.01);
    EXPECT_EQ(in.translate(motion(1100, 384), *v, 1).kind, InputAction::None) << "no move without moving";
    // Past the right and bottom edges, 1800 is held to 1536 and 900 to 768, which is design 1024,
    // 0.
    a = in.translate(motion(1800, 900), *v, 1);
    EXPECT_EQ(a.kind, InputAction::TouchMoved);
    EXPECT_NEAR(a.design.x, 1024, 0.01);
    EXPECT_NEAR(a.design.y, 0, 0.01);
    // The release is outside the picture too. The border refuses a new press but must not swallow
    // the end of a touch, or the game would be left with a finger down.
    a = in.translate(button(SDL_MOUSEBUTTONUP, 1900, 900), *v, 1);
    EXPECT_EQ(a.kind, InputAction::TouchEnded);
    EXPECT_NEAR(a.design.x, 1024, 0.01);
    EXPECT_FALSE(in.touching());
    EXPECT_EQ(in.translate(motion(1000, 300), *v, 1).kind, InputAction::None) << "moves without a press";
    EXPECT_EQ(in.translate(button(SDL_MOUSEBUTTONUP, 1000, 300), *v, 1).kind, InputAction::None);
}

TEST(LetterboxTouch, OnlyTheLeftButtonTouchesAndASecondPressIsNotSeen) {
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine(dir.str());
    View* v = designView(1024, 768);
    sdl::InputMapper in;
    EXPECT_EQ(in.translate(button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT), *v, 1).kind, InputAction::None);
    EXPECT_EQ(in.translate(button(SDL_MOUSEBUTTONDOWN, 10, 10), *v, 1).kind, InputAction::TouchBegan);
    // The ignored press must not move the touch either: the end below comes at 10, 768 - 10 = 758.
    EXPECT_EQ(in.translate(button(SDL_MOUSEBUTTONDOWN, 20, 20), *v, 1).kind, InputAction::None);
    // Losing the focus ends the touch where it last was.
    const InputAction a = in.translate(window(SDL_WINDOWEVENT_FOCUS_LOST), *v, 1);
    EXPECT_EQ(a.kind, InputAction::TouchEnded);
    EXPECT_NEAR(a.design.x, 10, 0.01);
    EXPECT_NEAR(a.design.y, 758, 0.01);
}

// Each finger its own touch, numbered as the engine wants them (the lowest free
// number), beside the mouse; the mouse SDL makes of a finger, and the finger it
// makes of the mouse, are not touches twice; losing the focus lets every one go.
TEST(LetterboxTouch, EveryFingerIsItsOwnTouchAndTheFocusLostLetsThemAllGo) {
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine(dir.str());
    View* v = designView(2048, 768);  // the picture spans window x 512..1536
    sdl::InputMapper in;
    auto is = [](InputAction a, InputAction::Kind k, int f, Vec2 at) {
        return a.kind == k && a.finger == f && std::fabs(a.design.x - at.x) < 0.01f && std::fabs(a.design.y - at.y) < 0.01f;
    };
    EXPECT_TRUE(is(in.translate(finger(SDL_FINGERDOWN, 70, 0.5f, 0.5f), *v, 1), InputAction::TouchBegan, 0, {512, 384}));
    // 0.1 of 2048 is 204.8, left of the picture's edge at 512. This finger uses up no number, so
    // the mouse press below gets 1.
    EXPECT_EQ(in.translate(finger(SDL_FINGERDOWN, 71, 0.1f, 0.5f), *v, 1).kind, InputAction::None) << "in the border";
    EXPECT_TRUE(is(in.translate(button(SDL_MOUSEBUTTONDOWN, 1024, 0), *v, 1), InputAction::TouchBegan, 1, {512, 768}));
    EXPECT_TRUE(is(in.translate(finger(SDL_FINGERDOWN, 72, 0.25f, 1), *v, 1), InputAction::TouchBegan, 2, {0, 0}));
    EXPECT_TRUE(is(in.translate(finger(SDL_FINGERMOTION, 72, 0.5f, 1), *v, 1), InputAction::TouchMoved, 2, {512, 0}));
    EXPECT_EQ(in.translate(finger(SDL_FINGERMOTION, 71, 0.5f, 1), *v, 1).kind, InputAction::None) << "never down";
    EXPECT_TRUE(is(in.translate(finger(SDL_FINGERUP, 70, 0.5f, 0.5f), *v, 1), InputAction::TouchEnded, 0, {512, 384}));
    // Finger 70 has just given back 0 while 1 and 2 are still down, so the new finger gets 0
    // rather than 3.
    EXPECT_TRUE(is(in.translate(finger(SDL_FINGERDOWN, 73, 0.5f, 0.5f), *v, 1), InputAction::TouchBegan, 0, {512, 384}))
        << "the lowest free number again";

    SDL_Event fromFinger = button(SDL_MOUSEBUTTONDOWN, 1024, 384);
    fromFinger.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_EQ(in.translate(fromFinger, *v, 1).kind, InputAction::None);
    EXPECT_EQ(in.translate(finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), *v, 1).kind, InputAction::None);

    std::vector<int> letGo;
    // A call returns one action, so the focus event hands back the first ended touch and letGo the
    // others, until something other than TouchEnded comes. Stopping after translate would leave
    // fingers down.
    for (InputAction a = in.translate(window(SDL_WINDOWEVENT_FOCUS_LOST), *v, 1); a.kind == InputAction::TouchEnded;
         a = in.letGo())
        letGo.push_back(a.finger);
    std::sort(letGo.begin(), letGo.end());
    EXPECT_EQ(letGo, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(in.touching());
}

TEST(WindowEvents, KeysAndWindowChangesMeanWhatTheGameExpects) {
    platformkit::TempDir dir;
    platformkit::DrawingEngine engine(dir.str());
    View* v = designView(1024, 768);
    struct Case {
        const char* name;
        SDL_Event e;
        InputAction::Kind want;
    };
    // One mapper runs down this table, so the order of the rows matters: the second minimise and
    // the second restore give None because the row before has already changed the state.
    const Case cases[] = {
        {"Escape released", key(SDL_KEYUP, SDLK_ESCAPE), InputAction::BackKey},
        {"Escape pressed", key(SDL_KEYDOWN, SDLK_ESCAPE), InputAction::None},
        {"Android back released", key(SDL_KEYUP, SDLK_AC_BACK), InputAction::BackKey},
        {"another key", key(SDL_KEYUP, SDLK_a), InputAction::None},
        {"Enter", key(SDL_KEYUP, SDLK_RETURN), InputAction::None},
        {"F11", key(SDL_KEYDOWN, SDLK_F11), InputAction::ToggleFullscreen},
        {"minimised", window(SDL_WINDOWEVENT_MINIMIZED), InputAction::Background},
        {"minimised again", window(SDL_WINDOWEVENT_MINIMIZED), InputAction::None},
        {"restored", window(SDL_WINDOWEVENT_RESTORED), InputAction::Foreground},
        {"restored again", window(SDL_WINDOWEVENT_RESTORED), InputAction::None},
        {"resized", window(SDL_WINDOWEVENT_SIZE_CHANGED), InputAction::Resized},
        {"closed", window(SDL_WINDOWEVENT_CLOSE), InputAction::Close},
    };
    sdl::InputMapper in;
    for (const Case& c : cases) EXPECT_EQ(in.translate(c.e, *v, 1).kind, c.want) << c.name;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(in.translate(quit, *v, 1).kind, InputAction::Close);
    SDL_Event repeat = key(SDL_KEYDOWN, SDLK_F11);
    // While a key is held, SDL sends further key-down events with repeat set; acting on them would
    // flip the window back and forth.
    repeat.key.repeat = 1;
    EXPECT_EQ(in.translate(repeat, *v, 1).kind, InputAction::None) << "a held F11 toggles once";
}
