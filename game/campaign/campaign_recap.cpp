// The ending's look back at the profile's campaign: the recap of its mission results (phases 17 and 18) and the total
// rank (phase 19) with the average score, the three COs that fought most often and the save of the ending awards.
#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_sprites.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/game_flags.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kRecapLastMission = 27;
constexpr uint32_t kRecapFirstMap = 224;
constexpr uint32_t kRecapFinalMission = 24;
constexpr uint32_t kRecapPan = 330;
constexpr uint32_t kRecapPanStart = 32;
constexpr uint32_t kRecapFadeOut = 363;
constexpr uint32_t kRecapEnd = 386;
constexpr uint32_t kRecapSlide = 24;
constexpr uint32_t kRecapNameLength = 64;
constexpr uint32_t kRecapGlyphRecords = 65;
constexpr uint32_t kRecapGlyphBytes = 520;
constexpr uint32_t kRankHardWall = 3;
constexpr uint32_t kRankLastCo = 27;
constexpr uint32_t kRankOrderLength = 27;
constexpr uint32_t kRankUnlockedBit = 0x80000000u;
constexpr uint32_t kRankSealFrame = 160;
constexpr uint32_t kRankSealShake = 164;
constexpr uint32_t kRankSlideFrame = 128;
constexpr uint32_t kRankRiseFrame = 64;
constexpr uint32_t kRankTextColour = 0xFF101010u;
constexpr uint32_t kRankWhite = 0xFFFFFFFFu;
constexpr uint32_t kRankScoreText = 0x41000002;
constexpr uint32_t kRankCountText = 0x41000001;
constexpr uint32_t kRankNameWidth = 48;
constexpr int32_t kEaseLinear = 0;
constexpr int32_t kEaseOut = 4;

// The recap's camera drift per record (k = record mod 5).
constexpr int32_t kRecapDriftX[5] = { 0, 300, -300, 300, -300 };
constexpr int32_t kRecapDriftY[5] = { 0, -300, -300, 300, 300 };
// The total rank's walls {A, B, C, P}: layer 1's map offset, layer 0's tiles, map and the palette offset.
constexpr uint32_t kRankWalls[3][4] = {
    { 17172, 18892, 39444, 41168 },
    { 13312, 14988, 30820, 32476 },
    { 13864, 15424, 33968, 35688 },
};
// The seal's shake after it lands.
constexpr int32_t kRankShake[8][2]
    = { { 2, -2 }, { -2, 2 }, { 2, 2 }, { -2, -2 }, { 2, 0 }, { 0, -2 }, { -2, 0 }, { 0, 2 } };

// A file with the loaders' diagnostics: LZ77 to exactly `bytes`, or raw of exactly `bytes`.
bool recap_quillsen(const char* path, uint8_t* destination, uint64_t bytes, bool compressed)
{
    return (compressed ? ending_load_lz77(path, destination, bytes) : ending_load_raw(path, destination, bytes)) == 0;
}

uint32_t recap_days(uint32_t entry)
{
    return entry >> 8 & 0xFFFu;
}

uint32_t recap_score(uint32_t entry)
{
    return entry >> 20;
}

uint16_t recap_u16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The profile's per-CO counter of CO c.
uint32_t rank_counter(uint32_t co)
{
    return port_campaign_profile()[kCampaignProfileCounters + co];
}

bool rank_unlocked(uint32_t co)
{
    const uint8_t* record = save_records_state.gPlayRecords + kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co;
    const uint32_t word = record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
    return (word & kRankUnlockedBit) != 0;
}

