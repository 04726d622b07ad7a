// The result screen's drawing: the outcome screen, the victory page, the statistics page and the score card's
// counters, over the map-select wallpaper (or, on the victory page, the CO's wallpapers).
#include "game/front/front_hooks.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/result_screen.h"
#include "game/front/survival_screen.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kResultDrawFault = "result screen graphics could not be rendered";
// Game kinds read here.
constexpr uint32_t kResultDrawSurvival = 3;
// The map wallpaper: its height in pixels and the lower screen's rows below the upper's.
constexpr uint32_t kResultWallRows = 320;
constexpr uint32_t kResultLowerRows = 192;
// 32 x 32-tile layers, 4 bits a pixel.
constexpr uint32_t kResultLayerTiles = 32;
constexpr uint32_t kResultShallow = 4;
// Ease kinds.
constexpr int32_t kResultEaseIn = 1;
constexpr int32_t kResultEaseOut = 4;
// The outcome: the banner starts at upper frame 32 and fades in over 64 frames to the weights (9, 9); the outro
// fades it out over 64 frames; the screens come from white over the first 32 frames.
constexpr int32_t kResultBannerStart = 32;
constexpr int32_t kResultBannerFrames = 64;
constexpr int32_t kResultBannerWeight = 9;
constexpr int32_t kResultFadeEnd = 31;
// Faces: the first slides in at upper frame 96, each 6 frames after the one before, over 18 frames; 32 pixels
// apart.
constexpr int32_t kResultFacesIn = 96;
constexpr int32_t kResultFaceLag = 6;
constexpr int32_t kResultFaceSlide = 18;
constexpr int32_t kResultFaceGap = 32;
constexpr int32_t kResultUpperFaceX = 24;
constexpr int32_t kResultUpperFaceY = 144;
constexpr int32_t kResultLowerFaceX = 232;
// The A prompt: the 32 x 32 picture at byte 1024 of the common controls, at (224, 160); shown from D + 96 (D + 109
// in Survival).
constexpr uint32_t kResultPromptAt = 1024;
constexpr int32_t kResultPromptX = 224;
constexpr int32_t kResultPromptY = 160;
constexpr uint32_t kResultPromptFrom = 96;
constexpr uint32_t kResultSurvivalPromptFrom = 109;
// The Survival panel: a window opening over 12 frames from D + 96.
constexpr uint32_t kResultPanelFrames = 12;
constexpr int32_t kResultPanelX = 16;
constexpr int32_t kResultPanelY = 112;
constexpr uint32_t kResultPanelCells = 28;
constexpr uint32_t kResultPanelRows = 6;
// Text colours.
constexpr uint32_t kResultDark = 0xff101010;
constexpr uint32_t kResultLabel = 0xffc6d3df;
constexpr uint32_t kResultValue = 0xfffaf4df;
// The victory page: confetti from frame 24; the caption's row, first column and letter steps; the portraits' row
// and rest columns; the plates' slide of 168 pixels over 16 frames from frame 8.
constexpr int32_t kResultConfettiFrom = 24;
constexpr int32_t kResultCaptionY = 80;
constexpr int32_t kResultCaptionX = 16;
constexpr int32_t kResultLetterWide = 32;
constexpr int32_t kResultLetterNarrow = 16;
constexpr uint32_t kResultLetterBytes = 512;
constexpr int32_t kResultPortraitY = 128;
constexpr int32_t kResultCoX = 64;
constexpr int32_t kResultPartnerX = 192;
constexpr int32_t kResultPlateDelay = 8;
constexpr int32_t kResultPlateFrames = 16;
constexpr int32_t kResultPlateSlide = 168;
constexpr int32_t kResultWallScrollX = 64;
// Confetti colours.
constexpr uint32_t kResultConfetti[4] = { 0xffeb444e, 0xffffd95c, 0xff4a83ec, 0xff53bc89 };
// The statistics page: the slide in from the right over 24 frames, its text ids, the property kinds.
constexpr int32_t kResultSlideFrames = 24;
constexpr uint32_t kResultDayText = 0xc00000ad;
constexpr uint32_t kResultLineTexts[3] = { 0x7a0001c3, 0x7a0001c4, 0x7a0001c5 };
constexpr uint32_t kResultBuiltText = 0x7a0001c6;
constexpr uint32_t kResultLostText = 0x7a0001c7;
constexpr uint32_t kResultPropertyKinds[5] = { 14, 10, 11, 6, 22 };
constexpr uint32_t kResultArmyIconBase = 74;
constexpr uint32_t kResultTimesIcon = 193;
constexpr uint32_t kResultDigitIcon = 140;
constexpr uint32_t kResultCountCap = 99;
constexpr uint32_t kResultUnitOrder = 28;
constexpr uint32_t kResultLastIconTile = 132;
constexpr uint32_t kResultLastArmy = 5;
constexpr uint32_t kResultFirstPropertyArmy = 1;
constexpr uint32_t kResultLastPropertyArmy = 9;
// The 8 x 16 statistics digits and the 16 x 16 point digits.
constexpr uint32_t kResultStatsDigitBytes = 64;
// Blends and fades weigh in sixteenths; a channel's brightest value.
constexpr int32_t kResultBlendScale = 16;
constexpr int32_t kResultChannelMax = 255;
// Faces slide in from 256 pixels away (240 when leaving the upper screen).
constexpr int32_t kResultFaceSlideFrom = 256;
constexpr int32_t kResultUpperFaceSlideTo = 240;
// The funds' unit text of a Survival value.
constexpr uint32_t kResultFundsUnitText = 0x79000004;
constexpr uint32_t kResultPointDigitBytes = 128;
// The score card: labels and values, the total's digits 12 pixels apart popping from double size over 8 frames.
constexpr int32_t kResultScoreSlide = -168;
constexpr int32_t kResultScoreX = 16;
constexpr int32_t kResultScoreValueDx = 152;
constexpr int32_t kResultDigitPop = 8;
constexpr int32_t kResultDigitStep = 12;
// Up and down arrows in the touch icons (16 x 16).
constexpr uint32_t kResultUpArrowAt = 1536;
constexpr uint32_t kResultDownArrowAt = 1664;
constexpr uint32_t kResultTileBytes = 32;

