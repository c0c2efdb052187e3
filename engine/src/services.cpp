// The service fronts: each records its trace event and forwards to the backend.
#include "engine/application.h"
#include "engine/director.h"
#include "engine/platform.h"
#include "engine/services.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <iostream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace eng {

namespace {
// The engine the free functions below work through. Most of them test it for null and then do
// nothing or return a fallback.
Engine* g_engine = nullptr;
Application* g_app = nullptr;
}  // namespace

// ============================================================== Engine
struct Engine::AssetState {
    // Holds failures too, as placeholder entries, so a bad picture is not read again on each
    // request.
    std::unordered_map<std::string, PictureInfo> pictures;
    // File names already warned about, shared by readFile() and picture() so that one file gives
    // one warning.
    std::unordered_set<std::string> warned;
};

// g_engine is set before the Director is made, so Engine::current() already answers while the
// Director is being built.
Engine::Engine(PlatformParts parts) : parts_(std::move(parts)), assets_(std::make_unique<AssetState>()) {
    g_engine = this;
    director_ = std::make_unique<Director>();
}

// The director is shut down and freed before the pool is drained, so objects it released into the
// pool go too. g_engine is cleared last, and only if a newer engine has not replaced it.
Engine::~Engine() {
    director_->shutdown();
    director_.reset();
    drainAutoreleasePool();
    if (g_engine == this) g_engine = nullptr;
}

// Dereferences without a test: where there may be no engine, ask exists() first.
Engine& Engine::current() { return *g_engine; }
bool Engine::exists() { return g_engine != nullptr; }
Director& Engine::director() { return *director_; }

// A backend may supply its own kind of view; without a factory the plain View serves.
View* Engine::createView(const std::string& title, Size design) {
    if (parts_.createView) return parts_.createView(title, design);
    return make<View>(title, design);
}

void Engine::emitTrace(const std::string& event, const std::string& args) {
    if (!parts_.traceSink) return;
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%llu %.3f ", static_cast<unsigned long long>(director_->frameCount()),
                  director_->gameTime());
    parts_.traceSink(std::string(stamp) + event + (args.empty() ? "" : " " + args));
}

void Engine::emitError(const std::string& text) {
    if (parts_.errorSink) parts_.errorSink(text);
    else std::cerr << text << '\n';
}

// ============================================================== trace, log
void trace(const std::string& event, const std::string& args) {
    if (g_engine) g_engine->emitTrace(event, args);
}

// Puts a name in quotes for a trace or warning line. Quotes and backslashes get a backslash, and a
// line break becomes the two characters \n, so the result stays on one line.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

namespace {
LogSink& logSink() {
    static auto* sink = new LogSink;  // never destroyed: teardown at exit may still log
    return *sink;
}
}  // namespace

// An empty sink switches the extra output off; log() still traces.
void setLogSink(LogSink sink) { logSink() = std::move(sink); }

void log(LogPriority p, const std::string& tag, const std::string& text) {
    // Indexed by the priority's number, which must lie in 0 to 6: 2 gives V and 6 gives E, while 0
    // and 1 have no letter of their own.
    static const char kLetters[] = "??VDIWE";
    if (logSink()) logSink()(p, tag, text);
    trace("log", std::string(1, kLetters[static_cast<int>(p)]) + " " + tag + " " + text);
}

// Goes out twice, as a trace event and as error text. Without an engine both are dropped.
void warning(const std::string& text) {
    trace("warning", text);
    if (g_engine) g_engine->emitError("warning: " + text);
}

// ============================================================== Audio
Audio& Audio::instance() {
    static Audio a;
    return a;
}

// The event is traced before a backend is looked for, so a run without audio records the same
// request. The trace has the name as given, the backend gets the path from pathOf().
void Audio::playBackgroundMusic(const std::string& file, bool loop) {
    trace("music", quoted(file) + (loop ? " loop" : ""));
    if (g_engine && g_engine->parts().audio) g_engine->parts().audio->playMusic(assets().pathOf(file), loop);
}

void Audio::setBackgroundMusicVolume(float v) {
    trace("music-volume", shortNumber(v));
    if (g_engine && g_engine->parts().audio) g_engine->parts().audio->setMusicVolume(v);
}

