/*
 * Builds a complete synthetic commander rules payload in memory and writes it out, as the finished
 * file or as fuzz seeds. One shared table fixes where each block sits, both on the handheld and in
 * the payload. The constructor fills the blocks first and then writes the CO records, whose
 * pointers are handheld addresses taken from the same table, so records and blocks agree. Setters
 * overwrite fields of this default payload and can be chained, getters read them back, and bytes()
 * or write() takes the payload as it stands at that moment, so edits have to come before them.
 */
#include "tools/fixture_kit/commanders_writer.h"

#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kit {

namespace {

struct BlockPlace {
    uint32_t address;
    uint32_t length;
    uint32_t offset;
};

// The 135 blocks, built from the groups of the file layout.
const std::vector<BlockPlace>& block_places()
{
    // Built once, on the first call, and shared by every builder from then on.
    static const std::vector<BlockPlace> places = [] {
        std::vector<BlockPlace> list;
        uint32_t offset = CommandersBuilder::kBlocksOffset;
        // Payload offsets run on in the order of the add calls, while the addresses jump from
        // group to group. Reordering two groups would therefore move blocks in the file and break
        // the first-block constants below. The lengths add up to 7,384 bytes, which with 15,232
        // bytes of records gives exactly kPayloadSize, 22,616; a length changed here has to change
        // that constant too.
        auto add = [&](uint32_t address, uint32_t length) {
            list.push_back({ address, length, offset });
            offset += length;
        };
        const uint32_t coBlocks[] = { 124, 140, 140, 132, 140, 136, 188, 164, 160, 184, 176, 184, 128, 152, 164, 152,
            136, 140, 176, 156, 184, 180, 152, 184, 164, 144, 172, 84 };
        uint32_t address = 0x02133C58;
        // These blocks lie end to end on the handheld: block 1 starts at 0x02133C58 + 124 =
        // 0x02133CD4.
        for (uint32_t length : coBlocks) {
            add(address, length);
            address += length;
        }
        for (uint32_t k = 0; k < 45; ++k)
            add(0x02152610 + 8 * k, 8);
        for (uint32_t k = 0; k < 48; ++k)
            add(0x02152778 + 20 * k, 20);
        for (uint32_t k = 0; k < 5; ++k)
            add(0x022F4498 + 32 * k, 32);
        // This is not a sixth step of the loop above, which would give 0x022F4538; the block lies
        // 32 bytes further on.
        add(0x022F4558, 32);
        for (uint32_t single : { 0x022F46B8u, 0x022F46D8u, 0x022F46F8u })
            add(single, 32);
        for (uint32_t k = 0; k < 5; ++k)
            add(0x022F4718 + 288 * k, 288);
        return list;
    }();
    return places;
}

// First block of each kind of the layout.
constexpr uint32_t kEightByteBlocks = 28;
// The indexes follow from the group sizes above: 28 + 45 = 73, 73 + 48 = 121, and 121 + 5 + 1 + 3
// = 130.
constexpr uint32_t kTwentyByteBlocks = 73;
constexpr uint32_t kThirtyTwoByteBlocks = 121;
constexpr uint32_t kMoveCostBlocks = 130;

// Power-function addresses the program knows, in the order the default COs use them.
constexpr uint32_t kKnownFunctions[] = {
    0x020E1C6C,
    0x020E1C8C,
    0x020E1CEC,
    0x020E1D0C,
    0x020E1D2C,
    0x020E2264,
    0x020E2364,
    0x020E23D8,
    0x020E244C,
    0x020E2450,
    0x020E2474,
    0x020E2484,
    0x020E2498,
    0x020E24AC,
    0x020E24F0,
    0x020E2530,
    0x020E2568,
    0x020E25A8,
    0x020E25E8,
    0x020E2610,
    0x020E2638,
    0x020E2658,
    0x020E3EB0,
    0x020E3F9C,
    0x020E4014,
    0x020E408C,
    0x020E4108,
    0x020E4184,
    0x020E444C,
    0x020E4478,
    0x020E4614,
    0x020E4F38,
};
// These three addresses also stand in kKnownFunctions, so the default power blocks name no
// function outside that table.
constexpr uint32_t kCoNoPowerAddress = 0x020E2658;
constexpr uint32_t kAllButZadideAddress = 0x020E2610;
constexpr uint32_t kUnitNoBonusAddress = 0x020E244C;

} // namespace

