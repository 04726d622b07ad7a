/*
 * Loads the Combat screens' art into the shared cm_art record. Each loader lists its files as
 * parts, and cm_art_load reads each one through the hooks, copies its leading raw block, unpacks
 * the LZ77 stream behind it and frees the file's bytes. The manual's file is laid out differently
 * and has its own path through the same read and unpack helpers. Loaders return 0 on success and
 * -1 after a diagnostic line.
 */
#include "game/combat/combat_art.h"

#include "game/combat/combat_hooks.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/lz77.h"

#include <cstdlib>
#include <cstring>

CombatArtState cm_art;

namespace {

// One part of an art file: a raw block at the start of the file, or the LZ77 stream that follows it.
struct CombatArtPart {
    // Also the name given in the diagnostics when the read or the check fails.
    const char* path;
    uint8_t* raw; // the raw block (null: none)
    // Doubles as the offset of the stream, so it is 0 for a file that is nothing but a stream.
    uint32_t raw_bytes;
    uint8_t* stream; // the stream's destination (null: none)
    uint32_t stream_bytes;
};

// Reads each part's file: its raw block (the file must be longer than it when a stream follows) and its stream.
int cm_art_load(const CombatArtPart* parts, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const CombatArtPart& part = parts[i];
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (!cm_read(part.path, &data, &size)) {
            port_diagnostic("Asset read failed: %s", part.path);
            return -1;
        }
        // A raw-only file may be longer than its block, and the rest is ignored. With a stream, at
        // least an LZ77 header must follow the block.
        bool good = size >= part.raw_bytes && (part.stream == nullptr || size >= part.raw_bytes + kLz77HeaderSize);
        if (good && part.raw != nullptr)
            std::memcpy(part.raw, data, part.raw_bytes);
        if (good && part.stream != nullptr)
            good = cm_unpack(data, size, part.raw_bytes, part.stream, part.stream_bytes, part.stream_bytes) == 0;
        // Freed before the verdict is looked at, so the success and failure paths both release the
        // file; the raw block and the unpacked art are copies by then.
        std::free(data);
        if (!good) {
            port_diagnostic("Asset data invalid: %s", part.path);
            return -1;
        }
    }
    return 0;
}

// Assigns over the record in place, so pointers into cm_art stay valid, but loaded art is lost and
// must be loaded again before use.
void cm_art_reset()
{
    cm_art = CombatArtState {};
}

} // namespace

// On true the caller owns the buffer and must release it with std::free. On false there is nothing
// to free, since the pointer is null again.
bool cm_read(const char* path, uint8_t** data, uint64_t* size)
{
    *data = nullptr;
    *size = 0;
    if (combat_hooks().read_file(path, data, size) == 0 && *data != nullptr)
        return true;
    // The hook may have set a buffer and still reported failure; freeing null is harmless when it
    // did not.
    std::free(*data);
    *data = nullptr;
    return false;
}

// Unpacks the stream at the offset and succeeds only when it yields exactly the expected number of
// bytes, so a short stream is an error even if it decodes.
int cm_unpack(
    const uint8_t* bytes, uint64_t length, uint64_t offset, uint8_t* destination, uint64_t capacity, uint64_t expected)
{
    if (destination == nullptr)
        return -1;
    // Cleared before any other check, so a failed call wipes what the buffer held before, and
    // bytes the stream doesn't reach are zero.
    std::memset(destination, 0, capacity);
    // An offset at or past the end must be refused here, because the unsigned length - offset
    // below would wrap to a huge size.
    if (bytes == nullptr || offset >= length)
        return -1;
    uint64_t written = 0;
    uint64_t used = 0;
    if (port_lz77(bytes + offset, length - offset, destination, capacity, &written, &used) != 0)
        return -1;
    return written == expected ? 0 : -1;
}

int cm_load_menu_art()
{
    const CombatArtPart parts[] = {
        { "combat_st/res_cmmenu", cm_art.menu.palettes, kCmPaletteBank, cm_art.menu.art, kCmMenuBytes },
        { "combat_st/res_cmmenu_lang_E", nullptr, 0, cm_art.menu.buttons, kCmButtonBytes },
        { "icon/res_icon0_cg_E", nullptr, 0, cm_art.menu.faces, kCmFaceBytes },
        { "icon/res_icon_cl", cm_art.menu.face_palettes, kCmFacePaletteBytes, nullptr, 0 },
    };
    return cm_art_load(parts, sizeof(parts) / sizeof(parts[0]));
}

int cm_load_manual_art()
{
    // Unlike the other art files, the manual's stream starts the file and its palette lies at a fixed byte after it.
    static constexpr const char* kPath = "combat_st/res_cmmanual";
    uint8_t* data = nullptr;
    uint64_t size = 0;
    if (!cm_read(kPath, &data, &size)) {
        port_diagnostic("Asset read failed: %s", kPath);
        return -1;
    }
    // The size test comes first because it also covers the palette read below, which lies outside
    // the stream and isn't checked by the unpacking.
    const bool good = size >= kCmManualFileBytes
        && cm_unpack(data, size, 0, cm_art.manual.icons, kCmManualBytes, kCmManualBytes) == 0;
    // The palette is replaced only once the icons have unpacked, so a failure leaves the earlier
    // palette in place.
    if (good)
        std::memcpy(cm_art.manual.palette, data + kCmManualPaletteAt, kCmPaletteBytes);
    std::free(data);
    if (!good) {
        port_diagnostic("Asset data invalid: %s", kPath);
        return -1;
    }
    return 0;
}

int ca_load_art()
{
    const CombatArtPart parts[] = {
        { "combat/res_combat_mappnl_main", nullptr, 0, cm_art.arena.cells, kCmCellBytes },
        { "combat/res_combat_map", cm_art.arena.cell_palettes, kCmCellPaletteBytes, nullptr, 0 },
        { "combat/res_combat_unit", nullptr, 0, cm_art.arena.units, kCmUnitBytes },
        { "combat/res_combat_other", cm_art.arena.other_palettes, kCmPaletteBank, cm_art.arena.items, kCmItemBytes },
        { "combat/res_combat_other_lang_E", nullptr, 0, cm_art.arena.buttons, kCmArenaButtonBytes },
        { "combat/res_combat_sub", cm_art.arena.sub_palettes, kCmPaletteBank, cm_art.arena.sub, kCmSubBytes },
        { "combat/res_combat_sub_lang_E", nullptr, 0, cm_art.arena.banner, kCmBannerBytes },
    };
    return cm_art_load(parts, sizeof(parts) / sizeof(parts[0]));
}

KEST_MODULE_RESET(Subsystem, cm_art_reset)
