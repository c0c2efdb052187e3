// node.h - the scene graph: nodes, scenes, layers, sprites, labels, progress bars.
//
// Design decisions:
// - Coordinates are design units, origin bottom left; rotation is clockwise in degrees.
// - Children draw by z-order, then by order of adding. Lookup by tag returns the
//   first child *added* with that tag, whatever its z-order.
// - A node's box (getBoundingBox) lies in its parent's space: position, anchor,
//   content size, scale and rotation of the node itself, never the parent's scale.
// - A node is "active" while it belongs to a scene that the director updates and
//   that is not suspended. Only active nodes run actions, timers and input.
// - Timers and actions started on a node that is not active yet wait until it is.
#pragma once

#include "engine/base.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Action;
class Scene;
using ActionPtr = std::unique_ptr<Action>;
using TimerFn = std::function<void(float)>;
constexpr unsigned kRepeatForever = 0xffffffffu;

// Names a timer after the member function it calls: schedule(ENG_TIMER(Move_Bg), 0).
#define ENG_TIMER(fn) #fn, [this](float dt) { this->fn(dt); }

// What a node draws as, by the engine class it is (a Button is a Sprite): the
// drawing walk reads it where it would otherwise ask the type.
enum class NodeKind : uint8_t { Plain, Sprite, Label, ProgressBar, Particles, ScrollView };

// ---------------------------------------------------------------- Node
class Node : public Ref {
public:
    static Node* create() { return make<Node>(); }
    Node();
    ~Node() override;

    // Transform ------------------------------------------------------------
    void setPosition(float x, float y) { block_->pos = {x, y}; }
    void setPosition(Vec2 p) { setPosition(p.x, p.y); }
    void setPositionX(float x) { setPosition(x, block_->pos.y); }
    void setPositionY(float y) { setPosition(block_->pos.x, y); }
    Vec2 getPosition() const { return block_->pos; }
    float getPositionX() const { return block_->pos.x; }
    float getPositionY() const { return block_->pos.y; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) { block_->scaleX = sx; block_->scaleY = sy; }
    void setScaleX(float sx) { setScale(sx, block_->scaleY); }
    void setScaleY(float sy) { setScale(block_->scaleX, sy); }
    float getScale() const { return block_->scaleX; }  // the x scale; uniform scales set both
    float getScaleX() const { return block_->scaleX; }
    float getScaleY() const { return block_->scaleY; }
    void setRotation(float degrees) { block_->rotation = degrees; }
    float getRotation() const { return block_->rotation; }
    // A progress bar's is its sprite's; any other node's its own (read inline: the
    // drawing walk asks every node).
    Size getContentSize() const { return kind_ == NodeKind::ProgressBar ? barSize() : size_; }
    void setContentSize(Size s) { size_ = s; }

    // Appearance -----------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setOpacity(uint8_t o) { block_->opacity = o; }
    uint8_t getOpacity() const { return block_->opacity; }

    // Identity ---------------------------------------------------------------
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& getName() const { return name_; }
    virtual const char* typeName() const { return "Node"; }
    NodeKind kind() const { return kind_; }
    // Unique for the process: tells a node apart from a later one at the same address.
    uint64_t serial() const { return serial_; }

    // Tree -------------------------------------------------------------------
    void addChild(Node* child) { addChild(child, 0); }
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    void removeChild(Node* child);  // also stops its actions and timers
    void removeFromParent();
    void removeAllChildren();
    Node* getParent() const { return parent_; }
    Node* getChildByTag(int tag) const;                   // first added with the tag
    Node* findByName(const std::string& name) const;      // depth first, this node included
    int getLocalZOrder() const { return z_; }
    size_t childCount() const { return children_.size(); }
    Node* childAt(size_t i) const { return ordered()[i].get(); }  // draw order: z, then order of adding

    // Boxes and spaces -----------------------------------------------------
    Affine nodeToParentTransform() const;  // inline below: the drawing walk asks every node
    Affine nodeToWorldTransform() const;
    Rect getBoundingBox() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;

    // Actions --------------------------------------------------------------
    Action* runAction(ActionPtr action);
    void stopAllActions();  // the node keeps its current position, scale, ...
    void stopAction(Action* action);
    size_t numberOfRunningActions() const;

