// Writers of the battle art files, all checksummed containers: land.bin ("KEL1", 544 bytes), cutscene.bin ("KEB1",
// 48,496 bytes), factory.bin ("KEF1", fixed sections then icon records), corner.bin ("KEC1", 53,798 bytes) and
// field_v3.bin ("KEM3", 65,385 bytes of 132 records). Each builder starts from valid, invented contents.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// land.bin: 16 names of 10 bytes ("/bmap/" and up to three characters), then 384 bytes of owner palettes.
class LandBuilder {
public:
    static constexpr uint32_t kPayloadSize = 544;
    LandBuilder();
    // Name `index` (0..15): the characters, NUL-padded to 10 bytes (longer texts are cut at 10).
    LandBuilder& name(uint32_t index, const std::string& text);
    const Bytes& payload() const { return payload_; }
    Bytes bytes(const ContainerDamage& damage = {}) const;
    bool write(const PreparedFolder& folder) const;

private:
    Bytes payload_;
};

// cutscene.bin: the cutscene image (47,836 bytes, kit::CutsceneImageBuilder's by default), unit sounds (648) and the
// 12-byte cue record.
class CutsceneBuilder {
public:
    static constexpr uint32_t kPayloadSize = 48496;
    static constexpr uint32_t kSoundsOffset = 47836;
    static constexpr uint32_t kCuesOffset = 48484;
    // Every unit sound is 0xFFFF (none) until set.
    CutsceneBuilder();
    CutsceneBuilder& cues(const Bytes& twelve);
    // The cutscene image (its first 47,836 bytes; kit::CutsceneImageBuilder writes one).
    CutsceneBuilder& image(const Bytes& image);
    // The sound id of unit type 0..26 for cue kind 0..5.
    CutsceneBuilder& unit_sound(uint32_t type, uint32_t cue, uint32_t id);
    const Bytes& payload() const { return payload_; }
    Bytes bytes(const ContainerDamage& damage = {}) const;
    bool write(const PreparedFolder& folder) const;

private:
    Bytes payload_;
};

// factory.bin: fixed sections (36,130 bytes) followed by icon records.
class FactoryBuilder {
public:
    static constexpr uint32_t kUnitTypes = 27;
    static constexpr uint32_t kSectionsSize = 36130;
    static constexpr uint32_t kMoveFilesOffset = 25920;
    static constexpr uint32_t kMapStepsOffset = 31104;
    static constexpr uint32_t kIconPalettesOffset = 34182;
    static constexpr uint32_t kTargetsOffset = 34374;
    static constexpr uint32_t kMoveIconsOffset = 36102;

    struct Icon {
        uint16_t index;
        uint16_t width; // tiles
        uint16_t height; // tiles
        uint16_t palette;
        Bytes tiles; // width x height x 32 bytes unless damaged
    };

    // Valid sections and three icons (0, 7 and 335).
    FactoryBuilder();
    // Picture record `picture` (0..4) of a unit type: its first or second 32-byte name, and its u16 at offset 64.
    FactoryBuilder& picture_name(uint32_t type, uint32_t picture, uint32_t which, const Bytes& thirty_two);
    FactoryBuilder& picture_value(uint32_t type, uint32_t picture, uint16_t value);
    FactoryBuilder& move_file(uint32_t type, uint32_t file, const Bytes& thirty_two);
    FactoryBuilder& target_row(uint32_t type, const Bytes& sixty_four);
    // An icon record with tiles of its size filled with a pattern.
    static Icon icon(uint16_t index, uint16_t width, uint16_t height, uint16_t palette);
    FactoryBuilder& add_icon(const Icon& icon);
    FactoryBuilder& clear_icons();
    // Bytes appended after the icon records.
    FactoryBuilder& tail(const Bytes& bytes);

    const Bytes& sections() const { return sections_; }
    const std::vector<Icon>& icons() const { return icons_; }
    // The whole payload: sections, icon records, tail.
    Bytes payload() const;
    Bytes bytes(const ContainerDamage& damage = {}) const;
    bool write(const PreparedFolder& folder) const;

private:
    Bytes sections_;
    std::vector<Icon> icons_;
    Bytes tail_;
};

// corner.bin: 53,798 bytes of fixed tables.
class CornerBuilder {
public:
    static constexpr uint32_t kPayloadSize = 53798;
    static constexpr uint32_t kTerrainIndicesOffset = 28876;
    static constexpr uint32_t kUnitIndicesOffset = 28940;
    static constexpr uint32_t kColumnOffsets = 29588; // six s16
    static constexpr uint32_t kLanguageSizeOffset = 29758;
    static constexpr uint32_t kDamageSizeOffset = 31906;
    static constexpr uint32_t kTerrainPalettesOffset = 25804;
    static constexpr uint32_t kTerrainLabelsOffset = 9056;
    static constexpr uint32_t kUnitLabelsOffset = 2400;

