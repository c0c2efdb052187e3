// services.h - what the game reaches beyond the scene graph: audio, JNI, assets,
// the log, the random source and the trace. Each is a thin front that records a
// trace event and forwards to the platform's backend (platform.h).
//
// Contracts:
// - Audio never fails from the game's point of view: a missing file or device is
//   the backend's warning, the call returns normally.
// - Jni::getStaticMethodInfo returns false and logs one error line when the class,
//   the method or the thread's environment is missing; a pending Java exception
//   is logged and cleared by the backend after every lookup and every call.
// - Assets: a missing or unreadable picture gives a placeholder of
//   kPlaceholderSize and one "missing-asset" warning per file for the process.
// - random32() is the one random source of the game; seedRandom makes runs repeatable.
// All of these are called on the game thread.
#pragma once

#include "engine/base.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

// ---------------------------------------------------------------- Log
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };
void log(LogPriority p, const std::string& tag, const std::string& text);
// Where log lines go besides the trace (the platform's log); also before an engine exists.
using LogSink = std::function<void(LogPriority, const std::string& tag, const std::string& text)>;
void setLogSink(LogSink sink);
void warning(const std::string& text);  // trace "warning TEXT" and stderr once

// ---------------------------------------------------------------- Audio
class Audio {
public:
    static Audio& instance();
    void playBackgroundMusic(const std::string& file, bool loop);
    void setBackgroundMusicVolume(float v);  // 0..1
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void stopAllEffects();
};
inline Audio& audio() { return Audio::instance(); }

// ---------------------------------------------------------------- JNI
// Opaque handles of the platform's JNI: a local class reference and a method id.
using JniClassRef = void*;
using JniMethodId = void*;
class JniEnv;

struct JniMethodInfo {
    JniEnv* env = nullptr;          // the engine's front: traces, then forwards to the backend's
    JniClassRef classID = nullptr;
    JniMethodId methodID = nullptr;
    std::string classPath, methodName;  // kept for the trace
    JniEnv* backendEnv = nullptr;   // set by the backend's lookup
};

// The environment of the calling thread, as a lookup hands it out.
class JniEnv {
public:
    virtual ~JniEnv() = default;
    virtual void callStaticVoidMethod(const JniMethodInfo& m) = 0;
    virtual void deleteLocalRef(JniClassRef cls) = 0;
};

// A static Java method, by its class path ("org/example/Name") and name.
struct JavaMethod {
    std::string classPath, name;
    bool operator==(const JavaMethod&) const = default;
};

class Jni {
public:
    static bool getStaticMethodInfo(JniMethodInfo& out, const char* classPath, const char* method,
                                    const char* signature);
};

// ---------------------------------------------------------------- Assets
constexpr Size kPlaceholderSize{64, 64};
// No asset of ours comes near these; a bigger file is broken (or hostile). A sound
// effect is decoded whole when first played, so it gets a limit of its own.
constexpr size_t kMaxAssetBytes = 64u << 20;
constexpr size_t kMaxSoundEffectBytes = 2u << 20;
constexpr unsigned kMaxPictureSide = 8192;

// The one way every backend reads a file (first or later, on any thread): only a
// regular file, opened without waiting (a FIFO never blocks), never more than limit
// bytes however it grows. False with why: "" when there is no such file, else
// "not a regular file", "too large: ..." (naming what: "an asset") or "unreadable: ...".
bool readRegularFile(const std::string& path, std::string& bytes, std::string& why, size_t limit = kMaxAssetBytes,
                     const char* what = "an asset");

// The one picture rule every backend keeps, checked without inflating: a PNG file
// (whatever its name) with a sound header first, every chunk whole under a right
// checksum, a palette where needed, the image data in one run and the end chunk,
// at most kMaxPictureSide on a side. Fills size, or error with the one wording of
// the refusal. Any thread.
bool checkPicture(const std::string& bytes, Size& size, std::string& error);

struct PictureInfo {
    Size size;
    bool placeholder = false;
};

class Assets {
public:
    static Assets& instance();
    // Size of a picture; loads and checks it once per process.
    PictureInfo picture(const std::string& file);
    // Whole file, or false with one missing-asset or bad-asset warning for the process.
    bool readFile(const std::string& file, std::string& bytes, size_t limit = kMaxAssetBytes,
                  const char* what = "an asset");
    std::string pathOf(const std::string& file) const;  // inside the assets folder
    const std::string& root() const;
    size_t cachedPictures() const;
};
inline Assets& assets() { return Assets::instance(); }

// ---------------------------------------------------------------- Random
uint32_t random32();
void seedRandom(uint64_t seed);

// ---------------------------------------------------------------- Trace
// Everything the game does that a player could notice, one event a line.
void trace(const std::string& event, const std::string& args = {});
std::string quoted(const std::string& s);  // "s" with embedded quotes escaped

}  // namespace eng
