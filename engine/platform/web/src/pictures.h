// pictures.h - the page's pictures: sized from their header when the engine
// first names them, and decoded (stb_image) before the frame that first shows
// them, in the order named. Once the first whole frame is up, decoding is the
// business of Web Workers with a decoder of their own (the same stb_image, so
// the same pixels): a frame asks and goes on, the drawing walk shows the last
// whole frame until they answer. Until the workers answer (or where a page has
// none, or one stops answering) the page's own thread decodes, ahead of the
// frames in their spare time (a few milliseconds of a frame, one picture at a
// time however large), or when drawn. At most two full screens of pixels wait
// decoded and not taken yet. The decoded pixels go to the texture; the file's
// bytes stay, so a texture freed and wanted again is decoded again.
#pragma once

#include <engine/platform.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng::web {

constexpr int kMaxPictureSide = 8192;   // as headless
constexpr double kUnansweredMs = 10000;  // a worker silent this long on a call is taken for lost
// Each picture handed to a worker is copied into a message of its own, on the page's thread:
// a frame hands over at most this many pictures and bytes (one, however large, when it has
// handed none yet); the rest wait for the next frames.
constexpr int kHandOffsPerFrame = 8;
constexpr size_t kHandOffBytesPerFrame = 512u * 1024u;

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
    // image data does not decode. Without wait, while workers decode: a picture
    // not decoded yet is asked of one (before anything decoded ahead) and false
    // with notYet.
    bool take(const std::string& file, bool wait, Pixels& out, bool& notYet, std::string& error);
    // The file's bytes, as kept or read from the assets now; null with error when unreadable.
    const std::string* bytes(const std::string& file, std::string& error);
    size_t bytesKept() const;

    // The screen the pictures are for (the game's design size): two of it, 4 bytes
    // a pixel, may wait decoded ahead. Until it is known, one picture at a time.
    void setScreen(float width, float height);
    // Decodes pictures named and not taken, in the order named, while they fit:
    // with workers up, hands them to the workers; else here, while less than
    // budgetMs have gone since startMs (a picture under way is finished). now is
    // the engine's frame. A picture that fails is left for its drawing, which warns.
    void decodeAhead(double startMs, double budgetMs, uint64_t now);
    // From now on, count Web Workers running the decoder at url decode; each is
    // used once it has answered a first call.
    void startWorkers(const std::string& url, int count);
    long decodedByWorkers() const { return decodedByWorkers_; }
    // Any other call of a worker function: the answer's bytes go to done (on
    // this thread, later). False when no worker is up to take it.
    bool callWorker(const char* function, std::string payload, std::function<void(const char*, int)> done);
    long waitedFor() const { return waitedFor_; }  // takes that found the picture still with a worker
    // A new animation frame: its hand-offs to the workers are counted from none.
    void beginFrame() { handedCalls_ = 0, handedBytes_ = 0; }
    long handOffsPutOff() const { return putOff_; }  // takes that waited for a later frame's hand-off
    // No drawing will want the picture soon: pixels decoded ahead of it are dropped
    // (not those a drawing asked for: another sprite of the same picture may be far
    // while this one waits for them, and dropping them would ask again every frame).
    void setAside(const std::string& file);
    // Pixels decoded ahead and not taken for more than idle frames are dropped.
    void forgetUntaken(uint64_t now, uint64_t idle);
    size_t aheadBytes() const { return aheadBytes_; }  // decoded ahead, not taken
    // Pictures taken so far: decoded ahead, and decoded only when a drawing frame took them.
    long takenAhead() const { return takenAhead_; }
    long takenUndecoded() const { return takenUndecoded_; }

private:
    struct Ahead {
        Pixels pixels;
        uint64_t since = 0;
        bool wanted = false;  // asked for by a drawing, not ahead of one: not set aside
    };
    std::unordered_map<std::string, std::string> bytes_;
    std::deque<std::string> toDecode_;        // in the order named
    std::unordered_set<std::string> pending_;  // of toDecode_, those neither taken nor decoded since
    std::unordered_map<std::string, Ahead> ahead_;
    size_t aheadBytes_ = 0, aheadLimit_ = 0;
    long takenAhead_ = 0, takenUndecoded_ = 0;

    // ---- workers
    struct Worker {
        int handle = 0;
        bool up = false;     // has answered
        bool dead = false;   // left a call unanswered too long: not asked again
        int busy = 0;        // calls not answered yet
        double started = 0;  // the page's clock
    };
    struct Call {
        int worker;
        bool ahead;          // decoded ahead of its drawing (counts against the limit), or wanted now
        size_t expected;     // bytes of pixels
        double since;        // when it was asked, the page's clock
    };
    static void answered(char* data, int size, void* arg);
    void received(int worker, const std::string& file, const char* data, int size);
    int idleWorker(bool ahead) const;  // an up worker to ask, or -1
    void ask(int worker, const std::string& file, bool ahead);
    void checkWorkers();                // one that stops answering: its pictures come back here
    bool workersUp() const;
    bool workersStarting() const;  // made, not answered yet, not given up on
    std::vector<Worker> workers_;
    std::unordered_map<std::string, Call> calls_;         // file -> its call, not answered yet
    std::unordered_set<std::string> workerFailed_;        // decoded here, to say why
    std::vector<std::string> untilUp_;                    // wanted while the workers were starting
    bool mayHand(size_t bytes) const;  // within this frame's hand-offs
    size_t callsAheadBytes_ = 0;
    int handedCalls_ = 0;
    size_t handedBytes_ = 0;
    long putOff_ = 0;
    uint64_t now_ = 0;
    long decodedByWorkers_ = 0, waitedFor_ = 0;
};

// Decodes bytes into pixels; false with error.
bool decodePicture(const std::string& bytes, Pixels& out, std::string& error);

// Keeps the bytes of the pictures the engine's check passed, to decode them later.
std::unique_ptr<PictureDecoder> pictureDecoder(std::shared_ptr<PictureStore> store);

}  // namespace eng::web
