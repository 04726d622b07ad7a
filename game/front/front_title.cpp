#include "game/front/front_title.h"

#include "game/front/draw_utils.h"
#include "game/front/front_hooks.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/menu_quad.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// The layers' scroll dividers and wrap widths.
constexpr uint32_t kTitleBackDivider = 12;
constexpr uint32_t kTitleFrontDivider = 6;
constexpr uint32_t kTitleBackWrap = 320;
constexpr uint32_t kTitleFrontWrap = 256;
// Mix weights of the front layer over the back (sixteenths): upper screen, lower screen.
constexpr uint32_t kTitleUpperBack = 4;
constexpr uint32_t kTitleUpperFront = 14;
constexpr uint32_t kTitleLowerBack = 14;
constexpr uint32_t kTitleLowerFront = 2;
// The logo's size, its rows on each title, and the point its silhouettes zoom about.
constexpr int32_t kLogoWidth = 256;
constexpr int32_t kLogoHeight = 128;
constexpr int32_t kLogoRowUpper = 48;
constexpr int32_t kLogoRowSingle = 4;
constexpr uint32_t kLogoColours = 256;
constexpr int32_t kLogoCentreX = 128;
constexpr int32_t kLogoCentreY = 48;
constexpr int64_t kLogoZoomScale = 2048;
constexpr int64_t kLogoZoomDivisor = 340512;
// The title entry's ages: the logo is hidden up to 63, the silhouettes run from 64 to 124, the flash is full at
// 124 and clears by 149; the darkening runs above 688.
constexpr uint32_t kEntrySilhouetteStart = 64;
constexpr uint32_t kEntryShown = 124;
constexpr uint32_t kEntryFlashPeak = 124;
constexpr uint32_t kEntryFlashClearStart = 125;
constexpr uint32_t kEntryFlashClearEnd = 148;
constexpr uint32_t kEntrySkippedFlashEnd = 23;
constexpr uint32_t kEntryFlashSpan = 24;
constexpr uint32_t kEntryDarkStart = 688;
// The silhouette passes: the first zooms from 1,166 to 166 over 60 steps with strength 30; the second from 166 - 200
// with a cubic ease of its strength to 31.
constexpr int32_t kSilhouetteSteps = 60;
constexpr int32_t kSilhouetteFirstFrom = 1166;
constexpr int32_t kSilhouetteFirstSpan = 1000;
constexpr int32_t kSilhouetteFirstStrength = 30;
constexpr int32_t kSilhouetteFull = 166;
constexpr int32_t kSilhouetteSecondFrom = -200;
constexpr int32_t kSilhouetteSecondLeast = -165;
constexpr int32_t kSilhouetteCubeDivisor = 216000;
constexpr int32_t kFullStrength = 31;
// Full-screen fades work in sixteenths on 5-bit channels.
constexpr uint32_t kFadeSteps = 16;
// The notice strip: seven 32 x 16 blocks of 256 bytes from (16, 174).
constexpr uint32_t kNoticeBlocks = 7;
constexpr uint32_t kNoticeBlockBytes = 256;
constexpr int32_t kNoticeX = 16;
constexpr int32_t kNoticeStep = 32;
constexpr int32_t kNoticeY = 174;
constexpr uint32_t kNoticeWidth = 32;
constexpr uint32_t kNoticeHeight = 16;
// The prompt's rows on the one-screen title, and the one-screen picture's layer rows (0..127 to 64..191).
constexpr int32_t kPromptRowSingle = 32;
constexpr uint32_t kSingleLayerRows = 128;
constexpr uint32_t kSingleLayerTop = 64;
// The opening animation: the drop over 40 steps, the hold to 56 (sound 76), the fold 57..64, the pause 65, the
// unfold 66..72; the cosine table 4096 x cos(k pi / 16).
constexpr int32_t kOpeningDropSteps = 40;
constexpr int32_t kOpeningDropFrom = 256;
constexpr int32_t kOpeningEaseOut = 4;
constexpr uint32_t kOpeningHoldEnd = 56;
constexpr uint32_t kOpeningFoldEnd = 64;
constexpr uint32_t kOpeningPause = 65;
constexpr uint32_t kOpeningUnfoldMirror = 73;
constexpr uint32_t kOpeningSound = 76;
constexpr int32_t kOpeningCosine[9] = { 4096, 4017, 3784, 3406, 2896, 2276, 1567, 799, 0 };
constexpr int32_t kUnitScale = 4096;
// One pixel's opaque alpha and channel mask.
constexpr uint32_t kTitleOpaque = 0xFF000000u;
constexpr uint32_t kTitleChannel = 0xFFu;

