// drawing.h - the walk from the director's visible scene to runs of textured
// quads, shared by every backend that draws (the desktop's GPU and software
// renderers, the web's WebGL). It knows no drawing library: a backend gives it
// a DrawTarget (textures, the clip, runs of quads), a PictureSource (decoded
// pictures by file name) and a TextSource (fonts and laid-out text).
//
// What the walk does, the same on every backend:
// - Draw order: z, then order of adding; children below zero behind their
//   parent. An invisible node hides its subtree; a node's opacity is its own.
// - Sprites and buttons show their picture, progress bars the cropped part of
//   theirs (or a radial fan), labels their text in the box the engine measured,
//   particle effects their particles with the file's blend mode; a scroll view
//   clips its children to its box. Transitions show their two scenes: the fade
//   through black, or the progress in-out, the new scene growing out of the
//   middle over the old one.
// - Sight: a sprite wholly outside the clip is not drawn; within half a
//   viewport of it, its texture is made ready; further out it is far, and a
//   texture whose sprites have all been far for a second is freed.
// - Texture lifetime: one texture per picture file, made at its first use;
//   pictures a newly settled screen neither draws nor names are freed at once,
//   those it has not drawn after a second; anything unseen for 10 s is freed.
//   Without waitForPictures, at most a full screen of new texture pixels is
//   made a frame (always at least one texture), and as much freed, and a
//   picture still decoding is left out until it is ready.
// - Never a half-built screen: without waitForPictures, a frame that would
//   leave out a picture or a text it shows (still decoding, or no room for its
//   texture this frame) is not shown; the target shows the last whole frame
//   again (black before the first), and nothing it draws is freed meanwhile.
//   After kHoldFrames such frames in a row the frame is shown with the missing
//   pictures as placeholders, with one warning, until they are ready.
#pragma once

#include <engine/base.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Director;
class Label;
class Node;
class ParticleSystem;
class ProgressBar;
class Scene;
class Sprite;
enum class TextHAlign;
}  // namespace eng

namespace eng::draw {

// ---------------------------------------------------------------- pixels
enum class PixelFormat : uint8_t {
    RGBA,  // bytes R, G, B, A
    BGRA,  // bytes B, G, R, A (a little-endian 0xAARRGGBB word)
};

// Decoded pixels, 4 bytes each, rows stride bytes apart. A backend's source
// returns its own subclass (owning a surface, a buffer of its decoder...); a
// DrawTarget reads them through these fields only, or recognises its own.
class Pixels {
public:
    virtual ~Pixels() = default;
    int width = 0, height = 0, stride = 0;
    PixelFormat format = PixelFormat::RGBA;
    const uint8_t* data = nullptr;
    bool opaque = false;  // known to have no see-through pixel: may be drawn unblended at full opacity
};
using PixelsPtr = std::unique_ptr<Pixels>;

// Pixels in a buffer of their own, RGBA, transparent black.
class OwnedPixels : public Pixels {
public:
    OwnedPixels(int w, int h);
    uint8_t* row(int y) { return bytes_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride); }

private:
    std::vector<uint8_t> bytes_;
};

// Width and height from a PNG file's header, whatever they are, without decoding
// it; false when the bytes do not start like a PNG file.
bool pngHeader(const std::string& bytes, uint32_t& w, uint32_t& h);

// A magenta and dark grey checker: what a missing picture looks like.
PixelsPtr placeholderPixels();
// A soft white dot: what a particle file without a picture draws.
PixelsPtr dotPixels();