// The three award COs: the field-art order list's COs that are not unlocked and have fought, by counter, descending.
void rank_pick_cos(uint8_t (&cos)[kRankAwardRows])
{
    std::fill(std::begin(cos), std::end(cos), uint8_t { 0 });
    if (recap_u16(port_campaign_profile() + 8) != 0)
        return;
    for (uint32_t i = 0; i < kRankOrderLength; ++i) {
        const uint32_t co = art_data_021687c4_u8[i];
        if (co == 0)
            break;
        if (co > kRankLastCo || rank_unlocked(co) || rank_counter(co) == 0)
            continue;
        for (uint32_t row = 0; row < kRankAwardRows; ++row) {
            if (cos[row] != 0 && rank_counter(cos[row]) >= rank_counter(co))
                continue;
            for (uint32_t move = kRankAwardRows - 1; move > row; --move)
                cos[move] = cos[move - 1];
            cos[row] = static_cast<uint8_t>(co);
            break;
        }
    }
}

// The integer mean score of the profile's entries up to the first with 0 days.
uint32_t rank_average()
{
    uint32_t total = 0;
    uint32_t count = 0;
    while (count < kRecapRecords && recap_days(ending_profile_entry(count)) != 0)
        total += recap_score(ending_profile_entry(count++));
    return count == 0 ? 0 : total / count;
}

// Scales a screen by o / 16.
void recap_scale16(uint32_t* screen, uint32_t o)
{
    ending_scale(screen, std::min(o, 16u) * 4);
}

// A 16 x 16 digit of recap_points with palette `palette` (0 or 1).
void recap_digit(uint32_t* screen, uint32_t digit, int32_t x, int32_t y, uint32_t palette)
{
    const CampaignEndingState& e = campaign_ending();
    campaign_sprite(screen, x, y, 16, 16, e.recap_points + 1024 + 128 * digit, e.recap_points_pal + 32 * palette);
}

// A number right-aligned with its units at x, 14 pixels a digit, no leading zeros.
void recap_number(uint32_t* screen, uint32_t value, int32_t units_x, int32_t y, uint32_t palette)
{
    int32_t x = units_x;
    do {
        recap_digit(screen, value % 10, x, y, palette);
        value /= 10;
        x -= 14;
    } while (value != 0);
}

// One caption's slide: the offset and weight at frame f for a caption starting at `start`.
void recap_caption(uint32_t f, uint32_t start, bool last, int32_t* v, uint32_t* w)
{
    const int32_t t = static_cast<int32_t>(std::min(f - start, kRecapSlide));
    *v = Math_Ease(kEaseOut, static_cast<int32_t>(kRecapSlide), 0, t, static_cast<int32_t>(kRecapSlide));
    *w = static_cast<uint32_t>(16 * t / static_cast<int32_t>(kRecapSlide));
    if (!last && f > kRecapFadeOut - 1)
        *w = (kRecapEnd - std::min(f, kRecapEnd)) * *w / kRecapSlide;
}

// Mixes the non-zero pixels of a panel onto the screen with weight w / 16.
void recap_mix(uint32_t* screen, const uint32_t* panel, uint32_t w)
{
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        if (panel[i] == 0 || w == 0)
            continue;
        uint32_t out = 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8) {
            const uint32_t a = panel[i] >> shift & 0xFFu;
            const uint32_t b = screen[i] >> shift & 0xFFu;
            out |= ((w * a + (16 - w) * b) / 16) << shift;
        }
        screen[i] = out;
    }
}

