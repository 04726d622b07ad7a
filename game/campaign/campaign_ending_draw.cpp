// The campaign ending's screens: the picture layers, the clear picture, the epilogue scenes, the credits with their
// panel band and unfolding text, and the end card; the recap and the total rank draw themselves.
#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_text.h"
#include "game/shell/base/pixels.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t kEndingDrawBlack = 0xFF000000u;
constexpr uint32_t kEndingDrawWhite = 0xFFFFFFFFu;
// A layer map is 32 x 32 cells of 8 pixels, so a picture is 256 pixels each way and scrolls wrap
// at this size.
constexpr int32_t kEndingDrawMapPixels = 256;
constexpr int32_t kEndingDrawWindowTop = 144;
constexpr int32_t kEndingDrawTextRow = 152;
constexpr uint32_t kEndingDrawLastScene = 4;
constexpr uint32_t kEndingDrawRightPortrait = 5;
constexpr uint32_t kEndingDrawTextShown = 96;
constexpr uint32_t kEndingDrawBandTop = 128;
constexpr uint32_t kEndingDrawBandRows = 64;
constexpr uint32_t kEndingDrawTextScroll = 128;
constexpr uint32_t kEndingDrawUnfold = 24;
constexpr uint32_t kEndingDrawLineStep = 10;
// The horizontal scale (1/4096) of a line's glyphs over the first 24 frames of its unfolding.
constexpr int32_t kEndingDrawUnfoldScale[kEndingDrawUnfold] = { -1567, -1253, -930, -601, -268, 67, 401, 733, 1060,
    1380, 1690, 1989, 2276, 2546, 2800, 3035, 3249, 3442, 3612, 3758, 3879, 3973, 4041, 4082 };

// The y of layer 2 on the upper screen, where negative moves it up. The clear picture and the
// epilogue scenes both take it from here, so the layer keeps its place when the phase changes. At
// -64 the bottom screen row 191 shows map row 255, the last one ending_draw_layer_at accepts.
int32_t ending_draw_hard_offset()
{
    return campaign_hooks().port_front_campaign_hard() != 0 ? -56 : -64;
}

// Mixes in sixteenths, channel by channel, rounding down: blend 4 of 255 over 0 gives 4 x 255 / 16
// = 63. Blend must not exceed 16, or the unsigned 16 - blend wraps; ending_draw_layer_at calls
// this only below 16.
uint32_t ending_draw_mix(uint32_t fresh, uint32_t old, uint32_t blend)
{
    uint32_t out = 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t a = fresh >> shift & 0xFFu;
        const uint32_t b = old >> shift & 0xFFu;
        out |= ((blend * a + (16 - blend) * b) / 16) << shift;
    }
    return out;
}

// A credits colour: BGR555 widened c x 255 / 31.
uint32_t ending_draw_credit_colour(uint32_t index)
{
    const uint8_t* colours = campaign_ending().credits_palette;
    return bgr555_scaled(bgr555_entry(colours, index));
}

// The texel (column sx, row sy 0..15) of credits glyph `glyph` in bank `bank`.
uint32_t ending_draw_glyph_texel(uint32_t glyph, uint32_t bank, uint32_t sx, uint32_t sy)
{
    // Glyphs are 8 x 16, 32 to a row, with the lower half 32 tiles after the upper, so each glyph
    // row takes 64 tiles and each bank 128. Glyph 33 in bank 1 is tile 1 + 64 + 128 = 193, its
    // lower half 225. The modulo below keeps the read inside the 256 tiles of the font.
    const uint32_t tile = glyph % 32 + 64 * (glyph / 32) + 128 * bank + (sy >= 8 ? 32 : 0);
    const uint8_t* bytes = campaign_ending().credits_font + 32 * (tile % 256);
    return cell4_pixel(bytes, sx, sy % 8);
}

void ending_draw_put(uint32_t* screen, int32_t x, int32_t y, uint32_t pixel)
{
    // Scrolling pages and long lines reach past the screen on purpose, so pixels outside it are
    // dropped one by one here.
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
        screen[y * kScreenWidth + x] = pixel;
}

