#include "game/design/design_draw.h"

#include "game/battle_view/corner_data.h"
#include "game/design/design_battle.h"
#include "game/design/design_files.h"
#include "game/design/design_guide.h"
#include "game/design/design_hooks.h"
#include "game/design/design_model.h"
#include "game/design/design_panels.h"
#include "game/design/design_refit.h"
#include "game/design/design_room.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/map_preview.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDrawWidth = 256;
constexpr int32_t kDrawHeight = 192;
constexpr uint32_t kDrawPixels = 256 * 192;
constexpr uint64_t kDrawFileLimit = 65536;

// Popup frame cells of the battle view's menu art.
constexpr uint32_t kCellTopLeft = 1;
constexpr uint32_t kCellTop = 2;
constexpr uint32_t kCellTopRight = 3;
constexpr uint32_t kCellLeft = 4;
constexpr uint32_t kCellFill = 5;
constexpr uint32_t kCellRight = 6;
constexpr uint32_t kCellBottomLeft = 7;
constexpr uint32_t kCellBottom = 8;
constexpr uint32_t kCellBottomRight = 9;

constexpr uint32_t kInkDark = 0xFF101010;
constexpr uint32_t kBlack = 0xFF000000;

// The frames of the toolbar, the guide and the dialog.
constexpr int32_t kSlideStart = -131072;
constexpr int32_t kDialogueY = 144;
constexpr uint32_t kGuideFace = 21;
// The palette entries' widths (256ths) in the frames of the army change.
constexpr uint32_t kCardTurnFrames = 12;
constexpr int32_t kCardTurnWidths[kCardTurnFrames] = { 256, 224, 160, 112, 16, 0, 0, 0, 0, 128, 224, 256 };
constexpr uint32_t kIntroBoxDelay = 30;
constexpr uint32_t kBoxSlideFrames = 12;
// The blinking cursors run in a 46-frame cycle: the guide's "more" cursor shows in its first three frames, the
// dialog's answer cursor in all the others.
constexpr uint32_t kCursorCycle = 46;
constexpr uint32_t kMoreCursorFrames = 3;
constexpr uint32_t kAnswerCursorHidden = 3;
constexpr uint32_t kTypingDelay = 12;
constexpr uint32_t kNoDataCursorDelay = 44;
// The load's corners: their easing runs over 352 units, 25 a frame; they stay closed for 20 frames after the action.
constexpr uint32_t kLoadUnits = 352;
constexpr uint32_t kLoadStep = 25;
constexpr uint32_t kLoadHoldFrames = 20;
// Easing kinds of Math_Ease.
constexpr int32_t kEaseInQuadratic = 1;
constexpr int32_t kEaseOutQuadratic = 4;

// Texts of the drawing: Design Room texts n (kDesignTextBase + n) and ui texts.
constexpr uint32_t kTextNoData = 18;
constexpr uint32_t kTextEmptySlot = 17;
constexpr uint32_t kTextMenuRows[4] = { 39, 40, 42, 43 };
constexpr uint32_t kTextFileRows[3] = { 36, 37, 38 };
constexpr uint32_t kTextPaletteHint = 53;
constexpr uint32_t kTextHelpFirst[7] = { 6, 7, 8, 9, 10, 11, 45 };
constexpr uint32_t kTextHelpTools[7] = { 47, 46, 48, 49, 51, 50, 52 };
constexpr uint32_t kTextHelpSecond[5] = { 12, 13, 16, 14, 15 };
constexpr uint32_t kTextYesNo = 0xC00002AE;
constexpr uint32_t kTextSaving = 0xC00002B1;
constexpr uint32_t kTextSaved = 0xC00002B2;
constexpr uint32_t kTextNamePrompt = 0xC00002FB;

// A drawing of the battle view's or the front end's that depends on nothing but its place and their art (read once
// for the run): a popup window's frame, the dialogue box. Each frame draws several (the upper screen's overview window
// alone is 720 cells), so the pixels one writes are kept and copied on later frames instead of being decoded again.
// They are taken by drawing it twice, on a screen all 0 and on one all 0xFFFFFFFF: a pixel equal on both was written
// with that colour, one left at each background was not written. A drawing that blends with what lies below or fails
// is not kept (it is drawn each frame as before).
struct DrawKeptKey {
    uint32_t kind;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    bool operator==(const DrawKeptKey&) const = default;
};

// A run of written pixels of a kept drawing: where it starts on the screen, its length and its first pixel in
// DrawKept::pixels.
struct DrawKeptRun {
    uint32_t at;
    uint32_t length;
    uint32_t first;
};

struct DrawKept {
    bool used;
    DrawKeptKey key;
    bool keepable;
    // The written pixels, run by run along the rows.
    std::vector<DrawKeptRun> runs;
    std::vector<uint32_t> pixels;
};

constexpr uint32_t kKeptWindow = 0;
constexpr uint32_t kKeptDialogue = 1;
constexpr uint32_t kKeptSlots = 8;
constexpr uint32_t kUnwritten = 0xFFFFFFFFu;

struct DesignArtFiles {
    bool loaded;
    bool wall_loaded;
    uint8_t toolbar[kDesignToolbarBytes];
    uint8_t palette[kDesignObjectPaletteBytes];
    uint8_t army_buttons[kDesignArmyButtonBytes];
    uint8_t labels[kDesignLabelBytes];
    uint8_t label_cells[kDesignLabelCellBytes];
    uint8_t cards[kDesignCardBytes];
    uint8_t card_cells[kDesignCardCellBytes];
    uint8_t wall_tiles[kDesignWallTileBytes];
    uint8_t wall_map[kDesignWallMapBytes];
    uint8_t wall_palette[kDesignWallPaletteBytes];
    bool help_tried;
    bool help_loaded;
    uint8_t help_tiles[kDesignHelpIconBytes];
    uint8_t help_cells[kDesignHelpIconCellBytes];
    bool terrain_loaded;
    uint8_t terrain_tiles[kDesignTerrainTileBytes];
    uint8_t terrain_palette[kDesignTerrainPaletteBytes];
    bool name_tried;
    bool name_loaded;
    uint8_t name_map[kDesignNameMapBytes];
    uint8_t name_buttons[kDesignNameButtonBytes];
    uint8_t name_button_cells[kDesignNameButtonCellBytes];
    uint8_t name_button_palette[kDesignNameButtonPaletteBytes];
    uint8_t name_caret[kDesignNameCaretBytes];
    uint8_t name_caret_cells[kDesignNameCaretCellBytes];
    uint8_t name_caret_palette[kDesignNameCaretPaletteBytes];
};

// The Design Room drawing's state (one record; every field is the drawing's own).
struct DesignDrawState {
    DesignArtFiles art;
    // The toolbar's buttons as they slide in (4096ths of a pixel), and the toolbar time they belong to.
    int32_t slide[8];
    uint32_t slide_frame = UINT32_MAX; // none yet
    bool slide_ready = false;
    // A screen-sized layer of the upper wallpaper and the turning cards, allocated on the room's first use of it.
    std::vector<uint32_t> layer;
    // The kept drawings (replaced in turn once all are used), the next to replace, and the hooks they were drawn
    // with.
    DrawKept kept[kKeptSlots];
    uint32_t kept_next = 0;
    DesignHooks kept_hooks {};
    // The two screens a drawing is taken on (allocated when the room first takes one, not in every run of the
    // program).
    std::vector<uint32_t> kept_clear;
    std::vector<uint32_t> kept_set;
    // The whole wallpaper: 1 once drawn, -1 when a screen of it failed (then each frame draws its own screen as
    // before), 0 before the first try; and its pixels, allocated when it is first drawn.
    int32_t wall_state = 0;
    std::vector<uint32_t> wall_whole;
    // The upper screen under the overview as it was right after its window was drawn (the shadows' colours).
    std::vector<uint32_t> overview_background;
};

DesignDrawState draw_state;

std::vector<uint32_t>& layer()
{
    if (draw_state.layer.empty())
        draw_state.layer.resize(kDrawPixels);
    return draw_state.layer;
}

uint32_t draw_now()
{
    return design_hooks().port_front_frame();
}

// Reads a ROM file whole; false when it is missing, empty or too large.
bool draw_read(const char* path, std::vector<uint8_t>* bytes)
{
    std::FILE* file = platform::open_file(port_files_root() + "/" + path, "rb");
    if (file == nullptr)
        return false;
    bytes->clear();
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof(chunk), file);
        bytes->insert(bytes->end(), chunk, chunk + got);
        if (bytes->size() > kDrawFileLimit) {
            ok = false;
            break;
        }
        if (got < sizeof(chunk)) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok && !bytes->empty();
}

bool draw_load_raw(const char* path, uint8_t* destination, uint32_t size)
{
    std::vector<uint8_t> bytes;
    if (!draw_read(path, &bytes) || bytes.size() != size)
        return false;
    std::memcpy(destination, bytes.data(), size);
    return true;
}

bool draw_load_lz77(const char* path, uint8_t* destination, uint32_t size)
{
    std::vector<uint8_t> bytes;
    if (!draw_read(path, &bytes))
        return false;
    std::vector<uint8_t> decoded(size);
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(bytes.data(), bytes.size(), decoded.data(), size, &written, &consumed) != 0 || written != size)
        return false;
    std::memcpy(destination, decoded.data(), size);
    return true;
}

// An art group read on the first draw: kept for the run when it loaded (`ok`), else its failure line is logged.
bool draw_art_kept(bool ok, bool* loaded, const char* failure)
{
    if (!ok)
        port_diagnostic("%s", failure);
    *loaded = ok;
    return ok;
}

bool draw_interface_art()
{
    if (draw_state.art.loaded)
        return true;
    const bool ok = draw_load_raw("mapedit/001", draw_state.art.palette, kDesignObjectPaletteBytes)
        && draw_load_lz77("mapedit/002", draw_state.art.army_buttons, kDesignArmyButtonBytes)
        && draw_load_lz77("mapedit/004", draw_state.art.labels, kDesignLabelBytes)
        && draw_load_raw("mapedit/005", draw_state.art.label_cells, kDesignLabelCellBytes)
        && draw_load_lz77("mapedit/009", draw_state.art.cards, kDesignCardBytes)
        && draw_load_raw("mapedit/00a", draw_state.art.card_cells, kDesignCardCellBytes)
        && draw_load_lz77("mapedit/000", draw_state.art.toolbar, kDesignToolbarBytes);
    return draw_art_kept(ok, &draw_state.art.loaded, "Design Room: failed to load interface graphics");
}

bool draw_wall_art()
{
    if (draw_state.art.wall_loaded)
        return true;
    draw_state.art.wall_loaded = draw_load_lz77("mapedit/006", draw_state.art.wall_tiles, kDesignWallTileBytes)
        && draw_load_lz77("mapedit/007", draw_state.art.wall_map, kDesignWallMapBytes)
        && draw_load_raw("mapedit/008", draw_state.art.wall_palette, kDesignWallPaletteBytes);
    return draw_state.art.wall_loaded;
}

// The help's icons, read on the first look at its second page; false when either file is missing or malformed.
bool draw_help_art()
{
    if (!draw_state.art.help_tried) {
        draw_state.art.help_tried = true;
        draw_state.art.help_loaded = draw_load_lz77("mapedit/00b", draw_state.art.help_tiles, kDesignHelpIconBytes)
            && draw_load_raw("mapedit/00c", draw_state.art.help_cells, kDesignHelpIconCellBytes);
    }
    return draw_state.art.help_loaded;
}

