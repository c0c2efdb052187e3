/*
 * Holds PNG bytes by file name and turns them into RGBA pixels, on the page's thread or in Web
 * Workers. keep queues a file, decodeAhead works through the queue within a memory limit, and
 * finished pixels wait in ahead_ until take moves them out. When nothing is ready, take asks a
 * worker and reports notYet, or decodes on the spot. Worker answers come in through answered and
 * received, and checkWorkers gives up on those that stay away too long. The byte counters must
 * follow each change to ahead_ and calls_, since the limit is judged by them.
 */
#include "pictures.h"

#include "page.h"

#include <engine/services.h>
#include <engine_draw/drawing.h>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace eng::web {

bool decodePicture(const std::string& bytes, Pixels& out, std::string& error) {
    // The engine's rule first, with its words, as in every backend.
    if (Size size; !checkPicture(bytes, size, error)) return false;
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!px) {
        error = "bad image data";  // (the same words in the window)
        return false;
    }
    out.w = w;
    out.h = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    return true;
}

void PictureStore::keep(const std::string& file, std::string bytes) {
    bytes_[file] = std::move(bytes);
    // A file kept twice while pending is queued once, and one whose pixels already wait is not
    // queued. pending_ has the last word: take removes a name there and leaves its queue entry
    // behind.
    if (!ahead_.count(file) && pending_.insert(file).second) toDecode_.push_back(file);
}

void PictureStore::setScreen(float width, float height) {
    // Room for two screens of RGBA: 1024 by 768 gives 2 * 1024 * 768 * 4 = 6291456 bytes. Negative
    // sides count as 0, as converting them to size_t would be undefined.
    aheadLimit_ = 2u * static_cast<size_t>(std::max(0.f, width)) * static_cast<size_t>(std::max(0.f, height)) * 4u;
}

void PictureStore::decodeAhead(double startMs, double budgetMs, uint64_t now) {
    now_ = now;
    checkWorkers();
    if (workersUp()) {
        while (!toDecode_.empty()) {
            const std::string file = toDecode_.front();
            auto b = bytes_.find(file);
            // Drops entries that take has dealt with since they were queued, and files a worker
            // already has.
            if (!pending_.count(file) || b == bytes_.end() || calls_.count(file)) {
                toDecode_.pop_front();
                continue;
            }
            uint32_t w = 0, h = 0;
            const size_t expected = draw::pngHeader(b->second, w, h) ? size_t(w) * size_t(h) * 4u : 0;
            const size_t waiting = aheadBytes_ + callsAheadBytes_;
            // Pixels waiting and those still with workers count together. With a limit of 6291456
            // and 4194304 waiting, a 1024 by 1024 picture (4194304 more) has to wait; with nothing
            // waiting it goes whatever its size.
            if (waiting > 0 && waiting + expected > aheadLimit_) return;  // room again once one is taken
            const int worker = idleWorker(true);
            // The file is still at the front of the queue here, so a later call starts with it
            // again.
            if (worker < 0 || !mayHand(b->second.size())) return;
            toDecode_.pop_front();
            pending_.erase(file);
            ask(worker, file, true);
        }
        return;
    }
    // The budget is looked at between pictures, so a single long decode can overrun it.
    while (!toDecode_.empty() && pw_now() - startMs < budgetMs) {
        const std::string file = toDecode_.front();
        auto b = bytes_.find(file);
        if (!pending_.count(file) || b == bytes_.end()) {
            toDecode_.pop_front();
            continue;
        }
        uint32_t w = 0, h = 0;
        const size_t expected = draw::pngHeader(b->second, w, h) ? size_t(w) * size_t(h) * 4u : 0;
        // Always one, however large, when nothing else waits.
        if (aheadBytes_ > 0 && aheadBytes_ + expected > aheadLimit_) return;  // room again once one is taken
        toDecode_.pop_front();
        pending_.erase(file);
        Ahead a;
        std::string error;
        // A failure is passed over silently; the bytes stay, so take decodes them again and
        // reports the error.
        if (!decodePicture(b->second, a.pixels, error)) continue;
        a.since = now;
        aheadBytes_ += a.pixels.rgba.size();
        ahead_.emplace(file, std::move(a));
    }
}

