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
// Texts: a carriage return ends a line, other characters below a space are dropped; lines are 16 pixels apart.
constexpr unsigned char kCmLineBreak = 13;
constexpr unsigned char kCmFirstPrinted = 32;
constexpr int32_t kCmLineHeight = 16;
// The shop icons of unit kinds: kinds 1 and 2 take icon 4 (their second look) while the chosen CO is 3..6; icon 5
// stands for a kind not drawn.
constexpr uint32_t kCmSecondLookFirstCo = 3;
constexpr uint32_t kCmSecondLookLastCo = 6;
constexpr uint32_t kCmSecondLookIcon = 4;
constexpr uint32_t kCmNoIcon = 5;
// The shop pictures: the four columns, then their second looks.
constexpr uint32_t kCmSecondLookPictures = kCombatShopColumns;
// The arena's roster icons: three animation frames of 8 frames each, then the spent image.
constexpr uint32_t kCmRosterImages = 4;
constexpr uint32_t kCmRosterAnimation = 3;
constexpr uint32_t kCmRosterFrameLength = 8;
constexpr uint32_t kCmRosterSpent = 3;
// The power banner's cycling colour: palette entries 1..4 in turn, 4 frames each, into entry 1.
constexpr uint32_t kCmBannerCycleFrames = 4;
constexpr uint32_t kCmBannerCycleColours = 4;
// Unit sprites: per look three facings (up, down, sideways) of three frames, 8 steps each; the player's kinds 1 and
// 2 take looks 5 and 6 as their second look.
constexpr uint32_t kCmSpriteFacings = 3;
constexpr uint32_t kCmSpriteFrames = 3;
constexpr uint32_t kCmSpriteStepLength = 8;
constexpr uint32_t kCmSecondLookFirstLook = 5;
// The time limit's clock.
constexpr uint32_t kCmFramesPerSecond = 60;
constexpr uint32_t kCmSecondsPerMinute = 60;
// The owner side of a terrain byte drawn: at most 2.
constexpr uint32_t kCmLastOwner = 2;
// Unit and item kinds 1..5.
constexpr uint32_t kCmUnitKinds = 5;
// A unit shows its hp in tenths (rounded up) at 90 and below.
constexpr uint8_t kCmHpShownBelow = 90;
// An item blinks (hidden while bit 1 of the frame count is set) in its last 120 frames.
constexpr uint16_t kCmItemBlinkFrames = 120;
constexpr uint32_t kCmItemBlinkBit = 2;
// A pending blast: a cross reaching 6 pixels each way.
constexpr int32_t kCmBlastReach = 6;
// The property top pieces' palettes: 3 fixed for kinds 3 and 4, else 3 + the owner side (0 neutral).
constexpr uint32_t kCmTopPalette = 3;
// Palettes of res_combat_other: the player's units, the enemy's, items, and the arena buttons.
constexpr uint32_t kCmPlayerUnitPalette = 0;
constexpr uint32_t kCmEnemyUnitPalette = 1;
constexpr uint32_t kCmItemPalette = 2;
constexpr uint32_t kCmArenaButtonPalette = 6;
// Palettes of the menu art: the shop icons', the buttons' and the cursor's (and stars').
constexpr uint32_t kCmIconPalette = 1;
constexpr uint32_t kCmButtonPalette = 2;
constexpr uint32_t kCmCursorPalette = 3;
// The menu art's background patterns (32 x 32 pictures): the upper screen's, the CO page's and manual's, the shop's.
constexpr int32_t kCmPatternSide = 32;
constexpr uint32_t kCmPatternUpper = 0;
constexpr uint32_t kCmPatternCos = 1;
constexpr uint32_t kCmPatternShop = 2;
// Greyed art: the luminance weights of red, green and blue in 1/256.
constexpr uint32_t kCmGreyRed = 77;
constexpr uint32_t kCmGreyGreen = 150;
constexpr uint32_t kCmGreyBlue = 29;
// A face strip: the face alone, or the face and two more pieces.
constexpr uint32_t kCmFaceAlone = 1;
constexpr uint32_t kCmFacePieces = 3;
// The CO page's grid columns, and the shop's roster columns.
constexpr uint32_t kCmCoGridColumns = 3;
constexpr uint32_t kCmRosterColumns = 4;
// The texts after kCmManualTexts: the manual's upper text, its lower text, the manual page's text, its icons' texts;
// with the lines each shows.
constexpr uint32_t kCmManualUpperText = kCmManualTexts;
constexpr uint32_t kCmManualLowerText = kCmManualTexts + 1;
constexpr uint32_t kCmManualPageText = kCmManualTexts + 2;
constexpr uint32_t kCmManualIconTexts = kCmManualTexts + 3;
constexpr uint32_t kCmManualUpperLines = 5;
constexpr uint32_t kCmLowerTextLines = 2;
constexpr uint32_t kCmPowerTextLines = 3;
constexpr uint32_t kCmManualPageLines = 6;
// Portraits drawn at full scale (256 in 1/256); two picture names per CO, the first the portrait's.
constexpr int32_t kCmPortraitScale = 256;
constexpr uint32_t kCmPortraitNamesPerCo = 2;
// The CO drawn for an enemy CO number outside 1..kCombatCos.
constexpr uint32_t kCmEnemyFallbackCo = 5;
// A cell's palette number is the low four bits of its palette byte.
constexpr uint32_t kCmCellPaletteMask = 15;
// Unit sprites, 32 x 32, drawn around the unit's position; their facings up, down and sideways.
constexpr int32_t kCmSpriteHalf = 16;
constexpr uint32_t kCmSpriteFacingUp = 0;
constexpr uint32_t kCmSpriteFacingDown = 1;
constexpr uint32_t kCmSpriteFacingSide = 2;
// Hp shown as a digit: tenths rounded up.
constexpr uint32_t kCmHpPerDigit = 10;
// The banner's cycled entry (1) in bytes, and the bytes of a colour.
constexpr uint32_t kCmColourBytes = 2;
constexpr uint32_t kCmBannerCycledAt = kCmColourBytes;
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
// The pictures the screen keeps: the CO page's large one and the arena's two sides' small ones.
struct CombatPicturesState {
    CombatPicture large;
    CombatPicture sides[2];
};
CombatPicturesState cm_pictures;

