/*
 * Builds land.bin, cutscene.bin, factory.bin, corner.bin and field_v3.bin with invented content,
 * and the seeds of two fuzz targets. A builder's constructor fills its payload with repeatable
 * pattern bytes and lays known fields over them, so bytes no setter touches still have fixed
 * values. Setters patch at computed offsets and return the builder for chaining; bytes() wraps the
 * payload in a container under the file's magic, and write() stores that container in a prepared
 * folder. The factory builder differs in that icons and tail are held apart from its sections and
 * joined by payload() on each call.
 */
#include "tools/fixture_kit/battle_art_writer.h"

#include "game/shell/data/native_battle_art.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/draw_art.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>

namespace kit {

namespace {

// Writes `text` NUL-padded (or cut) to `size` bytes at `at`.
void put_text(Bytes& bytes, size_t at, const std::string& text, size_t size)
{
    // A text of `size` characters or more fills the field and leaves no terminating NUL.
    for (size_t index = 0; index < size; ++index)
        bytes[at + index] = index < text.size() ? static_cast<uint8_t>(text[index]) : 0;
}

// Overwrites in place and never grows `bytes`, so `at` plus the part's size must stay within it;
// the callers see to that.
void put_bytes(Bytes& bytes, size_t at, const Bytes& part)
{
    std::copy(part.begin(), part.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Record sizes of field_v3.bin in file order.
constexpr uint32_t kFieldSizes[FieldBuilder::kRecords] = {
    24,
    64,
    160,
    72,
    672,
    960,
    960,
    64,
    4108,
    50,
    64,
    512,
    1084,
    32,
    36,
    4,
    4,
    4,
    4,
    4,
    2048,
    2560,
    576,
    8,
    676,
    32,
    64,
    64,
    512,
    64,
    8192,
    512,
    64,
    672,
    32,
    28,
    9,
    9,
    100,
    36,
    64,
    64,
    96,
    24,
    24,
    8,
    32,
    27,
    4,
    4,
    4,
    4,
    132,
    28,
    28,
    28,
    32,
    27,
    640,
    76,
    160,
    16384,
    552,
    3652,
    68,
    1200,
    16,
    1536,
    6,
    4,
    4,
    72,
    32,
    10,
    32,
    32,
    28,
    32,
    2048,
    8,
    8,
    220,
    1644,
    4,
    52,
    52,
    16,
    32,
    32,
    27,
    24,
    16,
    16,
    72,
    28,
    28,
    256,
    16,
    32,
    28,
    28,
    28,
    12,
    12,
    100,
    64,
    10,
    12,
    12,
    12,
    19,
    24,
    24,
    112,
    4,
    4,
    512,
    1024,
    1024,
    1024,
    1024,
    196,
    1576,
    2020,
    404,
    8,
    516,
    260,
    56,
    104,
    168,
    27,
};

} // namespace

// land.bin

LandBuilder::LandBuilder()
    : payload_(pattern_bytes(kPayloadSize, 11))
{
    // Four letters with four digits each: index 6 gives "/bmap/f2". Such a name is 8 characters,
    // which leaves two NULs in its 10-byte slot.
    const char kinds[] = { 't', 'f', 'p', 'b' };
    for (uint32_t index = 0; index < 16; ++index)
        name(index, "/bmap/" + std::string(1, kinds[index / 4]) + std::to_string(index % 4));
}

LandBuilder& LandBuilder::name(uint32_t index, const std::string& text)
{
    // Slots are 10 bytes with no gap, so name 5 starts at byte 50. The index is not checked and
    // must be 0..15.
    put_text(payload_, index * 10, text, 10);
    return *this;
}

Bytes LandBuilder::bytes(const ContainerDamage& damage) const
{
    return container("KEL1", payload_, damage);
}

bool LandBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_native("land.bin", bytes());
}

// cutscene.bin

CutsceneBuilder::CutsceneBuilder()
    : payload_(pattern_bytes(kPayloadSize, 12))
{
    // The image goes in at offset 0 and must end before the sound table, so these three steps
    // touch separate ranges.
    image(CutsceneImageBuilder().image());
    cues({ 4, 9, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0 });
    for (uint32_t type = 0; type < 27; ++type)
        for (uint32_t cue = 0; cue < 6; ++cue)
            unit_sound(type, cue, 0xFFFF);
}

CutsceneBuilder& CutsceneBuilder::unit_sound(uint32_t type, uint32_t cue, uint32_t id)
{
    // Six u32 ids per unit type, grouped by type: type 2, cue 3 is entry 15, 60 bytes into the
    // table.
    put_u32le(payload_, kSoundsOffset + 4 * (6 * type + cue), id);
    return *this;
}

CutsceneBuilder& CutsceneBuilder::image(const Bytes& image)
{
    // An image may reach up to the sound table but not into it. A shorter one is accepted and
    // leaves the earlier bytes behind it as they were. The size in the message is plain text and
    // does not follow kSoundsOffset.
    if (image.size() > kSoundsOffset)
        throw std::length_error("cutscene image above 47,836 bytes");
    put_bytes(payload_, 0, image);
    return *this;
}

CutsceneBuilder& CutsceneBuilder::cues(const Bytes& twelve)
{
    // The length is not checked: the caller passes exactly twelve bytes, one per cue.
    put_bytes(payload_, kCuesOffset, twelve);
    return *this;
}

Bytes CutsceneBuilder::bytes(const ContainerDamage& damage) const
{
    return container("KEB1", payload_, damage);
}

bool CutsceneBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_native("cutscene.bin", bytes());
}

// factory.bin

FactoryBuilder::FactoryBuilder()
    : sections_(pattern_bytes(kSectionsSize, 13))
{
    // Names carry their type and slot, so a reader that mixes up two records gets a visibly wrong
    // text: type 3, picture 2 has "unit3_2" and "pal3_2". Its value is (3 + 2) % 22 = 5; the
    // remainder keeps values in 0..21.
    for (uint32_t type = 0; type < kUnitTypes; ++type) {
        for (uint32_t picture = 0; picture < 5; ++picture) {
            Bytes first(32, 0);
            Bytes second(32, 0);
            put_text(first, 0, "unit" + std::to_string(type) + "_" + std::to_string(picture), 32);
            put_text(second, 0, "pal" + std::to_string(type) + "_" + std::to_string(picture), 32);
            picture_name(type, picture, 0, first);
            picture_name(type, picture, 1, second);
            picture_value(type, picture, static_cast<uint16_t>((type + picture) % 22));
        }
        for (uint32_t file = 0; file < 6; ++file) {
            Bytes name(32, 0);
            put_text(name, 0, "/move/u" + std::to_string(type) + "_" + std::to_string(file), 32);
            move_file(type, file, name);
        }
        // Each type's row has its own pattern seed and a 7 at the column of its own number, so
        // rows can be told apart. The step counts below run 3, 4, 5, 6 and repeat.
        Bytes row = pattern_bytes(64, 100 + type);
        row[type % 64] = 7;
        target_row(type, row);
        put_u16le(sections_, kMapStepsOffset + 2 * type, 3 + type % 4);
    }
    // Three icons of different shapes, with gaps between their indices, so a reader cannot take an
    // icon's position in the file for its index.
    add_icon(icon(0, 2, 2, 1));
    add_icon(icon(7, 1, 3, 5));
    add_icon(icon(335, 4, 2, 0));
}

FactoryBuilder& FactoryBuilder::picture_name(uint32_t type, uint32_t picture, uint32_t which, const Bytes& thirty_two)
{
    // A picture record is 192 bytes, five to a type, and starts with two 32-byte names. Type 2,
    // picture 3, name 1 is at 13 * 192 + 32 = 2528.
    put_bytes(sections_, (type * 5 + picture) * 192 + which * 32, thirty_two);
    return *this;
}

FactoryBuilder& FactoryBuilder::picture_value(uint32_t type, uint32_t picture, uint16_t value)
{
    // The u16 sits right after the two names, at byte 64 of the record; the bytes after it keep
    // their pattern.
    put_u16le(sections_, (type * 5 + picture) * 192 + 64, value);
    return *this;
}

FactoryBuilder& FactoryBuilder::move_file(uint32_t type, uint32_t file, const Bytes& thirty_two)
{
    put_bytes(sections_, kMoveFilesOffset + (type * 6 + file) * 32, thirty_two);
    return *this;
}

FactoryBuilder& FactoryBuilder::target_row(uint32_t type, const Bytes& sixty_four)
{
    put_bytes(sections_, kTargetsOffset + type * 64, sixty_four);
    return *this;
}

FactoryBuilder::Icon FactoryBuilder::icon(uint16_t index, uint16_t width, uint16_t height, uint16_t palette)
{
    // 32 bytes per tile, so a 2 x 2 icon has 128. Widening to size_t first keeps the product of
    // two u16 values from overflowing int.
    return Icon { index, width, height, palette, pattern_bytes(size_t { width } * height * 32, 500u + index) };
}

FactoryBuilder& FactoryBuilder::add_icon(const Icon& icon)
{
    // Icons are written in the order added, and a repeated index is kept as a second entry rather
    // than replacing the first.
    icons_.push_back(icon);
    return *this;
}

FactoryBuilder& FactoryBuilder::clear_icons()
{
    icons_.clear();
    return *this;
}

FactoryBuilder& FactoryBuilder::tail(const Bytes& bytes)
{
    // Replaces the whole tail; a second call does not append.
    tail_ = bytes;
    return *this;
}

Bytes FactoryBuilder::payload() const
{
    // No icon count is written, and an icon's tile length follows only from its width and height.
    // Each icon takes an 8-byte header plus its tiles: the 1 x 3 one is 8 + 96 = 104 bytes.
    ByteWriter w;
    w.bytes(sections_);
    for (const Icon& icon : icons_)
        w.u16(icon.index).u16(icon.width).u16(icon.height).u16(icon.palette).bytes(icon.tiles);
    w.bytes(tail_);
    return w.take();
}

Bytes FactoryBuilder::bytes(const ContainerDamage& damage) const
{
    return container("KEF1", payload(), damage);
}

bool FactoryBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_native("factory.bin", bytes());
}