void PictureStore::setAside(const std::string& file) {
    auto it = ahead_.find(file);
    // Pixels a drawing asked for stay. Others can go, since their bytes are still kept and can be
    // decoded again.
    if (it == ahead_.end() || it->second.wanted) return;
    aheadBytes_ -= it->second.pixels.rgba.size();
    ahead_.erase(it);
}

void PictureStore::forgetUntaken(uint64_t now, uint64_t idle) {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        // Without this, a since later than now would wrap the unsigned subtraction below to a huge
        // age and drop the pixels at once.
        if (it->second.since > now) it->second.since = now;  // a new engine counts from 0
        if (now - it->second.since > idle) {
            aheadBytes_ -= it->second.pixels.rgba.size();
            it = ahead_.erase(it);
        } else {
            ++it;
        }
    }
}

const std::string* PictureStore::bytes(const std::string& file, std::string& error) {
    auto it = bytes_.find(file);
    if (it == bytes_.end()) {
        std::string b;
        if (!assets().readFile(file, b)) {
            error = "cannot read the file";
            return nullptr;
        }
        it = bytes_.emplace(file, std::move(b)).first;
    }
    return &it->second;
}

// Returns true with the pixels moved into out. False with notYet set means a worker has the file
// or will get it, so the caller tries again later; false without it is a failure told in error.
// With wait set, or after a worker failed on this file, whatever is not ready is decoded here.
bool PictureStore::take(const std::string& file, bool wait, Pixels& out, bool& notYet, std::string& error) {
    notYet = false;
    pending_.erase(file);  // wanted now: decoding it ahead is too late
    if (auto it = ahead_.find(file); it != ahead_.end()) {
        aheadBytes_ -= it->second.pixels.rgba.size();
        out = std::move(it->second.pixels);
        ahead_.erase(it);
        ++takenAhead_;
        return true;
    }
    if (!wait && !workerFailed_.count(file)) {
        if (calls_.count(file)) {
            notYet = true;
            ++waitedFor_;
            return false;
        }
        const int worker = idleWorker(false);
        if (worker >= 0 && bytes(file, error)) {
            // bytes has just put the file into bytes_, so this lookup finds it rather than adding
            // an empty entry.
            if (!mayHand(bytes_[file].size())) {  // handed over in a later frame; the drawing waits meanwhile
                notYet = true;
                ++waitedFor_;
                ++putOff_;
                return false;
            }
            ask(worker, file, false);
            notYet = true;
            ++waitedFor_;
            return false;
        }
        // The workers are on their way: asked of the first up (the frame shows the last whole one meanwhile).
        if (worker < 0 && workersStarting() && bytes(file, error)) {
            // The same file may be asked for again while the workers start, so it is listed once.
            if (std::find(untilUp_.begin(), untilUp_.end(), file) == untilUp_.end()) untilUp_.push_back(file);
            notYet = true;
            ++waitedFor_;
            return false;
        }
    }
    if (!wait) ++takenUndecoded_;  // in a drawing frame (a screenshot waits: it keeps no pace)
    const std::string* b = bytes(file, error);
    return b && decodePicture(*b, out, error);
}

// ---------------------------------------------------------------- workers
namespace {
// Goes with a worker call as its raw argument and is deleted by answered, so a call may have only
// one answer. The store pointer is bare: the store must outlive its open calls.
struct Asked {
    PictureStore* store;
    int worker;
    std::string file;                                // the picture; empty: the first call, or another
    std::function<void(const char*, int)> done;      // another call's
    std::string payload;                             // another call's bytes, kept until answered
};
constexpr int kCallsAheadPerWorker = 2;   // decoding ahead keeps each worker this busy at most
}  // namespace