// A file named by the prepared land data ("/bmap/..."): its path in the ROM tree, empty when the name is.
std::string draw_land_file(const char (&name)[kLandNameSize])
{
    const std::string path(name, strnlen(name, kLandNameSize));
    return path.empty() || path[0] != '/' ? path : path.substr(1);
}

// The terrain tiles and palette of land 0 and the cell table, read on the first draw.
bool draw_terrain_art()
{
    if (draw_state.art.terrain_loaded)
        return true;
    const std::string tiles = draw_land_file(battle_art.land_tiles[0]);
    const std::string palette = draw_land_file(battle_art.land_bg_pal[0]);
    const bool ok = !tiles.empty() && !palette.empty()
        && draw_load_lz77(tiles.c_str(), draw_state.art.terrain_tiles, kDesignTerrainTileBytes)
        && draw_load_raw(palette.c_str(), draw_state.art.terrain_palette, kDesignTerrainPaletteBytes)
        && design_read_tile_codes();
    return draw_art_kept(ok, &draw_state.art.terrain_loaded, "Design Room: failed to load terrain graphics");
}

// The name entry's art, read on its first opening; false when any file is missing or malformed.
bool draw_name_art()
{
    if (!draw_state.art.name_tried) {
        draw_state.art.name_tried = true;
        draw_state.art.name_loaded = draw_load_lz77("quillsen/055", draw_state.art.name_map, kDesignNameMapBytes)
            && draw_load_lz77("quillsen/059", draw_state.art.name_buttons, kDesignNameButtonBytes)
            && draw_load_raw("quillsen/05a", draw_state.art.name_button_cells, kDesignNameButtonCellBytes)
            && draw_load_raw("quillsen/05b", draw_state.art.name_button_palette, kDesignNameButtonPaletteBytes)
            && draw_load_lz77("quillsen/056", draw_state.art.name_caret, kDesignNameCaretBytes)
            && draw_load_raw("quillsen/057", draw_state.art.name_caret_cells, kDesignNameCaretCellBytes)
            && draw_load_raw("quillsen/058", draw_state.art.name_caret_palette, kDesignNameCaretPaletteBytes);
    }
    return draw_state.art.name_loaded;
}

// A BGR555 colour of a palette as the front end's blits widen it (c x 255 / 31).
uint32_t draw_colour(const uint8_t* palette, uint32_t index)
{
    return bgr555_scaled(bgr555_entry(palette, index));
}

// The 16 colours of a palette row, widened once for a whole picture.
void draw_colours(const uint8_t* palette, uint32_t colours[16])
{
    for (uint32_t index = 0; index < 16; ++index)
        colours[index] = draw_colour(palette, index);
}

void draw_put(uint32_t* pixels, int32_t x, int32_t y, uint32_t colour)
{
    if (x >= 0 && x < kDrawWidth && y >= 0 && y < kDrawHeight)
        pixels[y * kDrawWidth + x] = colour;
}

void draw_fill(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    const int32_t left = std::max(x, 0);
    const int32_t right = std::min(x + width, kDrawWidth);
    for (int32_t row = std::max(y, 0); row < y + height && row < kDrawHeight; ++row)
        if (left < right)
            std::fill(pixels + row * kDrawWidth + left, pixels + row * kDrawWidth + right, colour);
}

// Darkens every pixel to `numerator` / 16 of its brightness.
void draw_darken(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t numerator)
{
    for (int32_t row = y < 0 ? 0 : y; row < y + height && row < kDrawHeight; ++row)
        for (int32_t column = x < 0 ? 0 : x; column < x + width && column < kDrawWidth; ++column) {
            uint32_t& p = pixels[row * kDrawWidth + column];
            const uint32_t r = ((p >> 16) & 255u) * numerator / 16u;
            const uint32_t g = ((p >> 8) & 255u) * numerator / 16u;
            const uint32_t b = (p & 255u) * numerator / 16u;
            p = 0xFF000000u | r << 16 | g << 8 | b;
        }
}

// A 32 x 32 picture of 4-bit tiles (16 tiles, row by row) with palette 0 of the object palette.
void draw_picture(uint32_t* pixels, const uint8_t* tiles, int32_t x, int32_t y)
{
    uint32_t colours[16];
    draw_colours(draw_state.art.palette, colours);
    for (int32_t row = 0; row < 32; ++row)
        for (int32_t column = 0; column < 32; ++column) {
            const int32_t tile = (row / 8) * 4 + column / 8;
            const uint8_t value = cell4_pixel(tiles + tile * 32, column % 8, row % 8);
            if (value != 0)
                draw_put(pixels, x + column, y + row, colours[value]);
        }
}

// --- Shared battle art: small digits, pictures and icons ------------------------------------------------------------

// The sizes of the corner art's pictures (8 tiles each): a terrain picture stands 16 x 32, a unit's picture and a
// terrain's icon lie 32 x 16.
constexpr int32_t kTallWidth = 16;
constexpr int32_t kTallHeight = 32;
constexpr int32_t kWideWidth = 32;
constexpr int32_t kWideHeight = 16;
// Small digits: tile n of the small font is digit n; each earlier digit stands 7 pixels left of the next.
constexpr int32_t kSmallDigitStep = 7;
// A count of 0 is shown as a shadow: its picture's pixels take the background's colour at 7/8 of its brightness.
constexpr uint32_t kShadowEighths = 7;
// Factory icons of the popup texts: code 9 followed by a number 128..163 names entry number - 128 of the battle
// menus' icon index table; the text goes on 16 pixels further.
constexpr uint8_t kTextIconCode = 9;
constexpr uint8_t kTextIconFirst = 128;
constexpr uint8_t kTextIconLast = 163;
constexpr int32_t kTextIconAdvance = 16;
// Code 24 of a popup text shows as a space; a popup text shows at most 63 characters.
constexpr uint8_t kTextSpaceCode = 24;
constexpr uint32_t kPopupTextMost = 63;
// The army icons of the factory icon set: icon 74 + army.
constexpr int32_t kArmyIconBase = 74;

// The 16 colours of a palette of BGR555 words.
void draw_word_colours(const uint16_t* palette, uint32_t colours[16])
{
    for (uint32_t index = 0; index < 16; ++index)
        colours[index] = bgr555_scaled(palette[index]);
}

// A picture of `width` x `height` pixels of 4-bit tiles laid row by row (width / 8 tiles a row) at (x, y), colour 0
// transparent.
void draw_tiles(uint32_t* pixels, const uint8_t* tiles, int32_t width, int32_t height, const uint32_t colours[16],
    int32_t x, int32_t y)
{
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const int32_t tile = (row / 8) * (width / 8) + column / 8;
            const uint32_t value = cell4_pixel(tiles + tile * 32, column % 8, row % 8);
            if (value != 0)
                draw_put(pixels, x + column, y + row, colours[value]);
        }
}

// n in small digits: the last digit at x, each earlier one 7 pixels to the left.
void draw_small_number(uint32_t* pixels, int32_t x, int32_t y, uint32_t n)
{
    uint32_t colours[16];
    draw_colours(art_data_02138c68_u8, colours);
    do {
        draw_tiles(pixels, battle_art.info_small_font + (n % 10) * 32, 8, 8, colours, x, y);
        x -= kSmallDigitStep;
        n /= 10;
    } while (n != 0);
}

// A terrain kind's 16 x 32 picture: an HQ's from the army pictures of its army (the variant of the owner's parity),
// any other kind's from the terrain pictures; in the kind's palette for that army (owned properties in the army's
// colours). False, with nothing to draw, for a kind or palette the art does not have.
struct DrawArt {
    const uint8_t* tiles;
    uint32_t colours[16];
};

bool draw_terrain_art_of(uint32_t kind, uint32_t owner, uint32_t army, DrawArt* art)
{
    const uint16_t* palette = NativeCorner_Terrain_GetPalette(kind, army <= kArmyCount ? army : 0);
    if (palette == nullptr)
        return false;
    art->tiles = corner_data_state.corner_terrain_tiles[kind];
    if (kind == kKindHq && army >= 1 && army <= kArmyCount && owner >= 1)
        art->tiles = corner_data_state.corner_army_tiles[2 * (army - 1) + ((owner - 1) & 1u)];
    draw_word_colours(palette, art->colours);
    return true;
}

// The terrain kind's picture (see draw_terrain_art_of) at (x, y).
void draw_terrain_art(uint32_t* pixels, uint32_t kind, uint32_t owner, uint32_t army, int32_t x, int32_t y)
{
    DrawArt art {};
    if (draw_terrain_art_of(kind, owner, army, &art))
        draw_tiles(pixels, art.tiles, kTallWidth, kTallHeight, art.colours, x, y);
}

// A 32 x 16 picture of the corner art's name plates (a unit's picture, a terrain's icon) in their palette.
void draw_plate(uint32_t* pixels, const uint8_t* tiles, int32_t x, int32_t y)
{
    if (tiles == nullptr)
        return;
    uint32_t colours[16];
    draw_word_colours(corner_data_state.corner_label_palette, colours);
    draw_tiles(pixels, tiles, kWideWidth, kWideHeight, colours, x, y);
}

void draw_unit_picture(uint32_t* pixels, uint32_t type, int32_t x, int32_t y)
{
    draw_plate(pixels, NativeCorner_UnitType_GetPictureTiles(type), x, y);
}

void draw_terrain_icon(uint32_t* pixels, uint32_t kind, int32_t x, int32_t y)
{
    draw_plate(pixels, NativeCorner_Terrain_GetIconTiles(kind), x, y);
}

// A unit type's 16 x 16 map icon in the colours of `army`, facing as player `player`'s units do (1..4); nothing for
// an army outside 1..5.
void draw_unit_icon(uint32_t* pixels, uint32_t type, uint32_t player, uint32_t army, int32_t x, int32_t y)
{
    if (type != 0 && army >= 1 && army <= kArmyCount)
        design_hooks().menu_unit_icon(pixels, player, type, x, y, army - 1);
}

// --- Kept drawings --------------------------------------------------------------------------------------------------

void draw_forget_kept()
{
    for (DrawKept& kept : draw_state.kept)
        kept.used = false;
    draw_state.kept_next = 0;
}

// Takes a drawing (`draw` on a screen, false when it failed) into `kept`.
template <typename Draw> void draw_take(DrawKept& kept, const Draw& draw)
{
    draw_state.kept_clear.assign(kDrawPixels, 0u);
    draw_state.kept_set.assign(kDrawPixels, kUnwritten);
    kept.keepable = draw(draw_state.kept_clear.data()) && draw(draw_state.kept_set.data());
    kept.runs.clear();
    kept.pixels.clear();
    for (uint32_t i = 0; i < kDrawPixels && kept.keepable; ++i) {
        const uint32_t clear = draw_state.kept_clear[i];
        const uint32_t set = draw_state.kept_set[i];
        if (clear == 0 && set == kUnwritten)
            continue;
        if (clear != set) {
            kept.keepable = false;
            break;
        }
        DrawKeptRun* last = kept.runs.empty() ? nullptr : &kept.runs.back();
        if (last != nullptr && last->at + last->length == i && i % kDrawWidth != 0)
            ++last->length;
        else
            kept.runs.push_back(DrawKeptRun { i, 1, static_cast<uint32_t>(kept.pixels.size()) });
        kept.pixels.push_back(clear);
    }
}

// Whether the kept drawings were taken with the hooks bound now.
bool draw_kept_hooks_current()
{
    const DesignHooks& hooks = design_hooks();
    return hooks.popup_frame_cell == draw_state.kept_hooks.popup_frame_cell
        && hooks.port_front_draw_dialogue_frame == draw_state.kept_hooks.port_front_draw_dialogue_frame
        && hooks.port_front_draw_dialogue_portrait == draw_state.kept_hooks.port_front_draw_dialogue_portrait;
}

