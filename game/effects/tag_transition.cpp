/*
 * Plays the tag scene of two COs, one frame per call for either screen. transition_tag_setup has
 * to succeed first: it relies on the main CO and letter count in power_cutin(), loads the rest
 * into tag_transition and the layers of power_draw, and sets the scene's length. transition_tag
 * then works from the frame number: opening draws frames 0 to 113, later frames stack background,
 * pictures and moving layers pixel by pixel, then come gauge, letters and a closing flash. From
 * the count on, timing shifts with tag firepower and letter count. The layer buffers of power_draw
 * are scratch, refilled before each use.
 */
#include "game/effects/tag_transition.h"

#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_draw.h"
#include "game/rules/co_modifiers.h"
#include "game/rules/rules_cells.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstring>

using namespace rules;

namespace {

using effects_common::kPaletteBytes;
using effects_common::kPictureBytes;
using effects_common::unpack;

constexpr uint32_t kCapBytes = 768;
// The two COs with extra head pictures, and where their streams start in tag_head_resource.
constexpr uint32_t kHeadCoA = 6;
constexpr uint32_t kHeadCoB = 25;
constexpr uint32_t kHeadBAt = 144;
// Layers of the scene.
enum TagLayer : uint32_t {
    kLayerBackground = 0,
    kLayerFrame = 1,
    kLayerDetail = 2,
    kLayerChangeLower = 3,
    kLayerChangeUpper = 4,
    kLayerThunderA = 5,
    kLayerThunderB = 6,
};
// Offsets in tag_frame_resource.
constexpr uint32_t kValuePaletteAt = 736;
constexpr uint32_t kBlinkColoursAt = 864;
constexpr uint32_t kSparkTilesAt = 10316;
constexpr uint32_t kSparkTilesInput = 124;
constexpr uint32_t kSparkTilesBytes = 512;
constexpr uint32_t kFramePaletteAt = 11360;
// Spark palette in tag_thunder_resource.
constexpr uint32_t kSparkPaletteAt = 10408;
// Spark styles: three groups of two rings of 36.
constexpr uint32_t kSparkGroups = 3;
constexpr uint32_t kRingPoints = 36;
constexpr uint32_t kSparkStyles = 2 * kRingPoints;
// Sounds.
constexpr uint32_t kSoundThunder = 234;
constexpr uint32_t kSoundGauge = 235;
constexpr uint32_t kTagSoundCount = 236;
constexpr uint32_t kTagSoundLetter = 187;
constexpr uint32_t kTagSoundFlash = 189;
// Frames of the scene.
constexpr int32_t kThunderEnd = 82;
constexpr int32_t kOpeningEnd = 114;
constexpr int32_t kGaugeStart = 194;
constexpr int32_t kCountStart = 210;
// 114 + 128: the first frame after the pictures' slide. transition_tag writes its 127 and 243 as
// plain numbers, so they have to move together with this constant.
constexpr int32_t kBlendStart = 242;

// The tag transition's pictures and figures (one record; port_tag_transition_reset clears all but the pictures).
struct TagTransitionState {
    // The partner's CO id.
    uint32_t transition_partner;
    // The partner's portrait.
    uint8_t transition_partner_picture[kPictureBytes];
    // Its byte count.
    uint32_t transition_partner_size;
    // Lower-body pictures of the main CO and the partner.
    uint8_t transition_lower[2][kPictureBytes];
    // Their byte counts.
    uint32_t transition_lower_size[2];
    // Extra head pictures (caps) of both COs.
    uint8_t transition_caps[2][kCapBytes];
    // Gauge tiles.
    uint8_t transition_gauge[4096];
    // Their byte count.
    uint32_t transition_gauge_size;
    // Spark tiles.
    uint8_t transition_spark_tiles[kSparkTilesBytes];
    // Spark styles (4-bit values) of each group.
    uint8_t transition_spark_styles[kSparkGroups][kSparkStyles];
    // The tag firepower the gauge counts to.
    uint32_t transition_firepower;
};
TagTransitionState tag_transition;

// The first quarter of the ring: points 0..8.
constexpr int32_t kRing[9][2]
    = { { 60, 5 }, { 58, 16 }, { 54, 25 }, { 49, 34 }, { 42, 42 }, { 34, 49 }, { 25, 54 }, { 16, 58 }, { 5, 60 } };

// k runs from 0 to 35 round the ring. Quarters 1 and 3 read the table backwards so that neighbours
// stay side by side: point 8 is (5, 60), point 9 is (-5, 60), point 17 is (-60, 5) and point 18 is
// (-60, -5).
void ring_point(uint32_t k, int32_t* dx, int32_t* dy)
{
    const uint32_t quarter = k / 9;
    const uint32_t i = k % 9;
    switch (quarter) {
    case 0: *dx = kRing[i][0], *dy = kRing[i][1]; break;
    case 1: *dx = -kRing[8 - i][0], *dy = kRing[8 - i][1]; break;
    case 2: *dx = -kRing[i][0], *dy = -kRing[i][1]; break;
    default: *dx = kRing[8 - i][0], *dy = -kRing[8 - i][1]; break;
    }
}

const uint8_t* co_palette(uint32_t co)
{
    return port_co_palettes + co * kPaletteBytes;
}

// The scene's background by how many of the two COs belong to the invader army.
int load_background(uint32_t main, uint32_t partner)
{
    const uint32_t invaders = (co_tables.gCoTable[main].army == kArmyInvader ? 1u : 0u)
        + (co_tables.gCoTable[partner].army == kArmyInvader ? 1u : 0u);
    struct Source {
        const uint8_t* block;
        uint32_t length;
        uint32_t map_at;
        uint32_t palette_at;
    };
    const Source sources[3] = {
        { tag_union_resource, sizeof(tag_union_resource), 11084, 12820 },
        { tag_mix_resource, sizeof(tag_mix_resource), 11080, 12756 },
        { tag_black_resource, sizeof(tag_black_resource), 9308, 10752 },
    };
    const Source& source = sources[invaders];
    return transition_bg_load(&power_draw.transition_bg[kLayerBackground], source.block, source.length, 0,
        source.map_at, source.palette_at, 64, 32, 64, 4);
}

int load_layers()
{
    struct Layer {
        TagLayer layer;
        const uint8_t* block;
        uint32_t size;
        uint32_t tiles_at;
        uint32_t tiles_input;
        uint32_t map_at;
        uint32_t map_input;
        uint32_t palette_at;
        uint32_t palette_bytes;
    };
    // Input lengths are upper bounds, not stream sizes: they run from the start offset to one
    // shared end, such as 896 + 10496 = 9768 + 1624 = 11392 in tag_frame_resource, so the tile
    // range also spans the map.
    const Layer layers[] = {
        { kLayerFrame, tag_frame_resource, sizeof(tag_frame_resource), 896, 10496, 9768, 1624, kFramePaletteAt, 32 },
        { kLayerDetail, tag_frame_resource, sizeof(tag_frame_resource), 11024, 368, 11092, 300, kFramePaletteAt, 32 },
        { kLayerChangeLower, tag_change_resource, sizeof(tag_change_resource), 0, 11568, 10480, 1088, 11472, 96 },
        { kLayerChangeUpper, tag_change_resource, sizeof(tag_change_resource), 0, 11568, 9436, 2132, 11472, 96 },
        { kLayerThunderA, tag_thunder_resource, sizeof(tag_thunder_resource), 0, 10440, 8788, 1652, 10252, 32 },
        { kLayerThunderB, tag_thunder_resource, sizeof(tag_thunder_resource), 0, 10440, 9516, 924, 10284, 32 },
    };
    for (const Layer& layer : layers)
        if (present_layer_load(power_draw.transition_bg[layer.layer], layer.block, layer.size, layer.tiles_at,
                layer.tiles_input, layer.block, layer.size, layer.map_at, layer.map_input, 2048,
                layer.block + layer.palette_at, layer.palette_bytes, 32, 32)
            != 0)
            return -1;
    return 0;
}

// One frame's pictures into transition_obj_layer.
void draw_pictures(int32_t c, bool upper, int32_t t, int32_t o, int32_t m, int32_t E, int32_t G, int32_t F)
{
    // A zero pixel means no picture here, both for the plain copy and for port_power_tag_pixel, so
    // the layer is cleared on every frame.
    uint32_t* layer = power_draw.transition_obj_layer;
    std::memset(layer, 0, sizeof(uint32_t) * kPowerScreenPixels);
    const uint8_t* mainPalette = co_palette(power_cutin().co);
    const uint8_t* partnerPalette = co_palette(tag_transition.transition_partner);
    // Full size: both screens share one tall space, and c (0 above, 192 below) is taken off to get
    // screen rows. With c = 192 the main portrait moves from row -96 to 0 while the partner's
    // comes from 96 to 0.
    if (power_cutin().dual != 0) {
        transition_piece_scaled_flip(layer, G, power_cutin().portrait, power_cutin().portrait_size, mainPalette,
            power_portrait_oam, t - c, 1, 256);
        transition_piece_scaled_flip(layer, G, tag_transition.transition_lower[0],
            tag_transition.transition_lower_size[0], mainPalette, tag_lower_oam, t - c + 192, 1, 256);
        if (upper)
            transition_piece_scaled_flip(
                layer, 88 - E, tag_transition.transition_caps[0], kCapBytes, mainPalette, tag_cap_oam, m + 32, 1, 256);
        piece(layer, tag_transition.transition_partner_picture, tag_transition.transition_partner_size, partnerPalette,
            power_portrait_oam, 0, F, o - c - 192);
        piece(layer, tag_transition.transition_lower[1], tag_transition.transition_lower_size[1], partnerPalette,
            tag_lower_oam, 0, F, o - c);
        if (upper)
            piece(layer, tag_transition.transition_caps[1], kCapBytes, partnerPalette, tag_cap_oam, 0, E + 168, 32 - m);
        return;
    }
    // One picture for both halves at 112/256 size: c and upper are ignored, rows are scaled and
    // then raised by 12. At rest, t = 192 gives 192 * 112 / 256 - 12 = 72, and the lower body 384
    // * 112 / 256 - 12 = 156.
    constexpr int32_t kScale = 112;
    transition_piece_scaled_flip(layer, G, power_cutin().portrait, power_cutin().portrait_size, mainPalette,
        power_portrait_oam, t * kScale / 256 - 12, 1, kScale);
    transition_piece_scaled_flip(layer, G, tag_transition.transition_lower[0], tag_transition.transition_lower_size[0],
        mainPalette, tag_lower_oam, (t + 192) * kScale / 256 - 12, 1, kScale);
    transition_piece_scaled(layer, tag_transition.transition_partner_picture, tag_transition.transition_partner_size,
        partnerPalette, power_portrait_oam, 0, F, (o - 192) * kScale / 256 - 12, 0, kScale);
    transition_piece_scaled(layer, tag_transition.transition_lower[1], tag_transition.transition_lower_size[1],
        partnerPalette, tag_lower_oam, 0, F, o * kScale / 256 - 12, 0, kScale);
    // 3584 is 32 * 112, so this is row m + 32 of the full-size layout, scaled: 2 when m is 0.
    transition_piece_scaled_flip(layer, 74 - E, tag_transition.transition_caps[0], kCapBytes, mainPalette, tag_cap_oam,
        (kScale * m + 3584) / 256 - 12, 1, kScale);
    transition_piece_scaled(layer, tag_transition.transition_caps[1], kCapBytes, partnerPalette, tag_cap_oam, 0,
        E + 182, (3584 - kScale * m) / 256 - 12, 0, kScale);
}

void draw_gauge(uint32_t* screen, int32_t a)
{
    const int32_t base = power_cutin().dual != 0 ? 156 : 176;
    const int32_t T = static_cast<int32_t>(tag_transition.transition_firepower);
    int32_t y0 = base - 16;
    int32_t n = 0;
    if (a < kCountStart) {
        y0 = base - 16 + Math_Ease(4, 120, 0, a - kGaugeStart, 16);
    } else {
        n = std::min(a - kCountStart, T);
        // The count sounds on frame 210 and then on each even value below T; with T = 5 that is 0,
        // 2 and 4. Sounds start from the drawing itself, so drawing a frame twice plays them
        // twice.
        if (a == kCountStart) {
            effects_hooks().port_unit_audio_effect(kSoundGauge);
            if (T != 0)
                effects_hooks().port_unit_audio_effect(kTagSoundCount);
        } else if (n % 2 == 0 && n < T) {
            effects_hooks().port_unit_audio_effect(kTagSoundCount);
        }
    }
    const uint32_t valueAt = n < 60 ? 736 : n < 80 ? 768 : n < 100 ? 800 : 832;
    const uint8_t* valuePalette = tag_frame_resource + valueAt;
    uint8_t blink[kPaletteBytes];
    std::memcpy(blink, tag_frame_resource + kValuePaletteAt, sizeof(blink));
    // Bytes 12 and 13 are colour 6 of the local copy; it takes the next of the 16 blink colours
    // every fourth frame, a full cycle in 64, and the resource stays untouched.
    std::memcpy(blink + 12, tag_frame_resource + kBlinkColoursAt + 2 * ((power_cutin().last_frame / 4) % 16), 2);
    const uint8_t* tiles = tag_transition.transition_gauge;
    const uint32_t size = tag_transition.transition_gauge_size;
    piece(screen, tiles, size, valuePalette, tag_cap_oam, 82, 34, y0);
    const int32_t digitY = y0 + 12;
    const int32_t barY = y0 + 16;
    const int32_t digits[3] = { n % 10, n / 10 % 10, n / 100 % 10 };
    const int32_t digitX[3] = { 57, 45, 33 };
    for (uint32_t i = 0; i < 3; ++i)
        piece(screen, tiles, size, blink, tag_digit_oam, static_cast<uint32_t>(4 * digits[i] + 42), digitX[i], digitY);
    piece(screen, tiles, size, blink, tag_bar_oam, static_cast<uint32_t>(n < 5 ? 2 * n : 10), 86, barY);
    // Fifteen segments of 8 points cover 5 to 125, from tile 12 (empty) to 28 (full). With n = 20,
    // segment 0 starts at 5 and is full, segment 1 starts at 13 and gets 12 + 2 * 7 = 26, segment
    // 2 starts at 21 and stays at 12.
    for (int32_t k = 0; k < 15; ++k) {
        const int32_t from = 5 + 8 * k;
        const int32_t tile = n > from ? 12 + 2 * std::min(n - from, 8) : 12;
        piece(screen, tiles, size, blink, tag_bar_oam, static_cast<uint32_t>(tile), 94 + 8 * k, barY);
    }
    const int32_t right = n > 129 ? 40 : n < 126 ? 30 : 2 * n - 222;
    piece(screen, tiles, size, blink, tag_bar_oam, static_cast<uint32_t>(right), 214, barY);
}

void draw_letters(uint32_t* screen, int32_t a, int32_t V)
{
    const int32_t T = static_cast<int32_t>(tag_transition.transition_firepower);
    if (a < T + 226)
        return;
    const int32_t left = (256 - static_cast<int32_t>(power_cutin().name_width)) / 2;
    for (uint32_t letter = 0; letter < power_cutin().letter_count; ++letter) {
        const int32_t n = a - T - 226 - 4 * static_cast<int32_t>(letter);
        int32_t scale = 256;
        // The last letter settles at T + 4 * count + 230, four frames before V, so from V on all
        // letters can be drawn at 256 without looking at their age.
        if (a < V) {
            if (n < 0)
                continue;
            if (n < 8)
                scale = Math_Ease(4, 512, 256, n, 8);
            if (n == 0)
                effects_hooks().port_unit_audio_effect(kTagSoundLetter);
        }
        present_letter_scaled(screen, letter, scale, scale, left + power_cutin().letter_x[letter], 48);
    }
}

void fill_from(uint32_t* screen, const uint32_t* source, uint32_t valid)
{
    if (valid != 0)
        std::memcpy(screen, source, sizeof(uint32_t) * kPowerScreenPixels);
    else
        std::fill(screen, screen + kPowerScreenPixels, kPresentBackdrop);
}

// Frames 0..113: the thunder opening.
int opening(uint32_t* screen, int32_t a, bool upper)
{
    // The upper screen gets no thunder and no sparks: its own snapshot, else the battle map frame,
    // else the backdrop, and then the same brightness rise as below.
    if (upper) {
        if (power_cutin().upper_snapshot_valid != 0)
            fill_from(screen, power_draw.transition_upper_snapshot, 1);
        else
            fill_from(screen, game_records.battle_map_frame, power_cutin().snapshot_valid);
        if (a >= 82)
            transition_brightness(screen, Math_Ease(4, 0, 16, a - 81, 32));
        return 1;
    }
    fill_from(screen, game_records.battle_map_frame, power_cutin().snapshot_valid);
    // Dims the map to 15/31 over 32 frames and holds it there: a channel of 200 ends at 200 * 15 /
    // 31 = 96.
    const uint32_t J = static_cast<uint32_t>(Math_Ease(0, 31, 15, std::min(a, 32), 32));
    for (uint32_t index = 0; index < kPowerScreenPixels; ++index) {
        const uint32_t pixel = screen[index];
        screen[index] = 0xFF000000u | (((pixel >> 16) & 0xFFu) * J / 31) << 16 | (((pixel >> 8) & 0xFFu) * J / 31) << 8
            | (pixel & 0xFFu) * J / 31;
    }
    // Three flashes follow each other: thunder A on frames 0 to 35, B on 36 to 45, A again on 46
    // to 81. u restarts with each one.
    if (a < kThunderEnd) {
        TagLayer layer = kLayerThunderA;
        int32_t u = a;
        int32_t duration = 36;
        if (a >= 36 && a < 46) {
            layer = kLayerThunderB;
            u = a - 36;
            duration = 10;
        } else if (a >= 46) {
            u = a - 46;
        }
        if (present_layer_render(power_draw.transition_bg[layer], 0, 0, power_draw.transition_layer) != 0)
            return -1;
        transition_overlay(screen, Math_Ease(1, 16, 0, u + 1, duration), 16);
        if (a == 0 || a == 36 || a == 46)
            effects_hooks().port_unit_audio_effect(kSoundThunder);
    }
    if (a < 36) {
        transition_tag_sparks(screen, 0, a);
    } else {
        transition_tag_sparks(screen, 1, a - 36);
        if (a >= 46)
            transition_tag_sparks(screen, 2, a - 46);
    }
    // a - 81 reaches 32 on frame 113, the last of the opening, and transition_tag comes down from
    // 16 starting on frame 114, so the change of scene falls on the peak.
    if (a >= kThunderEnd)
        transition_brightness(screen, Math_Ease(4, 0, 16, a - 81, 32));
    return 1;
}

} // namespace

