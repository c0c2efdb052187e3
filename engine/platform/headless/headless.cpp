#include "engine_headless/headless.h"

#include <engine/director.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#ifndef PLAYDAY_HEADLESS_NO_PNG
#include <png.h>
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
        ++localRefs_;
        return true;
    }
    void callStaticVoidMethod(const JniMethodInfo&) override {}
    void deleteLocalRef(JniClassRef) override { --localRefs_; }

private:
    std::vector<JavaMethod> answered_;
    long localRefs_ = 0;
};

#ifndef PLAYDAY_HEADLESS_NO_PNG
class PngDecoder : public PictureDecoder {
public:
    bool decode(const std::string&, const std::string& bytes, Size& size, std::string& error) override {
        if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
            error = "not a PNG file";
            return false;
        }
        Reader r{&bytes, 8, {}, 0, 0, {}};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onError, onWarning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        const bool ok = png && info && readAll(png, info, r);
        png_destroy_read_struct(&png, &info, nullptr);
        if (!ok) {
            error = r.message.empty() ? "corrupt PNG data" : r.message;
            return false;
        }
        size = {static_cast<float>(r.width), static_cast<float>(r.height)};
        return true;
    }

private:
    struct Reader {
        const std::string* bytes;
        size_t at;
        std::string message;
        png_uint_32 width, height;
        std::vector<png_byte> row;  // here, not on readAll's stack: longjmp skips destructors
    };
    // Everything between setjmp and its longjmp lives in the Reader, none of it in locals here.
    static bool readAll(png_structp png, png_infop info, Reader& r) {
        if (setjmp(png_jmpbuf(png))) return false;
        png_set_read_fn(png, &r, readBytes);
        png_set_sig_bytes(png, 8);
        png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
        png_read_info(png, info);
        r.width = png_get_image_width(png, info);
        r.height = png_get_image_height(png, info);
        // Reading every row checks the compressed data and its checksums.
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        r.row.resize(png_get_rowbytes(png, info));
        for (int p = 0; p < passes; ++p)
            for (png_uint_32 y = 0; y < r.height; ++y) png_read_row(png, r.row.data(), nullptr);
        png_read_end(png, nullptr);
        return true;
    }
    static void readBytes(png_structp png, png_bytep out, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(png));
        if (r->at + n > r->bytes->size()) {
            r->message = "truncated PNG file";
            png_error(png, "truncated");
        }
        std::memcpy(out, r->bytes->data() + r->at, n);
        r->at += n;
    }
    static void onError(png_structp png, png_const_charp msg) {
        auto* r = static_cast<Reader*>(png_get_error_ptr(png));
        if (r && r->message.empty()) r->message = msg;
        png_longjmp(png, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}
};
#endif

}  // namespace

std::unique_ptr<AudioBackend> silentAudio() { return std::make_unique<SilentAudio>(); }
std::unique_ptr<JniBackend> recordingJni(std::vector<JavaMethod> answered) {
    return std::make_unique<RecordingJni>(std::move(answered));
}
#ifndef PLAYDAY_HEADLESS_NO_PNG
std::unique_ptr<PictureDecoder> pngDecoder() { return std::make_unique<PngDecoder>(); }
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