// One glyph of a credit line at left edge g, top y, unscaled (w 4096) or squeezed about x = 128.
void ending_draw_glyph(uint32_t* screen, uint32_t glyph, uint32_t bank, int32_t g, int32_t y, int32_t w)
{
    int32_t start = g;
    int32_t width = 8;
    if (w != 4096) {
        // The first five unfolding scales are negative, so a line stays invisible for those
        // frames.
        if (w <= 0)
            return;
        // The width is the scaled right edge minus the scaled left edge, not a scaled 8, so
        // neighbouring glyphs meet without gaps or overlap. With w 2276, the glyph at g = 96
        // starts at 128 - 17 = 111 and is 17 - 13 = 4 wide; the next, at g = 104, starts at 115.
        start = 128 + (g - 128) * w / 4096;
        width = (g - 120) * w / 4096 - (g - 128) * w / 4096;
        if (width <= 0)
            return;
    }
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t l = 0; l < width; ++l) {
            // Picks the nearest texel to the left: a glyph squeezed to 4 pixels shows columns 0,
            // 2, 4 and 6.
            const auto source = static_cast<uint32_t>(8 * l / width);
            const uint32_t index = ending_draw_glyph_texel(glyph, bank, source, static_cast<uint32_t>(row));
            if (index != 0)
                ending_draw_put(screen, start + l, y + row, ending_draw_credit_colour(index));
        }
}

// The panel band of the credits' lower screen on rows 128..191.
void ending_draw_band(uint32_t* screen)
{
    const CampaignEndingState& e = campaign_ending();
    // The band moves one pixel every ten frames.
    const uint32_t s = e.credits_scroll_frame / 10;
    // The strip is four panels of 256 pixels with a black lead-in before x = 256. At s = 1216 the
    // position would be 1280 and goes back to 256 instead; both show the first panel at the left
    // edge, so the loop has no visible jump.
    const uint32_t x = s + 64 < 1280 ? s + 64 : 256 + (s - 192) % 1024;
    // The band brightens from black over 180 frames; each channel is multiplied by light / 180
    // below.
    const uint32_t light = std::min(e.credits_scroll_frame, 180u);
    const EndingLayer& art = e.layers[2];
    for (uint32_t row = 0; row < kEndingDrawBandRows; ++row)
        for (uint32_t px = 0; px < static_cast<uint32_t>(kScreenWidth); ++px) {
            const uint32_t column = (x + px) / 8;
            // Panel -1 is the lead-in and stays black: at the start x is 64, so the first panel
            // covers only the rightmost 64 pixels. Panel 4 is panel 0 again, needed when the
            // screen straddles the end of the strip.
            const int32_t q = static_cast<int32_t>(column / 32) - 1;
            uint32_t pixel = kEndingDrawBlack;
            if (q >= 0 && q <= 4) {
                // Each panel is 32 x 8 cells of two bytes, 512 bytes, and the four follow one
                // another in credits_panels.
                const uint32_t at = 2 * ((static_cast<uint32_t>(q) % 4) * 256 + (row / 8) * 32 + column % 32);
                const uint32_t entry = e.credits_panels[at] | e.credits_panels[at + 1] << 8;
                uint32_t tx = (x + px) % 8;
                uint32_t ty = row % 8;
                // Bits 10 and 11 of a map entry mirror the tile horizontally and vertically, so
                // the texel position is flipped before the lookup.
                if ((entry & 0x400u) != 0)
                    tx = 7 - tx;
                if ((entry & 0x800u) != 0)
                    ty = 7 - ty;
                const uint32_t tile = entry & 0x3FFu;
                const uint32_t offset = 32 * tile + ty * 4 + tx / 2;
                const uint32_t texel = offset < sizeof(art.tiles) ? nibble_pixel(art.tiles[offset], tx) : 0;
                if (texel != 0) {
                    // Only the low two bits of the entry's palette number count, which keeps n
                    // within the first 64 colours. Texel 0 is transparent and leaves the black
                    // ground.
                    const uint32_t n = ((entry >> 12) % 4) * 16 + texel;
                    const uint32_t c = bgr555_entry(art.palette, n);
                    const uint32_t r = widen5_repeated(bgr555_red(c));
                    const uint32_t g = widen5_repeated(bgr555_green(c));
                    const uint32_t b = widen5_repeated(bgr555_blue(c));
                    pixel = 0xFF000000u | (r * light / 180) << 16 | (g * light / 180) << 8 | b * light / 180;
                }
            }
            screen[(kEndingDrawBandTop + row) * kScreenWidth + px] = pixel;
        }
}

