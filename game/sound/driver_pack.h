// The sound driver pack (build/native-audio-driver/kest.bin, "KRX4"): the handheld sound processor's work-memory
// segment, a volume table, the sound records and an image of the handheld's main memory that holds the sound
// archive's sequences, banks, wave archives and stream, read by the driver model at their handheld addresses.
//
// File layout (little-endian): magic "KRX4"; u32 segment bytes (63624); u32 record count (1..4096, exactly 363
// pass the checksum step); u32 data bytes (1024..67108864); the segment; the 724-byte volume table; the records
// (24 bytes each, ascending ids); the data image (handheld address 0x02000000 up); nothing after it.
#pragma once

#include "game/sound/snd7_hw.h"
#include "game/sound/sound_hw.h"

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kPackHeaderBytes = 16;
inline constexpr uint32_t kPackSegmentBytes = 63624;
inline constexpr uint32_t kPackVolumeTableBytes = 724;
inline constexpr uint32_t kPackRecordBytes = 24;
inline constexpr uint32_t kPackMaxRecords = 4096;
// The record count of the supported sound archive.
inline constexpr uint32_t kPackRecordCount = 363;
inline constexpr uint32_t kPackMinDataBytes = 1024;
inline constexpr uint32_t kPackMaxDataBytes = 67108864;
// Handheld address of the data image's first byte.
inline constexpr uint32_t kPackImageBase = 0x02000000;
// The id of the streamed track.
inline constexpr uint32_t kPackStreamId = 0x70000000;
// Bytes at the start of the data image that belong to the driver's shared work area.
inline constexpr uint32_t kPackSharedWorkBytes = 1024;
// The key of the pack's digest in the settings table of pinned values.
inline constexpr const char* kPackPinKey = "kest.bin";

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

// Loads and checks the pack at `path` and starts the driver on it; 1, or 0 (nothing printed; the reason is kept
// for kest_driver_failure). Releases any open pack first. The stream's body (all but its first 4096 bytes) passes
// only through the check: it is read from the file again, and checked against what the open read, by the first
// driver read that reaches it (a fatal driver error when the file no longer holds it).
[[nodiscard]] int kest_driver_open(const char* path);
// The same from bytes in memory (the fuzz target and tests).
[[nodiscard]] int kest_driver_open_bytes(const uint8_t* bytes, size_t size);
// Stops the stream, releases the pack and unbinds the driver's memory, segment and volume table.
void kest_driver_close();
// Bytes owned by the driver: records x 24 + segment + data image + 2620 (2620 while closed, every size being 0).
size_t kest_driver_memory();
// The record count and the id of record i (0xffffffff for i at or above the count).
uint32_t kest_driver_count();
uint32_t kest_driver_id(uint32_t index);
// Record i, or null.
const SoundRecord* kest_driver_record(uint32_t index);
// What the last failed open refused, "" after a successful one.
const char* kest_driver_failure();

// Native pointer to `length` bytes of the image at a handheld address. The range must lie inside the image; any
// other is a fatal driver error ("KEST driver memory read outside prepared input: %08x + %u", status 15).
uint8_t* kest_probe_qv_address(uint32_t address, uint32_t length);
// The hardware model's memory reader: the native pointer of an address inside the image, else null.
const uint8_t* sample_memory(uint32_t address);
// Makes a caller's image the driver's memory (handheld address 0x02000000 on) without a pack, for code that reads
// through kest_probe_qv_address; the image stays the caller's, and an open pack is closed first. nullptr lets go of it.
void kest_driver_lend_image(uint8_t* image, uint32_t bytes);

// The player volume curve in tenths of a decibel for a volume 0..127 (-723 for 0, 0 for 127); -723 above 127.
int16_t kest_driver_player_volume_db(uint32_t volume);
// The record volume of the sound last started on a driver player 0..15 (0 for another player).
uint32_t kest_driver_sequence_volume(uint32_t player);
void kest_driver_set_sequence_volume(uint32_t player, uint32_t volume);
// The hardware model the driver plays on, and the cycle up to which it has been stepped.
SoundHwModel* kest_driver_hardware();
uint64_t kest_driver_cycle();
// Steps the hardware model by `frames` steps of `cycles` cycles (at most 65536), as the clock service does when the
// engine advances its clock by `cycles` `frames` times with no alarm due, and keeps each channel's sample after each
// step in outputs[channel * stride + step].
void kest_driver_run_frames(uint32_t cycles, uint32_t frames, int32_t* outputs, uint32_t stride);
// 1 while a pack is open.
int kest_driver_opened();
