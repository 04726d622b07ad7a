// Battle art data: the checksummed prepared files land.bin, cutscene.bin, factory.bin and field_v3.bin (and,
// through the corner panel's own loader of game/battle_view/corner_data.h, corner.bin), with the program tables
// they fill.
//
//   land.bin     "KEL1", 544 bytes: four groups of four ROM file names of 10 bytes ("/bmap/" and at most three
//                more characters, NUL-terminated), then 384 bytes of owner palettes.
//   cutscene.bin "KEB1", 48,496 bytes: the cutscene resource image, the unit sound table and the cue record.
//   factory.bin  "KEF1", 1..2 MiB: fixed sections (unit pictures, move files, map steps and sounds, production
//                frame, small font, icon palettes, targets, move icons), then icon records to the end. The payload
//                stays allocated because `factory_icons` points into it.
//   field_v3.bin "KEM3", 65,385 bytes: 132 fixed tables in the order of native_field_tables.inc.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Sizes and offsets of the battle art files.
inline constexpr char kLandMagic[5] = "KEL1";
inline constexpr uint64_t kLandPayloadSize = 544;
inline constexpr uint32_t kLandNameCount = 16;
inline constexpr uint32_t kLandNameSize = 10;
inline constexpr char kLandNamePrefix[7] = "/bmap/";

inline constexpr char kCutsceneMagic[5] = "KEB1";
inline constexpr uint64_t kCutscenePayloadSize = 48496;
inline constexpr uint64_t kCutsceneImageSize = 47836;
inline constexpr uint64_t kCutsceneSoundsOffset = 47836;
inline constexpr uint64_t kCutsceneCuesOffset = 48484;
inline constexpr uint64_t kCutsceneCueSize = 12;

inline constexpr char kFactoryMagic[5] = "KEF1";
inline constexpr uint64_t kFactoryMaximum = 2u * 1024u * 1024u;
inline constexpr uint32_t kFactoryPicturesPerType = 5;
inline constexpr uint32_t kFactoryPictureSize = 192;
inline constexpr uint32_t kFactoryPictureNameSize = 32;
inline constexpr uint32_t kFactoryPictureValueOffset = 64; // u16, at most kFactoryPictureValueMax
inline constexpr uint32_t kFactoryPictureValueMax = 21;
inline constexpr uint32_t kFactoryMoveFilesPerType = 6;
inline constexpr uint32_t kFactoryMoveFileSize = 32;
inline constexpr uint32_t kFactoryTargetRowSize = 64;
inline constexpr uint8_t kFactoryTargetMark = 7; // every target row holds this byte
inline constexpr uint64_t kFactoryPicturesOffset = 0;
inline constexpr uint64_t kFactoryMoveFilesOffset = 25920;
inline constexpr uint64_t kFactoryMapStepsOffset = 31104;
inline constexpr uint64_t kFactoryMapSoundsOffset = 31158;
inline constexpr uint64_t kFactoryCargoSoundsOffset = 31212;
inline constexpr uint64_t kFactoryProductionFrameOffset = 31266;
inline constexpr uint64_t kFactorySmallFontOffset = 32134;
inline constexpr uint64_t kFactoryIconPalettesOffset = 34182;
inline constexpr uint64_t kFactoryTargetsOffset = 34374;
inline constexpr uint64_t kFactoryMoveIconsOffset = 36102;
inline constexpr uint64_t kFactoryIconsOffset = 36130;
inline constexpr uint32_t kFactoryIconCount = 336;
inline constexpr uint32_t kFactoryIconHeaderSize = 8;
inline constexpr uint32_t kFactoryIconMaxTiles = 32; // width and height in tiles, 1..32
inline constexpr uint32_t kFactoryIconMaxPalette = 5;
inline constexpr uint32_t kTileBytes = 32; // one 8 x 8 tile of 4 bits per pixel

inline constexpr char kFieldMagic[5] = "KEM3";
inline constexpr uint64_t kFieldPayloadSize = 65385;
inline constexpr uint32_t kFieldTableCount = 132;

// A camera preset of the battle map (five in gCameraPresets; 20 bytes each in field_v3.bin).
struct CameraPreset {
    int32_t x; // eye position in world units
    int32_t y;
    int32_t z;
    uint16_t angle_x; // angles, 65536 per turn
    uint16_t angle_y;
    uint16_t angle_z;
    uint8_t view_width; // view width in cells
    uint8_t view_height; // view height in cells
};
static_assert(sizeof(CameraPreset) == 20);

