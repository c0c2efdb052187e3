#include "pictures.h"

#include "engine_sdl/desktop.h"

#include <engine/platform.h>
#include <engine/services.h>

#include <SDL_image.h>

#include <chrono>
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
    // Kept as decoded: a GPU takes most formats as they are; the software renderer converts on upload.
    return raw;
}

SurfacePtr placeholderPicture() {
    constexpr int kSide = 16, kCell = 4;
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return nullptr;
    const Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    const Uint32 grey = SDL_MapRGBA(s->format, 48, 48, 48, 255);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kSide; ++x) row[x] = ((x / kCell + y / kCell) % 2) ? grey : magenta;
    }
    return s;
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

void PictureStore::keep(const std::string& key, SurfacePtr pixels) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pixels) pending_[key] = std::move(pixels);
}

void PictureStore::decodeLater(const std::string& key, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.count(key) || running_.count(key)) return;
    running_[key] = std::async(std::launch::async, [bytes = std::move(bytes)] {
        Decoded d;
        d.pixels = decodePicture(bytes, d.error);
        return d;
    });
}

SurfacePtr PictureStore::take(const std::string& key, const std::string& path, std::string& error, bool wait,
                              bool& notYet) {
    notYet = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (auto it = pending_.find(key); it != pending_.end()) {
            SurfacePtr s = std::move(it->second);
            pending_.erase(it);
            return s;
        }
        if (auto it = running_.find(key); it != running_.end()) {
            if (!wait && it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                notYet = true;
                return nullptr;
            }
            std::future<Decoded> f = std::move(it->second);
            running_.erase(it);
            lock.unlock();
            Decoded d = f.get();
            if (!d.pixels) error = d.error;
            return std::move(d.pixels);
        }
    }
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return decodePicture(bytes.str(), error);
}

size_t PictureStore::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size() + running_.size();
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