// Pixel (column, row) of a picture of 4-bit 8 x 8 tiles `tiles_across` tiles wide.
uint32_t result_texel(const uint8_t* tiles, uint32_t tiles_across, uint32_t column, uint32_t row)
{
    const uint32_t tile = (row / kCellSide) * tiles_across + column / kCellSide;
    return cell4_pixel(tiles + tile * kResultTileBytes, column % kCellSide, row % kCellSide);
}

void result_put(uint32_t* buffer, int32_t x, int32_t y, uint32_t pixel)
{
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
        buffer[y * kScreenWidth + x] = pixel;
}

// The colours of a CO byte: the clone palettes with bit 7, else the CO palettes; null above CO 27.
const uint8_t* result_co_palette(uint32_t co_byte)
{
    const uint32_t co = co_byte & kResultCoMask;
    if (co >= kCoCount)
        return nullptr;
    return (co_byte & kResultCloneBit) != 0 ? campaign_clone_palettes + kFrontPaletteBytes * co
                                            : port_co_palettes + kFrontPaletteBytes * co;
}

// A 32 x 32-tile layer of 4-bit tiles at scroll (0, scroll_y) into every pixel of `out`.
bool result_layer(const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* map, const uint8_t* palette,
    uint64_t palette_bytes, int32_t scroll_y, uint32_t* out)
{
    return port_text_bg(tiles, tile_bytes, map, kResultLayerTiles * kResultLayerTiles * 2, palette, palette_bytes,
               kResultShallow, kResultLayerTiles, kResultLayerTiles, 0, scroll_y, out)
        == 0;
}

// The layer's non-zero pixels over the screen, shifted `dx` pixels right.
void result_cover(uint32_t* buffer, const uint32_t* layer, int32_t dx)
{
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const uint32_t pixel = layer[y * kScreenWidth + x];
            if (pixel != 0)
                result_put(buffer, x + dx, y, pixel);
        }
}

// A TiledBackground's window with its transparent pixels in its palette's colour 0.
bool result_background(const TiledBackground& background, int32_t scroll_x, int32_t scroll_y, uint32_t* buffer)
{
    if (tiled_background_draw(background, scroll_x, scroll_y, buffer) != 0)
        return false;
    const uint32_t backdrop = colour(background.palette, 0);
    std::replace(buffer, buffer + kScreenPixelCount, 0u, backdrop);
    return true;
}

// The Versus wallpaper: the map wallpaper by the previous scroll counter, the lower screen 192 rows further.
bool result_wall_draw(uint32_t* buffer, bool upper)
{
    const uint32_t scroll = (result_view.previous_scroll / 2 + (upper ? 0 : kResultLowerRows)) % kResultWallRows;
    return result_background(front_skin.map_wall, 0, static_cast<int32_t>(scroll), buffer);
}

