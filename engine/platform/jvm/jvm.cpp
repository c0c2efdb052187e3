// jvm.cpp - the JNI backend over a real JavaVM. See engine_jvm/jvm.h.
#include "engine_jvm/jvm.h"

#include "engine/services.h"

#include <atomic>
#include <mutex>

namespace eng::jvm {
namespace {

// Used both to ask for an env and to attach a thread, so the two agree.
constexpr jint kVersion = JNI_VERSION_1_6;
constexpr const char* kTag = "jni";

// Atomic because any thread may read it while start-up or teardown writes it. Null means no VM,
// and threadEnv() then returns null.
std::atomic<JavaVM*> g_vm{nullptr};

// The app's class loader, for threads whose FindClass sees only the system one.
std::mutex g_loaderMutex;
// Both fields change together under the mutex. The global reference is valid on every thread, and
// keeping the loader alive also keeps its class loaded, which the method id depends on.
jobject g_loader = nullptr;          // global reference
jmethodID g_loadClass = nullptr;     // ClassLoader.loadClass(String)

// Detaches, at thread exit, a thread that threadEnv() attached. A thread the VM
// started itself (or that attached on its own) is left as it is.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // The comparison with g_vm keeps a thread that exits after forgetVM() from calling into a
        // VM that may be gone.
        if (vm && vm == g_vm.load()) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

void logError(const std::string& text) { eng::log(eng::LogPriority::Error, kTag, text); }

// Takes the pending exception off the thread, so that JNI may be used again.
jthrowable takeException(JNIEnv* env) {
    // The caller owns the returned local reference. Clearing comes before any description, since
    // most JNI calls are not allowed while an exception is pending.
    jthrowable t = env->ExceptionOccurred();
    if (t) env->ExceptionClear();
    return t;
}

// Call with nothing pending, as it uses FindClass. A class that cannot be found counts as "not an
// instance", and the exception from that search is dropped.
bool isInstance(JNIEnv* env, jthrowable t, const char* classPath) {
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        env->ExceptionClear();
        return false;
    }
    const bool yes = env->IsInstanceOf(t, cls);
    env->DeleteLocalRef(cls);
    return yes;
}

// Throwable.toString() of the exception and of its causes, on one line.
std::string describe(JNIEnv* env, jthrowable t) {
    // Depth runs from 0 to 4, so the text holds at most the exception and four causes; this also
    // ends a longer cycle of causes.
    constexpr int kMaxCauses = 4;
    std::string text;
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    jmethodID getCause = throwable ? env->GetMethodID(throwable, "getCause", "()Ljava/lang/Throwable;") : nullptr;
    if (throwable) env->DeleteLocalRef(throwable);
    if (!toString || !getCause) {
        env->ExceptionClear();
        return "(no description)";
    }
    // Takes its own reference, so the loop can delete each link as it moves on while t stays with
    // the caller.
    jthrowable at = static_cast<jthrowable>(env->NewLocalRef(t));
    for (int depth = 0; at && depth <= kMaxCauses; ++depth) {
        auto str = static_cast<jstring>(env->CallObjectMethod(at, toString));
        // toString() is Java code and may throw too; that is cleared so the JNI calls below stay
        // allowed.
        if (env->ExceptionCheck()) env->ExceptionClear();
        const char* chars = str ? env->GetStringUTFChars(str, nullptr) : nullptr;
        if (depth > 0) text += "; caused by: ";
        text += chars ? chars : "(no description)";
        if (chars) env->ReleaseStringUTFChars(str, chars);
        if (str) env->DeleteLocalRef(str);
        auto cause = static_cast<jthrowable>(env->CallObjectMethod(at, getCause));
        if (env->ExceptionCheck()) env->ExceptionClear();
        // An overridden getCause() may return the exception itself; without this check the same
        // text would be repeated up to the depth limit.
        const bool same = cause && env->IsSameObject(cause, at);
        env->DeleteLocalRef(at);
        at = cause;
        if (same) break;
    }
    // Something is left here only when the loop stopped at the depth limit or on a self-cause.
    if (at) env->DeleteLocalRef(at);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void report(JNIEnv* env, jthrowable t, const std::string& context) {
    logError("Java exception " + context + ": " + describe(env, t));
}

// After a failed lookup: a "not found" exception is the failure itself, which the
// engine's front reports; anything else (a throwing static initialiser, a broken
// class file) is worth its own line.
void dropLookupException(JNIEnv* env, const std::string& context, const char* notFound1,
                         const char* notFound2 = nullptr) {
    // Taken off the thread first, because isInstance() needs FindClass, which must not run with an
    // exception pending.
    jthrowable t = takeException(env);
    if (!t) return;
    const bool expected = isInstance(env, t, notFound1) || (notFound2 && isInstance(env, t, notFound2));
    if (!expected) report(env, t, context);
    env->DeleteLocalRef(t);
}

// JNI paths use slashes but ClassLoader.loadClass wants dots: "com/example/Name" becomes
// "com.example.Name".
std::string dotted(std::string path) {
    for (char& c : path)
        if (c == '/') c = '.';
    return path;
}

// The JNI environment a lookup hands out: stateless, it works on the calling
// thread's env, which is the thread that made the lookup.
class ThreadEnv final : public JniEnv {
public:
    void callStaticVoidMethod(const JniMethodInfo& m) override {
        JNIEnv* env = threadEnv();
        if (!env || !m.classID || !m.methodID) return;
        // classID is a local reference, so this must run on the thread that did the lookup.
        env->CallStaticVoidMethod(static_cast<jclass>(m.classID), static_cast<jmethodID>(m.methodID));
        clearException(env, "in " + m.classPath + "." + m.methodName);
    }
    void deleteLocalRef(JniClassRef cls) override {
        JNIEnv* env = threadEnv();
        if (env && cls) env->DeleteLocalRef(static_cast<jobject>(cls));
    }
};

class Backend final : public JniBackend {
public:
    bool findStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                          JniMethodInfo& out) override {
        JNIEnv* env = threadEnv();
        if (!env) return false;
        const std::string where = classPath + "." + method;
        // Calling into JNI with an exception pending is undefined; someone else left it.
        clearException(env, "pending before looking up " + where);

        jclass cls = findClass(env, classPath.c_str());
        if (!cls) return false;
        // Looking up a static method initialises the class, so a static initialiser can run and
        // throw here.
        jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
        if (!id) {
            dropLookupException(env, "looking up " + where, "java/lang/NoSuchMethodError");
            env->DeleteLocalRef(cls);
            return false;
        }
        clearException(env, "after looking up " + where);

        // Ownership of cls passes to the caller, who gives it back through deleteLocalRef on the
        // same thread. out is written only on success.
        out.classID = cls;
        out.methodID = id;
        out.classPath = classPath;
        out.methodName = method;
        // Points into this backend, so a lookup result must not outlive it.
        out.backendEnv = &env_;
        out.env = &env_;  // the engine's front puts its tracing env in front of this one
        return true;
    }

private:
    ThreadEnv env_;
};

}  // namespace

