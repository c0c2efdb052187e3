// pictures.h - the page's pictures: sized from their header when the engine
// first names them, decoded (stb_image) when they are first drawn, so that a
// scene that names many pictures does not decode them all in the frame that
// builds it. The decoded pixels go to the texture; the file's bytes stay, so a
// texture freed and wanted again is decoded again.
#pragma once

#include <engine/platform.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::web {

constexpr int kMaxPictureSide = 8192;  // as headless

struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // top row first, straight (not premultiplied) alpha
};

class PictureStore {
public:
    // The file's bytes, to decode when taken.
    void keep(const std::string& file, std::string bytes);
    // Decodes the file now (as kept, or read from the assets); false with error
    // when it is not a picture stb_image reads or is too large.
    bool take(const std::string& file, Pixels& out, std::string& error);
    // The file's bytes, as kept or read from the assets now; null with error when unreadable.
    const std::string* bytes(const std::string& file, std::string& error);
    size_t bytesKept() const;

private:
    std::unordered_map<std::string, std::string> bytes_;
};

// Decodes bytes into pixels; false with error.
bool decodePicture(const std::string& bytes, Pixels& out, std::string& error);

// The engine's picture check: a PNG by its header, anything else decoded whole.
std::unique_ptr<PictureDecoder> pictureDecoder(std::shared_ptr<PictureStore> store);

}  // namespace eng::web