// ---------------------------------------------------------------- quads
struct Colour {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Pixels of the target, from its top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
struct FloatRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FloatRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// A corner: where it lands in target pixels, and the texture coordinate it
// shows (0..1, v downwards).
struct Corner {
    float x = 0, y = 0, u = 0, v = 0;
    bool operator==(const Corner& o) const { return x == o.x && y == o.y && u == o.u && v == o.v; }
};

// One quad of a run. Its corners are always filled in (bottom left of the
// picture first, then counter-clockwise as the picture is seen; a Triangle uses
// the first three), so a backend may draw every quad as geometry. Upright and
// Turned quads also say the same as a rectangle copy, for backends with a faster
// call for those:
// - Upright: dst is where the source rectangle lands, neither turned nor flipped.
// - Turned: dst is the rectangle before it is turned by angle degrees clockwise
//   about its centre, and flipX / flipY mirror it within dst first.
// - Free: any other geometry (a sheared transform, a source that is no whole
//   number of texels: a cropped progress bar).
// - Triangle: a piece of a radial progress bar.
// src is the source rectangle in texels (whole numbers for Upright and Turned).
struct Quad {
    enum class Shape : uint8_t { Upright, Turned, Free, Triangle };
    Shape shape = Shape::Free;
    bool flipX = false, flipY = false;
    Colour colour;  // multiplies the texture (a label's colour, an opacity)
    Corner corner[4];
    FloatRect dst;
    PixelRect src;
    float angle = 0;
    bool operator==(const Quad& o) const {
        return shape == o.shape && flipX == o.flipX && flipY == o.flipY && colour == o.colour && corner[0] == o.corner[0] &&
               corner[1] == o.corner[1] && corner[2] == o.corner[2] && corner[3] == o.corner[3] && dst == o.dst &&
               src == o.src && angle == o.angle;
    }
};

enum class Blend : uint8_t {
    Normal,    // source alpha, one minus source alpha
    Additive,  // source alpha, one
};

using TextureId = uint64_t;  // a backend's handle; 0 is none

// What a backend draws with. Called on the game thread only.
class DrawTarget {
public:
    virtual ~DrawTarget() = default;
    // A texture of the pixels (0 when it cannot be made); smooth: filtered when scaled.
    virtual TextureId makeTexture(const Pixels& p, bool smooth) = 0;
    virtual void freeTexture(TextureId t) = 0;
    // The whole target black, and no clip.
    virtual void clear() = 0;
    // Later drawing is clipped to r (null: not clipped).
    virtual void setClip(const PixelRect* r) = 0;
    // Black at alpha over r, blended.
    virtual void fillBlack(const PixelRect& r, uint8_t alpha) = 0;
    // r opaque black, as clear() leaves it (within the clip).
    virtual void clearRect(const PixelRect& r) { fillBlack(r, 255); }
    // Quads of one texture and blend mode, in order.
    virtual void drawQuads(TextureId t, Blend blend, const Quad* quads, size_t count) = 0;
};

// Decoded pictures by file name (of the game's assets folder).
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // The pixels of file. Null with error set when it cannot be read or decoded.
    // With wait, a picture not decoded yet is decoded now. Without, one not
    // decoded yet gives null and notYet, and is decoded before anything decoded
    // ahead of drawing; a later call gets it.
    virtual PixelsPtr take(const std::string& file, bool wait, bool& notYet, std::string& error) = 0;
    // Pixels taken and not used this frame (it made its share of textures): given back for a later frame.
    virtual void giveBack(const std::string& file, PixelsPtr pixels) = 0;
    // No drawing will want the picture soon: decoded pixels of it may be dropped.
    virtual void setAside(const std::string& file) { (void)file; }
    // Decoded pixels not taken for more than idle frames may be let go (now: the engine's frame).
    virtual void forgetUntaken(uint64_t now, uint64_t idle) { (void)now, (void)idle; }
    // Of the decoded pixels waiting to be taken.
    virtual size_t bytesKept() const { return 0; }
};

// Labels' fonts and their text.
class TextSource {
public:
    virtual ~TextSource() = default;
    // The font a label names, as the backend finds it (a file, a face name); empty
    // when there is none (the backend warns once).
    virtual std::string resolveFont(const std::string& font, bool ttf) = 0;
    // White text whose alpha is the glyphs' coverage, lines broken at '\n' and,
    // when wrapWidth > 0, between words; null for empty text or a bad font.
    virtual PixelsPtr render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                             TextHAlign align) = 0;
    // The same for a frame that keeps its pace: a backend that lays text out
    // elsewhere may answer null with notYet, and has it for a later call.
    virtual PixelsPtr renderSoon(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                                 TextHAlign align, bool& notYet) {
        notYet = false;
        return render(font, pixelSize, text, wrapWidth, align);
    }
};