uint32_t title_channel(uint32_t pixel, uint32_t shift)
{
    return (pixel >> shift) & kTitleChannel;
}

// The title layers rendered once, each over its whole wrap width (at most 320 columns: the map's columns 0 .. wrap - 1,
// repeating as the map does), so that a frame copies them instead of rendering them again. `title_strip_wrap` is 0
// while a layer's strip is not made.
constexpr uint32_t kTitleStripWidth = kTitleBackWrap;
constexpr uint32_t kTitleLayerCount = 4;

// The mixed layers of each title screen, held with the strip columns and backdrop they were mixed from (the strips
// themselves change only through title_forget_layers): the front layer moves every 6 frames, the back every 12, so
// most frames copy the mix instead of working it out again.
struct HeldTitleMix {
    bool held;
    uint32_t back_column;
    uint32_t front_column;
    uint32_t backdrop;
    uint32_t pixels[kScreenPixelCount];
};
// The strips, and the mixes of the lower screen [0] and the upper [1]. title_forget_layers drops them through their
// keys (`title_strip_wrap`, `held`), without writing the pictures behind them.
struct TitleCacheState {
    uint32_t title_strips[kTitleLayerCount][kScreenHeight * kTitleStripWidth] = {};
    uint32_t title_strip_wrap[kTitleLayerCount] = {};
    HeldTitleMix held_title_mixes[2] = {};
};
TitleCacheState title_cache;

// The strip of a title layer for `wrap` (256..320), made on first use; nullptr for another layer or wrap, or when
// the layer cannot be rendered.
const uint32_t* title_layer_strip(const TiledBackground& layer, uint32_t wrap)
{
    uint32_t index = 0;
    while (index < kTitleLayerCount && &front_art.title_layers[index] != &layer)
        ++index;
    if (index == kTitleLayerCount || wrap < static_cast<uint32_t>(kScreenWidth) || wrap > kTitleStripWidth)
        return nullptr;
    uint32_t* strip = title_cache.title_strips[index];
    if (title_cache.title_strip_wrap[index] == wrap)
        return strip;
    title_cache.title_strip_wrap[index] = 0;
    // A mix held from the strip before goes with it.
    for (HeldTitleMix& held : title_cache.held_title_mixes)
        held.held = false;
    // The window at scroll 0 gives columns 0..255; the one at wrap - 256 the rest up to wrap - 1.
    const uint32_t tail = wrap - static_cast<uint32_t>(kScreenWidth);
    for (const uint32_t left : { 0u, tail }) {
        if (tiled_background_draw(layer, static_cast<int32_t>(left), 0, front_work.wrap_pixels) != 0)
            return nullptr;
        for (int32_t row = 0; row < kScreenHeight; ++row)
            std::memcpy(strip + row * kTitleStripWidth + left, front_work.wrap_pixels + row * kScreenWidth,
                kScreenWidth * sizeof(uint32_t));
    }
    title_cache.title_strip_wrap[index] = wrap;
    return strip;
}

