/*
 * Turns touches into button events and into the movement of a scrolling container. A Button
 * outside a scroll view registers its own touch listener, while a ScrollView listens for itself
 * and passes the touch on to the button under the finger. Both ways lead to the same touch calls
 * on the button, which set its picture and then run the handler. The view's scroll offset is the
 * position of its inner container, moved by the finger or by a timed glide in update().
 */
#include "engine/ui.h"

#include "engine/actions.h"
#include "engine/director.h"

#include <algorithm>
#include <cmath>

namespace eng {

// ============================================================== Button
Button* Button::create(const std::string& normal, const std::string& pressed) {
    // Without a pressed picture the normal one serves for both states.
    return make<Button>(normal, pressed.empty() ? normal : pressed);
}

// The Sprite base is built before the members, so it still sees the name that normal_ then takes
// over.
Button::Button(std::string normal, std::string pressed)
    : Sprite(normal), normal_(std::move(normal)), pressed_(std::move(pressed)) {}

// Takes a point in the parent's coordinates, the space of the bounding box. A hidden button is not
// hit.
bool Button::hitTest(Vec2 parentPoint) const { return isVisible() && getBoundingBox().containsPoint(parentPoint); }

void Button::emit(TouchEventType t) {
    if (handler_) {
        Handler h = handler_;  // the handler may replace the scene that holds this button
        h(this, t);
    }
}

// State and picture are set before emit(), which comes last because the handler may do away with
// this button.
void Button::touchBegan() {
    highlighted_ = true;
    if (pressed_ != getPicture()) setPicture(pressed_);
    emit(TouchEventType::Began);
}

void Button::touchMoved(bool inside) {
    highlighted_ = inside;
    setPicture(inside ? pressed_ : normal_);
    emit(TouchEventType::Moved);
}

// Lifting the finger outside the button counts as Cancelled, so a press can be called off by
// sliding away.
void Button::touchEnded(bool inside) {
    highlighted_ = false;
    setPicture(normal_);
    emit(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Button::touchCancelled() {
    highlighted_ = false;
    setPicture(normal_);
    emit(TouchEventType::Cancelled);
}

// A button on its own listens for itself; one inside a scroll view is fed by the view.
void Button::onActivated() {
    // Buttons in a scroll view are children of its inner container, which makes the view their
    // grandparent. One nested deeper is not found by buttonAt() and listens for itself.
    if (dynamic_cast<ScrollView*>(getParent() ? getParent()->getParent() : nullptr)) return;
    ownListener_ = true;
    TouchListener l;
    auto local = [this](const Touch& t) { return getParent() ? getParent()->convertToNodeSpace(t.location) : t.location; };
    l.began = [this, local](const Touch& t) {
        // A second finger is refused while the first is down. If the end of the first was lost,
        // the director no longer reports it as down and the new touch takes over.
        if (finger_ >= 0 && director().isFingerDown(finger_)) return false;
        if (!hitTest(local(t))) return false;
        finger_ = t.id;
        touchBegan();
        return true;
    };
    l.moved = [this, local](const Touch& t) { touchMoved(hitTest(local(t))); };
    l.ended = [this, local](const Touch& t) {
        // Cleared before the handler runs, since it may remove the button.
        finger_ = -1;
        touchEnded(hitTest(local(t)));
    };
    l.cancelled = [this](const Touch&) {
        finger_ = -1;
        touchCancelled();
    };
    director().addTouchListener(this, std::move(l));
}

// ============================================================== ScrollView
ScrollView* ScrollView::create() { return make<ScrollView>(); }

ScrollView::ScrollView() {
    kind_ = NodeKind::ScrollView;
    inner_ = Node::create();
    inner_->setName("Inner_Container");
    addChild(inner_);
}

// A smaller container may leave the old offset out of range, so it is clamped at once.
void ScrollView::setInnerContainerSize(Size s) {
    inner_->setContentSize(s);
    clampContainer();
}

void ScrollView::addToContainer(Node* child, int z) { inner_->addChild(child, z); }

// The most negative offset, at which the container's far edge meets the view's. A view 300 wide
// over 1000 of content gives -700; content that fits gives 0 and cannot scroll.
float ScrollView::minOffset() const {
    const Size view = getContentSize(), in = inner_->getContentSize();
    return dir_ == ScrollDirection::Horizontal ? std::min(0.f, view.width - in.width)
                                               : std::min(0.f, view.height - in.height);
}

// Moves the scrolling axis alone. The range is valid because minOffset() is at most 0.
void ScrollView::clampContainer() {
    Vec2 p = inner_->getPosition();
    if (dir_ == ScrollDirection::Horizontal) p.x = std::clamp(p.x, minOffset(), 0.f);
    else p.y = std::clamp(p.y, minOffset(), 0.f);
    inner_->setPosition(p);
}

void ScrollView::scrollToRight(float t, bool attenuated) {
    autoFrom_ = inner_->getPositionX();
    autoTo_ = minOffset();
    // Kept above zero because update() divides by it and takes 0 to mean that no glide is running.
    autoTime_ = std::max(t, 1e-6f);
    autoElapsed_ = 0;
    autoAttenuated_ = attenuated;
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    // began() stops a glide by zeroing the time; the scheduled update is dropped here on its next
    // call.
    if (autoTime_ <= 0) {
        unscheduleUpdate();
        return;
    }
    autoElapsed_ += dt;
    const float p = std::min(1.f, autoElapsed_ / autoTime_);
    // At half the time the eased form gives 1 - 0.125 = 0.875 of the way: a glide from 0 to -700
    // is already at -612.5.
    const float k = autoAttenuated_ ? 1 - (1 - p) * (1 - p) * (1 - p) : p;  // slows down towards the end
    inner_->setPositionX(autoFrom_ + (autoTo_ - autoFrom_) * k);
    if (p >= 1) {
        autoTime_ = 0;
        unscheduleUpdate();
    }
}

void ScrollView::onActivated() {
    // Being activated again must not add a second listener.
    if (listening_) return;
    listening_ = true;
    TouchListener l;
    l.began = [this](const Touch& t) { return began(t); };
    l.moved = [this](const Touch& t) { moved(t); };
    l.ended = [this](const Touch& t) { ended(t); };
    l.cancelled = [this](const Touch& t) { ended(t); };
    director().addTouchListener(this, std::move(l));
}

// Searches from the last child back, so the later one wins where two buttons overlap.
Button* ScrollView::buttonAt(Vec2 containerPoint) const {
    for (size_t i = inner_->childCount(); i-- > 0;)
        if (auto* b = dynamic_cast<Button*>(inner_->childAt(i)); b && b->hitTest(containerPoint)) return b;
    return nullptr;
}

bool ScrollView::began(const Touch& t) {
    const Vec2 local = convertToNodeSpace(t.location);
    const Size s = getContentSize();
    if (!isVisible() || local.x < 0 || local.y < 0 || local.x > s.width || local.y > s.height) return false;
    if (finger_ >= 0) {
        if (director().isFingerDown(finger_)) return false;
        if (Ptr<Button> b = pressed_) {  // its end was lost: it lets go of its button
            // Let go before the call, so a handler that comes back here finds no pressed button;
            // the local pointer holds on to it meanwhile.
            pressed_.reset();
            b->touchCancelled();
        }
    }
    finger_ = t.id;
    autoTime_ = 0;  // a finger stops the glide
    scrolling_ = false;
    lastTouch_ = t.location;
    // Converted through the container and not the view, so the current scroll offset is taken into
    // account.
    pressed_ = buttonAt(inner_->convertToNodeSpace(t.location));
    if (pressed_) pressed_->touchBegan();
    return true;
}

void ScrollView::moved(const Touch& t) {
    // Measured from where the touch began, so slow movement adds up to the threshold too. Once
    // scrolling, the touch stays so even if the finger returns.
    const float along = dir_ == ScrollDirection::Horizontal ? t.location.x - t.start.x : t.location.y - t.start.y;
    if (!scrolling_ && std::fabs(along) > kScrollThreshold) {
        scrolling_ = true;
        // The button loses the touch when scrolling starts, so a drag does not end as a press.
        if (Ptr<Button> b = pressed_) {
            pressed_.reset();
            b->touchCancelled();
        }
    }
    if (scrolling_) {
        Vec2 p = inner_->getPosition();
        // Moves by the last step only. As lastTouch_ is kept up before scrolling starts too, the
        // content does not jump by the distance the threshold used up.
        if (dir_ == ScrollDirection::Horizontal) p.x += t.location.x - lastTouch_.x;
        else p.y += t.location.y - lastTouch_.y;
        inner_->setPosition(p);
        clampContainer();
    } else if (pressed_) {
        pressed_->touchMoved(pressed_->hitTest(inner_->convertToNodeSpace(t.location)));
    }
    lastTouch_ = t.location;
}

void ScrollView::ended(const Touch& t) {
    finger_ = -1;
    // Empty after a scroll, so only a touch that stayed within the threshold reaches the button.
    if (Ptr<Button> b = pressed_) {
        pressed_.reset();
        b->touchEnded(b->hitTest(inner_->convertToNodeSpace(t.location)));
    }
    scrolling_ = false;
}

}  // namespace eng
