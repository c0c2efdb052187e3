/*
 * Keeps the scene tree: nodes own their children through Ptr, point back at their parent, and hold
 * their flags and transform values in a block taken from a separate store. Adding a child links it
 * and, if the parent is active, activates the whole subtree; removing it reverses this and stops
 * the child's actions and timers. Actions belong to the node but are started through and retired
 * to the director, which also keeps the timers and input listeners. Children are put in draw order
 * only when that order is needed. The scene, layer, sprite, label and progress bar types build on
 * this, mostly by deciding their content size, and the dump functions print a tree as text lines.
 */
#include "engine/node.h"

#include "engine/actions.h"
#include "engine/director.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/services.h"
#include "engine/ui.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

namespace eng {

namespace {
// Raised by each successful addChild, across all parents, so a larger arrival_ means added later.
// It breaks ties between children of equal z.
uint64_t g_arrival = 0;
uint64_t g_serial = 0;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// ============================================================== Node
Node::Node() : block_(takeBlock()), serial_(++g_serial) {}

// The director forgets the node first, while its fields are still whole. Children lose their
// parent pointer because one held by another Ptr outlives this node and would otherwise point at
// freed memory.
Node::~Node() {
    if (Engine::exists()) Engine::current().director().forgetNode(this);
    for (auto& c : children_) c->parent_ = nullptr;
    // Children released here would free theirs from inside this destructor, and so on
    // down: a deep tree would overflow the stack. The outermost destructor frees them
    // one after another instead.
    static thread_local std::vector<Ptr<Node>>* freeing = nullptr;
    // A node destroyed while another destructor drains its queue only hands over its children and
    // its block, then returns. No child is released at this level.
    if (freeing) {
        for (auto& c : children_) freeing->push_back(std::move(c));
        children_.clear();
        giveBlock(block_);
        return;
    }
    // For a chain root, A, B with no other holders, the queue starts as [A]; releasing A appends
    // B, and the loop goes on to B. Nesting stays two destructors deep however long the chain is.
    std::vector<Ptr<Node>> queue = std::move(children_);
    freeing = &queue;
    for (size_t i = 0; i < queue.size(); ++i) queue[i].reset();  // may append their children
    freeing = nullptr;
    giveBlock(block_);
}

// Lower z comes first, then earlier arrival. Arrivals are unique, so the order is fully determined
// although std::sort is not stable: (z 1, arrival 5), (0, 7), (0, 6) becomes (0, 6), (0, 7), (1,
// 5).
void Node::sortChildren() const {
    std::sort(children_.begin(), children_.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    unordered_ = false;
}


// A null child is ignored, and one that already has a parent is refused with a warning: to move a
// node, remove it first and hold a Ptr meanwhile, or the removal may free it.
void Node::addChild(Node* child, int z) {
    if (!child) return;
    if (child->parent_) {
        warning("add-child: node already has a parent");
        return;
    }
    child->parent_ = this;
    child->z_ = z;
    child->arrival_ = ++g_arrival;
    // Only a z below the last child's breaks the order; an equal z does not, as the newcomer has
    // the highest arrival. After a last child of z 2, adding z 2 leaves the flag alone and adding
    // z 1 sets it.
    if (!children_.empty() && z < children_.back()->z_) unordered_ = true;
    children_.push_back(Ptr<Node>(child));
    // Comes last, so that an onActivated run from here finds the child linked to its parent and in
    // the list.
    if (isActive()) child->setActiveRecursive(true);
}

// The tag is set before the child is added, so onActivated can already read it.
void Node::addChild(Node* child, int z, int tag) {
    if (child) child->setTag(tag);
    addChild(child, z);
}

void Node::removeChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const Ptr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return;
    // The list may hold the last reference, and the lines below still use the child after the
    // erase.
    Ptr<Node> keep = *it;  // lives to the end of this call
    children_.erase(it);
    // Clears the active flag throughout the subtree, whereas the two calls after it stop actions
    // and timers of the child alone, not of its descendants.
    child->setActiveRecursive(false);
    child->stopAllActions();
    child->unscheduleAllCallbacks();
    child->parent_ = nullptr;
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
    // As removing each from the back would, without searching for each.
    if (unordered_) sortChildren();
    // The list is taken out first, so anything run while a child ends sees this node already
    // without children.
    std::vector<Ptr<Node>> gone = std::move(children_);
    children_.clear();
    for (size_t i = gone.size(); i-- > 0;) {
        Node* child = gone[i].get();
        child->setActiveRecursive(false);
        child->stopAllActions();
        child->unscheduleAllCallbacks();
        child->parent_ = nullptr;
        gone[i].reset();
    }
}

// Among children sharing the tag, the one added first wins. Comparing arrivals makes the answer
// independent of whether the list has been sorted yet.
Node* Node::getChildByTag(int tag) const {
    Node* best = nullptr;
    for (const auto& c : children_)
        if (c->tag_ == tag && (!best || c->arrival_ < best->arrival_)) best = c.get();
    return best;
}

// The search includes this node itself, so a node with the wanted name returns itself. Null means
// no match in the subtree.
Node* Node::findByName(const std::string& name) const {
    // Depth first in draw order, with a stack of our own: trees may be deep.
    std::vector<const Node*> todo{this};
    while (!todo.empty()) {
        const Node* n = todo.back();
        todo.pop_back();
        if (n->name_ == name) return const_cast<Node*>(n);
        const auto& kids = n->ordered();
        // Pushed last to first, so the first child in draw order is popped next and its whole
        // subtree is searched before its sibling.
        for (size_t i = kids.size(); i-- > 0;) todo.push_back(kids[i].get());
    }
    return nullptr;
}

Affine Node::turnedToParent() const {
    const float rad = block_->rotation * kPi / 180.f;
    return toParent(std::cos(rad), std::sin(rad));
}

// Each ancestor multiplies from the left, so the node's own transform applies first and the root's
// last. Nothing is cached here: each call walks up to the root.
Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

// The box is in the parent's space and covers this node's content size only; children reaching
// outside it do not count.
Rect Node::getBoundingBox() const {
    const Size s = getContentSize();
    return nodeToParentTransform().applyToRect(Rect(0, 0, s.width, s.height));
}

Vec2 Node::convertToNodeSpace(Vec2 world) const { return nodeToWorldTransform().inverse().apply(world); }
Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

// Actions ----------------------------------------------------------------
Action* Node::runAction(ActionPtr action) {
    if (!action) return nullptr;
    // Taken before the move, which leaves action empty. The node keeps ownership, so the returned
    // pointer is only a handle, for instance for stopAction.
    Action* raw = action.get();
    actions_.push_back(std::move(action));
    raw->start(this);
    if (Engine::exists()) Engine::current().director().startAction(this, raw);
    return raw;
}

// Ownership of each action passes to the director instead of ending here. Slots may be empty, and
// the engine is asked for only when one is not, so a node without actions can be cleared with no
// engine present.
void Node::stopAllActions() {
    for (auto& a : actions_)
        if (a) Engine::current().director().retireAction(std::move(a));
    actions_.clear();
}

// Matches by address alone and never reads through the pointer, so a null or unknown one simply
// does nothing.
void Node::stopAction(Action* action) {
    auto it = std::find_if(actions_.begin(), actions_.end(), [&](const ActionPtr& a) { return a.get() == action; });
    if (it == actions_.end()) return;
    ActionPtr stopped = std::move(*it);
    actions_.erase(it);  // nothing else clears the slot: a long-lived node would collect them
    Engine::current().director().retireAction(std::move(stopped));
}

// Finished actions can still sit in the list, so they are filtered out as well as empty slots.
size_t Node::numberOfRunningActions() const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(),
                                             [](const ActionPtr& a) { return a && !a->isDone(); }));
}