    // Pattern contents, plate and palette indices in range, language size 100, forecast size 2000.
    CornerBuilder();
    CornerBuilder& language_size(uint32_t size);
    CornerBuilder& damage_size(uint32_t size);
    CornerBuilder& terrain_index(uint32_t kind, uint8_t plate, uint8_t palette);
    CornerBuilder& unit_index(uint32_t type, uint16_t plate);
    CornerBuilder& column_offset(uint32_t index, int16_t value);
    // Overwrites payload bytes from an offset; throws std::length_error when they do not fit.
    CornerBuilder& patch(uint32_t offset, const Bytes& bytes);
    const Bytes& payload() const { return payload_; }
    Bytes bytes(const ContainerDamage& damage = {}) const;
    bool write(const PreparedFolder& folder) const;

private:
    Bytes payload_;
};

// field_v3.bin: 132 records without gaps, each filled with its own pattern.
class FieldBuilder {
public:
    static constexpr uint32_t kPayloadSize = 65385;
    static constexpr uint32_t kRecords = 132;
    static constexpr uint32_t kCameraPresetsRecord = 104; // 0-based record of the camera presets
    FieldBuilder();
    static uint32_t record_offset(uint32_t record);
    static uint32_t record_size(uint32_t record);
    // The 0-based record of a table named in game/shell/data/native_field_tables.inc; throws std::invalid_argument for
    // another name.
    static uint32_t record_index(const std::string& name);
    // Writes `bytes` at the start of the named record of a payload; throws std::length_error when they do not fit.
    static void put(Bytes& payload, const std::string& name, const Bytes& bytes);
    Bytes record(uint32_t record) const;
    FieldBuilder& camera_preset(uint32_t index, int32_t x, int32_t y, int32_t z, uint16_t angle_x, uint16_t angle_y,
        uint16_t angle_z, uint8_t width, uint8_t height);
    // The tables of the battle map camera: the sine/cosine table data_0214d4c4 (sine_cosine_table) and the five
    // presets of kCameraPresetValues; and the battle cutscene camera's sway and shake tables.
    FieldBuilder& camera_tables();
    // Writes `bytes` at the start of the named table (put on this builder's payload).
    FieldBuilder& table(const std::string& name, const Bytes& bytes);
    // The sine table gSineTable of the sprites' rotations: the kit's (draw_art.h, exact at the quarter turns).
    FieldBuilder& sine_table();
    const Bytes& payload() const { return payload_; }
    Bytes bytes(const ContainerDamage& damage = {}) const;
    bool write(const PreparedFolder& folder) const;

private:
    Bytes payload_;
};

// One camera preset as FieldBuilder::camera_preset writes it.
struct CameraPresetValues {
    int32_t x, y, z;
    uint16_t angle_x, angle_y, angle_z;
    uint8_t width, height;
};
// Invented presets: 0 looks straight down, 1 is tilted about X, 2 turned about all three axes, 3 has the smallest
// view (3 x 3 cells), 4 a wide one.
inline constexpr CameraPresetValues kCameraPresetValues[5] = {
    { 4352, -2816, 5321, 0, 0, 0, 16, 12 },
    { 4096, -9216, 6144, 0xE800, 0, 0, 14, 10 },
    { 3840, -6144, 7168, 0xF000, 0x0200, 0x0400, 12, 9 },
    { 1024, -1024, 2048, 0, 0, 0, 3, 3 },
    { 5376, -4096, 7000, 0xF400, 0, 0, 20, 15 },
};
// The camera's sine/cosine table: 4096 pairs {sine, cosine} of the angles i x 360 / 4096 degrees as s16 with 4096 =
// 1.0, each rounded to nearest from the double-precision value.
Bytes sine_cosine_table();

// The five files together.
struct BattleArtFiles {
    LandBuilder land;
    CutsceneBuilder cutscene;
    FactoryBuilder factory;
    CornerBuilder corner;
    FieldBuilder field;
    bool write(const PreparedFolder& folder) const;
};

// Writes the default five battle art files into the folder.
bool write_battle_art(const PreparedFolder& folder);

// kest_fixture fuzz-seed-factory DIR: valid and damaged factory.bin payloads (without the container) as fuzz seeds.
int run_fuzz_seed_factory_command(int argc, char** argv);
// kest_fixture fuzz-seed-battle-art DIR: seeds of the battle art fuzz target, each a file byte (0 land, 1 cutscene,
// 2 corner, 3 field_v3, 4..7 tilefx, capture, objectfx, blastfx, 8 cargo), a u16 payload offset and the bytes laid
// over the kit's payload there: whole land, effect and cargo payloads, the cutscene's cues, the corner's sizes and
// indices, the field's urban flags and camera presets, and a bad land name, an empty cue, a zero language size.
int run_fuzz_seed_battle_art_command(int argc, char** argv);

} // namespace kit
