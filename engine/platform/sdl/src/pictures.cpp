#include "pictures.h"

#include "engine_sdl/desktop.h"

#include <engine/director.h>
#include <engine/platform.h>
#include <engine/services.h>

#include <SDL_image.h>

#include <algorithm>

#include <atomic>
#include <cstdint>

namespace eng::sdl {

namespace {
// Atomic because workers read it while another thread may set it. Pictures decoded earlier keep
// the format they have.
std::atomic<Uint32> g_preferredFormat{SDL_PIXELFORMAT_RGBA32};
}

namespace {
// The bounds a picture must keep, told from its header when it is a PNG: a file
// that claims too much is refused before a byte of it is inflated.
bool outOfBounds(uint32_t w, uint32_t h, std::string& error) {
    // A side of 0 is refused too; 8192 itself is still allowed.
    if (w > 0 && h > 0 && w <= uint32_t(kMaxPictureSide) && h <= uint32_t(kMaxPictureSide)) return false;
    error = "picture of " + std::to_string(w) + " x " + std::to_string(h) + " is out of bounds (at most " +
            std::to_string(kMaxPictureSide) + " on a side)";
    return true;
}
}  // namespace

SurfacePtr decodePicture(const std::string& bytes, std::string& error) {
    // The engine's rule first, as for every backend: SDL_image would take any format.
    if (Size size; !checkPicture(bytes, size, error)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (!raw) {
        error = "bad image data";  // (the same words on the page)
        return nullptr;
    }
    if (outOfBounds(static_cast<uint32_t>(std::max(0, raw->w)), static_cast<uint32_t>(std::max(0, raw->h)), error))
        return nullptr;
    // Pictures are made 32-bit here, on a worker, rather than when their texture is
    // made, on the game thread: in the byte order the renderer copies as it is (the
    // GL driver R, G, B, A; SDL's software renderer its target's B, G, R, A), about
    // five times faster than swapping the channels then.
    const Uint32 want = g_preferredFormat.load();
    const bool hasAlpha = raw->format->Amask != 0 || raw->format->palette;
    SurfacePtr out = raw->format->format == want ? std::move(raw) : SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), want, 0));
    if (!out) {
        error = std::string("cannot convert the picture: ") + SDL_GetError();
        return nullptr;
    }
    // A picture without a see-through pixel is marked so (its blend mode none): it
    // can be drawn without blending, which is much cheaper on the CPU.
    bool opaque = true;
    if (hasAlpha) {
        const int alphaByte = SDL_BYTEORDER == SDL_LIL_ENDIAN ? out->format->Ashift / 8 : 3 - out->format->Ashift / 8;
        for (int y = 0; y < out->h && opaque; ++y) {
            const Uint8* row = static_cast<const Uint8*>(out->pixels) + static_cast<size_t>(y) * static_cast<size_t>(out->pitch);
            for (int x = 0; x < out->w; ++x)
                if (row[4 * x + alphaByte] != 255) {
                    opaque = false;
                    break;
                }
        }
    }
    SDL_SetSurfaceBlendMode(out.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return out;
}

void preferPixelFormat(Uint32 format) { g_preferredFormat.store(format); }

// The parameter is empty once moved, so everything below reads the member surface.
SurfacePixels::SurfacePixels(SurfacePtr s) : surface(std::move(s)) {
    width = surface->w;
    height = surface->h;
    stride = surface->pitch;
    format = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? draw::PixelFormat::BGRA : draw::PixelFormat::RGBA;
    data = static_cast<const uint8_t*>(surface->pixels);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // Opacity is not scanned for again: it is read back from the blend mode decodePicture set. If
    // that cannot be read, the picture counts as see-through.
    opaque = SDL_GetSurfaceBlendMode(surface.get(), &blend) == 0 && blend == SDL_BLENDMODE_NONE;
}

draw::PixelsPtr toPixels(SurfacePtr s) {
    if (!s) return nullptr;
    return std::make_unique<SurfacePixels>(std::move(s));
}

std::shared_ptr<PictureStore> PictureStore::shared() {
    // A weak pointer, so this static does not keep the store and its threads alive. After the last
    // holder lets go, the next call makes a new, empty store.
    static std::weak_ptr<PictureStore> current;
    auto s = current.lock();
    if (!s) {
        s = std::make_shared<PictureStore>();
        current = s;
    }
    return s;
}