// Returns 0 when there is no audio backend to play the sound. Pitch, pan and gain are passed on
// but not traced.
unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    trace("sound", quoted(file) + (loop ? " loop" : ""));
    if (g_engine && g_engine->parts().audio)
        return g_engine->parts().audio->playEffect(assets().pathOf(file), loop, pitch, pan, gain);
    return 0;
}

void Audio::stopAllEffects() {
    trace("stop-all-sounds");
    if (g_engine && g_engine->parts().audio) g_engine->parts().audio->stopAllEffects();
}

// ============================================================== JNI
namespace {
// The front every lookup hands out: traces the call, then forwards to the backend's
// environment. One per thread, since a bridge may be called from any thread.
class TracingEnv : public JniEnv {
public:
    // Uses the environment stored in the method info rather than the member below, so a later
    // lookup on this thread does not redirect a call prepared earlier.
    void callStaticVoidMethod(const JniMethodInfo& m) override {
        trace("jni", m.classPath + " " + m.methodName);
        if (m.backendEnv) m.backendEnv->callStaticVoidMethod(m);
    }
    // Only the class reference arrives here, so this one has to go through the environment of the
    // thread's last successful lookup.
    void deleteLocalRef(JniClassRef cls) override {
        if (backend) backend->deleteLocalRef(cls);
    }
    JniEnv* backend = nullptr;
};
thread_local TracingEnv t_env;
}  // namespace

// Clears the result first, and takes null strings as empty ones. On failure the class and method
// names stay filled in while env is null; the miss is both traced and logged as an error.
bool Jni::getStaticMethodInfo(JniMethodInfo& out, const char* classPath, const char* method, const char* signature) {
    out = {};
    out.classPath = classPath ? classPath : "";
    out.methodName = method ? method : "";
    JniBackend* backend = g_engine ? g_engine->parts().jni.get() : nullptr;
    if (!backend || !backend->findStaticMethod(out.classPath, out.methodName, signature ? signature : "", out)) {
        trace("jni-missing", out.classPath + " " + out.methodName);
        log(LogPriority::Error, "jni", "static method " + out.classPath + "." + out.methodName + " " +
                                           (signature ? signature : "") + " not found");
        out.env = nullptr;
        return false;
    }
    // The caller is handed the tracing front in place of the backend's environment, which is how
    // its calls get into the trace.
    t_env.backend = out.backendEnv;
    out.env = &t_env;
    return true;
}

// ============================================================== Assets
Assets& Assets::instance() {
    static Assets a;
    return a;
}

// Needs a live engine, as does pathOf() for a name it accepts.
const std::string& Assets::root() const { return g_engine->parts().assetsRoot; }

// Returns an empty path for a refused name, which readRegularFile() reports like a missing file.
// The test for two dots is a plain text search, so `a..b.png` is refused as well as `../a.png`.
std::string Assets::pathOf(const std::string& file) const {
    // Names come from code and from data files (a particle file's texture): keep them inside the folder.
    if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos) return {};
    return root() + "/" + file;
}

