// ui.h - the button and scroll-view kit.
//
// A Button reports began, moved, ended and cancelled for a touch that began on
// it; a touch released outside it ends as cancelled. A ScrollView shows a window
// of a larger inner container; a touch that turns into a scroll (it moves more
// than kScrollThreshold) reaches the button it began on as cancelled. Buttons
// inside a scroll view get their touches from the view, in the container's space.
// Each follows one finger at a time: a second finger down on a button or a view
// that a finger holds is not theirs (a finger whose end they never saw, the
// screen paused or covered meanwhile, holds nothing).
#pragma once

#include "engine/node.h"

#include <functional>

namespace eng {

enum class TouchEventType { Began, Moved, Ended, Cancelled };

class Button : public Sprite {
public:
    using Handler = std::function<void(Ref* sender, TouchEventType type)>;
    static Button* create(const std::string& normal, const std::string& pressed = "");
    Button(std::string normal, std::string pressed);
    const char* typeName() const override { return "Button"; }
    void addTouchEventListener(Handler h) { handler_ = std::move(h); }

    // Touch entry points, in the button's parent's space.
    bool hitTest(Vec2 parentPoint) const;
    void touchBegan();
    void touchMoved(bool inside);
    void touchEnded(bool inside);
    void touchCancelled();
    bool isHighlighted() const { return highlighted_; }

protected:
    void onActivated() override;

private:
    void emit(TouchEventType t);
    std::string normal_, pressed_;
    Handler handler_;
    bool highlighted_ = false;
    bool ownListener_ = false;
    int finger_ = -1;  // the finger that holds it, own listener only; -1: none
};

enum class ScrollDirection { Horizontal, Vertical };

class ScrollView : public Node {
public:
    static constexpr float kScrollThreshold = 10.f;
    static ScrollView* create();
    ScrollView();
    const char* typeName() const override { return "ScrollView"; }

    void setDirection(ScrollDirection d) { dir_ = d; }
    void setInnerContainerSize(Size s);
    Node* getInnerContainer() const { return inner_; }
    void addToContainer(Node* child, int z = 0);
    // Glides to the right end over t seconds, slowing down when attenuated.
    void scrollToRight(float t, bool attenuated);
    float minOffset() const;  // the lowest container x (right end in view)
    bool isAutoScrolling() const { return autoTime_ > 0; }
    void update(float dt) override;

protected:
    void onActivated() override;

private:
    bool began(const Touch& t);
    void moved(const Touch& t);
    void ended(const Touch& t);
    Button* buttonAt(Vec2 containerPoint) const;
    void clampContainer();

    ScrollDirection dir_ = ScrollDirection::Horizontal;
    Node* inner_ = nullptr;
    bool listening_ = false;
    Ptr<Button> pressed_;
    int finger_ = -1;  // the finger that holds the view; -1: none
    bool scrolling_ = false;
    Vec2 lastTouch_;
    float autoFrom_ = 0, autoTo_ = 0, autoTime_ = 0, autoElapsed_ = 0;
    bool autoAttenuated_ = false;
};

}  // namespace eng
