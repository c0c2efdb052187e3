// jvm_backend_test.cpp - the engine's JNI backend against a real VM embedded here.
//
// The app's classes (the ad SDK, the host activity, the call log) sit behind a
// class loader of their own, as on a phone: FindClass from this program's threads
// sees only the system classes, so every lookup of theirs has to go through the
// loader captured the way the library-load hook captures it. The VM runs with
// -Xcheck:jni; any warning of it (a JNI call made with an exception pending, too
// many local references, ...) fails the test that caused it.
#include "kit/AdBridge.h"

#include <engine/engine.h>
#include <engine/platform.h>
#include <engine_jvm/jvm.h>

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kAttachedThreadName = "playday-native";
constexpr const char* kCallLog = "org/playday/test/CallLog";

// ---------------------------------------------------------------- the VM, once per process
std::mutex g_vmOutputMutex;
std::string g_vmOutput;
jclass g_activity = nullptr;  // global reference: the class the loader is captured from

jint captureVmOutput(FILE*, const char* format, va_list args) {
    char line[2048];
    const int n = std::vsnprintf(line, sizeof line, format, args);
    std::lock_guard lock(g_vmOutputMutex);
    g_vmOutput += line;
    return n;
}

// The VM's warnings since the last take, their first lines only (the rest is a native stack).
std::string takeVmWarnings() {
    std::lock_guard lock(g_vmOutputMutex);
    std::string warnings;
    for (size_t at = g_vmOutput.find("WARNING"); at != std::string::npos; at = g_vmOutput.find("WARNING", at + 1))
        warnings += g_vmOutput.substr(at, g_vmOutput.find('\n', at) - at) + "\n";
    g_vmOutput.clear();
    return warnings;
}

std::string dotted(std::string path) {
    for (char& c : path)
        if (c == '/') c = '.';
    return path;
}

class Vm : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + PLAYDAY_JVM_BOOT_CLASSPATH;
        JavaVMOption options[3] = {};
        options[0].optionString = classPath.data();
        options[1].optionString = const_cast<char*>("-Xcheck:jni");
        options[2].optionString = const_cast<char*>("vfprintf");
        options[2].extraInfo = reinterpret_cast<void*>(&captureVmOutput);
        JavaVMInitArgs init{JNI_VERSION_1_6, 3, options, JNI_FALSE};
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &init), JNI_OK);
        eng::jvm::useVM(vm);

        // The app's own loader, over the app's and the ad SDK's classes.
        jclass loaderClass = env->FindClass("org/playday/test/AppLoader");
        ASSERT_NE(loaderClass, nullptr);
        jmethodID load = env->GetStaticMethodID(loaderClass, "load", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Class;");
        ASSERT_NE(load, nullptr);
        jstring paths = env->NewStringUTF(PLAYDAY_JVM_APP_CLASSPATH);
        jstring name = env->NewStringUTF(dotted(bridge::hostActivityClass()).c_str());
        auto activity = static_cast<jclass>(env->CallStaticObjectMethod(loaderClass, load, paths, name));
        ASSERT_FALSE(eng::jvm::clearException(env, "loading the app's classes"));
        ASSERT_NE(activity, nullptr);
        g_activity = static_cast<jclass>(env->NewGlobalRef(activity));
        ASSERT_TRUE(eng::jvm::captureClassLoader(env, g_activity));
        env->DeleteLocalRef(activity);
        env->DeleteLocalRef(name);
        env->DeleteLocalRef(paths);
        env->DeleteLocalRef(loaderClass);
    }
};
[[maybe_unused]] const auto* const g_vmEnvironment = ::testing::AddGlobalTestEnvironment(new Vm);

// ---------------------------------------------------------------- the Java call log
// The helpers' own calls must not throw; checking also keeps -Xcheck:jni content.
void expectNoException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
    ADD_FAILURE() << "a test helper's Java call threw";
}

jclass callLog(JNIEnv* env) {
    jclass cls = eng::jvm::findClass(env, kCallLog);
    EXPECT_NE(cls, nullptr) << "the app's classes are out of reach";
    return cls;
}

