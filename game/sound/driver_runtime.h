// What the program sees of the sound: the slot runtime that turns the game's sound requests into sounds on eight
// player slots (music, the engine loop, the sub sound, one fixed sound and four effect slots in groups, with
// priorities and fades), and the driver front beneath it that starts, stops and sets the gain of sounds on the
// modelled driver's players (or the stream on player 0), renders output frames and reports the channel levels.
//
// The request handler and the channel query run on the main thread under the audio-device lock; the mixer runs on
// the audio thread. One output frame is 1024 modelled sound-processor cycles; the device plays 32728 frames a second.
#pragma once

#include <cstddef>
#include <cstdint>

// Hardware channels of the sound model.
constexpr int kSoundChannels = 16;
// Player slots of the runtime and players of the driver front.
inline constexpr uint32_t kRuntimeSlots = 8;
inline constexpr uint32_t kDriverPlayers = 16;
// Output frames a second.
inline constexpr uint32_t kRuntimeFrameRate = 32728;
// The sound that always plays on slot 3, at its fixed gain.
inline constexpr uint32_t kRuntimeFixedSound = 65539;
inline constexpr uint32_t kRuntimeFixedGain = 32;

// Closes any open pack, resets the slots and opens the pack at `path`; 1 when it runs.
[[nodiscard]] int kest_driver_runtime_open(const char* path);
// Closes the pack and resets the slots.
void kest_driver_runtime_close();
// One sound request (a SoundRequestKind); ignored while closed.
void kest_driver_runtime_request(int32_t value, int32_t kind);
// Renders `frames` stereo frames of signed 16-bit samples (silence while closed). Runs on the audio thread.
void kest_driver_runtime_mix(int16_t* stereo, uint32_t frames);
// Requests since open, and those whose sound did not start for want of a record or a failed start.
uint32_t kest_driver_runtime_requests();
uint32_t kest_driver_runtime_missing();
// 1 while any of slots 1..7 plays.
int kest_driver_runtime_effect_active();
// How many slots play a sound of `group`.
uint32_t kest_driver_runtime_group_active(uint32_t group);
// The current music gain 0..127.
uint32_t kest_driver_runtime_gain();
// The engine loop's sound id, -1 when none.
int32_t kest_driver_runtime_engine();

// Starts sound `id` on driver player `player`; 1 when it plays.
int kest_driver_start(uint32_t player, uint32_t id);
void kest_driver_stop(uint32_t player);
// Gain 0..127 of a player's sound (and of the stream on player 0).
void kest_driver_gain(uint32_t player, uint32_t gain);
// The arbitration group and priority of sound `id`; 1 when the pack holds it.
int kest_driver_slot_info(uint32_t id, uint32_t* group, uint32_t* priority);
// 1 while the player (or the stream on player 0) plays.
int kest_driver_active(uint32_t player);
// Renders `frames` stereo frames: one engine advance of 1024 cycles and one hardware mix a frame, plus the stream.
void kest_driver_mix(int16_t* stereo, uint32_t frames);
// Fills the level of each busy hardware channel (the rest 0); answers the mask of busy channels.
uint32_t kest_driver_channels(uint8_t volumes[kSoundChannels]);
