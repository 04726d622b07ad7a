// The sound driver: the model of the handheld's sound driver and mixer that plays the prepared sound pack.
//
// Interim form (see INTERIM.md): no driver exists yet. Every open reports the pack unusable, so the game runs
// silent, and the mixer renders silence.
#pragma once

#include <cstddef>
#include <cstdint>

// Hardware channels of the sound model.
constexpr int kSoundChannels = 16;

// Loads and checks the pack at `path`; non-zero on success (the data check).
int kest_driver_open(const char* path);
// Stops the driver and releases the pack.
void kest_driver_close();
// Bytes owned by the open driver.
size_t kest_driver_memory();
// Fills the current volume of each of the 16 hardware channels; answers the mask of active channels.
uint32_t kest_driver_channels(uint8_t volumes[kSoundChannels]);

// Resets the player slots and opens the pack; 1 on success, 0 when it is missing or damaged.
int kest_driver_runtime_open(const char* path);
// Closes the driver and resets the player slots.
void kest_driver_runtime_close();
// 1 while an effect slot (not the music slot) plays.
int kest_driver_runtime_effect_active();
// Requests whose sound the pack does not hold.
uint32_t kest_driver_runtime_missing();
// Renders `frames` stereo frames of signed 16-bit samples (silence while closed). Runs on the audio thread.
void kest_driver_runtime_mix(int16_t* stereo, uint32_t frames);
// Places one sound request (a SoundRequestKind) on the player slots; main thread, audio-device lock held.
void kest_driver_runtime_request(int32_t value, int32_t kind);
// Requests received since the driver opened.
uint32_t kest_driver_runtime_requests();
