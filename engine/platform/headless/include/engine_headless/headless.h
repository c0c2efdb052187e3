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
    // The static "()V" methods the recording Java side answers; every other lookup
    // fails. The game names them: the engine knows no Java class of its own.
    std::vector<JavaMethod> javaMethods;
};

// Everything a headless engine needs; the trace sink is left to the caller.
PlatformParts parts(const Options& o);

std::unique_ptr<AudioBackend> silentAudio();
std::unique_ptr<JniBackend> recordingJni(std::vector<JavaMethod> answered);
// Keeps only the size of the pictures the engine's check (checkPicture) passed:
// headless, a PNG is never inflated.
std::unique_ptr<PictureDecoder> pngDecoder();
using eng::kMaxPictureSide;

}  // namespace eng::headless
