// platform.h - the small interfaces a platform backend implements, and the
// Engine object that holds one of each. The engine core never touches a window,
// a sound device or a JavaVM: the headless, SDL2 and JVM backends do, behind these.
//
// Threading: every backend call comes from the game thread, except that a JNI
// backend must also answer from threads it has never seen (it attaches them).
#pragma once

#include "engine/base.h"
#include "engine/services.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Director;
class View;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopAllEffects() = 0;
};

class JniBackend {
public:
    virtual ~JniBackend() = default;
    // Fills env, classID and methodID; false when the class, method or env is missing.
    virtual bool findStaticMethod(const std::string& classPath, const std::string& method,
                                  const std::string& signature, JniMethodInfo& out) = 0;
};

// Takes a picture file that passed checkPicture (size holds its size from its
// header). A backend that draws may keep its bytes or pixels, and refuses what it
// cannot decode; decoding it later, it checks the file again (it may have changed).
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    virtual bool decode(const std::string& file, const std::string& bytes, Size& size,
                        std::string& error) = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void drawFrame(Director& d) = 0;
    // Writes exactly the frame a player sees, a PNG of the design size.
    virtual bool screenshot(Director& d, const std::string& path, std::string& error) = 0;
};

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

struct PlatformParts {
    std::unique_ptr<AudioBackend> audio;
    std::unique_ptr<JniBackend> jni;
    std::unique_ptr<PictureDecoder> pictures;
    std::unique_ptr<Renderer> renderer;                 // may be empty (headless without drawing)
    // Opens the view the game asks for, sized for the game's design size.
    std::function<View*(const std::string& title, Size design)> createView;
    std::string assetsRoot = "assets";
    std::function<void(const std::string& line)> traceSink;  // one trace line, without newline
    std::function<void(const std::string& text)> errorSink;  // stderr by default
};

// The running engine: director, services and backends. One at a time per process.
class Engine {
public:
    explicit Engine(PlatformParts parts);
    ~Engine();
    static Engine& current();
    static bool exists();

    Director& director();
    PlatformParts& parts() { return parts_; }
    View* createView(const std::string& title, Size design);
    SurfaceAttributes surfaceAttributes() const { return surface_; }
    void setSurfaceAttributes(SurfaceAttributes a) { surface_ = a; }

    // Trace plumbing used by the service fronts.
    void emitTrace(const std::string& event, const std::string& args);
    void setTraceSink(std::function<void(const std::string&)> sink) { parts_.traceSink = std::move(sink); }
    void emitError(const std::string& text);

private:
    PlatformParts parts_;
    std::unique_ptr<Director> director_;
    SurfaceAttributes surface_;
    struct AssetState;
    std::unique_ptr<AssetState> assets_;
    friend class Assets;
};

}  // namespace eng