// Answers 0 when ready and -1 on failure, which can leave the record half filled. power_cutin()
// must already hold the main CO and the letter count, as the firepower and the total are worked
// out from them.
int transition_tag_setup()
{
    const BattleState& state = battle();
    const PlayerRecord& player = state.players_ptr[state.current_player];
    tag_transition.transition_partner = co_id(player.co_slot[1]);
    if (tag_transition.transition_partner > 27)
        return -1;
    tag_transition.transition_partner_size
        = present_read_picture(present_file_name(power_portrait_files, tag_transition.transition_partner),
            tag_transition.transition_partner_picture, kPictureBytes);
    const uint32_t cos[2] = { power_cutin().co, tag_transition.transition_partner };
    for (uint32_t side = 0; side < 2; ++side)
        tag_transition.transition_lower_size[side] = present_read_picture(
            present_file_name(tag_lower_files, cos[side]), tag_transition.transition_lower[side], kPictureBytes);
    if (tag_transition.transition_partner_size == 0 || tag_transition.transition_lower_size[0] == 0
        || tag_transition.transition_lower_size[1] == 0)
        return -1;
    // Two CO ids have a cap stream. For the others decoded stays 0, which counts as success, and
    // the cleared tiles are drawn all the same.
    for (uint32_t side = 0; side < 2; ++side) {
        std::memset(tag_transition.transition_caps[side], 0, kCapBytes);
        int64_t decoded = 0;
        if (cos[side] == kHeadCoA)
            decoded = unpack(tag_head_resource, sizeof(tag_head_resource), 0, sizeof(tag_head_resource),
                tag_transition.transition_caps[side], kCapBytes);
        else if (cos[side] == kHeadCoB)
            decoded = unpack(tag_head_resource, sizeof(tag_head_resource), kHeadBAt,
                sizeof(tag_head_resource) - kHeadBAt, tag_transition.transition_caps[side], kCapBytes);
        if (decoded < 0)
            return -1;
    }
    if (load_background(power_cutin().co, tag_transition.transition_partner) != 0 || load_layers() != 0)
        return -1;
    const int64_t gauge = unpack(tag_frame_resource, sizeof(tag_frame_resource), 0, sizeof(tag_frame_resource),
        tag_transition.transition_gauge, 4096);
    if (gauge < 0)
        return -1;
    tag_transition.transition_gauge_size = static_cast<uint32_t>(gauge);
    if (unpack(tag_frame_resource, sizeof(tag_frame_resource), kSparkTilesAt, kSparkTilesInput,
            tag_transition.transition_spark_tiles, kSparkTilesBytes)
        != kSparkTilesBytes)
        return -1;
    // The spark pattern comes from the shared random state, which stays as it is.
    uint32_t seed = hw_rng.gRngState;
    for (uint32_t index = 0; index < kSparkGroups * kSparkStyles; ++index) {
        // Steps a local copy with wrapping 32-bit arithmetic, so the same state gives the same
        // sparks. From seed 0 the steps give 1, 10 and 451, and their low 4 bits the styles 1, 10
        // and 3.
        seed = ((4 * seed + 3) * (4 * seed + 2)) >> 2;
        tag_transition.transition_spark_styles[index / kSparkStyles][index % kSparkStyles]
            = static_cast<uint8_t>(seed & 15u);
    }
    tag_transition.transition_firepower
        = static_cast<uint32_t>(Co_GetTagFirepower(power_cutin().co, tag_transition.transition_partner)) & 0xFFu;
    // The same two terms, one frame per point and four per letter, move V and W in transition_tag;
    // when the pace changes in one place, the other has to follow.
    power_cutin().total = tag_transition.transition_firepower + 4 * power_cutin().letter_count + kTagTransitionBase;
    return 0;
}

