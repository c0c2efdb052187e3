#include "pictures.h"

#include "engine_sdl/desktop.h"

#include <engine/platform.h>
#include <engine/services.h>

#include <SDL_image.h>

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
    if (pixels) pending_[key] = std::move(pixels);
}

SurfacePtr PictureStore::take(const std::string& key, const std::string& path, std::string& error) {
    if (auto it = pending_.find(key); it != pending_.end()) {
        SurfacePtr s = std::move(it->second);
        pending_.erase(it);
        return s;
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

size_t PictureStore::waiting() const { return pending_.size(); }

// ---------------------------------------------------------------- the decoder
namespace {

class ImageDecoder : public PictureDecoder {
public:
    ImageDecoder() : store_(PictureStore::shared()) {}
    bool decode(const std::string& file, const std::string& bytes, Size& size, std::string& error) override {
        SurfacePtr pixels = decodePicture(bytes, error);
        if (!pixels) return false;
        size = {static_cast<float>(pixels->w), static_cast<float>(pixels->h)};
        store_->keep(PictureStore::key(Engine::exists() ? assets().root() : std::string(), file), std::move(pixels));
        return true;
    }

private:
    std::shared_ptr<PictureStore> store_;
};

}  // namespace

std::unique_ptr<PictureDecoder> pictureDecoder() { return std::make_unique<ImageDecoder>(); }

}  // namespace eng::sdl
