#include "audio.h"

#include "limiter.h"

#include <engine/services.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace eng::sdl {

namespace {

constexpr int kRate = 44100, kChannels = 2, kChunkBytes = 1024;
constexpr int kEffectChannels = 16;

class MixerAudio : public AudioBackend {
public:
    explicit MixerAudio(bool enabled) : enabled_(enabled) {}

    ~MixerAudio() override {
        if (open_) {
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
        }
        for (auto& [path, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        for (auto& [path, m] : music_)
            if (m.music) Mix_FreeMusic(m.music);
        if (open_) {
            Mix_SetPostMix(nullptr, nullptr);
            Mix_CloseAudio();
        }
        if (subsystem_) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    void playMusic(const std::string& path, bool loop) override {
        if (!ready()) return;
        // The music streams from a pointer into this entry, which stays valid because an
        // unordered_map does not move its elements when it grows.
        auto [it, fresh] = music_.try_emplace(path);
        Music& m = it->second;
        if (fresh && read(path, m.bytes)) {
            // The music streams from the bytes, which stay with it.
            SDL_RWops* rw = SDL_RWFromConstMem(m.bytes.data(), static_cast<int>(m.bytes.size()));
            m.music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
            if (!m.music) bad(path, Mix_GetError());
        }
        // The old track stops even when the new one failed to load, and asking for the current
        // track again restarts it.
        Mix_HaltMusic();
        if (m.music && Mix_PlayMusic(m.music, loop ? -1 : 1) != 0) bad(path, Mix_GetError());
    }

    void setMusicVolume(float v) override {
        if (!ready()) return;
        Mix_VolumeMusic(mixVolume(v));
    }

    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        (void)pitch;  // the mixer plays at the file's own pitch; the game always asks for 1
        const unsigned id = ++lastId_;
        if (!ready()) return id;
        auto [it, fresh] = chunks_.try_emplace(path, nullptr);
        if (fresh) {
            std::string bytes;
            if (read(path, bytes, kMaxSoundEffectBytes, "a sound effect")) {
                SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
                it->second = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;  // decoded whole: the bytes can go
                if (!it->second) bad(path, Mix_GetError());
            }
        }
        if (!it->second) return id;
        int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        if (channel < 0) {  // every channel busy: make room rather than drop the sound
            Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
            channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        }
        if (channel < 0) return id;
        Mix_Volume(channel, mixVolume(gain));
        const float p = std::clamp(pan, -1.f, 1.f);
        Mix_SetPanning(channel, static_cast<Uint8>(std::lround(255 * std::min(1.f, 1 - p))),
                       static_cast<Uint8>(std::lround(255 * std::min(1.f, 1 + p))));
        return id;
    }

    void stopAllEffects() override {
        // Music is not on a numbered channel, so it keeps playing.
        if (ready()) Mix_HaltChannel(-1);
    }

private:
    // The device opens at the first call, when the engine is there to hear of a failure.
    bool ready() {
        if (!enabled_) return open_;
        enabled_ = false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            silent(SDL_GetError());
            return false;
        }
        subsystem_ = true;
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, kChannels, kChunkBytes) != 0) {
            silent(Mix_GetError());
            return false;
        }
        open_ = true;
        Mix_AllocateChannels(kEffectChannels);
        int rate = kRate, channels = kChannels;
        Uint16 format = 0;
        Mix_QuerySpec(&rate, &format, &channels);
        if (format == AUDIO_S16SYS) {  // what the device was asked for; otherwise left unlimited at full level
            limiter_ = std::make_unique<MixLimiter>(rate, channels);
            Mix_SetPostMix(&MixerAudio::limit, limiter_.get());
        } else {
            headroom_ = 1;
        }
        Mix_VolumeMusic(mixVolume(1));
        return true;
    }

    // The mixer's volume for a gain, with the limiter's headroom.
    int mixVolume(float gain) const {
        return static_cast<int>(std::lround(std::clamp(gain, 0.f, 1.f) * headroom_ * MIX_MAX_VOLUME));
    }

    static void limit(void* limiter, Uint8* stream, int bytes) {
        static_cast<MixLimiter*>(limiter)->process(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2);
    }

    struct Music {
        std::string bytes;
        Mix_Music* music = nullptr;
    };

    static void silent(const std::string& why) { warning("no-audio-device the game runs silent (" + why + ")"); }

    // Through the engine's assets where the path lies in its folder, so that a
    // missing sound is the same one warning as a missing picture.
    // Elsewhere, with the same checks (never a FIFO's wait, never a huge file whole). An
    // effect is decoded whole on the game thread: it has a smaller limit than music,
    // which streams from its bytes.
    static bool read(const std::string& path, std::string& bytes, size_t limit = kMaxAssetBytes,
                     const char* what = "an asset") {
        if (path.empty()) return false;
        if (Engine::exists()) {
            const std::string prefix = assets().root() + "/";
            if (path.compare(0, prefix.size(), prefix) == 0)
                return assets().readFile(path.substr(prefix.size()), bytes, limit, what);
        }
        std::string why;
        if (readRegularFile(path, bytes, why, limit, what)) return true;
        bad(path, why.empty() ? "cannot read the file" : why);
        return false;
    }

    static void bad(const std::string& path, const std::string& why) {
        // Static, so a path warns once per process, even across several backends.
        static std::set<std::string> warned;
        if (!warned.insert(path).second) return;
        std::string name = path;  // as the game named it, where it lies in the assets
        if (Engine::exists() && name.compare(0, assets().root().size() + 1, assets().root() + "/") == 0)
            name = name.substr(assets().root().size() + 1);
        warning("bad-sound " + quoted(name) + " " + why);
    }

    bool enabled_, subsystem_ = false, open_ = false;
    float headroom_ = MixLimiter::kHeadroom;
    std::unique_ptr<MixLimiter> limiter_;
    unsigned lastId_ = 0;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Music> music_;
};

}  // namespace

std::unique_ptr<AudioBackend> mixerAudio(bool enabled) { return std::make_unique<MixerAudio>(enabled); }

}  // namespace eng::sdl