// Each channel of the two pixels mixed as (back x wb + front x wf) / 16, at most 255: red and blue in one word and
// green in another (the weights add to at most 18, so a channel's sum stays below 2^13 and never reaches the next
// channel), a quotient of 256 or more saturating to 255.
uint32_t title_mix(uint32_t back, uint32_t front, uint32_t back_weight, uint32_t front_weight)
{
    constexpr uint32_t kRedBlue = 0x00FF00FFu;
    constexpr uint32_t kGreen = 0x0000FF00u;
    constexpr uint32_t kRedBlueCarry = 0x01000100u;
    constexpr uint32_t kGreenCarry = 0x00010000u;
    uint32_t red_blue = ((back & kRedBlue) * back_weight + (front & kRedBlue) * front_weight) >> 4;
    uint32_t green = (((back & kGreen) >> 8) * back_weight + ((front & kGreen) >> 8) * front_weight) << 4;
    const uint32_t red_blue_over = red_blue & kRedBlueCarry;
    red_blue = (red_blue | (red_blue_over - (red_blue_over >> 8))) & kRedBlue;
    green = (green & kGreenCarry) != 0 ? kGreen : green & kGreen;
    return kTitleOpaque | red_blue | green;
}

// Whether the entry animation still hides the logo's plain form, the prompt and the notice strip.
bool title_entry_hides()
{
    return front_state.title_entry_engaged != 0 && front_state.title_entry_skipped == 0
        && front_state.title_entry_age <= kEntryShown;
}

// One screen's two layers and how they mix: each layer's picture (`stride` pixels a row, repeating every `wrap`
// columns, screen column c showing its column (scroll + c) mod wrap), the backdrop under the back layer and the
// weights.
struct TitleMixInputs {
    const uint32_t* back;
    const uint32_t* front;
    uint32_t back_stride;
    uint32_t front_stride;
    uint32_t back_wrap;
    uint32_t front_wrap;
    uint32_t back_scroll;
    uint32_t front_scroll;
    uint32_t backdrop;
    uint32_t back_weight;
    uint32_t front_weight;
    uint32_t* out;
};

// The mixed screen: the backdrop where the back layer is transparent, the front layer mixed over that where it is
// not. A row goes in runs of columns within which neither layer wraps. `out` may be the back picture itself (each
// pixel reads only its own column).
[[gnu::always_inline]] inline void title_mix_screen(const TitleMixInputs& in)
{
    for (uint32_t row = 0; row < static_cast<uint32_t>(kScreenHeight); ++row) {
        const uint32_t* back_row = in.back + row * in.back_stride;
        const uint32_t* front_row = in.front + row * in.front_stride;
        uint32_t* out = in.out + row * kScreenWidth;
        uint32_t back_column = in.back_scroll;
        uint32_t front_column = in.front_scroll;
        for (uint32_t column = 0; column < static_cast<uint32_t>(kScreenWidth);) {
            const uint32_t run
                = std::min({ kScreenWidth - column, in.back_wrap - back_column, in.front_wrap - front_column });
            const uint32_t* back = back_row + back_column;
            const uint32_t* front = front_row + front_column;
            uint32_t* to = out + column;
            KEST_INDEPENDENT_ITERATIONS
            for (uint32_t i = 0; i < run; ++i) {
                const uint32_t under = back[i] != 0 ? back[i] : in.backdrop;
                const uint32_t over = front[i];
                to[i] = over != 0 ? title_mix(under, over, in.back_weight, in.front_weight) : under;
            }
            column += run;
            back_column = back_column + run == in.back_wrap ? 0 : back_column + run;
            front_column = front_column + run == in.front_wrap ? 0 : front_column + run;
        }
    }
}

// A channel c of a silhouetted pixel: c + (255 - c) x w / 31, the quotient taken as n x 33,826 / 2^20, which is
// n / 31 rounded down for every n up to 255 x 31 (checked below), so that it runs in 32-bit lanes.
constexpr uint32_t kLitReciprocal = 33826;
constexpr uint32_t kLitShift = 20;