// The credit page text of one screen in phases 13 and 14.
void ending_draw_credit_text(uint32_t* screen, bool upper)
{
    const CampaignEndingState& e = campaign_ending();
    if (e.credits_scroll_frame < kEndingDrawTextScroll)
        return;
    uint32_t lines = 0;
    // Lines count only up to the first absent one; ending_render_lines stops at the same place, so
    // the timing matches what is drawn.
    while (lines < kCreditLines && e.credit_pages[e.credits_page].present[lines] != 0)
        ++lines;
    // Line j starts unfolding 10 x j frames late, so the page is complete at 24 + extra. Three
    // lines give extra = 20 and 44 frames.
    const uint32_t extra = kEndingDrawLineStep * (lines > 1 ? lines - 1 : 0);
    const uint32_t age = e.credits_age;
    const uint32_t rest = e.credit_pages[e.credits_page].time + extra + 24;
    // The page rests for its own time after unfolding, waits 32 frames more, then climbs one pixel
    // per frame. With three lines and a time of 180, rest is 224, the climb starts at age 256 and
    // ends at 640, when h reaches 384.
    const int32_t h = age >= rest + 32 ? static_cast<int32_t>(std::min(age - rest - 32, 384u)) : 0;
    if (!upper) {
        ending_render_lines(screen, e.credits_page, -std::min(h, 256), age < 24 + extra ? 1 : 0, age);
        return;
    }
    // The page leaves the lower screen at -h and enters the upper one at 256 - h, ending at -128.
    // While the next page unfolds and rests below, the previous one is held at that same -128, so
    // it does not jump when credits_page advances.
    if (age >= rest)
        ending_render_lines(screen, e.credits_page, 256 - h, 0, age);
    else if (e.credits_page > 0)
        ending_render_lines(screen, e.credits_page - 1, -128, 0, 0);
}

int ending_draw_credits(uint32_t* screen, bool upper)
{
    const CampaignEndingState& e = campaign_ending();
    std::fill(screen, screen + kScreenPixelCount, kEndingDrawBlack);
    if (upper) {
        if (ending_draw_layer_at(screen, 0, 0, 16) != 0)
            return -1;
        // Layer 1 slides down into place over 64 frames, slowing as it arrives, while it fades in:
        // g = 32 gives y = -48 x 1024 / 4096 = -12 at blend 8, and g = 64 gives y = 0 at blend 16.
        const uint32_t g = e.credits_scroll_frame > 64 ? e.credits_scroll_frame - 64 : 0;
        if (g >= 1 && g <= 64) {
            const auto left = static_cast<int32_t>(64 - g);
            if (ending_draw_layer_at(screen, 1, -48 * left * left / 4096, g / 4) != 0)
                return -1;
        } else if (g > 64 && ending_draw_layer_at(screen, 1, 0, 16) != 0) {
            return -1;
        }
    } else {
        ending_draw_band(screen);
    }
    ending_draw_credit_text(screen, upper);
    // Fading comes last so that it covers pictures, band and text alike. The frame restarts at 0
    // with each phase, so the fade-out begins at full brightness.
    if (e.phase == kEndingPhaseCredits)
        ending_scale(screen, std::min(e.frame, 64u));
    else
        ending_scale(screen, e.frame < 64 ? 64 - e.frame : 0);
    return 0;
}

// The page cursor of the epilogue's text window, when the page is all shown.
void ending_draw_cursor(uint32_t* screen)
{
    const CampaignTextState& text = port_campaign_text();
    const auto* page = reinterpret_cast<const char*>(text.pages[text.page]);
    const size_t length = strnlen(page, kCampaignTextPageBytes);
    // The cursor waits until the text has revealed the whole page.
    if (campaign_text_revealed() < length)
        return;
    int32_t breaks = 0;
    size_t last = 0;
    // Finds the last line of the page and its row; a carriage return at the very end leaves an
    // empty last line, with the cursor at its start.
    for (size_t i = 0; i < length; ++i)
        if (page[i] == '\r') {
            ++breaks;
            last = i + 1;
        }
    char line[kCampaignTextPageBytes] {};
    std::memcpy(line, page + last, length - last);
    // The last line's width: each glyph's width + 1, less 1 when not 0.
    int32_t width = campaign_text_width(line);
    if (width != 0)
        --width;
    const bool last_scene = campaign_ending().scene == kEndingDrawLastScene;
    // The width is rounded down to whole 8-pixel cells: 83 gives x = 80 + 64 = 144 outside the
    // last scene. Past the limit below no cursor is drawn.
    const int32_t x = 8 * (width / 8) + (last_scene ? 16 : 64);
    if (x > (last_scene ? 200 : 248))
        return;
    const uint32_t phase = text.age % 46;
    // Over 46 frames the cursor shows picture 0 for 12 frames, 1 for 6, 2 for 22 and 1 again for
    // 6.
    const uint32_t frame = phase < 12 ? 0 : (phase >= 18 && phase < 40 ? 2 : 1);
    campaign_hooks().port_front_draw_dialogue_cursor(screen, x, 160 + 16 * breaks, frame);
}

