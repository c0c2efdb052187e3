/*
 * Forwards ad and video requests from C++ to static Java methods over JNI. A bridge method names
 * its Java counterpart; ad requests go through ad() to the ad SDK class, the video request
 * straight to the host activity class, and callStatic does the lookup and the call. Nothing comes
 * back to the caller, so a failed lookup looks the same as a request that went out.
 */
#include "shell/AdBridge.h"

#include <engine/services.h>

#ifndef HOST_ACTIVITY_CLASS
#define HOST_ACTIVITY_CLASS "org/playday/game/AppActivity"
#endif

namespace {

// The three steps every request takes.
void callStatic(const char* classPath, const char* method) {
    eng::JniMethodInfo t;
    // The signature "()V" matches only a method without arguments that returns void; if the lookup
    // fails, the request is dropped.
    if (!eng::Jni::getStaticMethodInfo(t, classPath, method, "()V")) return;
    t.env->callStaticVoidMethod(t);
    t.env->deleteLocalRef(t.classID);
}

void ad(const char* method) { callStatic(bridge::kAdSdkClass, method); }

}  // namespace

const char* bridge::hostActivityClass() { return HOST_ACTIVITY_CLASS; }

void AdBridge::Show_Banner_Top() { ad("Show_Banner_Top"); }
void AdBridge::Show_Banner_Bottom() { ad("Show_Banner_Bottom"); }
// The Java name is matched case by case, hence the small h here.
void AdBridge::Hide_Banner() { ad("hide_Banner"); }
void AdBridge::Show_Banner() { ad("Show_Banner"); }
void AdBridge::Show_MoreGames() { ad("Show_More_Games"); }
void AdBridge::Show_InterstitialAD() { ad("Show_Interstitial_AD"); }
void AdBridge::Show_BoxAD_Landscape_Right() { ad("Show_Box_Landscape_Right"); }
void AdBridge::Show_BoxAD_Landscape_Left() { ad("Show_Box_Landscape_Left"); }
void AdBridge::Hide_BoxAD() { ad("Hide_Box"); }
void AdBridge::Show_BoxAD_portrait_Top() { ad("Show_Box_portrait_Top"); }
void AdBridge::Show_BoxAD_portrait_Center() { ad("Show_Box_portrait_Center"); }
void AdBridge::Show_BoxAD_portrait_Bottom() { ad("Show_Box_portrait_Bottom"); }
void AdBridge::Show_interstitial_Cross_Promotion() { ad("Show_Cross_Full_AD"); }
void AdBridge::Coppa_Active() { ad("Coppa_Active"); }

void VideoBridge::Show_Video() { callStatic(bridge::hostActivityClass(), "Show_Video"); }
