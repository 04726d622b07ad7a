/*
 * Reads the cutscene image by handheld address and loads the asset files that it names. A name
 * fetched from the image goes to the file loader, and resource_load joins the decoded bytes with
 * the script address and animation numbers of the same descriptor. Faults in the image or in a
 * file raise one sticky flag, so a caller can test it after a whole run of reads. The ground and
 * shot choices and the range report read the current BattleScene, which must therefore exist
 * before they run.
 */
#include "game/cutscene/cutscene_data.h"

#include "game/cutscene/battle_scene.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The sticky fault flag and the name handed out (one record; the registered reset clears the flag and empties the
// name).
struct CutsceneDataState {
    // The sticky fault flag of the current cutscene.
    uint32_t data_failed = 0;
    // The name handed out by name_at: at most three characters and a NUL.
    char data_name[4] = {};
};
// All name lookups share the one data_name buffer, so a returned name holds only until the next
// lookup or reset.
CutsceneDataState cutscene_data_state;
// Bytes of a name window.
constexpr uint32_t kNameWindow = 4;
// The last file-name table offset.
constexpr uint32_t kNameTableLast = 0x3C4;

bool in_image(uint32_t address)
{
    // Both ends belong to the image: the byte at kCutsceneImageLast can still be read.
    return address >= kCutsceneImageFirst && address <= kCutsceneImageLast;
}

// The range report of the first out-of-range access of a cutscene.
void range_report(uint32_t address, size_t size)
{
    // Any earlier fault silences this report too, a failed asset load for example, because they
    // all share the flag.
    if (cutscene_data_state.data_failed != 0)
        return;
    const BattleScene& scene = *battle_scene_state.Ov002_gBattleScene;
    port_report_line(1, "Battle bad resource %08x size %llu types %u/%u", address,
        static_cast<unsigned long long>(size), static_cast<unsigned>(scene.sceneSides[0].unitKind),
        static_cast<unsigned>(scene.sceneSides[1].unitKind));
    port_task_fault_survived("battle resource reference out of range");
    cutscene_data_state.data_failed = 1;
}

// The name in a 4-byte window of the image, tested for its NUL.
const char* window_name(uint32_t address)
{
    char window[kNameWindow] = {};
    for (uint32_t i = 0; i < kNameWindow; ++i)
        window[i] = static_cast<char>(battle_art.port_battle_data[address - kCutsceneImageFirst + i]);
    // Four characters without a NUL are refused, since the callers use the result as a C string.
    if (std::memchr(window, 0, kNameWindow) == nullptr) {
        cutscene_data_state.data_failed = 1;
        port_task_fault_survived("invalid battle filename");
        cutscene_data_state.data_name[0] = 0;
        return cutscene_data_state.data_name;
    }
    std::memcpy(cutscene_data_state.data_name, window, kNameWindow);
    return cutscene_data_state.data_name;
}

// The name reference window of a descriptor entry; false after the range report.
bool window_in_image(uint32_t address)
{
    // All four bytes must lie inside, so the highest accepted address is 0x0236BBBF - 3 =
    // 0x0236BBBC.
    if (address < kCutsceneImageFirst || address > kCutsceneImageLast - (kNameWindow - 1)) {
        range_report(address, kNameWindow);
        cutscene_data_state.data_failed = 1;
        return false;
    }
    return true;
}

// A file of the extracted tree read whole; false when it cannot be opened, has no size in 1..1 MiB or cannot be
// read.
bool read_asset(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    // The size is checked before the buffer grows, so an oversized file costs no memory. A failed
    // ftell gives -1 and fails the same test as an empty file.
    ok = ok && size >= 1 && static_cast<uint64_t>(size) <= kBattleAssetMaxBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

// Refuses null, empty names and names with ".." or a slash. The empty name that a failed lookup
// hands out is thus turned into a load failure here, without touching the disk.
bool safe_name(const char* name)
{
    return name != nullptr && name[0] != 0 && std::strstr(name, "..") == nullptr && std::strchr(name, '/') == nullptr
        && std::strchr(name, '\\') == nullptr;
}

} // namespace

void cutscene_range_report(uint32_t address, size_t size)
{
    range_report(address, size);
    cutscene_data_state.data_failed = 1;
}

uint32_t port_cutscene_failed()
{
    return cutscene_data_state.data_failed;
}

void port_cutscene_set_failed()
{
    cutscene_data_state.data_failed = 1;
}

void port_cutscene_clear_failed()
{
    cutscene_data_state.data_failed = 0;
}

const char* port_cutscene_fault_text()
{
    const FaultLatch* latch = port_fault_current();
    return latch != nullptr && latch->survived != 0 ? latch->survived_text : "";
}

uint32_t rd8(uint32_t address)
{
    if (!in_image(address)) {
        range_report(address, 1);
        return 0;
    }
    // Address 0x023600E5, for example, is byte 1 of the image.
    return battle_art.port_battle_data[address - kCutsceneImageFirst];
}

