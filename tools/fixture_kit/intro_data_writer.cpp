/*
 * Builds the intro's data container in memory: a magic, a record count, then one key, size and
 * payload per record, with numbers in little-endian order. The helpers make single payloads,
 * IntroDataBuilder collects them in call order, and bytes() serialises them. intro_data() gives a
 * small set of eight records; intro_runtime_data() adds names, scripts, layer groups and the entry
 * table, and sorts everything by key. The fuzz command derives its damaged samples from the small
 * set. The builder checks neither order nor overlap, so its callers must keep both right.
 */
#include "tools/fixture_kit/intro_data_writer.h"

#include "tools/fixture_kit/fuzz_seeds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace kit {

namespace {

// Appends the low byte first: 0x022BDC84 is stored as 84 DC 2B 02.
void intro_put_u32(Bytes& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// A sprite cell list of `size` bytes: a u16 cell count, then three u16 attributes per cell (invented values), the
// rest zero.
Bytes intro_cells(uint16_t count, uint32_t size)
{
    // `size` must be at least 2, because the count is stored without a check.
    Bytes out(size, 0);
    out[0] = static_cast<uint8_t>(count);
    out[1] = static_cast<uint8_t>(count >> 8);
    // Stops before a cell that would not fit whole, although the stored count stays as given. With
    // count 4 and size 28 the last cell ends at 2 + 3 x 6 + 6 = 26, which leaves two zero bytes.
    for (uint32_t cell = 0; cell < count && 2 + cell * 6 + 6 <= size; ++cell) {
        const uint32_t at = 2 + cell * 6;
        // Only the low byte of each attribute is set, so the shape and size bits in the high bytes
        // stay zero. Cell 3 gets y 48, x 24 and tile 12.
        out[at] = static_cast<uint8_t>(cell * 16); // y
        out[at + 2] = static_cast<uint8_t>(cell * 8); // x
        out[at + 4] = static_cast<uint8_t>(cell * 4); // tile
    }
    return out;
}

// `count` u32 values start, start + step, ...
Bytes intro_words(uint32_t count, uint32_t start, uint32_t step)
{
    // A step of 0 repeats the start value: (3, 0x1000, 0) gives 0x1000 three times, while (4,
    // 0x200, 0x200) gives 0x200, 0x400, 0x600 and 0x800.
    Bytes out;
    for (uint32_t i = 0; i < count; ++i)
        intro_put_u32(out, start + i * step);
    return out;
}

// The 62 four-command scripts: key, then the handheld addresses of the functions of commands 0 to 2.
struct IntroKitScript {
    uint32_t key;
    // In command order, not address order; intro_runtime_data() pairs them with command types 4, 2
    // and 3.
    uint32_t functions[3];
};
// Each row becomes a 32-byte payload, and neighbouring keys lie at least 0x20 apart, so the
// records can touch but not overlap. Several rows share functions.
const IntroKitScript kIntroKitScripts[62] = {
    { 0x022bdf98, { 0x022b6814, 0x022b68dc, 0x022b6834 } },
    { 0x022bdfb8, { 0x022b188c, 0x022b19d4, 0x022b18ac } },
    { 0x022bdfd8, { 0x022b5094, 0x022b5190, 0x022b50b4 } },
    { 0x022bdff8, { 0x022b5094, 0x022b5168, 0x022b50b4 } },
    { 0x022be018, { 0x022b01fc, 0x022b02f8, 0x022b021c } },
    { 0x022be038, { 0x022b4f2c, 0x022b5070, 0x022b4f4c } },
    { 0x022be058, { 0x022b4f2c, 0x022b5050, 0x022b4f4c } },
    { 0x022be078, { 0x022b0964, 0x022b0a38, 0x022b0984 } },
    { 0x022be098, { 0x022b4774, 0x022b48ac, 0x022b4794 } },
    { 0x022be0b8, { 0x022b0790, 0x022b0954, 0x022b07b0 } },
    { 0x022be0d8, { 0x022b0050, 0x022b01dc, 0x022b0070 } },
    { 0x022be0f8, { 0x022b4774, 0x022b4898, 0x022b4794 } },
    { 0x022be118, { 0x022b4668, 0x022b4758, 0x022b4688 } },
    { 0x022be138, { 0x022b0790, 0x022b0940, 0x022b07b0 } },
    { 0x022be158, { 0x022b4668, 0x022b473c, 0x022b4688 } },
    { 0x022be178, { 0x022b44e0, 0x022b4648, 0x022b4500 } },
    { 0x022be198, { 0x022b0790, 0x022b092c, 0x022b07b0 } },
    { 0x022be1b8, { 0x022b0050, 0x022b01b8, 0x022b0070 } },
    { 0x022be1d8, { 0x022b44e0, 0x022b4628, 0x022b4500 } },
    { 0x022be1f8, { 0x022b43d4, 0x022b44c4, 0x022b43f4 } },
    { 0x022be218, { 0x022b0790, 0x022b0918, 0x022b07b0 } },
    { 0x022be238, { 0x022b43d4, 0x022b44a8, 0x022b43f4 } },
    { 0x022be258, { 0x022b414c, 0x022b43c8, 0x022b416c } },
    { 0x022be278, { 0x022b0790, 0x022b0904, 0x022b07b0 } },
    { 0x022be298, { 0x022b0050, 0x022b0198, 0x022b0070 } },
    { 0x022be2b8, { 0x022b3f38, 0x022b4130, 0x022b3f58 } },
    { 0x022be2d8, { 0x022b3f38, 0x022b4114, 0x022b3f58 } },
    { 0x022be2f8, { 0x022b0790, 0x022b08f0, 0x022b07b0 } },
    { 0x022be318, { 0x022b2b28, 0x022b2c68, 0x022b2b48 } },
    { 0x022be338, { 0x022b0790, 0x022b08dc, 0x022b07b0 } },
    { 0x022be358, { 0x022b0050, 0x022b0174, 0x022b0070 } },
    { 0x022be378, { 0x022b29d4, 0x022b2b04, 0x022b29f4 } },
    { 0x022be398, { 0x022b05fc, 0x022b0784, 0x022b06d0 } },
    { 0x022be3f8, { 0x022b0000, 0x022b004c, 0x022b0020 } },
    { 0x022be438, { 0x022b05fc, 0x022b0784, 0x022b061c } },
    { 0x022be458, { 0x022b1e58, 0x022b1f74, 0x022b1e78 } },
    { 0x022be498, { 0x022b1e58, 0x022b1f50, 0x022b1e78 } },
    { 0x022be4f8, { 0x022b1e58, 0x022b1f2c, 0x022b1e78 } },
    { 0x022be518, { 0x022b738c, 0x022b7554, 0x022b73ac } },
    { 0x022be538, { 0x022b1d18, 0x022b1e34, 0x022b1d38 } },
    { 0x022be558, { 0x022b0484, 0x022b05d8, 0x022b04a4 } },
    { 0x022be578, { 0x022b738c, 0x022b7524, 0x022b73ac } },
    { 0x022be598, { 0x022b71a4, 0x022b7380, 0x022b71c4 } },
    { 0x022be5b8, { 0x022b1d18, 0x022b1e10, 0x022b1d38 } },
    { 0x022be5d8, { 0x022b6f08, 0x022b7178, 0x022b6f28 } },
    { 0x022be5f8, { 0x022b6f08, 0x022b714c, 0x022b6f28 } },
    { 0x022be618, { 0x022b1d18, 0x022b1dec, 0x022b1d38 } },
    { 0x022be638, { 0x022b0484, 0x022b05b4, 0x022b04a4 } },
    { 0x022be658, { 0x022b6f08, 0x022b7120, 0x022b6f28 } },
    { 0x022be678, { 0x022b6d20, 0x022b6ee4, 0x022b6d40 } },
    { 0x022be698, { 0x022b1a58, 0x022b1cf8, 0x022b1a78 } },
    { 0x022be6b8, { 0x022b6d20, 0x022b6ebc, 0x022b6d40 } },
    { 0x022be6d8, { 0x022b6b04, 0x022b6ce8, 0x022b6b24 } },
    { 0x022be6f8, { 0x022b1a58, 0x022b1cd4, 0x022b1a78 } },
    { 0x022be718, { 0x022b0304, 0x022b0464, 0x022b0324 } },
    { 0x022be738, { 0x022b6b04, 0x022b6cac, 0x022b6b24 } },
    { 0x022be758, { 0x022b6904, 0x022b6ad0, 0x022b6924 } },
    { 0x022be778, { 0x022b188c, 0x022b1a2c, 0x022b18ac } },
    { 0x022be798, { 0x022b6904, 0x022b6a9c, 0x022b6924 } },
    { 0x022be7b8, { 0x022b6814, 0x022b68f0, 0x022b6834 } },
    { 0x022be7d8, { 0x022b188c, 0x022b1a00, 0x022b18ac } },
    { 0x022be7f8, { 0x022b0304, 0x022b0444, 0x022b0324 } },
};

// The closest keys are 4 apart, so a payload here must not grow beyond four bytes, or it would run
// into the next record's range.
constexpr uint32_t kIntroKitShortNameKeys[36]
    = { 0x022bdd3c, 0x022bdd48, 0x022bdd54, 0x022bdd68, 0x022bdd6c, 0x022bdd74, 0x022bdd78, 0x022bdd7c, 0x022bdd80,
          0x022bdd88, 0x022bdd94, 0x022bdd9c, 0x022bdda0, 0x022bdda4, 0x022bdda8, 0x022bddac, 0x022bddb8, 0x022bddbc,
          0x022bddc0, 0x022bddc4, 0x022bddc8, 0x022bddd0, 0x022bddd4, 0x022bdddc, 0x022bddec, 0x022bddf8, 0x022bddfc,
          0x022bde00, 0x022bde04, 0x022bde0c, 0x022bde10, 0x022bde14, 0x022bde18, 0x022bde1c, 0x022bde20, 0x022bde2c };

// The long names: the wallpaper each key names and the item's length.
struct IntroKitLongName {
    uint32_t key;
    const char* name;
    // Counts the ending zero and any padding: "res_wall_dalt" has 13 letters and length 14,
    // "res_wall_velpo" has 14 letters and length 16.
    uint32_t length;
};
const IntroKitLongName kIntroKitLongNames[8] = {
    { 0x022bde54, "res_wall_dalt", 14 },
    { 0x022bde64, "res_wall_oxil", 14 },
    { 0x022bde74, "res_wall_valla", 15 },
    { 0x022bde84, "res_wall_sereth", 16 },
    { 0x022bde94, "res_wall_pentar", 16 },
    { 0x022bdea4, "res_wall_velpo", 16 },
    { 0x022bdeb4, "res_wall_wixel", 16 },
    { 0x022bdec4, "res_wall_hollger", 18 },
};

Bytes intro_text(const char* text, uint32_t length)
{
    // The result has exactly `length` bytes, zero-filled behind the text. A text of `length`
    // letters or more is cut and gets no ending zero, so callers must count that byte in.
    Bytes out(length, 0);
    for (uint32_t i = 0; i < length && text[i] != '\0'; ++i)
        out[i] = static_cast<uint8_t>(text[i]);
    return out;
}

// The four layer descriptors of group `group` (0..3, in key order): layer 0 the 3-D output on background 0, layers
// 1-3 on backgrounds 1-3 with character bases of 16 KiB steps from 16 KiB x `group`. Layers 1 and 2 are 512 pixels
// wide in the first two groups (scenes 5, 7 and 9 slide their two halves) and 256 in the others; layer 3 is 512
// wide, and 256 colours in the last group (the wallpapers of scene 10).
Bytes intro_layer_group(uint32_t group)
{
    // A descriptor takes 20 bytes, so a group takes 80 (0x50), which is exactly the distance
    // between the group keys in intro_runtime_data().
    Bytes out;
    for (uint32_t i = 0; i < 4; ++i) {
        uint8_t kind = 0;
        if (i == 0)
            kind = 2;
        if (i == 3 && group == 3)
            kind = 1;
        // Layer 3 is wide in each group, layers 1 and 2 only in groups 0 and 1, and layer 0 in
        // none.
        const bool wide = i == 3 || (i != 0 && group <= 1);
        out.push_back(kind);
        out.push_back(static_cast<uint8_t>(i)); // background
        out.push_back(0);
        out.push_back(0);
        // Moves with both group and layer: layer 3 of group 2 gets 0x8000 + 0xC000 = 0x14000.
        intro_put_u32(out, 0x4000 * group + 0x4000 * i);
        intro_put_u32(out, 0);
        // Depends on the layer alone, so the four groups repeat the same values; layer 3 gets
        // 0x0217AB08.
        intro_put_u32(out, 0x02177b08 + 0x1000 * i);
        out.push_back(static_cast<uint8_t>(wide ? 1 : 0)); // screen size
        out.push_back(0);
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// Overwrites two bytes at an offset, unlike intro_put_u32, which appends. The buffer must already
// reach to `at` + 2, and bits above the low 16 are dropped.
void intro_put_u16(Bytes& out, uint32_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// The portrait cell list (76 bytes): a 64 x 64 cell (tiles 0-63) above a 64 x 32 cell (tiles 64-95), the bust of
// a 64 x 96 picture whose bottom is the portrait's row.
Bytes intro_portrait_cells()
{
    // The count and two cells use 14 bytes; the other 62 stay zero.
    Bytes out(76, 0);
    intro_put_u16(out, 0, 2);
    intro_put_u16(out, 2, 0x00C0); // y -64, square
    intro_put_u16(out, 4, 0xC000); // x 0, size 3: 64 x 64
    intro_put_u16(out, 6, 0); // tile 0
    intro_put_u16(out, 8, 0x4000); // y 0, wide
    intro_put_u16(out, 10, 0xC000); // x 0, size 3: 64 x 32
    // The first cell covers 8 x 8 = 64 tiles, numbers 0 to 63, so the second starts at 64.
    intro_put_u16(out, 12, 64); // tile 64
    return out;
}

} // namespace

// Encodes one eight-byte command: type, argument, value. Type 4 with value 0x022BAA9C gives 04 00
// 00 00 9C AA 2B 02.
Bytes intro_command(int16_t type, int16_t argument, uint32_t value)
{
    Bytes out;
    out.push_back(static_cast<uint8_t>(type));
    // The cast to unsigned comes before the shift, so a negative type keeps its two's complement
    // bytes: -2 is stored as FE FF.
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8));
    out.push_back(static_cast<uint8_t>(argument));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(argument) >> 8));
    intro_put_u32(out, value);
    return out;
}

