// pictures.h - the page's pictures: sized from their header when the engine
// first names them, and decoded (stb_image) in the spare time of the frames that
// follow, in the order named, so that the frame that first shows one finds it
// ready; a picture drawn before its turn is decoded when it is drawn. The page
// has one thread: decoding ahead takes a few milliseconds of a frame at most
// (however large, one picture at a time) and holds at most two full screens of
// pixels not taken yet. The decoded pixels go to the texture; the file's bytes
// stay, so a texture freed and wanted again is decoded again.
#pragma once

#include <engine/platform.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng::web {

constexpr int kMaxPictureSide = 8192;  // as headless

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // top row first, straight (not premultiplied) alpha
};

class PictureStore {
public:
    // The file's bytes, and its place in the order of decoding ahead.
    void keep(const std::string& file, std::string bytes);
    // The pixels decoded ahead, or decoded now (as kept, or read from the
    // assets); false with error when it breaks the engine's picture rule or its
    // image data does not decode.
    bool take(const std::string& file, Pixels& out, std::string& error);
    // The file's bytes, as kept or read from the assets now; null with error when unreadable.
    const std::string* bytes(const std::string& file, std::string& error);
    size_t bytesKept() const;

    // The screen the pictures are for (the game's design size): two of it, 4 bytes
    // a pixel, may wait decoded ahead. Until it is known, one picture at a time.
    void setScreen(float width, float height);
    // Decodes pictures named and not taken, in the order named, while less than
    // budgetMs have gone since startMs (a picture under way is finished) and they
    // fit; now is the engine's frame. A picture that fails is left for its
    // drawing, which warns.
    void decodeAhead(double startMs, double budgetMs, uint64_t now);
    // No drawing will want the picture soon: pixels decoded ahead of it are dropped.
    void setAside(const std::string& file);
    // Pixels decoded ahead and not taken for more than idle frames are dropped.
    void forgetUntaken(uint64_t now, uint64_t idle);
    size_t aheadBytes() const { return aheadBytes_; }  // decoded ahead, not taken
    // Pictures taken so far: decoded ahead, and decoded only when taken.
    long takenAhead() const { return takenAhead_; }
    long takenUndecoded() const { return takenUndecoded_; }

private:
    struct Ahead {
        Pixels pixels;
        uint64_t since = 0;
    };
    std::unordered_map<std::string, std::string> bytes_;
    std::deque<std::string> toDecode_;        // in the order named
    std::unordered_set<std::string> pending_;  // of toDecode_, those neither taken nor decoded since
    std::unordered_map<std::string, Ahead> ahead_;
    size_t aheadBytes_ = 0, aheadLimit_ = 0;
    long takenAhead_ = 0, takenUndecoded_ = 0;
};

// Decodes bytes into pixels; false with error.
bool decodePicture(const std::string& bytes, Pixels& out, std::string& error);

// Keeps the bytes of the pictures the engine's check passed, to decode them later.
std::unique_ptr<PictureDecoder> pictureDecoder(std::shared_ptr<PictureStore> store);

}  // namespace eng::web