uint32_t rd16(uint32_t address)
{
    return rd8(address) | rd8(address + 1) << 8;
}

// Each byte is range-checked by itself, so a word that straddles the end keeps its valid part: at
// 0x0236BBBE the low two bytes are real and the high two are 0.
uint32_t rd32(uint32_t address)
{
    return rd8(address) | rd8(address + 1) << 8 | rd8(address + 2) << 16 | rd8(address + 3) << 24;
}

const char* name_at(uint32_t address)
{
    if (!window_in_image(address)) {
        cutscene_data_state.data_name[0] = 0;
        return cutscene_data_state.data_name;
    }
    return window_name(address);
}

// An offset that is too large raises no flag here; load_folder raises it when it is given the
// empty name.
const char* cutscene_table_name(uint32_t offset)
{
    // Fixed: an offset past the table's last name gives the empty name instead of reading past the image.
    if (offset > kNameTableLast) {
        cutscene_data_state.data_name[0] = 0;
        return cutscene_data_state.data_name;
    }
    return window_name(kCutsceneImageFirst + offset);
}

// The size in outSize counts only when the result is 0. Both forms are bounded by capacity, and a
// raw file that is larger is refused, not cut short.
int load_folder(
    const char* folder, const char* name, uint8_t* destination, size_t capacity, size_t* outSize, int compressed)
{
    bool ok = safe_name(name);
    std::vector<uint8_t> bytes;
    if (ok) {
        const std::string path = port_files_root() + "/" + folder + "/" + name;
        ok = path.size() < kAssetPathLimit && read_asset(path, bytes);
    }
    if (ok && compressed != 0) {
        uint64_t written = 0;
        uint64_t consumed = 0;
        ok = port_lz77(bytes.data(), bytes.size(), destination, capacity, &written, &consumed) == 0;
        *outSize = static_cast<size_t>(written);
    } else if (ok) {
        ok = bytes.size() <= capacity;
        if (ok) {
            std::memcpy(destination, bytes.data(), bytes.size());
            *outSize = bytes.size();
        }
    }
    if (!ok) {
        port_report_line(1, "Battle asset load failed: %s (capacity %llu, compressed %d)", name != nullptr ? name : "",
            static_cast<unsigned long long>(capacity), compressed);
        cutscene_data_state.data_failed = 1;
        port_task_fault_survived("battle asset missing or invalid");
        return -1;
    }
    return 0;
}

// The old pointer is overwritten without being freed, so the set must be empty. The zero fill
// leaves zeros behind a file that decodes to less than 64 KiB.
int resource_allocate(BattleResource* set)
{
    set->data = static_cast<uint8_t*>(std::calloc(kBattleSetBytes, 1));
    return set->data != nullptr ? 0 : -1;
}

// Works on an empty set and may be repeated, because free accepts null and the set is cleared
// afterwards.
void resource_free(BattleResource* set)
{
    std::free(set->data);
    *set = BattleResource {};
}

// A descriptor holds five names at bytes 0..16, five script words at 20..36 and animation bytes at
// 40..43, so index must be 0..4. Index 2 takes its name at 8 and its script at 28. When the file
// load fails the buffer stays in the set, and the owner releases it with resource_free.
int resource_load(BattleResource* set, uint32_t descriptor, uint32_t index, int withAnimations, uint32_t matchup)
{
    const uint32_t reference = descriptor + 4 * index;
    if (!window_in_image(reference))
        return 0;
    const char* name = window_name(reference);
    if (name[0] == 0)
        return 0;
    // A private copy, because the name returned above lives in the shared buffer.
    char kept[kNameWindow] = {};
    std::memcpy(kept, name, kNameWindow);
    if (resource_allocate(set) != 0) {
        cutscene_data_state.data_failed = 1;
        port_task_fault_survived("battle texture allocation failed");
        return -1;
    }
    size_t size = 0;
    if (load_folder("battle", kept, set->data, kBattleSetBytes, &size, 1) != 0)
        return -1;
    set->size = size;
    set->script = rd32(reference + 20);
    if (withAnimations != 0) {
        // Two animation numbers are packed in a byte: 0x21 gives stand 1 and advance 2. The fire
        // number is the low half of byte 42 for matchup 1, its high half for 2, and otherwise the
        // high half of byte 41.
        const uint32_t stand = rd8(descriptor + 40);
        const uint32_t halt = rd8(descriptor + 41);
        const uint32_t fire = rd8(descriptor + 42);
        set->standAnim = stand & 0xF;
        set->advanceAnim = stand >> 4;
        set->haltAnim = halt & 0xF;
        set->fallAnim = rd8(descriptor + 43);
        set->fireAnim = matchup == 1 ? fire & 0xF : matchup == 2 ? fire >> 4 : halt >> 4;
    }
    return 0;
}