constexpr uint32_t title_lit(uint32_t c, uint32_t strength)
{
    return c + (((kTitleChannel - c) * strength * kLitReciprocal) >> kLitShift);
}

constexpr bool title_lit_exact()
{
    for (uint32_t c = 0; c <= kTitleChannel; ++c)
        for (uint32_t w = 0; w <= static_cast<uint32_t>(kFullStrength); ++w)
            if (title_lit(c, w) != c + (kTitleChannel - c) * w / kFullStrength)
                return false;
    return true;
}
static_assert(title_lit_exact());

// One screen row of a silhouette pass: the pixels first .. end - 1 whose logo column (column[x], -1 outside the
// logo) holds a non-zero logo pixel move toward white.
struct SilhouetteRow {
    const uint8_t* logo_row;
    const int32_t* column;
    uint32_t* pixels;
    int32_t first;
    int32_t end;
    uint32_t strength;
};

[[gnu::always_inline]] inline void title_silhouette_row(const SilhouetteRow& in)
{
    // Read once: the stores to the pixels could otherwise change them.
    const uint8_t* logo_row = in.logo_row;
    const int32_t* columns = in.column;
    uint32_t* pixels = in.pixels;
    const int32_t end = in.end;
    const uint32_t strength = in.strength;
    KEST_INDEPENDENT_ITERATIONS
    for (int32_t x = in.first; x < end; ++x) {
        const int32_t column = columns[x];
        // Outside the logo the row's first byte is read and ignored.
        const bool lit = (logo_row[column >= 0 ? column : 0] != 0) & (column >= 0);
        const uint32_t pixel = pixels[x];
        const uint32_t white = kTitleOpaque | title_lit(title_channel(pixel, 16), strength) << 16
            | title_lit(title_channel(pixel, 8), strength) << 8 | title_lit(title_channel(pixel, 0), strength);
        pixels[x] = lit ? white : pixel;
    }
}

// One silhouette pass: screen pixels over a non-zero logo pixel under zoom z move toward white by w / 31. The logo
// column of a screen column and the logo row of a screen row do not depend on each other: each is worked out once.
void title_silhouette(uint32_t* buffer, int32_t y0, int64_t zoom, uint32_t strength)
{
    static const auto row_pass = form_for_processor<title_silhouette_row, const SilhouetteRow&>();
    int32_t logo_column[kScreenWidth];
    int32_t first = kScreenWidth;
    int32_t end = 0;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const int64_t u
            = (static_cast<int64_t>(x) - kLogoCentreX) * kLogoZoomScale * zoom / kLogoZoomDivisor + kLogoCentreX;
        logo_column[x] = u < 0 || u >= kLogoWidth ? -1 : static_cast<int32_t>(u);
        if (logo_column[x] >= 0) {
            first = std::min(first, x);
            end = x + 1;
        }
    }
    if (first >= end)
        return;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        const int64_t v
            = (static_cast<int64_t>(y) - kLogoCentreY - y0) * kLogoZoomScale * zoom / kLogoZoomDivisor + kLogoCentreY;
        if (v < 0 || v >= kLogoHeight)
            continue;
        row_pass({ title_art.logo + v * kLogoWidth, logo_column, buffer + y * kScreenWidth, first, end, strength });
    }
}

// Every pixel through a 5-bit fade: `toward_white` moves each channel toward 31 by w / 16, else toward 0. A channel's
// result depends on its own value alone, so the 256 results are worked out first.
void title_fade(uint32_t* buffer, uint32_t weight, bool toward_white)
{
    uint32_t faded[256];
    for (uint32_t c = 0; c < 256; ++c) {
        uint32_t c5 = c >> 3;
        c5 = toward_white ? c5 + (31 - c5) * weight / kFadeSteps : c5 - c5 * weight / kFadeSteps;
        faded[c] = widen5_repeated(c5);
    }
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        const uint32_t pixel = buffer[i];
        buffer[i] = kTitleOpaque | faded[title_channel(pixel, 16)] << 16 | faded[title_channel(pixel, 8)] << 8
            | faded[title_channel(pixel, 0)];
    }
}

