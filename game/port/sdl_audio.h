// The audio device: opens the sound driver pack and one SDL audio device whose callback runs the sound driver's
// mixer on SDL's audio thread, installs the sound sink, and serialises every main-thread call into the driver
// with the audio-device lock. Also the mute switch and the output counters of the self-check runs.
#pragma once

#include <cstddef>
#include <cstdint>

// Format of the device: 32,728 stereo frames per second of signed 16-bit little-endian samples, 1,024 frames per
// callback buffer.
constexpr int32_t kAudioFrequency = 32728;
constexpr int32_t kAudioChannels = 2;
constexpr int32_t kAudioBufferFrames = 1024;

// The sound sink: with a device open and the driver in use, passes the request to the driver under the lock;
// else nothing.
void audio_play(int32_t value, int32_t kind);
// A music request (track) and an effect request (id) through the sink.
void port_sdl_music(int32_t track);
void port_sdl_effect(int32_t id);
// Clears the 16-byte buffer and, with device and driver, fills the channel volumes; answers the mask of active
// hardware channels, else 0.
uint32_t port_sdl_sound_channels(uint8_t* buffer);
// Requests whose sound the pack does not hold (with device and driver), else 0.
uint32_t port_sdl_driver_missing();
// 1 while the sound driver pack is open.
int port_sdl_using_driver();
// Opens and closes the pack once (the data check); 1, or 0 after printing why.
int port_sdl_check_sound_pack();
// Stereo frames with a non-zero sample since the window opened, in total and while an effect played; 0 without
// a device.
uint32_t port_sdl_audio_output();
uint32_t port_sdl_effect_output();
// Toggles the mute switch under the audio-device lock (the M key); nothing without a device. Answers the switch.
int port_sdl_toggle_mute();
// 1 while output is silenced.
int port_sdl_muted();

// The audio callback (audio thread): mixes length / 4 frames into `stream`, counts the frames that carry sound
// and silences the buffer while muted (the driver keeps running).
void driver_mix(void* userdata, uint8_t* stream, int length);

// The sound driver services the audio layer calls (the sound subsystem's, bound by the game program; neutral until
// then: no pack opens and the game runs silent). Tests and self-checks may put their own in place while the window
// is closed.
struct SoundDriverServices {
    int (*open)(const char* path);
    void (*close)();
    size_t (*memory)();
    uint32_t (*channels)(uint8_t* volumes);
    int (*runtime_open)(const char* path);
    void (*runtime_close)();
    int (*runtime_effect_active)();
    uint32_t (*runtime_missing)();
    void (*runtime_mix)(int16_t* stereo, uint32_t frames);
    void (*runtime_request)(int32_t value, int32_t kind);
    uint32_t (*runtime_requests)();
    // Installs the one sound sink of the game code (null: none).
    void (*set_sink)(void (*sink)(int32_t value, int32_t kind));
};
// Binds the services the game uses (the program's binding); nullptr makes them neutral again.
void port_sdl_bind_sound_services(const SoundDriverServices* services);
// Replaces the services for a while (tests); nullptr restores the bound ones.
void port_sdl_set_sound_services(const SoundDriverServices* services);