// False means no worker is up: nothing was sent and done will never run. The busy count raised
// here is lowered in answered.
bool PictureStore::callWorker(const char* function, std::string payload, std::function<void(const char*, int)> done) {
    const int worker = idleWorker(false);
    if (worker < 0) return false;
    ++workers_[static_cast<size_t>(worker)].busy;
    auto* a = new Asked{this, worker, std::string(), std::move(done), std::move(payload)};
    emscripten_call_worker(workers_[static_cast<size_t>(worker)].handle, function, a->payload.data(),
                           static_cast<int>(a->payload.size()), answered, a);
    return true;
}

void PictureStore::startWorkers(const std::string& url, int count) {
    if (!workers_.empty() || count <= 0 || !pw_workers_given()) return;
    for (int i = 0; i < count; ++i) {
        Worker w;
        w.started = pw_now();
        w.handle = emscripten_create_worker(url.c_str());
        // Open calls name their worker by its index here, so entries must keep their places; a
        // dead worker is marked, not removed.
        workers_.push_back(w);
        // A first call with nothing to decode: the worker is up once it answers.
        emscripten_call_worker(w.handle, "pw_decode_picture", nullptr, 0, answered, new Asked{this, i, {}, {}, {}});
    }
}

bool PictureStore::workersStarting() const {
    return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.up && !w.dead; });
}

bool PictureStore::workersUp() const {
    return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.up && !w.dead; });
}

// The least busy worker that is up, the first among equals, or -1. Decoding ahead passes over
// workers at their limit, while a drawing's request is taken however busy they are.
int PictureStore::idleWorker(bool ahead) const {
    int best = -1;
    for (int i = 0; i < static_cast<int>(workers_.size()); ++i) {
        const Worker& w = workers_[static_cast<size_t>(i)];
        if (!w.up || w.dead || (ahead && w.busy >= kCallsAheadPerWorker)) continue;
        if (best < 0 || w.busy < workers_[static_cast<size_t>(best)].busy) best = i;
    }
    return best;
}

// The first hand-over passes whatever its size, or a picture above the byte allowance would never
// go. Later ones must fit both the count and the bytes.
bool PictureStore::mayHand(size_t bytes) const {
    if (handedCalls_ == 0) return true;
    return handedCalls_ < kHandOffsPerFrame && handedBytes_ + bytes <= kHandOffBytesPerFrame;
}

void PictureStore::ask(int worker, const std::string& file, bool ahead) {
    // The file must already be in bytes_; otherwise this would add an empty entry and send nothing
    // to decode.
    const std::string& b = bytes_[file];
    ++handedCalls_;
    handedBytes_ += b.size();
    uint32_t w = 0, h = 0;
    const size_t expected = draw::pngHeader(b, w, h) ? size_t(w) * size_t(h) * 4u : 0;
    // expected is stored with the call so that exactly the amount added to callsAheadBytes_ comes
    // off again, whether the call is answered or given up.
    calls_[file] = {worker, ahead, expected, pw_now()};
    if (ahead) callsAheadBytes_ += expected;
    ++workers_[static_cast<size_t>(worker)].busy;
    // The call copies the bytes into a message of its own.
    emscripten_call_worker(workers_[static_cast<size_t>(worker)].handle, "pw_decode_picture",
                           const_cast<char*>(b.data()), static_cast<int>(b.size()), answered,
                           new Asked{this, worker, file, {}, {}});
}

void PictureStore::answered(char* data, int size, void* arg) {
    std::unique_ptr<Asked> a(static_cast<Asked*>(arg));
    Worker& w = a->store->workers_[static_cast<size_t>(a->worker)];
    // Tested before the file name, because calls from callWorker have an empty one too.
    if (a->done) {
        w.busy = std::max(0, w.busy - 1);
        a->done(data, size);
        return;
    }
    if (a->file.empty()) {
        // A worker given up on stays dead even if its first answer comes late.
        if (w.dead) return;
        w.up = true;
        PictureStore& store = *a->store;
        // The list is emptied before asking. All its files go to this worker at once, without
        // consulting mayHand.
        for (const std::string& file : std::exchange(store.untilUp_, {}))
            if (!store.calls_.count(file) && !store.ahead_.count(file)) store.ask(a->worker, file, false);
        return;
    }
    a->store->received(a->worker, a->file, data, size);
}