// The notice strip's seven blocks at row 174.
void title_notice_strip(uint32_t* buffer)
{
    for (uint32_t block = 0; block < kNoticeBlocks; ++block)
        sprite(buffer, kNoticeX + kNoticeStep * static_cast<int32_t>(block), kNoticeY, kNoticeWidth, kNoticeHeight,
            title_art.notice_strip_tiles + block * kNoticeBlockBytes, title_art.notice_strip_palette);
}

// Draws the 192 x 144 menu picture through the quad renderer into `buffer`; false when a quad failed.
bool title_opening_picture(uint32_t* buffer)
{
    port_front_quad_target(
        buffer, title_art.labels, sizeof(title_art.labels), title_art.palettes, sizeof(title_art.palettes));
    MainMenu_DrawPicture192x144();
    const bool failed = port_front_quad_failed() != 0;
    port_front_quad_target(nullptr, nullptr, 0, nullptr, 0);
    return !failed;
}

} // namespace

int title_bg_draw(const TiledBackground& layer, uint32_t s, uint32_t wrap, uint32_t* buffer)
{
    if (wrap == 0)
        return -1;
    const uint32_t* strip = title_layer_strip(layer, wrap);
    if (strip != nullptr) {
        // Column c of the screen is column (s + c) mod wrap of the strip.
        const uint32_t scroll = s % wrap;
        const uint32_t first = wrap - scroll < kScreenWidth ? wrap - scroll : kScreenWidth;
        for (int32_t row = 0; row < kScreenHeight; ++row) {
            const uint32_t* from = strip + row * kTitleStripWidth;
            uint32_t* to = buffer + row * kScreenWidth;
            std::memcpy(to, from + scroll, first * sizeof(uint32_t));
            std::memcpy(to + first, from, (kScreenWidth - first) * sizeof(uint32_t));
        }
        return 0;
    }
    const uint32_t scroll = s % wrap;
    if (tiled_background_draw(layer, static_cast<int32_t>(scroll), 0, buffer) != 0)
        return -1;
    const uint32_t seam = wrap - scroll;
    if (seam >= static_cast<uint32_t>(kScreenWidth))
        return 0;
    if (tiled_background_draw(layer, 0, 0, front_work.wrap_pixels) != 0)
        return -1;
    for (int32_t row = 0; row < kScreenHeight; ++row)
        for (uint32_t column = 0; column + seam < static_cast<uint32_t>(kScreenWidth); ++column)
            buffer[row * kScreenWidth + seam + column] = front_work.wrap_pixels[row * kScreenWidth + column];
    return 0;
}

