// The Combat screen's drawing: the CO page, the shop, the manual and the arena on both screens.
#include "game/combat/combat_art.h"
#include "game/combat/combat_hooks.h"
#include "game/combat/combat_screen.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kCmHeadingText = 0x7D000013;
constexpr uint32_t kCmPowerDescriptionText = 0x44000003;
constexpr uint32_t kCmSurplusText = 0x44000002;
constexpr uint32_t kCmUnitDescriptionText = 0x4400000A;
constexpr uint32_t kCmManualTexts = 0x43000000;
constexpr uint32_t kCmUnitNameTexts[kCombatShopColumns] = { 0xC0000001, 0xC0000005, 0xC0000004, 0xC0000007 };
constexpr uint32_t kCmWhite = 0xFFFFFFFF;
constexpr uint32_t kCmGrey = 0xFF848484;
constexpr uint32_t kCmBlack = 0xFF000000;
constexpr uint32_t kCmFaceBox = 0xFF202020;
constexpr uint32_t kCmFrameColour = 0xFFF8E040;
constexpr uint32_t kCmDisc = 0xFFE7EFEF;
constexpr uint32_t kCmTimeColour = 0xFF303030;
constexpr uint32_t kCmFieldColour = 0xFFB5DC78;
constexpr uint32_t kCmShotColour = 0xFFFFE55A;
constexpr uint32_t kCmBlastColour = 0xFFFFB840;
constexpr uint32_t kCmWindowColour = 0xFF283848;
constexpr int32_t kCmBandTop = 176;
constexpr uint32_t kCmLineChars = 127;
constexpr uint32_t kCmPortraitNameChars = 48;
constexpr uint32_t kCmPortraitMoods = 8;
constexpr uint32_t kCmLargePictureBytes = 16384;
constexpr uint32_t kCmSmallPictureBytes = 13824;
constexpr uint32_t kCmGaugeCellsDrawn = 8;
// Stars of "Attack", "Rapid", "Move" and "Capt." by shop column.
constexpr const char* kCmRatingLabels[4] = { "Attack", "Rapid", "Move", "Capt." };
constexpr uint8_t kCmRatings[4][kCombatShopColumns]
    = { { 2, 1, 2, 3 }, { 2, 3, 2, 1 }, { 1, 3, 2, 1 }, { 3, 2, 1, 1 } };
// Terrain kinds whose cell gets a top piece over the cell above it.
constexpr uint8_t kCmTopKinds[] = { 3, 4, 6, 10, 11, 14, 20, 22 };

// A decoded CO picture kept until another is asked for.
struct CombatPicture {
    uint32_t key; // CO id + 1, 0 empty
    uint64_t size;
    uint8_t bytes[kCmLargePictureBytes];
};
CombatPicture cm_large_picture;
CombatPicture ca_side_pictures[2];

uint32_t cm_colour(const uint8_t* palette, uint32_t n)
{
    return bgr555_scaled(bgr555_entry(palette, n));
}

// A w x h picture of 4-bit tiled art at (x, y), mirrored left to right when asked, greyed when asked; 0 is clear.
void cm_blit(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* tiles,
    const uint8_t* palette, bool mirror = false, bool grey = false)
{
    uint32_t colours[16] = {};
    for (uint32_t n = 1; n < 16; ++n) {
        colours[n] = cm_colour(palette, n);
        if (grey) {
            const uint32_t c = colours[n];
            const uint32_t level = (((c >> 16) & 0xFF) * 77 + ((c >> 8) & 0xFF) * 150 + (c & 0xFF) * 29) >> 8;
            colours[n] = 0xFF000000u | level << 16 | level << 8 | level;
        }
    }
    const uint32_t tiles_across = width / 8;
    for (uint32_t r = 0; r < height; ++r) {
        const int32_t row = y + static_cast<int32_t>(r);
        if (row < 0 || row >= kScreenHeight)
            continue;
        for (uint32_t c = 0; c < width; ++c) {
            const int32_t column = x + static_cast<int32_t>(mirror ? width - 1 - c : c);
            if (column < 0 || column >= kScreenWidth)
                continue;
            const uint32_t tile = (r / 8) * tiles_across + c / 8;
            const uint32_t value = cell4_pixel(tiles + tile * 32, c % 8, r % 8);
            if (value != 0)
                buffer[row * kScreenWidth + column] = colours[value];
        }
    }
}

