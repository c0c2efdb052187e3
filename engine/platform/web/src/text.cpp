/*
 * Turns a label's font name and text into pixels on the page's thread, or gets a worker to do it.
 * A font name is resolved to a file of the pack, the file is loaded once as a face and kept, and
 * the layout code draws the text from it. When asked not to hold up the frame, short text is still
 * drawn at once, while longer text is sent to a worker and the caller repeats the same request
 * until the answer is there. Each such request is known by a key of all its inputs, which moves
 * between the maps of asked, answered and refused texts.
 */
#include "text.h"

#include "page.h"
#include "pictures.h"

#include <engine/node.h>
#include <engine/services.h>

#include "textlayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace eng::web {

namespace {

constexpr size_t kShortText = 16;  // characters

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): C3 A9 is two bytes but counts
// as one.
size_t characters(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The name must be relative to the root; one holding ".." anywhere is turned down, even inside a
// longer name.
bool inPack(const std::string& root, const std::string& file) {
    if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos) return false;
    struct stat st {};
    return ::stat((root + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode);  // (opening a FIFO would wait)
}

// The set lives as long as the program and is shared by every caller, so a label drawn each frame
// warns once per key.
void warnOnce(const std::string& key, const std::string& what) {
    static std::set<std::string> warned;
    if (warned.insert(key).second) warning(what);
}

}  // namespace

// The unsigned char parameter matters: tolower is undefined for negative values, which bytes above
// 0x7F would be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The stb_truetype info points into bytes, so the two live together on the heap and bytes must not
// change once info is set up.
struct TrueTypeText::Face {
    std::string bytes;
    stbtt_fontinfo info{};
};

TrueTypeText::TrueTypeText(std::string assetsRoot, std::shared_ptr<PictureStore> workers)
    : root_(std::move(assetsRoot)), workers_(std::move(workers)) {}
TrueTypeText::~TrueTypeText() = default;

// A TTF is looked up first under the name as given. Arial, or a name not asked for as a TTF, falls
// back to the pack's system fonts; any other missing TTF gives an empty name.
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
    // The entry goes in as null before the file is read, so a file that fails is remembered and
    // not read again.
    auto [it, fresh] = faces_.try_emplace(file);
    if (fresh) {
        auto f = std::make_unique<Face>();
        const bool read = assets().readFile(file, f->bytes);
        const auto* data = reinterpret_cast<const unsigned char*>(f->bytes.data());
        if (read && initFace(data, f->info))
            it->second = std::move(f);
        else if (read)
            warnOnce(file, "bad-font " + quoted(file) + " not a TrueType font");
    }
    return it->second.get();
}

draw::PixelsPtr TrueTypeText::render(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                                     TextHAlign align) {
    const double t0 = pw_now();
    draw::PixelsPtr out = layOut(font, pixelSize, text, wrapWidth, align);
    renderMs += pw_now() - t0;
    return out;
}

draw::PixelsPtr TrueTypeText::renderSoon(const std::string& font, int pixelSize, const std::string& text,
                                         int wrapWidth, TextHAlign align, bool& notYet) {
    notYet = false;
    // The text comes last because it may hold newlines of its own.
    const std::string key = font + '\n' + std::to_string(pixelSize) + '\n' + std::to_string(wrapWidth) + '\n' +
                            std::to_string(static_cast<int>(align)) + '\n' + text;
    // An answer is handed over once and forgotten; the same text wanted again later is a new
    // request.
    if (auto it = answered_.find(key); it != answered_.end()) {
        draw::PixelsPtr p = std::move(it->second);
        answered_.erase(it);
        return p;
    }
    if (auto it = asked_.find(key); it != asked_.end()) {
        if (pw_now() - it->second < kUnansweredMs) {
            notYet = true;
            return nullptr;
        }
        asked_.erase(it);  // never answered: laid out here
        // Marked as refused so that this request, and later ones with the same key, skip the
        // workers.
        refused_.insert(key);
    }
    // A short text (a counter that changes as the game goes) is laid out at once: a
    // frame waiting for it would stop the screen. A message, at some length, costs
    // more than a frame has.
    if (characters(text) <= kShortText || pixelSize <= 0) return render(font, pixelSize, text, wrapWidth, align);
    if (!workers_ || refused_.count(key)) {
        ++longTextsHere;
        return render(font, pixelSize, text, wrapWidth, align);
    }
    Face* f = face(font);
    if (!f) return nullptr;
    // The message is five 32-bit integers (20 bytes), the whole font file, then the text; the two
    // lengths in the head tell where each part ends.
    const int32_t head[5] = {pixelSize, wrapWidth, static_cast<int32_t>(align), static_cast<int32_t>(f->bytes.size()),
                             static_cast<int32_t>(text.size())};
    std::string call(reinterpret_cast<const char*>(head), sizeof head);
    call += f->bytes;
    call += text;
    const bool asked = workers_->callWorker("pw_lay_out_text", std::move(call), [this, key](const char* data, int size) {
        asked_.erase(key);
        int32_t got[3] = {0, 0, 0};
        if (data && size >= 12) std::memcpy(got, data, sizeof got);
        // The answer starts with three integers: 1 for success, width, height. A 100 by 20 text
        // needs 8000 bytes of pixels, so the whole answer must be 8012 bytes; any other size is
        // refused before the copy below could read past its end.
        const size_t bytes = got[0] == 1 && got[1] > 0 && got[2] > 0 ? size_t(got[1]) * size_t(got[2]) * 4u : 0;
        if (!bytes || static_cast<size_t>(size) != 12 + bytes) {
            refused_.insert(key);
            return;
        }
        auto p = std::make_unique<draw::OwnedPixels>(got[1], got[2]);
        for (int y = 0; y < got[2]; ++y)
            std::memcpy(p->row(y), data + 12 + static_cast<size_t>(y) * static_cast<size_t>(got[1]) * 4,
                        static_cast<size_t>(got[1]) * 4);
        answered_[key] = std::move(p);
    });
    // No worker took the call. The key is not marked as refused, so a later request may still go
    // to one.
    if (!asked) {
        ++longTextsHere;
        return render(font, pixelSize, text, wrapWidth, align);
    }
    // Noted only once the call is accepted. This relies on the answer arriving later, not inside
    // callWorker, since the answer erases this entry.
    asked_[key] = pw_now();
    notYet = true;
    return nullptr;
}

draw::PixelsPtr TrueTypeText::layOut(const std::string& font, int pixelSize, const std::string& text, int wrapWidth,
                                     TextHAlign align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    Face* f = face(font);
    if (!f) return nullptr;
    TextPixels px;
    if (!layOutText(f->info, pixelSize, text, wrapWidth, static_cast<int>(align), px)) return nullptr;
    auto out = std::make_unique<draw::OwnedPixels>(px.w, px.h);
    for (int y = 0; y < px.h; ++y)
        std::copy_n(px.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(px.w) * 4, static_cast<size_t>(px.w) * 4,
                    out->row(y));
    return out;
}


}  // namespace eng::web