// A CallLog method that takes nothing and answers a String.
std::string callLogString(const char* method) {
    JNIEnv* env = eng::jvm::threadEnv();
    jclass cls = callLog(env);
    if (!cls) return "(no call log)";
    auto s = static_cast<jstring>(env->CallStaticObjectMethod(cls, env->GetStaticMethodID(cls, method, "()Ljava/lang/String;")));
    expectNoException(env);
    std::string out;
    if (const char* chars = s ? env->GetStringUTFChars(s, nullptr) : nullptr) {
        out = chars;
        env->ReleaseStringUTFChars(s, chars);
    }
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(cls);
    return out;
}

// The Java methods called since the last take, comma separated.
std::string takeCalls() { return callLogString("take"); }

// Makes the named Java method throw from now on; empty: none throws.
void throwIn(const std::string& method) {
    JNIEnv* env = eng::jvm::threadEnv();
    jclass cls = callLog(env);
    if (!cls) return;
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray methods = env->NewObjectArray(method.empty() ? 0 : 1, stringClass, nullptr);
    if (!method.empty()) {
        jstring name = env->NewStringUTF(method.c_str());
        env->SetObjectArrayElement(methods, 0, name);
        env->DeleteLocalRef(name);
    }
    env->CallStaticVoidMethod(cls, env->GetStaticMethodID(cls, "throwIn", "([Ljava/lang/String;)V"), methods);
    expectNoException(env);
    env->DeleteLocalRef(methods);
    env->DeleteLocalRef(stringClass);
    env->DeleteLocalRef(cls);
}

int liveAttachedThreads() {
    JNIEnv* env = eng::jvm::threadEnv();
    jclass cls = callLog(env);
    if (!cls) return -1;
    jstring name = env->NewStringUTF(kAttachedThreadName);
    const jint n = env->CallStaticIntMethod(cls, env->GetStaticMethodID(cls, "liveThreadsNamed", "(Ljava/lang/String;)I"), name);
    expectNoException(env);
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(cls);
    return n;
}

void leaveExceptionPending(JNIEnv* env, const char* message) {
    jclass cls = env->FindClass("java/lang/IllegalArgumentException");
    env->ThrowNew(cls, message);
    env->DeleteLocalRef(cls);
}

// ---------------------------------------------------------------- the fixture
// An engine whose JNI backend is the JVM one; its trace is kept for the checks.
class Jvm : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlatformParts parts;
        parts.jni = eng::jvm::makeBackend();
        parts.traceSink = [this](const std::string& line) {
            std::lock_guard lock(traceMutex_);
            trace_.push_back(line);
        };
        engine_ = std::make_unique<eng::Engine>(std::move(parts));
        takeCalls();
        takeVmWarnings();
    }

    void TearDown() override {
        throwIn("");
        JNIEnv* env = eng::jvm::threadEnv();
        EXPECT_FALSE(env->ExceptionCheck());
        env->ExceptionClear();
        EXPECT_EQ(takeVmWarnings(), "");
        engine_.reset();
    }

    // The ARGS of every trace line of that event ("log" gives "P TAG TEXT").
    std::vector<std::string> events(const std::string& event) {
        std::lock_guard lock(traceMutex_);
        std::vector<std::string> out;
        for (const std::string& line : trace_) {
            const size_t at = line.find(' ', line.find(' ') + 1) + 1;
            if (line.compare(at, event.size() + 1, event + " ") == 0) out.push_back(line.substr(at + event.size() + 1));
        }
        return out;
    }

    void clearTrace() {
        std::lock_guard lock(traceMutex_);
        trace_.clear();
    }

    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const std::string& e : events("log"))
            if (e.rfind("E jni ", 0) == 0) out.push_back(e.substr(6));
        return out;
    }

private:
    std::unique_ptr<eng::Engine> engine_;
    std::mutex traceMutex_;
    std::vector<std::string> trace_;
};

// ---------------------------------------------------------------- the bridges over the VM
struct Request {
    void (*ask)();
    const char* javaMethod;
    bool onActivity;
};