// corner.bin

CornerBuilder::CornerBuilder()
    : payload_(pattern_bytes(kPayloadSize, 14))
{
    // The remainders keep plates in 0..24 and palettes in 0..6: kind 30 gets plate 5 and palette
    // 2. Unit plates stay in 0..25, so type 27 gets 1.
    for (uint32_t kind = 0; kind < 32; ++kind)
        terrain_index(kind, static_cast<uint8_t>(kind % 25), static_cast<uint8_t>(kind % 7));
    for (uint32_t type = 0; type < 28; ++type)
        unit_index(type, static_cast<uint16_t>(type % 26));
    // The subtraction wraps in unsigned arithmetic for indices 0 and 1, and the cast brings back
    // the negative value: the offsets are -20, -10, 0, 10, 20, 30.
    for (uint32_t index = 0; index < 6; ++index)
        column_offset(index, static_cast<int16_t>(10 * index - 20));
    language_size(100);
    damage_size(2000);
}

CornerBuilder& CornerBuilder::language_size(uint32_t size)
{
    put_u32le(payload_, kLanguageSizeOffset, size);
    return *this;
}

CornerBuilder& CornerBuilder::damage_size(uint32_t size)
{
    put_u32le(payload_, kDamageSizeOffset, size);
    return *this;
}

