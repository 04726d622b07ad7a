// Writer of commander_rules.bin, the commander rules file of fixed-payload form: "KRX1", then 22,616 payload bytes
// (28 handheld CO records of 544 bytes, then 135 data blocks), pinned through the settings table.
//
// The default payload gives each of the 28 COs distinct texts, costs, army, tag partners and power levels whose
// pointers and function addresses name real blocks and known power functions; every block holds its own pattern.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdint>

namespace kit {

class CommandersBuilder {
public:
    static constexpr uint32_t kCos = 28;
    static constexpr uint32_t kRecordSize = 544;
    static constexpr uint32_t kBlocks = 135;
    // The size of a CO's rendered name image, packed at the start of its first block.
    static constexpr uint32_t kNameImageBytes = 384;
    static constexpr uint32_t kBlocksOffset = kCos * kRecordSize;
    static constexpr uint32_t kPayloadSize = 22616;
    static constexpr uint32_t kPowerBlockOffset = 160; // within a CO record
    static constexpr uint32_t kPowerBlockSize = 128;
    // The stars of a CO's power and super power (u32s within a CO record).
    static constexpr uint32_t kPowerStarsOffset = 28;
    static constexpr uint32_t kSuperStarsOffset = 32;
    // The two u32 text ids of a CO's swap quotes within its record (the game's own reading of their place).
    static constexpr uint32_t kSwapQuotesOffset = 52;
    // Handheld addresses of the two tables bound without a block.
    static constexpr uint32_t kNoBoostAddress = 0x02350320;
    static constexpr uint32_t kTable0216e03cAddress = 0x0216E03C;
    // Power-function addresses: one known to the program, one it does not know.
    static constexpr uint32_t kTobbeFlashAddress = 0x020E1C6C;
    static constexpr uint32_t kUnknownFunctionAddress = 0x020E1C70;

    // The field effects of the default power blocks: nine effect files and palettes (indexes 0..8), u16 file and
    // palette indexes at block offsets 48 and 50, u16 field sounds at 64 and 66; byte 43, which the game does not
    // read, holds kUnreadPowerByte (beyond the nine files).
    static constexpr uint32_t kFieldEffectFiles = 9;
    static constexpr uint8_t kUnreadPowerByte = 90;
    static constexpr uint32_t kFirstFieldSound = 100;
    static uint16_t field_effect_file(uint32_t co, uint32_t level);
    static uint16_t field_effect_palette(uint32_t co, uint32_t level);
    // Sound `which` (0 for an even count of cells shown, 1 for an odd one): ids 100..183 and 200..283.
    static uint16_t field_sound(uint32_t co, uint32_t level, uint32_t which);

    // The com tower firepower and defence per tower of the default power blocks (i16 at block offsets 38 and 40):
    // firepower 10 + co % 4 + 4 x level (10..21), defence 2 + co % 3 + 3 x level (2..10), so that the two differ, and
    // each differs from one level to the next and between neighbouring COs.
    static int16_t tower_firepower(uint32_t co, uint32_t level);
    static int16_t tower_defence(uint32_t co, uint32_t level);

    // The default contents described above.
    CommandersBuilder();

    // The block layout: handheld address, length and payload offset of block k (0..134).
    static uint32_t block_address(uint32_t block);
    static uint32_t block_length(uint32_t block);
    static uint32_t block_offset(uint32_t block);

    // Raw writes into CO record `co` at a handheld record offset, or into power block `level` of it.
    CommandersBuilder& co_u8(uint32_t co, uint32_t offset, uint8_t value);
    CommandersBuilder& co_u16(uint32_t co, uint32_t offset, uint16_t value);
    CommandersBuilder& co_u32(uint32_t co, uint32_t offset, uint32_t value);
    CommandersBuilder& power_u32(uint32_t co, uint32_t level, uint32_t offset, uint32_t value);
    // Tag entry `entry` (0..2) of a CO: partner, stars and the handheld address of its tag record.
    CommandersBuilder& tag(uint32_t co, uint32_t entry, uint16_t partner, uint16_t stars, uint32_t address);

    // Reads back the payload as built.
    uint8_t co_u8_at(uint32_t co, uint32_t offset) const;
    uint16_t co_u16_at(uint32_t co, uint32_t offset) const;
    uint32_t co_u32_at(uint32_t co, uint32_t offset) const;
    uint32_t power_u32_at(uint32_t co, uint32_t level, uint32_t offset) const;
    // The bytes of block k.
    Bytes block(uint32_t block) const;

    const Bytes& payload() const { return payload_; }
    // The whole file: magic and payload.
    Bytes bytes() const;
    // Writes build/native/commander_rules.bin and pins its digest.
    bool write(const PreparedFolder& folder) const;

private:
    Bytes payload_;
};

// Writes the default commander_rules.bin into the folder and pins its digest.
bool write_commander_rules(const PreparedFolder& folder);

// kest_fixture fuzz-seed-commanders DIR: valid and damaged commander_rules.bin files as fuzz seeds.
int run_fuzz_seed_commanders_command(int argc, char** argv);

} // namespace kit