uint16_t CommandersBuilder::field_effect_file(uint32_t co, uint32_t level)
{
    // A step of 3 within nine files gives a CO three different files over its levels: CO 7 gets 7,
    // 10 % 9 = 1 and 13 % 9 = 4.
    return static_cast<uint16_t>((co + 3 * level) % kFieldEffectFiles);
}

uint16_t CommandersBuilder::field_effect_palette(uint32_t co, uint32_t level)
{
    // The shift of 4 is no multiple of 9, so the palette index never equals the file index: CO 5
    // at level 1 has file 8 and palette 12 % 9 = 3.
    return static_cast<uint16_t>((co + 3 * level + 4) % kFieldEffectFiles);
}

uint16_t CommandersBuilder::field_sound(uint32_t co, uint32_t level, uint32_t which)
{
    // With level below 3, each pair of CO and level has its own sum, at most 3 * 27 + 2 = 83, so
    // the two ranges, 100 apart, cannot meet. CO 5 at level 1 gets 116 and 216.
    return static_cast<uint16_t>(kFirstFieldSound + 100 * which + 3 * co + level);
}

int16_t CommandersBuilder::tower_firepower(uint32_t co, uint32_t level)
{
    return static_cast<int16_t>(10 + co % 4 + 4 * level);
}

int16_t CommandersBuilder::tower_defence(uint32_t co, uint32_t level)
{
    return static_cast<int16_t>(2 + co % 3 + 3 * level);
}

uint32_t CommandersBuilder::block_address(uint32_t block)
{
    // The index is not checked, so block must be below kBlocks; the same holds for the length and
    // the offset.
    return block_places()[block].address;
}

uint32_t CommandersBuilder::block_length(uint32_t block)
{
    return block_places()[block].length;
}

uint32_t CommandersBuilder::block_offset(uint32_t block)
{
    return block_places()[block].offset;
}