CornerBuilder& CornerBuilder::terrain_index(uint32_t kind, uint8_t plate, uint8_t palette)
{
    payload_[kTerrainIndicesOffset + 2 * kind] = plate;
    payload_[kTerrainIndicesOffset + 2 * kind + 1] = palette;
    return *this;
}

CornerBuilder& CornerBuilder::unit_index(uint32_t type, uint16_t plate)
{
    put_u16le(payload_, kUnitIndicesOffset + 2 * type, plate);
    return *this;
}

CornerBuilder& CornerBuilder::column_offset(uint32_t index, int16_t value)
{
    put_u16le(payload_, kColumnOffsets + 2 * index, static_cast<uint16_t>(value));
    return *this;
}

CornerBuilder& CornerBuilder::patch(uint32_t offset, const Bytes& bytes)
{
    // The offset is tested first so that the subtraction cannot wrap; adding offset and size
    // instead could overflow. A patch never changes the payload's length.
    if (offset > payload_.size() || bytes.size() > payload_.size() - offset)
        throw std::length_error("CornerBuilder::patch past the payload");
    std::copy(bytes.begin(), bytes.end(), payload_.begin() + offset);
    return *this;
}

Bytes CornerBuilder::bytes(const ContainerDamage& damage) const
{
    return container("KEC1", payload_, damage);
}