// Every non-zero layer pixel blended with the screen per channel as (a x layer + b x screen) / 16, capped at 255.
void result_overlay(uint32_t* buffer, const uint32_t* layer, int32_t a, int32_t b)
{
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        if (layer[i] == 0)
            continue;
        uint32_t out = kPixelOpaque;
        for (uint32_t shift = 0; shift <= 16; shift += 8) {
            const int32_t l = static_cast<int32_t>((layer[i] >> shift) & 0xFF);
            const int32_t s = static_cast<int32_t>((buffer[i] >> shift) & 0xFF);
            const int32_t c = std::clamp((a * l + b * s) / kResultBlendScale, 0, kResultChannelMax);
            out |= static_cast<uint32_t>(c) << shift;
        }
        buffer[i] = out;
    }
}

// Each channel c := (c x g + 255 x (16 - g)) / 16.
void result_whiten(uint32_t* buffer, uint32_t g)
{
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        uint32_t out = kPixelOpaque;
        for (uint32_t shift = 0; shift <= 16; shift += 8) {
            const uint32_t c = (buffer[i] >> shift) & 0xFF;
            constexpr auto kScale = static_cast<uint32_t>(kResultBlendScale);
            out |= ((c * g + kResultChannelMax * (kScale - g)) / kScale) << shift;
        }
        buffer[i] = out;
    }
}

// The A prompt.
void result_prompt(uint32_t* buffer)
{
    sprite(buffer, kResultPromptX, kResultPromptY, 32, 32, front_art.common_controls + kResultPromptAt,
        art_data_02138c68_u8);
}