const Request kRequests[] = {
    {AdBridge::Show_Banner_Top, "Show_Banner_Top", false},
    {AdBridge::Show_Banner_Bottom, "Show_Banner_Bottom", false},
    {AdBridge::Hide_Banner, "hide_Banner", false},
    {AdBridge::Show_Banner, "Show_Banner", false},
    {AdBridge::Show_MoreGames, "Show_More_Games", false},
    {AdBridge::Show_InterstitialAD, "Show_Interstitial_AD", false},
    {AdBridge::Show_BoxAD_Landscape_Right, "Show_Box_Landscape_Right", false},
    {AdBridge::Show_BoxAD_Landscape_Left, "Show_Box_Landscape_Left", false},
    {AdBridge::Hide_BoxAD, "Hide_Box", false},
    {AdBridge::Show_BoxAD_portrait_Top, "Show_Box_portrait_Top", false},
    {AdBridge::Show_BoxAD_portrait_Center, "Show_Box_portrait_Center", false},
    {AdBridge::Show_BoxAD_portrait_Bottom, "Show_Box_portrait_Bottom", false},
    {AdBridge::Show_interstitial_Cross_Promotion, "Show_Cross_Full_AD", false},
    {AdBridge::Coppa_Active, "Coppa_Active", false},
    {VideoBridge::Show_Video, "Show_Video", true},
};

TEST_F(Jvm, EveryRequestReachesItsJavaMethodOnce) {
    for (const Request& r : kRequests) {
        SCOPED_TRACE(r.javaMethod);
        r.ask();
        EXPECT_EQ(takeCalls(), r.javaMethod);
    }
    std::vector<std::string> expected;
    for (const Request& r : kRequests)
        expected.push_back(std::string(r.onActivity ? bridge::hostActivityClass() : bridge::kAdSdkClass) + " " + r.javaMethod);
    EXPECT_EQ(events("jni"), expected);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(Jvm, RequestsInARowArriveInOrderAsSeparateCalls) {
    AdBridge::Show_Banner_Top();
    AdBridge::Hide_BoxAD();
    AdBridge::Show_Banner_Top();
    EXPECT_EQ(takeCalls(), "Show_Banner_Top,Hide_Box,Show_Banner_Top");
}

// ---------------------------------------------------------------- failures, on any thread
struct Failure {
    const char* name;
    const char* classPath;
    const char* method;
    const char* signature;
    const char* throwing;   // the Java method made to throw, or ""
    bool leftPending;       // an exception is pending before the lookup (left by the host)
    bool found;             // what the lookup answers
    const char* called;     // what reaches Java
    const char* logged;     // the one error line holds this
};

const Failure kFailures[] = {
    {"ad SDK class absent", "com/promora/absentsdk", "Show_Banner_Top", "()V", "", false, false, "", "com/promora/absentsdk.Show_Banner_Top"},
    {"method missing", bridge::kAdSdkClass, "Show_Banner_Middle", "()V", "", false, false, "", "promorasdk.Show_Banner_Middle"},
    {"signature differs", bridge::kAdSdkClass, "Show_Banner_Top", "(I)V", "", false, false, "", "Show_Banner_Top (I)V"},
    {"method throws", bridge::kAdSdkClass, "Show_Banner_Top", "()V", "Show_Banner_Top", false, true, "Show_Banner_Top",
     "IllegalStateException: made to throw in Show_Banner_Top"},
    {"exception left pending by the host", bridge::kAdSdkClass, "Show_Banner_Top", "()V", "", true, true, "Show_Banner_Top",
     "IllegalArgumentException: left pending by the host"},
};

struct Outcome {
    bool found = false;
    std::string called;
    bool pending = true;
    std::string later;  // a good request afterwards
};

// One bridge-style request (look up, call, delete the class reference), then a good one.
Outcome attempt(const Failure& f) {
    Outcome o;
    throwIn(f.throwing);
    JNIEnv* env = eng::jvm::threadEnv();
    if (f.leftPending) leaveExceptionPending(env, "left pending by the host");
    eng::JniMethodInfo info;
    o.found = eng::Jni::getStaticMethodInfo(info, f.classPath, f.method, f.signature);
    if (o.found) {
        info.env->callStaticVoidMethod(info);
        info.env->deleteLocalRef(info.classID);
    }
    o.pending = env->ExceptionCheck();
    o.called = takeCalls();
    throwIn("");
    AdBridge::Show_MoreGames();
    o.later = takeCalls();
    return o;
}

class JvmFailures : public Jvm {
protected:
    void check(const Failure& f, const Outcome& o) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(o.found, f.found);
        EXPECT_EQ(o.called, f.called);
        EXPECT_FALSE(o.pending);
        EXPECT_EQ(o.later, "Show_More_Games");
        const std::vector<std::string> lines = errors();
        ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(f.logged), std::string::npos) << lines[0];
        EXPECT_EQ(takeVmWarnings(), "");
    }
};