    // Timers (fire in the order started; see scheduler rules in director.h) --
    void schedule(std::string key, TimerFn fn, float interval, unsigned repeat = kRepeatForever,
                  float delay = 0);
    void scheduleOnce(std::string key, TimerFn fn, float delay);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();  // pending one-shots included
    bool isScheduled(const std::string& key) const;

    // Per-frame update of the node itself (particles, scrolling), in the action phase.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) { (void)dt; }

    // Input ----------------------------------------------------------------
    void pauseInput();   // holds every listener this node owns (touch and key)
    void resumeInput();
    bool isInputPaused() const { return inputPaused_; }

    // Lifecycle (the director calls these) ------------------------------------
    bool isActive() const { return block_->active; }
    void setActiveRecursive(bool active);

protected:
    // Called once, the first time the node becomes active (a resume after a pop does not call it).
    virtual void onActivated() {}
    bool ignoreAnchorForPosition_ = false;  // layers: position names the lower-left corner
    NodeKind kind_ = NodeKind::Plain;        // set by the engine class's constructor

private:
    friend class Director;
    friend class ActionRunner;

    // What the action runner reads and writes every frame lies outside the node, in a
    // 32-byte block of a dense store (engine/src/node_blocks.cpp): nodes made one after
    // another have their blocks side by side, so a frame's clocks, which run in the
    // order their actions were run, stream through them instead of reading a line of
    // each node wherever the heap put it. The block is the node's for its whole life.
    struct Block {
        Vec2 pos;
        float rotation = 0;
        float scaleX = 1, scaleY = 1;  // side by side: the action runner writes both at once
        bool active = false;
        uint8_t opacity = 255;
    };
    static Block* takeBlock();
    static void giveBlock(Block* b);
    Block* const block_;
    bool visible_ = true;
    bool inputPaused_ = false;
    Vec2 anchor_;
    Size size_;
    bool everActive_ = false;
    int tag_ = -1;
    int z_ = 0;
    uint64_t arrival_ = 0;
    uint64_t serial_;
    std::string name_;
    Node* parent_ = nullptr;
    // Children are appended as they come and put in draw order when next looked at,
    // so that adding many at falling z costs one sort, not a shift each.
    const std::vector<Ptr<Node>>& ordered() const {
        if (unordered_) sortChildren();
        return children_;
    }
    void sortChildren() const;
    Size barSize() const;            // a progress bar's: its sprite's
    Affine turnedToParent() const;   // nodeToParentTransform of a turned node (a sine and a cosine)
    Affine toParent(float cs, float sn) const;  // the transform for a turn's cosine and sine
    mutable std::vector<Ptr<Node>> children_;
    mutable bool unordered_ = false;

    // Running actions: owned here, stepped by the director's runner while the node is active.
    std::vector<ActionPtr> actions_;
    size_t updateSlot_ = SIZE_MAX;  // index in the director's list of updated nodes
    int timerCount_ = 0;
    int listenerCount_ = 0;
};

// ---------------------------------------------------------------- Scene and Layer
// A scene is the root of one screen; its "class" (traces, dumps) is that of its first layer.
class Scene : public Node {
public:
    static Scene* create() { return make<Scene>(); }
    Scene();
    const char* typeName() const override { return "Scene"; }
    std::string screenClass() const;
};

// A layer covers the window; it pivots about its centre, and its position names
// its lower-left corner. Screens derive from it and override init() and the handlers.
struct Touch {
    Vec2 location;  // scene coordinates
    Vec2 start;     // where the touch began
    int id = 0;
};
enum class KeyCode { Back, Escape, Other };

class Layer : public Node {
public:
    static Layer* create() { return createWithInit<Layer>(); }
    Layer();
    ~Layer() override;
    virtual bool init();  // the base set-up: fails only when the engine is not running
    const char* typeName() const override { return "Layer"; }

    // One-by-one touch listener bound to the handlers below: began runs for each finger
    // and claims it when it returns true; a claimed finger's moves and end follow (t.id).
    void registerTouchHandlers();
    virtual bool onTouchBegan(const Touch& t) { (void)t; return false; }
    virtual void onTouchMoved(const Touch& t) { (void)t; }
    virtual void onTouchEnded(const Touch& t) { (void)t; }
    virtual void onTouchCancelled(const Touch& t) { onTouchEnded(t); }