void cm_fill(uint32_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    for (int32_t row = std::max(y, 0); row < std::min(y + height, kScreenHeight); ++row)
        for (int32_t column = std::max(x, 0); column < std::min(x + width, kScreenWidth); ++column)
            buffer[row * kScreenWidth + column] = colour;
}

void cm_frame(uint32_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    cm_fill(buffer, x, y, width, 1, colour);
    cm_fill(buffer, x, y + height - 1, width, 1, colour);
    cm_fill(buffer, x, y, 1, height, colour);
    cm_fill(buffer, x + width - 1, y, 1, height, colour);
}

// Rows y0..y1-1 covered with a 32 x 32 pattern of the menu art.
void cm_pattern(uint32_t* buffer, int32_t y0, int32_t y1, uint32_t pattern)
{
    cm_fill(buffer, 0, y0, kScreenWidth, y1 - y0, kCmBlack);
    for (int32_t y = y0; y < y1; y += 32)
        for (int32_t x = 0; x < kScreenWidth; x += 32)
            cm_blit(buffer, x, y, 32, std::min<uint32_t>(32, static_cast<uint32_t>(y1 - y)),
                cm_menu_art.art + kCmMenuBackgrounds + pattern * kCmTile32, cm_menu_art.palettes);
}

const char* cm_text_or(uint32_t id, const char* fallback)
{
    const char* text = Text_Get(id);
    return text != nullptr ? text : fallback;
}

void cm_text(uint32_t* buffer, int32_t x, int32_t y, const char* text, uint32_t colour = kCmWhite)
{
    combat_hooks().port_ui_text(buffer, x, y, text, colour);
}

void cm_text_right(uint32_t* buffer, int32_t right, int32_t y, const char* text, uint32_t colour = kCmWhite)
{
    cm_text(buffer, right - combat_hooks().Text_GetPrintWidth(text), y, text, colour);
}

// A text split at carriage returns into lines 16 pixels apart, other control characters dropped, at most 127
// characters a line and `limit` lines.
void cm_lines(uint32_t* buffer, int32_t x, int32_t y, uint32_t limit, const char* text)
{
    if (text == nullptr)
        return;
    char line[kCmLineChars + 1];
    uint32_t length = 0;
    uint32_t lines = 0;
    for (const char* p = text;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == 0 || c == 13) {
            line[length] = '\0';
            if (lines < limit)
                cm_text(buffer, x, y + 16 * static_cast<int32_t>(lines), line);
            ++lines;
            length = 0;
            if (c == 0 || lines >= limit)
                return;
            continue;
        }
        if (c < 32 || length >= kCmLineChars)
            continue;
        line[length++] = static_cast<char>(c);
    }
}

void cm_band(uint32_t* buffer, const char* text)
{
    cm_fill(buffer, 0, kCmBandTop, kScreenWidth, kScreenHeight - kCmBandTop, kCmBlack);
    cm_text(buffer, 0, 179, text);
}

void cm_button(uint32_t* buffer, int32_t x, int32_t y, uint32_t offset)
{
    cm_blit(buffer, x, y, 32, 32, cm_menu_art.buttons + offset, cm_menu_art.palettes + 2 * kCmPaletteBytes);
}

// The handheld CO id of the chosen Combat CO.
uint32_t cm_co_id()
{
    return kCombatCoTable[cm_setup.co < kCombatCos ? cm_setup.co : 0];
}