uint32_t result_digit_count(uint32_t value)
{
    uint32_t count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// A count capped at 99 as icon digits: tens at x + 27, units at x + 35 (one pixel further right for 1 to 3). Kept:
// a count below 10 shows its units digit alone, without a leading zero at x + 27; the handheld game places the two
// digits without saying that a zero tens digit is drawn, and every other count of the front end drops leading zeros.
void result_icon_count(uint32_t* buffer, int32_t x, int32_t y, uint32_t count)
{
    const FrontHooks& hooks = front_hooks();
    count = std::min(count, kResultCountCap);
    const auto digit = [&](uint32_t d, int32_t at) {
        const int32_t nudge = d >= 1 && d <= 3 ? 1 : 0;
        hooks.port_front_icon(buffer, static_cast<int32_t>(kResultDigitIcon + d), at + nudge, y);
    };
    if (count >= 10)
        digit(count / 10, x + 27);
    digit(count % 10, x + 35);
}

// --- Stage 0 -----------------------------------------------------------------------------------------------------

// The banner's weights at this frame; false when no banner shows.
bool result_banner_weights(int32_t* a, int32_t* b)
{
    const ResultViewState& view = result_view;
    const int32_t frame = static_cast<int32_t>(view.upper_frame);
    if (view.intro_done != 0) {
        const int32_t u = std::max(0, frame - static_cast<int32_t>(result_face_delay()));
        *a = Math_Ease(kResultEaseIn, kResultBannerWeight, 0, u, kResultBannerFrames);
        *b = Math_Ease(kResultEaseIn, kResultBannerWeight, kResultBlendScale, u, kResultBannerFrames);
        return true;
    }
    const int32_t t = frame - kResultBannerStart;
    if (t <= 0)
        return false;
    if (t < kResultBannerFrames) {
        *a = t == 1 ? 1 : Math_Ease(kResultEaseOut, 2, kResultBannerWeight, t, kResultBannerFrames);
        *b = Math_Ease(kResultEaseOut, kResultBlendScale, kResultBannerWeight, t, kResultBannerFrames);
    } else {
        *a = kResultBannerWeight;
        *b = kResultBannerWeight;
    }
    return true;
}

// The faces of one side: the happy ones on the upper screen, the others mirrored on the lower.
void result_faces(uint32_t* buffer, bool upper)
{
    const ResultViewState& view = result_view;
    const uint32_t count = upper ? view.happy_count : view.sad_count;
    const int32_t frame = static_cast<int32_t>(view.upper_frame);
    for (uint32_t k = 0; k < count; ++k) {
        const int32_t lag = kResultFaceLag * static_cast<int32_t>(k);
        int32_t o = 0;
        if (view.intro_done == 0) {
            const int32_t s = frame - kResultFacesIn - lag;
            if (s < 0)
                continue;
            if (s < kResultFaceSlide)
                o = Math_Ease(kResultEaseOut, kResultFaceSlideFrom, 0, s, kResultFaceSlide);
        } else {
            const int32_t s = frame - lag;
            if (s >= kResultFaceSlide)
                continue;
            if (s > 0)
                o = -Math_Ease(
                    kResultEaseIn, 0, upper ? kResultUpperFaceSlideTo : kResultFaceSlideFrom, s, kResultFaceSlide);
        }
        const uint32_t co_byte = upper ? view.happy[k] : view.sad[k];
        const uint8_t* image = upper ? view.happy_images[k] : view.sad_images[k];
        const uint8_t* palette = result_co_palette(co_byte);
        if (palette == nullptr)
            continue;
        const int32_t step = kResultFaceGap * static_cast<int32_t>(k);
        if (upper)
            campaign_cells(buffer, image, kResultFaceBytes, palette, result_face_cells, sizeof(result_face_cells), 0,
                kResultUpperFaceX + step + o, kResultUpperFaceY, kCellsUnitScale, 0);
        else
            campaign_cells(buffer, image, kResultFaceBytes, palette, result_face_cells, sizeof(result_face_cells), 0,
                kResultLowerFaceX - step - o, 0, kCellsUnitScale, 1);
    }
}

// A Survival value at row y by the course's budget kind: time as hours : minutes, funds with their unit text, days.
void result_survival_number(uint32_t* buffer, int32_t y, uint32_t mode, uint32_t value)
{
    // The time in seconds.
    constexpr uint32_t kMinutesPerHour = 60;
    constexpr uint32_t kSecondsPerHour = kSurvivalSecondsPerMinute * kMinutesPerHour;
    // A value ending at x ends just left of x (its last digit at x - 8), as the War Room's columns read the same words.
    switch (mode % kSurvivalKinds) {
    case kSurvivalTimeCourse:
        result_stats_number(buffer, 184 - 8, y, value / kSecondsPerHour);
        clipped_name(buffer, 192, y, 8, ":", kResultDark);
        result_stats_number(buffer, 200, y, (value / kSurvivalSecondsPerMinute) % kMinutesPerHour / 10);
        result_stats_number(buffer, 208, y, (value / kSurvivalSecondsPerMinute) % 10);
        break;
    case kSurvivalFundsCourse:
        result_stats_number(buffer, 200 - 8, y, value);
        clipped_name(buffer, 208, y, 16, Text_Get(kResultFundsUnitText), kResultDark);
        break;
    default: result_stats_number(buffer, 208 - 8, y, value); break;
    }
}

// The Survival panel of the lower outcome screen.
void result_survival_panel(uint32_t* buffer)
{
    static constexpr uint32_t kUsedTexts[kSurvivalKinds] = { 0x79000006, 0x7900000c, 0x79000009 };
    static constexpr uint32_t kLeftTexts[kSurvivalKinds] = { 0x79000007, 0x7900000d, 0x7900000a };
    const ResultViewState& view = result_view;
    const uint32_t from = result_face_delay() + kResultPromptFrom;
    if (view.frame < from)
        return;
    const uint32_t age = view.frame - from;
    const uint32_t rows
        = std::max<uint32_t>(1, kResultPanelRows * std::min(age, kResultPanelFrames) / kResultPanelFrames);
    selector_window(buffer, kResultPanelX, kResultPanelY, kResultPanelCells, rows);
    if (age < kResultPanelFrames)
        return;
    const FrontHooks& hooks = front_hooks();
    const uint32_t mode = hooks.port_survival_course_mode();
    const BattleState* state = port_current_battle();
    selector_map_name(buffer, 24, 120, 88, Map_GetCurrentName());
    clipped_name(buffer, 112, 120, 56, Text_Get(kUsedTexts[mode % kSurvivalKinds]), kResultDark);
    clipped_name(buffer, 112, 136, 56, Text_Get(kLeftTexts[mode % kSurvivalKinds]), kResultDark);
    uint32_t used = 0;
    if (state != nullptr) {
        const PlayerRecord& first = state->players_ptr[1];
        used = mode % kSurvivalKinds == kSurvivalTimeCourse
            ? first.time_used
            : (mode % kSurvivalKinds == kSurvivalFundsCourse ? first.funds_spent : state->day);
    }
    const uint32_t remaining = hooks.port_survival_remaining();
    const uint32_t cost = hooks.Survival_GetMapCost(mode);
    const uint32_t left = view.winner == 1 && cost < remaining ? remaining - cost : 0;
    result_survival_number(buffer, 120, mode, used);
    result_survival_number(buffer, 136, mode, left);
}

bool result_draw_outcome(uint32_t* buffer, bool upper)
{
    const ResultViewState& view = result_view;
    if (view.versus != 0) {
        if (!result_wall_draw(buffer, upper))
            return false;
    } else if (!result_background(
                   front_skin.map_wall, 0, static_cast<int32_t>(view.frame / 2 % kResultWallRows), buffer)) {
        return false;
    }
    int32_t a = 0;
    int32_t b = 0;
    if (result_banner_weights(&a, &b)) {
        if (!result_layer(result_winlose_tiles, sizeof(result_winlose_tiles), upper ? result_win_map : result_lose_map,
                result_winlose_palette, sizeof(result_winlose_palette), 0, front_work.scratch))
            return false;
        result_overlay(buffer, front_work.scratch, a, b);
    }
    result_faces(buffer, upper);
    const bool survival
        = port_current_battle() != nullptr && port_current_battle()->rules.game_kind == kResultDrawSurvival;
    if (!upper && survival)
        result_survival_panel(buffer);
    const uint32_t prompt = result_face_delay() + (survival ? kResultSurvivalPromptFrom : kResultPromptFrom);
    if (!upper && view.intro_done == 0 && view.frame >= prompt)
        result_prompt(buffer);
    if (view.intro_done == 0 && view.upper_frame <= static_cast<uint32_t>(kResultFadeEnd))
        result_whiten(buffer, view.upper_frame / 2);
    return true;
}

// --- Stage 1 -----------------------------------------------------------------------------------------------------

// "VICTORY!" in the caption letters.
void result_caption(uint32_t* buffer)
{
    static constexpr char kCaption[] = "VICTORY!";
    int32_t x = kResultCaptionX;
    for (uint32_t i = 0; kCaption[i] != '\0'; ++i) {
        sprite(
            buffer, x, kResultCaptionY, 32, 32, result_caption_tiles + kResultLetterBytes * i, result_caption_palette);
        x += kCaption[i] == 'I' || kCaption[i] == '!' ? kResultLetterNarrow : kResultLetterWide;
    }
}

// The portraits and name plates of the lower victory page; b is the slide's step 0..16.
void result_plates(uint32_t* buffer, int32_t b)
{
    const ResultViewState& view = result_view;
    const int32_t slide = Math_Ease(kResultEaseOut, 256, 0, b, kResultPlateFrames);
    const uint8_t* co_palette = result_co_palette(view.co);
    if (co_palette != nullptr)
        campaign_cells(buffer, view.co_portrait, kResultPortraitBytes, co_palette, result_portrait_cells,
            sizeof(result_portrait_cells), 0, kResultCoX + slide, kResultPortraitY, kCellsUnitScale, 0);
    const uint8_t* partner_palette = result_co_palette(view.partner);
    if (view.portrait_count == 2 && partner_palette != nullptr)
        campaign_cells(buffer, view.partner_portrait, kResultPortraitBytes, partner_palette, result_portrait_cells,
            sizeof(result_portrait_cells), 0, kResultPartnerX - slide, kResultPortraitY, kCellsUnitScale, 1);
    const bool settled = b >= kResultPlateFrames;
    for (uint32_t k = 0; k < view.portrait_count && k < 2; ++k) {
        const int32_t base = view.portrait_count == 2 ? 100 + 40 * static_cast<int32_t>(k) : 140;
        const int32_t y = base + Math_Ease(kResultEaseOut, kResultPlateSlide, 0, b, kResultPlateFrames);
        if (y >= kScreenHeight)
            continue;
        selector_window(buffer, 0, y - 4, kScreenWidth / 8, 3);
        campaign_cells(buffer, k == 0 ? view.co_name : view.partner_name,
            k == 0 ? view.co_name_size : view.partner_name_size, result_name_palette, result_name_cells,
            sizeof(result_name_cells), 0, 96, y - 12, kCellsUnitScale, 0);
        if (settled && view.quote[k] != 0)
            clipped_name(buffer, 8, y + 4, 240, Text_Get(static_cast<uint32_t>(view.quote[k])), kResultDark);
    }
    if (settled)
        result_prompt(buffer);
}

bool result_draw_victory(uint32_t* buffer, bool upper)
{
    const ResultViewState& view = result_view;
    const int32_t b = std::clamp(static_cast<int32_t>(view.upper_frame) - kResultPlateDelay, 0, kResultPlateFrames);
    if (!result_background(upper ? view.wallpaper2 : view.wallpaper1, kResultWallScrollX, 0, buffer))
        return false;
    const int32_t confetti = static_cast<int32_t>(view.frame) - kResultConfettiFrom;
    if (upper) {
        for (const uint8_t* map : { result_lion_map, result_unicorn_map }) {
            if (!result_layer(result_lion_tiles, sizeof(result_lion_tiles), map, result_lion_palette,
                    sizeof(result_lion_palette), 4, front_work.scratch))
                return false;
            result_cover(buffer, front_work.scratch, 0);
        }
        if (confetti >= 0)
            result_confetti(buffer, confetti);
        result_caption(buffer);
        return true;
    }
    if (confetti >= 0 && front_state.dual_layout == 0)
        result_confetti(buffer, confetti);
    result_plates(buffer, b);
    return true;
}

// --- Stage 2 -----------------------------------------------------------------------------------------------------

// An arrow: up and down from the touch icons, left and right as their transposes.
void result_arrow(uint32_t* buffer, int32_t x, int32_t y, uint32_t direction)
{
    const bool vertical = direction == kKeyUp || direction == kKeyDown;
    const bool first = direction == kKeyUp || direction == kKeyLeft;
    const uint8_t* icon = front_art.tp_icons2 + (first ? kResultUpArrowAt : kResultDownArrowAt);
    for (uint32_t row = 0; row < 16; ++row)
        for (uint32_t column = 0; column < 16; ++column) {
            const uint32_t value = vertical ? result_texel(icon, 2, column, row) : result_texel(icon, 2, row, column);
            if (value != 0)
                result_put(buffer, x + static_cast<int32_t>(column), y + static_cast<int32_t>(row),
                    colour(art_data_02138c68_u8, value));
        }
}

// The properties of a kind that a player owns on the current map.
uint32_t result_property_count(const BattleState& state, uint32_t player, uint32_t kind)
{
    // A terrain byte holds the kind in bits 0-4 and the owner in bits 5-7.
    uint32_t count = 0;
    for (uint32_t y = 0; y < state.map_header_ptr->height && y < kMapMaxSide; ++y)
        for (uint32_t x = 0; x < state.map_header_ptr->width; ++x) {
            const uint32_t cell = state.map_grid_ptr->row_starts[y] + x;
            if (cell >= kMapMaxCells)
                continue;
            const uint32_t attribute = state.map_grid_ptr->terrain[cell];
            if (attribute_kind(attribute) == kind && (attribute >> 5 & 7u) == player)
                ++count;
        }
    return count;
}

// A CO's small face and name image at (x, y) and (x + 50, y + 1).
void result_small_co(uint32_t* buffer, uint32_t co_byte, int32_t x, int32_t y)
{
    const uint32_t co = co_byte & 0x7F;
    const uint8_t* palette = result_co_palette(co_byte);
    if (co == 0 || palette == nullptr)
        return;
    const uint8_t* face = front_hooks().port_co_small_face(co);
    if (face != nullptr)
        campaign_cells(
            buffer, face, 384, palette, co_info_face_oam, sizeof(co_info_face_oam), 0, x, y, kCellsUnitScale, 0);
    const uint32_t size = std::min<uint32_t>(byte_cursor::load_u32le(result_name_sizes + 4 * co), kResultNameBytes);
    campaign_cells(buffer, result_names + kResultNameBytes * co, size, result_name_palette, result_name_cells,
        sizeof(result_name_cells), 0, x + 50, y + 1, kCellsUnitScale, 0);
}

// The upper statistics page's army data.
void result_statistics_upper(uint32_t* layer, const BattleState& state, uint32_t player)
{
    const PlayerRecord& record = state.players_ptr[player];
    result_small_co(layer, record.co_slot[0] & 0xFF, 24, 40);
    result_small_co(layer, record.co_slot[1] & 0xFF, 132, 40);
    const uint32_t values[3] = { record.unit_count, record.funds_spent, record.damage_taken };
    for (uint32_t line = 0; line < 3; ++line) {
        const int32_t y = 56 + 16 * static_cast<int32_t>(line);
        clipped_name(layer, 40, y, 160, Text_Get(kResultLineTexts[line]), kResultDark);
        result_stats_number(layer, 208 - 8, y, values[line]);
    }
    // The property counts belong to armies 1..9, whose properties have a terrain palette (army + 6).
    if (record.army < kResultFirstPropertyArmy || record.army > kResultLastPropertyArmy)
        return;
    const FrontHooks& hooks = front_hooks();
    for (uint32_t k = 0; k < 5; ++k) {
        const int32_t x = k < 3 ? 40 + 68 * static_cast<int32_t>(k) : 40 + 68 * static_cast<int32_t>(k - 3);
        const int32_t y = k < 3 ? 102 : 136;
        hooks.port_front_icon(layer, static_cast<int32_t>(kResultTimesIcon), x + 18, y + 23);
        result_icon_count(layer, x, y + 17, result_property_count(state, player, kResultPropertyKinds[k]));
    }
}

// The lower statistics page's unit list.
void result_statistics_lower(uint32_t* layer, const BattleState& state, uint32_t player, uint32_t page)
{
    const PlayerRecord& record = state.players_ptr[player];
    clipped_name(layer, 32, 32, 192, Text_Get(page == 0 ? kResultBuiltText : kResultLostText), kResultDark);
    const FrontHooks& hooks = front_hooks();
    uint32_t k = 0;
    for (uint32_t entry = 0; entry < kResultUnitOrder; ++entry) {
        const uint32_t type = art_data_0215a51c_u8[entry];
        if (type < 1 || type > 26)
            continue;
        const uint32_t count = page == 0 ? record.units_built[type] : record.units_lost[type];
        if (count == 0)
            continue;
        const int32_t x = 25 + 54 * static_cast<int32_t>(k % 4);
        const int32_t y = 48 + 16 * static_cast<int32_t>(k / 4);
        const uint32_t tile = hooks.Player_GetUnitIconTile(player, type);
        if (record.army >= 1 && record.army <= kResultLastArmy && tile <= kResultLastIconTile)
            sprite(layer, x, y, 16, 16, data_021406f8 + tile * kResultTileBytes,
                gArmyPalettes + (record.army - 1) * kFrontPaletteBytes);
        hooks.port_front_icon(layer, static_cast<int32_t>(kResultTimesIcon), x + 18, y + 7);
        result_icon_count(layer, x, y + 1, count);
        ++k;
    }
}

bool result_draw_statistics(uint32_t* buffer, bool upper)
{
    const ResultViewState& view = result_view;
    if (view.versus != 0 ? !result_wall_draw(buffer, upper) : map_background(buffer, upper ? 1 : 0) != 0)
        return false;
    if (!result_layer(front_skin.map_frame_tiles, sizeof(front_skin.map_frame_tiles),
            upper ? result_stats_sub_map : result_stats_main_map, front_art.ui_palette, sizeof(front_art.ui_palette), 0,
            front_work.scratch))
        return false;
    const int32_t y = upper ? 24 : 16;
    const BattleState* state = port_current_battle();
    selector_map_name(front_work.scratch, 64, y, 120, Map_GetCurrentName());
    if (state != nullptr) {
        const uint32_t day = state->day;
        clipped_name(front_work.scratch, 203 - 8 * static_cast<int32_t>(result_digit_count(day)), y, 40,
            Text_Get(kResultDayText), kResultDark);
        result_stats_number(front_work.scratch, 224, y, day);
    }
    if (state != nullptr && view.army_count != 0) {
        const uint32_t player = view.armies[view.selected_army];
        front_hooks().port_front_icon(
            front_work.scratch, static_cast<int32_t>(kResultArmyIconBase + state->players_ptr[player].army), 24, y);
        if (upper)
            result_statistics_upper(front_work.scratch, *state, player);
        else
            result_statistics_lower(front_work.scratch, *state, player, view.list_page);
    }
    const int32_t frame = static_cast<int32_t>(view.upper_frame);
    const int32_t dx = frame < kResultSlideFrames ? Math_Ease(kResultEaseOut, 256, 0, frame, kResultSlideFrames) : 0;
    result_cover(buffer, front_work.scratch, dx);
    if (upper || frame < kResultSlideFrames)
        return true;
    if (view.selected_army != 0)
        result_arrow(buffer, 4, 88, kKeyLeft);
    if (view.army_count != 0 && view.selected_army + 1 < view.army_count)
        result_arrow(buffer, 236, 88, kKeyRight);
    if (view.list_page == 0)
        result_arrow(buffer, 120, 158, kKeyDown);
    else
        result_arrow(buffer, 120, 4, kKeyUp);
    result_prompt(buffer);
    return true;
}

// A 16 x 16 point digit scaled to `size` pixels around the centre (cx, cy).
void result_point_digit(uint32_t* buffer, uint32_t digit, int32_t cx, int32_t cy, int32_t size)
{
    const uint8_t* tiles = result_point_digits + kResultPointDigitBytes * digit;
    const int32_t left = cx - size / 2;
    const int32_t top = cy - size / 2;
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column) {
            const uint32_t value = result_texel(
                tiles, 2, static_cast<uint32_t>(column * 16 / size), static_cast<uint32_t>(row * 16 / size));
            if (value != 0)
                result_put(buffer, left + column, top + row, colour(result_point_palette, value));
        }
}

} // namespace