// The kept drawing named by `key`; nullptr when none is kept.
DrawKept* draw_find_kept(const DrawKeptKey& key)
{
    DrawKept* kept = std::find_if(std::begin(draw_state.kept), std::end(draw_state.kept),
        [&](const DrawKept& k) { return k.used && k.key == key; });
    return kept == std::end(draw_state.kept) ? nullptr : kept;
}

// Whether the kept drawing named by `key`, as it is drawn now, writes every pixel of the rows from `row` down.
bool draw_kept_covers(const DrawKeptKey& key, int32_t row)
{
    const DrawKept* kept = draw_kept_hooks_current() ? draw_find_kept(key) : nullptr;
    if (kept == nullptr || !kept->keepable)
        return false;
    const auto first = static_cast<uint32_t>(row) * kDrawWidth;
    uint32_t covered = 0;
    for (const DrawKeptRun& run : kept->runs)
        covered += run.at >= first ? run.length : 0;
    return covered == kDrawPixels - first;
}

// Draws `draw` (the drawing named by `key`) on the screen from its kept pixels, taking them first when not yet kept.
template <typename Draw> void draw_keeping(uint32_t* pixels, const DrawKeptKey& key, const Draw& draw)
{
    if (!draw_kept_hooks_current()) {
        draw_forget_kept();
        draw_state.kept_hooks = design_hooks();
    }
    DrawKept* kept = draw_find_kept(key);
    if (kept == nullptr) {
        kept = &draw_state.kept[draw_state.kept_next];
        draw_state.kept_next = (draw_state.kept_next + 1) % kKeptSlots;
        kept->used = true;
        kept->key = key;
        draw_take(*kept, draw);
    }
    if (!kept->keepable) {
        draw(pixels);
        return;
    }
    for (const DrawKeptRun& run : kept->runs)
        std::copy_n(kept->pixels.data() + run.first, run.length, pixels + run.at);
}

// The popup window's cells, drawn one by one.
void draw_window_cells(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    DesignHooks& hooks = design_hooks();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const bool top = row == 0;
            const bool bottom = row == height - 1;
            const bool left = column == 0;
            const bool right = column == width - 1;
            uint32_t cell = kCellFill;
            if (top)
                cell = left ? kCellTopLeft : (right ? kCellTopRight : kCellTop);
            else if (bottom)
                cell = left ? kCellBottomLeft : (right ? kCellBottomRight : kCellBottom);
            else if (left)
                cell = kCellLeft;
            else if (right)
                cell = kCellRight;
            hooks.popup_frame_cell(pixels, cell, x + 8 * column, y + 8 * row);
        }
}

// A framed window of w x h 8-pixel cells at (x, y) from the popup frame cells.
void draw_window(uint32_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (design_hooks().popup_load() == 0)
        return;
    draw_keeping(pixels, DrawKeptKey { kKeptWindow, x, y, width, height }, [&](uint32_t* screen) {
        draw_window_cells(screen, x, y, width, height);
        return true;
    });
}

void draw_string(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    if (text != nullptr && text[0] != '\0')
        design_hooks().port_ui_text(pixels, x, y, text, colour);
}

// A text cut to its longest beginning that is at most `width` pixels wide.
void draw_string_within(uint32_t* pixels, int32_t x, int32_t y, const char* text, int32_t width, uint32_t colour)
{
    if (text == nullptr)
        return;
    std::string shown(text);
    while (!shown.empty() && design_hooks().Text_GetPrintWidth(shown.c_str()) > width)
        shown.pop_back();
    draw_string(pixels, x, y, shown.c_str(), colour);
}

// Design Room text n (or ui text `id` when n is kDesignTextBase or above) over lines 16 pixels apart: codes 12, 13
// and 15 break the line, codes 9..11 skip their argument, other control codes are dropped; at most 159
// characters a line and `most` characters in all; nothing below row 183.
void draw_text_lines(uint32_t* pixels, int32_t x, int32_t y, uint32_t id, uint32_t colour, uint32_t most)
{
    const char* text = Text_Get(id);
    if (text == nullptr)
        return;
    std::string line;
    uint32_t shown = 0;
    const auto flush = [&] {
        if (y < 184)
            draw_string(pixels, x, y, line.c_str(), colour);
        line.clear();
        y += 16;
    };
    for (uint32_t i = 0; text[i] != '\0' && shown < most; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == 12 || c == 13 || c == 15) {
            flush();
        } else if (c >= 9 && c <= 11) {
            if (text[i + 1] == '\0')
                break;
            ++i;
        } else if (c >= 32 && line.size() < 159) {
            line.push_back(static_cast<char>(c));
            ++shown;
        }
    }
    if (!line.empty())
        flush();
}

void draw_design_text(uint32_t* pixels, int32_t x, int32_t y, uint32_t n, uint32_t colour)
{
    draw_text_lines(pixels, x, y, kDesignTextBase + n, colour, 0xFFFFFFFFu);
}

// The first line of a text (up to a control character, at most `most` characters).
std::string draw_first_line(uint32_t id, uint32_t most)
{
    const char* text = Text_Get(id);
    std::string line;
    for (uint32_t i = 0; text != nullptr && text[i] != '\0' && line.size() < most; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c < 32)
            break;
        line.push_back(static_cast<char>(c));
    }
    return line;
}

// The selection cursor's four 8 x 8 corner cells of the common controls.
constexpr uint32_t kCornerTopLeft = 8;
constexpr uint32_t kCornerTopRight = 10;
constexpr uint32_t kCornerBottomLeft = 12;
constexpr uint32_t kCornerBottomRight = 14;
// The lists' back tab: control cells 56..63, four across and two down, at (112, 0).
constexpr uint32_t kBackTabFirst = 56;
constexpr uint32_t kBackTabCells = 8;
constexpr int32_t kBackTabX = 112;
// How far the corner cells stand outside the rectangle they frame.
constexpr int32_t kCornerOutside = 4;

// Four corners around a rectangle, 4 pixels outside it, whatever its width and height.
void draw_popup_cursor(uint32_t* pixels, const DesignRect& r)
{
    const int32_t left = r.x - kCornerOutside;
    const int32_t top = r.y - kCornerOutside;
    const int32_t right = r.x + r.width - kCornerOutside;
    const int32_t bottom = r.y + r.height - kCornerOutside;
    design_hooks().popup_control_cell(pixels, kCornerTopLeft, left, top);
    design_hooks().popup_control_cell(pixels, kCornerTopRight, right, top);
    design_hooks().popup_control_cell(pixels, kCornerBottomLeft, left, bottom);
    design_hooks().popup_control_cell(pixels, kCornerBottomRight, right, bottom);
}

// The dialogue frame at rest, with or without the guide's face, as it is kept.
DrawKeptKey draw_dialogue_key(bool face)
{
    return DrawKeptKey { kKeptDialogue, 0, kDialogueY, face ? 1 : 0, 0 };
}

// The dialogue frame at row 144 (sliding by `offset` pixels), with the guide's face when asked; kept once it has come
// to rest.
void draw_dialogue_box(uint32_t* pixels, int32_t offset, bool face)
{
    const auto draw = [&](uint32_t* screen) {
        const bool framed = design_hooks().port_front_draw_dialogue_frame(screen, kDialogueY + offset) == 0;
        const bool faced = !face
            || design_hooks().port_front_draw_dialogue_portrait(screen, kGuideFace, kDialogueY + offset, 0) == 0;
        return framed && faced;
    };
    if (offset != 0) {
        draw(pixels);
        return;
    }
    draw_keeping(pixels, draw_dialogue_key(face), draw);
}

int32_t draw_box_offset(uint32_t start, uint32_t now)
{
    const uint32_t age = now >= start ? now - start : 0;
    return age >= kBoxSlideFrames ? 0 : static_cast<int32_t>(4 * (kBoxSlideFrames - age));
}

void draw_more_cursor(uint32_t* pixels, int32_t x, int32_t y, uint32_t now)
{
    if (now % kCursorCycle >= kMoreCursorFrames)
        return;
    draw_fill(pixels, x, y, 6, 4, kInkDark);
    draw_fill(pixels, x + 1, y + 4, 4, 1, kInkDark);
    draw_fill(pixels, x + 2, y + 5, 2, 1, kInkDark);
}

// The guide's one-line message box: the text typed from start + 12 at one character every 2 frames.
void draw_guide_message(uint32_t* pixels, uint32_t id, uint32_t start, uint32_t cursor_delay)
{
    const uint32_t now = draw_now();
    const int32_t offset = draw_box_offset(start, now);
    draw_dialogue_box(pixels, offset, true);
    const std::string line = draw_first_line(id, 63);
    uint32_t shown = 0;
    if (now >= start + kTypingDelay)
        shown = (now - start - kTypingDelay) / 2;
    if (shown > line.size())
        shown = static_cast<uint32_t>(line.size());
    draw_string(pixels, 56, 152 + offset, line.substr(0, shown).c_str(), kDesignGuideInk);
    if (now >= start + cursor_delay) {
        int32_t x = (design_hooks().Text_GetPrintWidth(line.c_str()) / 8) * 8 + 64;
        draw_more_cursor(pixels, x > 248 ? 248 : x, 160 + offset, now);
    }
}

// --- Terrain pictures ----------------------------------------------------------------------------------------------

// The cell code a terrain byte is drawn with: roads, seas and woods their plain codes, other terrain its lowest code
// (kDesignTileCodeCount when it has none).
uint32_t draw_terrain_code(uint8_t terrain)
{
    const uint32_t kind = attribute_kind(terrain);
    return kind == 5 ? 97u : (kind == 7 ? 42u : (kind == 4 ? 135u : design_lowest_code(terrain)));
}

// --- Miniatures -----------------------------------------------------------------------------------------------------

// The terrain byte, unit byte and army of cell i of the map being edited (or of a record).
struct DrawCell {
    uint8_t terrain;
    uint8_t unit;
};

DrawCell draw_record_cell(const uint8_t* record, uint32_t cell)
{
    return DrawCell { design_code_terrain(design_record_code(record, cell)), record[kDesignRecordUnits + cell] };
}

DrawCell draw_own_cell(uint32_t cell)
{
    return DrawCell { design_terrain[design_room.design_tiles[cell] % kDesignBrushCount],
        design_room.design_roster[cell] };
}

// The army of owner or player slot p (1-based) on a record (the record's army for a used player, else p).
uint32_t draw_record_army(const uint8_t* record, uint32_t player)
{
    if (record == nullptr)
        return player;
    return player >= 1 && player <= record[kDesignRecordPlayers] ? record[kDesignRecordArmies + player - 1] : player;
}

// Pixels across (and down) a miniature's cell.
constexpr int32_t kMiniCellPixels = kMapPreviewCellPixels;

