// android_main.cpp - the native entry points a host app calls: the library-load
// hook and the static natives of org.playday.game.GameLib (app/jni/java).
//
// The host loads libplayday_jni; the load hook keeps the VM, captures the app's
// class loader through the host activity class (the game thread may be one the
// VM did not start, whose FindClass sees only system classes) and runs the
// game's start-up hook.
//
// The natives' contract, kept here whatever the host does:
// - A game runs on one thread, the one whose surface launched it. While it runs,
//   the engine's natives (surface, step, pause, resume, shutdown) called from any
//   other thread are refused with one log line; once it has ended or been shut
//   down, any thread may launch a new one.
// - A game call that comes back into a native from Java (an ad SDK method that
//   calls GameLib) is refused with one log line, except a shutdown, which takes
//   effect when the outer call returns: the engine is never torn down under a
//   call that is still using it.
// - Touches and keys may come from any thread, also from inside a call: they
//   wait in a queue of their own and reach the game at the start of its next step.
//   The queue is bounded: past its bound the oldest moves go first; every down and
//   up of a touch it took is kept (a touch begun when nothing can go is refused
//   whole, with one log line until the queue empties). A coordinate that is not a
//   finite number is refused: a touch begun so, and a move; an up so ends its touch
//   where it last was.
// - A surface made again while the game runs (the app came back) relaunches
//   nothing. The next surface after the game ended or was shut down starts a
//   fresh game: the start-up hook again, the engine, the launch with its ads.
#include "kit/AdBridge.h"
#include "shell/AppDelegate.h"

#include <engine/engine.h>
#include <engine/platform.h>
#include <engine_headless/headless.h>
#include <engine_jvm/jvm.h>

#include <jni.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

constexpr jint kAndroidKeyBack = 4;
constexpr jint kAndroidKeyEscape = 111;
constexpr const char* kTag = "GameLib";

// ---------------------------------------------------------------- the game, guarded
// Only an admitted call (see Call) touches these. What has a destructor is never
// destroyed: the host may exit (System.exit runs the exit handlers) with a game alive,
// or while another thread is inside a call; the engine goes only in shutDown.
std::unique_ptr<eng::Engine>& g_engine = *new std::unique_ptr<eng::Engine>;
bool g_delegateFresh = false;  // the load hook's delegate has not launched a game yet
bool g_shutdownAsked = false;  // nativeShutdown came from inside a call

std::mutex g_callMutex;                        // held by the one admitted call
std::atomic<std::thread::id> g_gameThread{};   // the running game's thread; none when no game runs
std::atomic<bool> g_ended{false};              // the running game has ended (read from any thread)
thread_local bool t_inCall = false;            // this thread is inside an admitted call

// ---------------------------------------------------------------- input from any thread
struct Input {
    enum Kind { Began, Moved, Ended, Key } kind;
    eng::Vec2 at;
    eng::KeyCode key;
    int finger = 0;  // the host's pointer id
};
// Far more than a frame's worth of a child's touches: 2,048 taps between two steps.
constexpr size_t kMaxQueuedInput = 4096;
constexpr size_t kMaxFingers = 64;
void refuse(const char* native, const char* why);

struct InputQueue {
    std::vector<Input> events;
    size_t moves = 0;          // of events, the moves (what may go when it is full)
    bool overflowSaid = false; // the one log line of a full queue, until it empties
    // Each finger down now, by pointer id: one the queue took has its moves and up
    // taken; one it refused, its moves and up refused.
    struct Finger {
        int id;
        bool refusing;
        eng::Vec2 last;        // where it last was
    };
    std::vector<Finger> fingers;
    Finger* finger(int id) {
        for (Finger& f : fingers)
            if (f.id == id) return &f;
        return nullptr;
    }