bool cm_second_look()
{
    return cm_setup.co >= 3 && cm_setup.co <= 6;
}

// The face strip of CO `co` (three 16 x 16 pieces, or only the face) at (x, y).
void cm_face(uint32_t* buffer, uint32_t co, int32_t x, int32_t y, uint32_t pieces, bool grey = false)
{
    if (co >= kCmFaceCos)
        return;
    for (uint32_t i = 0; i < pieces; ++i)
        cm_blit(buffer, x + 16 * static_cast<int32_t>(i), y, 16, 16,
            cm_menu_art.faces + co * kCmFaceStrip + i * kCmTile16, cm_menu_art.face_palettes + co * kCmPaletteBytes,
            false, grey);
}

// A CO's picture ("syogun/" and its file name, LZ77 of at most `limit` bytes) through the portrait cell layout at
// (x, y), mirrored when asked; nothing when the CO has no picture or it cannot be read.
void cm_portrait(uint32_t* buffer, CombatPicture& cache, uint32_t co, int32_t x, int32_t y, int mirror, uint32_t limit)
{
    if (co >= kCoCount)
        return;
    if (cache.key != co + 1) {
        cache.key = 0;
        cache.size = 0;
        char name[kCmPortraitNameChars + 1] = {};
        std::memcpy(name, co_info_body_files + 2 * co * kCmPortraitNameChars, kCmPortraitNameChars);
        if (name[0] == '\0')
            return;
        char path[kCmPortraitNameChars + 16];
        std::snprintf(path, sizeof(path), "syogun/%s", name);
        uint8_t* data = nullptr;
        uint64_t size = 0;
        if (!cm_read(path, &data, &size))
            return;
        uint64_t written = 0;
        uint64_t used = 0;
        const int decoded = port_lz77(data, size, cache.bytes, limit, &written, &used);
        std::free(data);
        if (decoded != 0 || written == 0)
            return;
        cache.key = co + 1;
        cache.size = written;
    }
    combat_hooks().campaign_cells(buffer, cache.bytes, cache.size,
        port_co_mood_palettes + co * kCmPortraitMoods * kCmPaletteBytes, co_info_body_oam, sizeof(co_info_body_oam), 0,
        x, y, 256, mirror);
}

// The shop icon of a unit kind (kind 1 and 2 take icon 4 while the chosen CO is 3..6); 5 for a kind not drawn.
uint32_t cm_kind_icon(uint32_t kind)
{
    switch (kind) {
    case 1:
    case 2: return cm_second_look() ? 4 : 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return 5;
    }
}

void cm_draw_roster(uint32_t* buffer, int32_t x, int32_t y)
{
    for (uint32_t i = 0; i < cm_setup.count && i < kCombatMaxUnits; ++i) {
        const uint8_t kind = cm_setup.kinds[i];
        if (kind == 2)
            continue;
        const uint32_t icon = cm_kind_icon(kind);
        if (icon < 5)
            cm_blit(buffer, x + 24 * static_cast<int32_t>(i % 4), y + 16 * static_cast<int32_t>(i / 4), 16, 16,
                cm_menu_art.art + kCmMenuShopIcons + icon * kCmTile16, cm_menu_art.palettes + kCmPaletteBytes);
    }
}

void cm_disc(uint32_t* buffer, int32_t cx, int32_t cy, int32_t radius, uint32_t colour)
{
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                cm_fill(buffer, cx + dx, cy + dy, 1, 1, colour);
}