// A miniature of a record or (record null) of the own map, 4 x 4 pixels a cell, centred at (cx, cy): the cells'
// preview tiles (owned cells in their army's), then the units' marks in their army's colours.
void draw_miniature(uint32_t* pixels, const uint8_t* record, int32_t cx, int32_t cy)
{
    const uint32_t width = record != nullptr ? record[kDesignRecordWidth] : kDesignOwnWidth;
    const uint32_t height = record != nullptr ? record[kDesignRecordHeight] : kDesignOwnHeight;
    if (width * height > kDesignRecordMaxCells || width == 0 || height == 0)
        return;
    const int32_t left = cx - static_cast<int32_t>(width) * kMiniCellPixels / 2;
    const int32_t top = cy - static_cast<int32_t>(height) * kMiniCellPixels / 2;
    const auto cell_at
        = [&](uint32_t cell) { return record != nullptr ? draw_record_cell(record, cell) : draw_own_cell(cell); };
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const DrawCell cell = cell_at(y * width + x);
            const uint32_t owner = cell.terrain >> 5;
            const uint32_t army = owner == 0 ? 0 : draw_record_army(record, owner);
            const uint32_t above = y == 0 ? 0 : cell_at((y - 1) * width + x).terrain;
            const int32_t px = left + kMiniCellPixels * static_cast<int32_t>(x);
            const int32_t py = top + kMiniCellPixels * static_cast<int32_t>(y);
            map_preview_draw_cell(pixels, px, py, map_preview_tile(cell.terrain, army, above, kMapPreviewListUnowned));
            if ((cell.unit & 63u) != 0)
                map_preview_draw_unit(pixels, px, py,
                    record != nullptr ? draw_record_army(record, (cell.unit >> 6) + 1u) : ((cell.unit >> 6) & 1u) + 1u);
        }
}

// --- Upper screen ---------------------------------------------------------------------------------------------------

// The wallpaper wraps around its map's 256 rows, so the whole map is drawn once (as two screens, scrolled by 0 and by
// 64 rows) and each frame copies the rows its scroll shows (DesignDrawState::wall_state, wall_whole).
constexpr int32_t kWallRows = 256;

// The wallpaper's screen at `scroll` on the layer; false when it could not be drawn.
bool draw_wall_layer(int32_t scroll)
{
    return port_text_bg(draw_state.art.wall_tiles, kDesignWallTileBytes, draw_state.art.wall_map, kDesignWallMapBytes,
               draw_state.art.wall_palette, kDesignWallPaletteBytes, 4, 32, 32, 0, scroll, layer().data())
        == 0;
}

// Rows [first, first + count) of the layer on the wallpaper's backdrop (palette colour 0) into `out`.
void draw_wall_compose(uint32_t* out, int32_t first, int32_t count)
{
    const uint32_t backdrop = bgr555_repeated(bgr555_entry(draw_state.art.wall_palette, 0));
    const uint32_t* wall = layer().data() + first * kDrawWidth;
    for (int32_t i = 0; i < count * kDrawWidth; ++i)
        out[i] = wall[i] != 0 ? wall[i] : backdrop;
}

int draw_upper_wallpaper(uint32_t* pixels)
{
    if (!draw_wall_art()) {
        std::fill_n(pixels, kDrawPixels, kDesignUpperFill);
        port_diagnostic("Design Room: failed to draw upper background");
        return -1;
    }
    if (draw_state.wall_state == 0) {
        constexpr int32_t kLower = kWallRows - kDrawHeight;
        draw_state.wall_whole.resize(static_cast<size_t>(kDrawWidth) * kWallRows);
        bool drawn = draw_wall_layer(0);
        if (drawn)
            draw_wall_compose(draw_state.wall_whole.data(), 0, kDrawHeight);
        drawn = drawn && draw_wall_layer(kLower);
        if (drawn)
            draw_wall_compose(draw_state.wall_whole.data() + kDrawHeight * kDrawWidth, kDrawHeight - kLower, kLower);
        draw_state.wall_state = drawn ? 1 : -1;
    }
    const uint32_t age = draw_now() - design_guide.design_open_frame;
    const auto scroll = static_cast<int32_t>((age / 2) % 256);
    if (draw_state.wall_state > 0) {
        // The rows down to the map's last one, then those from its first.
        const int32_t top = std::min(kWallRows - scroll, kDrawHeight);
        std::copy_n(
            draw_state.wall_whole.begin() + static_cast<ptrdiff_t>(scroll) * kDrawWidth, top * kDrawWidth, pixels);
        std::copy_n(draw_state.wall_whole.begin(), (kDrawHeight - top) * kDrawWidth, pixels + top * kDrawWidth);
        return 0;
    }
    if (!draw_wall_layer(scroll)) {
        std::fill_n(pixels, kDrawPixels, kDesignUpperFill);
        port_diagnostic("Design Room: failed to draw upper background");
        return -1;
    }
    draw_wall_compose(pixels, 0, kDrawHeight);
    return 0;
}

// The slot the upper screen previews in the record kinds, or -1.
int32_t draw_preview_slot()
{
    if (design_room.design_retail == kDesignKindOwn)
        return -1;
    const uint32_t panel = design_room.design_panel;
    uint32_t slot = kDesignRecordSlots;
    if (panel == kDesignPanelLoad || panel == kDesignPanelSave)
        slot = design_guide.design_panel_selection;
    else if (panel == kDesignPanelConfirm
        && (design_guide.design_confirm_action == kConfirmLoad || design_guide.design_confirm_action == kConfirmSave))
        slot = design_guide.design_confirm_target;
    return slot < kDesignRecordSlots ? static_cast<int32_t>(slot) : -1;
}

std::string draw_record_name(const uint8_t* record)
{
    std::string name;
    for (uint32_t i = 0; i < kDesignRecordNameSize && record[kDesignRecordName + i] != 0; ++i) {
        const uint8_t c = record[kDesignRecordName + i];
        name.push_back(c >= 32 && c <= 126 ? static_cast<char>(c) : '?');
    }
    return name;
}

void draw_slot_preview(uint32_t* pixels, uint32_t slot)
{
    draw_window(pixels, 32, 16, 24, 22);
    char line[64];
    std::snprintf(line, sizeof(line), "Design Map %u", slot + 1);
    draw_string(pixels, 56, 32, line, kInkDark);
    if (design_slots.valid[slot] == 0) {
        draw_string(pixels, 64, 92, design_slots.present[slot] != 0 ? "Unreadable map" : "No data", kInkDark);
        return;
    }
    const uint8_t* record = design_slots.records[slot];
    const std::string name = draw_record_name(record);
    draw_string(pixels, 56, 48, name.empty() ? "Unnamed map" : name.c_str(), kInkDark);
    draw_miniature(pixels, record, 128, 106);
    std::snprintf(line, sizeof(line), "%u x %u   %u players", record[kDesignRecordWidth], record[kDesignRecordHeight],
        record[kDesignRecordPlayers]);
    draw_string(pixels, 56, 150, line, kInkDark);
}

// The overview's places: a row of property pictures per owner (owner 0 first), 25 pixels apart from y 8, the six
// kinds 19 pixels apart from x 145, each count's last small digit at the picture's lower right; the pictures of
// kinds 16 and 17 with their counts in the row after the fifth owner's; the players' army icons with their unit
// counts below the miniature; the numbers of what is still allowed and the cursor's place; the chosen unit's and
// terrain's pictures beside the cards.
constexpr uint32_t kOverviewKinds[6] = { 8, 6, 14, 10, 11, 22 };
constexpr uint32_t kOverviewFreeKinds[2] = { 16, 17 };
constexpr int32_t kOverviewKindLeft = 145;
constexpr int32_t kOverviewKindStep = 19;
constexpr int32_t kOverviewRowTop = 8;
constexpr int32_t kOverviewRowStep = 25;
constexpr uint32_t kOverviewOwnerRows = 5;
constexpr int32_t kOverviewCountX = 11;
constexpr int32_t kOverviewCountY = 24;
constexpr int32_t kOverviewArmyLeft = 16;
constexpr int32_t kOverviewArmyStep = 32;
constexpr int32_t kOverviewArmyTop = 112;
constexpr int32_t kOverviewArmyCountX = 24;
constexpr int32_t kOverviewArmyCountY = 4;
constexpr int32_t kOverviewTerrainX = 88;
constexpr int32_t kOverviewTerrainY = 150;
constexpr int32_t kOverviewTerrainIconX = 104;
constexpr int32_t kOverviewTerrainIconY = 166;
constexpr uint32_t kUnitLimit = 50;
constexpr uint32_t kPropertyLimit = 60;

// The number of cells of a sprite cell bank: its first cell's offset over the two bytes of each offset.
uint32_t draw_cell_count(const uint8_t* cells, uint32_t size)
{
    if (size < 2)
        return 0;
    const uint32_t first = cells[0] | static_cast<uint32_t>(cells[1]) << 8;
    return std::min(first, size) / 2;
}

// A picture of 16 x 32 as a shadow: its opaque pixels take the colour of the same pixel of the overview's background
// (kept right after its frame was drawn) at 7/8 of its brightness.
void design_count_sprite(uint32_t* pixels, int32_t x, int32_t y, const uint8_t* tiles)
{
    const std::vector<uint32_t>& background = draw_state.overview_background;
    if (background.size() != kDrawPixels)
        return;
    for (int32_t row = 0; row < kTallHeight; ++row)
        for (int32_t column = 0; column < kTallWidth; ++column) {
            const int32_t tile = (row / 8) * (kTallWidth / 8) + column / 8;
            const int32_t px = x + column;
            const int32_t py = y + row;
            if (cell4_pixel(tiles + tile * 32, column % 8, row % 8) == 0 || px < 0 || px >= kDrawWidth || py < 0
                || py >= kDrawHeight)
                continue;
            const uint32_t below = background[py * kDrawWidth + px];
            const uint32_t r = ((below >> 16) & 255u) * kShadowEighths / 8u;
            const uint32_t g = ((below >> 8) & 255u) * kShadowEighths / 8u;
            const uint32_t b = (below & 255u) * kShadowEighths / 8u;
            pixels[py * kDrawWidth + px] = 0xFF000000u | r << 16 | g << 8 | b;
        }
}

// An item of the overview: a terrain kind's picture with its count, or its shadow when the count is 0.
void draw_counted_terrain(
    uint32_t* pixels, uint32_t kind, uint32_t owner, uint32_t army, uint32_t count, int32_t x, int32_t y)
{
    DrawArt art {};
    if (!draw_terrain_art_of(kind, owner, army, &art))
        return;
    if (count == 0)
        design_count_sprite(pixels, x, y, art.tiles);
    else
        draw_tiles(pixels, art.tiles, kTallWidth, kTallHeight, art.colours, x, y);
}

// What the overview counts on the map being edited: properties of each kind by owner, kinds 16 and 17, all
// properties, and units by player.
struct DrawCounts {
    uint32_t properties[kOverviewOwnerRows][6];
    uint32_t free_kinds[2];
    uint32_t property_total;
    uint32_t units[4];
};

DrawCounts draw_count_map(const uint8_t* record, bool own)
{
    DrawCounts counts {};
    uint32_t cells = 0;
    if (own)
        cells = kDesignOwnCells;
    else if (record != nullptr)
        cells = static_cast<uint32_t>(record[kDesignRecordWidth]) * record[kDesignRecordHeight];
    for (uint32_t cell = 0; cell < cells && cell < kDesignRecordMaxCells; ++cell) {
        const DrawCell c = own ? draw_own_cell(cell) : draw_record_cell(record, cell);
        const uint32_t kind = attribute_kind(c.terrain);
        const uint32_t owner = c.terrain >> 5;
        for (uint32_t k = 0; k < 6; ++k)
            if (kOverviewKinds[k] == kind && owner < kOverviewOwnerRows)
                ++counts.properties[owner][k];
        // What is still allowed counts every property, kinds 16 and 17 and any owner among them, as the limit does.
        if (Ov006_GetPropertyKind(c.terrain) != 0)
            ++counts.property_total;
        for (uint32_t k = 0; k < 2; ++k)
            counts.free_kinds[k] += kOverviewFreeKinds[k] == kind ? 1 : 0;
        if ((c.unit & 63u) != 0)
            ++counts.units[own ? (c.unit >> 6) & 1u : (c.unit >> 6) & 3u];
    }
    return counts;
}