bool CornerBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_native("corner.bin", bytes());
}

// field_v3.bin

FieldBuilder::FieldBuilder()
{
    ByteWriter w;
    // Each record has its own seed, so a reader using the wrong record's offset sees different
    // bytes.
    for (uint32_t record = 0; record < kRecords; ++record)
        w.bytes(pattern_bytes(kFieldSizes[record], 2000 + record));
    payload_ = w.take();
    // The sprite lists, which the loader holds to their sizes: one 8 x 8 sprite of tile 0 at the list's origin each
    // (a u16 count and three u16 attributes per sprite; the rest of a record stays zero).
    for (const char* name : native_battle_art::kFieldSpriteLists) {
        // The list is zeroed at full record size because put() leaves whatever follows a shorter
        // write, here pattern bytes.
        Bytes list(record_size(record_index(name)), 0);
        list[0] = 1;
        put(payload_, name, list);
    }
}

uint32_t FieldBuilder::record_offset(uint32_t record)
{
    // Records lie back to back without padding, so an offset is the sum of the sizes before it:
    // record 3 starts at 24 + 64 + 160 = 248.
    uint32_t offset = 0;
    for (uint32_t index = 0; index < record; ++index)
        offset += kFieldSizes[index];
    return offset;
}

uint32_t FieldBuilder::record_size(uint32_t record)
{
    return kFieldSizes[record];
}

uint32_t FieldBuilder::record_index(const std::string& name)
{
// The names come from the table list itself, so an index is a table's position there, and
// kFieldSizes must keep the same order. The assertion below compares only the counts; two swapped
// sizes would pass it and shift offsets.
#define KEST_FIELD_TABLE(table, type, dims, bytes) #table,
    static const char* const kNames[] = {
#include "game/shell/data/native_field_tables.inc"
    };
#undef KEST_FIELD_TABLE
    static_assert(std::size(kNames) == kRecords);
    for (uint32_t index = 0; index < kRecords; ++index)
        if (name == kNames[index])
            return index;
    throw std::invalid_argument("field_v3.bin has no table " + name);
}

void FieldBuilder::put(Bytes& payload, const std::string& name, const Bytes& bytes)
{
    // Bytes shorter than the record are allowed and leave its remainder unchanged. Longer ones
    // throw, since they would run into the next table.
    uint32_t index = record_index(name);
    if (bytes.size() > record_size(index))
        throw std::length_error("field_v3.bin table too small: " + name);
    put_bytes(payload, record_offset(index), bytes);
}

Bytes FieldBuilder::record(uint32_t record) const
{
    auto begin = payload_.begin() + record_offset(record);
    return Bytes(begin, begin + record_size(record));
}

FieldBuilder& FieldBuilder::camera_preset(uint32_t index, int32_t x, int32_t y, int32_t z, uint16_t angle_x,
    uint16_t angle_y, uint16_t angle_z, uint8_t width, uint8_t height)
{
    // A preset is 20 bytes: three 32-bit coordinates, three u16 angles, then width and height as
    // single bytes. Preset 2 starts 40 bytes into the record.
    size_t at = record_offset(kCameraPresetsRecord) + index * 20;
    put_u32le(payload_, at, static_cast<uint32_t>(x));
    put_u32le(payload_, at + 4, static_cast<uint32_t>(y));
    put_u32le(payload_, at + 8, static_cast<uint32_t>(z));
    put_u16le(payload_, at + 12, angle_x);
    put_u16le(payload_, at + 14, angle_y);
    put_u16le(payload_, at + 16, angle_z);
    payload_[at + 18] = width;
    payload_[at + 19] = height;
    return *this;
}