void result_stats_number(uint32_t* buffer, int32_t x, int32_t y, uint32_t value)
{
    int32_t at = x;
    do {
        const uint8_t* digit = result_stats_digits + kResultStatsDigitBytes * (value % 10);
        for (uint32_t row = 0; row < 16; ++row)
            for (uint32_t column = 0; column < 8; ++column) {
                const uint32_t texel = result_texel(digit, 1, column, row);
                if (texel != 0)
                    result_put(buffer, at + static_cast<int32_t>(column), y + static_cast<int32_t>(row),
                        colour(front_art.ui_palette, texel));
            }
        value /= 10;
        at -= 8;
    } while (value != 0);
}

void result_confetti(uint32_t* buffer, int32_t t)
{
    constexpr int32_t kPieces = 36;
    constexpr int32_t kPieceLife = 119;
    for (int32_t i = 0; i < kPieces; ++i) {
        const int32_t a = t - (11 * i) % 48;
        if (a < 0 || a > kPieceLife)
            continue;
        const uint32_t pixel = kResultConfetti[i % 4];
        const int32_t y = (i % 4 + 2) * a / 2;
        const int32_t x = (73 * i) % 248 + (i % 5 - 2) * a / 4;
        const int32_t width = 1 + (i + a / 3) % 4;
        // The piece is `width` pixels square, its last row at y - 3.
        for (int32_t row = y - 3 - (width - 1); row <= y - 3; ++row)
            for (int32_t column = x; column < x + width; ++column)
                result_put(buffer, column, row, pixel);
    }
}

