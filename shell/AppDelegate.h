// AppDelegate.h - the game's application: start-up, background and foreground.
#pragma once

#include <engine/application.h>

#include <functional>

namespace eng { class Scene; }

class AppDelegate : public eng::Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initSurfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Scripted play and tests may show another screen in place of the loading screen.
    static void setFirstScene(std::function<eng::Scene*()> factory);
};

// The start-up hook, run by the library-load hook with the loading thread's JNI
// environment: one debug line tagged "main", then a new delegate in the holder
// (a second call destroys the delegate held before).
void android_app_init(void* jniEnv);

// The delegate holder, for the platform's teardown.
void release_app_delegate();