uint32_t cm_colour(const uint8_t* palette, uint32_t n)
{
    return bgr555_scaled(bgr555_entry(palette, n));
}

// A w x h picture of 4-bit tiled art at (x, y), mirrored left to right when asked, greyed when asked; 0 is clear.
void cm_blit(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* tiles,
    const uint8_t* palette, bool mirror = false, bool grey = false)
{
    uint32_t colours[kPalette4Colours] = {};
    for (uint32_t n = 1; n < kPalette4Colours; ++n) {
        colours[n] = cm_colour(palette, n);
        if (grey) {
            const uint32_t c = colours[n];
            const uint32_t level
                = (((c >> 16) & 0xFF) * kCmGreyRed + ((c >> 8) & 0xFF) * kCmGreyGreen + (c & 0xFF) * kCmGreyBlue) >> 8;
            colours[n] = kPixelOpaque | level << 16 | level << 8 | level;
        }
    }
    const uint32_t tiles_across = width / kCellSide;
    for (uint32_t r = 0; r < height; ++r) {
        const int32_t row = y + static_cast<int32_t>(r);
        if (row < 0 || row >= kScreenHeight)
            continue;
        for (uint32_t c = 0; c < width; ++c) {
            const int32_t column = x + static_cast<int32_t>(mirror ? width - 1 - c : c);
            if (column < 0 || column >= kScreenWidth)
                continue;
            const uint32_t tile = (r / kCellSide) * tiles_across + c / kCellSide;
            const uint32_t value = cell4_pixel(tiles + tile * kCell4Bytes, c % kCellSide, r % kCellSide);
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
    for (int32_t y = y0; y < y1; y += kCmPatternSide)
        for (int32_t x = 0; x < kScreenWidth; x += kCmPatternSide)
            cm_blit(buffer, x, y, kCmPatternSide, std::min<uint32_t>(kCmPatternSide, static_cast<uint32_t>(y1 - y)),
                cm_art.menu.art + kCmMenuBackgrounds + pattern * kCmTile32, cm_art.menu.palettes);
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
        if (c == 0 || c == kCmLineBreak) {
            line[length] = '\0';
            if (lines < limit)
                cm_text(buffer, x, y + kCmLineHeight * static_cast<int32_t>(lines), line);
            ++lines;
            length = 0;
            if (c == 0 || lines >= limit)
                return;
            continue;
        }
        if (c < kCmFirstPrinted || length >= kCmLineChars)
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
    cm_blit(buffer, x, y, kCmSide32, kCmSide32, cm_art.menu.buttons + offset,
        cm_art.menu.palettes + kCmButtonPalette * kCmPaletteBytes);
}

// The handheld CO id of the chosen Combat CO.
uint32_t cm_co_id()
{
    return kCombatCoTable[cm_state.setup.co < kCombatCos ? cm_state.setup.co : 0];
}

bool cm_second_look()
{
    return cm_state.setup.co >= kCmSecondLookFirstCo && cm_state.setup.co <= kCmSecondLookLastCo;
}

// The face strip of CO `co` (three 16 x 16 pieces, or only the face) at (x, y).
void cm_face(uint32_t* buffer, uint32_t co, int32_t x, int32_t y, uint32_t pieces, bool grey = false)
{
    if (co >= kCmFaceCos)
        return;
    for (uint32_t i = 0; i < pieces; ++i)
        cm_blit(buffer, x + 16 * static_cast<int32_t>(i), y, kCmSide16, kCmSide16,
            cm_art.menu.faces + co * kCmFaceStrip + i * kCmTile16, cm_art.menu.face_palettes + co * kCmPaletteBytes,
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
        std::memcpy(name, co_info_body_files + kCmPortraitNamesPerCo * co * kCmPortraitNameChars, kCmPortraitNameChars);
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
        x, y, kCmPortraitScale, mirror);
}

// The shop icon of a unit kind (kind 1 and 2 take icon 4 while the chosen CO is 3..6); 5 for a kind not drawn.
uint32_t cm_kind_icon(uint32_t kind)
{
    switch (kind) {
    case kArenaKindFoot:
    case kArenaKindFootClimbing: return cm_second_look() ? kCmSecondLookIcon : 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return kCmNoIcon;
    }
}

void cm_draw_roster(uint32_t* buffer, int32_t x, int32_t y)
{
    for (uint32_t i = 0; i < cm_state.setup.count && i < kCombatMaxUnits; ++i) {
        const uint8_t kind = cm_state.setup.kinds[i];
        if (kind == kArenaKindFootClimbing)
            continue;
        const uint32_t icon = cm_kind_icon(kind);
        if (icon < kCmNoIcon)
            cm_blit(buffer, x + 24 * static_cast<int32_t>(i % kCmRosterColumns),
                y + 16 * static_cast<int32_t>(i / kCmRosterColumns), kCmSide16, kCmSide16,
                cm_art.menu.art + kCmMenuShopIcons + icon * kCmTile16,
                cm_art.menu.palettes + kCmIconPalette * kCmPaletteBytes);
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
    if (cm_state.page == kCmPageManual) {
        cm_fill(buffer, 4, 52, 248, 88, kCmWindowColour);
        cm_lines(buffer, 8, 56, kCmManualUpperLines, Text_Get(kCmManualUpperText));
        cm_fill(buffer, 4, 148, 248, 40, kCmWindowColour);
        cm_lines(buffer, 8, 152, kCmLowerTextLines, Text_Get(kCmManualLowerText));
        return 0;
    }
    cm_pattern(buffer, 64, kCmBandTop, kCmPatternUpper);
    const uint32_t co = cm_co_id();
    cm_portrait(buffer, cm_pictures.large, co, 72, 136, 1, kCmLargePictureBytes);
    cm_face(buffer, co, 168, 88, kCmFaceAlone);
    cm_blit(buffer, 136, 104, kCmSide16, kCmSide16, cm_art.menu.art + kCmMenuPowerIcon,
        cm_art.menu.palettes + kCmIconPalette * kCmPaletteBytes);
    cm_text(buffer, 152, 104, cm_text_or(co_tables.gCoTable[co].power_text, "CO Power"));
    cm_lines(buffer, 136, 120, kCmPowerTextLines, Text_Get(kCmPowerDescriptionText + cm_state.setup.co));
    cm_band(buffer, cm_state.page == kCmPageCos ? "Select a CO." : "Select units.");
    return 0;
}

void cm_draw_cos(uint32_t* buffer)
{
    cm_pattern(buffer, 0, kScreenHeight, kCmPatternCos);
    const uint32_t unlocks = cm_unlocks();
    for (uint32_t k = 0; k < kCombatCos; ++k) {
        const int32_t x = 48 + 56 * static_cast<int32_t>(k % kCmCoGridColumns);
        const int32_t y = 64 + 24 * static_cast<int32_t>(k / kCmCoGridColumns);
        cm_fill(buffer, x - 1, y - 1, 50, 18, kCmFaceBox);
        cm_face(buffer, kCombatCoTable[k], x, y, kCmFacePieces, port_cm_co_available(unlocks, k) == 0);
        if (k == cm_state.setup.co)
            cm_frame(buffer, x - 3, y - 3, 54, 22, kCmFrameColour);
    }
    cm_button(buffer, 224, 128, kCmButtonNext);
}

void cm_draw_shop(uint32_t* buffer)
{
    cm_pattern(buffer, 0, kScreenHeight, kCmPatternShop);
    const uint8_t* icons = cm_art.menu.palettes + kCmIconPalette * kCmPaletteBytes;
    char number[16];
    cm_text(buffer, 8, 8, cm_text_or(kCmSurplusText, "Surplus"));
    std::snprintf(number, sizeof(number), "%u", cm_state.setup.budget);
    cm_text_right(buffer, 112, 8, number);
    const uint32_t co = cm_co_id();
    cm_face(buffer, co, 140, 8, kCmFaceAlone);
    cm_face(buffer, co, 200, 8, kCmFacePieces);
    for (uint32_t c = 0; c < kCombatShopColumns; ++c) {
        const int32_t y = 24 + 16 * static_cast<int32_t>(c);
        const bool can = port_cm_can_buy(&cm_state.setup, c) != 0;
        const uint32_t colour = can ? kCmWhite : kCmGrey;
        cm_blit(
            buffer, 7, y, kCmSide16, kCmSide16, cm_art.menu.art + kCmMenuShopIcons + c * kCmTile16, icons, false, !can);
        cm_text(buffer, 24, y, cm_text_or(kCmUnitNameTexts[c], "Unit"), colour);
        std::snprintf(number, sizeof(number), "%u", port_cm_prices[c]);
        cm_text_right(buffer, 112, y, number, colour);
    }
    cm_blit(buffer, 112, 24 + 16 * static_cast<int32_t>(cm_state.shop_kind % kCombatShopColumns), kCmSide16, kCmSide16,
        cm_art.menu.art + kCmMenuCursor, cm_art.menu.palettes + kCmCursorPalette * kCmPaletteBytes);
    for (int32_t i = 0; i < static_cast<int32_t>(kCombatMaxUnits); ++i)
        cm_disc(buffer, 136 + 24 * (i % kCmRosterColumns), 32 + 16 * (i / kCmRosterColumns), 7, kCmDisc);
    cm_draw_roster(buffer, 127, 24);
    const uint32_t column = cm_state.shop_kind % kCombatShopColumns;
    const uint32_t picture = column + (cm_second_look() ? kCmSecondLookPictures : 0);
    cm_blit(buffer, 8, 88, kCmSide32, kCmSide32, cm_art.menu.art + kCmMenuPictures + picture * kCmTile32, icons);
    for (uint32_t r = 0; r < 4; ++r) {
        const int32_t y = 88 + 16 * static_cast<int32_t>(r);
        cm_text(buffer, 56, y, kCmRatingLabels[r]);
        for (uint32_t s = 0; s < kCmRatings[r][column]; ++s)
            cm_blit(buffer, 88 + 8 * static_cast<int32_t>(s), y + 4, kCmSide8, kCmSide8, cm_art.menu.art + kCmMenuStar,
                cm_art.menu.palettes + kCmCursorPalette * kCmPaletteBytes);
    }
    cm_lines(buffer, 8, 152, kCmLowerTextLines, Text_Get(kCmUnitDescriptionText + column));
    cm_blit(buffer, 216, 88, kCmSide32, kCmSide16, cm_art.menu.buttons + kCmButtonRefund,
        cm_art.menu.palettes + kCmButtonPalette * kCmPaletteBytes);
    if (port_cm_ready(&cm_state.setup) != 0)
        cm_button(buffer, 224, 128, kCmButtonStart);
    if (cm_state.map_error != 0)
        cm_band(buffer, "Combat map unavailable.");
}

void cm_draw_manual(uint32_t* buffer)
{
    cm_pattern(buffer, 0, kScreenHeight, kCmPatternCos);
    cm_lines(buffer, 8, 8, kCmManualPageLines, Text_Get(kCmManualPageText));
    for (uint32_t i = 0; i < kCmManualIcons; ++i) {
        const int32_t y = 104 + 16 * static_cast<int32_t>(i);
        cm_blit(buffer, 8, y, kCmSide16, kCmSide16, cm_art.manual.icons + i * kCmTile16, cm_art.manual.palette);
        const char* text = Text_Get(kCmManualIconTexts + i);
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
        const uint8_t* palette = cm_art.arena.sub_palettes + (1 + s) * kCmPaletteBytes;
        if (side.power_time > 0) {
            uint8_t cycled[kCmPaletteBytes];
            std::memcpy(cycled, palette, sizeof(cycled));
            const uint32_t source = (frame / kCmBannerCycleFrames) % kCmBannerCycleColours + 1;
            cycled[kCmBannerCycledAt] = palette[kCmColourBytes * source];
            cycled[kCmBannerCycledAt + 1] = palette[kCmColourBytes * source + 1];
            cm_blit(buffer, left, 176, kCmSide32, kCmSide16, cm_art.arena.banner, cycled);
            continue;
        }
        // A side without a CO (0) shows the gauge of the power table's entry 0 as well: its charge is capped at that
        // cost like any other side's.
        if (side.co >= kArenaPowers)
            continue;
        const uint32_t cost = arena.rules.power_cost[side.co];
        const uint32_t cells = std::min(cm_arena_gauge_cells(cost), kCmGaugeCellsDrawn);
        const bool full = cost > 0 && side.gauge >= cost;
        for (uint32_t c = 0; c < cells; ++c) {
            const uint32_t fill = cm_arena_gauge_fill(cost, side.gauge, c);
            const int32_t bob = full ? cm_arena_gauge_bob(static_cast<int32_t>(frame), static_cast<int32_t>(c)) : 0;
            cm_blit(buffer, left + 6 * static_cast<int32_t>(c), 184 - bob, kCmSide8, kCmSide8,
                cm_art.arena.sub + kCmGaugeCells + fill * kCmTile8, palette);
        }
    }
}

int ca_draw_upper(uint32_t* buffer)
{
    if (combat_hooks().wallpaper(buffer, 1) != 0)
        return -1;
    const CombatArena& arena = cm_state.arena;
    cm_portrait(buffer, cm_pictures.sides[0], cm_co_id(), 32, 128, 1, kCmSmallPictureBytes);
    const uint32_t enemy = arena.sides[1].co;
    const uint32_t enemy_id = enemy >= 1 && enemy <= kCombatCos ? kCombatCoTable[enemy - 1] : kCmEnemyFallbackCo;
    cm_portrait(buffer, cm_pictures.sides[1], enemy_id, 224, 128, 0, kCmSmallPictureBytes);
    const bool on_field = arena.actors[0].hp != 0;
    for (uint32_t i = 0; i < arena.roster_count && i < kCombatMaxUnits; ++i) {
        const uint32_t icon = cm_kind_icon(arena.roster[i]);
        if (icon >= kCmNoIcon)
            continue;
        const bool moving = arena.used[i] == 0 || (i == arena.selected && on_field);
        const uint32_t image = moving ? (arena.frames / kCmRosterFrameLength) % kCmRosterAnimation : kCmRosterSpent;
        cm_blit(buffer, 76 + 24 * static_cast<int32_t>(i / kArenaRosterRow),
            8 + 16 * static_cast<int32_t>(i % kArenaRosterRow), kCmSide16, kCmSide16,
            cm_art.arena.sub + kCmRosterIcons + (icon * kCmRosterImages + image) * kCmTile16,
            cm_art.arena.sub_palettes);
    }
    ca_draw_gauges(buffer, arena);
    if (arena.state == kArenaDeploying)
        cm_blit(buffer, 68 + 24 * (arena.selected / kArenaRosterRow), 16 * (arena.selected % kArenaRosterRow),
            kCmSide16, kCmSide16, cm_art.arena.sub + kCmSubCursor,
            cm_art.arena.sub_palettes + kCmCursorPalette * kCmPaletteBytes);
    if (arena.rules.time_limit > 0) {
        const uint32_t limit = kArenaFramesPerMinute * arena.rules.time_limit;
        const uint32_t r = arena.frames < limit ? limit - arena.frames : 0;
        char text[16];
        std::snprintf(
            text, sizeof(text), "%u:%02u", r / kArenaFramesPerMinute, (r / kCmFramesPerSecond) % kCmSecondsPerMinute);
        cm_text(buffer, 215, 4, text, kCmTimeColour);
    }
    return 0;
}

void ca_map_draw(uint32_t* buffer)
{
    const CombatArena& arena = cm_state.arena;
    cm_fill(buffer, 0, 0, kScreenWidth, kScreenHeight, kCmFieldColour);
    int32_t view_x = 0;
    int32_t view_y = 0;
    cm_arena_view(&arena, &view_x, &view_y);
    const int32_t width = arena.map.size & kCombatMapWidthMask;
    const int32_t height = arena.map.size >> kCombatMapHeightShift;
    const int32_t first_x = view_x / kArenaTilePixels;
    const int32_t first_y = view_y / kArenaTilePixels;
    for (int32_t pass = 0; pass < 2; ++pass) {
        // The top pieces take one row more: the piece of the cell below the last row shown is drawn over that row.
        const int32_t last_y = first_y + kCmViewTilesHigh + pass;
        for (int32_t ty = first_y; ty <= last_y && ty < height; ++ty) {
            for (int32_t tx = first_x; tx <= first_x + kCmViewTilesWide && tx < width; ++tx) {
                const uint32_t id = arena.map.cells[ty * width + tx];
                const int32_t px = tx * kArenaTilePixels - view_x;
                const int32_t py = ty * kArenaTilePixels - view_y;
                if (pass == 0) {
                    if (id < kCmCellArt)
                        cm_blit(buffer, px, py, kCmSide16, kCmSide16, cm_art.arena.cells + id * kCmTile16,
                            cm_art.arena.cell_palettes
                                + (cm_art.arena.cell_palettes[kCmPaletteBank + id] & kCmCellPaletteMask)
                                    * kCmPaletteBytes);
                    continue;
                }
                const uint8_t terrain = arena.terrain[id & (kArenaTerrainBytes - 1)];
                const uint32_t kind = attribute_kind(terrain);
                const uint32_t owner = std::min<uint32_t>(terrain >> kTerrainAttrOwnerShift, kCmLastOwner);
                const bool top
                    = std::find(std::begin(kCmTopKinds), std::end(kCmTopKinds), kind) != std::end(kCmTopKinds)
                    || (kind == kKindHq && owner != 0);
                if (!top)
                    continue;
                const uint32_t palette
                    = kind == kKindMountain || kind == kKindForest ? kCmTopPalette : kCmTopPalette + owner;
                cm_blit(buffer, px, py - kArenaTilePixels, kCmSide16, kCmSide16,
                    cm_art.arena.cells + (kCmCellArt + kind) * kCmTile16,
                    cm_art.arena.other_palettes + palette * kCmPaletteBytes);
            }
        }
    }
    for (const CombatArenaActor& unit : arena.actors) {
        if (unit.hp == 0 || unit.kind < 1 || unit.kind > kCmUnitKinds)
            continue;
        uint32_t look = unit.kind - 1u;
        if (unit.side == kArenaSidePlayer && unit.kind <= kArenaKindFootClimbing && cm_second_look())
            look = kCmSecondLookFirstLook + unit.kind - 1u;
        const uint32_t facing = unit.facing == kArenaFacingUp ? kCmSpriteFacingUp
            : unit.facing == kArenaFacingDown                 ? kCmSpriteFacingDown
                                                              : kCmSpriteFacingSide;
        const uint32_t frame = (unit.steps / kCmSpriteStepLength) % kCmSpriteFrames;
        const int32_t cx = unit.x / kArenaPixelUnits - view_x;
        const int32_t cy = unit.y / kArenaPixelUnits - view_y;
        cm_blit(buffer, cx - kCmSpriteHalf, cy - kCmSpriteHalf, kCmSide32, kCmSide32,
            cm_art.arena.units + ((look * kCmSpriteFacings + facing) * kCmSpriteFrames + frame) * kCmTile32,
            cm_art.arena.other_palettes
                + (unit.side == kArenaSidePlayer ? kCmPlayerUnitPalette : kCmEnemyUnitPalette) * kCmPaletteBytes,
            unit.facing == kArenaFacingRight);
        if (unit.hp <= kCmHpShownBelow) {
            const char digit[2] = { static_cast<char>('0' + (unit.hp + kCmHpPerDigit - 1) / kCmHpPerDigit), '\0' };
            cm_text(buffer, cx, cy + 1, digit);
        }
    }
    for (const CombatArenaShot& shot : arena.shots)
        if (shot.life > 0)
            cm_fill(buffer, shot.x / kArenaPixelUnits - view_x - 1, shot.y / kArenaPixelUnits - view_y - 1, 3, 3,
                kCmShotColour);
    for (const CombatArenaItem& item : arena.items) {
        if (item.timer == 0 || item.kind < 1 || item.kind > kCmUnitKinds)
            continue;
        if (item.timer < kCmItemBlinkFrames && (arena.frames & kCmItemBlinkBit) != 0)
            continue;
        cm_blit(buffer, item.x / kArenaPixelUnits - view_x - 8, item.y / kArenaPixelUnits - view_y - 8, kCmSide16,
            kCmSide16, cm_art.arena.items + (item.kind - 1u) * kCmTile16,
            cm_art.arena.other_palettes + kCmItemPalette * kCmPaletteBytes);
    }
    for (const CombatArenaBlast& blast : arena.blasts) {
        if (blast.timer == 0)
            continue;
        const int32_t bx = blast.x / kArenaPixelUnits - view_x;
        const int32_t by = blast.y / kArenaPixelUnits - view_y;
        cm_fill(buffer, bx - kCmBlastReach, by, 2 * kCmBlastReach + 1, 1, kCmBlastColour);
        cm_fill(buffer, bx, by - kCmBlastReach, 1, 2 * kCmBlastReach + 1, kCmBlastColour);
    }
    const uint8_t* buttons = cm_art.arena.other_palettes + kCmArenaButtonPalette * kCmPaletteBytes;
    if (cm_arena_power_ready(&arena, kArenaSidePlayer) != 0)
        cm_blit(buffer, 224, 160, kCmSide32, kCmSide32, cm_art.arena.buttons, buttons);
    if (arena.state == kArenaDeploying)
        cm_blit(buffer, 224, 160, kCmSide32, kCmSide32, cm_art.arena.buttons + kCmTile32, buttons);
    if (arena.state == kArenaWon || arena.state == kArenaLost) {
        cm_fill(buffer, 48, 72, 160, 48, kCmWindowColour);
        cm_frame(buffer, 48, 72, 160, 48, kCmWhite);
        const bool won = arena.state == kArenaWon;
        cm_text(buffer, 56, 80, won ? "Stage cleared!" : "Defeated");
        cm_text(buffer, 56, 104, !won ? "A/B: Exit" : cm_state.result_saved ? "A: Next  B: Exit" : "A: Save  B: Exit");
    }
}

void cm_draw_reset()
{
    cm_pictures = CombatPicturesState {};
}

} // namespace

int cm_draw(uint32_t* pixels, int upper)
{
    if (pixels == nullptr)
        return -1;
    if (cm_state.page == kCmPageArena)
        return upper != 0 ? ca_draw_upper(pixels) : (ca_map_draw(pixels), 0);
    if (upper != 0)
        return cm_draw_menu_upper(pixels);
    switch (cm_state.page) {
    case kCmPageCos: cm_draw_cos(pixels); break;
    case kCmPageShop: cm_draw_shop(pixels); break;
    case kCmPageManual: cm_draw_manual(pixels); break;
    default: break;
    }
    cm_button(pixels, 224, 160, kCmButtonBack);
    return 0;
}

KEST_MODULE_RESET(Subsystem, cm_draw_reset)