// The chosen terrain: the terrain palette's selection while it is open, else the current brush; its kind, owner
// and army.
void draw_chosen_terrain(const uint8_t* record, bool own, uint32_t* kind, uint32_t* owner, uint32_t* army)
{
    const bool open = design_room.design_panel == kDesignPanelTerrain;
    uint32_t brush = open ? design_guide.design_panel_selection
                          : (own ? design_room.design_brush : design_room.design_retail_brush);
    brush %= kDesignBrushCount;
    if (own) {
        *kind = attribute_kind(design_terrain[brush]);
        *owner = design_terrain[brush] >> 5;
        *army = *owner;
        return;
    }
    *kind = design_retail_brushes[brush].kind;
    *owner = design_retail_brushes[brush].owned != 0 ? design_room.design_terrain_owner : 0;
    *army = *owner == 0 ? 0 : draw_record_army(record, *owner);
}

// The property counts per owner, the unit counts per player and what is still allowed.
void draw_overview(uint32_t* pixels)
{
    draw_window(pixels, 8, 0, 30, 24);
    draw_state.overview_background.assign(pixels, pixels + kDrawPixels);
    const uint8_t* record = design_room.design_retail == kDesignKindOwn ? nullptr : design_room.design_retail_map;
    const bool own = design_room.design_retail == kDesignKindOwn;
    const bool map = own || record != nullptr;
    if (map)
        draw_miniature(pixels, record, 72, 64);
    const uint32_t players = own ? 2 : (record != nullptr ? record[kDesignRecordPlayers] : 0u);
    const DrawCounts counts = draw_count_map(record, own);
    // The pictures first, then the counts, which reach into the next row's pictures. A count of 0 is shown by its
    // item's shadow alone: the shadow stands for the count, and no digit is drawn beside it.
    const uint32_t owners = std::min(players + 1, kOverviewOwnerRows);
    for (uint32_t owner = 0; owner < owners; ++owner) {
        const uint32_t army = owner == 0 ? 0 : (own ? owner : draw_record_army(record, owner));
        for (uint32_t k = 0; k < 6; ++k)
            draw_counted_terrain(pixels, kOverviewKinds[k], owner, army, counts.properties[owner][k],
                kOverviewKindLeft + kOverviewKindStep * static_cast<int32_t>(k),
                kOverviewRowTop + kOverviewRowStep * static_cast<int32_t>(owner));
    }
    const int32_t freeRow = kOverviewRowTop + kOverviewRowStep * static_cast<int32_t>(kOverviewOwnerRows);
    for (uint32_t k = 0; k < 2; ++k)
        draw_counted_terrain(pixels, kOverviewFreeKinds[k], 0, 0, counts.free_kinds[k],
            kOverviewKindLeft + kOverviewKindStep * static_cast<int32_t>(k), freeRow);
    for (uint32_t owner = 0; owner < owners; ++owner)
        for (uint32_t k = 0; k < 6; ++k)
            if (counts.properties[owner][k] != 0)
                draw_small_number(pixels,
                    kOverviewKindLeft + kOverviewKindStep * static_cast<int32_t>(k) + kOverviewCountX,
                    kOverviewRowTop + kOverviewRowStep * static_cast<int32_t>(owner) + kOverviewCountY,
                    counts.properties[owner][k]);
    for (uint32_t k = 0; k < 2; ++k)
        if (counts.free_kinds[k] != 0)
            draw_small_number(pixels, kOverviewKindLeft + kOverviewKindStep * static_cast<int32_t>(k) + kOverviewCountX,
                freeRow + kOverviewCountY, counts.free_kinds[k]);
    // Each player's army icon and unit count.
    for (uint32_t player = 1; player <= players && player <= 4; ++player) {
        const uint32_t army = own ? player : draw_record_army(record, player);
        const int32_t x = kOverviewArmyLeft + kOverviewArmyStep * static_cast<int32_t>(player - 1);
        if (army >= 1 && army <= kArmyCount)
            design_hooks().port_front_icon(pixels, kArmyIconBase + static_cast<int32_t>(army), x, kOverviewArmyTop);
        draw_small_number(
            pixels, x + kOverviewArmyCountX, kOverviewArmyTop + kOverviewArmyCountY, counts.units[player - 1]);
    }
    // The labels: the ready label (cell 0) when the map may be played, the others where their cells place them.
    if (map && design_play_error() == nullptr)
        design_cell(pixels, draw_state.art.label_cells, kDesignLabelCellBytes, 0, draw_state.art.labels,
            kDesignLabelBytes, draw_state.art.palette, 18, 4);
    const uint32_t labels = draw_cell_count(draw_state.art.label_cells, kDesignLabelCellBytes);
    for (uint32_t n = 1; n < labels; ++n)
        design_cell(pixels, draw_state.art.label_cells, kDesignLabelCellBytes, n, draw_state.art.labels,
            kDesignLabelBytes, draw_state.art.palette, 0, 0);
    const uint32_t chosenArmy = design_room.design_army < 4 ? design_room.design_army : 0;
    const uint32_t usedUnits = counts.units[chosenArmy];
    draw_small_number(pixels, 58, 137, usedUnits >= kUnitLimit ? 0 : kUnitLimit - usedUnits);
    draw_small_number(
        pixels, 102, 137, counts.property_total >= kPropertyLimit ? 0 : kPropertyLimit - counts.property_total);
    design_cell(pixels, draw_state.art.card_cells, kDesignCardCellBytes, 0, draw_state.art.cards, kDesignCardBytes,
        draw_state.art.palette, 48, 166);
    design_cell(pixels, draw_state.art.card_cells, kDesignCardCellBytes, 1, draw_state.art.cards, kDesignCardBytes,
        draw_state.art.palette, 88, 166);
    // The chosen unit: its map icon in the chosen army's colours and its picture.
    const bool unitsOpen = design_room.design_panel == kDesignPanelUnits;
    const uint32_t entry = unitsOpen ? design_guide.design_panel_selection : design_room.design_unit;
    const uint32_t type = design_unit_type(entry);
    const uint32_t player = design_room.design_army + 1;
    const uint32_t unitArmy = own ? player : draw_record_army(record, player);
    draw_unit_icon(pixels, type, player, unitArmy, 40, 150);
    if (type != 0)
        draw_unit_picture(pixels, type, 32, 169);
    // The chosen terrain: its picture in its owner's army colours, and its icon.
    uint32_t kind = 0;
    uint32_t owner = 0;
    uint32_t army = 0;
    draw_chosen_terrain(record, own, &kind, &owner, &army);
    draw_terrain_art(pixels, kind, owner, army, kOverviewTerrainX, kOverviewTerrainY);
    draw_terrain_icon(pixels, kind, kOverviewTerrainIconX, kOverviewTerrainIconY);
    // The cursor's column and row, counted from 1 (0 without a map).
    draw_small_number(pixels, 18, 153, map ? static_cast<uint32_t>(design_room.design_x + 1) : 0u);
    draw_small_number(pixels, 18, 175, map ? static_cast<uint32_t>(design_room.design_y + 1) : 0u);
}

int draw_upper(uint32_t* pixels)
{
    if (!draw_interface_art() || draw_upper_wallpaper(pixels) != 0)
        return -1;
    const int32_t slot = draw_preview_slot();
    if (slot >= 0)
        draw_slot_preview(pixels, static_cast<uint32_t>(slot));
    else
        draw_overview(pixels);
    return 0;
}

// --- Lower screen ---------------------------------------------------------------------------------------------------

// The canvas: the draft, or the own map built from its brushes and refitted.
int draw_canvas(uint32_t* pixels, int32_t shown_rows)
{
    static uint16_t codes[kDesignRecordMaxCells];
    static uint8_t terrain[kDesignRecordMaxCells];
    static uint8_t units[kDesignRecordMaxCells];
    uint8_t armies[5] = { 0, 1, 2, 3, 4 };
    uint32_t width = 0;
    uint32_t height = 0;
    if (design_room.design_retail != kDesignKindOwn) {
        const uint8_t* draft = design_room.design_retail_map;
        if (draft == nullptr || draft[kDesignRecordWidth] == 0 || draft[kDesignRecordHeight] == 0)
            return 0;
        width = draft[kDesignRecordWidth];
        height = draft[kDesignRecordHeight];
        for (uint32_t cell = 0; cell < width * height && cell < kDesignRecordMaxCells; ++cell) {
            codes[cell] = design_record_code(draft, cell);
            terrain[cell] = design_code_terrain(codes[cell]);
            units[cell] = draft[kDesignRecordUnits + cell];
        }
        for (uint32_t p = 1; p <= 4; ++p)
            armies[p] = static_cast<uint8_t>(draw_record_army(draft, p));
    } else {
        width = kDesignOwnWidth;
        height = kDesignOwnHeight;
        for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell) {
            const uint8_t byte = design_terrain[design_room.design_tiles[cell] % kDesignBrushCount];
            const uint32_t code = draw_terrain_code(byte);
            codes[cell] = static_cast<uint16_t>(code < kDesignTileCodeCount ? code : 0u);
            terrain[cell] = byte;
            units[cell] = design_room.design_roster[cell];
        }
        port_design_refit_draft(codes, terrain, width, height);
        for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell)
            terrain[cell] = design_code_terrain(codes[cell]);
    }
    const int32_t eraser = design_room.design_pointer_tool == kToolEraseUnit ? 1 : 0;
    if (design_hooks().port_map_editor_draw(codes, terrain, units, static_cast<int32_t>(width),
            static_cast<int32_t>(height), armies, design_room.design_x, design_room.design_y,
            draw_now() - design_guide.design_open_frame, eraser, shown_rows, pixels)
        != 0) {
        port_diagnostic("Design Room: failed to draw lower canvas");
        return -1;
    }
    return 0;
}

// The toolbar button that shows highlighted: the tool's, or the mode's tool while the tool follows the mode.
int32_t draw_highlighted_button()
{
    const int32_t tool = design_room.design_pointer_tool;
    if (tool == kToolNone)
        return -1;
    if (tool != kToolFollowMode)
        return tool;
    const bool units = design_room.design_retail == kDesignKindOwn ? design_room.design_unit_mode != 0
                                                                   : design_room.design_retail_tool == kRetailToolUnits;
    if (design_room.design_retail != kDesignKindOwn && design_room.design_retail_tool == kRetailToolCursor)
        return -1;
    return units ? kToolPlaceUnit : kToolPaintTerrain;
}

void draw_toolbar(uint32_t* pixels)
{
    if (!draw_state.slide_ready || draw_state.slide_frame != design_screen.design_toolbar_frame) {
        for (int32_t& p : draw_state.slide)
            p = kSlideStart;
        draw_state.slide_frame = design_screen.design_toolbar_frame;
        draw_state.slide_ready = true;
    }
    const int32_t highlighted = draw_highlighted_button();
    const bool out = design_screen.design_transition == kTransitionToolbarOut;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t target = 32 * k * 4096;
        int32_t& p = draw_state.slide[k];
        if (!out && p < target) {
            p += (target - p + 65536) / 6;
            if (p > target)
                p = target;
        }
        int32_t x = p / 4096;
        if (out)
            x = 32 * k + (design_panels.design_toolbar_ease - kToolbarEaseStart) / 4096;
        const int32_t picture = k == highlighted ? k + 7 : k;
        draw_picture(pixels, draw_state.art.toolbar + 512 * picture, x, 0);
    }
}