CommandersBuilder::CommandersBuilder()
    : payload_(kPayloadSize, 0)
{
    for (uint32_t block = 0; block < kBlocks; ++block) {
        Bytes fill = pattern_bytes(block_length(block), 1000 + block);
        // The first 28 blocks begin with each CO's rendered name: an LZ77-packed 384-byte image (a few bytes of
        // its own, then blank), as the setup worker unpacks it.
        if (block < kCos) {
            Bytes image(kNameImageBytes, 0);
            for (uint32_t i = 0; i < 16; ++i)
                image[i] = static_cast<uint8_t>(block * 16 + i);
            const Bytes packed = lz77_compress(image);
            // The shortest of these blocks has 84 bytes (block 27). A longer stream would make the
            // copy below run past the end of fill; a shorter one leaves the pattern in the bytes
            // behind it.
            if (packed.size() > fill.size())
                throw std::logic_error("CommandersBuilder: a name image does not fit its block");
            std::copy(packed.begin(), packed.end(), fill.begin());
        }
        std::copy(fill.begin(), fill.end(), payload_.begin() + block_offset(block));
    }
    // The writes cover a record without gaps: offsets 0 to 159 here, then three power blocks, 160
    // + 3 * 128 = 544.
    for (uint32_t co = 0; co < kCos; ++co) {
        co_u32(co, 0, 0x80000100 + co);
        // Steps of 2 interleave this text id with the next one: CO 3 gets 0x80000206 here and
        // 0x80000207 below.
        co_u32(co, 4, 0x80000200 + 2 * co);
        co_u32(co, 8, 0x80000201 + 2 * co);
        co_u32(co, 12, 0x80000300 + co);
        co_u32(co, 16, 0x80000400 + co);
        co_u16(co, 20, static_cast<uint16_t>(10 + co));
        for (uint32_t at = 22; at < 28; ++at)
            co_u8(co, at, static_cast<uint8_t>(0xA0 + co));
        // Zero for every fourth CO, otherwise 2 to 4. The super power's stars are 5 to 8 and so
        // always more: CO 5 gets 4 and 6.
        co_u32(co, 28, co % 4 == 0 ? 0 : 2 + co % 3);
        co_u32(co, 32, 5 + co % 4);
        co_u8(co, 36, 0x11);
        // The colour byte 0..4 (colour slots 1..5, the range every view of a slot takes), never the army byte - 1.
        co_u8(co, 37, static_cast<uint8_t>((co + 2) % 5));
        co_u8(co, 38, static_cast<uint8_t>(1 + co % 5)); // armies 1..5: COs 4, 9, 14, 19 and 24 lead army 5
        co_u8(co, 39, 0x22);
        for (uint32_t quote = 0; quote < 3; ++quote)
            co_u32(co, 40 + 4 * quote, 0x80000500 + 3 * co + quote);
        // The two swap quotes' text ids (the game's own reading places them at 52 and 56), then filler.
        for (uint32_t quote = 0; quote < 2; ++quote)
            co_u32(co, kSwapQuotesOffset + 4 * quote, 0x80000700 + 2 * co + quote);
        for (uint32_t at = kSwapQuotesOffset + 8; at < 88; ++at)
            co_u8(co, at, static_cast<uint8_t>(co * 3 + at));
        // Pointers hold handheld addresses, not payload offsets; a reader has to find the block
        // through the layout.
        co_u32(co, 88, block_address(co));
        co_u32(co, 92, block_address(kEightByteBlocks + co % 45));
        co_u32(co, 96, block_address(kTwentyByteBlocks + co));
        co_u32(co, 100, 0);
        co_u32(co, 104, kNoBoostAddress);
        // The partner is one to three places further round the ring of 28, so it is never the CO
        // itself: CO 27 gets 0, 1 and 2.
        for (uint32_t entry = 0; entry < 3; ++entry)
            tag(co, entry, static_cast<uint16_t>((co + 1 + entry) % kCos), static_cast<uint16_t>(entry + 1 + co % 3),
                block_address(kTwentyByteBlocks + (co + entry) % 48));
        for (uint32_t partner = 0; partner < kCos; ++partner)
            co_u8(co, 132 + partner, static_cast<uint8_t>((co + partner) % 50));
        for (uint32_t level = 0; level < 3; ++level) {
            const uint32_t base = kPowerBlockOffset + kPowerBlockSize * level;
            power_u32(co, level, 0, 0x80000600 + 3 * co + level);
            // Level 0 always has the no-power function. The other levels step through the 32
            // entries and wrap: CO 15 at level 2 takes (30 + 2) % 32 = 0.
            power_u32(co, level, 4, level == 0 ? kCoNoPowerAddress : kKnownFunctions[(co * 2 + level) % 32]);
            for (uint32_t at = 8; at < 24; ++at)
                co_u8(co, base + at, static_cast<uint8_t>(co + level * 16 + at));
            // The order is the field order: index 7 lands at 24 + 14 = 38 and index 8 at 40, the
            // places of the tower values. Negative values are stored in two's complement, so the
            // -4 of CO 4 becomes 0xFFFC.
            const int32_t values[] = { static_cast<int32_t>(level), static_cast<int32_t>(co % 3),
                static_cast<int32_t>(10 + co), -static_cast<int32_t>(co % 5), static_cast<int32_t>(level * 5),
                -static_cast<int32_t>(co % 3) * 10, static_cast<int32_t>(co % 2) * 50, tower_firepower(co, level),
                tower_defence(co, level) };
            for (uint32_t index = 0; index < 9; ++index)
                co_u16(co, base + 24 + 2 * index, static_cast<uint16_t>(values[index]));
            co_u8(co, base + 42, static_cast<uint8_t>(co % 3));
            co_u8(co, base + 43, kUnreadPowerByte);
            power_u32(co, level, 44, block_address(kThirtyTwoByteBlocks + (co + level) % 5));
            // The field effects: the file and palette indexes (0..8, each its own), the two field sounds (ids of
            // the kit's sound pack, the second of each pair 100 above the first); byte 43, which nothing reads,
            // keeps 90, beyond the nine files.
            co_u16(co, base + 48, field_effect_file(co, level));
            co_u16(co, base + 50, field_effect_palette(co, level));
            power_u32(co, level, 52, kAllButZadideAddress);
            power_u32(co, level, 56, kUnitNoBonusAddress);
            power_u32(co, level, 60, 0);
            co_u16(co, base + 64, field_sound(co, level, 0));
            co_u16(co, base + 66, field_sound(co, level, 1));
            // Together with the next line this makes each CO refer to all five 288-byte blocks:
            // 130 to 132 by level, then 133 for levels 0 and 2 and 134 for level 1.
            power_u32(co, level, 68, block_address(kMoveCostBlocks + level));
            power_u32(co, level, 72, block_address(kMoveCostBlocks + 3 + level % 2));
            power_u32(co, level, 76, 0);
            power_u32(co, level, 80, kTable0216e03cAddress);
            for (uint32_t record = 0; record < 11; ++record)
                power_u32(co, level, 84 + 4 * record, block_address(kTwentyByteBlocks + (co + record) % 48));
        }
    }
}