void PictureStore::received(int worker, const std::string& file, const char* data, int size) {
    Worker& w = workers_[static_cast<size_t>(worker)];
    // Lowered before the check for a late answer, since the worker is done with the call either
    // way.
    w.busy = std::max(0, w.busy - 1);
    auto c = calls_.find(file);
    if (c == calls_.end() || c->second.worker != worker) return;  // given up on: decoded here since
    if (c->second.ahead) callsAheadBytes_ -= c->second.expected;
    const bool wanted = !c->second.ahead;
    calls_.erase(c);
    // An answer is three 32-bit numbers (1 for success, width, height) and then the RGBA bytes. A
    // 2 by 3 picture must be 12 + 2 * 3 * 4 = 36 bytes long; any other length counts as a failure.
    int32_t head[3] = {0, 0, 0};
    if (data && size >= 12) std::memcpy(head, data, sizeof head);
    const size_t pixels = head[0] == 1 && head[1] > 0 && head[2] > 0 ? size_t(head[1]) * size_t(head[2]) * 4u : 0;
    if (!pixels || static_cast<size_t>(size) != 12 + pixels) {
        workerFailed_.insert(file);  // the drawing decodes it here and says why
        return;
    }
    if (ahead_.count(file)) return;
    Ahead a;
    a.pixels.w = head[1];
    a.pixels.h = head[2];
    a.pixels.rgba.assign(reinterpret_cast<const uint8_t*>(data) + 12, reinterpret_cast<const uint8_t*>(data) + size);
    a.since = now_;
    a.wanted = wanted;
    aheadBytes_ += a.pixels.rgba.size();
    ahead_.emplace(file, std::move(a));
    ++decodedByWorkers_;
}

void PictureStore::checkWorkers() {
    const double now = pw_now();
    for (Worker& w : workers_)
        if (!w.up && !w.dead && now - w.started > kUnansweredMs) {
            w.dead = true;  // never came up (its script could not be loaded, say)
            pw_warn("webgl: a picture decoder did not start: the page decodes its pictures itself");
        }
    if (!workersUp() && !workersStarting()) untilUp_.clear();  // taken here, then
    for (auto it = calls_.begin(); it != calls_.end();) {
        // One overdue call marks its worker dead, so idleWorker no longer picks it; its other
        // calls stay until they are overdue themselves.
        if (now - it->second.since < kUnansweredMs) {
            ++it;
            continue;
        }
        Worker& w = workers_[static_cast<size_t>(it->second.worker)];
        if (!w.dead) {
            w.dead = true;
            pw_warn("webgl: a picture decoder stopped answering: the page decodes its pictures itself");
        }
        // Work ahead returns to the front of the queue. A drawing's request is just forgotten: the
        // next take asks another worker or decodes here.
        if (it->second.ahead) {
            callsAheadBytes_ -= it->second.expected;
            if (pending_.insert(it->first).second) toDecode_.push_front(it->first);
        }
        it = calls_.erase(it);
    }
}

size_t PictureStore::bytesKept() const {
    size_t n = 0;
    for (const auto& [file, b] : bytes_) n += b.size();
    return n;
}

namespace {

// Accepts each picture without decoding it and leaves size as the caller set it, so damaged image
// data shows up in take, not here.
class Decoder : public PictureDecoder {
public:
    explicit Decoder(std::shared_ptr<PictureStore> s) : store_(std::move(s)) {}
    bool decode(const std::string& file, const std::string& bytes, Size& size, std::string& error) override {
        // A PNG the engine checked, sized from its header: decoded later (ahead, or when drawn).
        (void)size;
        (void)error;
        store_->keep(file, bytes);
        return true;
    }

private:
    std::shared_ptr<PictureStore> store_;
};

}  // namespace

std::unique_ptr<PictureDecoder> pictureDecoder(std::shared_ptr<PictureStore> store) {
    return std::make_unique<Decoder>(std::move(store));
}

}  // namespace eng::web
