/*
 * Draws the two screens of the CO colour room and hands its keys and taps to the front end's
 * hooks. The room's choices are read through dcs_state, while a CO's colour and picture come from
 * its setting byte in the save records, so a changed byte shows in the next drawn frame.
 * co_colours_open has to succeed before any drawing, because the drawing code uses the art in
 * co_room without looking at the loaded flag. Both screens share the slide offset, which the lower
 * screen's drawing advances. Screens are painted back to front: wallpaper, portrait, frame or
 * panel, then controls and text.
 */
#include "game/front/co_colours.h"

#include "game/front/front_assets.h"
#include "game/front/front_dialogue.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_shell.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/saves/save_records.h"
#include "game/shell/base/co_colour_room.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The size of the lower picture's cache.
constexpr uint32_t kDcsBodyBytes = 16384;

// The room's art and its cache of the lower picture (one record; co_colours_reset assigns a default one).
struct CoColoursState {
    uint8_t grid_tiles[1024];
    uint8_t grid_map[2048];
    uint8_t grid_palettes[160];
    uint8_t top_map[2048];
    uint8_t palette_tiles[8192];
    uint8_t palette_map[2048];
    uint8_t palette_palette[32];
    uint8_t button_tiles[4608];
    uint8_t button_cells[184];
    uint8_t button_palette[32];
    // Set once every art file and the selector skin are in. After a failure it stays 0 and the
    // next opening reads everything again.
    uint32_t loaded;
    // The lower picture's cache: its key (2 CO + picture + 1, 0 none) and its decoded bytes.
    uint8_t lower_body[kDcsBodyBytes];
    uint32_t lower_key;
    // The decoded length, passed on as the tile size when the picture is drawn; it counts only
    // while lower_key matches.
    uint64_t lower_size;
};
CoColoursState co_room;

constexpr uint32_t kDcsText = 0x7D000002; // the mode heading
constexpr uint32_t kDcsCos = 28;
constexpr uint32_t kDcsMoods = 8;
constexpr uint32_t kDcsBodyRowBytes = 96; // two 48-byte picture names a CO
constexpr uint32_t kDcsBodyNameBytes = 48;
// The highest picture number accepted, in decimal; names are hexadecimal, so "50" is the last
// valid one.
constexpr unsigned long kDcsBodyLastNumber = 80;
// Added to a picture number to get its file number: picture 5 gives 32, the file "syogun/020".
constexpr unsigned long kDcsBodyFileBase = 27;
constexpr uint32_t kDcsFaceBytes = 384; // a 32 x 16 and a 16 x 16 block
// The wide block takes 32 x 16 / 2 = 256 bytes at 4 bits a pixel, so the 16 x 16 block starts at
// this offset.
constexpr uint32_t kDcsFaceWideBytes = 256;
constexpr uint32_t kDcsNameBytes = 384;
// Layout.
constexpr int32_t kDcsColumnWidth = 48;
constexpr int32_t kDcsFaceLeft = 8;
// Equals kDcsFaceLeft + 32, so the small block joins the wide one without a gap.
constexpr int32_t kDcsFaceSmallLeft = 40;
// The frame spans 4 to 60 in a column and the face 8 to 56, which leaves a 4-pixel margin on both
// sides.
constexpr int32_t kDcsCursorLeft = 4;
constexpr int32_t kDcsCursorWidth = 56;
constexpr int32_t kDcsCursorHeight = 24;
constexpr int32_t kDcsPictureX = 200;
constexpr int32_t kDcsPictureY = 64;
constexpr int32_t kDcsPaletteScroll = 232;
constexpr int32_t kDcsButtonPicture = 12; // the picture's origin from the button's corner
constexpr int32_t kDcsButtonFrameInset = 4;
constexpr int32_t kDcsButtonFrame = 32;
constexpr int32_t kDcsBackX = 224;
constexpr int32_t kDcsBackY = 160;
constexpr uint32_t kDcsBackAt = 512; // the back icon in the common controls
// In the order top left, top right, bottom left, bottom right, which must match the corner
// positions in dc_cursor.
constexpr uint32_t kDcsCornerTiles[4] = { 8, 10, 12, 14 };
constexpr uint32_t kDcsTileBytes = 32;
constexpr int32_t kDcsDialogueY = 144;
constexpr uint32_t kDcsGuideFace = 21;
constexpr int32_t kDcsTextX = 56;
constexpr int32_t kDcsTextY = 152;
constexpr int32_t kDcsSecondY = 168;
constexpr int32_t kDcsYesX = 160;
constexpr int32_t kDcsNoX = 192;
constexpr int32_t kDcsChoiceFrameYes = 154;
constexpr int32_t kDcsChoiceFrameNo = 186;
constexpr int32_t kDcsChoiceFrameY = 164;
constexpr int32_t kDcsChoiceFrameWidth = 36;
constexpr int32_t kDcsChoiceFrameHeight = 24;
constexpr uint32_t kDcsInk = 0xFF101010u;
constexpr uint32_t kDcsWhite = 0xFFFFFFFFu;
constexpr uint32_t kDcsBlack = 0xFF000000u;
// Upper screen.
constexpr int32_t kDcsIconX = 8;
constexpr int32_t kDcsPlateX = 40;
constexpr int32_t kDcsPlateY = 144;
constexpr int32_t kDcsFirstArmyIcon = 74;
constexpr int32_t kDcsLastArmyIcon = 79;
constexpr int32_t kDcsLineTop = 176;
constexpr int32_t kDcsLineY = 179;
constexpr int32_t kDcsLineCentre = 128;
// Taken off the centre once per character, which centres text whose characters are 6 pixels wide.
constexpr int32_t kDcsLineCharWidth = 3;
constexpr uint32_t kDcsMapColumns = 32;
constexpr uint32_t kDcsShallow = 4;