int cm_draw_menu_upper(uint32_t* buffer)
{
    if (combat_hooks().wallpaper(buffer, 1) != 0)
        return -1;
    combat_hooks().mode_heading(buffer, kCmHeadingText);
    if (cm_page == kCmPageManual) {
        cm_fill(buffer, 4, 52, 248, 88, kCmWindowColour);
        cm_lines(buffer, 8, 56, 5, Text_Get(kCmManualTexts));
        cm_fill(buffer, 4, 148, 248, 40, kCmWindowColour);
        cm_lines(buffer, 8, 152, 2, Text_Get(kCmManualTexts + 1));
        return 0;
    }
    cm_pattern(buffer, 64, kCmBandTop, 0);
    const uint32_t co = cm_co_id();
    cm_portrait(buffer, cm_large_picture, co, 72, 136, 1, kCmLargePictureBytes);
    cm_face(buffer, co, 168, 88, 1);
    cm_blit(buffer, 136, 104, 16, 16, cm_menu_art.art + kCmMenuPowerIcon, cm_menu_art.palettes + kCmPaletteBytes);
    cm_text(buffer, 152, 104, cm_text_or(gCoTable[co].power_text, "CO Power"));
    cm_lines(buffer, 136, 120, 3, Text_Get(kCmPowerDescriptionText + cm_setup.co));
    cm_band(buffer, cm_page == kCmPageCos ? "Select a CO." : "Select units.");
    return 0;
}

void cm_draw_cos(uint32_t* buffer)
{
    cm_pattern(buffer, 0, kScreenHeight, 1);
    const uint32_t unlocks = cm_unlocks();
    for (uint32_t k = 0; k < kCombatCos; ++k) {
        const int32_t x = 48 + 56 * static_cast<int32_t>(k % 3);
        const int32_t y = 64 + 24 * static_cast<int32_t>(k / 3);
        cm_fill(buffer, x - 1, y - 1, 50, 18, kCmFaceBox);
        cm_face(buffer, kCombatCoTable[k], x, y, 3, port_cm_co_available(unlocks, k) == 0);
        if (k == cm_setup.co)
            cm_frame(buffer, x - 3, y - 3, 54, 22, kCmFrameColour);
    }
    cm_button(buffer, 224, 128, kCmButtonNext);
}

void cm_draw_shop(uint32_t* buffer)
{
    cm_pattern(buffer, 0, kScreenHeight, 2);
    const uint8_t* icons = cm_menu_art.palettes + kCmPaletteBytes;
    char number[16];
    cm_text(buffer, 8, 8, cm_text_or(kCmSurplusText, "Surplus"));
    std::snprintf(number, sizeof(number), "%u", cm_setup.budget);
    cm_text_right(buffer, 112, 8, number);
    const uint32_t co = cm_co_id();
    cm_face(buffer, co, 140, 8, 1);
    cm_face(buffer, co, 200, 8, 3);
    for (uint32_t c = 0; c < kCombatShopColumns; ++c) {
        const int32_t y = 24 + 16 * static_cast<int32_t>(c);
        const bool can = port_cm_can_buy(&cm_setup, c) != 0;
        const uint32_t colour = can ? kCmWhite : kCmGrey;
        cm_blit(buffer, 7, y, 16, 16, cm_menu_art.art + kCmMenuShopIcons + c * kCmTile16, icons, false, !can);
        cm_text(buffer, 24, y, cm_text_or(kCmUnitNameTexts[c], "Unit"), colour);
        std::snprintf(number, sizeof(number), "%u", port_cm_prices[c]);
        cm_text_right(buffer, 112, y, number, colour);
    }
    cm_blit(buffer, 112, 24 + 16 * static_cast<int32_t>(cm_shop_kind % kCombatShopColumns), 16, 16,
        cm_menu_art.art + kCmMenuCursor, cm_menu_art.palettes + 3 * kCmPaletteBytes);
    for (int32_t i = 0; i < static_cast<int32_t>(kCombatMaxUnits); ++i)
        cm_disc(buffer, 136 + 24 * (i % 4), 32 + 16 * (i / 4), 7, kCmDisc);
    cm_draw_roster(buffer, 127, 24);
    const uint32_t column = cm_shop_kind % kCombatShopColumns;
    const uint32_t picture = column + (cm_second_look() ? 4 : 0);
    cm_blit(buffer, 8, 88, 32, 32, cm_menu_art.art + kCmMenuPictures + picture * kCmTile32, icons);
    for (uint32_t r = 0; r < 4; ++r) {
        const int32_t y = 88 + 16 * static_cast<int32_t>(r);
        cm_text(buffer, 56, y, kCmRatingLabels[r]);
        for (uint32_t s = 0; s < kCmRatings[r][column]; ++s)
            cm_blit(buffer, 88 + 8 * static_cast<int32_t>(s), y + 4, 8, 8, cm_menu_art.art + kCmMenuStar,
                cm_menu_art.palettes + 3 * kCmPaletteBytes);
    }
    cm_lines(buffer, 8, 152, 2, Text_Get(kCmUnitDescriptionText + column));
    cm_blit(buffer, 216, 88, 32, 16, cm_menu_art.buttons + kCmButtonRefund, cm_menu_art.palettes + 2 * kCmPaletteBytes);
    if (port_cm_ready(&cm_setup) != 0)
        cm_button(buffer, 224, 128, kCmButtonStart);
    if (cm_map_error != 0)
        cm_band(buffer, "Combat map unavailable.");
}