    // Back key: once enabled every key release reaches onKeyReleased.
    void enableBackKey();
    virtual void onKeyReleased(KeyCode key) { (void)key; }
};

// ---------------------------------------------------------------- Sprite
class Sprite : public Node {
public:
    static Sprite* create(const std::string& picture);
    explicit Sprite(std::string picture);
    const char* typeName() const override { return "Sprite"; }
    void setPicture(const std::string& picture);  // a picture file of the assets; keeps position, scale, anchor
    const std::string& getPicture() const { return picture_; }  // its file name

    // Where a drawing walk last found this sprite's texture, so that it need not
    // look the name up every frame: good while stamp is the walk's current one
    // (a walk takes a new stamp whenever it forgets a texture); a new picture
    // clears it.
    struct DrawnPicture {
        uint64_t stamp = 0;
        void* entry = nullptr;
    };
    DrawnPicture& drawnPicture() const { return drawn_; }

private:
    std::string picture_;
    mutable DrawnPicture drawn_;
};

// ---------------------------------------------------------------- Label
enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Node {
public:
    // font: a system font name ("Arial") or a TTF file from the assets ("arial.ttf").
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                Size dimensions = {}, TextHAlign h = TextHAlign::Left,
                                TextVAlign v = TextVAlign::Top);
    Label(std::string text, std::string font, float size, bool ttf);
    const char* typeName() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(Color3B c) { color_ = c; }
    Color3B getTextColor() const { return color_; }
    void setAlignment(TextHAlign h, TextVAlign v = TextVAlign::Top) { hAlign_ = h; vAlign_ = v; }
    TextHAlign hAlign() const { return hAlign_; }
    TextVAlign vAlign() const { return vAlign_; }
    const std::string& font() const { return font_; }
    bool isTTF() const { return ttf_; }
    float fontSize() const { return fontSize_; }
    Size dimensions() const { return dims_; }

private:
    void measure();
    std::string text_, font_;
    float fontSize_;
    bool ttf_;
    Size dims_;
    Color3B color_;
    TextHAlign hAlign_ = TextHAlign::Center;
    TextVAlign vAlign_ = TextVAlign::Center;
};

// ---------------------------------------------------------------- ProgressBar
// Shows part of a sprite. Bar type: the shown rectangle grows from the midpoint,
// along the axes whose change rate is 1 (an axis with rate 0 is always whole).
enum class ProgressType { Bar, Radial };

class ProgressBar : public Node {
public:
    static ProgressBar* create(Sprite* sprite);
    explicit ProgressBar(Sprite* sprite);
    const char* typeName() const override { return "ProgressBar"; }

    void setType(ProgressType t) { type_ = t; }
    ProgressType getType() const { return type_; }
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    void setPercentage(float p);  // clamped to 0..100
    float getPercentage() const { return percent_; }
    Sprite* getSprite() const { return sprite_.get(); }
    // The shown part in the picture's own units (origin lower left).
    Rect visibleRect() const;

private:
    Ptr<Sprite> sprite_;
    ProgressType type_ = ProgressType::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percent_ = 0;
};

// Unturned (most nodes): no sine or cosine. Its sine is the zero of the rotation
// itself (its sign kept), its cosine 1, as the turned node's calls would give.
inline Affine Node::nodeToParentTransform() const {
    const float r = block_->rotation;
    if (r != 0) return turnedToParent();
    return toParent(1.f, r);
}

inline Affine Node::toParent(float cs, float sn) const {
    const Size s = getContentSize();
    const Block& b = *block_;
    const float ax = anchor_.x * s.width, ay = anchor_.y * s.height;
    Affine m;
    // Clockwise rotation after the scale.
    m.a = cs * b.scaleX;
    m.b = -sn * b.scaleX;
    m.c = sn * b.scaleY;
    m.d = cs * b.scaleY;
    const float px = b.pos.x + (ignoreAnchorForPosition_ ? ax : 0.f);
    const float py = b.pos.y + (ignoreAnchorForPosition_ ? ay : 0.f);
    m.tx = px - (m.a * ax + m.c * ay);
    m.ty = py - (m.b * ax + m.d * ay);
    return m;
}

// Depth-first dump of a tree, one "node DEPTH NAME TYPE ..." line per node.
std::string dumpLine(const Node& n, int depth);
void dumpTree(const Node& root, std::vector<std::string>& out, int depth = 0);

}  // namespace eng
