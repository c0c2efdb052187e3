#include "pictures.h"

#include "engine_sdl/desktop.h"

#include <engine/director.h>
#include <engine/platform.h>
#include <engine/services.h>

#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace eng::sdl {

SurfacePtr decodePicture(const std::string& bytes, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
    if (!raw) {
        error = std::string("not a picture: ") + IMG_GetError();
        return nullptr;
    }
    if (raw->w <= 0 || raw->h <= 0 || raw->w > kMaxPictureSide || raw->h > kMaxPictureSide) {
        error = "picture of " + std::to_string(raw->w) + " x " + std::to_string(raw->h) + " is out of bounds";
        return nullptr;
    }
    // 32-bit pictures are kept as decoded (bytes R, G, B, A). Others (RGB, palettes,
    // grey) would be converted when their texture is made, on the game thread; here,
    // on a worker, they become the same: the byte order the GL driver stores, which
    // it copies as it is (about five times faster than swapping the channels).
    const Uint32 f = raw->format->format;
    if (f == SDL_PIXELFORMAT_RGBA32 || f == SDL_PIXELFORMAT_ARGB8888) return raw;
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) error = std::string("cannot convert the picture: ") + SDL_GetError();
    return rgba;
}

SurfacePixels::SurfacePixels(SurfacePtr s) : surface(std::move(s)) {
    width = surface->w;
    height = surface->h;
    stride = surface->pitch;
    format = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ? draw::PixelFormat::BGRA : draw::PixelFormat::RGBA;
    data = static_cast<const uint8_t*>(surface->pixels);
}

draw::PixelsPtr toPixels(SurfacePtr s) {
    if (!s) return nullptr;
    return std::make_unique<SurfacePixels>(std::move(s));
}

std::shared_ptr<PictureStore> PictureStore::shared() {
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
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& t : workers_) t.join();
}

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
    if (bytes.empty()) {
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) {
            e.error = "cannot read " + path;
            return;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        bytes = ss.str();
    }
    e.pixels = decodePicture(bytes, e.error);
}

void PictureStore::enqueue(const std::string& key, Entry e) {
    const bool wanted = e.wanted;
    entries_[key] = std::move(e);
    (wanted ? wanted_ : ahead_).push_back(key);
    if (workers_.empty())
        for (int i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { work(); });
    queued_.notify_all();
}

void PictureStore::want(const std::string& key, Entry& e) {
    if (e.wanted) return;
    e.wanted = true;
    e.state = State::Queued;
    wanted_.push_back(key);
    queued_.notify_all();
}

void PictureStore::decodeLater(const std::string& key, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.count(key)) return;
    Entry e;
    int w = 0, h = 0;
    if (pngHeaderSize(bytes, w, h)) e.expected = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    e.bytes = std::move(bytes);
    enqueue(key, std::move(e));
}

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

bool PictureStore::startable(const Entry& e, size_t ahead) const {
    return e.state == State::Queued && (e.wanted || ahead == 0 || ahead + e.expected <= aheadLimit_);
}

bool PictureStore::nextJob(std::string& key) {
    while (!wanted_.empty()) {
        key = std::move(wanted_.front());
        wanted_.pop_front();
        auto it = entries_.find(key);
        if (it != entries_.end() && it->second.state == State::Queued) return true;
    }
    while (!ahead_.empty() && !stillAhead(ahead_.front())) ahead_.pop_front();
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
            queued_.wait(lock);
            continue;
        }
        Entry& e = entries_[key];
        e.state = State::Running;
        std::string bytes = e.bytes;
        const std::string path = e.path;
        lock.unlock();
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
        lock.unlock();
        Entry now;
        decode(now, {}, path);
        if (!now.pixels) error = now.error;
        return std::move(now.pixels);
    }
    if (it->second.state != State::Done && !wait) {
        if (it->second.state != State::Running) want(key, it->second);
        notYet = true;
        return nullptr;
    }
    if (it->second.state == State::Queued || it->second.state == State::SetAside) {
        // Asked for now: decoded here rather than after everything queued before it.
        Entry e = std::move(it->second);
        entries_.erase(it);
        lock.unlock();
        if (e.path.empty()) e.path = path;
        decode(e, std::move(e.bytes), e.path);
        if (!e.pixels) error = e.error;
        return std::move(e.pixels);
    }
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
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || b.compare(0, 8, reinterpret_cast<const char*>(kSignature), 8) != 0 || b.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
               uint32_t(uint8_t(b[at + 3]));
    };
    const uint32_t uw = be32(16), uh = be32(20);
    if (uw == 0 || uh == 0 || uw > uint32_t(kMaxPictureSide) || uh > uint32_t(kMaxPictureSide)) return false;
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
        // A PNG tells its size in its header: the pixels can come later, off the game thread.
        if (int w = 0, h = 0; pngHeaderSize(bytes, w, h)) {
            size = {static_cast<float>(w), static_cast<float>(h)};
            if (Engine::exists() && director().getView()) store_->setScreen(director().getWinSize());
            store_->decodeLater(key, bytes);
            return true;
        }
        SurfacePtr pixels = decodePicture(bytes, error);
        if (!pixels) return false;
        size = {static_cast<float>(pixels->w), static_cast<float>(pixels->h)};
        store_->keep(key, std::move(pixels));
        return true;
    }

private:
    std::shared_ptr<PictureStore> store_;
};

}  // namespace

std::unique_ptr<PictureDecoder> pictureDecoder() { return std::make_unique<ImageDecoder>(); }

}  // namespace eng::sdl