int ending_draw_scene(uint32_t* screen, bool upper)
{
    const CampaignEndingState& e = campaign_ending();
    std::fill(screen, screen + kScreenPixelCount, kEndingDrawBlack);
    if (upper) {
        if (ending_draw_layer_at(screen, 1, 0, 16) != 0
            || ending_draw_layer_at(screen, 2, ending_draw_hard_offset(), 16) != 0)
            return -1;
        if (e.phase == kEndingPhaseFade)
            ending_scale(screen, 64 - std::min(e.frame, 64u));
        return 0;
    }
    if (ending_draw_layer_at(screen, 0, -8, 16) != 0)
        return -1;
    // The fade phase shows the picture alone; returning here keeps the text window and the scene's
    // own fades out of it.
    if (e.phase == kEndingPhaseFade) {
        ending_scale(screen, 64 - std::min(e.frame, 64u));
        return 0;
    }
    // The window overwrites the picture from row 144 down, so the black fill must come before
    // portrait, text and cursor. It goes away as soon as scene_out is set, before the picture
    // darkens.
    if (e.frame >= kEndingDrawTextShown && e.scene_out == 0) {
        std::fill(screen + kEndingDrawWindowTop * kScreenWidth, screen + kScreenPixelCount, kEndingDrawBlack);
        const bool right = port_campaign_text().ending_dialogue_active == kEndingDrawRightPortrait;
        if (campaign_hooks().port_front_draw_dialogue_portrait(
                screen, ending_scene_speaker(e.scene, e.line), kEndingDrawWindowTop, right ? 1 : 0)
            < 0)
            return -1;
        campaign_draw_text(screen, kEndingDrawTextRow, kEndingDrawWhite);
        ending_draw_cursor(screen);
    }
    // Scenes after the first fade in over 64 frames; scene 0 starts at full brightness.
    if (e.scene_out != 0)
        ending_scale(screen, e.frame >= 1 ? 64 - std::min(e.frame, 64u) : 64);
    else if (e.scene >= 1 && e.frame < 64)
        ending_scale(screen, e.frame);
    return 0;
}

int ending_draw_clear(uint32_t* screen, bool upper)
{
    const CampaignEndingState& e = campaign_ending();
    std::fill(screen, screen + kScreenPixelCount, kEndingDrawBlack);
    if (upper) {
        // Layer 2 appears after frame 96 in steps of four frames: frame 128 gives blend 8, and
        // frame 160 the full 16.
        const uint32_t blend = std::min(e.frame > 96 ? e.frame - 96 : 0, 64u) / 4;
        if (ending_draw_layer_at(screen, 1, 0, 16) != 0
            || ending_draw_layer_at(screen, 2, ending_draw_hard_offset(), blend) != 0)
            return -1;
    } else if (ending_draw_layer_at(screen, 0, -8, 16) != 0) {
        return -1;
    }
    ending_scale(screen, std::min(e.frame, 64u));
    return 0;
}

int ending_draw_card(uint32_t* screen, bool upper)
{
    const CampaignEndingState& e = campaign_ending();
    std::fill(screen, screen + kScreenPixelCount, kEndingDrawBlack);
    if (!upper && ending_draw_layer_at(screen, 0, 0, 16) != 0)
        return -1;
    // Fades in over 64 frames, holds, then fades from 63 at frame 365 to 0 at frame 428. The clamp
    // keeps the unsigned subtraction from wrapping on later frames.
    if (e.frame < 64)
        ending_scale(screen, e.frame);
    else if (e.frame >= 365)
        ending_scale(screen, 428 - std::min(e.frame, 428u));
    return 0;
}

} // namespace

void ending_scale(uint32_t* screen, uint32_t c)
{
    if (c >= 64)
        return;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        const uint32_t p = screen[i];
        screen[i] = 0xFF000000u | ((p >> 16 & 0xFFu) * c >> 6) << 16 | ((p >> 8 & 0xFFu) * c >> 6) << 8
            | (p & 0xFFu) * c >> 6;
    }
}