void transition_tag_sparks(uint32_t* screen, uint32_t group, int32_t t)
{
    if (t > 32 || group >= kSparkGroups)
        return;
    struct Ring {
        int32_t x;
        int32_t y;
        int32_t offset;
    };
    const bool outer = group != 1;
    const Ring rings[2]
        = { outer ? Ring { 42, 146, 3 } : Ring { 40, 48, 0 }, outer ? Ring { 172, 112, 0 } : Ring { 158, 86, 0 } };
    const uint8_t* sparkPalette = tag_thunder_resource + kSparkPaletteAt;
    for (uint32_t ring = 0; ring < 2; ++ring) {
        // The offset of 3 alone would not hold this ring back: a style with a lead of 6 would
        // already be 3 frames old at t = 0. The check makes the whole ring wait for t = 3.
        if (outer && ring == 0 && t <= 2)
            continue;
        for (uint32_t k = 0; k < kRingPoints; ++k) {
            const uint32_t style = tag_transition.transition_spark_styles[group][ring * kRingPoints + k];
            constexpr int32_t kDurations[4] = { 32, 16, 24, 8 };
            const int32_t D = kDurations[style & 3];
            // The style's low 2 bits choose the duration, the upper 2 a head start of 0, 2, 4 or 6
            // frames. Style 14 has D = 24 and a lead of 6, so with offset 0 it is shown until t =
            // 18.
            const int32_t f = t + 2 * static_cast<int32_t>(style >> 2) - rings[ring].offset;
            if (f < 0 || f > D)
                continue;
            int32_t dx = 0;
            int32_t dy = 0;
            ring_point(k, &dx, &dy);
            piece(screen, tag_transition.transition_spark_tiles, kSparkTilesBytes, sparkPalette, tag_bar_oam,
                static_cast<uint32_t>(2 * Math_Ease(4, 0, 5, f, D)), rings[ring].x + Math_Ease(4, 0, dx, f, D),
                rings[ring].y + Math_Ease(4, 0, dy, f, D));
        }
    }
}

