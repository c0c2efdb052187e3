#include "warm.h"

#include "text.h"
#include "textlayout.h"

#include "particle_config.h"

#include <engine/node.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include <dirent.h>
#include <sys/stat.h>

namespace eng::web {

namespace {

constexpr int kMaxDepth = 4;                    // folders below the assets root
constexpr size_t kMaxFontBytes = 16u << 20;     // a face larger than this is not read twice

std::string lowerExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : lower(name.substr(dot + 1));
}

// The files of the kinds warmed, in name order so that every visit warms alike; regular
// files only (opening a FIFO would wait). Only those are looked at closer: a look costs.
bool warmed(const std::string& ext) { return ext == "plist" || ext == "ttf"; }

// Only the faces the text backend opens by itself: a font no label names is left unread.
bool systemFont(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return std::any_of(std::begin(kSystemFonts), std::end(kSystemFonts), [&](const char* f) { return name == f; });
}

void walk(const std::string& dir, int depth, std::vector<std::pair<std::string, size_t>>& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::pair<std::string, unsigned char>> names;
    while (const dirent* e = ::readdir(d))
        if (std::string n = e->d_name; n != "." && n != "..") names.emplace_back(std::move(n), e->d_type);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& [n, type] : names) {
        const bool folder = type == DT_DIR || type == DT_UNKNOWN;
        if (!folder && !(type == DT_REG && warmed(lowerExtension(n)))) continue;
        const std::string path = dir + "/" + n;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) && depth < kMaxDepth) walk(path, depth + 1, out);
        else if (S_ISREG(st.st_mode) && warmed(lowerExtension(n))) out.emplace_back(path, static_cast<size_t>(st.st_size));
    }
}

bool readWhole(const std::string& path, size_t size, std::string& out) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return false;
    out.resize(size);
    out.resize(std::fread(out.data(), 1, size, f.get()));
    return true;
}

}  // namespace

Warmup::Warmup(std::string assetsRoot, std::function<const Node*()> scene)
    : root_(std::move(assetsRoot)), scene_(std::move(scene)) {}

void Warmup::list() {
    listed_ = true;
    // The tree's dump (the trace's screen dumps): one line, of the running scene itself.
    pieces_.push_back([this] {
        if (const Node* s = scene_ ? scene_() : nullptr) (void)dumpLine(*s, 0);
    });
    std::vector<std::pair<std::string, size_t>> files;
    walk(root_, 0, files);
    for (const auto& [path, size] : files) {
        const std::string ext = lowerExtension(path);
        if (ext == "plist" && size <= kParticleFileMaxBytes) {
            pieces_.push_back([path = path, size = size] {
                std::string bytes;
                if (readWhole(path, size, bytes)) (void)parseParticleConfig(bytes);
            });
        } else if (ext == "ttf" && size <= kMaxFontBytes && systemFont(path)) {
            pieces_.push_back([path = path, size = size] {
                std::string bytes;
                stbtt_fontinfo info{};
                TextPixels px;
                if (readWhole(path, size, bytes) && initFace(reinterpret_cast<const unsigned char*>(bytes.data()), info))
                    (void)layOutText(info, 24, "Warm words,\nwrapped", 120, 1, px);
            });
        }
    }
}

bool Warmup::step() {
    if (!listed_) {
        list();
        ++done_;
        return true;
    }
    if (next_ >= pieces_.size()) return false;
    pieces_[next_++]();
    ++done_;
    if (next_ >= pieces_.size()) std::vector<std::function<void()>>().swap(pieces_);
    return true;
}

}  // namespace eng::web