// The status line's text: at (8, 173) within 240 pixels.
constexpr int32_t kStatusTextX = 8;
constexpr int32_t kStatusTextY = 173;
constexpr int32_t kStatusTextWidth = 240;

bool draw_status_hidden()
{
    return design_room.design_status == nullptr || design_status_is(kDesignEmptySlot)
        || design_status_is(kDesignImportedMap) || design_status_is(kDesignUnsaved);
}

void draw_status(uint32_t* pixels)
{
    if (draw_status_hidden())
        return;
    draw_window(pixels, 0, 168, 32, 3);
    draw_string_within(pixels, kStatusTextX, kStatusTextY, design_room.design_status, kStatusTextWidth, kInkDark);
}

// A popup text as it shows: a leading code 9 with a factory icon number 128..163 gives that icon (the battle menus'
// icon index table's entry number - 128), drawn before the text, which then starts 16 pixels further; code 24 shows
// as a space; codes 12, 13 and 15 end the line, codes 9..11 further on skip their argument and other control codes
// are dropped; at most 63 characters.
struct DrawPopupText {
    int32_t icon = -1; // factory icon, -1 for none
    std::string line;
};

DrawPopupText draw_popup_parse(const char* text)
{
    DrawPopupText parsed;
    if (text == nullptr)
        return parsed;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    uint32_t i = 0;
    if (bytes[0] == kTextIconCode && bytes[1] >= kTextIconFirst && bytes[1] <= kTextIconLast) {
        parsed.icon = art_data_0215875c_u8[bytes[1] - kTextIconFirst];
        i = 2;
    }
    for (; bytes[i] != 0 && parsed.line.size() < kPopupTextMost; ++i) {
        const uint8_t c = bytes[i];
        if (c == 12 || c == 13 || c == 15)
            break;
        if (c >= 9 && c <= 11) {
            if (bytes[i + 1] == 0)
                break;
            ++i;
        } else if (c == kTextSpaceCode) {
            parsed.line.push_back(' ');
        } else if (c >= 32) {
            parsed.line.push_back(static_cast<char>(c));
        }
    }
    return parsed;
}

// The width of a popup text as it shows, its icon included.
int32_t draw_popup_width(const DrawPopupText& text)
{
    return (text.icon >= 0 ? kTextIconAdvance : 0) + design_hooks().Text_GetPrintWidth(text.line.c_str());
}

void draw_popup_text(uint32_t* pixels, int32_t x, int32_t y, const DrawPopupText& text, uint32_t colour)
{
    if (text.icon >= 0) {
        design_hooks().port_front_icon(pixels, text.icon, x, y);
        x += kTextIconAdvance;
    }
    draw_string(pixels, x, y, text.line.c_str(), colour);
}

// The factory icon of the record kinds' slot rows: the one of popup code 128.
constexpr uint8_t kSlotRowIconCode = kTextIconFirst;
// The fill rows' terrain icons stand before their labels, which start this far to the right.
constexpr int32_t kFillIconAdvance = kWideWidth + 4;

// A list row's label as a popup text (the record kinds' slot rows with their factory icon).
DrawPopupText draw_list_label(uint32_t panel, uint32_t row)
{
    char text[96];
    if (panel == kDesignPanelMenu)
        return draw_popup_parse(Text_Get(kDesignTextBase + kTextMenuRows[row % 4]));
    if (panel == kDesignPanelFile)
        return draw_popup_parse(Text_Get(kDesignTextBase + kTextFileRows[row % 3]));
    if (panel == kDesignPanelFill)
        return draw_popup_parse(design_fill_labels[row % 5]);
    if (design_room.design_retail == kDesignKindOwn) {
        const char* suffix
            = design_slots.present[row] == 0 ? " - Empty" : (design_slots.valid[row] == 0 ? " - Unreadable" : "");
        std::snprintf(text, sizeof(text), "Design Map %u%s", row + 1, suffix);
        return draw_popup_parse(text);
    }
    std::string name;
    if (design_slots.valid[row] != 0) {
        name = draw_record_name(design_slots.records[row]);
        if (name.empty())
            name = "Unnamed map";
    } else if (design_slots.present[row] != 0) {
        name = "Unreadable";
    } else {
        const char* empty = Text_Get(kDesignTextBase + kTextEmptySlot);
        name = empty != nullptr ? empty : "";
    }
    const char icon[3] = { static_cast<char>(kTextIconCode), static_cast<char>(kSlotRowIconCode), '\0' };
    std::snprintf(text, sizeof(text), "%s%u  %s", icon, row + 1, name.c_str());
    return draw_popup_parse(text);
}

// The terrain kind whose icon stands before a fill row's label; 0 for none (Random).
uint32_t draw_fill_row_kind(uint32_t panel, uint32_t row)
{
    return panel == kDesignPanelFill ? design_fill_terrain[row % 5] : 0u;
}

void draw_list(uint32_t* pixels)
{
    const uint32_t panel = design_room.design_panel;
    const uint32_t count = design_panel_count(panel);
    int32_t width = 0;
    for (uint32_t row = 0; row < count; ++row) {
        const DesignRect r = design_popup_row(row);
        const int32_t textWidth = draw_popup_width(draw_list_label(panel, row))
            + (draw_fill_row_kind(panel, row) != 0 ? kFillIconAdvance : 0);
        const int32_t w = r.width > textWidth ? r.width : textWidth;
        width = w > width ? w : width;
    }
    const DesignRect first = design_popup_row(0);
    const int32_t cellsWide = (width + 23) / 8 + 1;
    const int32_t cellsHigh = static_cast<int32_t>(2 * count) + 2;
    draw_window(pixels, first.x - 16, first.y - 8, cellsWide > 30 ? 30 : cellsWide, cellsHigh);
    for (uint32_t row = 0; row < count; ++row) {
        const DesignRect r = design_popup_row(row);
        const uint32_t kind = draw_fill_row_kind(panel, row);
        int32_t x = r.x;
        if (kind != 0) {
            draw_terrain_icon(pixels, kind, x, r.y);
            x += kFillIconAdvance;
        }
        draw_popup_text(pixels, x, r.y, draw_list_label(panel, row), kInkDark);
    }
    draw_popup_cursor(pixels, design_popup_row(design_guide.design_panel_selection % (count == 0 ? 1 : count)));
    // The back button shows on every list (only the record kinds restrict taps to it): the back tab of the common
    // controls, cells 56..63 four across and two down at (112, 0).
    for (uint32_t k = 0; k < kBackTabCells; ++k)
        design_hooks().popup_control_cell(
            pixels, kBackTabFirst + k, kBackTabX + 8 * static_cast<int32_t>(k % 4), 8 * static_cast<int32_t>(k / 4));
}

// A palette entry on its dark card: a unit as its map icon in the chosen army's colours above its picture; a terrain
// as its picture (owned brushes in their owner's army's colours) above its icon. Each pair is centred on the entry,
// the upper one at its top and the lower one at its bottom.
void draw_palette_entry(uint32_t* pixels, uint32_t entry, const DesignRect& r, bool units)
{
    const bool own = design_room.design_retail == kDesignKindOwn;
    const uint8_t* record = design_room.design_retail_map;
    const int32_t centre = r.x + r.width / 2;
    const int32_t bottom = r.y + r.height;
    if (units) {
        if (entry == 0) {
            if (own) {
                draw_window(pixels, 8, 164, 6, 3);
                draw_string(pixels, 16, 168, "Erase", kInkDark);
            }
            return;
        }
        const uint32_t type = design_unit_type(entry);
        const uint32_t player = design_room.design_army + 1;
        const uint32_t army = own ? player : draw_record_army(record, player);
        draw_fill(pixels, r.x, r.y, r.width, r.height, kBlack);
        draw_fill(pixels, r.x + 1, r.y + 1, r.width - 2, r.height - 2, 0xFF405060);
        if (type == 0)
            return;
        draw_unit_icon(pixels, type, player, army, centre - 8, r.y);
        draw_unit_picture(pixels, type, centre - kWideWidth / 2, bottom - kWideHeight);
        return;
    }
    uint32_t kind = 0;
    uint32_t owner = 0;
    if (own) {
        kind = attribute_kind(design_terrain[entry % kDesignBrushCount]);
        owner = design_terrain[entry % kDesignBrushCount] >> 5;
    } else {
        kind = design_retail_brushes[entry % kDesignBrushCount].kind;
        owner = design_retail_brushes[entry % kDesignBrushCount].owned != 0 ? design_room.design_terrain_owner : 0;
    }
    const uint32_t army = owner == 0 ? 0 : (own ? owner : draw_record_army(record, owner));
    draw_fill(pixels, r.x, r.y, r.width, r.height, kBlack);
    draw_fill(pixels, r.x + 1, r.y + 1, r.width - 2, r.height - 2, 0xFF405060);
    draw_terrain_art(pixels, kind, owner, army, centre - kTallWidth / 2, r.y);
    draw_terrain_icon(pixels, kind, centre - kWideWidth / 2, bottom - kWideHeight);
}

// The layer's pixels inside r copied onto the screen squeezed horizontally about r's centre line to `scale` / 256 of
// its width (0 hides it).
void draw_squeezed(uint32_t* pixels, const DesignRect& r, int32_t scale)
{
    if (scale <= 0)
        return;
    const uint32_t* cards = layer().data();
    const double centre = r.x + r.width / 2.0;
    for (int32_t x = r.x; x < r.x + r.width; ++x) {
        // The source column whose squeezed place is x.
        const auto source = static_cast<int32_t>(std::floor(centre + (x + 0.5 - centre) * 256.0 / scale));
        if (source < r.x || source >= r.x + r.width || x < 0 || x >= kDrawWidth)
            continue;
        for (int32_t y = r.y < 0 ? 0 : r.y; y < r.y + r.height && y < kDrawHeight; ++y) {
            const uint32_t colour = cards[static_cast<uint32_t>(y * kDrawWidth + source)];
            if (colour != 0)
                pixels[y * kDrawWidth + x] = colour;
        }
    }
}

// The own map's army buttons: one per army, 30 x 24 from x 60, 32 apart, at y 164, each an infantry icon in its army's
// colours at x 32k + 67, y 166; the chosen army's button is framed (a window of 4 x 3 cells over its place).
constexpr int32_t kOwnButtonLeft = 60;
constexpr int32_t kOwnButtonStep = 32;
constexpr int32_t kOwnButtonTop = 164;
constexpr int32_t kOwnButtonIconX = 7;
constexpr int32_t kOwnButtonIconY = 2;
constexpr uint32_t kOwnArmies = 2;
constexpr uint32_t kInfantry = 1;

void draw_own_army_buttons(uint32_t* pixels)
{
    for (uint32_t army = 0; army < kOwnArmies; ++army) {
        const int32_t x = kOwnButtonLeft + kOwnButtonStep * static_cast<int32_t>(army);
        if (army == design_room.design_army)
            draw_window(pixels, x, kOwnButtonTop, 4, 3);
        draw_unit_icon(pixels, kInfantry, army + 1, army + 1, x + kOwnButtonIconX, kOwnButtonTop + kOwnButtonIconY);
    }
}