// Timers -----------------------------------------------------------------
void Node::schedule(std::string key, TimerFn fn, float interval, unsigned repeat, float delay) {
    director().schedule(this, std::move(key), std::move(fn), interval, repeat, delay);
}
// Goes through the same director call as schedule, with interval and repeat both 0, so unschedule
// and isScheduled take its key in the same way.
void Node::scheduleOnce(std::string key, TimerFn fn, float delay) {
    director().schedule(this, std::move(key), std::move(fn), 0, 0, delay);
}
void Node::unschedule(const std::string& key) { director().unschedule(this, key); }
// The count spares nodes without timers a call to the director, and the engine check lets a node
// be cleared after the engine is gone.
void Node::unscheduleAllCallbacks() {
    if (timerCount_ > 0 && Engine::exists()) director().unscheduleAll(this);
}
bool Node::isScheduled(const std::string& key) const { return director().isScheduled(this, key); }

void Node::scheduleUpdate() { director().trackUpdate(this); }
void Node::unscheduleUpdate() {
    if (Engine::exists()) director().untrackUpdate(this);
}

// Input ------------------------------------------------------------------
void Node::pauseInput() { inputPaused_ = true; }
void Node::resumeInput() { inputPaused_ = false; }

// Activation hooks run bottom up: for a parent P with children A and B the order is A, B, P.
// Deactivation walks the same way but calls no hook.
void Node::setActiveRecursive(bool active) {
    // The whole subtree, children before their parent is told it is active, with a
    // stack of our own: trees may be deep.
    struct Visit {
        Node* node;
        size_t next;
    };
    std::vector<Visit> stack{{this, 0}};
    block_->active = active;
    while (!stack.empty()) {
        Node* n = stack.back().node;
        // Fetched afresh on each turn, with the position kept as an index, because a hook run in
        // between may have added children to this node.
        const auto& kids = n->ordered();
        if (stack.back().next < kids.size()) {
            Node* c = kids[stack.back().next++].get();
            c->block_->active = active;
            stack.push_back({c, 0});
            continue;
        }
        stack.pop_back();
        // The hook runs once in a node's life, so removing and adding it again does not repeat it.
        // The flag is set before the call, so a nested activation of the same node cannot run it
        // twice.
        if (active && !n->everActive_) {
            n->everActive_ = true;
            n->onActivated();
        }
    }
}