int port_front_result_draw(uint32_t* buffer, int screen)
{
    ResultViewState& view = result_view;
    if (view.open == 0 || view.stage == kResultScore || buffer == nullptr)
        return 0;
    const bool upper = screen != 0;
    if (!upper)
        result_frame_bookkeeping();
    bool drawn;
    switch (view.stage) {
    case kResultOutcome: drawn = result_draw_outcome(buffer, upper); break;
    case kResultVictory: drawn = result_draw_victory(buffer, upper); break;
    default: drawn = result_draw_statistics(buffer, upper); break;
    }
    if (!drawn) {
        port_task_fault("%s", kResultDrawFault);
        return -1;
    }
    if (!upper)
        ++view.frame;
    return 1;
}

void port_front_result_draw_score(uint32_t* buffer)
{
    static constexpr const char* kLabels[3] = { "Speed", "Power", "Technique" };
    static constexpr const char* kRanks[4] = { "C", "B", "A", "S" };
    const ResultViewState& view = result_view;
    if (buffer == nullptr)
        return;
    const FrontHooks& hooks = front_hooks();
    const int32_t t = static_cast<int32_t>(view.frame);
    const bool ready = view.score_ready != 0;
    const int32_t x0
        = t <= 23 && !ready ? kResultScoreX + Math_Ease(kResultEaseOut, kResultScoreSlide, 0, t, 24) : kResultScoreX;
    const uint32_t n = static_cast<uint32_t>(std::max(0, t - 24));
    const uint32_t components[3] = { view.speed, view.power, view.technique };
    uint32_t sum = 0;
    char text[32];
    for (uint32_t i = 0; i < 3; ++i) {
        const int32_t y = 60 + 20 * static_cast<int32_t>(i);
        const uint32_t shown = ready ? components[i] : std::min(components[i], n);
        sum += shown;
        hooks.port_ui_text(buffer, x0, y, kLabels[i], kResultLabel);
        std::snprintf(text, sizeof(text), "%u pts", static_cast<unsigned>(shown));
        hooks.port_ui_text(buffer, x0 + kResultScoreValueDx, y, text, kResultValue);
    }
    hooks.port_ui_text(buffer, x0, 120, "Total", kResultLabel);
    std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(sum));
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    for (int32_t k = 0; k < length; ++k) {
        const int32_t x = (x0 - 16) + 212 - kResultDigitStep * length + kResultDigitStep * k;
        const int32_t m = t - 24 - static_cast<int32_t>(view.largest) - 4 * k;
        const int32_t size = !ready && m >= 0 && m < kResultDigitPop ? Math_Ease(kResultEaseOut, 32, 16, m, 8) : 16;
        result_point_digit(buffer, static_cast<uint32_t>(text[k] - '0'), x + 8, 117 + 8, size);
    }
    if (ready) {
        hooks.port_ui_text(buffer, kResultScoreX, 140, "Rank", kResultLabel);
        const uint32_t rank = std::clamp<uint32_t>(view.rank, 2, 5) - 2;
        hooks.port_ui_text(buffer, 168, 140, kRanks[rank], kResultValue);
    }
}
