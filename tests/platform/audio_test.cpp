// Sound through the mixer, on SDL's null audio device, and without any device.
#include "Platform_Test_Kit.h"

#include "limiter.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace eng;

namespace {

// Seconds of a quiet tone, 16-bit mono WAV (44 KiB a second).
std::string tone(int seconds = 1) {
    // With two bytes a sample this gives 44,100 bytes of sound for each second.
    constexpr int kRate = 22050;
    std::string pcm;
    for (int i = 0; i < kRate * seconds; ++i) {
        // A 440 Hz sine with a peak of 2000 out of 32767, far below full scale.
        const auto v = static_cast<int16_t>(2000 * std::sin(i * 2 * 3.14159265 * 440 / kRate));
        // The bytes go in as they lie in memory. WAV wants the low byte first, which is the order
        // of a little-endian machine; the header helpers below rely on the same.
        pcm.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    // The header is 44 bytes long and the RIFF size leaves out the first 8, hence 36 plus the
    // data. The fields after the 16 are PCM, one channel, the sample rate, bytes a second, bytes a
    // frame and bits a sample.
    return "RIFF" + u32(static_cast<uint32_t>(36 + pcm.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(kRate) +
           u32(kRate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(pcm.size())) + pcm;
}

// The desktop's parts on a chosen audio driver; no window is opened.
struct SoundEngine {
    SoundEngine(const std::string& root, const char* driver) {
        // Set before the parts are made, so that SDL finds the driver's name when it opens its
        // audio. The 1 overwrites what an earlier test left in the environment.
        setenv("SDL_AUDIODRIVER", driver, 1);
        sdl::DesktopOptions o;
        o.assetsRoot = root;
        PlatformParts p = sdl::desktopParts(o);
        // Keeps the text behind " warning ", which is 9 characters long with its two spaces. The
        // lambda holds this, so the object must stay where it was built for as long as the engine
        // may trace.
        p.traceSink = [this](const std::string& line) {
            if (auto at = line.find(" warning "); at != std::string::npos) warnings.push_back(line.substr(at + 9));
        };
        p.errorSink = [](const std::string&) {};
        engine = std::make_unique<Engine>(std::move(p));
    }
    std::unique_ptr<Engine> engine;
    std::vector<std::string> warnings;
};

// The count and the name function are passed in because SDL_mixer keeps separate decoder lists for
// music and for chunks, and both are searched the same way.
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
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(s.warnings.empty()) << s.warnings.front();
    // The game's sounds are MP3 files.
    EXPECT_TRUE(hasDecoder(Mix_GetNumMusicDecoders(), Mix_GetMusicDecoder, "MP3"));
    // Effects are decoded through the chunk list, so support in the music list alone would not be
    // enough.
    EXPECT_TRUE(hasDecoder(Mix_GetNumChunkDecoders(), Mix_GetChunkDecoder, "MP3"));
    audio().setBackgroundMusicVolume(0.3f);
    // Channels and music are mixed with the limiter's headroom (the limiter brings the sum back up).
    const float room = sdl::MixLimiter::kHeadroom;
    // Passing -1 asks for the volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), static_cast<int>(std::lround(0.3 * room * MIX_MAX_VOLUME)));

    // Counts busy channels only. Music is played outside the channels, so it does not show here.
    EXPECT_EQ(Mix_Playing(-1), 0);
    audio().playEffect("tone.wav");
    EXPECT_EQ(Mix_Playing(-1), 1);
    audio().playEffect("tone.wav", true, 1, 0, 0.5f);
    EXPECT_EQ(Mix_Playing(-1), 2);
    // The mixer chooses the channel for each effect, so the test counts how many playing channels
    // have each volume instead of expecting a certain one.
    int loud = 0, half = 0;
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
        if (!Mix_Playing(ch)) continue;
        loud += Mix_Volume(ch, -1) == std::lround(room * MIX_MAX_VOLUME);
        half += Mix_Volume(ch, -1) == std::lround(room * MIX_MAX_VOLUME / 2);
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
    // This file exists but cannot be decoded, which leads to a different warning from that of a
    // missing one.
    platformkit::writeFile(dir / "broken.mp3", "not a sound at all");
    SoundEngine s(dir.str(), "dummy");
    // Six requests in two rounds must give three warnings: the second failure of a name is silent.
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
    // rfind from position 0 tests only the beginning; the rest of the message is left open.
    EXPECT_EQ(s.warnings[2].rfind("bad-sound ", 0), 0u) << s.warnings[2];
}

// An effect is decoded whole on the game thread: past its own limit it is refused,
// while music (which streams) of the same file plays.
TEST(MixerAudio, AnEffectPastItsLimitIsRefusedWithOneWarningWhileMusicOfItPlays) {
    platformkit::TempDir dir;
    // 60 x 44,100 bytes and the 44 of the header make 2,646,044, above the 2,097,152 bytes of 2
    // MiB.
    const std::string big = tone(60);  // 2.5 MiB
    ASSERT_GT(big.size(), kMaxSoundEffectBytes);
    platformkit::writeFile(dir / "long.wav", big);
    platformkit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    // Asked for twice, yet the list at the end holds one warning.
    for (int i = 0; i < 2; ++i) audio().playEffect("long.wav");
    EXPECT_EQ(Mix_Playing(-1), 0) << "not decoded, not played";
    audio().playEffect("tone.wav");
    EXPECT_EQ(Mix_Playing(-1), 1) << "a short effect plays";
    audio().playBackgroundMusic("long.wav", true);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    ASSERT_EQ(s.warnings.size(), 1u);
    // The size is taken from the data, but the limit is written out, so this text has to follow
    // when kMaxSoundEffectBytes changes.
    EXPECT_EQ(s.warnings[0], "bad-asset \"long.wav\" too large: " + std::to_string(big.size()) +
                                 " bytes, over the 2 MiB a sound effect may have");
}

TEST(MixerAudio, WithoutASoundDeviceTheGameRunsSilentWithOneWarning) {
    platformkit::TempDir dir;
    platformkit::writeFile(dir / "tone.wav", tone());
    // SDL knows no driver of this name, so opening the device fails.
    SoundEngine s(dir.str(), "no-such-audio-driver");
    audio().playBackgroundMusic("tone.wav", true);
    audio().setBackgroundMusicVolume(0.5f);
    // The caller still gets a non-zero id, so game code need not treat a machine without sound
    // differently.
    EXPECT_GT(audio().playEffect("tone.wav"), 0u);
    audio().stopAllEffects();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0].rfind("no-audio-device ", 0), 0u) << s.warnings[0];
}

// The music's volume as asked, held within silence and full; more sounds at
// once than the mixer has channels all play.
TEST(MixerAudio, MusicVolumeIsClampedAndNoSoundIsDroppedWhenEveryChannelIsBusy) {
    platformkit::TempDir dir;
    platformkit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    audio().playBackgroundMusic("tone.wav", true);
    // The last two rows lie outside the range: 1.5 is held at 1, and -1 at 0.
    const struct {
        float asked, heard;  // of full volume, before the limiter's headroom
    } volumes[] = {{0, 0}, {0.3f, 0.3f}, {0.75f, 0.75f}, {1, 1}, {1.5f, 1}, {-1, 0}};
    for (const auto& v : volumes) {
        audio().setBackgroundMusicVolume(v.asked);
        EXPECT_EQ(Mix_VolumeMusic(-1), std::lround(v.heard * sdl::MixLimiter::kHeadroom * MIX_MAX_VOLUME))
            << "asked for " << v.asked;
    }
    // With -1 the call only reports how many channels there are.
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels + 3; ++i) audio().playEffect("tone.wav", true, 1, 0, 1);
    // A channel plays one sound at a time, so three more than the first count can play only if
    // channels were added.
    EXPECT_EQ(Mix_Playing(-1), channels + 3);
    EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}

