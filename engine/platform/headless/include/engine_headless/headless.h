// headless.h - the platform without a window: fixed 1/60 s frames, audio and JNI
// that record instead of playing, pictures checked (size and integrity) but not kept.
#pragma once

#include <engine/platform.h>

#include <memory>
#include <string>
#include <vector>

namespace eng::headless {

struct Options {
    std::string assetsRoot = "assets";
    bool adSdk = true;                 // false: every JNI lookup fails, as with no ad SDK in the app
    std::string hostActivityClass;     // the class that answers "Show_Video"
};

// Everything a headless engine needs; the trace sink is left to the caller.
PlatformParts parts(const Options& o);

std::unique_ptr<AudioBackend> silentAudio();
std::unique_ptr<JniBackend> recordingJni(bool adSdk, const std::string& hostActivityClass);
// Decodes PNG files fully (so a corrupt one is caught) and keeps only the size.
// Pictures over kMaxPictureSide on a side are refused. Null in a build without
// libpng (the page, whose platform decodes pictures itself).
std::unique_ptr<PictureDecoder> pngDecoder();
constexpr unsigned kMaxPictureSide = 8192;

// The static methods the recording ad SDK class answers (all "()V").
const std::vector<std::string>& adSdkMethods();

}  // namespace eng::headless
