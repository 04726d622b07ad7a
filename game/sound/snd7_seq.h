// The sequence player of the modelled sound driver: 16 players, each playing one sequence (the sound archive's
// byte code, read from handheld memory) on up to 16 of the driver's 32 tracks. Every run of the sound thread with an
// update advances each started player by the ticks its tempo gives, interprets each track's commands for those
// ticks (notes, rests, jumps, calls, loops, parameters, variables and conditions), starts notes on channels and
// then refreshes the parameters of every channel its tracks own.
//
// The player and track records keep the driver's byte layouts, because parameter commands address their fields by
// byte offset (little-endian hosts).
#pragma once

#include "game/sound/snd7_channel.h"

#include <cstddef>
#include <cstdint>

inline constexpr int32_t kSeqPlayers = 16;
inline constexpr int32_t kSeqTracks = 32;
inline constexpr int32_t kSeqSlots = 16;
// A slot without a track.
inline constexpr uint8_t kSeqNoTrack = 255;

// Player flags.
inline constexpr uint8_t kSeqPlayerActive = 1 << 0;
inline constexpr uint8_t kSeqPlayerStarted = 1 << 1;
inline constexpr uint8_t kSeqPlayerPaused = 1 << 2;
// Track flags.
inline constexpr uint8_t kSeqTrackActive = 1 << 0;
inline constexpr uint8_t kSeqTrackNoteWait = 1 << 1;
inline constexpr uint8_t kSeqTrackMute = 1 << 2;
inline constexpr uint8_t kSeqTrackTie = 1 << 3;
inline constexpr uint8_t kSeqTrackWaitChannels = 1 << 4;
inline constexpr uint8_t kSeqTrackPortamento = 1 << 5;
inline constexpr uint8_t kSeqTrackCondition = 1 << 6;
inline constexpr uint8_t kSeqTrackOwnMask = 1 << 7;

struct SequencePlayer {
    uint8_t flags; // kSeqPlayer*
    uint8_t number; // 0..15
    uint16_t reserved_02;
    uint8_t priority; // added to each track's priority for its channels
    uint8_t volume; // 0..127
    int16_t fader; // tenths of a decibel
    uint8_t tracks[kSeqSlots]; // track number of each slot, kSeqNoTrack = none
    uint16_t tempo;
    uint16_t tempo_ratio; // 256 = 1.0
    uint16_t tempo_counter;
    uint16_t reserved_1e;
    uint32_t bank; // handheld address of the instrument bank
};
static_assert(sizeof(SequencePlayer) == 36);
static_assert(offsetof(SequencePlayer, fader) == 6 && offsetof(SequencePlayer, tempo) == 24);
static_assert(offsetof(SequencePlayer, bank) == 32);

// Bytes of a track record that parameter commands may address.
inline constexpr uint32_t kSeqTrackFieldBytes = 60;

struct SequenceTrack {
    uint8_t flags; // kSeqTrack*
    uint8_t pan_range; // 127 = full
    uint16_t program;
    uint8_t volume;
    uint8_t expression;
    int8_t pitch_bend;
    uint8_t bend_range; // semitones
    int8_t pan; // -64..63
    int8_t external_pan;
    int16_t external_volume; // tenths of a decibel
    int16_t external_pitch; // 1/64 semitones
    uint8_t attack; // 255 = the instrument's
    uint8_t decay;
    uint8_t sustain;
    uint8_t release;
    uint8_t priority;
    int8_t transpose;
    uint8_t portamento_key;
    uint8_t portamento_time;
    int16_t sweep_pitch;
    uint8_t modulation_target; // 0 pitch, 1 volume, 2 pan
    uint8_t modulation_speed;
    uint8_t modulation_depth;
    uint8_t modulation_range;
    uint16_t modulation_delay;
    uint16_t channel_mask; // allocatable channels
    int32_t wait; // ticks
    uint32_t base; // handheld address
    uint32_t current; // handheld address; 0 = not stepped
    uint32_t returns[3];
    uint8_t loop_counts[3];
    uint8_t depth; // 0..3
    SoundDriverChannel* channels; // the most recently started first
};
static_assert(offsetof(SequenceTrack, wait) == 32 && offsetof(SequenceTrack, current) == 40);
static_assert(offsetof(SequenceTrack, depth) == 59 && offsetof(SequenceTrack, channels) >= kSeqTrackFieldBytes);

// Clears all players, tracks and the code cache (the stop counts go on).
void snd7_seq_reset();
// Numbers the players 0..15 and clears the active bit of every player and track.
void snd7_seq_init();
// Prepares a sequence at `address` + `offset` with the instrument bank at `bank` on a player (not started).
void snd7_seq_prepare(int32_t player, uint32_t address, uint32_t offset, uint32_t bank);
void snd7_seq_start_prepared(int32_t player);
void snd7_seq_start(int32_t player, uint32_t address, uint32_t offset, uint32_t bank);
void snd7_seq_stop(int32_t player);
// The stops counted for a player (0 for a number above 15).
uint32_t snd7_seq_player_stops(int32_t player);
void snd7_seq_pause(int32_t player, uint32_t flag);
// Steps the player's tracks `ticks` ticks without playing notes.
void snd7_seq_skip(int32_t player, uint32_t ticks);
// Mute modes: 0 clear, 1 set, 2 set and release the channels, 3 set and cut the channels.
void snd7_seq_mute_track(int32_t player, uint32_t track_mask, uint32_t mode);
void snd7_seq_allocatable_channels(int32_t player, uint32_t track_mask, uint32_t channel_mask);
// Ends every player whose tracks play code in start..end (or whose bank lies there).
void snd7_seq_invalidate(uint32_t start, uint32_t end);
void snd7_seq_invalidate_bank(uint32_t start, uint32_t end);
// Writes the low `size` (1, 2, 4) bytes of `value` at a byte offset of the player's or the tracks' records.
void snd7_seq_player_param(int32_t player, uint32_t offset, uint32_t value, uint32_t size);
void snd7_seq_track_param(int32_t player, uint32_t track_mask, uint32_t offset, uint32_t value, uint32_t size);
void snd7_seq_set_local_variable(int32_t player, uint32_t index, int16_t value);
void snd7_seq_set_global_variable(uint32_t index, int16_t value);
// One run of the sequencer in the sound thread; `update` advances the players.
void snd7_seq_main(int32_t update);
// The active player owning a hardware channel, else -1.
int32_t snd7_seq_channel_player(int32_t channel);
// The records (their first byte's bit 0 tells whether the player plays).
const uint8_t* tamsel_snd7_native_player_record(int32_t player);
const uint8_t* tamsel_snd7_native_track_record(int32_t track);
// Typed views of the records (the driver front and tests).
const SequencePlayer* snd7_seq_player(int32_t player);
const SequenceTrack* snd7_seq_track(int32_t track);