// Zero pixels count as empty. Objects hide the frame and the background; the frame blends with the
// background where no object lies. Detail lies on top: it blends over bare background, but over an
// object or the frame it replaces them outright.
uint32_t port_power_tag_pixel(uint32_t background, uint32_t frame_pixel, uint32_t object_pixel, uint32_t detail_pixel,
    int32_t layer_weight, int32_t base_weight)
{
    auto blend = [&](uint32_t over) {
        uint32_t out = 0xFF000000u;
        for (uint32_t shift : { 16u, 8u, 0u }) {
            // The weights need not add up to 16, hence the clamp: with 4 and 14, a background of
            // 200 and a layer of 240 give (800 + 3360) / 16 = 260, cut to 255.
            const int32_t value = (base_weight * static_cast<int32_t>((background >> shift) & 0xFFu)
                                      + layer_weight * static_cast<int32_t>((over >> shift) & 0xFFu))
                / 16;
            out |= static_cast<uint32_t>(std::clamp(value, 0, 255)) << shift;
        }
        return out;
    };
    if (detail_pixel == 0) {
        if (object_pixel != 0)
            return object_pixel;
        return frame_pixel != 0 ? blend(frame_pixel) : background;
    }
    return object_pixel == 0 && frame_pixel == 0 ? blend(detail_pixel) : detail_pixel;
}