// ---------------------------------------------------------------- the VM

void useVM(JavaVM* vm) { g_vm.store(vm); }

void forgetVM() {
    // Has to come before the VM pointer is cleared: deleting the global reference needs
    // threadEnv(), which returns null without a VM.
    releaseClassLoader();
    g_vm.store(nullptr);
}

JNIEnv* threadEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), kVersion);
    // Already attached, by the VM, the host or an earlier call here; t_attached is left alone, so
    // this path never adds a detach.
    if (got == JNI_OK) return env;
    if (got != JNI_EDETACHED) return nullptr;

    JavaVMAttachArgs args{kVersion, const_cast<char*>("playday-native"), nullptr};
#ifdef __ANDROID__
    // Android's jni.h declares this parameter as JNIEnv**, the desktop one as void**.
    const jint attached = vm->AttachCurrentThread(&env, &args);
#else
    const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &args);
#endif
    if (attached != JNI_OK) return nullptr;
    // Set only after a successful attach here, which is what makes the thread's exit detach it.
    t_attached.vm = vm;
    return env;
}

// ---------------------------------------------------------------- classes

bool captureClassLoader(JNIEnv* env, const char* classPath) {
    if (!env) return false;
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        env->ExceptionClear();
        logError(std::string("no class loader captured: class ") + classPath + " not found");
        return false;
    }
    const bool ok = captureClassLoader(env, cls);
    env->DeleteLocalRef(cls);
    return ok;
}

