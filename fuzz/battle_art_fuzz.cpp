// Fuzzes the battle art readers other than factory.bin's parse (fuzzed on its own): land.bin, cutscene.bin and
// field_v3.bin through the battle art load, corner.bin through the corner panel's load, and tilefx.bin, capture.bin,
// objectfx.bin, blastfx.bin and cargo.bin through their own loads, each from a prepared folder of the kit's files.
//
// An input is a file byte (its value modulo 9 picks land, cutscene, corner, field, tilefx, capture, objectfx,
// blastfx, cargo), a u16 offset (modulo the payload's size) and bytes laid over the kit's payload from that offset
// (cut at its end). The payload is written as its checksummed container, so that the checks after the container's
// are reached, and loaded. An accepted file fills tables that keep their invariants (land names of "/bmap/" and a
// NUL, sound cues beginning with a non-zero length, corner sizes in range and every art look-up inside its table,
// scripts of known opcodes ending in opcode 0, 16 or 61, the cargo directions as written); a refused battle art
// load leaves the land tables as they were.
#include "fuzz/fuzz_require.h"
#include "game/battle_view/corner_data.h"
#include "game/effects/effect_files.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/data/native_battle_art.h"
#include "platform/fs.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

enum ArtFile : uint32_t { kLand, kCutscene, kCorner, kField, kTilefx, kCapture, kObjectfx, kBlastfx, kCargo, kFiles };

// One file: its name, magic and the kit's payload.
struct ArtTemplate {
    std::string name;
    std::string magic;
    kit::Bytes payload;
};

// The prepared folder with every file of the kit, the files' templates and the file the last input changed.
struct ArtFolder {
    kit::TempDir root { "battle_art_fuzz" };
    kit::PreparedFolder folder { root.path() };
    std::unique_ptr<kit::ScopedEnv> data;
    std::vector<ArtTemplate> files;
    uint32_t changed = kFiles;
    bool art_loaded = false; // the battle art and the corner art are loaded: reset them before the next load
};

// Writes the kit's files, points the data folder at them and keeps their payloads.
bool fill_art_folder(ArtFolder& art)
{
    if (!kit::write_battle_art(art.folder) || !kit::write_effect_files(art.folder))
        return false;
    art.data = std::make_unique<kit::ScopedEnv>("KEST_DATA", art.folder.native_dir().c_str());
    art.files.push_back({ "land.bin", kLandMagic, kit::LandBuilder().payload() });
    art.files.push_back({ "cutscene.bin", kCutsceneMagic, kit::CutsceneBuilder().payload() });
    art.files.push_back({ "corner.bin", kCornerMagic, kit::CornerBuilder().payload() });
    art.files.push_back({ "field_v3.bin", kFieldMagic, kit::FieldBuilder().payload() });
    for (const char* name : kit::kEffectFileNames) {
        const kit::EffectFileWriter writer(name);
        art.files.push_back({ name, writer.magic(), writer.payload() });
    }
    art.files.push_back({ "cargo.bin", kCargoMagic, kit::CargoWriter().payload() });
    return true;
}

ArtFolder& art_folder()
{
    static ArtFolder art;
    static const bool filled = fill_art_folder(art);
    fuzz_require(filled);
    return art;
}

bool write_art(const ArtTemplate& file, const kit::Bytes& payload)
{
    // A new file each time: truncating one that holds data makes some file systems write it out first.
    const kit::PreparedFolder& folder = art_folder().folder;
    platform::remove_file(folder.native_path(file.name));
    return folder.write_container(file.name, file.magic.c_str(), payload);
}

bool holds_nul(const void* bytes, size_t size)
{
    return std::memchr(bytes, 0, size) != nullptr;
}

// An art look-up answers nothing or a whole entry inside its table.
void require_inside(const void* entry, size_t entry_size, const void* table, size_t table_size)
{
    if (entry == nullptr)
        return;
    const auto* at = static_cast<const uint8_t*>(entry);
    const auto* start = static_cast<const uint8_t*>(table);
    fuzz_require(at >= start && at + entry_size <= start + table_size);
}

void check_battle_art()
{
    for (const auto* names :
        { battle_art.land_tiles, battle_art.land_flat, battle_art.land_pal, battle_art.land_bg_pal })
        for (uint32_t index = 0; index < 4; ++index)
            fuzz_require(std::memcmp(names[index], kLandNamePrefix, 6) == 0 && holds_nul(names[index], kLandNameSize));
    fuzz_require(
        battle_art.port_unit_cue_lengths[0] != 0 && holds_nul(battle_art.port_unit_cue_lengths, kCutsceneCueSize));
}