// The record kinds' buttons: the army buttons of the unit palette (player k + 1 at the k-th place) and the owner
// buttons of the terrain palette (owner 0, the neutral one, in the middle, owners 1..4 around it), 16 x 16 each. The
// button art holds five 16 x 16 pictures of 2 x 2 tiles, one per owner (picture 0 the neutral owner, picture p player
// p), in the object palette; the chosen button is framed (a window of 3 x 3 cells, 4 pixels around it).
constexpr int32_t kButtonSide = 16;
constexpr uint32_t kButtonPictureBytes = 4 * 32;
constexpr uint32_t kButtonPictures = kDesignArmyButtonBytes / kButtonPictureBytes;
constexpr int32_t kUnitButtons[4][2] = { { 210, 110 }, { 234, 110 }, { 210, 134 }, { 234, 134 } };
constexpr int32_t kOwnerButtons[5][2] = { { 216, 118 }, { 200, 102 }, { 232, 102 }, { 200, 134 }, { 232, 134 } };

void draw_button(uint32_t* pixels, uint32_t picture, bool chosen, int32_t x, int32_t y)
{
    if (chosen)
        draw_window(pixels, x - 4, y - 4, 3, 3);
    if (picture >= kButtonPictures)
        return;
    uint32_t colours[16];
    draw_colours(draw_state.art.palette, colours);
    draw_tiles(
        pixels, draw_state.art.army_buttons + picture * kButtonPictureBytes, kButtonSide, kButtonSide, colours, x, y);
}

void draw_record_buttons(uint32_t* pixels, bool units)
{
    const uint8_t* record = design_room.design_retail_map;
    const uint32_t players = record != nullptr ? record[kDesignRecordPlayers] : 2;
    if (units) {
        for (uint32_t k = 0; k < players && k < std::size(kUnitButtons); ++k)
            draw_button(pixels, k + 1, k == design_room.design_army, kUnitButtons[k][0], kUnitButtons[k][1]);
        return;
    }
    for (uint32_t k = 0; k <= players && k < std::size(kOwnerButtons); ++k)
        draw_button(pixels, k, k == design_room.design_terrain_owner, kOwnerButtons[k][0], kOwnerButtons[k][1]);
}

void draw_palette(uint32_t* pixels)
{
    const uint32_t panel = design_room.design_panel;
    const bool units = panel == kDesignPanelUnits;
    const bool own = design_room.design_retail == kDesignKindOwn;
    const uint32_t count = design_panel_count(panel);
    const uint32_t transition = design_screen.design_transition;
    const uint32_t age = draw_now() - design_screen.design_transition_frame;
    if (transition == kTransitionPaletteOpen || transition == kTransitionPaletteClose) {
        const uint32_t frames = transition == kTransitionPaletteOpen ? 10 : 5;
        const uint32_t grown = transition == kTransitionPaletteOpen ? (age >= frames ? frames : age)
                                                                    : (age >= frames ? 0 : frames - age);
        const auto w = static_cast<int32_t>(kDrawWidth * grown / frames);
        const auto h = static_cast<int32_t>(kDrawHeight * grown / frames);
        draw_darken(pixels, (kDrawWidth - w) / 2, (kDrawHeight - h) / 2, w, h, 7);
    } else {
        draw_darken(pixels, 0, 0, kDrawWidth, kDrawHeight, 7);
    }
    // While the army changes the entries turn like cards: each is drawn on the layer and squeezed about its centre.
    const bool turning = transition == kTransitionArmy && age < kCardTurnFrames;
    for (uint32_t entry = 0; entry < count; ++entry) {
        if (design_palette_selectable(entry) == 0)
            continue;
        const DesignRect r = own ? port_design_palette_rect(entry, units ? 1 : 0, count)
                                 : port_design_retail_entry(entry, units ? 1 : 0, count);
        if (!turning) {
            draw_palette_entry(pixels, entry, r, units);
            continue;
        }
        std::vector<uint32_t>& cards = layer();
        std::fill(cards.begin(), cards.end(), 0u);
        draw_palette_entry(cards.data(), entry, r, units);
        draw_squeezed(pixels, r, kCardTurnWidths[age]);
    }
    const uint32_t selection = design_guide.design_panel_selection;
    if (selection < count) {
        const DesignRect r = own ? port_design_palette_rect(selection, units ? 1 : 0, count)
                                 : port_design_retail_entry(selection, units ? 1 : 0, count);
        draw_popup_cursor(pixels, r);
    }
    if (own) {
        draw_own_army_buttons(pixels);
    } else {
        draw_window(pixels, 0, 160, 28, 4);
        draw_design_text(pixels, 8, 168, kTextPaletteHint, kInkDark);
        draw_record_buttons(pixels, units);
    }
    design_hooks().menu_back_button_draw(pixels);
}

void draw_dialog(uint32_t* pixels)
{
    const uint32_t now = draw_now();
    const uint32_t opened = design_guide.design_confirm_frame;
    const int32_t offset = draw_box_offset(opened, now);
    const bool face
        = design_room.design_retail != kDesignKindOwn && design_guide.design_confirm_parent != kDesignPanelName;
    draw_dialogue_box(pixels, offset, face);
    const std::string line = draw_first_line(design_confirm_text(), 127);
    uint32_t shown = static_cast<uint32_t>(line.size());
    if (design_guide.design_confirm_forced == 0) {
        shown = now >= opened + kTypingDelay ? (now - opened - kTypingDelay) / 2 : 0;
        if (shown > line.size())
            shown = static_cast<uint32_t>(line.size());
        if (shown > design_guide.design_confirm_spoken) {
            design_hooks().port_unit_audio_effect(0x10003);
            design_guide.design_confirm_spoken = shown;
        }
    }
    draw_string(pixels, face ? 56 : 16, 152 + offset, line.substr(0, shown).c_str(), kInkDark);
    if (design_confirm_ready() == 0)
        return;
    const int32_t base = face ? 64 : 24;
    draw_string(pixels, base, 168 + offset, draw_first_line(kTextYesNo, 63).c_str(), kInkDark);
    if (now % kCursorCycle >= kAnswerCursorHidden) {
        const int32_t x = 32 * static_cast<int32_t>(design_guide.design_panel_selection) + 24 + (face ? 40 : 0);
        draw_fill(pixels, x - 6, 172 + offset, 4, 6, kInkDark);
    }
}

void draw_help(uint32_t* pixels)
{
    const bool own = design_room.design_retail == kDesignKindOwn;
    if (own)
        draw_fill(pixels, 0, 0, kDrawWidth, kDrawHeight, kDesignUpperFill);
    else
        draw_window(pixels, 0, 0, 32, 24);
    if (design_panels.design_help_page == 0) {
        static constexpr int32_t kCells[7][2]
            = { { 1, 1 }, { 9, 1 }, { 9, 3 }, { 1, 5 }, { 9, 5 }, { 9, 7 }, { 1, 9 } };
        static constexpr int32_t kTools[7][2]
            = { { 32, 88 }, { 80, 88 }, { 128, 88 }, { 176, 88 }, { 32, 136 }, { 80, 136 }, { 128, 136 } };
        static constexpr int32_t kToolTexts[7][2]
            = { { 4, 15 }, { 10, 15 }, { 16, 15 }, { 22, 15 }, { 4, 21 }, { 10, 21 }, { 16, 21 } };
        for (uint32_t i = 0; i < 7; ++i) {
            draw_design_text(pixels, 8 * kCells[i][0], 8 * kCells[i][1], kTextHelpFirst[i], kInkDark);
            draw_picture(pixels, draw_state.art.toolbar + 512 * (i + 1), kTools[i][0], kTools[i][1]);
            draw_design_text(pixels, 8 * kToolTexts[i][0], 8 * kToolTexts[i][1], kTextHelpTools[i], kInkDark);
        }
    } else {
        const bool icons = draw_help_art();
        for (uint32_t i = 0; i < 5; ++i) {
            draw_design_text(pixels, 56, 40 + 16 * static_cast<int32_t>(i), kTextHelpSecond[i], kInkDark);
            if (icons)
                design_cell(pixels, draw_state.art.help_cells, kDesignHelpIconCellBytes, i, draw_state.art.help_tiles,
                    kDesignHelpIconBytes, draw_state.art.palette, 40, 48 + 16 * static_cast<int32_t>(i));
        }
        if (own)
            draw_design_text(pixels, 8, 144, kTextPaletteHint, kInkDark);
    }
    if (!own) {
        draw_window(pixels, 224, 128, 4, 4);
        draw_string(pixels, 230, 140, ">", kInkDark);
    }
    design_hooks().menu_back_button_draw(pixels);
}

void draw_panel(uint32_t* pixels)
{
    const uint32_t panel = design_room.design_panel;
    if (panel == kDesignPanelMenu || (panel >= kDesignPanelFile && panel <= kDesignPanelFill))
        draw_list(pixels);
    else if (panel == kDesignPanelUnits || panel == kDesignPanelTerrain)
        draw_palette(pixels);
    else if (panel == kDesignPanelConfirm)
        draw_dialog(pixels);
    else if (panel == kDesignPanelHelp)
        draw_help(pixels);
}

// The transitions' effects: the fill's fade, the load's black corners and the save's message box.
void draw_transition_effects(uint32_t* pixels)
{
    const uint32_t transition = design_screen.design_transition;
    const uint32_t age = draw_now() - design_screen.design_transition_frame;
    const uint32_t delay = design_panels.design_transition_delay;
    if (transition == kTransitionFill) {
        uint32_t dark = 0;
        if (age < delay)
            dark = 16 * age / delay;
        else
            dark = age - delay >= 33 ? 0 : 16 - 16 * (age - delay) / 33;
        draw_darken(pixels, 0, 0, kDrawWidth, kDrawHeight, 16 - (dark > 16 ? 16 : dark));
    } else if (transition == kTransitionLoad) {
        // Before the action two black rectangles grow from the top-left and bottom-right corners (eased out, 25 of
        // 352 units a frame from the third frame); from 20 frames after it two shrink towards the other two corners
        // (eased in).
        if (age < delay + kLoadHoldFrames) {
            const uint32_t step = age >= delay ? kLoadUnits : (age >= 2 ? kLoadStep * (age - 2) : 0);
            const auto t = static_cast<int32_t>(std::min(step, kLoadUnits));
            const int32_t w = Math_Ease(kEaseOutQuadratic, 0, kDrawWidth, t, static_cast<int32_t>(kLoadUnits));
            const int32_t h = Math_Ease(kEaseOutQuadratic, 0, kDrawHeight, t, static_cast<int32_t>(kLoadUnits));
            draw_fill(pixels, 0, 0, w, h, kBlack);
            draw_fill(pixels, kDrawWidth - w, kDrawHeight - h, w, h, kBlack);
        } else {
            const auto t = static_cast<int32_t>(std::min(kLoadStep * (age - delay - kLoadHoldFrames), kLoadUnits));
            const int32_t w = Math_Ease(kEaseInQuadratic, kDrawWidth, 0, t, static_cast<int32_t>(kLoadUnits));
            const int32_t h = Math_Ease(kEaseInQuadratic, kDrawHeight, 0, t, static_cast<int32_t>(kLoadUnits));
            draw_fill(pixels, kDrawWidth - w, 0, w, h, kBlack);
            draw_fill(pixels, 0, kDrawHeight - h, w, h, kBlack);
        }
    } else if (transition == kTransitionSave) {
        const int32_t down = age > delay + 37 ? static_cast<int32_t>(4 * (age - delay - 37)) : 0;
        draw_dialogue_box(pixels, down, false);
        if (age < delay + 2) {
            draw_text_lines(pixels, 16, 152 + down, kTextSaving, kInkDark, 126);
        } else if (design_panels.design_transition_ok != 0) {
            draw_text_lines(pixels, 16, 152 + down, kTextSaved, kInkDark, 126);
        } else {
            draw_string(pixels, 16, 152 + down, design_room.design_status, kInkDark);
        }
    }
}