int title_draw(uint32_t* buffer, int upper)
{
    static const auto mix_screen = form_for_processor<title_mix_screen, const TitleMixInputs&>();
    const TiledBackground& back = front_art.title_layers[upper != 0 ? 0 : 2];
    const TiledBackground& front = front_art.title_layers[upper != 0 ? 1 : 3];
    const uint32_t back_scroll = front_state.frame / kTitleBackDivider;
    const uint32_t front_scroll = front_state.frame / kTitleFrontDivider;
    TitleMixInputs mix { nullptr, nullptr, kTitleStripWidth, kTitleStripWidth, kTitleBackWrap, kTitleFrontWrap,
        back_scroll % kTitleBackWrap, front_scroll % kTitleFrontWrap, colour(back.palette, 0),
        upper != 0 ? kTitleUpperBack : kTitleLowerBack, upper != 0 ? kTitleUpperFront : kTitleLowerFront, buffer };
    // Both layers' strips at hand: mixed straight from them. Otherwise each layer is drawn on its own as
    // title_bg_draw does (which fails the same way) and the two screens are mixed.
    mix.back = title_layer_strip(back, kTitleBackWrap);
    mix.front = mix.back != nullptr ? title_layer_strip(front, kTitleFrontWrap) : nullptr;
    if (mix.back != nullptr && mix.front != nullptr) {
        HeldTitleMix& held = title_cache.held_title_mixes[upper != 0 ? 1 : 0];
        if (!held.held || held.back_column != mix.back_scroll || held.front_column != mix.front_scroll
            || held.backdrop != mix.backdrop) {
            mix.out = held.pixels;
            mix_screen(mix);
            held.held = true;
            held.back_column = mix.back_scroll;
            held.front_column = mix.front_scroll;
            held.backdrop = mix.backdrop;
        }
        std::memcpy(buffer, held.pixels, sizeof(held.pixels));
    } else {
        if (title_bg_draw(back, back_scroll, kTitleBackWrap, buffer) != 0
            || title_bg_draw(front, front_scroll, kTitleFrontWrap, front_work.scratch) != 0)
            return -1;
        mix = { buffer, front_work.scratch, kScreenWidth, kScreenWidth, kScreenWidth, kScreenWidth, 0, 0, mix.backdrop,
            mix.back_weight, mix.front_weight, buffer };
        mix_screen(mix);
    }
    if (upper != 0) {
        title_entry_logo_at(buffer, kLogoRowUpper);
        if (!title_entry_hides())
            title_notice_strip(buffer);
    } else if (!title_entry_hides() && title_prompt_draw(buffer, 0) != 0) {
        return -1;
    }
    title_entry_white(buffer);
    title_idle_black(buffer);
    return 0;
}

int title_draw_single(uint32_t* buffer)
{
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        buffer[i] = title_art.title_background[i];
    if (title_bg_draw(
            front_art.title_layers[2], front_state.frame / kTitleBackDivider, kTitleBackWrap, front_work.scratch)
        != 0)
        return -1;
    for (uint32_t row = 0; row < kSingleLayerRows; ++row)
        for (int32_t column = 0; column < kScreenWidth; ++column) {
            const uint32_t pixel = front_work.scratch[row * kScreenWidth + column];
            if (pixel != 0)
                buffer[(row + kSingleLayerTop) * kScreenWidth + column] = pixel;
        }
    title_entry_logo_at(buffer, kLogoRowSingle);
    if (!title_entry_hides()) {
        if (title_prompt_draw(buffer, kPromptRowSingle) != 0)
            return -1;
        title_notice_strip(buffer);
    }
    title_entry_white(buffer);
    title_idle_black(buffer);
    return 0;
}

int title_prompt_draw(uint32_t* buffer, int32_t y)
{
    if (port_text_bg(title_art.prompt_tiles, sizeof(title_art.prompt_tiles), title_art.prompt_map,
            sizeof(title_art.prompt_map), title_art.prompt_palette, sizeof(title_art.prompt_palette), 4, 32, 32, 0, 0,
            front_work.scratch)
        != 0)
        return -1;
    for (int32_t row = 0; row < kScreenHeight && y + row < kScreenHeight; ++row) {
        if (y + row < 0)
            continue;
        for (int32_t column = 0; column < kScreenWidth; ++column) {
            const uint32_t pixel = front_work.scratch[row * kScreenWidth + column];
            if (pixel != 0)
                buffer[(y + row) * kScreenWidth + column] = pixel;
        }
    }
    return 0;
}

