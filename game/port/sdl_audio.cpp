#include "game/port/sdl_audio.h"

#include "game/port/sdl_api.h"
#include "game/shell/base/hook_binding.h"
#include "game/shell/base/sound_request_kind.h"
#include "platform/env.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kDefaultPack = "build/native-audio-driver/kest.bin";
// SDL's audio driver that plays nothing (tests, benchmarks, headless runs).
constexpr const char* kSilentAudioDriver = "dummy";
// What follows the line of a sound device that cannot be opened.
constexpr const char* kNoDeviceNextStep
    = "The game goes on without sound. SDL_AUDIODRIVER=dummy skips the search for a sound device.\n";
// Bytes of one stereo frame.
constexpr int kFrameBytes = 4;
// Bytes the channel buffer holds.
constexpr size_t kChannelBytes = 16;

// The audio device and the sound driver bound to it, opened and closed by port_sdl_open and port_sdl_close (no reset: a
// reset would leave the device open behind it).
struct SdlAudioState {
    // The services the program bound (neutral until then).
    SoundDriverServices bound_driver = kest::neutral_table<SoundDriverServices>();
    // The services in use.
    const SoundDriverServices* driver = &bound_driver;
    // 1 while the sound driver pack is open.
    int use_driver = 0;
    // The SDL audio device, 0 when none is open.
    SDL_AudioDeviceID audio_device = 0;
    // Output is silenced. Shared with the audio thread: changed only under the audio-device lock.
    std::atomic<int> muted { 0 };
    // Stereo frames with sound since the window opened, in total and while an effect played (audio thread; read
    // under the lock). Counts wrap at 2^32.
    std::atomic<uint32_t> audio_output { 0 };
    std::atomic<uint32_t> effect_output { 0 };
};
SdlAudioState sdl_audio;
std::string pack_path()
{
    std::optional<std::string> path = platform::env_get("KEST_AUDIO_DRIVER_PACK");
    return path.has_value() && !path->empty() ? *path : kDefaultPack;
}

bool driver_ready()
{
    return sdl_audio.audio_device != 0 && sdl_audio.use_driver != 0;
}

// Runs fn under the audio-device lock.
template <typename Fn> auto locked(Fn fn)
{
    struct Unlock {
        ~Unlock() { sdl_library.sdl_api.UnlockAudioDevice(sdl_audio.audio_device); }
    };
    sdl_library.sdl_api.LockAudioDevice(sdl_audio.audio_device);
    Unlock unlock;
    return fn();
}

} // namespace

void port_sdl_bind_sound_services(const SoundDriverServices* services)
{
    sdl_audio.bound_driver = services != nullptr ? *services : kest::neutral_table<SoundDriverServices>();
}

void port_sdl_set_sound_services(const SoundDriverServices* services)
{
    sdl_audio.driver = services != nullptr ? services : &sdl_audio.bound_driver;
}

int sdl_audio_device_open()
{
    return sdl_audio.audio_device != 0 ? 1 : 0;
}

void sdl_audio_open()
{
    std::string path = pack_path();
    if (sdl_audio.driver->runtime_open(path.c_str()) == 0) {
        // Fixed: the line came in every test and benchmark that opens the window without a pack on SDL's dummy
        // audio driver, where nothing would be heard anyway; a user's run (any other driver) still gets it, and
        // --check-data names the pack on every driver.
        if (platform::env_get("SDL_AUDIODRIVER").value_or("") != kSilentAudioDriver)
            std::fprintf(stderr,
                "SDAT sound pack unavailable or damaged: %s. Prepare ROM assets again. Audio disabled.\n",
                path.c_str());
        return;
    }
    sdl_audio.use_driver = 1;
    std::fprintf(stderr, "SDAT audio enabled (%zu owned bytes)\n", sdl_audio.driver->memory());
    SDL_AudioSpec wanted {};
    wanted.freq = kAudioFrequency;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = kAudioChannels;
    wanted.samples = kAudioBufferFrames;
    wanted.callback = driver_mix;
    wanted.userdata = nullptr;
    if (sdl_library.sdl_api.InitSubSystem(SDL_INIT_AUDIO) == 0)
        sdl_audio.audio_device = sdl_library.sdl_api.OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (sdl_audio.audio_device == 0) {
        // Fixed: the line left open whether the game could go on; it says so now, and how to skip the search.
        std::fprintf(stderr, "Audio device unavailable: %s\n%s", sdl_library.sdl_api.GetError(), kNoDeviceNextStep);
        return;
    }
    sdl_audio.driver->set_sink(audio_play);
    sdl_library.sdl_api.PauseAudioDevice(sdl_audio.audio_device, 0);
}