// Whether the guide's box shows at `now`, and its offset from its place at rest.
bool draw_intro_offset(uint32_t now, int32_t* offset)
{
    const uint32_t opened = design_guide.design_open_frame;
    if (now < opened + kIntroBoxDelay)
        return false;
    *offset = draw_box_offset(opened + kIntroBoxDelay, now);
    const uint32_t exit = design_guide.design_guide_exit;
    if (exit != 0 && now >= exit + 3)
        *offset = static_cast<int32_t>(4 * (now - exit - 3));
    return true;
}

void draw_intro(uint32_t* pixels)
{
    const uint32_t now = draw_now();
    int32_t offset = 0;
    if (!draw_intro_offset(now, &offset))
        return;
    const uint32_t exit = design_guide.design_guide_exit;
    draw_dialogue_box(pixels, offset, true);
    const uint32_t page = design_guide.design_guide_page % kGuidePages;
    const char* first = design_guide.design_guide_text[page][0];
    const char* second = design_guide.design_guide_text[page][1];
    const uint32_t visible = design_guide_visible();
    const auto firstLength = static_cast<uint32_t>(std::strlen(first));
    const auto secondLength = static_cast<uint32_t>(std::strlen(second));
    const std::string a(first, visible < firstLength ? visible : firstLength);
    const uint32_t rest = visible > firstLength ? visible - firstLength : 0;
    const std::string b(second, rest < secondLength ? rest : secondLength);
    draw_string(pixels, 56, 152 + offset, a.c_str(), kDesignGuideInk);
    draw_string(pixels, 56, 168 + offset, b.c_str(), kDesignGuideInk);
    if (visible >= firstLength + secondLength && exit == 0) {
        const char* last = secondLength != 0 ? second : first;
        int32_t x = (design_hooks().Text_GetPrintWidth(last) / 8) * 8 + 64;
        x = x > 248 ? 248 : x;
        draw_more_cursor(pixels, x, (secondLength != 0 ? 176 : 160) + offset, now);
    }
}

// --- Name entry -----------------------------------------------------------------------------------------------------

// The name being entered: at (96, 8) within 64 pixels.
constexpr int32_t kNameTextX = 96;
constexpr int32_t kNameTextY = 8;
constexpr int32_t kNameTextWidth = 64;

void draw_name_entry(uint32_t* pixels)
{
    const uint32_t now = draw_now();
    const bool art = draw_name_art();
    draw_fill(pixels, 0, 0, kDrawWidth, kDrawHeight, kDesignUpperFill);
    if (design_hooks().map_background(pixels, 0) != 0)
        draw_fill(pixels, 0, 0, kDrawWidth, kDrawHeight, kDesignUpperFill);
    draw_window(pixels, 0, 0, 32, 19);
    draw_string_within(pixels, kNameTextX, kNameTextY, design_guide.design_name_edit, kNameTextWidth, kInkDark);
    const int32_t nameWidth = design_hooks().Text_GetPrintWidth(design_guide.design_name_edit);
    const int32_t caret = 100 + nameWidth > 156 ? 156 : 100 + nameWidth;
    if (art)
        design_cell(pixels, draw_state.art.name_caret_cells, kDesignNameCaretCellBytes, 0, draw_state.art.name_caret,
            kDesignNameCaretBytes, draw_state.art.name_caret_palette, caret, 8);
    else
        draw_fill(pixels, caret, 22, 6, 2, kInkDark);
    for (uint32_t key = 0; key < kNameKeys; ++key) {
        const char character[2] = { design_name_keys[key], '\0' };
        const auto column = static_cast<int32_t>(key % 15);
        const auto row = static_cast<int32_t>(key / 15);
        const int32_t width = design_hooks().Text_GetPrintWidth(character);
        draw_string(pixels, 16 * column + 8 + (width < 6 ? (6 - width) / 2 : 0), 16 * row + 40, character, kInkDark);
    }
    static constexpr const char* kButtons[3] = { "Cancel", "OK", "Delete" };
    static constexpr int32_t kButtonCentres[3] = { 42, 122, 210 };
    for (uint32_t i = 0; i < 3; ++i) {
        if (art)
            design_cell(pixels, draw_state.art.name_button_cells, kDesignNameButtonCellBytes, i,
                draw_state.art.name_buttons, kDesignNameButtonBytes, draw_state.art.name_button_palette,
                kButtonCentres[i], 132);
        const int32_t width = design_hooks().Text_GetPrintWidth(kButtons[i]);
        draw_string(pixels, kButtonCentres[i] - width / 2, 128, kButtons[i], kInkDark);
    }
    const bool prompt = design_guide.design_name_intro != 0;
    if (!prompt) {
        const uint32_t cursor = design_guide.design_name_cursor;
        if (cursor < kNameKeys) {
            const auto column = static_cast<int32_t>(cursor % 15);
            const auto row = static_cast<int32_t>(cursor / 15);
            // The key cursor is two corners only: the upper left and the lower right one.
            design_hooks().popup_control_cell(pixels, kCornerTopLeft, 16 * column + 6, 16 * row + 36);
            design_hooks().popup_control_cell(pixels, kCornerBottomRight, 16 * column + 14, 16 * row + 44);
        } else {
            static constexpr DesignRect kButtonBoxes[3]
                = { { 12, 124, 64, 16 }, { 92, 124, 64, 16 }, { 180, 124, 64, 16 } };
            draw_popup_cursor(pixels, kButtonBoxes[(cursor - kNameKeys) % 3]);
        }
    }
    if (design_guide.design_name_message != nullptr) {
        draw_window(pixels, 24, 152, 26, 4);
        draw_string(pixels, 32, 160, design_guide.design_name_message, kInkDark);
    }
    if (design_room.design_panel == kDesignPanelConfirm)
        draw_dialog(pixels);
    else if (prompt)
        draw_guide_message(pixels, kTextNamePrompt, design_guide.design_name_prompt_frame, 56);
    uint32_t dark = 0;
    if (now < design_guide.design_name_frame + kNameOpenFrames)
        dark = design_guide.design_name_frame + kNameOpenFrames - now;
    if (design_screen.design_transition == kTransitionNameClose)
        dark = now - design_screen.design_transition_frame;
    if (dark != 0)
        draw_darken(pixels, 0, 0, kDrawWidth, kDrawHeight, 16 - (dark >= 32 ? 16 : dark / 2));
}

int draw_lower(uint32_t* pixels)
{
    design_transition_step();
    design_guide_step();
    if (!draw_interface_art() || !draw_terrain_art())
        return -1;
    const uint32_t panel = design_room.design_panel;
    const bool nameDialog = panel == kDesignPanelConfirm && design_guide.design_confirm_parent == kDesignPanelName;
    if (panel == kDesignPanelName || nameDialog) {
        draw_name_entry(pixels);
        return 0;
    }
    for (uint32_t i = 0; i < kDrawPixels; ++i)
        pixels[i] = kBlack;
    const bool intro = design_guide.design_intro != 0;
    // The canvas rows under the guide's box at rest are covered in full by its kept drawing (drawn last), so the
    // canvas is drawn above it only.
    int32_t offset = -1;
    const bool covered = intro && draw_intro_offset(draw_now(), &offset) && offset == 0
        && draw_kept_covers(draw_dialogue_key(true), kDialogueY);
    if (draw_canvas(pixels, covered ? kDialogueY : kDrawHeight) != 0)
        return -1;
    const uint32_t transition = design_screen.design_transition;
    if (!intro && panel == kDesignPanelNone && (transition == 0 || transition == kTransitionToolbarOut))
        draw_toolbar(pixels);
    if (panel == kDesignPanelNone || panel == kDesignPanelMenu
        || (panel >= kDesignPanelFile && panel <= kDesignPanelConfirm))
        draw_status(pixels);
    draw_panel(pixels);
    if (design_screen.design_no_data != 0)
        draw_guide_message(
            pixels, kDesignTextBase + kTextNoData, design_screen.design_no_data_frame, kNoDataCursorDelay);
    draw_transition_effects(pixels);
    if (intro)
        draw_intro(pixels);
    return 0;
}

} // namespace

void design_cell(uint32_t* pixels, const uint8_t* cells, uint32_t cells_size, uint32_t n, const uint8_t* tiles,
    uint32_t tiles_size, const uint8_t* palette, int32_t x, int32_t y)
{
    static constexpr uint8_t kSizes[3][4][2] = { { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 64, 64 } },
        { { 16, 8 }, { 32, 8 }, { 32, 16 }, { 64, 32 } }, { { 8, 16 }, { 8, 32 }, { 16, 32 }, { 32, 64 } } };
    if (2 * n + 2 > cells_size)
        return;
    const uint32_t offset = cells[2 * n] | static_cast<uint32_t>(cells[2 * n + 1]) << 8;
    if (offset + 2 > cells_size)
        return;
    const uint32_t count = cells[offset] | static_cast<uint32_t>(cells[offset + 1]) << 8;
    uint32_t colours[16];
    draw_colours(palette, colours);
    for (uint32_t i = count; i-- > 0;) {
        const uint32_t at = offset + 2 + 6 * i;
        if (at + 6 > cells_size)
            continue;
        const uint32_t a0 = cells[at] | static_cast<uint32_t>(cells[at + 1]) << 8;
        const uint32_t a1 = cells[at + 2] | static_cast<uint32_t>(cells[at + 3]) << 8;
        const uint32_t a2 = cells[at + 4] | static_cast<uint32_t>(cells[at + 5]) << 8;
        const uint32_t shape = a0 >> 14;
        if (shape == 3)
            continue;
        const uint32_t width = kSizes[shape][a1 >> 14][0];
        const uint32_t height = kSizes[shape][a1 >> 14][1];
        const uint32_t tile = a2 & 0x3FFu;
        if ((tile + width * height / 64) * 32 > tiles_size)
            continue;
        int32_t ox = static_cast<int32_t>(a1 & 0x1FFu);
        if (ox >= 256)
            ox -= 512;
        int32_t oy = static_cast<int32_t>(a0 & 0xFFu);
        if (oy >= 128)
            oy -= 256;
        for (uint32_t row = 0; row < height; ++row)
            for (uint32_t column = 0; column < width; ++column) {
                const uint32_t t = tile + (row / 8) * (width / 8) + column / 8;
                const uint8_t value = cell4_pixel(tiles + t * 32, column % 8, row % 8);
                if (value != 0)
                    draw_put(pixels, x + ox + static_cast<int32_t>(column), y + oy + static_cast<int32_t>(row),
                        colours[value]);
            }
    }
}

int design_draw(uint32_t* pixels, int upper)
{
    // Bits of design_logged_draws: upper started 1, lower started 2, upper completed 4, lower completed 8.
    const char* which = upper != 0 ? "upper" : "lower";
    const uint32_t started = upper != 0 ? 1u : 2u;
    const uint32_t completed = started << 2;
    if ((design_screen.design_logged_draws & started) == 0) {
        design_screen.design_logged_draws |= started;
        port_diagnostic("Design Room: first %s draw started", which);
    }
    const int result = upper != 0 ? draw_upper(pixels) : draw_lower(pixels);
    if (result == 0 && (design_screen.design_logged_draws & completed) == 0) {
        design_screen.design_logged_draws |= completed;
        port_diagnostic("Design Room: first %s draw completed", which);
    }
    return result;
}

void design_draw_reset()
{
    draw_state = DesignDrawState {};
}

KEST_MODULE_RESET(Subsystem, design_draw_reset)