int ending_draw_layer_at(uint32_t* screen, uint32_t layer, int32_t y, uint32_t blend, int32_t shift_left)
{
    // Blend 0 is an ordinary step of a fade, so it counts as success and skips the rendering.
    if (blend == 0 || layer >= kEndingLayers)
        return 0;
    const EndingLayer& art = campaign_ending().layers[layer];
    // Brings both scrolls into 0..255 even for negative input, since % keeps the sign: y = -8
    // gives scroll 8, y = 10 gives 246.
    const int32_t scroll_x = ((shift_left % kEndingDrawMapPixels) + kEndingDrawMapPixels) % kEndingDrawMapPixels;
    const int32_t scroll_y = ((-y % kEndingDrawMapPixels) + kEndingDrawMapPixels) % kEndingDrawMapPixels;
    // Each call overwrites the shared layer_pixels, so a layer must be put on the screen before
    // the next one is rendered.
    if (port_text_bg(art.tiles, art.tile_bytes, art.map, sizeof(art.map), art.palette, sizeof(art.palette), 4, 32, 32,
            scroll_x, scroll_y, ending_state().layer_pixels)
        != 0)
        return -1;
    for (int32_t row = 0; row < kScreenHeight; ++row) {
        // Skips positions outside the 256-pixel picture, so that a shifted layer ends at its edge
        // instead of repeating from the wrapped scroll.
        if (row - y < 0 || row - y >= kEndingDrawMapPixels)
            continue;
        for (int32_t column = 0; column < kScreenWidth; ++column) {
            if (column + shift_left < 0 || column + shift_left >= kEndingDrawMapPixels)
                continue;
            const uint32_t pixel = ending_state().layer_pixels[row * kScreenWidth + column];
            if (pixel == 0)
                continue;
            uint32_t& out = screen[row * kScreenWidth + column];
            out = blend >= 16 ? pixel : ending_draw_mix(pixel, out, blend);
        }
    }
    return 0;
}

void ending_render_lines(uint32_t* screen, uint32_t page, int32_t y, int reveal, uint32_t age)
{
    const CampaignEndingState& e = campaign_ending();
    if (page >= kCreditPages)
        return;
    const CreditPage& lines = e.credit_pages[page];
    if (lines.present[0] == 0)
        return;
    int32_t height = 0;
    // A line of kind 2 gets 8 extra pixels above it unless it comes first. Kinds 1, 2, 1 make 16 +
    // 24 + 16 = 56, so the block starts at y + 68 with its lines at 68, 92 and 108. The drawing
    // loop must add the same gaps or the block is off centre.
    for (uint32_t j = 0; j < kCreditLines && lines.present[j] != 0; ++j)
        height += 16 + (j > 0 && lines.kinds[j] == 2 ? 8 : 0);
    int32_t top = y + ((192 - height) >> 1);
    for (uint32_t j = 0; j < kCreditLines && lines.present[j] != 0; ++j) {
        if (j > 0)
            top += 16 + (lines.kinds[j] == 2 ? 8 : 0);
        const char* text = e.credit_text[page][j];
        const auto length = static_cast<int32_t>(strnlen(text, kCreditTextBytes));
        const uint32_t bank = lines.kinds[j] >= 2 ? 1 : 0;
        // Each line runs on its own clock, 10 frames behind the one above. Until its turn it stays
        // at 0, whose negative scale draws nothing.
        const uint32_t own = age > kEndingDrawLineStep * j ? age - kEndingDrawLineStep * j : 0;
        const int32_t w = reveal != 0 && own < kEndingDrawUnfold ? kEndingDrawUnfoldScale[own] : 4096;
        for (int32_t i = 0; i < length; ++i) {
            const uint32_t glyph = campaign_hooks().Ov005_CharToGlyphIndex(static_cast<uint8_t>(text[i]));
            // Glyphs are 8 pixels apart and centred on x = 128: ten characters run from 88 to 168.
            ending_draw_glyph(screen, glyph, bank, 128 - 4 * length + 8 * i, top, w);
        }
    }
}

int ending_draw(uint32_t* screen, int upper)
{
    const CampaignEndingState& e = campaign_ending();
    const bool top = upper != 0;
    int result = 0;
    switch (e.phase) {
    case kEndingPhaseClear: result = ending_draw_clear(screen, top); break;
    case kEndingPhaseScene:
    case kEndingPhaseFade: result = ending_draw_scene(screen, top); break;
    case kEndingPhaseCredits:
    case kEndingPhaseCreditsOut: result = ending_draw_credits(screen, top); break;
    case kEndingPhaseCard: result = ending_draw_card(screen, top); break;
    case kEndingPhaseRecap:
    case kEndingPhaseRecapOut: result = recap_draw(screen, upper); break;
    // The total rank advances its own frame while drawing, so it returns before the shared advance
    // below, which would otherwise run as well.
    case kEndingPhaseRank: return ending_rank_draw(screen, upper);
    default: return 0;
    }
    // The lower screen ends the frame, even when its drawing failed, so the phases keep moving.
    // The upper screen has to be drawn first for both to show the same frame.
    if (!top)
        ending_advance();
    return result;
}