    void clear() {
        events.clear();
        moves = 0;
        overflowSaid = false;
    }
    // Room for one more, by dropping the oldest move; false when there is none to drop.
    bool makeRoom() {
        if (events.size() < kMaxQueuedInput) return true;
        if (moves == 0) return false;
        events.erase(std::find_if(events.begin(), events.end(), [](const Input& i) { return i.kind == Input::Moved; }));
        --moves;
        return true;
    }
    void push(Input in) {
        const bool finite = std::isfinite(in.at.x) && std::isfinite(in.at.y);
        Finger* f = in.kind == Input::Key ? nullptr : finger(in.finger);
        switch (in.kind) {
            case Input::Began:
                if (!f && fingers.size() >= kMaxFingers)  // a host that never lets go of them
                    return refuse("nativeTouchBegan", "more fingers down than any screen has");
                if (!f) f = &fingers.emplace_back(Finger{in.finger, false, {}});
                if (!finite || !makeRoom()) {
                    f->refusing = true;
                    return finite ? full("nativeTouchBegan") : refuse("nativeTouchBegan", "a coordinate is not a finite number");
                }
                f->refusing = false;
                f->last = in.at;
                break;
            case Input::Moved:
                if (!f || f->refusing) return;
                if (!finite) return refuse("nativeTouchMoved", "a coordinate is not a finite number");
                if (!makeRoom()) return;  // (only downs and ups are queued: this one goes)
                f->last = in.at;
                ++moves;
                break;
            case Input::Ended: {
                const bool touching = f && !f->refusing, refused = f && f->refusing;
                if (!finite && !f) return;             // nothing to end, nowhere
                if (!finite) in.at = f->last;          // the touch still ends, where it last was
                if (f) fingers.erase(fingers.begin() + (f - fingers.data()));
                if (refused) return;
                if (!makeRoom() && !touching) return;  // a touch taken is ended even when full
                break;
            }
            case Input::Key:
                if (!makeRoom()) return full("nativeKeyReleased");
                break;
        }
        events.push_back(in);
    }
    void full(const char* native) {
        if (!overflowSaid) refuse(native, "the input queue is full (the game has not stepped); until it steps, touches are refused");
        overflowSaid = true;
    }
};
std::mutex g_inputMutex;
InputQueue& g_input = *new InputQueue;

void queueInput(const Input& in) {
    if (g_gameThread.load() == std::thread::id()) return;  // no game runs: nothing to touch
    std::lock_guard lock(g_inputMutex);
    g_input.push(in);
}

void dropQueuedInput() {
    std::lock_guard lock(g_inputMutex);
    g_input.clear();
    g_input.fingers.clear();
}

void deliverQueuedInput(eng::Director& director) {
    std::vector<Input> input;
    {
        std::lock_guard lock(g_inputMutex);
        input.swap(g_input.events);
        g_input.clear();
    }
    for (const Input& in : input) {
        switch (in.kind) {
            case Input::Began: director.queueTouchBegan(in.at, in.finger); break;
            case Input::Moved: director.queueTouchMoved(in.at, in.finger); break;
            case Input::Ended: director.queueTouchEnded(in.at, in.finger); break;
            case Input::Key: director.queueKeyReleased(in.key); break;
        }
    }
}

// ---------------------------------------------------------------- helpers
// Log lines go to the platform's log, from the start-up hook on (before the engine exists).
void toPlatformLog(eng::LogPriority p, const std::string& tag, const std::string& text) {
#ifdef __ANDROID__
    int priority = ANDROID_LOG_INFO;
    switch (p) {
        case eng::LogPriority::Verbose: priority = ANDROID_LOG_VERBOSE; break;
        case eng::LogPriority::Debug: priority = ANDROID_LOG_DEBUG; break;
        case eng::LogPriority::Warn: priority = ANDROID_LOG_WARN; break;
        case eng::LogPriority::Error: priority = ANDROID_LOG_ERROR; break;
        default: break;
    }
    __android_log_write(priority, tag.c_str(), text.c_str());
#else
    static const char kLetters[] = "??VDIWE";
    std::fprintf(stderr, "%c %s %s\n", kLetters[static_cast<int>(p)], tag.c_str(), text.c_str());
#endif
}

std::string utf8(JNIEnv* env, jstring s) {
    std::string out;
    if (!s) return out;
    if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
        out = chars;
        env->ReleaseStringUTFChars(s, chars);
    }
    return out;
}

eng::KeyCode keyOf(jint androidKeyCode) {
    switch (androidKeyCode) {
        case kAndroidKeyBack: return eng::KeyCode::Back;
        case kAndroidKeyEscape: return eng::KeyCode::Escape;
        default: return eng::KeyCode::Other;
    }
}

// Straight to the platform's log: the engine's log also traces into the engine,
// which a refused thread must not touch.
void refuse(const char* native, const char* why) {
    toPlatformLog(eng::LogPriority::Error, kTag, std::string(native) + " refused: " + why);
}

// Tears the game down; the next surface launches a fresh one.
void shutDown() {
    g_gameThread.store(std::thread::id());
    g_engine.reset();
    release_app_delegate();
    g_delegateFresh = false;
    g_shutdownAsked = false;
    g_ended.store(false);
    dropQueuedInput();
}

