#include "engine_headless/headless.h"

#include <engine/director.h>

#include <algorithm>
#include <cstdint>

namespace eng::headless {

namespace {

class SilentAudio : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override {}
    void setMusicVolume(float) override {}
    // Counts before returning, so the first effect gets 1 and later ones get fresh ids until the
    // counter wraps.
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

// The engine has checked the file (checkPicture): headless keeps only its size.
class PngSizes : public PictureDecoder {
public:
    bool decode(const std::string&, const std::string&, Size&, std::string&) override { return true; }
};

}  // namespace

std::unique_ptr<AudioBackend> silentAudio() { return std::make_unique<SilentAudio>(); }
std::unique_ptr<JniBackend> recordingJni(std::vector<JavaMethod> answered) {
    return std::make_unique<RecordingJni>(std::move(answered));
}
std::unique_ptr<PictureDecoder> pngDecoder() { return std::make_unique<PngSizes>(); }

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
