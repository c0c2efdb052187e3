// Sound through the mixer, on SDL's null audio device, and without any device.
#include "Platform_Test_Kit.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace eng;

namespace {

// A second of a quiet tone, 16-bit mono WAV.
std::string tone() {
    constexpr int kRate = 22050;
    std::string pcm;
    for (int i = 0; i < kRate; ++i) {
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
    kit::TempDir dir;
    kit::writeFile(dir / "tone.wav", tone());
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
    kit::TempDir dir;
    kit::writeFile(dir / "broken.mp3", "not a sound at all");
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

TEST(MixerAudio, WithoutASoundDeviceTheGameRunsSilentWithOneWarning) {
    kit::TempDir dir;
    kit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "no-such-audio-driver");
    audio().playBackgroundMusic("tone.wav", true);
    audio().setBackgroundMusicVolume(0.5f);
    EXPECT_GT(audio().playEffect("tone.wav"), 0u);
    audio().stopAllEffects();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0].rfind("no-audio-device ", 0), 0u) << s.warnings[0];
}

// The music's volume as asked, held within silence and full; more sounds at
// once than the mixer has channels all play.
TEST(MixerAudio, MusicVolumeIsClampedAndNoSoundIsDroppedWhenEveryChannelIsBusy) {
    kit::TempDir dir;
    kit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    audio().playBackgroundMusic("tone.wav", true);
    const struct {
        float asked;
        int heard;
    } volumes[] = {{0, 0}, {0.3f, 38}, {0.75f, 96}, {1, MIX_MAX_VOLUME}, {1.5f, MIX_MAX_VOLUME}, {-1, 0}};
    for (const auto& v : volumes) {
        audio().setBackgroundMusicVolume(v.asked);
        EXPECT_EQ(Mix_VolumeMusic(-1), v.heard) << "asked for " << v.asked;
    }
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels + 3; ++i) audio().playEffect("tone.wav", true, 1, 0, 1);
    EXPECT_EQ(Mix_Playing(-1), channels + 3);
    EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}

// A sound panned to one side is heard on that side only, as the mixer mixes it.
TEST(MixerAudio, APannedSoundIsHeardOnItsSideOnly) {
    kit::TempDir dir;
    kit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    audio().playEffect("tone.wav", false, 1, 0, 1);  // opens the device
    audio().stopAllEffects();
    ASSERT_TRUE(s.warnings.empty()) << s.warnings.front();
    struct Ears {
        SDL_atomic_t left, right;
    } ears{};
    Mix_SetPostMix(
        [](void* arg, Uint8* stream, int len) {
            auto* e = static_cast<Ears*>(arg);
            const auto* samples = reinterpret_cast<const int16_t*>(stream);
            for (int i = 0; i + 1 < len / 2; i += 2) {
                if (samples[i] != 0) SDL_AtomicAdd(&e->left, 1);
                if (samples[i + 1] != 0) SDL_AtomicAdd(&e->right, 1);
            }
        },
        &ears);
    for (float pan : {-1.f, 1.f}) {
        SDL_AtomicSet(&ears.left, 0);
        SDL_AtomicSet(&ears.right, 0);
        audio().playEffect("tone.wav", false, 1, pan, 1);
        for (int waited = 0; waited < 200 && SDL_AtomicGet(&ears.left) + SDL_AtomicGet(&ears.right) < 4000; ++waited)
            SDL_Delay(10);
        audio().stopAllEffects();
        const int left = SDL_AtomicGet(&ears.left), right = SDL_AtomicGet(&ears.right);
        if (pan < 0) {
            EXPECT_GT(left, 0) << "panned left";
            EXPECT_EQ(right, 0) << "panned left";
        } else {
            EXPECT_EQ(left, 0) << "panned right";
            EXPECT_GT(right, 0) << "panned right";
        }
    }
    Mix_SetPostMix(nullptr, nullptr);
}