void title_entry_logo_at(uint32_t* buffer, int32_t y0)
{
    const uint32_t age = front_state.title_entry_age;
    if (front_state.title_entry_engaged == 0 || front_state.title_entry_skipped != 0 || age > kEntryShown) {
        uint32_t colours[kLogoColours];
        for (uint32_t index = 0; index < kLogoColours; ++index)
            colours[index] = colour(title_art.logo_palette, index);
        for (int32_t row = 0; row < kLogoHeight; ++row) {
            const int32_t y = y0 + row;
            if (y < 0 || y >= kScreenHeight)
                continue;
            for (int32_t x = 0; x < kLogoWidth; ++x) {
                const uint8_t index = title_art.logo[row * kLogoWidth + x];
                if (index != 0)
                    buffer[y * kScreenWidth + x] = colours[index];
            }
        }
        return;
    }
    if (age < kEntrySilhouetteStart)
        return;
    const int32_t t = static_cast<int32_t>(age - kEntrySilhouetteStart);
    title_silhouette(
        buffer, y0, kSilhouetteFirstFrom - kSilhouetteFirstSpan * t / kSilhouetteSteps, kSilhouetteFirstStrength);
    const int32_t e = kSilhouetteSecondFrom + (-kSilhouetteSecondFrom * t) / kSilhouetteSteps;
    const int32_t w = kFullStrength * t * t * t / kSilhouetteCubeDivisor;
    if (e >= kSilhouetteSecondLeast && w != 0)
        title_silhouette(buffer, y0, kSilhouetteFull + e, static_cast<uint32_t>(w));
}

void title_entry_white(uint32_t* buffer)
{
    if (front_state.title_entry_engaged == 0)
        return;
    const uint32_t a = front_state.title_entry_age;
    uint32_t w = 0;
    if (front_state.title_entry_skipped != 0) {
        if (a > kEntrySkippedFlashEnd)
            return;
        w = kFadeSteps - kFadeSteps * a / kEntryFlashSpan;
    } else if (a < kEntrySilhouetteStart) {
        w = kFadeSteps - a / 4;
    } else if (a == kEntryFlashPeak) {
        w = kFadeSteps;
    } else if (a >= kEntryFlashClearStart && a <= kEntryFlashClearEnd) {
        w = kFadeSteps - kFadeSteps * (a - kEntryFlashClearStart) / kEntryFlashSpan;
    } else {
        return;
    }
    title_fade(buffer, w, true);
}

void title_idle_black(uint32_t* buffer)
{
    const uint32_t a = front_state.title_entry_age;
    if (front_state.title_entry_engaged == 0 || a <= kEntryDarkStart)
        return;
    const uint32_t d = a < kTitleEntryEnd ? (a - kEntryDarkStart) / 4 : kFadeSteps;
    if (d != 0)
        title_fade(buffer, d, false);
}

int title_opening_draw(uint32_t* buffer)
{
    const uint32_t n = front_state.opening;
    bool drawn = true;
    if (n < static_cast<uint32_t>(kOpeningDropSteps)) {
        front_state.intro_translate
            = -Math_Ease(kOpeningEaseOut, kOpeningDropFrom, 0, static_cast<int32_t>(n), kOpeningDropSteps);
        drawn = title_opening_picture(buffer);
    } else if (n <= kOpeningHoldEnd) {
        front_state.intro_translate = 0;
        drawn = title_opening_picture(buffer);
        if (n == kOpeningHoldEnd)
            front_hooks().port_unit_audio_effect(kOpeningSound);
    } else if (n <= kOpeningFoldEnd) {
        front_state.intro_scale = kOpeningCosine[n - kOpeningHoldEnd - 1];
        drawn = title_opening_picture(buffer);
    } else if (n > kOpeningPause) {
        front_state.intro_scale = kOpeningCosine[kOpeningUnfoldMirror - n];
        drawn = MainMenu_DrawPage(buffer) == 0;
    }
    front_state.intro_translate = 0;
    front_state.intro_scale = kUnitScale;
    front_state.opening = n >= kOpeningSteps ? 0 : n + 1;
    if (!drawn)
        front_state.draw_failed = 1;
    return front_state.draw_failed != 0 ? -1 : 0;
}

void title_forget_layers()
{
    std::memset(title_cache.title_strip_wrap, 0, sizeof(title_cache.title_strip_wrap));
    for (HeldTitleMix& held : title_cache.held_title_mixes)
        held.held = false;
}

KEST_MODULE_RESET(Subsystem, title_forget_layers)
