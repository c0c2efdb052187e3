/*
 * Starts the game and follows its move to the background and back. android_app_init puts a
 * delegate in the holder; applicationDidFinishLaunching then sets up view, sound and ads, hands
 * the level factories to the level selection and runs the first scene. A scene factory given to
 * setFirstScene replaces the loading screen, provided it is set before launch finishes.
 */
#include "shell/AppDelegate.h"

#include "kit/AdBridge.h"
#include "kit/Screen_Kit.h"
#include "menus/Level_Screen.h"
#include "menus/lodingscreen.h"
#include "shell/Levels.h"

#include <engine/engine.h>

#include <memory>
#include <vector>

namespace {

// Bits per component of every view's drawing surface.
constexpr eng::SurfaceAttributes kSurface{.red = 8, .green = 8, .blue = 8, .alpha = 8, .depth = 24, .stencil = 8};

constexpr const char* kViewTitle = "My Game";
constexpr double kFrameInterval = eng::kFrameSeconds;
constexpr float kDesignWidth = kit::kDesignW, kDesignHeight = kit::kDesignH;
constexpr const char* kMusic = "bg_music.mp3";
constexpr float kMusicVolume = 0.3f;

// Never destroyed: a host's exit handlers may run while a thread of its own still launches.
std::unique_ptr<AppDelegate>& g_delegate = *new std::unique_ptr<AppDelegate>;
// Empty unless setFirstScene was called; an empty function selects the loading screen.
std::function<eng::Scene*()>& g_firstScene = *new std::function<eng::Scene*()>;

}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

void AppDelegate::setFirstScene(std::function<eng::Scene*()> factory) { g_firstScene = std::move(factory); }

void AppDelegate::initSurfaceAttributes() { eng::setDefaultSurfaceAttributes(kSurface); }

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director& director = eng::director();
    eng::View* view = director.getView();
    // A view the director already has is kept; a new one is made at the design size, 1:1 with
    // design units.
    if (!view) {
        view = eng::Engine::current().createView(kViewTitle, {kDesignWidth, kDesignHeight});
        director.setView(view);
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::ShowAll);

    eng::audio().playBackgroundMusic(kMusic, true);
    eng::audio().setBackgroundMusicVolume(kMusicVolume);

    // A children's game tells its ad SDK so before it asks for any ad.
    AdBridge::Coppa_Active();
    AdBridge::Show_Banner_Top();
    AdBridge::Show_interstitial_Cross_Promotion();

    // The level selection opens the levels the registry knows.
    std::vector<Level_Screen::Level_Factory> levelScenes;
    // Order matters: the level selection finds level n at index n - 1, so the registry must list
    // its levels by number.
    for (const levels::Level& l : levels::all()) levelScenes.push_back(l.createScene);
    // The factories are copied, so the local vector may end with this function. This comes before
    // the first scene runs, because a level button without a factory does nothing.
    Level_Screen::setLevelFactories(levelScenes);

    director.runWithScene(g_firstScene ? g_firstScene() : lodingscreen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { eng::director().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { eng::director().startAnimation(); }

void android_app_init(void* jniEnv) {
    (void)jniEnv;
    eng::log(eng::LogPriority::Debug, "main", "android_app_init");
    // The new delegate is fully built before the assignment destroys an earlier one, so on a
    // second call both exist for a moment.
    g_delegate = std::make_unique<AppDelegate>();
}

// Does nothing if the holder is already empty.
void release_app_delegate() { g_delegate.reset(); }
