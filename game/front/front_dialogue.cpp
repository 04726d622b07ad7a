/*
 * Draws the parts of a dialogue window into a screen buffer: the tiled frame, a speaker's portrait
 * and a small animated cursor. The frame takes its tiles from the shared front-end skin, which is
 * loaded on first need, while frame and cursor share the common UI palette, so that palette must
 * be loaded beforehand. The portrait code picks a file, a palette and a side-independent picture,
 * which is kept in a one-entry cache and drawn through campaign_cells. The frame overwrites its
 * whole area, so it has to be drawn before whatever should appear on top of it.
 */
#include "game/front/front_dialogue.h"

#include "game/front/front_assets.h"
#include "game/front/front_skin.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_presentation_tables.h"

#include <cstdio>
#include <cstring>

DialogueFaceState dialogue_face_cache;

namespace {

// The window: 32 x 6 map entries of 8 x 8 tiles.
constexpr int32_t kDialogueColumns = 32;
constexpr int32_t kDialogueRows = 6;
constexpr int32_t kDialogueTile = 8;
constexpr uint32_t kDialogueTileBytes = 32;
// Derived from the array itself, so the bound in dialogue_texel follows any change to the skin's
// size.
constexpr uint32_t kDialogueFrameTileCount = sizeof(front_skin.map_frame_tiles) / kDialogueTileBytes;
// Portrait codes.
constexpr uint32_t kDialogueCharacterMask = 127;
constexpr uint32_t kDialogueLastCharacter = 32;
constexpr uint32_t kDialogueAlternate = 0x80;
constexpr uint32_t kDialogueExpressionShift = 8;
constexpr uint32_t kDialogueExpressions = 3;
constexpr uint32_t kDialogueExpressionMask = 3;
// Portrait files: 32-byte names, three a character; the portrait's anchor on either side.
constexpr uint32_t kDialogueNameBytes = 32;
constexpr int32_t kDialogueLeftX = 24;
// The mirror image of the left anchor: offset 0 lands on column 24 on the left and on 232 - 1 =
// 231 on the right, both 24 columns in from the edge.
constexpr int32_t kDialogueRightX = 232;
constexpr int32_t kDialogueUnitScale = 256;
constexpr uint32_t kDialogueCursorFrames = 3;

// The 4-bit texel (c, r) of frame tile `tile`, 0 for a tile past the skin's frame tiles.
uint32_t dialogue_texel(uint32_t tile, int32_t c, int32_t r)
{
    // Map entries can name tiles beyond the skin's array; those read as value 0 and so come out in
    // the palette's first colour.
    if (tile >= kDialogueFrameTileCount)
        return 0;
    const uint8_t byte
        = front_skin.map_frame_tiles[tile * kDialogueTileBytes + static_cast<uint32_t>(r) * kCell4RowBytes + c / 2];
    return nibble_pixel(byte, c);
}

} // namespace

int port_front_draw_dialogue_frame(uint32_t* buffer, int32_t y)
{
    // An empty map_wall serves as the sign that the skin isn't loaded yet. A failed load returns
    // before any pixel is written.
    if (front_skin.map_wall.tile_bytes == 0 && map_skin_load() != 0)
        return -1;
    uint32_t colours[kPalette4Colours];
    // Entry 0 is converted too, because the frame is opaque: texels of value 0 are painted rather
    // than skipped as in sprite.
    for (uint32_t n = 0; n < kPalette4Colours; ++n)
        colours[n] = colour(front_art.ui_palette, n);
    for (int32_t r = 0; r < kDialogueRows * kDialogueTile; ++r) {
        const int32_t row = y + r;
        // Only rows need clipping, since 32 tiles of 8 pixels span the 256-pixel screen exactly.
        if (row < 0 || row >= kScreenHeight)
            continue;
        for (int32_t c = 0; c < kDialogueColumns * kDialogueTile; ++c) {
            // For pixel row 10 and column 20 this is 1 x 32 + 2 = 34, the entry at byte 68 of the
            // map.
            const uint32_t at = static_cast<uint32_t>((r / kDialogueTile) * kDialogueColumns + c / kDialogueTile);
            const uint16_t entry = byte_cursor::load_u16le(campaign_dialogue_frame + 2 * at);
            // A flip reverses the position inside the tile only: column 20 is texel 2, or 7 - 2 =
            // 5 when flipped.
            const int32_t u = (entry & kMapEntryFlipX) != 0 ? kDialogueTile - 1 - c % kDialogueTile : c % kDialogueTile;
            const int32_t v = (entry & kMapEntryFlipY) != 0 ? kDialogueTile - 1 - r % kDialogueTile : r % kDialogueTile;
            buffer[row * kScreenWidth + c] = colours[dialogue_texel(entry & kMapEntryTileMask, u, v)];
        }
    }
    return 0;
}

int port_front_draw_dialogue_portrait(uint32_t* buffer, uint32_t code, int32_t y, int32_t right)
{
    const uint32_t character = code & kDialogueCharacterMask;
    // Character 0 means no speaker, which counts as success whatever the other bits hold.
    if (character == 0)
        return 0;
    const uint32_t expression = (code >> kDialogueExpressionShift) & kDialogueExpressionMask;
    // The two expression bits can hold 3, but each character has just three files, so 3 is refused
    // before the name table is indexed.
    if (character > kDialogueLastCharacter || expression >= kDialogueExpressions)
        return -1;
    // The whole code is compared, so 0x05 and 0x85 load separately although they name the same
    // file and differ only in palette.
    if (code != dialogue_face_cache.loaded) {
        char name[kDialogueNameBytes + 1] = {};
        // Code 0x105 is character 5 with expression 1, so name 3 x 5 + 1 = 16, at byte 512.
        std::memcpy(name, campaign_face_files + (kDialogueExpressions * character + expression) * kDialogueNameBytes,
            kDialogueNameBytes);
        char path[kDialogueNameBytes + 16];
        std::snprintf(path, sizeof(path), "syogun/%s", name);
        // Decoded apart, so that a bad file leaves the cached portrait whole.
        uint8_t decoded[kDialogueFaceBytes];
        if (load_lz77(path, decoded, sizeof(decoded)) != 0)
            return -1;
        std::memcpy(dialogue_face_cache.pixels, decoded, sizeof(dialogue_face_cache.pixels));
        // Recorded only after the copy, so the code and the cached pixels always change together.
        dialogue_face_cache.loaded = code;
    }
    // The palette depends on the character and the alternate bit, not on the expression.
    const uint8_t* face_palettes = (code & kDialogueAlternate) != 0 ? campaign_clone_palettes : campaign_face_palettes;
    campaign_cells(buffer, dialogue_face_cache.pixels, sizeof(dialogue_face_cache.pixels),
        face_palettes + character * kFrontPaletteBytes, campaign_dialogue_cells, sizeof(campaign_dialogue_cells), 0,
        right != 0 ? kDialogueRightX : kDialogueLeftX, y, kDialogueUnitScale, right != 0 ? 1 : 0);
    return 0;
}

void port_front_draw_dialogue_cursor(uint32_t* buffer, int32_t x, int32_t y, uint32_t frame)
{
    // An unknown frame draws nothing, which keeps the tile offset within the three cursor
    // pictures.
    if (frame >= kDialogueCursorFrames)
        return;
    sprite(buffer, x, y, kDialogueTile, kDialogueTile, campaign_cursor_tiles + frame * kDialogueTileBytes,
        front_art.ui_palette);
}

void port_front_dialogue_reset()
{
    dialogue_face_cache = DialogueFaceState {};
}

KEST_MODULE_RESET(Subsystem, port_front_dialogue_reset)