TEST_F(JvmFailures, OnTheThreadThatCreatedTheVm) {
    for (const Failure& f : kFailures) {
        Outcome o = attempt(f);
        check(f, o);
        clearTrace();
    }
}

TEST_F(JvmFailures, OnThreadsTheVmHasNeverSeen) {
    for (const Failure& f : kFailures) {
        Outcome o;
        int attachedDuring = 0;
        std::thread([&] {
            o = attempt(f);
            attachedDuring = liveAttachedThreads();
        }).join();
        check(f, o);
        EXPECT_EQ(attachedDuring, 1);
        EXPECT_EQ(liveAttachedThreads(), 0) << "a thread that exited is still attached";
        clearTrace();
    }
}

TEST_F(Jvm, AThrowingStaticInitialiserLeavesNothingPending) {
    // The first lookup runs the initialiser; later ones meet a class that cannot be initialised.
    const char* const kExceptions[] = {"ExceptionInInitializerError; caused by: java.lang.IllegalStateException: initialiser of BrokenInit failed",
                                       "NoClassDefFoundError: Could not initialize class org.playday.test.BrokenInit"};
    for (const char* exception : kExceptions) {
        SCOPED_TRACE(exception);
        clearTrace();
        eng::JniMethodInfo info;
        EXPECT_FALSE(eng::Jni::getStaticMethodInfo(info, "org/playday/test/BrokenInit", "Call", "()V"));
        EXPECT_FALSE(eng::jvm::threadEnv()->ExceptionCheck());
        const std::vector<std::string> lines = errors();
        ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(exception), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("BrokenInit.Call ()V"), std::string::npos) << lines[1];
    }
    AdBridge::Show_MoreGames();
    EXPECT_EQ(takeCalls(), "Show_More_Games");
}

// ---------------------------------------------------------------- threads and the class loader
TEST_F(Jvm, AThreadTheVmHasNeverSeenIsAttachedOnceAndLetGoAtItsEnd) {
    std::string javaThread;
    int attachedDuring = 0;
    std::thread([&] {
        AdBridge::Show_MoreGames();
        VideoBridge::Show_Video();
        javaThread = callLogString("lastThread");
        attachedDuring = liveAttachedThreads();
    }).join();
    EXPECT_EQ(takeCalls(), "Show_More_Games,Show_Video");
    EXPECT_EQ(javaThread, kAttachedThreadName);
    EXPECT_EQ(attachedDuring, 1);
    EXPECT_EQ(liveAttachedThreads(), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(Jvm, ManyRequestsOnOneThreadLeaveNoLocalReferenceBehind) {
    // A thread with no Java frame keeps every local reference until it detaches;
    // -Xcheck:jni warns once they pass its capacity.
    constexpr int kRounds = 200;
    std::thread([] {
        for (int i = 0; i < kRounds; ++i) {
            AdBridge::Show_MoreGames();
            eng::JniMethodInfo info;
            eng::Jni::getStaticMethodInfo(info, bridge::kAdSdkClass, "Show_Banner_Middle", "()V");
            eng::Jni::getStaticMethodInfo(info, "com/promora/absentsdk", "Show_Banner_Top", "()V");
        }
    }).join();
    EXPECT_EQ(errors().size(), 2u * kRounds);
    EXPECT_EQ(takeVmWarnings(), "");
    EXPECT_EQ(events("jni").size(), size_t{kRounds});
}

TEST_F(Jvm, TheAppsClassesAreFoundThroughTheLoaderCapturedAtStartUp) {
    JNIEnv* env = eng::jvm::threadEnv();
    jclass direct = env->FindClass(bridge::kAdSdkClass);
    env->ExceptionClear();
    ASSERT_EQ(direct, nullptr) << "the ad SDK is on the system class path: this test would show nothing";

    eng::jvm::releaseClassLoader();
    AdBridge::Show_Banner_Top();
    EXPECT_EQ(errors().size(), 1u);
    ASSERT_TRUE(eng::jvm::captureClassLoader(env, g_activity));
    AdBridge::Show_Banner_Top();
    EXPECT_EQ(takeCalls(), "Show_Banner_Top") << "only the request made with the loader reaches Java";
    EXPECT_EQ(events("jni-missing"), std::vector<std::string>{std::string(bridge::kAdSdkClass) + " Show_Banner_Top"});
}

}  // namespace