PictureStore::~PictureStore() {
    {
        // Set under the lock, so that a worker between its check of stopping_ and its wait cannot
        // miss the wake-up and leave join() hanging.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// The bytes are cleared because these pixels came without their file; setAside() then leaves the
// entry alone, as it would have nothing to decode again.
void PictureStore::keep(const std::string& key, SurfacePtr pixels) {
    if (!pixels) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& e = entries_[key];
    e.state = State::Done;
    e.wanted = false;
    e.bytes.clear();
    e.pixels = std::move(pixels);
    e.error.clear();
    e.doneSeen = 0;
}

void PictureStore::decode(Entry& e, std::string bytes, const std::string& path) {
    // Read again (a picture let go): with the checks of the first read, never blocking
    // a worker on a FIFO nor reading a huge file whole.
    if (std::string why; bytes.empty() && !readRegularFile(path, bytes, why)) {
        e.error = why.empty() ? "cannot read " + path : why;
        return;
    }
    e.pixels = decodePicture(bytes, e.error);
}

void PictureStore::enqueue(const std::string& key, Entry e) {
    const bool wanted = e.wanted;
    entries_[key] = std::move(e);
    (wanted ? wanted_ : ahead_).push_back(key);
    // The first job starts the threads; they block on mutex_ until the caller releases it.
    if (workers_.empty())
        for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
    queued_.notify_all();
}

// The key may still stand in ahead_ as well; stillAhead() skips it there because wanted is now
// true. A picture set aside becomes Queued again and is decoded from the bytes it kept.
void PictureStore::want(const std::string& key, Entry& e) {
    if (e.wanted) return;
    e.wanted = true;
    e.state = State::Queued;
    wanted_.push_back(key);
    queued_.notify_all();
}

void PictureStore::decodeLater(const std::string& key, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A key already held is left as it is in any state, so naming a picture twice does not decode
    // it twice.
    if (entries_.count(key)) return;
    Entry e;
    int w = 0, h = 0;
    // A picture of 1024 x 512 is expected to take 2,097,152 bytes. When no size is known, expected
    // stays 0.
    if (pngHeaderSize(bytes, w, h)) e.expected = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    e.bytes = std::move(bytes);
    enqueue(key, std::move(e));
}

// A running decode has no pixels yet and counts by its expected size; queued entries and those set
// aside add nothing.
size_t PictureStore::aheadBytes() const {
    size_t n = 0;
    for (const auto& [key, e] : entries_) {
        if (e.state == State::Running) n += e.expected;
        else if (e.pixels) n += static_cast<size_t>(e.pixels->pitch) * static_cast<size_t>(e.pixels->h);
    }
    return n;
}

// What is asked for always starts; what is decoded ahead while it fits (and always
// one, however large, when nothing else is held).
void PictureStore::setScreen(Size design) {
    // For a design of 1280 x 720 this is 2 x 1280 x 720 x 4 = 7,372,800 bytes.
    const size_t limit = 2u * static_cast<size_t>(design.width) * static_cast<size_t>(design.height) * 4u;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (limit == aheadLimit_) return;
        aheadLimit_ = limit;
    }
    queued_.notify_all();  // perhaps room for more now
}

size_t PictureStore::aheadLimit() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aheadLimit_;
}

// With a limit of 7,372,800 and 5,000,000 bytes held, a picture of 3,000,000 waits until no more
// than 4,372,800 are held. When nothing is held the limit does not matter, so a limit of 0 still
// lets one picture through at a time.
bool PictureStore::startable(const Entry& e, size_t ahead) const {
    // (never one the drawing's budget would refuse)
    return e.state == State::Queued &&
           (e.wanted || (e.expected <= draw::SceneWalker::kPictureBudgetBytes && (ahead == 0 || ahead + e.expected <= aheadLimit_)));
}

// Wanted keys go first. One whose entry take() has erased meanwhile, or that is no longer Queued,
// is dropped on the way.
bool PictureStore::nextJob(std::string& key) {
    while (!wanted_.empty()) {
        key = std::move(wanted_.front());
        wanted_.pop_front();
        auto it = entries_.find(key);
        if (it != entries_.end() && it->second.state == State::Queued) return true;
    }
    while (!ahead_.empty() && !stillAhead(ahead_.front())) ahead_.pop_front();
    // Only the front is tried: a large picture that does not fit holds back smaller ones behind
    // it, which keeps the order.
    if (ahead_.empty() || !startable(*stillAhead(ahead_.front()), aheadBytes())) return false;  // waits for room
    key = std::move(ahead_.front());
    ahead_.pop_front();
    return true;
}

const PictureStore::Entry* PictureStore::stillAhead(const std::string& key) const {
    auto it = entries_.find(key);
    return it != entries_.end() && it->second.state == State::Queued && !it->second.wanted ? &it->second : nullptr;
}

void PictureStore::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stopping_) {
            SDL_TLSCleanup();  // a failed decode left SDL's error text in this thread, which SDL did not start
            return;
        }
        std::string key;
        if (!nextJob(key)) {
            // The wait releases the mutex. After waking, the loop checks stopping_ and the queues
            // afresh, so waking for nothing does no harm.
            queued_.wait(lock);
            continue;
        }
        Entry& e = entries_[key];
        e.state = State::Running;
        // Copied, not moved: the entry keeps the file's bytes so that setAside() can drop the
        // pixels and have them decoded again.
        std::string bytes = e.bytes;
        const std::string path = e.path;
        lock.unlock();
        // The result goes into an entry of this thread's own, since the shared one may not be
        // touched without the lock.
        Entry done;
        decode(done, std::move(bytes), path);
        lock.lock();
        // Only take() removes a running entry, and it waits for it first.
        Entry& after = entries_[key];
        after.pixels = std::move(done.pixels);
        after.error = std::move(done.error);
        after.state = State::Done;
        after.wanted = false;
        finished_.notify_all();
    }
}