// Opened without waiting (a FIFO named as an asset must not hang the game) and
// checked for what it is once open, so that nothing can be swapped in between.
bool readRegularFile(const std::string& path, std::string& bytes, std::string& why, size_t limit, const char* what) {
    // On failure an empty reason means the file is missing; other failures leave a text.
    // readFile() picks its warning by that difference.
    bytes.clear();
    why.clear();
    const std::string over = " MiB " + std::string(what) + " may have";
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // The empty path is tested before errno, because open() was not called for it and errno
        // would be left from something else.
        why = path.empty() || errno == ENOENT || errno == ENOTDIR ? "" : std::string("unreadable: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) why = std::string("unreadable: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) ok = false, why = "not a regular file";
    else if (static_cast<unsigned long long>(st.st_size) > limit)
        ok = false, why = "too large: " + std::to_string(st.st_size) + " bytes, over the " + std::to_string(limit >> 20) + over;
    // Read to the end: a file that grew since it was looked at is read on, never past the limit.
    bytes.resize(ok ? static_cast<size_t>(st.st_size) : 0);
    // Counts the bytes read so far. Up to the size fstat() gave they go straight into the buffer;
    // after that the small array takes over, to find the end or pick up what was added since.
    size_t got = 0;
    char more[4096];
    while (ok) {
        const bool inPlace = got < bytes.size();
        const ssize_t n = inPlace ? ::read(fd, bytes.data() + got, bytes.size() - got) : ::read(fd, more, sizeof more);
        // A signal may interrupt the read before it has any data, which is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false, why = std::string("unreadable: ") + std::strerror(errno);
        if (n <= 0) break;
        if (!inPlace) bytes.append(more, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
        // Catches growth during reading. With a limit of 1048576 the file fails at 1048577 bytes
        // or more, and the text names the limit as 1 MiB.
        if (got > limit) ok = false, why = "too large: over the " + std::to_string(limit >> 20) + over;
    }
    // Cuts off the unread tail when the file shrank: 100 bytes expected and 60 read leaves 60.
    bytes.resize(std::min(got, bytes.size()));
    ::close(fd);
    // A failed read hands out no partial content.
    if (!ok) bytes.clear();
    return ok;
}

bool Assets::readFile(const std::string& file, std::string& bytes, size_t limit, const char* what) {
    bytes.clear();
    std::string why;
    const bool ok = readRegularFile(pathOf(file), bytes, why, limit, what);
    // insert() reports true only for a name not yet in the set, so repeated failures of one file
    // stay quiet while still returning false.
    if (!ok && g_engine && g_engine->assets_->warned.insert(file).second)
        warning(why.empty() ? "missing-asset " + quoted(file) : "bad-asset " + quoted(file) + " " + why);
    return ok;
}

// Answers from the cache after the first request, so a file changed later is not noticed by the
// same engine. Without an engine the placeholder is returned and nothing is stored.
PictureInfo Assets::picture(const std::string& file) {
    if (!g_engine) return {kPlaceholderSize, true};
    auto& st = *g_engine->assets_;
    if (auto it = st.pictures.find(file); it != st.pictures.end()) return it->second;
    PictureInfo info{kPlaceholderSize, true};
    std::string bytes;
    if (readFile(file, bytes)) {
        std::string error;
        Size size;
        PictureDecoder* dec = g_engine->parts().pictures.get();
        // The rule is the engine's, so that every backend takes and refuses the same files.
        if (dec && checkPicture(bytes, size, error) && dec->decode(file, bytes, size, error)) {
            info = {size, false};
        } else if (st.warned.insert(file).second) {
            // Reached only when the file was read but then refused, since readFile() warns about
            // its own failures. The text comes from whichever of the check and the decoder said
            // no.
            warning("bad-asset " + quoted(file) + " " + (dec ? error : std::string("no picture decoder")));
        }
    }
    st.pictures.emplace(file, info);
    return info;
}

size_t Assets::cachedPictures() const { return g_engine ? g_engine->assets_->pictures.size() : 0; }

// ============================================================== Random
namespace {
// A fixed start, so a run that does not call seedRandom() draws the same numbers every time.
uint64_t g_rng = 0x9E3779B97F4A7C15ull;
}
// splitmix64: small, fast and good enough for a game's choices.
uint32_t random32() {
    // The state moves on by an odd constant, so it passes through all 64-bit values before
    // repeating. The mixing works on a copy, whose upper half is returned.
    uint64_t z = (g_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
// The odd factor keeps different seeds on different states; seed 0 gives state 1.
void seedRandom(uint64_t seed) { g_rng = seed * 0x2545F4914F6CDD1Dull + 1; }

// ============================================================== Application
Application::Application() { g_app = this; }
// Leaves the pointer alone if a newer application has taken its place.
Application::~Application() {
    if (g_app == this) g_app = nullptr;
}
Application* Application::instance() { return g_app; }

// Fails unless both an application and an engine exist. The surface attributes are set up before
// the application's own start, whose result is returned.
bool Application::launch() {
    if (!g_app || !g_engine) return false;
    g_app->initSurfaceAttributes();
    return g_app->applicationDidFinishLaunching();
}

// Has no effect before the engine exists, as nothing is kept for later.
void setDefaultSurfaceAttributes(const SurfaceAttributes& a) {
    if (g_engine) g_engine->setSurfaceAttributes(a);
}

}  // namespace eng
