// application.h - the game's entry into the engine.
//
// The game derives one class from Application. The platform calls, in order:
// initSurfaceAttributes() before the drawing surface exists,
// applicationDidFinishLaunching() once it does, and then
// applicationDidEnterBackground() / applicationWillEnterForeground() as the app
// leaves and returns. The newest Application constructed is the instance.
#pragma once

#include "engine/platform.h"

namespace eng {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();  // null before the start-up hook ran

    virtual void initSurfaceAttributes() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The platform's side: run the calls above against the current engine.
    static bool launch();  // surface attributes, then finish launching
};

void setDefaultSurfaceAttributes(const SurfaceAttributes& a);

}  // namespace eng
