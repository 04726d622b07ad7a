// The sound driver: the model of the handheld's sound driver and mixer that plays the prepared sound pack.
//
// Interim form (see INTERIM.md): no driver exists yet. The mixer renders silence and no channel is active. The
// driver's other services, which the audio device calls through its SoundDriverServices (game/shell/port/sdl_audio.h),
// are bound neutral in game/shell/program/program_bindings.cpp, so every open reports the pack unusable and the game
// runs silent:
//   - kest_driver_open(path): loads and checks the pack (the data check); non-zero on success. Answers 0.
//   - kest_driver_close(): stops the driver and releases the pack. Does nothing.
//   - kest_driver_memory(): bytes owned by the open driver. Answers 0.
//   - kest_driver_runtime_open(path): resets the player slots and opens the pack; 1 on success, 0 when it is
//     missing or damaged. Answers 0.
//   - kest_driver_runtime_close(): closes the driver and resets the player slots. Does nothing.
//   - kest_driver_runtime_effect_active(): 1 while an effect slot (not the music slot) plays. Answers 0.
//   - kest_driver_runtime_missing(): requests whose sound the pack does not hold. Answers 0.
//   - kest_driver_runtime_request(value, kind): places one sound request (a SoundRequestKind) on the player slots;
//     main thread, audio-device lock held. Drops the request.
//   - kest_driver_runtime_requests(): requests received since the driver opened. Answers 0.
#pragma once

#include <cstdint>

// Hardware channels of the sound model.
constexpr int kSoundChannels = 16;

// Fills the current volume of each of the 16 hardware channels; answers the mask of active channels.
uint32_t kest_driver_channels(uint8_t volumes[kSoundChannels]);
// Renders `frames` stereo frames of signed 16-bit samples (silence while closed). Runs on the audio thread.
void kest_driver_runtime_mix(int16_t* stereo, uint32_t frames);