void cm_draw_manual(uint32_t* buffer)
{
    cm_pattern(buffer, 0, kScreenHeight, 1);
    cm_lines(buffer, 8, 8, 6, Text_Get(kCmManualTexts + 2));
    for (uint32_t i = 0; i < kCmManualIcons; ++i) {
        const int32_t y = 104 + 16 * static_cast<int32_t>(i);
        cm_blit(buffer, 8, y, 16, 16, cm_manual_art.icons + i * kCmTile16, cm_manual_art.palettes);
        const char* text = Text_Get(kCmManualTexts + 3 + i);
        if (text != nullptr)
            cm_text(buffer, 24, y, text);
    }
}

void ca_draw_gauges(uint32_t* buffer, const CombatArena& arena)
{
    const uint32_t frame = combat_hooks().port_front_frame();
    for (uint32_t s = 0; s < 2; ++s) {
        const CombatArenaSide& side = arena.sides[s];
        const int32_t left = 72 + 64 * static_cast<int32_t>(s);
        const uint8_t* palette = ca_art.sub_palettes + (1 + s) * kCmPaletteBytes;
        if (side.power_time > 0) {
            uint8_t cycled[kCmPaletteBytes];
            std::memcpy(cycled, palette, sizeof(cycled));
            const uint32_t source = (frame / 4) % 4 + 1;
            cycled[2] = palette[2 * source];
            cycled[3] = palette[2 * source + 1];
            cm_blit(buffer, left, 176, 32, 16, ca_art.banner, cycled);
            continue;
        }
        if (side.co == 0 || side.co >= kArenaPowers)
            continue;
        const uint32_t cost = arena.rules.power_cost[side.co];
        const uint32_t cells = std::min(cm_arena_gauge_cells(cost), kCmGaugeCellsDrawn);
        const bool full = cost > 0 && side.gauge >= cost;
        for (uint32_t c = 0; c < cells; ++c) {
            const uint32_t fill = cm_arena_gauge_fill(cost, side.gauge, c);
            const int32_t bob = full ? cm_arena_gauge_bob(static_cast<int32_t>(frame), static_cast<int32_t>(c)) : 0;
            cm_blit(buffer, left + 6 * static_cast<int32_t>(c), 184 - bob, 8, 8,
                ca_art.sub + kCmGaugeCells + fill * kCmTile8, palette);
        }
    }
}