// Admits one call of a native that uses the engine, or refuses it with one log
// line. A thread other than the running game's is refused without waiting, so a
// call into Java that waits for that thread cannot deadlock against it.
class Call {
public:
    explicit Call(const char* native) {
        if (t_inCall) {
            refuse(native, "called from inside a call of the game (a Java method called back)");
            return;
        }
        const std::thread::id self = std::this_thread::get_id();
        if (!mayEnter(self)) {
            refuse(native, "called from a thread other than the game's");
            return;
        }
        lock_ = std::unique_lock(g_callMutex);
        if (!mayEnter(self)) {  // a game was launched on another thread meanwhile
            lock_.unlock();
            refuse(native, "called from a thread other than the game's");
            return;
        }
        t_inCall = admitted_ = true;
    }
    ~Call() {
        if (!admitted_) return;
        t_inCall = false;
        if (g_shutdownAsked) shutDown();  // asked for inside the call, done now that it is over
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    explicit operator bool() const { return admitted_; }

private:
    static bool mayEnter(std::thread::id self) {
        const std::thread::id game = g_gameThread.load();
        return game == std::thread::id() || game == self;
    }
    std::unique_lock<std::mutex> lock_;
    bool admitted_ = false;
};

bool gameRuns() { return g_engine && !g_engine->director().hasEnded(); }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::setLogSink(toPlatformLog);
    eng::jvm::useVM(vm);
    JNIEnv* env = eng::jvm::threadEnv();
    if (!env) return JNI_ERR;
    // This thread runs System.loadLibrary, so its FindClass sees the app's classes.
    eng::jvm::captureClassLoader(env, bridge::hostActivityClass());
    std::lock_guard lock(g_callMutex);
    android_app_init(env);
    g_delegateFresh = true;
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    {
        std::lock_guard lock(g_callMutex);
        shutDown();
    }
    eng::jvm::forgetVM();
}

JNIEXPORT jboolean JNICALL Java_org_playday_game_GameLib_nativeSurfaceReady(JNIEnv* env, jclass,
                                                                             jstring assetsRoot) {
    Call call("nativeSurfaceReady");
    if (!call) return JNI_FALSE;
    if (gameRuns()) return JNI_TRUE;  // a surface made again: the game goes on where it stood

    // A new launch: the first after loading, or one after the game ended or was shut down.
    g_engine.reset();
    if (!g_delegateFresh) android_app_init(env);
    g_delegateFresh = false;
    dropQueuedInput();
    g_ended.store(false);

    eng::headless::Options options;
    if (std::string root = utf8(env, assetsRoot); !root.empty()) options.assetsRoot = root;
    eng::PlatformParts parts = eng::headless::parts(options);
    parts.jni = eng::jvm::makeBackend();
#ifdef __ANDROID__
    parts.errorSink = [](const std::string& text) { __android_log_write(ANDROID_LOG_WARN, "engine", text.c_str()); };
#endif
    g_engine = std::make_unique<eng::Engine>(std::move(parts));
    g_gameThread.store(std::this_thread::get_id());
    if (!eng::Application::launch()) {
        shutDown();
        return JNI_FALSE;
    }
    return g_shutdownAsked ? JNI_FALSE : JNI_TRUE;
}

JNIEXPORT jboolean JNICALL Java_org_playday_game_GameLib_nativeStep(JNIEnv*, jclass) {
    Call call("nativeStep");
    if (!call || !g_engine) return JNI_FALSE;
    eng::Director& director = g_engine->director();
    deliverQueuedInput(director);
    const bool ran = director.stepFrame();
    if (director.hasEnded() && !g_ended.exchange(true)) {
        g_gameThread.store(std::thread::id());  // no game runs: the next surface may come from any thread
        dropQueuedInput();
    }
    return ran ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_playday_game_GameLib_nativeHasEnded(JNIEnv*, jclass) {
    return g_ended.load() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeTouchBegan(JNIEnv*, jclass, jfloat x, jfloat y) {
    queueInput({Input::Began, {x, y}, eng::KeyCode::Other});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeTouchMoved(JNIEnv*, jclass, jfloat x, jfloat y) {
    queueInput({Input::Moved, {x, y}, eng::KeyCode::Other});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeTouchEnded(JNIEnv*, jclass, jfloat x, jfloat y) {
    queueInput({Input::Ended, {x, y}, eng::KeyCode::Other});
}

// Each finger by the host's pointer id: the engine dispatches them one by one.
JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeFingerBegan(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    queueInput({Input::Began, {x, y}, eng::KeyCode::Other, id});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeFingerMoved(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    queueInput({Input::Moved, {x, y}, eng::KeyCode::Other, id});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeFingerEnded(JNIEnv*, jclass, jint id, jfloat x, jfloat y) {
    queueInput({Input::Ended, {x, y}, eng::KeyCode::Other, id});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeKeyReleased(JNIEnv*, jclass, jint keyCode) {
    queueInput({Input::Key, {}, keyOf(keyCode)});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativePause(JNIEnv*, jclass) {
    Call call("nativePause");
    if (call && g_engine && eng::Application::instance()) eng::Application::instance()->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeResume(JNIEnv*, jclass) {
    Call call("nativeResume");
    if (call && g_engine && eng::Application::instance()) eng::Application::instance()->applicationWillEnterForeground();
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeShutdown(JNIEnv*, jclass) {
    if (t_inCall) {  // from inside a call: the engine is in use below us; done when that call returns
        g_shutdownAsked = true;
        return;
    }
    Call call("nativeShutdown");
    if (call) g_shutdownAsked = true;
}

}  // extern "C"
