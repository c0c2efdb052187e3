// Platform_Test_Kit.h - what the desktop platform's tests share: a folder of
// pictures made on the spot, an engine drawing through the desktop parts, and
// images compared against references with a stated tolerance.
#pragma once

#include "support/Temp_Dir.h"

#include <engine/engine.h>
#include <engine_sdl/desktop.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace platformkit {

namespace fs = std::filesystem;

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, Rgb c) {
    return o << "rgb(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

using testkit::TempDir;

// An opaque picture whose pixel (x, y) (from the top left) is colour(x, y).
inline void writePicture(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& colour) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, 255);
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// ---------------------------------------------------------------- images
struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

inline Image loadImage(const std::string& path) {
    Image img;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) return img;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    img.w = s->w;
    img.h = s->h;
    img.px.resize(static_cast<size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &r, &g, &b, &a);
            img.px[static_cast<size_t>(y) * img.w + x] = {r, g, b};
        }
    SDL_FreeSurface(s);
    return img;
}

inline bool saveImage(const Image& img, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 3;
            const Rgb c = img.at(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

inline Image crop(const Image& img, int x, int y, int w, int h) {
    Image out;
    out.w = w;
    out.h = h;
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) out.px.push_back(img.at(xx, yy));
    return out;
}

// Reference comparison. A pixel matches when each of its channels lies within
// kChannelTolerance of the reference's; up to kMissShare of the pixels may miss,
// for the anti-aliased rims of glyphs and turned quads that move by a pixel
// between rasteriser versions. A misplaced, unturned, uncropped or wrongly
// blended quad misses by far more.
constexpr int kChannelTolerance = 16;
constexpr double kMissShare = 0.005;

struct Difference {
    size_t missed = 0, total = 0;
    int worst = 0;
};

inline Difference compare(const Image& a, const Image& ref) {
    Difference d;
    d.total = ref.px.size();
    if (a.w != ref.w || a.h != ref.h) {
        d.missed = d.total;
        d.worst = 255;
        return d;
    }
    for (size_t i = 0; i < a.px.size(); ++i) {
        const int dr = std::abs(a.px[i].r - ref.px[i].r), dg = std::abs(a.px[i].g - ref.px[i].g),
                  db = std::abs(a.px[i].b - ref.px[i].b);
        const int m = std::max({dr, dg, db});
        d.worst = std::max(d.worst, m);
        if (m > kChannelTolerance) ++d.missed;
    }
    return d;
}

// Compares img with tests/platform/reference/NAME.png. With PLAYDAY_UPDATE_REFERENCES=1
// in the environment the reference is written instead (look at it before committing).
inline void expectMatchesReference(const Image& img, const std::string& name) {
    const std::string ref = std::string(PLAYDAY_TEST_DATA) + "/reference/" + name + ".png";
    if (const char* u = std::getenv("PLAYDAY_UPDATE_REFERENCES"); u && std::string(u) == "1") {
        ASSERT_TRUE(saveImage(img, ref)) << ref;
        return;
    }
    const Image want = loadImage(ref);
    ASSERT_GT(want.w, 0) << "no reference image " << ref;
    const Difference d = compare(img, want);
    const std::string seen = (fs::temp_directory_path() / ("playday-" + name + "-seen.png")).string();
    EXPECT_LE(static_cast<double>(d.missed), kMissShare * static_cast<double>(d.total))
        << name << ": " << d.missed << " of " << d.total << " pixels differ by more than " << kChannelTolerance
        << " (worst " << d.worst << "); what was drawn is in " << seen << (saveImage(img, seen) ? "" : " (unwritten)");
}

// ---------------------------------------------------------------- an engine
// An engine over a folder of pictures: SDL_image decodes them, the software
// renderer draws; warnings are collected.
struct DrawingEngine {
    explicit DrawingEngine(const std::string& root) {
        eng::PlatformParts p;
        p.pictures = eng::sdl::pictureDecoder();
        p.renderer = eng::sdl::softwareRenderer(root);
        p.assetsRoot = root;
        p.traceSink = [this](const std::string& line) {
            if (line.find(" warning ") != std::string::npos) warnings.push_back(line.substr(line.find(" warning ") + 9));
        };
        p.errorSink = [](const std::string&) {};
        engine = std::make_unique<eng::Engine>(std::move(p));
        eng::View* view = engine->createView("test", kDesign);
        view->setDesignResolutionSize(kDesign.width, kDesign.height, eng::ResolutionPolicy::ShowAll);
        eng::director().setView(view);
    }
    static constexpr eng::Size kDesign{1024, 768};
    // The frame a player would see now, as the renderer writes it.
    Image shot(const std::string& dir) {
        const std::string file = dir + "/shot.png";
        std::string error;
        EXPECT_TRUE(engine->parts().renderer->screenshot(eng::director(), file, error)) << error;
        return loadImage(file);
    }
    std::unique_ptr<eng::Engine> engine;
    std::vector<std::string> warnings;
};

// The screenshot pixel that shows design point (x, y) of a 1024 x 768 design.
inline Rgb at(const Image& shot, float x, float y) {
    return shot.at(static_cast<int>(x), static_cast<int>(768.f - y));
}

}  // namespace platformkit
