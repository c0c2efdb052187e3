// pictures.h - decoded pictures, shared between the decoder that checks a file
// and the renderers that draw it, so that a file is read and decoded once.
#pragma once

#include <engine_draw/drawing.h>

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace eng::sdl {

// Pictures over this on a side are refused, as headless.
constexpr int kMaxPictureSide = 8192;

// Owning handle of a surface.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes a whole file into 32-bit pixels of the preferred format; a picture with
// no see-through pixel has its blend mode none. Null with error set when the
// bytes are not a picture SDL_image reads, or one too large.
SurfacePtr decodePicture(const std::string& bytes, std::string& error);
// The format pictures are decoded to from now on: SDL_PIXELFORMAT_RGBA32 (what GL
// drivers copy as is; the default) or SDL_PIXELFORMAT_ARGB8888 (SDL's software renderer).
void preferPixelFormat(Uint32 format);

// A surface's pixels as the shared drawing code sees them; the surface lives as
// long as they do. The surface must be RGBA32 or ARGB8888.
class SurfacePixels : public draw::Pixels {
public:
    explicit SurfacePixels(SurfacePtr s);
    SurfacePtr surface;
};
// Pixels in an SDL surface of their own, or null when s is null.
draw::PixelsPtr toPixels(SurfacePtr s);

// Pixels decoded ahead of drawing, keyed by assets folder and file name. A
// renderer takes them when it makes its texture; the store then forgets them, so
// the pixels live once, in the texture. Decoding runs on two worker threads of
// the store's own, so that building a scene of large pictures does not stall the
// frame that builds it (nor start a thread a picture): first what a renderer asks
// for, then, in the order named, pictures decoded ahead while the pixels nobody
// has taken yet fit in two full screens (a scene that names many large pictures
// does not hold them all decoded at once).
class PictureStore {
public:
    // The process's store, alive while a decoder or a renderer holds it.
    static std::shared_ptr<PictureStore> shared();
    static std::string key(const std::string& root, const std::string& file) { return root + '\n' + file; }
    // The screen the pictures are for (the game's design size): two of it, 4 bytes a
    // pixel, is what may wait decoded ahead. Until it is known, one picture at a time.
    void setScreen(Size design);
    size_t aheadLimit() const;

    PictureStore() = default;
    ~PictureStore();  // waits for the decodes under way; those not started are dropped
    PictureStore(const PictureStore&) = delete;
    PictureStore& operator=(const PictureStore&) = delete;

    void keep(const std::string& key, SurfacePtr pixels);
    // Decodes the bytes on a worker thread, ahead of the drawing that will ask for them.
    void decodeLater(const std::string& key, std::string bytes);
    // The pixels of key; null with error when unreadable. With wait, pixels not
    // decoded yet are decoded now (read from path when nothing was asked for
    // before). Without wait, pixels not decoded yet give null and notYet, and
    // are decoded on a worker before anything decoded ahead (read from path when
    // nothing was asked for before).
    SurfacePtr take(const std::string& key, const std::string& path, std::string& error, bool wait, bool& notYet);
    // A picture no renderer will want soon: its decoded pixels are dropped (the
    // file's bytes stay) and decoded again when it is taken.
    void setAside(const std::string& key);
    // Decoded pixels nobody has taken for more than idle frames (a picture a
    // scene named and never showed) are let go; taken later, they are decoded
    // again. now is the caller's frame count.
    void forgetUntaken(uint64_t now, uint64_t idle);

    size_t waiting() const;   // decoded, being decoded or to be, not taken yet (set aside: not)
    size_t decoding() const;  // decodes the workers have to do now
    size_t bytesKept() const; // of the decoded pixels not taken yet

private:
    enum class State { Queued, Running, Done, SetAside };
    struct Entry {
        State state = State::Queued;
        bool wanted = false;      // asked for by a renderer: decoded first, room or not
        std::string bytes, path;  // what to decode: the bytes (kept until taken), or the file when there are none
        size_t expected = 0;      // of its pixels, from the file's header (0: not known)
        SurfacePtr pixels;
        std::string error;
        uint64_t doneSeen = 0;    // the first forgetUntaken frame that saw it decoded (0: none yet)
    };
    static void decode(Entry& e, std::string bytes, const std::string& path);
    // With mutex_ held:
    void enqueue(const std::string& key, Entry e);
    void want(const std::string& key, Entry& e);
    size_t aheadBytes() const;  // decoded and not taken, or being decoded
    bool startable(const Entry& e, size_t ahead) const;
    bool nextJob(std::string& key);
    // The entry a key of ahead_ stands for while it is still to be decoded ahead
    // (null: taken, set aside or asked for since).
    const Entry* stillAhead(const std::string& key) const;
    void work();

    static constexpr int kWorkers = 2;
    mutable std::mutex mutex_;
    std::condition_variable queued_, finished_;
    std::unordered_map<std::string, Entry> entries_;
    std::deque<std::string> wanted_, ahead_;  // keys in the order asked for; stale ones are skipped
    std::vector<std::thread> workers_;  // started with the first decode asked for
    bool stopping_ = false;
    size_t aheadLimit_ = 0;
};

// Width and height from a PNG file's header, without decoding it; false when the
// bytes do not start like a PNG file.
bool pngHeaderSize(const std::string& bytes, int& w, int& h);

}  // namespace eng::sdl