// Searches in insertion order, so the first of several records with one key wins. The pointer
// refers to the stored payload, not a copy, and is null when the key is absent.
Bytes* IntroDataBuilder::find(uint32_t key)
{
    for (auto& [record_key, payload] : records_)
        if (record_key == key)
            return &payload;
    return nullptr;
}

// Appends without looking at the keys already present, so duplicates and overlapping ranges can be
// built on purpose.
IntroDataBuilder& IntroDataBuilder::record(uint32_t key, Bytes payload)
{
    records_.emplace_back(key, std::move(payload));
    return *this;
}

// Overrides only the number in the header; the records stay as they are. Without this call bytes()
// writes the true count.
IntroDataBuilder& IntroDataBuilder::count(uint32_t count)
{
    count_ = count;
    return *this;
}

// The array type admits only four-letter literals at compile time, and the ending zero is left
// out.
IntroDataBuilder& IntroDataBuilder::magic(const char (&magic)[5])
{
    magic_.assign(magic, magic + 4);
    return *this;
}

// Each record costs eight bytes besides its payload. With a four-byte magic, the eight records of
// intro_data() hold 176 payload bytes and give 4 + 4 + 64 + 176 = 248.
Bytes IntroDataBuilder::bytes() const
{
    Bytes out = magic_;
    intro_put_u32(out, count_.value_or(static_cast<uint32_t>(records_.size())));
    for (const auto& [key, payload] : records_) {
        intro_put_u32(out, key);
        intro_put_u32(out, static_cast<uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

IntroDataBuilder intro_data()
{
    IntroDataBuilder data;
    // Keys rise and no range reaches into the next: 0x022BDC84 plus 16 bytes ends exactly where
    // 0x022BDC94 begins. Keep that when changing a size.
    data.record(0x02151dac, intro_portrait_cells())
        .record(0x022bdc84, intro_words(4, 0x200, 0x200))
        .record(0x022bdc94, intro_words(4, 0x800, 0x800))
        .record(0x022bdce0, intro_words(3, 0, 0x1000))
        .record(0x022bdcec, intro_words(3, 0x1000, 0))
        .record(0x027c0028, intro_cells(1, 8))
        .record(0x027c0040, intro_cells(1, 8))
        .record(0x027c01c0, intro_cells(4, 28));
    return data;
}

IntroDataBuilder intro_runtime_data()
{
    // Collected by kind here and put into key order at the end, as the kinds' key ranges do not
    // follow the order of the code.
    std::vector<std::pair<uint32_t, Bytes>> items;
    for (uint32_t i = 0; i < 36; ++i) {
        char name[8];
        // Numbering from 10 gives "r10" to "r45", three letters each, which with the ending zero
        // fill the four bytes exactly.
        std::snprintf(name, sizeof(name), "r%u", static_cast<unsigned>(10 + i));
        items.emplace_back(kIntroKitShortNameKeys[i], intro_text(name, 4));
    }
    for (const IntroKitLongName& name : kIntroKitLongNames)
        items.emplace_back(name.key, intro_text(name.name, name.length));
    for (const IntroKitScript& script : kIntroKitScripts) {
        // The command types come out as 4, 2, 3 and 0, which makes 32 bytes per script.
        Bytes payload = intro_command(4, 0, script.functions[0]); // clean-up
        for (const Bytes& command : { intro_command(2, 0, script.functions[1]),
                 intro_command(3, 0, script.functions[2]), intro_command(0, 0, 0) })
            payload.insert(payload.end(), command.begin(), command.end());
        items.emplace_back(script.key, payload);
    }
    // Five commands of types 4, 14, 2, 3 and 16, so 40 bytes, eight more than the other scripts.
    Bytes entry = intro_command(4, 0, 0x022baa9c);
    for (const Bytes& command : { intro_command(14, 0, 0), intro_command(2, 0, 0x022baccc),
             intro_command(3, 0, 0x022baabc), intro_command(16, 0, 0) })
        entry.insert(entry.end(), command.begin(), command.end());
    items.emplace_back(0x022be818, entry);
    const uint32_t group_keys[4] = { 0x022be868, 0x022be8b8, 0x022be908, 0x022be958 };
    for (uint32_t g = 0; g < 4; ++g)
        items.emplace_back(group_keys[g], intro_layer_group(g));
    // The entry table: selector, W1, W2, T1, T2, T3, T4 of each of the 24 rows.
    Bytes table;
    // Makes 24 x 7 words, or 672 bytes. Row 5 reads 1, 80, 150, 15, 30, 8, 24.
    for (uint32_t row = 0; row < 24; ++row)
        for (uint32_t value : { row % 2, 40 + 8 * row, 150u, row * 3, 30u, 8u, 24u })
            intro_put_u32(table, value);
    items.emplace_back(0x022bea58, table);
    // Held in a variable because find() returns pointers into it. The result is dereferenced
    // unchecked, so each key listed below must exist in intro_data().
    IntroDataBuilder base = intro_data();
    for (uint32_t key :
        { 0x02151dacu, 0x022bdc84u, 0x022bdc94u, 0x022bdce0u, 0x022bdcecu, 0x027c0028u, 0x027c0040u, 0x027c01c0u })
        items.emplace_back(key, *base.find(key));
    // Keys must stay distinct: the sort is not stable, so two equal keys would have no guaranteed
    // order.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    IntroDataBuilder data;
    // The payloads are moved out, so `items` must not be used after this loop.
    for (auto& [key, payload] : items)
        data.record(key, std::move(payload));
    return data;
}

int run_fuzz_seed_intro_data_command(int argc, char** argv)
{
    Bytes trailing = intro_data().bytes();
    // One byte beyond the last record, while the count and the sizes still agree with the records.
    trailing.push_back(0);
    IntroDataBuilder overlapping = intro_data();
    // The new range starts four bytes into the 28-byte record at 0x027C01C0. The header's count
    // follows to nine, so only the ranges clash.
    overlapping.record(0x027c01c0 + 4, Bytes(4, 1));
    // The last two samples change the header alone: a count of 4097 in front of eight records, and
    // another magic in front of otherwise valid data.
    return write_fuzz_seeds("fuzz-seed-intro-data", argc, argv,
        {
            { "valid.bin", intro_data().bytes() },
            { "trailing-byte.bin", trailing },
            { "overlapping.bin", overlapping.bytes() },
            { "count-4097.bin", intro_data().count(4097).bytes() },
            { "wrong-magic.bin", intro_data().magic("KEI0").bytes() },
        });
}

} // namespace kit
