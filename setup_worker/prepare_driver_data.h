// The sound driver pack build/native-audio-driver/kest.bin ("KRX4"): the ARM7 program's work-memory segment, the
// ARM9 volume table, one record per playable sequence, archived sequence and the stream, and a data image in which
// every sound file of the archive sits at a handheld address from 0x02000000 on. The three inputs and the finished
// pack are checked against built-in SHA-256 digests (the pinned values "sound_archive.sha256", "arm7.sha256",
// "volume_table.sha256" and "kest.bin.sha256"; a digest that is not pinned fails the run with a message naming it,
// since no input can match it) and the pack against its size, 18,930,504 bytes unless "kest.bin.size" is pinned.
#pragma once

#include "game/shell/runtime/rom_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

// One region of the ARM7 program: its load address and bytes.
struct Arm7Region {
    uint32_t load = 0;
    native_rom::ByteView bytes;
};

// The regions of the ARM7 program from its module parameters (five u32 at 0x158: autoload list start and end,
// autoload data start, BSS start and end; the static part loads at 0x02380000): the static region, then one per
// autoload entry. SetupError ("") when an address or size leaves the program.
std::vector<Arm7Region> arm7_regions(native_rom::ByteView program);

// The pack's bytes from the three inputs (no digest check): SetupError ("") for a damaged archive, a sequence,
// archive or stream file without its tag, a missing bank, wave archive or player, a segment shorter than 63,624
// bytes or an image of 64 MiB or more. `summary` receives the summary line.
std::vector<uint8_t> sound_pack_bytes(
    native_rom::ByteView archive, native_rom::ByteView arm7, native_rom::ByteView volume_table, std::string& summary);

// Checks the inputs' digests, builds the pack, writes it as `output` with the extension ".tmp", checks it with
// valid_pack and moves it onto `output`; prints the summary line. A pack that fails is deleted.
void prepare_bytes(native_rom::ByteView archive, native_rom::ByteView arm7, native_rom::ByteView volume_table,
    const std::string& output);

// True when the file has exactly the pinned size and SHA-256; false when it cannot be read.
bool valid_pack(const std::string& path);

// A pinned value that the worker needs; SetupError naming the key when it is not pinned.
std::string required_pin(const char* key);

} // namespace setup
