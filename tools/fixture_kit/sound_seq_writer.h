// Sequences of the sound archive's byte code written as note lists, and a small sound pack ("KRX4") that holds
// them with an instrument bank and a wave archive, for the tests of the sequence player, the driver engine and the
// player slots. Contents are invented.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/sound_hw_writer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kit {

// A sequence assembler: each call appends one command; jumps, calls and track openings name labels, which are
// resolved to offsets from the sequence's start by bytes().
class SequenceWriter {
public:
    // 0xFE: the slots (bits 1..15) of more tracks.
    SequenceWriter& tracks(uint16_t mask);
    SequenceWriter& label(const std::string& name);
    // A note (key 0..127) with its velocity and variable-length length.
    SequenceWriter& note(uint8_t key, uint8_t velocity, uint32_t length);
    SequenceWriter& rest(uint32_t ticks);
    SequenceWriter& program(uint32_t program);
    SequenceWriter& open_track(uint8_t slot, const std::string& target);
    SequenceWriter& jump(const std::string& target);
    SequenceWriter& call(const std::string& target);
    SequenceWriter& ret();
    SequenceWriter& loop_start(uint8_t count);
    SequenceWriter& loop_end();
    SequenceWriter& end();
    // A command of the 0xC0..0xDF group with its byte.
    SequenceWriter& set(uint8_t command, uint8_t value);
    // A command of the 0xE0 group with its u16.
    SequenceWriter& set16(uint8_t command, uint16_t value);
    SequenceWriter& tempo(uint16_t bpm) { return set16(0xE1, bpm); }
    // A variable command 0xB0..0xBF: variable index and s16 value.
    SequenceWriter& var(uint8_t command, uint8_t index, int16_t value);
    // Prefixes: the next command only when the condition is set; its last argument random or from a variable.
    SequenceWriter& if_set();
    SequenceWriter& random(int16_t minimum, int16_t maximum);
    SequenceWriter& from_variable(uint8_t index);
    // Raw bytes (a command without a helper).
    SequenceWriter& raw(const Bytes& bytes);

    Bytes bytes() const;

private:
    SequenceWriter& vlq(uint32_t value);
    SequenceWriter& target(const std::string& name);

    Bytes code_;
    // Bytes of a prefixed argument that replace the next command's last argument.
    Bytes pendingArgument_;
    bool pending_ = false;
    std::map<std::string, uint32_t> labels_;
    std::vector<std::pair<size_t, std::string>> fixups_;
};

// One sound of a pack.
struct PackSound {
    uint32_t id = 0;
    uint32_t address = 0; // handheld address of the sequence (or the stream file)
    uint32_t offset = 0;
    uint32_t bank = 0; // handheld address of the bank
    uint32_t channel_mask = 0;
    uint8_t volume = 127;
    uint8_t channel_priority = 64;
    uint8_t player_priority = 64;
    uint8_t player = 0; // the arbitration group 0..2
};

// Records of the supported sound archive: a pack is written with exactly this many, filled up with silent sounds
// (ids from kPackFillerId) after the ones added.
inline constexpr uint32_t kPackRecords = 363;
inline constexpr uint32_t kPackFillerId = 0x60000000;

// A pack built in memory: the shared work area (1024 bytes), then the placed sequences, banks and wave archives.
class SoundPackBuilder {
public:
    SoundPackBuilder();

    // Places bytes in the data image; their handheld address.
    uint32_t place(const Bytes& bytes) { return memory_.place(bytes); }
    // The bank placed at construction: program 0 a PCM8 instrument (every key, root key 60) whose wave is a
    // 64-sample square wave looped forever, program 1 a PSG instrument (duty 4); its handheld address.
    uint32_t default_bank() const { return bank_; }
    // Adds a sequence as sound `id` on the default bank; its record for further settings.
    PackSound& sequence(uint32_t id, const SequenceWriter& code);
    PackSound& add(const PackSound& sound);

    Arm7SegmentWriter segment;

    // The whole pack file, records sorted by id.
    Bytes bytes() const;

private:
    SampleMemory memory_;
    std::vector<PackSound> sounds_;
    uint32_t bank_ = 0;
    uint32_t silence_ = 0;
};

// kest_fixture fuzz-seed-sequences DIR: sequences of notes, loops, calls, tracks, variables and prefixes.
int run_fuzz_seed_sequences_command(int argc, char** argv);

} // namespace kit
