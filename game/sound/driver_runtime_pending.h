// The sound driver pack and the stream player as the player slots and the driver front call them, while they are
// being built in their own files. Replaced when the sound driver pack (driver_pack.h) and the stream player
// (stream_player.h) land: the names and signatures are theirs.
#pragma once

#include "game/sound/sound_hw.h"

#include <cstddef>
#include <cstdint>

// Handheld address of the data image's first byte, and the stream's sound id.
inline constexpr uint32_t kPackImageBase = 0x02000000;
inline constexpr uint32_t kPackStreamId = 0x70000000;

// One sound record, as read from the pack.
struct SoundRecord {
    uint32_t id; // the sound id; strictly ascending
    uint32_t address; // handheld address of the sequence data, or of the STRM file
    uint32_t offset; // sequences: offset of the first command from the address; the stream: its file length
    uint32_t bank; // handheld address of the instrument bank (SBNK); 0 for the stream
    uint32_t channel_mask; // the hardware channels the sound may use; 0 keeps the player's default
    uint8_t volume; // 0..127
    uint8_t channel_priority; // 0..127
    uint8_t player_priority; // priority in the slot arbitration
    uint8_t player; // 0..2, the arbitration group
};

// Loads the pack at `path` and starts the driver on it; 1, or 0. Releases any open pack first. Here: the layout is
// read and the driver started, without the checks of the records and the digest.
int kest_driver_open(const char* path);
// The same from bytes in memory.
int kest_driver_open_bytes(const uint8_t* bytes, size_t size);
void kest_driver_close();
// Bytes owned by the open driver: records x 24 + segment + data image + 2620; 0 while closed.
size_t kest_driver_memory();
uint32_t kest_driver_count();
const SoundRecord* kest_driver_record(uint32_t index);
// The hardware model's memory reader: the native pointer of an address inside the image, else null.
const uint8_t* sample_memory(uint32_t address);
// The player volume curve in tenths of a decibel for a volume 0..127 (-723 for 0, 0 for 127); -723 above 127.
int16_t kest_driver_player_volume_db(uint32_t volume);
// The record volume of the sound last started on a driver player 0..15 (0 for another player).
uint32_t kest_driver_sequence_volume(uint32_t player);
void kest_driver_set_sequence_volume(uint32_t player, uint32_t volume);
// The hardware model the driver plays on, and the cycle up to which it has been stepped.
SoundHwModel* kest_driver_hardware();
uint64_t kest_driver_cycle();
// 1 while a pack is open.
int kest_driver_opened();

// The stream player. Here no stream plays: starting answers 0.
int kest_stream_start(const uint8_t* file, uint32_t length, uint32_t volume);
void kest_stream_stop();
void kest_stream_gain(uint32_t gain);
int kest_stream_active();
void kest_stream_sample(int16_t out[2]);