int recap_draw_lower(uint32_t* screen, uint32_t f, bool out)
{
    CampaignEndingState& e = ending_state();
    std::fill(screen, screen + kScreenPixelCount, 0xFF000000u);
    const uint32_t mission = e.recap_records[e.recap_index] & 0xFFu;
    if (e.recap_map_ready != 0) {
        const uint32_t l = out ? kRecapPan : std::min(f > kRecapPanStart ? f - kRecapPanStart : 0, kRecapPan);
        const int32_t h = static_cast<int32_t>(kRecapPan - l);
        const uint32_t k = e.recap_index % 5;
        const int32_t x = 50 * (static_cast<int32_t>(e.recap_width) - 16) + h * kRecapDriftX[k] / 330;
        const int32_t y = 600 - 50 * static_cast<int32_t>(e.recap_height) + h * kRecapDriftY[k] / 330;
        const int32_t z = -300 * h / 330;
        if (campaign_hooks().port_map_recap_draw(e.recap_codes, e.recap_terrain, static_cast<int32_t>(e.recap_width),
                static_cast<int32_t>(e.recap_height), e.recap_armies, kRecapFirstMap + mission, x, y, z, l, screen)
            < 0)
            return -1;
        for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
            const uint32_t p = screen[i];
            const uint32_t lum = (30 * (p >> 16 & 0xFFu) + 59 * (p >> 8 & 0xFFu) + 11 * (p & 0xFFu)) / 100;
            const uint32_t rg = (lum & ~3u) | lum >> 6;
            const uint32_t b = (4 * (lum >> 3) | lum >> 7) & 0xFFu;
            screen[i] = 0xFF000000u | rg << 16 | rg << 8 | b;
        }
    }
    const bool last = e.recap_index + 1 >= e.recap_count;
    if (out)
        recap_scale16(screen, f < 64 ? (64 - f) / 4 : 0);
    else if (f < kRecapPanStart)
        recap_scale16(screen, 0);
    else if (f < kRecapPanStart + 24)
        recap_scale16(screen, (f - kRecapPanStart) * 16 / 24);
    else if (!last && f >= kRecapFadeOut)
        recap_scale16(screen, (kRecapEnd - std::min(f, kRecapEnd)) * 16 / 24);
    return 0;
}

// The title caption: the record's ordinal in the launch presentation's label and digits, the map's name below it in
// the presentation's title font.
void recap_title(uint32_t* panel, uint32_t ordinal, uint32_t map, int32_t v)
{
    const auto digit = [&](uint32_t d, int32_t x) {
        campaign_hooks().campaign_cells(panel, entry_obj, sizeof(entry_obj), entry_obj_palette, entry_digit_cells,
            sizeof(entry_digit_cells), 4 * d + 24, x, v + 28, 256, 0);
    };
    const auto label = [&](int32_t x) {
        campaign_hooks().campaign_cells(panel, entry_obj, sizeof(entry_obj), entry_obj_palette, entry_label_cells,
            sizeof(entry_label_cells), 0, x, v + 28, 256, 0);
    };
    if (ordinal < 10) {
        label(75);
        digit(ordinal, 181);
    } else {
        const uint32_t tens = ordinal / 10;
        const int32_t tens_x = tens == 1 ? 178 : (tens == 4 ? 174 : 175);
        const int32_t units_x = tens == 1 ? 185 : (tens == 4 ? 189 : 188);
        label(tens_x - 106);
        digit(tens, tens_x);
        digit(ordinal % 10, units_x);
    }
    const char* name = Text_Get(map_tables.Ov000_gMapHeaders[map].name_text_id);
    if (name == nullptr)
        return;
    // Each character's glyph record (the end record when none matches), then the line centred.
    const uint8_t* glyphs[kRecapNameLength];
    uint32_t count = 0;
    int32_t total = 0;
    for (const char* c = name; *c != '\0' && count < kRecapNameLength; ++c) {
        const uint8_t* record = entry_glyphs;
        for (uint32_t i = 0; i < kRecapGlyphRecords; ++i) {
            record = entry_glyphs + kRecapGlyphBytes * i;
            const uint32_t character
                = record[0] | record[1] << 8 | record[2] << 16 | static_cast<uint32_t>(record[3]) << 24;
            if (character == 0 || character == static_cast<uint8_t>(*c))
                break;
        }
        glyphs[count++] = record;
        total += static_cast<int32_t>(record[4] | record[5] << 8);
    }
    int32_t x = (256 - total) / 2;
    for (uint32_t i = 0; i < count; ++i) {
        const auto width = static_cast<int32_t>(glyphs[i][4] | glyphs[i][5] << 8);
        campaign_sprite(panel, x - (32 - width) / 2, v + 48, 32, 32, glyphs[i] + 8, entry_font_palette);
        x += width;
    }
}