void check_corner_art()
{
    fuzz_require(
        corner_data_state.corner_language_size >= 1 && corner_data_state.corner_language_size <= kCornerLanguageMax);
    fuzz_require(corner_data_state.corner_damage_size >= 1 && corner_data_state.corner_damage_size <= kCornerDamageMax);
    for (uint32_t kind = 0; kind <= kTerrainKindCount; ++kind) {
        require_inside(NativeCorner_Terrain_GetIconTiles(kind), kCornerLabelBytes,
            corner_data_state.corner_terrain_labels, sizeof(corner_data_state.corner_terrain_labels));
        for (uint32_t army = 0; army <= 5; ++army)
            require_inside(NativeCorner_Terrain_GetPalette(kind, army),
                sizeof(corner_data_state.corner_terrain_palettes[0]), corner_data_state.corner_terrain_palettes,
                sizeof(corner_data_state.corner_terrain_palettes));
    }
    for (uint32_t type = 0; type <= kUnitTypeSlots; ++type)
        require_inside(NativeCorner_UnitType_GetPictureTiles(type), kCornerLabelBytes,
            corner_data_state.corner_unit_labels, sizeof(corner_data_state.corner_unit_labels));
}

void check_effect_file(const EffectFile& file)
{
    for (uint32_t i = 0; i < file.block_count; ++i) {
        const EffectBlock& block = file.blocks[i];
        if (block.script == nullptr)
            continue;
        const uint32_t count = block.size / 8;
        for (uint32_t command = 0; command < count; ++command)
            fuzz_require(block.script[command].opcode <= kEffectMaxOpcode);
        const uint16_t last = block.script[count - 1].opcode;
        fuzz_require(last == 0 || last == 16 || last == 61);
    }
}

// The loads of the four script-carrying effect files, in the order of kTilefx..kBlastfx.
struct EffectLoad {
    int (*load)();
    const EffectFile* file;
};
const EffectLoad kEffectLoads[4] = {
    { port_native_tilefx_load, &kTilefxFile },
    { port_native_capture_load, &kCaptureFile },
    { port_native_objectfx_load, &kObjectfxFile },
    { port_native_blastfx_load, &kBlastfxFile },
};

void load_art(uint32_t which, const kit::Bytes& payload)
{
    ArtFolder& art = art_folder();
    if (art.art_loaded) {
        port_native_battle_art_reset();
        port_corner_art_reset();
        art.art_loaded = false;
    }
    port_native_effects_reset();
    switch (which) {
    case kLand:
    case kCutscene:
    case kField:
        art.art_loaded = port_native_battle_art_load() == 1;
        if (art.art_loaded) {
            check_battle_art();
            check_corner_art();
        } else {
            // The tables were clear before the load (never filled, or reset after the last complete load).
            for (const auto* names :
                { battle_art.land_tiles, battle_art.land_flat, battle_art.land_pal, battle_art.land_bg_pal })
                for (size_t at = 0; at < sizeof(battle_art.land_tiles); ++at)
                    fuzz_require(reinterpret_cast<const char*>(names)[at] == 0);
        }
        break;
    case kCorner:
        art.art_loaded = port_corner_art_load() == 1;
        if (art.art_loaded)
            check_corner_art();
        break;
    case kTilefx:
    case kCapture:
    case kObjectfx:
    case kBlastfx: {
        const EffectLoad& effect = kEffectLoads[which - kTilefx];
        if (effect.load() == 1)
            check_effect_file(*effect.file);
        break;
    }
    case kCargo:
        if (port_native_cargo_load() == 1)
            for (uint32_t i = 0; i < kCargoDirections; ++i) {
                fuzz_require(cargo_tables.PortCargo_Directions[i][0]
                    == static_cast<int16_t>(byte_cursor::load_u16le(&payload[4 * i])));
                fuzz_require(cargo_tables.PortCargo_Directions[i][1]
                    == static_cast<int16_t>(byte_cursor::load_u16le(&payload[4 * i + 2])));
            }
        break;
    default: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    ArtFolder& art = art_folder();
    const uint32_t which = data[0] % kFiles;
    if (art.changed != kFiles && art.changed != which)
        fuzz_require(write_art(art.files[art.changed], art.files[art.changed].payload));
    const ArtTemplate& file = art.files[which];
    kit::Bytes payload = file.payload;
    const size_t offset = byte_cursor::load_u16le(data + 1) % payload.size();
    const size_t count = size - 3 < payload.size() - offset ? size - 3 : payload.size() - offset;
    std::memcpy(payload.data() + offset, data + 3, count);
    fuzz_require(write_art(file, payload));
    art.changed = which;
    load_art(which, payload);
    return 0;
}