// A sound panned to one side is heard on that side only, as the mixer mixes it.
TEST(MixerAudio, APannedSoundIsHeardOnItsSideOnly) {
    platformkit::TempDir dir;
    platformkit::writeFile(dir / "tone.wav", tone());
    SoundEngine s(dir.str(), "dummy");
    audio().playEffect("tone.wav", false, 1, 0, 1);  // opens the device
    audio().stopAllEffects();
    ASSERT_TRUE(s.warnings.empty()) << s.warnings.front();
    struct Ears {
        // Atomic because the callback counts on the audio thread while the test reads and resets
        // on its own.
        SDL_atomic_t left, right;
    } ears{};
    // SDL_mixer holds one post-mix callback, which receives the mixed output just before it goes
    // to the device. Setting this one replaces whatever was there.
    Mix_SetPostMix(
        [](void* arg, Uint8* stream, int len) {
            auto* e = static_cast<Ears*>(arg);
            const auto* samples = reinterpret_cast<const int16_t*>(stream);
            // len is in bytes, so len / 2 is the number of 16-bit samples. They lie left, right,
            // left, right, and each round of the loop takes one pair.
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
        // The sound is mixed in real time on the other thread. The loop ends once 4000 non-zero
        // samples have been counted, or after 200 waits of 10 ms, about 2 s.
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
    // The callback points at ears, which lives on this function's stack, so it has to be removed
    // before the test returns.
    Mix_SetPostMix(nullptr, nullptr);
}

// ---------------------------------------------------------------- the limiter on the mix
namespace {

// What the mixer does with channels at `volume` (of MIX_MAX_VOLUME): scale, add, saturate.
std::vector<int16_t> mixed(const std::vector<const Mix_Chunk*>& chunks, const std::vector<float>& gains, float room) {
    size_t n = 0;
    // alen is in bytes, two to a sample. The result is as long as the longest chunk, and shorter
    // ones add nothing past their end.
    for (const Mix_Chunk* c : chunks) n = std::max(n, static_cast<size_t>(c->alen / 2));
    std::vector<int> sum(n, 0);
    for (size_t k = 0; k < chunks.size(); ++k) {
        const auto* s = reinterpret_cast<const int16_t*>(chunks[k]->abuf);
        // Rounded as the volume checks above expect of the mixer, so the gains here match those
        // the channels would have.
        const int volume = static_cast<int>(std::lround(gains[k] * room * MIX_MAX_VOLUME));
        // The sum is clamped after each chunk and not once at the end, so the order matters: 30000
        // + 10000 is held at 32767, and adding -5000 then gives 27767, where the full sum would be
        // 35000.
        for (size_t i = 0; i < chunks[k]->alen / 2; ++i) sum[i] = std::clamp(sum[i] + s[i] * volume / MIX_MAX_VOLUME, -32768, 32767);
    }
    return std::vector<int16_t>(sum.begin(), sum.end());
}

int peakOf(const std::vector<int16_t>& s) {
    int p = 0;
    // Widened to int, where -32768 has a positive counterpart, 32768.
    for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

}  // namespace

TEST(MixLimiter, LeavesAQuietMixAsItWasAndHoldsALoudOneUnderTheCeiling) {
    struct Case { const char* what; float amplitude; bool limited; };
    // Amplitudes are of full scale before the headroom. 0.88 lies just below the ceiling of 0.89
    // and must pass unlimited, while 2 must be held down.
    for (const Case c : {Case{"quiet", 0.5f, false}, Case{"just under", 0.88f, false}, Case{"twice full scale", 2.f, true}}) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> s;  // a 440 Hz stereo tone as mixed with the headroom
        for (int i = 0; i < 44100; ++i) {
            const float v = c.amplitude * sdl::MixLimiter::kHeadroom * std::sin(i * 2 * 3.14159265f * 440 / 44100);
            // lround returns a long, and clamp needs its bounds in the same type, hence the L. The
            // clamp stands for the mixer's own saturation.
            s.push_back(static_cast<int16_t>(std::clamp(std::lround(v * 32767), -32768L, 32767L)));
            s.push_back(s.back());
        }
        // process works in place, so the input is copied for the comparison.
        const std::vector<int16_t> in = s;
        sdl::MixLimiter limiter(44100, 2);
        // The length counts the samples of both channels, twice the number of frames.
        limiter.process(s.data(), s.size());
        // 0.89 x 32768 is 29163 in whole numbers, and one step more is allowed for rounding.
        EXPECT_LE(peakOf(s), static_cast<int>(0.89f * 32768) + 1);
        if (!c.limited) {
            // Below the ceiling the limiter only takes the headroom back out, so each sample must
            // equal its input divided by kHeadroom, within one step.
            for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(s[i], in[i] / sdl::MixLimiter::kHeadroom, 1.0) << i;
        } else {
            EXPECT_GT(peakOf(s), static_cast<int>(0.85f * 32768)) << "limited, not muted";
        }
    }
}

// The sounds that the game starts together: the two win sounds at a level's end, a praise word
// with the sound of a fruit dropping into the juicer, each over the music at 0.3.
TEST(MixLimiter, TheSoundsThatPlayTogetherNeverReachFullScale) {
    platformkit::TempDir dir;
    SoundEngine s(dir.str(), "dummy");
    audio().playEffect("missing.wav");  // opens the device
    // The missing file that opened the device has left its warning, which must not count in the
    // check at the end.
    s.warnings.clear();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    // Mix_LoadWAV converts to the device's format, and mixed reads the chunks as 16-bit samples,
    // so another format would make its sums meaningless.
    ASSERT_EQ(format, AUDIO_S16SYS);
    auto load = [](const char* name) {
        Mix_Chunk* c = Mix_LoadWAV((std::string(PLAYDAY_PACK) + "/" + name).c_str());
        // Not fatal here, because gtest's ASSERT macros cannot be used in a function that returns
        // a value. The callers assert the pointers instead.
        EXPECT_NE(c, nullptr) << name << ": " << Mix_GetError();
        return c;
    };
    // Loaded as a chunk and not as streamed music, since the test needs its samples in memory.
    Mix_Chunk* music = load("bg_music.mp3");
    ASSERT_NE(music, nullptr);
    for (auto [a, b] : {std::pair{"Star_win_01.mp3", "kids_arrive.mp3"}, std::pair{"awesome.mp3", "sfx_heart.mp3"},
                        std::pair{"perfect.mp3", "sfx_heart.mp3"}, std::pair{"item1.mp3", "Nice.mp3"}}) {
        SCOPED_TRACE(std::string(a) + " + " + b);
        Mix_Chunk* x = load(a);
        Mix_Chunk* y = load(b);
        ASSERT_TRUE(x && y);
        // The copy shares the music's samples and only its length is changed, so it must not be
        // freed on its own. The min keeps it from reaching past the end of the music.
        Mix_Chunk tune = *music;  // as long as the longer of the two
        tune.alen = std::min(music->alen, std::max(x->alen, y->alen));
        const std::vector<const Mix_Chunk*> all = {x, y, &tune};
        const std::vector<float> gains = {1, 1, 0.3f};
        std::vector<int16_t> out = mixed(all, gains, sdl::MixLimiter::kHeadroom);
        // Clipping in the mix would already have distorted the sound, and the limiter could not
        // restore it. The headroom must therefore be enough for all three together.
        EXPECT_LT(peakOf(out), 32767) << "the mix itself saturated before the limiter";
        sdl::MixLimiter limiter(rate, channels);
        limiter.process(out.data(), out.size());
        EXPECT_LE(peakOf(out), static_cast<int>(0.89f * 32768) + 1);
        // and the sum's level is kept: the loudest stretch comes out within 3 dB of full level
        const int raw = peakOf(mixed(all, gains, 1.f));
        // A factor of 0.7 is about 3 dB. If the raw mix reaches full scale, the level expected is
        // the ceiling of 29163, and the peak must be above about 20414; a raw peak of 20000 asks
        // for more than 14000.
        EXPECT_GT(peakOf(out), std::min(raw, static_cast<int>(0.89f * 32768)) * 0.7) << "raw peak " << raw;
        Mix_FreeChunk(x);
        Mix_FreeChunk(y);
    }
    // Freed only after the last pair, because each round's tune points into its samples.
    Mix_FreeChunk(music);
    EXPECT_TRUE(s.warnings.empty()) << s.warnings.front();
}