SurfacePtr PictureStore::take(const std::string& key, const std::string& path, std::string& error, bool wait,
                              bool& notYet) {
    notYet = false;
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (!wait) {
            Entry e;
            e.path = path;
            e.wanted = true;
            enqueue(key, std::move(e));
            notYet = true;
            return nullptr;
        }
        // A caller that waits for an unknown key decodes it on its own thread, and the store keeps
        // no entry for it.
        lock.unlock();
        Entry now;
        decode(now, {}, path);
        if (!now.pixels) error = now.error;
        return std::move(now.pixels);
    }
    if (it->second.state != State::Done && !wait) {
        // A running decode is left alone: want() would set it back to Queued, and it would be
        // decoded twice.
        if (it->second.state != State::Running) want(key, it->second);
        notYet = true;
        return nullptr;
    }
    if (it->second.state == State::Queued || it->second.state == State::SetAside) {
        // Asked for now: decoded here rather than after everything queued before it.
        Entry e = std::move(it->second);
        // Erased before the lock is released, so no worker can start the same picture; the key
        // left in a queue is skipped later.
        entries_.erase(it);
        lock.unlock();
        if (e.path.empty()) e.path = path;
        decode(e, std::move(e.bytes), e.path);
        if (!e.pixels) error = e.error;
        return std::move(e.pixels);
    }
    // The key is looked up again at each wake-up, because another caller may have taken and erased
    // the entry while the lock was released.
    finished_.wait(lock, [&] {
        it = entries_.find(key);
        return it == entries_.end() || it->second.state == State::Done;
    });
    if (it == entries_.end()) {
        error = "cannot read " + path;
        return nullptr;
    }
    SurfacePtr s = std::move(it->second.pixels);
    if (!s) error = it->second.error;
    entries_.erase(it);
    queued_.notify_all();  // room for the next picture decoded ahead
    return s;
}

void PictureStore::setAside(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(key);
    // Pixels without their file's bytes stay, as they could not be made again from the entry.
    if (it == entries_.end() || it->second.state != State::Done || !it->second.pixels || it->second.bytes.empty()) return;
    it->second.pixels.reset();
    it->second.state = State::SetAside;
    it->second.doneSeen = 0;
    queued_.notify_all();
}

void PictureStore::forgetUntaken(uint64_t now, uint64_t idle) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        Entry& e = it->second;
        // The first call that sees a picture decoded only starts its clock. Seen at frame 100 with
        // idle 60, it goes at frame 161. A doneSeen later than now is reset, or the unsigned
        // subtraction below would wrap and drop the picture at once.
        if (e.state == State::Done && (e.doneSeen == 0 || e.doneSeen > now)) e.doneSeen = now;  // (a new engine counts from 0)
        if (e.state == State::Done && now - e.doneSeen > idle) {
            it = entries_.erase(it);
            queued_.notify_all();
        } else {
            ++it;
        }
    }
}

size_t PictureStore::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [key, e] : entries_) n += e.state != State::SetAside;
    return n;
}

size_t PictureStore::decoding() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [key, e] : entries_) n += e.state == State::Running || (e.state == State::Queued && e.wanted);
    // Then what is decoded ahead, in order, as long as it fits.
    size_t ahead = aheadBytes();
    // Plays nextJob() forward without changing the queue: each picture that fits adds its expected
    // size, and the first that does not ends the count.
    for (const std::string& key : ahead_) {
        const Entry* e = stillAhead(key);
        if (!e) continue;
        if (!startable(*e, ahead)) break;
        ahead += e->expected;
        ++n;
    }
    return n;
}

size_t PictureStore::bytesKept() const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const auto& [key, e] : entries_)
        if (e.pixels) n += static_cast<size_t>(e.pixels->pitch) * static_cast<size_t>(e.pixels->h);
    return n;
}

bool pngHeaderSize(const std::string& b, int& w, int& h) {
    uint32_t uw = 0, uh = 0;
    std::string error;
    // Also false for a PNG out of bounds, so w and h are set only to values from 1 to 8192.
    if (!draw::pngHeader(b, uw, uh) || outOfBounds(uw, uh, error)) return false;
    w = int(uw);
    h = int(uh);
    return true;
}

// ---------------------------------------------------------------- the decoder
namespace {

class ImageDecoder : public PictureDecoder {
public:
    ImageDecoder() : store_(PictureStore::shared()) {}
    bool decode(const std::string& file, const std::string& bytes, Size& size, std::string& error) override {
        const std::string key = PictureStore::key(Engine::exists() ? assets().root() : std::string(), file);
        // A PNG the engine checked, sized from its header: the pixels can come later, off
        // the game thread (where the file is checked again as it is decoded).
        (void)size;
        (void)error;
        if (Engine::exists() && director().getView()) store_->setScreen(director().getWinSize());
        store_->decodeLater(key, bytes);
        return true;
    }

private:
    std::shared_ptr<PictureStore> store_;
};

}  // namespace

std::unique_ptr<PictureDecoder> pictureDecoder() { return std::make_unique<ImageDecoder>(); }

}  // namespace eng::sdl