CutsceneGroundChoice cutscene_ground_choice(uint32_t side, uint32_t ownerStyle)
{
    const BattleScene& scene = *battle_scene_state.Ov002_gBattleScene;
    const BattleSceneSide& record = scene.sceneSides[side & 1];
    const uint32_t kind = record.terrainKind;
    CutsceneGroundChoice c {};
    // Sets everything except backdropPalettes, which the environment step derives from the final
    // backdrop.
    const auto row = [&c](uint32_t p, uint32_t b, uint32_t g, uint32_t open) {
        c.palette = p;
        c.backdrop = b;
        c.ground = g;
        c.open = open;
    };
    switch (kind) {
    case 2: row(0x0C0, 0x078, 0x2C0, 1); break;
    case 3: row(0x0E0, 0x048, 0x2D0, 0); break;
    case 4: row(0x100, 0x028, 0x2E0, 0); break;
    case 5: row(0x120, 0x078, 0x2F0, 1); break;
    case 6:
    case 17:
    case 18:
    case 22: row(0x1E0, 0x068, 0x350, 0); break;
    case 7:
    case 19: row(0x0A0, 0x078, 0x2B0, 1); break;
    // Each army style is 8 further on: style 2 gives palette 0x268 and ground 0x388. Without an
    // owner or a valid style the row is the one of style 1.
    case 8:
        if (record.terrainOwner != 0 && ownerStyle >= kArmyFirst && ownerStyle <= kArmyLast)
            row(0x258 + 8 * ownerStyle, 0x068, 0x378 + 8 * ownerStyle, 0);
        else
            row(0x260, 0x068, 0x380, 0);
        break;
    case 10: row(0x180, 0x068, 0x320, 0); break;
    case 11: row(0x1A0, 0x068, 0x330, 0); break;
    case 12: row(0x140, 0x078, 0x300, 1); break;
    case 13: row(0x160, 0x078, 0x310, 1); break;
    case 14:
    case 20: row(0x1C0, 0x068, 0x340, 0); break;
    default: row(0x2A0, 0x078, 0x3B0, 1); break;
    }
    // The side's class overrides the terrain row and must do so before the environment step, which
    // subtracts from these values. An air side becomes open, which also keeps its backdrop 0x008
    // out of the subtraction of 16 below, where it would wrap.
    const bool sea = Battle_IsSideSea(side) != 0;
    const bool headquarters = kind == kKindHq;
    if (sea) {
        c.palette = 0x0A0;
        c.ground = 0x2B0;
    }
    if (Battle_IsSideAir(side) != 0) {
        c.open = 1;
        c.backdrop = 0x008;
    }
    const uint32_t environment = scene.environment;
    // Kind 3 in environment 2 goes from palette 0x0E0 to 0x0C8, ground 0x2D0 to 0x2C8 and backdrop
    // 0x048 to 0x038, with backdrop palettes at 0x040. Headquarters take steps five times as
    // large, except under a sea side, whose palette and ground were replaced above.
    if (environment == 2 || environment == 3) {
        c.ground -= headquarters && !sea ? 40 : 8;
        if (headquarters && !sea)
            c.palette -= environment == 2 ? 0x78 : 0x50;
        else
            c.palette -= environment == 2 ? 0x18 : 0x10;
        if (c.open != 0) {
            c.backdropPalettes = c.backdrop + 12;
        } else {
            c.backdrop -= 16;
            c.backdropPalettes = c.backdrop + (environment == 2 ? 8 : 12);
        }
    } else if (environment == 1) {
        c.palette -= headquarters && !sea ? 0x28 : 8;
        c.backdropPalettes = c.backdrop + 8;
    } else {
        c.backdropPalettes = c.backdrop + 12;
    }
    return c;
}

// The order decides: the two kinds tested first get profile 4 whatever their weapon. Otherwise
// flash kind 3 gives 2, flash kind 2 gives 1, and the rest get 3 with a weapon set or 0 without.
// Weapon 1 reads its flash at record byte 74 and its weapon word at 40.
uint32_t cutscene_shot_profile(uint32_t side, uint32_t record)
{
    const BattleSceneSide& scene = battle_scene_state.Ov002_gBattleScene->sceneSides[side & 1];
    const uint32_t weapon = scene.secondaryWeapon & 1;
    if (scene.unitKind == kTypeSub || scene.unitKind == kSceneVariantDived)
        return 4;
    const uint32_t flash = rd8(record + kRecordFlashKind + weapon);
    if (flash == 3)
        return 2;
    if (flash == 2)
        return 1;
    return rd32(record + kRecordWeapon + 4 * weapon) != 0 ? 3 : 0;
}

void port_cutscene_data_reset()
{
    port_cutscene_clear_failed();
    cutscene_data_state.data_name[0] = 0;
}

KEST_MODULE_RESET(Subsystem, port_cutscene_data_reset)