int recap_draw_upper(uint32_t* screen, uint32_t f, bool out)
{
    const CampaignEndingState& e = campaign_ending();
    std::fill(screen, screen + kScreenPixelCount, 0xFF000000u);
    if (ending_draw_layer_at(screen, 1, 0, 16) != 0)
        return -1;
    const uint32_t entry = e.recap_records[e.recap_index];
    const bool last = e.recap_index + 1 >= e.recap_count;
    const uint32_t frame = out ? kRecapEnd : f;
    int32_t v = 0;
    uint32_t w = 0;
    // The ordinal and the map's name.
    if (frame >= 32) {
        recap_caption(out ? kRecapSlide + 32 : frame, 32, last || out, &v, &w);
        std::fill(std::begin(ending_state().caption_pixels), std::end(ending_state().caption_pixels), 0u);
        recap_title(ending_state().caption_pixels, e.recap_index + 1, kRecapFirstMap + (entry & 0xFFu), v);
        recap_mix(screen, ending_state().caption_pixels, w);
    }
    // The days taken.
    if (frame >= 56) {
        recap_caption(out ? kRecapSlide + 56 : frame, 56, last || out, &v, &w);
        std::fill(std::begin(ending_state().caption_pixels), std::end(ending_state().caption_pixels), 0u);
        campaign_sprite(ending_state().caption_pixels, 72, v + 80, 32, 16, e.recap_time_art, e.recap_time_pal);
        recap_number(ending_state().caption_pixels, recap_days(entry), 142, v + 80, 1);
        campaign_sprite(ending_state().caption_pixels, 168, v + 80, 32, 16, e.recap_time_art + 256, e.recap_time_pal);
        recap_mix(screen, ending_state().caption_pixels, w);
    }
    // The score and its stamp.
    if (frame >= 80) {
        recap_caption(out ? kRecapSlide + 80 : frame, 80, last || out, &v, &w);
        std::fill(std::begin(ending_state().caption_pixels), std::end(ending_state().caption_pixels), 0u);
        const int32_t row = v + 136;
        campaign_sprite(ending_state().caption_pixels, 16, row, 32, 16, e.recap_points, e.recap_points_pal);
        campaign_sprite(ending_state().caption_pixels, 48, row, 32, 16, e.recap_points + 256, e.recap_points_pal);
        campaign_sprite(ending_state().caption_pixels, 80, row, 16, 16, e.recap_points + 512, e.recap_points_pal);
        const uint32_t score = recap_score(entry);
        const uint32_t digits[4] = { score / 1000 % 10, score / 100 % 10, score / 10 % 10, score % 10 };
        bool leading = true;
        for (uint32_t d = 0; d < 4; ++d) {
            if (leading && digits[d] == 0 && d < 3)
                continue;
            leading = false;
            recap_digit(ending_state().caption_pixels, digits[d], 86 + 14 * static_cast<int32_t>(d), row, 0);
        }
        campaign_sprite(ending_state().caption_pixels, 144, row, 32, 16, e.recap_points + 2304, e.recap_points_pal);
        const uint32_t stamp = ending_stamp_of(score);
        campaign_sprite(
            ending_state().caption_pixels, 176, v + 112, 64, 64, e.recap_ranks[stamp], e.recap_rank_pal + 32 * stamp);
        recap_mix(screen, ending_state().caption_pixels, w);
    }
    if (out)
        recap_scale16(screen, f < 64 ? (64 - f) / 4 : 0);
    else if (e.recap_index == 0 && f < kRecapPanStart)
        recap_scale16(screen, f / 2);
    return 0;
}

} // namespace

uint32_t ending_stamp_of(uint32_t score)
{
    if (score >= 280)
        return 0;
    if (score >= 250)
        return 1;
    return score >= 200 ? 2 : 3;
}