CommandersBuilder& CommandersBuilder::co_u8(uint32_t co, uint32_t offset, uint8_t value)
{
    // Neither co nor offset is checked: an offset of 544 or more lands in the next record or in
    // the blocks.
    payload_[co * kRecordSize + offset] = value;
    return *this;
}

CommandersBuilder& CommandersBuilder::co_u16(uint32_t co, uint32_t offset, uint16_t value)
{
    put_u16le(payload_, co * kRecordSize + offset, value);
    return *this;
}

CommandersBuilder& CommandersBuilder::co_u32(uint32_t co, uint32_t offset, uint32_t value)
{
    put_u32le(payload_, co * kRecordSize + offset, value);
    return *this;
}

CommandersBuilder& CommandersBuilder::power_u32(uint32_t co, uint32_t level, uint32_t offset, uint32_t value)
{
    // CO 5, level 1, offset 4 gives record offset 160 + 128 + 4 = 292 and payload offset 5 * 544 +
    // 292 = 3,012.
    return co_u32(co, kPowerBlockOffset + kPowerBlockSize * level + offset, value);
}

CommandersBuilder& CommandersBuilder::tag(
    uint32_t co, uint32_t entry, uint16_t partner, uint16_t stars, uint32_t address)
{
    co_u16(co, 108 + 8 * entry, partner);
    co_u16(co, 110 + 8 * entry, stars);
    return co_u32(co, 112 + 8 * entry, address);
}

uint8_t CommandersBuilder::co_u8_at(uint32_t co, uint32_t offset) const
{
    return payload_[co * kRecordSize + offset];
}

uint16_t CommandersBuilder::co_u16_at(uint32_t co, uint32_t offset) const
{
    return get_u16le(payload_, co * kRecordSize + offset);
}

uint32_t CommandersBuilder::co_u32_at(uint32_t co, uint32_t offset) const
{
    return get_u32le(payload_, co * kRecordSize + offset);
}

uint32_t CommandersBuilder::power_u32_at(uint32_t co, uint32_t level, uint32_t offset) const
{
    return co_u32_at(co, kPowerBlockOffset + kPowerBlockSize * level + offset);
}

Bytes CommandersBuilder::block(uint32_t block) const
{
    auto begin = payload_.begin() + block_offset(block);
    return Bytes(begin, begin + block_length(block));
}

Bytes CommandersBuilder::bytes() const
{
    return fixed_payload("KRX1", payload_);
}

bool CommandersBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_pinned_fixed("commander_rules.bin", "KRX1", payload_);
}

bool write_commander_rules(const PreparedFolder& folder)
{
    return CommandersBuilder().write(folder);
}

int run_fuzz_seed_commanders_command(int argc, char** argv)
{
    Bytes exact = CommandersBuilder().bytes();
    // The length stays right and two values go wrong: CO 2 points 4 bytes into block 1, where no
    // block starts, and level 1 of CO 5 names a function missing from kKnownFunctions.
    Bytes oddPointers = CommandersBuilder()
                            .co_u32(2, 88, CommandersBuilder::block_address(1) + 4)
                            .power_u32(5, 1, 4, CommandersBuilder::kUnknownFunctionAddress)
                            .bytes();
    // With the 4 magic bytes the exact file has 22,620 bytes; these two seeds have 22,619 and
    // 22,621.
    Bytes shortFile(exact.begin(), exact.end() - 1);
    Bytes longFile = exact;
    longFile.push_back(0);
    return write_fuzz_seeds("fuzz-seed-commanders", argc, argv,
        {
            { "commanders-default", exact },
            { "commanders-odd-pointers", oddPointers },
            { "commanders-short", shortFile },
            { "commanders-long", longFile },
        });
}

} // namespace kit
