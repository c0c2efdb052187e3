// jvm.h - the engine's JNI backend over a real JavaVM (a phone's app process,
// or a desktop JVM that loads the game's shared library or is embedded by a test).
//
// Design decisions:
// - One VM per process, kept from the library-load hook (or from whoever created
//   it). Every thread gets its environment through threadEnv(): a thread the VM
//   has never seen is attached on first use and detached when it exits.
// - Classes are looked up with FindClass first and then, because a thread that
//   the VM did not start only sees the system class loader, through the app's
//   class loader captured at start-up (loadClass with a dotted name).
// - A failed lookup is reported by returning false; the engine's JNI front logs
//   it. A Java exception that is not just "not found" (one left pending by the
//   host, a throwing static initialiser, a called method that threw) is logged
//   in one line, tag "jni", priority Error, and cleared: nothing is ever left
//   pending for the caller.
//
// Threading: any thread may call these functions; useVM/forgetVM and
// captureClassLoader/releaseClassLoader are meant for start-up and teardown.
#pragma once

#include "engine/platform.h"

#include <jni.h>

#include <memory>
#include <string>

namespace eng::jvm {

// ---------------------------------------------------------------- the VM
void useVM(JavaVM* vm);     // keep the process's VM (the library-load hook calls it)
void forgetVM();            // before the VM goes away: releases the class loader too
JNIEnv* threadEnv();        // the calling thread's env, attaching it; null without a VM

// ---------------------------------------------------------------- classes
// Keeps a global reference to the class loader of a class the app surely has
// (the host activity). Needs a thread that can see that class with FindClass,
// such as the thread running the library-load hook. False, with a log line,
// when the class or its loader cannot be had.
bool captureClassLoader(JNIEnv* env, const char* classPath);
bool captureClassLoader(JNIEnv* env, jclass fromClass);
void releaseClassLoader();

// A local reference to the class at a JNI path ("com/example/Name"), or null
// when neither FindClass nor the captured loader knows it. Leaves no exception.
jclass findClass(JNIEnv* env, const char* classPath);

// Logs and clears a pending exception: "Java exception CONTEXT: DESCRIPTION".
// True when there was one.
bool clearException(JNIEnv* env, const std::string& context);

// ---------------------------------------------------------------- the backend
// The engine's JNI backend: static method lookup and calls over the kept VM.
std::unique_ptr<JniBackend> makeBackend();

}  // namespace eng::jvm