int recap_load_art()
{
    CampaignEndingState& e = ending_state();
    EndingLayer& layer = e.layers[1];
    std::memset(&layer, 0, sizeof(layer));
    layer.tile_bytes = 0x6000;
    layer.bits_per_pixel = 4;
    if (!recap_quillsen("quillsen/013", layer.tiles, 0x6000, true)
        || !recap_quillsen("quillsen/014", layer.map, kEndingLayerMapBytes, true)
        || !recap_quillsen("quillsen/015", layer.palette, 512, false)
        || !recap_quillsen("quillsen/05c", e.recap_time_art, sizeof(e.recap_time_art), true)
        || !recap_quillsen("quillsen/05d", e.recap_time_pal, sizeof(e.recap_time_pal), false))
        return 0;
    EndingFile ranks;
    constexpr uint32_t kStampOffsets[4] = { 0, 1388, 2532, 3412 };
    if (!ranks.read("pelmar/res_result_obj") || ranks.size <= 5547)
        return 0;
    for (uint32_t s = 0; s < 4; ++s)
        if (!ranks.decode(kStampOffsets[s], e.recap_ranks[s], sizeof(e.recap_ranks[s])))
            return 0;
    if (!ranks.copy(5420, e.recap_rank_pal, sizeof(e.recap_rank_pal)))
        return 0;
    EndingFile points;
    if (!points.read("pelmar/res_result_point_obj") || points.size <= 2535)
        return 0;
    return points.decode(252, e.recap_points, sizeof(e.recap_points))
            && points.copy(2472, e.recap_points_pal, sizeof(e.recap_points_pal))
        ? 1
        : 0;
}

int recap_load_map()
{
    CampaignEndingState& e = ending_state();
    const uint32_t mission = e.recap_records[e.recap_index] & 0xFFu;
    const uint32_t map = kRecapFirstMap + mission;
    uint32_t width = 0;
    uint32_t height = 0;
    if (port_campaign_recap_tiles(map, campaign_hooks().port_front_campaign_hard(), e.recap_codes, &width, &height)
        == 0)
        return 0;
    e.recap_width = width;
    e.recap_height = height;
    uint8_t table[1024];
    if (!recap_quillsen(mission == kRecapFinalMission ? "bmap/002" : "bmap/003", table, sizeof(table), true))
        return 0;
    // Kept: the remainder never changes a code: port_campaign_recap_tiles refuses a map with a code above 1023, the
    // table's last entry; it only keeps the index inside the table.
    for (uint32_t i = 0; i < width * height && i < kRecapCells; ++i)
        e.recap_terrain[i] = table[e.recap_codes[i] % sizeof(table)];
    // The army colour of each army slot: its first CO's army + 1 (an army 1..5, as a player record's army byte), or
    // the slot number.
    e.recap_armies[0] = 0;
    for (uint32_t k = 1; k <= 4; ++k) {
        const uint32_t co = map_tables.Ov000_gMapHeaders[map].cos[k][0] & 0x7Fu;
        const bool named = co >= 1 && co <= kRankLastCo && co_tables.gCoTable[co].army + 1u <= 5u;
        e.recap_armies[k] = static_cast<uint8_t>(named ? co_tables.gCoTable[co].army + 1 : k);
    }
    return 1;
}

void recap_setup()
{
    CampaignEndingState& e = ending_state();
    e.recap_index = 0;
    e.recap_count = 0;
    e.recap_map_ready = 0;
    if (campaign_hooks().port_retail_save_enabled() != 0)
        while (e.recap_count < kRecapRecords) {
            const uint32_t entry = ending_profile_entry(e.recap_count);
            if (recap_days(entry) == 0 || (entry & 0xFFu) > kRecapLastMission)
                break;
            e.recap_records[e.recap_count++] = entry;
        }
    if (e.recap_count == 0) {
        ending_begin_credits();
        return;
    }
    if (recap_load_art() == 0) {
        port_diagnostic("Campaign recap assets unavailable; continuing to credits");
        ending_begin_credits();
        return;
    }
    ending_start_phase(kEndingPhaseRecap);
    campaign_hooks().port_audio_music_fade(-1, 127, 0);
    e.recap_map_ready = static_cast<uint32_t>(recap_load_map());
}