FieldBuilder& FieldBuilder::table(const std::string& name, const Bytes& bytes)
{
    put(payload_, name, bytes);
    return *this;
}

FieldBuilder& FieldBuilder::camera_tables()
{
    put(payload_, "data_0214d4c4", sine_cosine_table());
    // The battle cutscene's camera: four sway entries (x, y, z) and a shake that bobs 2, -2, 1, -1, 1 rows (entry 0
    // unused, a zero entry ends it).
    ByteWriter sway;
    for (const int32_t value : { 16, -8, 24, -12, 6, 32, 8, 4, -16, -20, -6, 20 })
        sway.i16(value);
    put(payload_, "data_ov002_023604dc", sway.take());
    ByteWriter shake;
    for (const int32_t value : { 0, 2, -2, 1, -1, 1 })
        shake.u32(static_cast<uint32_t>(value));
    // Six values fill only 24 of the 112 bytes. Without the zero padding, pattern bytes would
    // follow the last bob and the shake would have no end entry.
    Bytes shakeTable = shake.take();
    shakeTable.resize(112, 0);
    put(payload_, "data_ov002_023604f4", shakeTable);
    for (uint32_t index = 0; index < 5; ++index) {
        const CameraPresetValues& p = kCameraPresetValues[index];
        camera_preset(index, p.x, p.y, p.z, p.angle_x, p.angle_y, p.angle_z, p.width, p.height);
    }
    return *this;
}

FieldBuilder& FieldBuilder::sine_table()
{
    put(payload_, "gSineTable", sine_table_bytes());
    return *this;
}

// One full turn in 4096 steps, stored as sine and cosine pairs of i16 where 4096 stands for 1.0;
// 16,384 bytes in all. Entry 512, an eighth of a turn, is 2896 and 2896; entry 1024 is 4096 and 0.
Bytes sine_cosine_table()
{
    const double kPi = std::acos(-1.0);
    ByteWriter w;
    for (int32_t index = 0; index < 4096; ++index) {
        const double angle = 2.0 * kPi * index / 4096.0;
        w.i16(static_cast<int32_t>(std::lround(4096.0 * std::sin(angle))));
        w.i16(static_cast<int32_t>(std::lround(4096.0 * std::cos(angle))));
    }
    return w.take();
}

Bytes FieldBuilder::bytes(const ContainerDamage& damage) const
{
    return container("KEM3", payload_, damage);
}

bool FieldBuilder::write(const PreparedFolder& folder) const
{
    return folder.write_native("field_v3.bin", bytes());
}

// Stops at the first file that fails; the ones written before it stay in the folder.
bool BattleArtFiles::write(const PreparedFolder& folder) const
{
    return land.write(folder) && cutscene.write(folder) && factory.write(folder) && corner.write(folder)
        && field.write(folder);
}

bool write_battle_art(const PreparedFolder& folder)
{
    return BattleArtFiles().write(folder);
}

int run_fuzz_seed_factory_command(int argc, char** argv)
{
    // These seeds are bare payloads without the container. The two extra icons of the second are a
    // 32-tile row and a 32-tile column, the repeated one uses index 7 again with another shape,
    // and clear_icons() leaves the tail setting alone.
    return write_fuzz_seeds("fuzz-seed-factory", argc, argv,
        {
            { "factory-default", FactoryBuilder().payload() },
            { "factory-many-icons",
                FactoryBuilder()
                    .add_icon(FactoryBuilder::icon(100, 32, 1, 2))
                    .add_icon(FactoryBuilder::icon(5, 1, 32, 4))
                    .payload() },
            { "factory-repeated-icon", FactoryBuilder().add_icon(FactoryBuilder::icon(7, 1, 1, 0)).payload() },
            { "factory-short-tail", FactoryBuilder().tail({ 1, 0, 1, 0 }).payload() },
            { "factory-sections-only", FactoryBuilder().clear_icons().payload() },
        });
}

