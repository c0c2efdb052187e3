#include "pictures.h"

#include "page.h"

#include <engine/services.h>
#include <engine_draw/drawing.h>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cstring>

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
    if (!ahead_.count(file) && pending_.insert(file).second) toDecode_.push_back(file);
}

void PictureStore::setScreen(float width, float height) {
    aheadLimit_ = 2u * static_cast<size_t>(std::max(0.f, width)) * static_cast<size_t>(std::max(0.f, height)) * 4u;
}

void PictureStore::decodeAhead(double startMs, double budgetMs, uint64_t now) {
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
        if (!decodePicture(b->second, a.pixels, error)) continue;
        a.since = now;
        aheadBytes_ += a.pixels.rgba.size();
        ahead_.emplace(file, std::move(a));
    }
}

void PictureStore::setAside(const std::string& file) {
    auto it = ahead_.find(file);
    if (it == ahead_.end()) return;
    aheadBytes_ -= it->second.pixels.rgba.size();
    ahead_.erase(it);
}

void PictureStore::forgetUntaken(uint64_t now, uint64_t idle) {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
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

bool PictureStore::take(const std::string& file, Pixels& out, std::string& error) {
    pending_.erase(file);  // wanted now: decoding it ahead is too late
    if (auto it = ahead_.find(file); it != ahead_.end()) {
        aheadBytes_ -= it->second.pixels.rgba.size();
        out = std::move(it->second.pixels);
        ahead_.erase(it);
        ++takenAhead_;
        return true;
    }
    ++takenUndecoded_;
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
