// walker.h - the state of the walk from a scene to runs of quads: textures,
// display lists, the walk's stack (internal to the drawing walk).
#pragma once

#include "engine_draw/drawing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace eng::draw {

struct SceneWalker::State {
    State(DrawTarget& target, PictureSource& pictures, TextSource& text, Options o);
    ~State();
    bool draw(const Director& d, const PixelRect& viewport, bool always);
    bool hold(const Director& d, const PixelRect& viewport, bool always);
    void drawWhole(const Director& d, const PixelRect& viewport);

    struct Texture {
        TextureId tex = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;  // the engine frame it was last drawn in (or made ready, near the view)
        uint64_t lastFar = 0;   // the last frame a sprite of it was far out of view
    };
    static size_t bytes(const Texture& t) { return static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4; }
    using Cache = std::unordered_map<std::string, Texture>;

    void begin(Size design, const PixelRect& viewport);
    // The walk down a scene goes by a stack of its own, not by recursion: a tree
    // of any depth draws on the default stack. A node on it: its transform to
    // target pixels, the next of its children to visit, and whether the node
    // itself is drawn yet (children below zero come first); a scroll view that
    // clipped its children keeps the clip to restore after them.
    struct Visit {
        const Node* node;
        Affine world;
        size_t next = 0;
        bool shown = false;
        bool clipped = false;
        PixelRect outer{};
    };
    void scene(const Node& root);
    void visit(const Node& n, const Affine& parentWorld);  // pushed, unless invisible: it hides its subtree
    bool show(Visit& v);  // what the node itself shows; false when none of its children above zero can be seen
    void sprite(const Sprite& s, const Affine& m, uint8_t alpha);
    void bar(const ProgressBar& b, const Affine& m, uint8_t alpha);
    void label(const Label& l, const Affine& m, uint8_t alpha);
    void particles(const ParticleSystem& p, const Affine& m, uint8_t alpha);
    void fill(const PixelRect& r, uint8_t alpha);
    enum class Sight { InView, Near, Far };
    Sight sight(const PixelRect& box) const;  // of target pixels, against this frame's clip
    void farAway(const std::string& file);

    // A quad of the texture's [u0,u1] x [v0,v1] (v downwards) over the local
    // rectangle (x, y, w, h) (y upwards), through m.
    void quad(const Texture& t, const Affine& m, float x, float y, float w, float h, float u0, float v0, float u1,
              float v1, Colour c, Blend blend);
    // The same, its corners p (bottom left first, counter-clockwise) through m at hand.
    void quad(const Texture& t, const Vec2 (&p)[4], const Affine& m, float x, float y, float w, float h, float u0,
              float v0, float u1, float v1, Colour c, Blend blend);
    void use(TextureId t, Blend blend);
    void flush();
    void setClip(const PixelRect* r);

    // Made at its first use, freed when long unused; shown: the frame draws it (else it is only made ready).
    const Texture& picture(const std::string& file, bool shown = true);
    const Texture& picture(const Sprite& s);  // the same for a sprite shown, by its note of the entry when good
    const Texture& placeholder();
    const Texture& white();
    Texture upload(const Pixels* p, bool smooth);
    void sweep();
    void freeUnnamed(const Scene& running);  // pictures not drawn this frame nor named by running
    static void giveBackFreedMemory();
    void freeLeftBehind(const Director& d);
    void dropUnusedSince(Cache& cache, uint64_t frame);
    void freeSome();
    void dropWhere(Cache& cache, const std::function<bool(const std::string&, const Texture&)>& gone);

    // What a frame draws, in order: kept, to be compared with the next frame's.
    struct Command {
        enum class Kind : uint8_t { Clear, Clip, NoClip, Fill, Quads } kind;
        PixelRect rect;   // Clip, Fill
        uint8_t alpha;    // Fill
        TextureId tex;    // Quads
        Blend blend;      // Quads
        size_t first, count;  // Quads: of the frame's quads
        bool operator==(const Command& o) const;
    };
    // A frame's quads, kept made from frame to frame: a quad added is written in
    // place, where one made new would be cleared first and then written again.
    class Quads {
    public:
        Quads() = default;
        Quads(Quads&& o) noexcept : all_(std::move(o.all_)), used_(std::exchange(o.used_, 0)) {}
        Quads& operator=(Quads&& o) noexcept {
            all_ = std::move(o.all_);
            used_ = std::exchange(o.used_, 0);
            return *this;
        }
        size_t size() const { return used_; }
        const Quad* data() const { return all_.data(); }
        const Quad& operator[](size_t i) const { return all_[i]; }
        // A quad at the end holding whatever an earlier frame left there: the caller sets every field.
        Quad& add() {
            if (used_ == all_.size()) all_.emplace_back();
            return all_[used_++];
        }
        void push_back(const Quad& q) { add() = q; }
        void shrink(size_t n) { used_ = std::min(used_, n); }
        void clear() { used_ = 0; }
        bool operator==(const Quads& o) const {
            return used_ == o.used_ && std::equal(all_.begin(), all_.begin() + static_cast<std::ptrdiff_t>(used_), o.all_.begin());
        }