// The hooks' room state, or a fixed closed state when they have none, so callers need no null
// check. The reference is to the hooks' own record, not to a copy.
const DesignCoState& dcs_state()
{
    static const DesignCoState closed { kCoNoCell, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    const DesignCoState* state = front_hooks().dc_room_state();
    return state != nullptr ? *state : closed;
}

// The CO's setting byte, found by stepping one record per CO. A number of 28 or more answers 0
// (first colour, first picture) instead of reading past the CO records.
uint8_t dcs_setting(uint32_t co)
{
    return co < kDcsCos ? save_records_state.gPlayRecords[kCoSettingByte + kCoRecordSize * co] : 0;
}

// Palettes lie in runs of eight per CO: CO 3 with variant 2 uses palette 3 * 8 + 2 = 26. Only the
// variant is masked; the caller must pass a valid CO.
const uint8_t* dcs_mood_palette(uint32_t co, uint32_t variant)
{
    return port_co_mood_palettes + (co * kDcsMoods + (variant & kCoVariantMask)) * kFrontPaletteBytes;
}

uint32_t dcs_variant_of(uint8_t setting)
{
    return (setting >> kCoVariantShift) & kCoVariantMask;
}

// Answers exactly 0 or 1, because the result is used as an index into the picture tables and as
// part of the cache key.
uint32_t dcs_picture_of(uint8_t setting)
{
    return (setting & kCoPictureBit) != 0 ? 1 : 0;
}

// Decides only whether the picture button is drawn. The portraits follow the saved picture bit
// without asking for the rank.
bool dcs_has_picture(uint32_t co)
{
    return front_hooks().port_campaign_skill_rank(co) >= kCoPictureRank;
}

// Reads the room's art unless it is already there. The field sizes in CoColoursState are the sizes
// asked of the loaders, so changing a field changes what its file must hold.
int dcs_load()
{
    CoColoursState& a = co_room;
    if (a.loaded != 0)
        return 0;
    // The chain stops at the first failure, so some buffers may already be filled when -1 is
    // answered; loaded is still 0 then.
    if (load_lz77("quillsen/03a", a.grid_tiles, sizeof a.grid_tiles) != 0
        || load_lz77("quillsen/03b", a.grid_map, sizeof a.grid_map) != 0
        || load_raw("quillsen/03c", a.grid_palettes, sizeof a.grid_palettes) != 0
        || load_lz77("quillsen/03d", a.top_map, sizeof a.top_map) != 0
        || load_lz77("quillsen/03e", a.palette_tiles, sizeof a.palette_tiles) != 0
        || load_lz77("quillsen/03f", a.palette_map, sizeof a.palette_map) != 0
        || load_raw("quillsen/040", a.palette_palette, sizeof a.palette_palette) != 0
        || load_lz77("quillsen/041", a.button_tiles, sizeof a.button_tiles) != 0
        || load_raw("quillsen/042", a.button_cells, sizeof a.button_cells) != 0
        || load_raw("quillsen/043", a.button_palette, sizeof a.button_palette) != 0)
        return -1;
    // The frame map draws with the selector skin's tiles.
    if (front_skin.map_wall.tile_bytes == 0 && map_skin_load() != 0)
        return -1;
    // Must stay last: set earlier, a failed opening would count as complete the next time.
    a.loaded = 1;
    return 0;
}

// A 4-bit 32 x 32 background rendered at (0, scroll_y) into the work picture, its non-zero pixels copied over.
int dcs_background(uint32_t* pixels, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* map,
    const uint8_t* palette, uint64_t palette_bytes, int32_t scroll_y)
{
    // The size of grid_map serves for all three maps, since each is 32 x 32 entries of two bytes,
    // 2,048 in all. The scratch picture is shared, so its former content is lost here.
    if (port_text_bg(tiles, tile_bytes, map, sizeof co_room.grid_map, palette, palette_bytes, kDcsShallow,
            kDcsMapColumns, kDcsMapColumns, 0, scroll_y, front_work.scratch)
        != 0)
        return -1;
    // Zero pixels leave what is already drawn in place. Opaque black is 0xFF000000, not zero, and
    // is copied.
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (front_work.scratch[i] != 0)
            pixels[i] = front_work.scratch[i];
    return 0;
}

// The hexadecimal picture number at the start of a CO's picture name; false when it is malformed or above 80.
bool dcs_body_number(uint32_t co, uint32_t picture, unsigned long* number)
{
    // One byte longer than a name, so a name that fills all 48 bytes still ends in a zero.
    char text[kDcsBodyNameBytes + 1] = {};
    std::memcpy(text, co_info_body_files + co * kDcsBodyRowBytes + picture * kDcsBodyNameBytes, kDcsBodyNameBytes);
    if (text[0] == '\0')
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    // Refuses text without digits, text with anything after the digits, and numbers above 80. A
    // value too large for strtoul comes back as its maximum and falls to the last test.
    if (end == text || *end != '\0' || value > kDcsBodyLastNumber)
        return false;
    *number = value;
    return true;
}

// The shown CO's large picture on the lower screen; nothing when its file is missing or damaged.
void dcs_lower_picture(uint32_t* pixels, uint32_t co, int32_t offset)
{
    const uint8_t setting = dcs_setting(co);
    const uint32_t picture = dcs_picture_of(setting);
    // The 1 keeps CO 0 with picture 0 apart from the empty key. With two pictures a CO, CO 3 with
    // picture 1 gives 2 * 3 + 1 + 1 = 8.
    const uint32_t key = kCoBodyPictures * co + picture + 1;
    if (key != co_room.lower_key) {
        // The cache is marked empty before the decoder writes over it, so a failure on the way
        // cannot leave an old key on new bytes. The next frame then tries again.
        co_room.lower_key = 0;
        co_room.lower_size = 0;
        unsigned long number = 0;
        if (!dcs_body_number(co, picture, &number))
            return;
        char path[32];
        std::snprintf(path, sizeof path, "syogun/%03lx", number + kDcsBodyFileBase);
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (read_file(path, &data, &size) != 0)
            return;
        uint64_t written = 0;
        uint64_t used = 0;
        // The decoder is bounded by the cache's size. The file's buffer belongs to this function
        // and is freed before the result is tested, so the failure path releases it too.
        const int decoded = port_lz77(data, size, co_room.lower_body, sizeof co_room.lower_body, &written, &used);
        std::free(data);
        if (decoded != 0 || written == 0)
            return;
        co_room.lower_key = key;
        co_room.lower_size = written;
    }
    // The palette is looked up on every draw and is not part of the key, so a new colour shows
    // without reading the file again.
    campaign_cells(pixels, co_room.lower_body, co_room.lower_size, dcs_mood_palette(co, dcs_variant_of(setting)),
        co_info_body_oam, sizeof co_info_body_oam, 0, kDcsPictureX + offset, kDcsPictureY, kCellsUnitScale, 0);
}

// A cell's face: the 32 x 16 and 16 x 16 blocks of the CO's face art, in its colours, or in the neutral palette when
// not bought. The neutral palette is all black (every colour 0), the same for every CO: an unbought CO shows as a
// black silhouette.
void dcs_face(uint32_t* pixels, uint32_t cell, uint32_t co)
{
    static const uint8_t black[kFrontPaletteBytes] = {};
    const uint8_t setting = dcs_setting(co);
    // Faces are stored by CO and then by picture: CO 3 with picture 1 starts at (2 * 3 + 1) * 384
    // = 2,688.
    const uint8_t* face = co_info_faces + (kCoBodyPictures * co + dcs_picture_of(setting)) * kDcsFaceBytes;
    const uint8_t* palette = front_hooks().dc_co_available(co) ? dcs_mood_palette(co, dcs_variant_of(setting)) : black;
    const int32_t x = kDcsColumnWidth * static_cast<int32_t>(cell % kCoGridColumns);
    const int32_t y = kCoGridRowTops[cell / kCoGridColumns];
    sprite(pixels, x + kDcsFaceLeft, y, 32, 16, face, palette);
    sprite(pixels, x + kDcsFaceSmallLeft, y, 16, 16, face + kDcsFaceWideBytes, palette);
}

// Draws the faces first and the cursor last, so that its corners lie over them. A cell whose CO is
// 0 is empty and gets neither a face nor a cursor.
void dcs_draw_grid(uint32_t* pixels, const DesignCoState& state)
{
    FrontHooks& hooks = front_hooks();
    for (uint32_t cell = 0; cell < kCoGridCells; ++cell) {
        const uint32_t co = hooks.dc_cell_co(cell);
        if (co != 0)
            dcs_face(pixels, cell, co);
    }
    if (hooks.dc_cell_co(state.dc_cell) != 0)
        dc_cursor(pixels, kDcsColumnWidth * static_cast<int32_t>(state.dc_cell % kCoGridColumns) + kDcsCursorLeft,
            kCoGridRowTops[state.dc_cell / kCoGridColumns] - 4, kDcsCursorWidth, kDcsCursorHeight);
}

// Draws the save question over the finished screen. Yes and No stand on the second text line, and
// the frame goes round the answer held in dc_yes.
void dcs_draw_prompt(uint32_t* pixels, const DesignCoState& state)
{
    FrontHooks& hooks = front_hooks();
    port_front_draw_dialogue_frame(pixels, kDcsDialogueY);
    port_front_draw_dialogue_portrait(pixels, kDcsGuideFace, kDcsDialogueY, 0);
    // After a failed save the first line turns into the retry question; the rest of the window
    // stays the same.
    hooks.port_ui_text(pixels, kDcsTextX, kDcsTextY, state.dc_error != 0 ? kCoRoomSaveFailed : kCoRoomSave, kDcsInk);
    hooks.port_ui_text(pixels, kDcsTextX, kDcsSecondY, kCoRoomOverwrite, kDcsInk);
    hooks.port_ui_text(pixels, kDcsYesX, kDcsSecondY, "Yes", kDcsInk);
    hooks.port_ui_text(pixels, kDcsNoX, kDcsSecondY, "No", kDcsInk);
    dc_cursor(pixels, state.dc_yes != 0 ? kDcsChoiceFrameYes : kDcsChoiceFrameNo, kDcsChoiceFrameY,
        kDcsChoiceFrameWidth, kDcsChoiceFrameHeight);
}

// Builds the lower screen from the back. Any background that cannot be drawn ends it with -1,
// leaving the picture half painted.
int dcs_draw_lower(uint32_t* pixels)
{
    FrontHooks& hooks = front_hooks();
    // Steps before the offset is read, so the portrait is drawn at this frame's position.
    hooks.dc_slide_step();
    const DesignCoState& state = dcs_state();
    const int32_t offset = hooks.dc_slide_offset();
    if (wallpaper(pixels, 0) != 0)
        return -1;
    if (state.dc_display_co != 0)
        dcs_lower_picture(pixels, state.dc_display_co, offset);
    if (state.dc_palette_mode != 0) {
        if (dcs_background(pixels, co_room.palette_tiles, sizeof co_room.palette_tiles, co_room.palette_map,
                co_room.palette_palette, sizeof co_room.palette_palette, kDcsPaletteScroll)
            != 0)
            return -1;
        // The eight colour buttons are drawn for any CO; the ninth depends on the rank of the CO
        // under the cursor.
        for (uint32_t n = 0; n < kCoPictureButton; ++n)
            dc_draw_button(pixels, n);
        if (dcs_has_picture(hooks.dc_cell_co(state.dc_cell)))
            dc_draw_button(pixels, kCoPictureButton);
    } else {
        if (dcs_background(pixels, co_room.grid_tiles, sizeof co_room.grid_tiles, co_room.grid_map,
                co_room.grid_palettes, sizeof co_room.grid_palettes, 0)
            != 0)
            return -1;
        dcs_draw_grid(pixels, state);
    }
    sprite(pixels, kDcsBackX, kDcsBackY, 32, 32, front_art.common_controls + kDcsBackAt, art_data_02138c68_u8);
    // The window comes last because it has to cover the panel and the back icon.
    if (state.dc_prompt != 0)
        dcs_draw_prompt(pixels, state);
    return 0;
}

// The upper screen's bottom line for the room's state.
const char* dcs_line(const DesignCoState& state)
{
    // The order of the tests is the priority: a failure hides the question, and the question hides
    // the hints. An empty cell asks for a purchase whichever mode is on.
    if (state.dc_error != 0)
        return kCoRoomChangeFailed;
    if (state.dc_prompt != 0)
        return kCoRoomSaveAsk;
    if (front_hooks().dc_cell_co(state.dc_cell) == 0)
        return kCoRoomPurchase;
    if (state.dc_palette_mode == 0)
        return kCoRoomSelectCo;
    return state.dc_variant == kCoPictureButton ? kCoRoomChangePicture : kCoRoomSelectColour;
}

// Draws the upper screen with the slide offset as it stands and does not step it; a step here as
// well would move the slide twice for each pair of screens.
int dcs_draw_upper(uint32_t* pixels)
{
    FrontHooks& hooks = front_hooks();
    const DesignCoState& state = dcs_state();
    if (wallpaper(pixels, 1) != 0)
        return -1;
    mode_heading(pixels, kDcsText);
    if (state.dc_display_co != 0) {
        const uint8_t setting = dcs_setting(state.dc_display_co);
        extra_co_portrait_at_flip(pixels, state.dc_display_co, dcs_picture_of(setting), dcs_variant_of(setting),
            kDcsPictureX + hooks.dc_slide_offset(), 0);
    }
    if (dcs_background(pixels, front_skin.map_frame_tiles, sizeof front_skin.map_frame_tiles, co_room.top_map,
            front_art.ui_palette, sizeof front_art.ui_palette, 0)
        != 0)
        return -1;
    const uint32_t co = hooks.dc_cell_co(state.dc_cell);
    if (co != 0) {
        const int32_t row = static_cast<int32_t>(state.dc_cell / kCoGridColumns);
        // Rows 0 and 1 share icon 75. Row 2 gives 76, row 5 gives 79, and later rows stay at 79.
        const int32_t icon = row < 2 ? kDcsFirstArmyIcon + 1 : std::min(kDcsFirstArmyIcon + row, kDcsLastArmyIcon);
        hooks.port_front_icon(pixels, icon, kDcsIconX, kDcsPlateY);
        campaign_cells(pixels, co_info_names + co * kDcsNameBytes, kDcsNameBytes, co_info_name_palette,
            co_info_name_oam, sizeof co_info_name_oam, 0, kDcsPlateX, kDcsPlateY, kCellsUnitScale, 0);
    }
    // Blackens row 176 and everything below it, after the frame map, so that nothing shows behind
    // the text line.
    for (uint32_t i = kDcsLineTop * kScreenWidth; i < kScreenPixelCount; ++i)
        pixels[i] = kDcsBlack;
    const char* line = dcs_line(state);
    // "Select CO." has 10 characters, so it starts at 128 - 3 * 10 = 98.
    hooks.port_ui_text(pixels, kDcsLineCentre - kDcsLineCharWidth * static_cast<int32_t>(std::strlen(line)), kDcsLineY,
        line, kDcsWhite);
    return 0;
}

} // namespace

