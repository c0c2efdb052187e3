#include "pictures.h"

#include <engine/services.h>
#include <engine_draw/drawing.h>

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstring>

namespace eng::web {

bool decodePicture(const std::string& bytes, Pixels& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int n = static_cast<int>(bytes.size());
    auto why = [] {
        const char* r = stbi_failure_reason();
        return r && *r ? std::string(": ") + r : std::string();
    };
    if (!stbi_info_from_memory(data, n, &w, &h, &channels)) {
        error = "not a picture" + why();
        return false;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        error = "larger than " + std::to_string(kMaxPictureSide) + " on a side";
        return false;
    }
    stbi_uc* px = stbi_load_from_memory(data, n, &w, &h, &channels, 4);
    if (!px) {
        error = "corrupt picture data" + why();
        return false;
    }
    out.w = w;
    out.h = h;
    out.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(px);
    return true;
}

void PictureStore::keep(const std::string& file, std::string bytes) { bytes_[file] = std::move(bytes); }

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

bool PictureStore::take(const std::string& file, Pixels& out, std::string& error) {
    const std::string* b = bytes(file, error);
    return b && decodePicture(*b, out, error);
}

size_t PictureStore::bytesKept() const {
    size_t n = 0;
    for (const auto& [file, b] : bytes_) n += b.size();
    return n;
}

namespace {

class Decoder : public PictureDecoder {
public:
    explicit Decoder(std::shared_ptr<PictureStore> s) : store_(std::move(s)) {}
    bool decode(const std::string& file, const std::string& bytes, Size& size, std::string& error) override {
        // A PNG is sized from its header; anything else, or a size out of bounds, is
        // decoded whole now, so that its fault is found when the engine names it.
        uint32_t hw = 0, hh = 0;
        int w = 0, h = 0;
        if (draw::pngHeader(bytes, hw, hh) && hw > 0 && hh > 0 && hw <= uint32_t(kMaxPictureSide) &&
            hh <= uint32_t(kMaxPictureSide)) {
            w = static_cast<int>(hw);
            h = static_cast<int>(hh);
        } else {
            Pixels px;
            if (!decodePicture(bytes, px, error)) return false;
            w = px.w;
            h = px.h;
        }
        size = {static_cast<float>(w), static_cast<float>(h)};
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
