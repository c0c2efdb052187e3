/*
 * Turns the game's ad and video requests into static Java calls. One macro list is expanded twice,
 * into the AdBridge method bodies and into the table javaMethods() returns, so a request added
 * there reaches both. The video request stays outside the list because it goes to the host
 * activity class, not the ad SDK's.
 */
#include "kit/AdBridge.h"

#include <engine/services.h>

#ifndef HOST_ACTIVITY_CLASS
// A JNI class path, with slashes between packages; a build that defines the macro first replaces
// it.
#define HOST_ACTIVITY_CLASS "org/playday/game/AppActivity"
#endif

namespace {

// The three steps every request takes.
void callStatic(const char* classPath, const char* method) {
    eng::JniMethodInfo t;
    if (!eng::Jni::getStaticMethodInfo(t, classPath, method, "()V")) return;
    t.env->callStaticVoidMethod(t);
    t.env->deleteLocalRef(t.classID);
}

void ad(const char* method) { callStatic(bridge::kAdSdkClass, method); }

}  // namespace

const char* bridge::hostActivityClass() { return HOST_ACTIVITY_CLASS; }

// Each request of AdBridge and the ad SDK method it calls: the one list of them.
#define PLAYDAY_AD_REQUESTS(X)                                       \
    X(Show_Banner_Top, "Show_Banner_Top")                            \
    X(Show_Banner_Bottom, "Show_Banner_Bottom")                      \
    X(Hide_Banner, "hide_Banner")                                    \
    X(Show_Banner, "Show_Banner")                                    \
    X(Show_MoreGames, "Show_More_Games")                             \
    X(Show_InterstitialAD, "Show_Interstitial_AD")                   \
    X(Show_BoxAD_Landscape_Right, "Show_Box_Landscape_Right")        \
    X(Show_BoxAD_Landscape_Left, "Show_Box_Landscape_Left")          \
    X(Hide_BoxAD, "Hide_Box")                                        \
    X(Show_BoxAD_portrait_Top, "Show_Box_portrait_Top")              \
    X(Show_BoxAD_portrait_Center, "Show_Box_portrait_Center")        \
    X(Show_BoxAD_portrait_Bottom, "Show_Box_portrait_Bottom")        \
    X(Show_interstitial_Cross_Promotion, "Show_Cross_Full_AD")       \
    X(Coppa_Active, "Coppa_Active")

// The Java name can differ from the request's: Hide_Banner() calls "hide_Banner".
#define PLAYDAY_AD_REQUEST(request, method) \
    void AdBridge::request() { ad(method); }
PLAYDAY_AD_REQUESTS(PLAYDAY_AD_REQUEST)
#undef PLAYDAY_AD_REQUEST

namespace {
// Shared by the call and the table, so the two cannot drift apart.
constexpr const char* kShowVideo = "Show_Video";
}

void VideoBridge::Show_Video() { callStatic(bridge::hostActivityClass(), kShowVideo); }

const std::vector<eng::JavaMethod>& bridge::javaMethods() {
#define PLAYDAY_AD_METHOD(request, method) {kAdSdkClass, method},
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid: fourteen list entries plus the video one.
    static const std::vector<eng::JavaMethod> kMethods = {
        PLAYDAY_AD_REQUESTS(PLAYDAY_AD_METHOD)  // the ad SDK's, then the host activity's
        {hostActivityClass(), kShowVideo}};
#undef PLAYDAY_AD_METHOD
    return kMethods;
}