// The choices are reset and the screen changed only once the art is in, so a failure leaves the
// current screen showing.
int co_colours_open()
{
    if (dcs_load() != 0) {
        port_diagnostic("%s", kCoRoomArtMissing);
        return -1;
    }
    front_hooks().dc_open();
    front_state.screen = FRONT_CO_COLOURS;
    return 0;
}

// A non-zero answer from the hook means the player leaves the room. Without a key state the frame
// does nothing.
int32_t dc_keys()
{
    if (gKeypad != nullptr && front_hooks().dc_key(gKeypad->pressed, gKeypad->repeat) != 0)
        port_front_leave_design();
    return LAUNCH_NONE;
}

// Uses the same leave answer as the keys. The position goes to the hook unchecked.
int32_t dc_click(int32_t x, int32_t y)
{
    if (front_hooks().dc_tap(x, y) != 0)
        port_front_leave_design();
    return LAUNCH_NONE;
}

int dc_draw(uint32_t* pixels, int upper)
{
    return upper != 0 ? dcs_draw_upper(pixels) : dcs_draw_lower(pixels);
}

// The far corners start 8 pixels before the right and bottom edges, so the frame stays inside the
// box: x 4 with width 56 puts tiles at 4 and 52.
void dc_cursor(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t xs[4] = { x, x + width - 8, x, x + width - 8 };
    const int32_t ys[4] = { y, y, y + height - 8, y + height - 8 };
    for (uint32_t i = 0; i < 4; ++i)
        sprite(pixels, xs[i], ys[i], 8, 8, front_art.common_controls + kDcsCornerTiles[i] * kDcsTileBytes,
            art_data_02138c68_u8);
}