// One unit icon of the factory data; `tiles` is null when the icon has no record.
struct FactoryIcon {
    uint32_t width; // pixels (tiles x 8)
    uint32_t height; // pixels
    uint32_t palette; // 0..5
    const uint8_t* tiles; // width / 8 x height / 8 tiles of 32 bytes, inside the kept factory payload
};

// The loaded battle art (land.bin, cutscene.bin and factory.bin), cleared by port_native_battle_art_reset.
struct BattleArtState {
    // land.bin
    char land_tiles[4][kLandNameSize] = {};
    char land_flat[4][kLandNameSize] = {};
    char land_pal[4][kLandNameSize] = {};
    char land_bg_pal[4][kLandNameSize] = {};
    uint16_t land_owner_palettes[192] = {};
    // cutscene.bin
    uint8_t port_battle_data[kCutsceneImageSize] = {};
    uint32_t port_unit_sounds[27][6] = {};
    uint8_t port_unit_cue_lengths[kCutsceneCueSize] = {};
    // factory.bin
    uint8_t factory_pictures[kUnitTypeCount][kFactoryPicturesPerType][kFactoryPictureSize] = {};
    char move_files[kUnitTypeCount][kFactoryMoveFilesPerType][kFactoryMoveFileSize] = {};
    uint16_t port_unit_map_steps[kUnitTypeCount] = {};
    uint16_t port_unit_map_sounds[kUnitTypeCount] = {};
    uint16_t port_unit_map_cargo_sounds[kUnitTypeCount] = {};
    uint8_t info_production_frame[868] = {};
    uint8_t info_small_font[2048] = {};
    uint32_t factory_icon_palettes[48] = {};
    uint8_t factory_targets[kUnitTypeCount][kFactoryTargetRowSize] = {};
    uint8_t factory_move_icons[28] = {};
    FactoryIcon factory_icons[kFactoryIconCount] = {};
};
extern BattleArtState battle_art;

// field_v3.bin
#define KEST_FIELD_TABLE(name, type, dims, bytes) extern type name dims;
#include "game/shell/data/native_field_tables.inc"
#undef KEST_FIELD_TABLE

// Loads the battle art once; 1 when all five files are loaded (later calls answer 1 at once), else 0 after the
// message of the file that failed. A failure leaves every table as it was; a factory payload that was parsed
// is kept for the next attempt.
[[nodiscard]] int port_native_battle_art_load();

// Forgets the loaded data, frees the kept factory payload and clears every table (start of each test).
void port_native_battle_art_reset();

// The corner panel's palette of a terrain kind (corner.bin's palettes, field_v3.bin's urban flags): number
// army + 6 for an urban kind with a non-zero army, else the kind's own palette index; null for a kind above 31 or a
// palette number above 15.
const uint16_t* NativeCorner_Terrain_GetPalette(uint32_t kind, uint32_t army);

namespace native_battle_art {

// One field_v3.bin record: its name, its program table and its length.
struct FieldRecord {
    const char* name;
    void* table;
    uint32_t bytes;
    uint32_t element; // bytes per element to decode (1, 2 or 4); 0 for the camera presets
};

// The 132 records in file order.
extern const FieldRecord kFieldRecords[kFieldTableCount];

// The sprite lists of field_v3.bin ({u16 count, then three u16 attributes per sprite}): the CO power's cell effect and
// the capture digits. The loader refuses a field_v3.bin in which one of them counts more sprites than its bytes hold
// ("Native data: field_v3.bin sprite list NAME counts N sprites, its B bytes hold M.", then the file's rejection), so
// that their drawing can take every count as it is.
inline constexpr const char* kFieldSpriteLists[] = { "port_direct_data_02166310", "port_direct_data_02166eb4" };

// The factory payload after a successful parse.
struct FactoryParsed {
    FactoryIcon icons[kFactoryIconCount];
};

// Checks a factory.bin payload; true with `out` filled (tile pointers into `payload`). On failure *failOffset
// receives the offset the failure is reported with. Prints nothing and changes no table.
[[nodiscard]] bool parse_factory(const uint8_t* payload, uint64_t size, FactoryParsed* out, uint64_t* failOffset);

// The index (0..15) of the first bad land.bin name, or -1 when all 16 are good.
int32_t bad_land_name(const uint8_t* payload);

} // namespace native_battle_art