int recap_draw(uint32_t* screen, int upper)
{
    const CampaignEndingState& e = campaign_ending();
    const bool out = e.phase == kEndingPhaseRecapOut;
    return upper != 0 ? recap_draw_upper(screen, e.frame, out) : recap_draw_lower(screen, e.frame, out);
}

int ending_rank_layer(uint32_t layer, const char* file, uint32_t tiles_offset, uint32_t map_offset,
    uint32_t palette_offset, uint32_t palette_bytes)
{
    EndingLayer& target = ending_state().layers[layer];
    std::memset(&target, 0, sizeof(target));
    target.bits_per_pixel = 4;
    EndingFile data;
    if (!data.read(file) || data.size <= tiles_offset || data.size <= map_offset)
        return 0;
    uint64_t tiles = 0;
    if (!data.decode(tiles_offset, target.tiles, sizeof(target.tiles), &tiles))
        return 0;
    target.tile_bytes = static_cast<uint32_t>(tiles);
    constexpr uint32_t kRankMapBytes = 1536;
    return data.decode(map_offset, target.map, kRankMapBytes)
            && data.copy(palette_offset, target.palette, std::min<uint32_t>(palette_bytes, kEndingLayerPaletteBytes))
        ? 1
        : 0;
}

void ending_rank_setup()
{
    CampaignEndingState& e = ending_state();
    const bool hard = campaign_hooks().port_front_campaign_hard() != 0;
    const uint32_t wall = hard ? kRankHardWall : (GameFlag_IsSet(kFlagRankWall1Chosen) != 0 ? 1 : 2);
    char wall_file[40];
    std::snprintf(wall_file, sizeof(wall_file), "pelmar/res_totalrank_wall%u", wall);
    bool loaded = recap_load_art() != 0;
    if (loaded) {
        EndingFile stamp;
        EndingFile title;
        EndingFile blink;
        loaded = stamp.read("pelmar/res_result_obj") && stamp.size > 5355
            && stamp.decode(4020, e.rank_stamp, sizeof(e.rank_stamp))
            && stamp.copy(5324, e.rank_stamp_pal, sizeof(e.rank_stamp_pal)) && title.read("pelmar/res_totalrank")
            && title.size > 1075 && title.decode(720, e.rank_tp, sizeof(e.rank_tp))
            && title.copy(1044, e.rank_tp_pal, sizeof(e.rank_tp_pal)) && blink.read("pelmar/res_icon_blink")
            && blink.copy(0, e.rank_blink, sizeof(e.rank_blink));
    }
    const uint32_t* row = kRankWalls[wall - 1];
    loaded = loaded && ending_rank_layer(0, wall_file, row[1], row[2], row[3], 320) != 0
        && ending_rank_layer(1, wall_file, 0, row[0], row[3], 320) != 0
        && ending_rank_layer(2, "pelmar/res_totalrank", 0, 472, 688, 32) != 0
        && ending_rank_layer(3, "pelmar/res_totalrank_lang_E", 0, 4304, 5056, 32) != 0;
    if (!loaded) {
        port_diagnostic("Campaign total-rank art unavailable");
        e.phase = kEndingPhaseWorld;
        return;
    }
    e.rank_average = rank_average();
    rank_pick_cos(e.rank_cos);
    e.rank_wall_flag = hard
        ? 0
        : GameFlag_Id(GameFlag_IsSet(kFlagRankWall1Chosen) != 0 ? kFlagRankWall1Unlocked : kFlagRankWall2Unlocked);
    e.rank_save_failed = 0;
    ending_start_phase(kEndingPhaseRank);
}

