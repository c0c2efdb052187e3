#include "engine_headless/headless.h"

#include <engine/director.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifndef PLAYDAY_HEADLESS_NO_PNG
#include <zlib.h>
#endif

namespace eng::headless {

namespace {

class SilentAudio : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override {}
    void setMusicVolume(float) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return ++id_; }
    void stopAllEffects() override {}

private:
    unsigned id_ = 0;
};

// Stands for the app's Java side: answers the static "()V" methods it was given.
// Calls are seen in the trace.
class RecordingJni : public JniBackend, public JniEnv {
public:
    explicit RecordingJni(std::vector<JavaMethod> answered) : answered_(std::move(answered)) {}

    bool findStaticMethod(const std::string& cls, const std::string& method, const std::string& sig,
                          JniMethodInfo& out) override {
        if (sig != "()V" || std::find(answered_.begin(), answered_.end(), JavaMethod{cls, method}) == answered_.end())
            return false;
        out.classID = this;
        out.methodID = this;
        out.backendEnv = this;
        return true;
    }
    void callStaticVoidMethod(const JniMethodInfo&) override {}
    void deleteLocalRef(JniClassRef) override {}

private:
    std::vector<JavaMethod> answered_;
};

#ifndef PLAYDAY_HEADLESS_NO_PNG
// Checks a PNG file's structure without inflating its image data: the signature,
// a sound header first, every chunk whole under a right checksum, a palette where
// one is needed, the image data in one run, and the end chunk. Inflating every
// row took most of a headless run; the checksums catch what breaks a file on its
// way (cut short, bytes changed). Only compressed data that is wrong under right
// checksums passes here, and a backend that draws finds that.
class PngChecker : public PictureDecoder {
public:
    bool decode(const std::string&, const std::string& bytes, Size& size, std::string& error) override {
        return checkPng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), size, error);
    }

private:
    static uint32_t be32(const unsigned char* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }
    static bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool goodDepth(unsigned depth, unsigned colour) {
        switch (colour) {
        case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
        case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;                 // palette
        case 2: case 4: case 6: return depth == 8 || depth == 16;                           // RGB, grey + alpha, RGBA
        default: return false;
        }
    }
    static bool fail(std::string& error, std::string why) {
        error = std::move(why);
        return false;
    }

    static bool checkPng(const unsigned char* p, size_t n, Size& size, std::string& error) {
        static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return fail(error, "not a PNG file");
        unsigned colour = 0;
        bool palette = false, data = false, dataEnded = false;
        for (size_t at = 8; at + 12 <= n;) {
            const uint32_t length = be32(p + at);
            if (length > 0x7fffffffu) return fail(error, "bad chunk length");
            if (n - at - 12 < length) break;  // cut short
            const unsigned char* type = p + at + 4;
            const unsigned char* body = type + 4;
            const std::string name(reinterpret_cast<const char*>(type), 4);
            if (!std::all_of(type, type + 4, isLetter)) return fail(error, "bad chunk type");
            const uLong crc = crc32(crc32(0L, Z_NULL, 0), type, 4 + length);
            if (crc != be32(body + length)) return fail(error, "bad checksum in chunk " + name);
            const bool first = at == 8;
            at += 12 + size_t(length);
            if (first != (name == "IHDR")) return fail(error, first ? "no header chunk first" : "a second header chunk");
            if (name == "IHDR") {
                if (length != 13) return fail(error, "bad header chunk");
                const uint32_t w = be32(body), h = be32(body + 4);
                const unsigned depth = body[8];
                colour = body[9];
                if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return fail(error, "bad picture size");
                if (!goodDepth(depth, colour) || body[10] != 0 || body[11] != 0 || body[12] > 1)
                    return fail(error, "bad header chunk");
                if (w > kMaxPictureSide || h > kMaxPictureSide)
                    return fail(error, std::to_string(w) + " x " + std::to_string(h) + " is over " +
                                           std::to_string(kMaxPictureSide) + " on a side");
                size = {static_cast<float>(w), static_cast<float>(h)};
            } else if (name == "PLTE") {
                if (data) return fail(error, "palette after the image data");
                palette = true;
            } else if (name == "IDAT") {
                if (dataEnded) return fail(error, "image data split by other chunks");
                if (colour == 3 && !palette) return fail(error, "no palette");
                data = true;
            } else if (name == "IEND") {
                if (!data) return fail(error, "no image data");
                return true;
            } else if (type[0] >= 'A' && type[0] <= 'Z') {
                return fail(error, "unknown critical chunk " + name);
            }
            dataEnded = data && name != "IDAT";
        }
        return fail(error, "truncated PNG file");
    }
};
#endif

}  // namespace

std::unique_ptr<AudioBackend> silentAudio() { return std::make_unique<SilentAudio>(); }
std::unique_ptr<JniBackend> recordingJni(std::vector<JavaMethod> answered) {
    return std::make_unique<RecordingJni>(std::move(answered));
}
#ifndef PLAYDAY_HEADLESS_NO_PNG
std::unique_ptr<PictureDecoder> pngDecoder() { return std::make_unique<PngChecker>(); }
#else
std::unique_ptr<PictureDecoder> pngDecoder() { return nullptr; }
#endif

PlatformParts parts(const Options& o) {
    PlatformParts p;
    p.audio = silentAudio();
    p.jni = recordingJni(o.javaMethods);
    p.pictures = pngDecoder();
    p.assetsRoot = o.assetsRoot;
    // No window: the frame is exactly the design.
    p.createView = [](const std::string& title, Size design) { return make<View>(title, design); };
    return p;
}

}  // namespace eng::headless
