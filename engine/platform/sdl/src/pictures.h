// pictures.h - decoded pictures, shared between the decoder that checks a file
// and the renderers that draw it, so that a file is read and decoded once.
#pragma once

#include <SDL.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace eng::sdl {

// Pictures over this on a side are refused, as headless.
constexpr int kMaxPictureSide = 8192;

// Owning handle of a surface.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes a whole file, in the pixel format it was stored in; null with error
// set when the bytes are not a picture SDL_image reads, or one too large.
SurfacePtr decodePicture(const std::string& bytes, std::string& error);

// A magenta and dark grey checker: what a missing picture looks like.
SurfacePtr placeholderPicture();

// Pixels decoded ahead of drawing, keyed by assets folder and file name. A
// renderer takes them when it makes its texture; the store then forgets them, so
// the pixels live once, in the texture.
class PictureStore {
public:
    // The process's store, alive while a decoder or a renderer holds it.
    static std::shared_ptr<PictureStore> shared();
    static std::string key(const std::string& root, const std::string& file) { return root + '\n' + file; }

    void keep(const std::string& key, SurfacePtr pixels);
    // Decodes on a worker thread, so that building a scene of large pictures
    // does not stall the frame that builds it.
    void decodeLater(const std::string& key, std::string bytes);
    // The pixels of key, decoded before or read from path now; null with error when
    // unreadable. Without wait, a decode still running gives null and notYet.
    SurfacePtr take(const std::string& key, const std::string& path, std::string& error, bool wait, bool& notYet);
    size_t waiting() const;

private:
    struct Decoded {
        SurfacePtr pixels;
        std::string error;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, SurfacePtr> pending_;
    std::unordered_map<std::string, std::future<Decoded>> running_;
};

// Width and height from a PNG file's header, without decoding it; false when the
// bytes do not start like a PNG file.
bool pngHeaderSize(const std::string& bytes, int& w, int& h);

}  // namespace eng::sdl