namespace {

// A seed of the battle art fuzz target: the file's number, the u16 payload offset, the bytes laid over the kit's
// payload from there (`count` bytes of `payload` from `offset`, to its end when 0).
FuzzSeed battle_art_seed(const char* name, uint8_t file, const Bytes& payload, uint32_t offset, uint32_t count = 0)
{
    const uint32_t end = count == 0 ? static_cast<uint32_t>(payload.size()) : offset + count;
    // The offset is stored low byte first in two bytes, so it must stay below 65,536: 0x1234
    // becomes 34 12.
    Bytes seed = { file, static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8) };
    seed.insert(seed.end(), payload.begin() + offset, payload.begin() + end);
    return { name, seed };
}

} // namespace

int run_fuzz_seed_battle_art_command(int argc, char** argv)
{
    const Bytes cutscene = CutsceneBuilder().payload();
    const Bytes corner = CornerBuilder().payload();
    const Bytes field = FieldBuilder().payload();
    const uint32_t urban = FieldBuilder::record_offset(FieldBuilder::record_index("Ov000_gUrbanTerrain"));
    // The corner sizes and the tables between them, and the plate and palette indices.
    const uint32_t sizes = CornerBuilder::kLanguageSizeOffset;
    // The count runs through the end of the 4-byte damage size; the indices' count below ends
    // after 28 unit entries of two bytes, which is the 56.
    const uint32_t sizes_count = CornerBuilder::kDamageSizeOffset + 4 - sizes;
    const uint32_t indices = CornerBuilder::kTerrainIndicesOffset;
    const uint32_t indices_count = CornerBuilder::kUnitIndicesOffset + 56 - indices;
    // The second argument numbers the target file: 0 land, 1 cutscene, 2 corner, 3 field, then
    // 4..7 the effect files and 8 the cargo. These numbers are part of the seed bytes, so they
    // must agree with the fuzz target's own numbering.
    std::vector<FuzzSeed> seeds = {
        battle_art_seed("land", 0, LandBuilder().payload(), 0),
        battle_art_seed("land-bad-name", 0, LandBuilder().name(5, "/bmop/ab").payload(), 0),
        battle_art_seed("cutscene-cues", 1, cutscene, CutsceneBuilder::kCuesOffset),
        battle_art_seed(
            "cutscene-no-cue", 1, CutsceneBuilder().cues(Bytes(12, 0)).payload(), CutsceneBuilder::kCuesOffset),
        battle_art_seed("corner-sizes", 2, corner, sizes, sizes_count),
        battle_art_seed("corner-indices", 2, corner, indices, indices_count),
        battle_art_seed("corner-no-language", 2, CornerBuilder().language_size(0).payload(), sizes, 4),
        battle_art_seed("field-urban", 3, field, urban, 32),
        battle_art_seed("field-cameras", 3, field, FieldBuilder::record_offset(FieldBuilder::kCameraPresetsRecord),
            FieldBuilder::record_size(FieldBuilder::kCameraPresetsRecord)),
    };
    for (uint8_t file = 0; file < 4; ++file) {
        const EffectFileWriter writer(kEffectFileNames[file]);
        seeds.push_back(battle_art_seed(kEffectFileNames[file], static_cast<uint8_t>(4 + file), writer.payload(), 0));
    }
    CargoWriter cargo;
    seeds.push_back(battle_art_seed("cargo", 8, cargo.payload(), 0));
    // The first cargo seed already holds its own copy of the payload, so this change reaches only
    // the second. The value is the lowest an i16 can hold.
    cargo.directions[2][0] = -32768;
    seeds.push_back(battle_art_seed("cargo-far", 8, cargo.payload(), 0));
    return write_fuzz_seeds("fuzz-seed-battle-art", argc, argv, seeds);
}

} // namespace kit