struct DrawStats {
    size_t quads = 0;         // quads drawn in the last frame (a radial bar's triangles count one each)
    size_t batches = 0;       // runs handed to drawQuads in the last frame
    int texturesMade = 0;     // picture textures made in the last frame
    int textsMade = 0;        // text textures made in the last frame
    size_t textures = 0;      // picture textures alive
    size_t texts = 0;         // text textures alive
    size_t textureBytes = 0;  // of the picture and text textures alive, at 4 bytes a pixel
    size_t waitingBytes = 0;  // of decoded pixels waiting for a texture, at the last sweep
    size_t redrawnPixels = 0;  // of the target, cleared and drawn again in the last frame (0: none)
    int missing = 0;          // pictures and texts the last frame would have left out
    bool held = false;        // the last frame showed the last whole frame again (or black) in its place
};

// The viewport of a design area shown whole in an output of w x h pixels.
PixelRect showAll(Size design, int w, int h);

// How an upright rectangle through m (local -> target pixels) can be drawn:
// fills q's shape, dst, src, angle and flips from its corners' rectangle
// (x, y, w, h) in local units and its source rectangle (u0, v0)-(u1, v1) of a
// texture of texW x texH texels.
void classify(Quad& q, const Affine& m, float x, float y, float w, float h, float u0, float v0, float u1, float v1,
              int texW, int texH);

class SceneWalker {
public:
    // What the textures alive and the decoded pixels waiting for one may take at
    // most, by default: eight times what the whole game ever holds at once. A
    // picture that would go past it is shown as the placeholder, with one warning.
    static constexpr size_t kPictureBudgetBytes = size_t{192} << 20;
    // Frames in a row the last whole frame stands in for one with pictures missing.
    static constexpr int kHoldFrames = 180;
    // The pixels one particle effect may cover in a frame, in viewports: the game's
    // largest covers a fifth; past it, its particles that do not fit are not drawn.
    static constexpr int kParticleScreens = 1;
    struct Options {
        bool smooth = true;           // textures filtered when scaled
        bool waitForPictures = true;  // screenshots: every picture waited for; the window keeps its pace
        size_t pictureBudgetBytes = kPictureBudgetBytes;
        // The target keeps its pixels from frame to frame (a software renderer's
        // surface): a frame not drawn always redraws only the pixels of what
        // changed since the last (see draw).
        bool onlyWhatChanged = false;
    };
    SceneWalker(DrawTarget& target, PictureSource& pictures, TextSource& text, Options o);
    ~SceneWalker();  // frees every texture it made
    SceneWalker(const SceneWalker&) = delete;
    SceneWalker& operator=(const SceneWalker&) = delete;

    // Clears the whole target to black and draws the director's visible scene
    // into viewport, the design area shown whole; true. Unless always, a frame
    // that would draw what the last one drew, with the same textures, is not
    // drawn: false (the target still shows it).
    // With onlyWhatChanged, a frame not drawn always, of the same scene into the
    // same viewport as the last, clears and redraws only the boxes of what moved,
    // faded, changed picture, came or went (merged, clipped to what they draw in),
    // with the quads that touch them; the pixels are those a whole frame gives.
    // A transition, a new scene, a new viewport draw whole.
    bool draw(const Director& d, const PixelRect& viewport, bool always = true);
    // The target no longer shows the last frame (it was drawn elsewhere, a
    // screenshot): the next is drawn whole.
    void forgetShown();
    // The frame with every picture in it, waited for (a screenshot through the
    // walker that draws the window); the frame shown is not changed by it.
    void drawWhole(const Director& d, const PixelRect& viewport);
    const DrawStats& stats() const;

private:
    // Its textures, the display lists it compares frame to frame and the walk's
    // own stack: the walker's own (src/walker.h).
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace eng::draw