int ca_draw_upper(uint32_t* buffer)
{
    if (combat_hooks().wallpaper(buffer, 1) != 0)
        return -1;
    const CombatArena& arena = cm_arena;
    cm_portrait(buffer, ca_side_pictures[0], cm_co_id(), 32, 128, 1, kCmSmallPictureBytes);
    const uint32_t enemy = arena.sides[1].co;
    const uint32_t enemy_id = enemy >= 1 && enemy <= kCombatCos ? kCombatCoTable[enemy - 1] : 5;
    cm_portrait(buffer, ca_side_pictures[1], enemy_id, 224, 128, 0, kCmSmallPictureBytes);
    const bool on_field = arena.actors[0].hp != 0;
    for (uint32_t i = 0; i < arena.roster_count && i < kCombatMaxUnits; ++i) {
        const uint32_t icon = cm_kind_icon(arena.roster[i]);
        if (icon >= 5)
            continue;
        const bool moving = arena.used[i] == 0 || (i == arena.selected && on_field);
        const uint32_t image = moving ? (arena.frames / 8) % 3 : 3;
        cm_blit(buffer, 76 + 24 * static_cast<int32_t>(i / 10), 8 + 16 * static_cast<int32_t>(i % 10), 16, 16,
            ca_art.sub + kCmRosterIcons + (icon * 4 + image) * kCmTile16, ca_art.sub_palettes);
    }
    ca_draw_gauges(buffer, arena);
    if (arena.state == kArenaDeploying)
        cm_blit(buffer, 68 + 24 * (arena.selected / 10), 16 * (arena.selected % 10), 16, 16, ca_art.sub + kCmSubCursor,
            ca_art.sub_palettes + 3 * kCmPaletteBytes);
    if (arena.rules.time_limit > 0) {
        const uint32_t limit = 3600u * arena.rules.time_limit;
        const uint32_t r = arena.frames < limit ? limit - arena.frames : 0;
        char text[16];
        std::snprintf(text, sizeof(text), "%u:%02u", r / 3600, (r / 60) % 60);
        cm_text(buffer, 215, 4, text, kCmTimeColour);
    }
    return 0;
}

