// android_main.cpp - the native entry points a host app calls: the library-load
// hook and the static natives of org.playday.game.GameLib (app/jni/java).
//
// The host loads libplayday_jni; the load hook keeps the VM, captures the app's
// class loader through the host activity class (the game thread may be one the
// VM did not start, whose FindClass sees only system classes) and runs the
// game's start-up hook. Every native below is called on the game thread, in the
// order surface ready, then frames with input and lifecycle calls in between.
#include "shell/AdBridge.h"
#include "shell/AppDelegate.h"

#include <engine/engine.h>
#include <engine/platform.h>
#include <engine_headless/headless.h>
#include <engine_jvm/jvm.h>

#include <jni.h>

#include <cstdio>
#include <memory>
#include <string>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace {

constexpr jint kAndroidKeyBack = 4;
constexpr jint kAndroidKeyEscape = 111;

std::unique_ptr<eng::Engine> g_engine;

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

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    eng::setLogSink(toPlatformLog);
    eng::jvm::useVM(vm);
    JNIEnv* env = eng::jvm::threadEnv();
    if (!env) return JNI_ERR;
    // This thread runs System.loadLibrary, so its FindClass sees the app's classes.
    eng::jvm::captureClassLoader(env, bridge::hostActivityClass());
    android_app_init(env);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* /*vm*/, void* /*reserved*/) {
    g_engine.reset();
    release_app_delegate();
    eng::jvm::forgetVM();
}

JNIEXPORT jboolean JNICALL Java_org_playday_game_GameLib_nativeSurfaceReady(JNIEnv* env, jclass,
                                                                             jstring assetsRoot) {
    if (g_engine) return JNI_TRUE;  // a surface made again (after the background) relaunches nothing
    eng::headless::Options options;
    if (std::string root = utf8(env, assetsRoot); !root.empty()) options.assetsRoot = root;
    eng::PlatformParts parts = eng::headless::parts(options);
    parts.jni = eng::jvm::makeBackend();
#ifdef __ANDROID__
    parts.errorSink = [](const std::string& text) { __android_log_write(ANDROID_LOG_WARN, "engine", text.c_str()); };
#endif
    g_engine = std::make_unique<eng::Engine>(std::move(parts));
    return eng::Application::launch() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_playday_game_GameLib_nativeStep(JNIEnv*, jclass) {
    if (!g_engine) return JNI_FALSE;
    return g_engine->director().stepFrame() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_org_playday_game_GameLib_nativeHasEnded(JNIEnv*, jclass) {
    return g_engine && g_engine->director().hasEnded() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeTouchBegan(JNIEnv*, jclass, jfloat x, jfloat y) {
    if (g_engine) g_engine->director().queueTouchBegan({x, y});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeTouchMoved(JNIEnv*, jclass, jfloat x, jfloat y) {
    if (g_engine) g_engine->director().queueTouchMoved({x, y});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeTouchEnded(JNIEnv*, jclass, jfloat x, jfloat y) {
    if (g_engine) g_engine->director().queueTouchEnded({x, y});
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeKeyReleased(JNIEnv*, jclass, jint keyCode) {
    if (g_engine) g_engine->director().queueKeyReleased(keyOf(keyCode));
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativePause(JNIEnv*, jclass) {
    if (g_engine && eng::Application::instance()) eng::Application::instance()->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeResume(JNIEnv*, jclass) {
    if (g_engine && eng::Application::instance()) eng::Application::instance()->applicationWillEnterForeground();
}

JNIEXPORT void JNICALL Java_org_playday_game_GameLib_nativeShutdown(JNIEnv*, jclass) {
    g_engine.reset();
    release_app_delegate();
}

}  // extern "C"