void sdl_audio_close()
{
    sdl_audio.driver->set_sink(nullptr);
    if (sdl_audio.audio_device != 0) {
        if (sdl_library.sdl_api.CloseAudioDevice != nullptr)
            sdl_library.sdl_api.CloseAudioDevice(sdl_audio.audio_device);
        sdl_audio.audio_device = 0;
    }
    if (sdl_audio.use_driver != 0) {
        std::fprintf(stderr, "SDAT audio: %u requests, %u unresolved\n", sdl_audio.driver->runtime_requests(),
            sdl_audio.driver->runtime_missing());
        sdl_audio.driver->runtime_close();
        sdl_audio.use_driver = 0;
    }
    sdl_audio.audio_output = 0;
    sdl_audio.effect_output = 0;
    sdl_audio.muted = 0;
}

void audio_play(int32_t value, int32_t kind)
{
    if (!driver_ready())
        return;
    locked([&] { sdl_audio.driver->runtime_request(value, kind); });
}

void port_sdl_music(int32_t track)
{
    audio_play(track, kSoundRequestMusic);
}

void port_sdl_effect(int32_t id)
{
    audio_play(id, kSoundRequestEffect);
}

uint32_t port_sdl_sound_channels(uint8_t* buffer)
{
    if (buffer == nullptr)
        return 0;
    std::memset(buffer, 0, kChannelBytes);
    if (!driver_ready())
        return 0;
    return locked([&] { return sdl_audio.driver->channels(buffer); });
}

uint32_t port_sdl_driver_missing()
{
    if (!driver_ready())
        return 0;
    return locked([&] { return sdl_audio.driver->runtime_missing(); });
}

int port_sdl_using_driver()
{
    return sdl_audio.use_driver;
}

int port_sdl_check_sound_pack()
{
    std::string path = pack_path();
    if (sdl_audio.driver->open(path.c_str()) == 0) {
        std::fprintf(stderr, "SDAT sound pack unavailable or damaged: %s. Prepare ROM assets again.\n", path.c_str());
        return 0;
    }
    sdl_audio.driver->close();
    return 1;
}

uint32_t port_sdl_audio_output()
{
    if (sdl_audio.audio_device == 0)
        return 0;
    return locked([&] { return sdl_audio.audio_output.load(); });
}

uint32_t port_sdl_effect_output()
{
    if (sdl_audio.audio_device == 0)
        return 0;
    return locked([&] { return sdl_audio.effect_output.load(); });
}

int port_sdl_toggle_mute()
{
    if (sdl_audio.audio_device == 0)
        return sdl_audio.muted.load();
    return locked([&] {
        sdl_audio.muted = sdl_audio.muted.load() != 0 ? 0 : 1;
        return sdl_audio.muted.load();
    });
}

int port_sdl_muted()
{
    return sdl_audio.muted.load();
}

void driver_mix(void* userdata, uint8_t* stream, int length)
{
    (void)userdata;
    if (stream == nullptr || length <= 0)
        return;
    std::memset(stream, 0, static_cast<size_t>(length));
    uint32_t frames = static_cast<uint32_t>(length / kFrameBytes);
    // SDL hands out buffers aligned for its sample format.
    sdl_audio.driver->runtime_mix(reinterpret_cast<int16_t*>(stream), frames);
    bool effect = sdl_audio.driver->runtime_effect_active() != 0;
    uint32_t sounding = 0;
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const uint8_t* bytes = stream + static_cast<size_t>(frame) * kFrameBytes;
        if ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0)
            ++sounding;
    }
    sdl_audio.audio_output.fetch_add(sounding, std::memory_order_relaxed);
    if (effect)
        sdl_audio.effect_output.fetch_add(sounding, std::memory_order_relaxed);
    if (sdl_audio.muted.load() != 0)
        std::memset(stream, 0, static_cast<size_t>(length));
}