// ============================================================== Scene, Layer
Scene::Scene() { setContentSize(Engine::exists() ? director().getWinSize() : Size{}); }

// Names the screen after the dynamic type of its first child, without the namespace: a first child
// of type game::MenuLayer gives "MenuLayer". A scene without children gives "Scene".
std::string Scene::screenClass() const {
    for (size_t i = 0; i < childCount(); ++i) {
        const Node* c = childAt(i);
        int status = 0;
        char* dem = abi::__cxa_demangle(typeid(*c).name(), nullptr, nullptr, &status);
        std::string name = status == 0 && dem ? dem : typeid(*c).name();
        // The demangled name is a malloc'ed buffer that the caller must free; on failure it is
        // null, which free accepts.
        std::free(dem);
        if (auto pos = name.rfind("::"); pos != std::string::npos) name = name.substr(pos + 2);
        return name;
    }
    return "Scene";
}

Layer::Layer() {
    ignoreAnchorForPosition_ = true;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Engine::exists() ? director().getWinSize() : Size{});
}

Layer::~Layer() = default;

bool Layer::init() { return Engine::exists(); }

// The lambdas hold a bare this, so the listener must not be called after the layer is gone. The
// layer is passed as its owner, and the node destructor tells the director to forget it.
void Layer::registerTouchHandlers() {
    TouchListener l;
    l.began = [this](const Touch& t) { return onTouchBegan(t); };
    l.moved = [this](const Touch& t) { onTouchMoved(t); };
    l.ended = [this](const Touch& t) { onTouchEnded(t); };
    l.cancelled = [this](const Touch& t) { onTouchCancelled(t); };
    director().addTouchListener(this, std::move(l));
}

// Reacts to a key's release, not its press, and passes on whichever key it is given: onKeyReleased
// has to tell them apart.
void Layer::enableBackKey() {
    KeyListener l;
    l.released = [this](KeyCode k) { onKeyReleased(k); };
    director().addKeyListener(this, std::move(l));
}

// ============================================================== Sprite
Sprite* Sprite::create(const std::string& picture) { return make<Sprite>(picture); }

Sprite::Sprite(std::string picture) : picture_(std::move(picture)) {
    kind_ = NodeKind::Sprite;
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(assets().picture(picture_).size);
}

void Sprite::setPicture(const std::string& picture) {
    picture_ = picture;
    drawn_ = {};
    // The new picture's size replaces any content size set by hand before.
    setContentSize(assets().picture(picture_).size);
}

// ============================================================== Label
Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size) {
    return make<Label>(text, font, size, false);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, Size dimensions,
                            TextHAlign h, TextVAlign v) {
    Label* l = make<Label>(text, fontFile, size, true);
    l->dims_ = dimensions;
    l->setAlignment(h, v);
    // The constructor has measured once already, but without the dimensions, so the size must be
    // worked out again.
    l->measure();
    return l;
}

Label::Label(std::string text, std::string font, float size, bool ttf)
    : text_(std::move(text)), font_(std::move(font)), fontSize_(size), ttf_(ttf) {
    kind_ = NodeKind::Label;
    setAnchorPoint({0.5f, 0.5f});
    measure();
}

void Label::setString(const std::string& text) {
    text_ = text;
    measure();
}

// An estimate for headless play; the desktop renderer lays the text out with the real font.
void Label::measure() {
    // A fixed box counts only if both sides are positive; with either at 0 the size is estimated
    // from the text.
    if (dims_.width > 0 && dims_.height > 0) {
        setContentSize(dims_);
        return;
    }
    // "ab\ncde" at font size 20 has 2 lines and a longest of 3, giving 3 * 20 * 0.55 = 33 wide and
    // 2 * 20 * 1.2 = 48 high. Bytes are counted, so a UTF-8 letter of two bytes counts twice.
    // Empty text is 0 wide and one line high.
    size_t lines = 1, longest = 0, cur = 0;
    for (char ch : text_) {
        if (ch == '\n') {
            ++lines;
            longest = std::max(longest, cur);
            cur = 0;
        } else {
            ++cur;
        }
    }
    // The last line has no newline after it to record its length, so it is compared here.
    longest = std::max(longest, cur);
    setContentSize({static_cast<float>(longest) * fontSize_ * 0.55f, static_cast<float>(lines) * fontSize_ * 1.2f});
}

