#include "text.h"

#include <engine/node.h>
#include <engine/services.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace eng::web {

namespace {

// The pack's face for the game's system font (Liberation Sans, metric-compatible with Arial).
constexpr const char* kSystemFonts[] = {"arial.ttf"};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool inPack(const std::string& root, const std::string& file) {
    if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos) return false;
    struct stat st {};
    return ::stat((root + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode);  // (opening a FIFO would wait)
}

void warnOnce(const std::string& key, const std::string& what) {
    static std::set<std::string> warned;
    if (warned.insert(key).second) warning(what);
}

std::vector<uint32_t> codepoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
            out.push_back(0xFFFD);  // a stray byte
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

}  // namespace

struct TrueTypeText::Face {
    std::string bytes;
    stbtt_fontinfo info{};
};

TrueTypeText::TrueTypeText(std::string assetsRoot) : root_(std::move(assetsRoot)) {}
TrueTypeText::~TrueTypeText() = default;

std::string TrueTypeText::resolveFont(const std::string& font, bool ttf) {
    const std::string name = lower(font);
    const bool arial = name == "arial" || name == "arial.ttf";
    if (ttf && inPack(root_, font)) return font;
    if (arial || !ttf)
        for (const char* f : kSystemFonts)
            if (inPack(root_, f)) return f;
    warnOnce(font, "missing-font " + quoted(font));
    return {};
}

TrueTypeText::Face* TrueTypeText::face(const std::string& file) {
    auto [it, fresh] = faces_.try_emplace(file);
    if (fresh) {
        auto f = std::make_unique<Face>();
        const bool read = assets().readFile(file, f->bytes);
        const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
        if (read && stbtt_GetFontOffsetForIndex(data, 0) >= 0 && stbtt_InitFont(&f->info, data, stbtt_GetFontOffsetForIndex(data, 0)))
            it->second = std::move(f);
        else if (read)
            warnOnce(file, "bad-font " + quoted(file) + " not a TrueType font");
    }
    return it->second.get();
}

draw::PixelsPtr TrueTypeText::render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                                     TextHAlign align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    Face* f = face(font);
    if (!f) return nullptr;
    const stbtt_fontinfo& info = f->info;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = static_cast<int>(std::lround(ascent * scale));
    const int skip = std::max(1, static_cast<int>(std::lround((ascent - descent + gap) * scale)));
    auto advance = [&](uint32_t cp, uint32_t next) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
        return (adv + (next ? stbtt_GetCodepointKernAdvance(&info, static_cast<int>(cp), static_cast<int>(next)) : 0)) * scale;
    };
    auto width = [&](const std::vector<uint32_t>& line) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i) w += advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
        return w;
    };

    // Lines at '\n'; with a wrap width, also between words.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t cp : codepoints(text)) {
        if (cp == '\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    if (wrapWidth > 0) {
        std::vector<std::vector<uint32_t>> wrapped;
        for (const auto& line : lines) {
            std::vector<uint32_t> current, word;
            auto place = [&] {
                if (word.empty()) return;
                std::vector<uint32_t> tried = current;
                if (!tried.empty()) tried.push_back(' ');
                tried.insert(tried.end(), word.begin(), word.end());
                if (!current.empty() && width(tried) > static_cast<float>(wrapWidth)) {
                    wrapped.push_back(current);
                    current = word;
                } else {
                    current = tried;
                }
                word.clear();
            };
            for (uint32_t cp : line) {
                if (cp == ' ') place();
                else word.push_back(cp);
            }
            place();
            wrapped.push_back(current);
        }
        lines = wrapped;
    }

    float widest = 1;
    for (const auto& line : lines) widest = std::max(widest, width(line));
    const int w = static_cast<int>(std::ceil(widest));
    const int h = skip * static_cast<int>(lines.size());
    auto out = std::make_unique<draw::OwnedPixels>(w, h);
    std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<uint8_t> glyph;
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        const float lw = width(line);
        float x = align == TextHAlign::Left ? 0.f : align == TextHAlign::Right ? widest - lw : (widest - lw) / 2;
        const int top = static_cast<int>(li) * skip + baseline;
        for (size_t i = 0; i < line.size(); ++i) {
            const int cp = static_cast<int>(line[i]);
            const float shift = x - std::floor(x);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(&info, cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
                stbtt_MakeCodepointBitmapSubpixel(&info, glyph.data(), gw, gh, gw, scale, scale, shift, 0, cp);
                const int ox = static_cast<int>(std::floor(x)) + x0, oy = top + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    const int ty = oy + gy;
                    if (ty < 0 || ty >= h) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        const int tx = ox + gx;
                        if (tx < 0 || tx >= w) continue;
                        uint8_t& a = alpha[static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
                        a = std::max(a, glyph[static_cast<size_t>(gy) * static_cast<size_t>(gw) + static_cast<size_t>(gx)]);
                    }
                }
            }
            x += advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
        }
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = out->row(y);
        for (int x = 0; x < w; ++x) {
            row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 255;
            row[x * 4 + 3] = alpha[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        }
    }
    return out;
}

}  // namespace eng::web
