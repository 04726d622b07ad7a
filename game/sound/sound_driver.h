// The sound driver's front as the audio device sees it: the player slots that take the game's sound requests, and
// the mixer that renders the output frames.
//
// Interim form (see INTERIM.md): no player slots or mixer exist yet. Opening opens the sound driver pack
// (driver_pack.h) and closing closes it, so a damaged pack is refused at start-up (the game runs silent with the
// audio layer's "Audio disabled" line) and a good one opens the audio device; the mixer renders silence and no
// channel is active. The other services, which the audio device calls through its SoundDriverServices
// (game/shell/port/sdl_audio.h), are bound neutral in game/shell/program/program_bindings.cpp:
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
// Opens the sound driver pack at `path`; 1 on success, 0 when it is missing or damaged.
int kest_driver_runtime_open(const char* path);
// Closes the sound driver pack.
void kest_driver_runtime_close();