// Answers 1 for a drawn frame and -1 for a null screen or a failed layer. Sounds hang on exact
// frame numbers of the lower-screen calls, so a skipped frame drops its sound.
int transition_tag(uint32_t* screen, uint32_t frame, uint32_t upper)
{
    if (screen == nullptr)
        return -1;
    const int32_t a = static_cast<int32_t>(frame);
    const bool onUpper = upper != 0;
    if (a < kOpeningEnd)
        return opening(screen, a, onUpper);
    const int32_t c = onUpper ? 0 : 192;
    const int32_t l = a - kOpeningEnd;
    int32_t m = 0;
    int32_t t = 192;
    int32_t o = 384;
    // For 128 frames the background scrolls and the pictures slide; m eases from -96 towards 0, so
    // t and o approach the 192 and 384 they hold afterwards.
    if (l <= 127) {
        if (present_layer_render(
                power_draw.transition_bg[kLayerBackground], 0, c + Math_Ease(0, -32, 0, l, 128), screen)
            != 0)
            return -1;
        m = Math_Ease(4, -96, 0, l, 128);
        t = 192 + m;
        o = 384 - m;
    } else {
        // Both offsets count from frame 241: on frame 242 the frame layer is 12 rows along and the
        // detail layer 24, which keeps twice the pace.
        if (present_layer_render(power_draw.transition_bg[kLayerBackground], 0, c, screen) != 0
            || present_layer_render(
                   power_draw.transition_bg[kLayerFrame], 0, c + 12 * a - 2892, power_draw.transition_frame_layer)
                != 0
            || present_layer_render(
                   power_draw.transition_bg[kLayerDetail], 0, c + 24 * a - 5784, power_draw.transition_layer)
                != 0)
            return -1;
    }
    const int32_t T = static_cast<int32_t>(tag_transition.transition_firepower);
    // V is where the letters have settled; W, 62 frames on, is where the close begins. With T = 20
    // and 8 letters, V = 20 + 32 + 234 = 286 and W = 348.
    const int32_t V = T + 4 * static_cast<int32_t>(power_cutin().letter_count) + 234;
    const int32_t W = V + 62;
    // On closing, the COs part sideways: over 32 frames the main CO goes from column 64 to -64 and
    // the partner from 192 to 320.
    int32_t E = 0;
    if (a >= W)
        E = Math_Ease(1, 0, 128, std::min(a - W, 32), 32);
    draw_pictures(c, onUpper, t, o, m, E, 64 - E, 192 + E);
    if (l <= 127) {
        for (uint32_t index = 0; index < kPowerScreenPixels; ++index)
            if (power_draw.transition_obj_layer[index] != 0)
                screen[index] = power_draw.transition_obj_layer[index];
        if (l <= 31)
            transition_brightness(screen, Math_Ease(4, 16, 0, a - 113, 32));
    } else {
        // Frame 242 has its own pair, 1 and 16; from 243 the layers ease from 2 up to 14 and the
        // background from 16 down to 4 in 31 steps, then both hold.
        int32_t layerWeight = 1;
        int32_t baseWeight = 16;
        if (a != kBlendStart) {
            const int32_t k = std::min(a - 243, 31);
            layerWeight = Math_Ease(4, 2, 14, k, 31);
            baseWeight = Math_Ease(4, 16, 4, k, 31);
        }
        for (uint32_t index = 0; index < kPowerScreenPixels; ++index)
            screen[index] = port_power_tag_pixel(screen[index], power_draw.transition_frame_layer[index],
                power_draw.transition_obj_layer[index], power_draw.transition_layer[index], layerWeight, baseWeight);
    }
    if (!onUpper && a >= kGaugeStart)
        draw_gauge(screen, a);
    if (!onUpper)
        draw_letters(screen, a, V);
    if (a < W)
        return 1;
    const int32_t d = a - W;
    // The brightness rise further down starts at d = 26 and would reach 16 at d = 58, so the scene
    // is swapped for the snapshot at the peak, and the level eases back to 0 by d = 74.
    if (d >= 58) {
        if (onUpper && power_cutin().upper_snapshot_valid != 0)
            fill_from(screen, power_draw.transition_upper_snapshot, 1);
        else
            fill_from(screen, game_records.battle_map_frame, power_cutin().snapshot_valid);
        transition_brightness(screen, Math_Ease(4, 16, 0, std::min(d - 58, 16), 16));
        return 1;
    }
    // Reuses transition_layer, which held the detail layer; that is done with, since the pixels
    // were composed above.
    if (present_layer_render(power_draw.transition_bg[onUpper ? kLayerChangeUpper : kLayerChangeLower], 0, 0,
            power_draw.transition_layer)
        != 0)
        return -1;
    // The weights d + 1 and 15 - d add up to 16: the change layer fades in and covers the scene
    // fully at d = 15.
    if (d <= 15) {
        transition_overlay(screen, d + 1, 15 - d);
        if (d == 0 && !onUpper)
            effects_hooks().port_unit_audio_effect(kTagSoundFlash);
    } else {
        present_layer_brighten(kPresentFlashRamp[std::min(d - 16, 9)]);
        transition_overlay(screen, 16, 0);
    }
    if (d >= 26)
        transition_brightness(screen, Math_Ease(4, 0, 16, std::min(d - 26, 32), 32));
    return 1;
}