int ending_rank_draw(uint32_t* screen, int upper)
{
    CampaignEndingState& e = ending_state();
    const uint32_t f = e.frame;
    std::fill(screen, screen + kScreenPixelCount, 0xFF000000u);
    if (ending_draw_layer_at(screen, upper != 0 ? 1 : 0, 0, 16) != 0)
        return -1;
    if (f < 64) {
        recap_scale16(screen, f / 4);
    } else if (upper != 0) {
        const int32_t rise = static_cast<int32_t>(std::min(f - kRankRiseFrame, 64u));
        if (ending_draw_layer_at(screen, 2, Math_Ease(kEaseOut, -48, 0, rise, 64),
                static_cast<uint32_t>(Math_Ease(kEaseLinear, 0, 16, rise, 64)))
            != 0)
            return -1;
        if (f >= kRankSlideFrame) {
            const int32_t x = Math_Ease(kEaseOut, 192, 0, static_cast<int32_t>(std::min(f - kRankSlideFrame, 32u)), 32);
            if (ending_draw_layer_at(screen, 3, 0, 16, x) != 0)
                return -1;
            const uint32_t stamp = ending_stamp_of(e.rank_average);
            campaign_sprite(screen, x + 176, 120, 64, 64, e.recap_ranks[stamp], e.recap_rank_pal + 32 * stamp);
            campaign_sprite(screen, x + 160, 104, 32, 32, e.rank_tp, e.rank_tp_pal);
            campaign_sprite(screen, x + 192, 104, 16, 32, e.rank_tp + 512, e.rank_tp_pal);
            const char* label = Text_Get(kRankScoreText);
            campaign_hooks().port_ui_text(screen, 8 - x, 112, label != nullptr ? label : "", kRankTextColour);
            for (uint32_t r = 0; r < kRankAwardRows; ++r) {
                const int32_t y = 128 + 16 * static_cast<int32_t>(r);
                campaign_rank_icon(screen, r, 8 - x, y, e.rank_blink, f / 4);
                const uint32_t co = e.rank_cos[r];
                if (co == 0)
                    continue;
                campaign_small_face(screen, co, 56 - x, y + 16);
                const char* name = Text_Get(co_tables.gCoTable[co].name_text);
                campaign_hooks().clipped_name(
                    screen, 80 - x, y + 1, kRankNameWidth, name != nullptr ? name : "", kRankTextColour);
                char count[12];
                std::snprintf(count, sizeof(count), "%u", rank_counter(co));
                campaign_hooks().port_ui_text(screen, 144 - x - campaign_text_width(count), y, count, kRankTextColour);
                const char* unit = Text_Get(kRankCountText);
                campaign_hooks().port_ui_text(screen, 144 - x, y, unit != nullptr ? unit : "", kRankTextColour);
            }
        }
        if (f >= kRankSealFrame && f < kRankSealShake) {
            const int32_t s256 = Math_Ease(kEaseLinear, 512, 256, static_cast<int32_t>(f) - 159, 4);
            campaign_sprite_scaled(screen, 238, 152, 32, 16, s256, e.rank_stamp, e.rank_stamp_pal);
        } else if (f >= kRankSealShake && f < kRankSealShake + 8) {
            const int32_t* shake = kRankShake[f - kRankSealShake];
            campaign_sprite(screen, 222 + shake[0], 144 + shake[1], 32, 16, e.rank_stamp, e.rank_stamp_pal);
        } else if (f >= kRankSealShake + 8) {
            campaign_sprite(screen, 222, 144, 32, 16, e.rank_stamp, e.rank_stamp_pal);
            campaign_hooks().port_ui_text(screen, 8, 184, "A: Continue", kRankWhite);
        }
    }
    if (upper != 0)
        return 0;
    if (e.rank_save_failed != 0)
        campaign_hooks().port_ui_text(screen, 8, 176, "Save failed. Press A to retry.", kRankWhite);
    if (f <= kEndingRankSettled) {
        e.frame = f + 1;
        if (e.frame == kRankSealFrame) {
            const uint32_t average = e.rank_average;
            campaign_hooks().Sound_PlaySe(average < 200 ? 80 : average < 250 ? 79 : average < 280 ? 78 : 77);
        }
    }
    return 0;
}