void ca_map_draw(uint32_t* buffer)
{
    const CombatArena& arena = cm_arena;
    cm_fill(buffer, 0, 0, kScreenWidth, kScreenHeight, kCmFieldColour);
    int32_t view_x = 0;
    int32_t view_y = 0;
    cm_arena_view(&arena, &view_x, &view_y);
    const int32_t width = arena.map.size & 0xFF;
    const int32_t height = arena.map.size >> 8;
    const int32_t first_x = view_x / 16;
    const int32_t first_y = view_y / 16;
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t ty = first_y; ty <= first_y + 12 && ty < height; ++ty) {
            for (int32_t tx = first_x; tx <= first_x + 16 && tx < width; ++tx) {
                const uint32_t id = arena.map.cells[ty * width + tx];
                const int32_t px = tx * 16 - view_x;
                const int32_t py = ty * 16 - view_y;
                if (pass == 0) {
                    if (id < kCmCellArt)
                        cm_blit(buffer, px, py, 16, 16, ca_art.cells + id * kCmTile16,
                            ca_art.cell_palettes + (ca_art.cell_palettes[kCmPaletteBank + id] & 15) * kCmPaletteBytes);
                    continue;
                }
                const uint8_t terrain = arena.terrain[id & (kArenaTerrainBytes - 1)];
                const uint32_t kind = terrain & 31u;
                const uint32_t owner = std::min<uint32_t>(terrain >> 5, 2);
                const bool top
                    = std::find(std::begin(kCmTopKinds), std::end(kCmTopKinds), kind) != std::end(kCmTopKinds)
                    || (kind == kKindHq && owner != 0);
                if (!top)
                    continue;
                const uint32_t palette = kind == 3 || kind == 4 ? 3 : 3 + owner;
                cm_blit(buffer, px, py - 16, 16, 16, ca_art.cells + (kCmCellArt + kind) * kCmTile16,
                    ca_art.other_palettes + palette * kCmPaletteBytes);
            }
        }
    }
    for (const CombatArenaActor& unit : arena.actors) {
        if (unit.hp == 0 || unit.kind < 1 || unit.kind > 5)
            continue;
        uint32_t look = unit.kind - 1u;
        if (unit.side == 1 && unit.kind <= 2 && cm_second_look())
            look = 5 + unit.kind - 1u;
        const uint32_t facing = unit.facing == 1 ? 0 : unit.facing == 2 ? 1 : 2;
        const uint32_t frame = (unit.steps / 8u) % 3;
        const int32_t cx = unit.x / 8 - view_x;
        const int32_t cy = unit.y / 8 - view_y;
        cm_blit(buffer, cx - 16, cy - 16, 32, 32, ca_art.units + ((look * 3 + facing) * 3 + frame) * kCmTile32,
            ca_art.other_palettes + (unit.side == 1 ? 0 : 1) * kCmPaletteBytes, unit.facing == 4);
        if (unit.hp <= 90) {
            const char digit[2] = { static_cast<char>('0' + (unit.hp + 9) / 10), '\0' };
            cm_text(buffer, cx, cy + 1, digit);
        }
    }
    for (const CombatArenaShot& shot : arena.shots)
        if (shot.life > 0)
            cm_fill(buffer, shot.x / 8 - view_x - 1, shot.y / 8 - view_y - 1, 3, 3, kCmShotColour);
    for (const CombatArenaItem& item : arena.items) {
        if (item.timer == 0 || item.kind < 1 || item.kind > 5)
            continue;
        if (item.timer < 120 && (arena.frames & 2u) != 0)
            continue;
        cm_blit(buffer, item.x / 8 - view_x - 8, item.y / 8 - view_y - 8, 16, 16,
            ca_art.items + (item.kind - 1u) * kCmTile16, ca_art.other_palettes + 2 * kCmPaletteBytes);
    }
    for (const CombatArenaBlast& blast : arena.blasts) {
        if (blast.timer == 0)
            continue;
        const int32_t bx = blast.x / 8 - view_x;
        const int32_t by = blast.y / 8 - view_y;
        cm_fill(buffer, bx - 6, by, 13, 1, kCmBlastColour);
        cm_fill(buffer, bx, by - 6, 1, 13, kCmBlastColour);
    }
    const uint8_t* buttons = ca_art.other_palettes + 6 * kCmPaletteBytes;
    if (cm_arena_power_ready(&arena, 1) != 0)
        cm_blit(buffer, 224, 160, 32, 32, ca_art.buttons, buttons);
    if (arena.state == kArenaDeploying)
        cm_blit(buffer, 224, 160, 32, 32, ca_art.buttons + kCmTile32, buttons);
    if (arena.state == kArenaWon || arena.state == kArenaLost) {
        cm_fill(buffer, 48, 72, 160, 48, kCmWindowColour);
        cm_frame(buffer, 48, 72, 160, 48, kCmWhite);
        const bool won = arena.state == kArenaWon;
        cm_text(buffer, 56, 80, won ? "Stage cleared!" : "Defeated");
        cm_text(buffer, 56, 104, !won ? "A/B: Exit" : cm_result_saved ? "A: Next  B: Exit" : "A: Save  B: Exit");
    }
}

void cm_draw_reset()
{
    std::memset(&cm_large_picture, 0, sizeof(cm_large_picture));
    std::memset(ca_side_pictures, 0, sizeof(ca_side_pictures));
}

} // namespace

int cm_draw(uint32_t* pixels, int upper)
{
    if (pixels == nullptr)
        return -1;
    if (cm_page == kCmPageArena)
        return upper != 0 ? ca_draw_upper(pixels) : (ca_map_draw(pixels), 0);
    if (upper != 0)
        return cm_draw_menu_upper(pixels);
    switch (cm_page) {
    case kCmPageCos: cm_draw_cos(pixels); break;
    case kCmPageShop: cm_draw_shop(pixels); break;
    case kCmPageManual: cm_draw_manual(pixels); break;
    default: break;
    }
    cm_button(pixels, 224, 160, kCmButtonBack);
    return 0;
}

KEST_MODULE_RESET(Subsystem, cm_draw_reset)
