// The intro data file `intro_data_v2.bin`: the magic "KEI1", a record count, then records of a u32 key, a u32
// length and the payload, as the setup worker writes them. The kit's contents are small and invented: the four
// main-program items (the portrait cell list and three sprite cell lists) and a few of the intro's own items, with
// values made up for tests.
//
//     kit::IntroDataBuilder data;
//     data.record(0x1000, {1, 2, 3}).record(0x2000, kit::Bytes(8, 0));
//     folder.write_native("intro_data_v2.bin", data.bytes());
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kit {

class IntroDataBuilder {
public:
    // Appends a record (in the order given: tests may write records out of order or overlapping).
    IntroDataBuilder& record(uint32_t key, Bytes payload);
    // The payload of the record of `key` (the first, if several), or nullptr.
    Bytes* find(uint32_t key);
    // Writes `count` as the record count instead of the number of records.
    IntroDataBuilder& count(uint32_t count);
    // Replaces the magic.
    IntroDataBuilder& magic(const char (&magic)[5]);
    // The records in the order appended.
    const std::vector<std::pair<uint32_t, Bytes>>& records() const { return records_; }
    // The file.
    Bytes bytes() const;

private:
    std::vector<std::pair<uint32_t, Bytes>> records_;
    std::optional<uint32_t> count_;
    Bytes magic_ { 'K', 'E', 'I', '1' };
};

// The kit's intro data: the main-program items at their keys 0x02151dac (76 bytes, a portrait cell list of 2
// cells: a 64 x 64 bust over a 64 x 32 cell), 0x027c0028 and 0x027c0040 (8 bytes, one cell each) and 0x027c01c0 (28
// bytes, four cells), and the intro's two map-size tables (0x022bdc84, 0x022bdc94) and two camera vectors (0x022bdce0,
// 0x022bdcec).
IntroDataBuilder intro_data();

// The kit's intro data with every item of the intro runtime as well (120 records in key order): the 36 short and 8
// long resource names (the long ones the eight wallpapers "res_wall_..."), the 62 four-command scripts (clean-up,
// call, per-frame function at the handheld addresses the program expects, then an end), the five-command entry
// script, four layer groups (layer 0 the 3-D output, layers 1-3 on backgrounds 1-3; the last group's layer 3 of 256
// colours for the wallpapers) and the 24-row entry table. Names, groups and table values are invented; the short
// names are "r10" to "r45" in key order, the files of the opening scenes in the kit's boot art (boot_art.h).
IntroDataBuilder intro_runtime_data();
// A file script command: i16 type, i16 argument, u32 value.
Bytes intro_command(int16_t type, int16_t argument, uint32_t value);

// kest_fixture "fuzz-seed-intro-data DIR": writes valid and damaged intro data files as fuzz seeds.
int run_fuzz_seed_intro_data_command(int argc, char** argv);

} // namespace kit