// ============================================================== ProgressBar
ProgressBar* ProgressBar::create(Sprite* sprite) { return make<ProgressBar>(sprite); }

ProgressBar::ProgressBar(Sprite* sprite) : sprite_(sprite) {
    kind_ = NodeKind::ProgressBar;
    setAnchorPoint({0.5f, 0.5f});
}

Size Node::barSize() const {
    // The cast is unchecked: call this only on a node that really is a ProgressBar. The size is
    // read from the sprite each time, so a new picture there shows at once; without a sprite it is
    // empty.
    const Sprite* s = static_cast<const ProgressBar*>(this)->getSprite();
    return s ? s->getContentSize() : Size{};
}

void ProgressBar::setPercentage(float p) { percent_ = std::clamp(p, 0.f, 100.f); }

Rect ProgressBar::visibleRect() const {
    const Size s = getContentSize();
    // Other types get the whole rectangle whatever the percentage.
    if (type_ != ProgressType::Bar) return {0, 0, s.width, s.height};
    const float alpha = percent_ / 100.f;
    // An axis with change rate 0 is always whole; with rate 1 it shows alpha of itself,
    // growing out of the midpoint.
    const float fx = rate_.x * alpha + (1 - rate_.x);
    const float fy = rate_.y * alpha + (1 - rate_.y);
    // With size 200 by 20, rate (1, 0), midpoint (0, 0.5) and 25 percent, fx is 0.25 and fy is 1,
    // giving the rectangle 0, 0, 50, 20. A midpoint x of 1 moves x0 to 0.75, so the bar starts at
    // 150 and grows leftwards.
    const float x0 = midpoint_.x * (1 - fx), y0 = midpoint_.y * (1 - fy);
    return {x0 * s.width, y0 * s.height, fx * s.width, fy * s.height};
}

// ============================================================== dumps
std::string dumpLine(const Node& n, int depth) {
    std::string pic;
    if (auto* sp = dynamic_cast<const Sprite*>(&n)) pic = sp->getPicture();
    else if (auto* pb = dynamic_cast<const ProgressBar*>(&n); pb && pb->getSprite()) pic = pb->getSprite()->getPicture();
    else if (auto* ps = dynamic_cast<const ParticleSystem*>(&n)) pic = ps->file();
    const Size s = n.getContentSize();
    // An empty name is written as "-", so that the fields after it keep their places in the line.
    std::string line = "node " + std::to_string(depth) + " " + (n.getName().empty() ? "-" : n.getName()) + " " +
                       n.typeName() + " pic=" + quoted(pic) + " pos=" + shortNumber(n.getPositionX()) + "," +
                       shortNumber(n.getPositionY()) + " size=" + shortNumber(s.width) + "," + shortNumber(s.height) +
                       " anchor=" + shortNumber(n.getAnchorPoint().x) + "," + shortNumber(n.getAnchorPoint().y) +
                       " scale=" + shortNumber(n.getScaleX()) + "," + shortNumber(n.getScaleY()) +
                       " rot=" + shortNumber(n.getRotation()) + " visible=" + (n.isVisible() ? "1" : "0") +
                       " opacity=" + std::to_string(n.getOpacity()) + " z=" + std::to_string(n.getLocalZOrder()) +
                       " tag=" + std::to_string(n.getTag());
    if (auto* l = dynamic_cast<const Label*>(&n)) line += " text=" + quoted(l->getString());
    if (auto* pb = dynamic_cast<const ProgressBar*>(&n)) line += " percent=" + shortNumber(pb->getPercentage());
    return line;
}

// Appends to out without clearing it, each parent ahead of its children. The depth given for the
// root is printed as is and grows by one per level.
void dumpTree(const Node& root, std::vector<std::string>& out, int depth) {
    std::vector<std::pair<const Node*, int>> todo{{&root, depth}};  // deep trees: a stack of our own
    while (!todo.empty()) {
        // A copy, not a reference, since pop_back ends the entry and the pushes below may move the
        // others.
        const auto [n, d] = todo.back();
        todo.pop_back();
        out.push_back(dumpLine(*n, d));
        for (size_t i = n->childCount(); i-- > 0;) todo.push_back({n->childAt(i), d + 1});
    }
}

}  // namespace eng