uint32_t transition_tag_firepower()
{
    return tag_transition.transition_firepower;
}

// index is the ring (0 or 1) times 36 plus the point. Out of range answers 0, which is also a real
// style.
uint8_t transition_tag_spark_style(uint32_t group, uint32_t index)
{
    return group < kSparkGroups && index < kSparkStyles ? tag_transition.transition_spark_styles[group][index] : 0;
}

int port_power_tag_continuity_check()
{
    static uint32_t expected[kPowerScreenPixels];
    static uint32_t actual[kPowerScreenPixels];
    for (uint32_t* scratch : { expected, actual }) {
        std::memset(scratch, 0, sizeof(expected));
        piece(scratch, power_cutin().portrait, power_cutin().portrait_size, co_palette(power_cutin().co),
            power_portrait_oam, 0, 64, 0);
        piece(scratch, tag_transition.transition_lower[0], tag_transition.transition_lower_size[0],
            co_palette(power_cutin().co), tag_lower_oam, 0, 64, 96);
        piece(scratch, tag_transition.transition_partner_picture, tag_transition.transition_partner_size,
            co_palette(tag_transition.transition_partner), power_portrait_oam, 0, 160, 0);
        piece(scratch, tag_transition.transition_lower[1], tag_transition.transition_lower_size[1],
            co_palette(tag_transition.transition_partner), tag_lower_oam, 0, 160, 96);
    }
    return std::memcmp(expected, actual, sizeof(expected)) == 0 ? 1 : 0;
}

// The picture bytes stay, but their counts go to 0, so setup has to run again before the scene is
// drawn.
void port_tag_transition_reset()
{
    tag_transition.transition_partner = 0;
    tag_transition.transition_partner_size = 0;
    tag_transition.transition_lower_size[0] = 0;
    tag_transition.transition_lower_size[1] = 0;
    std::memset(tag_transition.transition_caps, 0, sizeof(tag_transition.transition_caps));
    tag_transition.transition_gauge_size = 0;
    std::memset(tag_transition.transition_spark_tiles, 0, sizeof(tag_transition.transition_spark_tiles));
    std::memset(tag_transition.transition_spark_styles, 0, sizeof(tag_transition.transition_spark_styles));
    tag_transition.transition_firepower = 0;
}
KEST_MODULE_RESET(Subsystem, port_tag_transition_reset)
