// AdBridge.h - the game's requests to the ad SDK and the host activity.
//
// Every request is a static Java method "()V" looked up afresh on each call:
// look up, return silently when that fails, call, delete the local class
// reference. The game never learns whether an ad was shown.
#pragma once

#include <engine/services.h>

#include <vector>

class AdBridge {
public:
    static void Show_Banner_Top();
    static void Show_Banner_Bottom();
    static void Hide_Banner();
    static void Show_Banner();
    static void Show_MoreGames();
    static void Show_InterstitialAD();
    static void Show_BoxAD_Landscape_Right();
    static void Show_BoxAD_Landscape_Left();
    static void Hide_BoxAD();
    static void Show_BoxAD_portrait_Top();
    static void Show_BoxAD_portrait_Center();
    static void Show_BoxAD_portrait_Bottom();
    static void Show_interstitial_Cross_Promotion();
    static void Coppa_Active();
};

class VideoBridge {
public:
    static void Show_Video();
};

namespace bridge {
constexpr const char* kAdSdkClass = "com/promora/promorasdk";
const char* hostActivityClass();  // a build setting (HOST_ACTIVITY_CLASS)
// Every static "()V" method the bridges call, for a platform that stands in for the Java side.
const std::vector<eng::JavaMethod>& javaMethods();
}  // namespace bridge