void dc_draw_button(uint32_t* pixels, uint32_t n)
{
    // Keeps n inside the cell table and the button position tables.
    if (n > kCoPictureButton)
        return;
    // A little-endian 16-bit offset from the start of button_cells; button 8 reads bytes 16 and
    // 17.
    const uint32_t at = co_room.button_cells[2 * n] | co_room.button_cells[2 * n + 1] << 8;
    // At least the cell's two-byte count must fit, and the drawing gets only the bytes left after
    // the offset. An offset that fails this skips the picture but not the frame below.
    if (at + 2 <= sizeof co_room.button_cells)
        campaign_cells(pixels, co_room.button_tiles, sizeof co_room.button_tiles, co_room.button_palette,
            co_room.button_cells + at, sizeof co_room.button_cells - at, 0, kCoButtonX[n] + kDcsButtonPicture,
            kCoButtonY[n] + kDcsButtonPicture, kCellsUnitScale, 0);
    if (dcs_state().dc_variant == n)
        dc_cursor(pixels, kCoButtonX[n] - kDcsButtonFrameInset, kCoButtonY[n] - kDcsButtonFrameInset, kDcsButtonFrame,
            kDcsButtonFrame);
}

// A default record has loaded and lower_key at 0, so the next opening reads the art again. The
// selector skin is not part of it and stays loaded.
void co_colours_reset()
{
    co_room = CoColoursState {};
}

KEST_MODULE_RESET(Subsystem, co_colours_reset)
