// textlayout.cpp - text laid out with stb_truetype: shared by the page's own
// thread (text.cpp) and its workers (worker/decoder.cpp), so that both give the
// same pixels.
#include "textlayout.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng::web {

namespace {

// Decodes UTF-8. C3 A9 has a two-byte lead: C3 & 1F gives 3, then (3 << 6) | 29 gives E9.
std::vector<uint32_t> codepoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Covers a byte that cannot start a character and a sequence cut off by the end of the
        // string. Only one byte is skipped, so decoding picks up again at the next.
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

// Index 0 takes the first face when the file is a collection; a negative offset means the bytes
// are no font.
bool initFace(const unsigned char* data, stbtt_fontinfo& info) {
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    return offset >= 0 && stbtt_InitFont(&info, data, offset);
}

// Works in passes: split into lines, wrap them, measure the widest, draw each glyph's coverage
// into one alpha plane, then expand that to RGBA.
bool layOutText(const stbtt_fontinfo& info, int pixelSize, const std::string& text, int wrapWidth, int align,
                TextPixels& out) {
    if (text.empty() || pixelSize <= 0) return false;
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const int baseline = static_cast<int>(std::lround(ascent * scale));
    // Descent is negative below the baseline, hence the subtraction. With scale 0.01, ascent 1500,
    // descent -500 and gap 100, lines are 21 pixels apart and the first baseline is at 15. At
    // least 1 keeps the height above zero.
    const int skip = std::max(1, static_cast<int>(std::lround((ascent - descent + gap) * scale)));
    // A next of 0 marks the end of the line, where there is no pair to kern.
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
    // There is always a last line to add to, so "a\n" gives two lines, the second empty but still
    // taking its height.
    for (uint32_t cp : codepoints(text)) {
        if (cp == '\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    if (wrapWidth > 0) {
        std::vector<std::vector<uint32_t>> wrapped;
        for (const auto& line : lines) {
            std::vector<uint32_t> current, word;
            // Adds the pending word to the current line, or starts a new line with it. At a wrap
            // width of 100, a line of 70, a space of 5 and a word of 40 make 115, so the word
            // moves down. A word too wide by itself stays whole on its own line. Empty words are
            // ignored, so runs of spaces shrink to one.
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
            // The last word has no space after it to place it. The line is then pushed even when
            // empty, which keeps blank lines.
            place();
            wrapped.push_back(current);
        }
        lines = wrapped;
    }

    // Starting at 1 gives text with no width, such as a lone newline, a bitmap one pixel wide.
    float widest = 1;
    for (const auto& line : lines) widest = std::max(widest, width(line));
    const int w = static_cast<int>(std::ceil(widest));
    const int h = skip * static_cast<int>(lines.size());
        std::vector<uint8_t> alpha(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    std::vector<uint8_t> glyph;
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        const float lw = width(line);
        float x = align == 0 ? 0.f : align == 2 ? widest - lw : (widest - lw) / 2;
        const int top = static_cast<int>(li) * skip + baseline;
        for (size_t i = 0; i < line.size(); ++i) {
            const int cp = static_cast<int>(line[i]);
            // The fraction of the pen position goes into the glyph's rasterising and the whole
            // part into ox below, so spacing is not rounded glyph by glyph.
            const float shift = x - std::floor(x);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(&info, cp, scale, scale, shift, 0, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has an empty box: nothing is drawn, but the pen still advances.
            if (gw > 0 && gh > 0) {
                glyph.assign(static_cast<size_t>(gw) * static_cast<size_t>(gh), 0);
                stbtt_MakeCodepointBitmapSubpixel(&info, glyph.data(), gw, gh, gw, scale, scale, shift, 0, cp);
                const int ox = static_cast<int>(std::floor(x)) + x0, oy = top + y0;
                for (int gy = 0; gy < gh; ++gy) {
                    const int ty = oy + gy;
                    // Glyphs can reach outside their advance or line height, so what falls off the
                    // bitmap is clipped.
                    if (ty < 0 || ty >= h) continue;
                    for (int gx = 0; gx < gw; ++gx) {
                        const int tx = ox + gx;
                        if (tx < 0 || tx >= w) continue;
                        uint8_t& a = alpha[static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx)];
                        // Boxes of neighbouring glyphs may overlap; taking the larger value stops
                        // the blank part of one from erasing the other.
                        a = std::max(a, glyph[static_cast<size_t>(gy) * static_cast<size_t>(gw) + static_cast<size_t>(gx)]);
                    }
                }
            }
            x += advance(line[i], i + 1 < line.size() ? line[i + 1] : 0);
        }
    }
    out.w = w;
    out.h = h;
    // Every pixel is white, clear ones too; only the alpha byte then takes the coverage.
    out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    for (size_t i = 0; i < alpha.size(); ++i) out.rgba[i * 4 + 3] = alpha[i];
    return true;
}


}  // namespace eng::web