    private:
        std::vector<Quad> all_;
        size_t used_ = 0;
    };
    struct DisplayList {
        std::vector<Command> commands;
        Quads quads;
        bool operator==(const DisplayList& o) const { return commands == o.commands && quads == o.quads; }
        void clear() {
            commands.clear();
            quads.clear();
        }
    };
    void replay(const DisplayList& list);

    // Drawing only what changed. What a frame draws, one thing at a time with the
    // clip it is drawn in and the pixels it may touch.
    struct Drawn {
        const Command* command;  // Fill or Quads
        const Quad* quad;        // Quads: the quad
        const PixelRect* clip;   // null: none
        PixelRect box;
    };
    static void flatten(const DisplayList& list, std::vector<Drawn>& out);
    bool sameDrawn(const Drawn& now, const Drawn& before) const;
    // The boxes whose pixels differ from the last frame, merged; false when the
    // frame is better drawn whole.
    bool changedBoxes(const PixelRect& viewport);
    void redraw();  // the boxes of changed_ from frameList_
    std::vector<Drawn> drawnNow_, drawnBefore_;
    std::vector<PixelRect> changed_;
    std::vector<Quad> someQuads_;
    std::vector<TextureId> madeNow_;  // this frame's new textures (a handle may be a freed one's)
    bool shownKept_ = false;          // the target shows lastList_, drawn with onlyWhatChanged
    const void* lastScene_ = nullptr;
    PixelRect lastViewport_{};

    DrawTarget& target_;
    PictureSource& pictures_;
    TextSource& text_;
    Options options_;
    // Making a texture of a full-screen picture takes a few milliseconds: the window
    // makes at most a full screen's worth of pixels of new textures (pictures and
    // texts) a frame, and always one, so that a new scene never costs one long frame.
    bool roomFor(long pixels) const;
    long uploadPixelsPerFrame_ = 0;  // a full screen of the design
    long uploadedPixels_ = 0;
    Cache textures_;
    Cache::value_type* lastPicture_ = nullptr;  // the entry picture() found last (entries stay put until erased)
    // What a sprite's note of its entry must say to be good: new from the process's
    // count for each walker, and again whenever an entry is erased.
    uint64_t stamp_;
    static uint64_t newStamp();
    // Files warned about: unreadable, or over the budget (one warning each, however
    // often their placeholder is made again; a broken file is not read again).
    std::unordered_set<std::string> broken_, overBudget_;
    // Effects whose particles would cover more than kParticleScreens viewports in a
    // frame: the particles past that are left out of the frame, one warning each.
    std::unordered_set<std::string> particlesOverBudget_;
    bool fitsTheBudget(const std::string& file);
    std::unordered_map<std::string, std::string> fonts_;  // label font -> the backend's font
    Cache texts_;
    Texture placeholder_, white_;
    // Textures no longer drawn, to be freed (a few a frame: see freeSome), and
    // whether the heap is to be given back as they go.
    std::vector<Texture> letGo_;
    bool giveBack_ = false;

    // This frame: design -> target pixels, the clip, the engine's frame.
    Affine toPixels_;
    PixelRect clip_{};
    int marginX_ = 0, marginY_ = 0;  // what counts as near the clip: half the viewport
    double viewportPixels_ = 0;
    uint64_t frame_ = 0, lastSweep_ = 0;
    // The scene shown alone (no transition, nothing pushed over another) and since when.
    uint64_t settledScene_ = 0, settledSince_ = 0;
    bool leftBehindFreed_ = true;

    DisplayList frameList_, lastList_;
    bool lastDrawn_ = false;  // lastList_ is what the target shows
    // Holding: lastList_ is a whole frame of viewport shownVp_ (what the target
    // shows unless a screenshot drew since); heldFor_ frames in a row stood in for
    // frames with pictures missing; late_: past kHoldFrames, placeholders stand in.
    bool shownWhole_ = false, late_ = false;
    PixelRect shownVp_{};
    int heldFor_ = 0;
    int missing_ = 0;  // this frame
    int texturesMadeNow_ = 0;  // this frame, any kind (a new texture may reuse a freed one's handle)

    std::vector<Visit> walk_;  // kept from frame to frame: no allocation once it is deep enough

    // The run being built: one texture and blend mode.
    TextureId runTex_ = 0;
    Blend runBlend_ = Blend::Normal;
    size_t runStart_ = 0;  // its first quad in frameList_.quads
    DrawStats stats_;
};

}  // namespace eng::draw