bool captureClassLoader(JNIEnv* env, jclass fromClass) {
    if (!env || !fromClass) return false;
    // The class of a jclass object is java.lang.Class, which is where getClassLoader is declared.
    jclass classClass = env->GetObjectClass(fromClass);
    jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    env->DeleteLocalRef(classClass);
    jobject loader = getLoader ? env->CallObjectMethod(fromClass, getLoader) : nullptr;
    if (clearException(env, "getting a class loader")) return false;
    // Java returns a null loader for core classes such as java.lang.String.
    if (!loader) {
        logError("no class loader captured: the class has the bootstrap loader");
        return false;
    }
    jclass loaderClass = env->GetObjectClass(loader);
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(loaderClass);
    if (!loadClass) {
        clearException(env, "looking up ClassLoader.loadClass");
        env->DeleteLocalRef(loader);
        return false;
    }
    // The local reference ends with this thread's native frame; other threads need a global one.
    jobject global = env->NewGlobalRef(loader);
    env->DeleteLocalRef(loader);

    std::lock_guard lock(g_loaderMutex);
    // A second capture replaces the first, whose reference is freed here.
    if (g_loader) env->DeleteGlobalRef(g_loader);
    g_loader = global;
    g_loadClass = loadClass;
    return true;
}

void releaseClassLoader() {
    std::lock_guard lock(g_loaderMutex);
    if (!g_loader) return;
    // threadEnv() does not take the loader mutex, so calling it under the lock cannot deadlock.
    if (JNIEnv* env = threadEnv()) env->DeleteGlobalRef(g_loader);
    g_loader = nullptr;
    g_loadClass = nullptr;
}

jclass findClass(JNIEnv* env, const char* classPath) {
    if (!env) return nullptr;
    const std::string context = std::string("looking up class ") + classPath;
    if (jclass cls = env->FindClass(classPath)) return cls;
    // Also clears the exception, which must happen before the loader is tried.
    dropLookupException(env, context, "java/lang/NoClassDefFoundError", "java/lang/ClassNotFoundException");

    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard lock(g_loaderMutex);
        // A local reference keeps the loader usable even if another thread releases the global one
        // meanwhile. The lock ends before loadClass runs, as that Java code could come back into
        // findClass() and the mutex is not recursive.
        if (g_loader) loader = env->NewLocalRef(g_loader);
        loadClass = g_loadClass;
    }
    if (!loader) return nullptr;
    jstring name = env->NewStringUTF(dotted(classPath).c_str());
    jobject cls = name ? env->CallObjectMethod(loader, loadClass, name) : nullptr;
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(loader);
    // Covers a throwing loadClass as well as a name string that could not be made; only "not
    // found" goes unlogged.
    if (env->ExceptionCheck()) {
        dropLookupException(env, context, "java/lang/ClassNotFoundException", "java/lang/NoClassDefFoundError");
        if (cls) env->DeleteLocalRef(cls);
        return nullptr;
    }
    return static_cast<jclass>(cls);
}

bool clearException(JNIEnv* env, const std::string& context) {
    if (!env) return false;
    // Taken before report(), whose own JNI calls need a thread with nothing pending.
    jthrowable t = takeException(env);
    if (!t) return false;
    report(env, t, context);
    env->DeleteLocalRef(t);
    return true;
}

// ---------------------------------------------------------------- the backend

std::unique_ptr<JniBackend> makeBackend() { return std::make_unique<Backend>(); }

}  // namespace eng::jvm
