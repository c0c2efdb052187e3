// Sound through the mixer, on SDL's null audio device, and without any device.
#include "Platform_Test_Kit.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace eng;

namespace {

// Seconds of a quiet tone, 16-bit mono WAV (44 KiB a second).
std::string tone(int seconds = 1) {
    constexpr int kRate = 22050;
    std::string pcm;
    for (int i = 0; i < kRate * seconds; ++i) {
        const auto v = static_cast<int16_t>(2000 * std::sin(i * 2 * 3.14159265 * 440 / kRate));
        pcm.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(static_cast<uint32_t>(36 + pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(kRate) +
           u32(kRate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(pcm.size())) + pcm;
}

// The desktop's parts on a chosen audio driver; no window is opened.
struct SoundEngine {
    SoundEngine(const std::string& root, const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        sdl::DesktopOptions o;
        o.assetsRoot = root;
        PlatformParts p = sdl::desktopParts(o);
        p.traceSink = [this](const std::string& line) {
            if (auto at = line.find(" warning "); at != std::string::npos) warnings.push_back(line.substr(at + 9));
        };
        p.errorSink = [](const std::string&) {};
        engine = std::make_unique<Engine>(std::move(p));
    }
    std::unique_ptr<Engine> engine;
    std::vector<std::string> warnings;
};

bool hasDecoder(int count, const char* (*name)(int), const char* want) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(name(i), want) == 0) return true;
    return false;
}

}  // namespace

TEST(MixerAudio, MusicAndEffectsReachTheMixer) {
    platformkit::TempDir dir;
    platformkit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    audio().playBackgroundMusic("tone.wav", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    ASSERT_TRUE(s.warnings.empty()) << s.warnings.front();
    // The game's sounds are MP3 files.
    EXPECT_TRUE(hasDecoder(Mix_GetNumMusicDecoders(), Mix_GetMusicDecoder, "MP3"));
    EXPECT_TRUE(hasDecoder(Mix_GetNumChunkDecoders(), Mix_GetChunkDecoder, "MP3"));
    audio().setBackgroundMusicVolume(0.3f);
    EXPECT_EQ(Mix_VolumeMusic(-1), static_cast<int>(std::lround(0.3 * MIX_MAX_VOLUME)));

    EXPECT_EQ(Mix_Playing(-1), 0);
    audio().playEffect("tone.wav");
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio().playEffect("tone.wav", true, 1, 0, 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 2);
    int loud = 0, half = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
        if (!Mix_Playing(ch)) continue;
        loud += Mix_Volume(ch, -1) == MIX_MAX_VOLUME;
        half += Mix_Volume(ch, -1) == MIX_MAX_VOLUME / 2;
    }
    EXPECT_EQ(loud, 1) << "gain 1";
    EXPECT_EQ(half, 1) << "gain 0.5";

    audio().stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "stopping the effects leaves the music";
    EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}

TEST(MixerAudio, AMissingSoundIsOneWarningAndSilence) {
    platformkit::TempDir dir;
    platformkit::writeFile(dir / "broken.mp3", "not a sound at all");
    SoundEngine s(dir.str(), "dummy");
    for (int i = 0; i < 2; ++i) {
        audio().playEffect("no-such-sound.mp3");
        audio().playBackgroundMusic("no-such-music.mp3", true);
        audio().playEffect("broken.mp3");
    }
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    ASSERT_EQ(s.warnings.size(), 3u);
    EXPECT_EQ(s.warnings[0], "missing-asset \"no-such-sound.mp3\"");
    EXPECT_EQ(s.warnings[1], "missing-asset \"no-such-music.mp3\"");
    EXPECT_EQ(s.warnings[2].rfind("bad-sound ", 0), 0u) << s.warnings[2];
}

// An effect is decoded whole on the game thread: past its own limit it is refused,
// while music (which streams) of the same file plays.
TEST(MixerAudio, AnEffectPastItsLimitIsRefusedWithOneWarningWhileMusicOfItPlays) {
    platformkit::TempDir dir;
    const std::string big = tone(60);  // 2.5 MiB
    ASSERT_GT(big.size(), kMaxSoundEffectBytes);
    platformkit::writeFile(dir / "long.wav", big);
    platformkit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    for (int i = 0; i < 2; ++i) audio().playEffect("long.wav");
    EXPECT_EQ(Mix_Playing(-1), 0) << "not decoded, not played";
    audio().playEffect("tone.wav");
    EXPECT_EQ(Mix_Playing(-1), 1) << "a short effect plays";
    audio().playBackgroundMusic("long.wav", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0], "bad-asset \"long.wav\" too large: " + std::to_string(big.size()) +
                                 " bytes, over the 2 MiB a sound effect may have");
}

TEST(MixerAudio, WithoutASoundDeviceTheGameRunsSilentWithOneWarning) {
    platformkit::TempDir dir;
    platformkit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "no-such-audio-driver");
    audio().playBackgroundMusic("tone.wav", true);
    audio().setBackgroundMusicVolume(0.5f);
    EXPECT_GT(audio().playEffect("tone.wav"), 0u);
    audio().stopAllEffects();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0].rfind("no-audio-device ", 0), 0u) << s.warnings[0];
}
