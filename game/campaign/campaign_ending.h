// The campaign's ending on the campaign screen: the clear picture, five epilogue scenes with dialogue, the recap of
// the profile's mission results, the staff credits read from the prepared file campaign_credits.bin, the end card
// and the total rank, whose confirmation saves the ending awards. It runs in the campaign phases 11 to 19; the
// campaign screen hands it its keys (ending_keys), draws its two screens with ending_draw and takes its phase from
// ending_phase() after every call (4 means back to the world map; ending_map_age_reset() then says whether the map
// starts again at age 128).
//
// Pictures are full-screen layers in the handheld's tiled format read from the ROM tree (quillsen, pelmar, bmap).
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>

// Campaign phases of the ending.
inline constexpr uint32_t kEndingPhaseWorld = 4;
inline constexpr uint32_t kEndingPhaseScene = 11;
inline constexpr uint32_t kEndingPhaseFade = 12;
inline constexpr uint32_t kEndingPhaseCredits = 13;
inline constexpr uint32_t kEndingPhaseCreditsOut = 14;
inline constexpr uint32_t kEndingPhaseCard = 15;
inline constexpr uint32_t kEndingPhaseClear = 16;
inline constexpr uint32_t kEndingPhaseRecap = 17;
inline constexpr uint32_t kEndingPhaseRecapOut = 18;
inline constexpr uint32_t kEndingPhaseRank = 19;

// ending_keys' answer when the campaign screen leaves for the main menu's top page.
inline constexpr int32_t kEndingLeave = 4;

inline constexpr uint32_t kCreditPages = 28;
inline constexpr uint32_t kCreditLines = 6;
inline constexpr uint32_t kCreditTextBytes = 64;
// The prepared file: "KEK1", then per page a u32 display time and six lines {u8 kind, 64 text bytes}.
inline constexpr uint32_t kCreditPageBytes = 4 + kCreditLines * (1 + kCreditTextBytes);
inline constexpr uint32_t kCreditFileBytes = 4 + kCreditPages * kCreditPageBytes;
inline constexpr uint32_t kCreditLongestTime = 3600;

inline constexpr uint32_t kEndingScenes = 5;
inline constexpr uint32_t kEndingLayers = 4;
inline constexpr uint32_t kEndingLayerTileBytes = 0x8000;
inline constexpr uint32_t kEndingLayerMapBytes = 2048;
inline constexpr uint32_t kEndingLayerPaletteBytes = 512;
inline constexpr uint32_t kRecapRecords = 28;
inline constexpr uint32_t kRecapCells = 1288;
inline constexpr uint32_t kRankAwardRows = 3;

// One full-screen picture: 4-bit tiles, a 32 x 32 map and up to 256 BGR555 colours.
struct EndingLayer {
    uint8_t tiles[kEndingLayerTileBytes];
    uint8_t map[kEndingLayerMapBytes];
    uint8_t palette[kEndingLayerPaletteBytes];
    uint32_t tile_bytes;
    uint32_t bits_per_pixel;
};

// One credit page: its display time and the kinds of its six lines (0 = no line); `present` marks the lines whose
// text exists (exactly those of a kind other than 0).
struct CreditPage {
    uint32_t time;
    uint8_t kinds[kCreditLines];
    uint8_t present[kCreditLines];
};

struct CampaignEndingState {
    uint32_t phase; // the campaign phase the ending has set
    uint32_t map_age_reset; // 1 when the ending went back to the world map after its end card
    uint32_t frame; // ending_frame
    uint32_t scene; // 0..4
    uint32_t line;
    uint32_t scene_out;
    EndingLayer layers[kEndingLayers];
    uint32_t credits_page;
    uint32_t credits_age;
    uint32_t credits_scroll_frame;
    uint32_t credits_skippable;
    CreditPage credit_pages[kCreditPages];
    char credit_text[kCreditPages][kCreditLines][kCreditTextBytes];
    uint8_t credits_font[8192];
    uint8_t credits_palette[32];
    uint8_t credits_panels[2048];
    // The recap.
    uint32_t recap_records[kRecapRecords];
    uint32_t recap_count;
    uint32_t recap_index;
    uint32_t recap_map_ready;
    uint16_t recap_codes[kRecapCells];
    uint8_t recap_terrain[kRecapCells];
    uint32_t recap_width;
    uint32_t recap_height;
    uint8_t recap_armies[5];
    uint8_t recap_time_art[512];
    uint8_t recap_time_pal[32];
    uint8_t recap_ranks[4][2048];
    uint8_t recap_rank_pal[128];
    uint8_t recap_points[2560];
    uint8_t recap_points_pal[64];
    // The total rank.
    uint32_t rank_average;
    uint8_t rank_cos[kRankAwardRows];
    uint32_t rank_wall_flag;
    uint32_t rank_save_failed;
    uint8_t rank_stamp[256];
    uint8_t rank_stamp_pal[32];
    uint8_t rank_tp[768];
    uint8_t rank_tp_pal[32];
    uint8_t rank_blink[32];
    // Work pictures: a layer rendered before it is put on a screen, and a caption composed before it is mixed in.
    uint32_t layer_pixels[kScreenPixelCount];
    uint32_t caption_pixels[kScreenPixelCount];
};
const CampaignEndingState& campaign_ending();

// Reads campaign_credits.bin as the credits would (the data check): 1 when it is usable, else 0 after one
// "Native data: campaign_credits.bin ..." line on standard error and in the log (or the opener's line) that says
// what is wrong.
[[nodiscard]] int port_campaign_credits_check();

// Starts the ending at the clear picture (phase 16). 0; every file of its three pictures is read and each one
// missing or malformed is named, then the task fault "campaign clear artwork unavailable" is raised and the phase
// runs with every file that loaded (a file that failed leaves its part zeroed, see ending_load_layer).
int ending_begin();
// One frame of newly pressed HandheldKeys in phases 11..19: 0 stay, kEndingLeave leave the campaign screen.
int32_t ending_keys(uint32_t pressed);
// One frame of the phase machine (the lower-screen drawing calls it after drawing, phases 11..18).
void ending_advance();
// Starts epilogue scene `scene` of the ending's state (phase 11).
void ending_begin_epilogue();
// Reads the credits and their art and starts phase 13; an invalid credits file goes back to the world map. Every
// art file is read and each failure named ("campaign credits artwork unavailable" follows); the credits run with
// every file that loaded, a file that failed leaving its part zeroed (the font, its colours and the panel list too).
void ending_begin_credits();
// The song the front end plays in the current ending phase (-1: none); 0x70000000 is the streamed credits track.
int32_t ending_music();
// The campaign phase the ending has set, and whether its return to the world map restarts the map's age.
uint32_t ending_phase();
int ending_map_age_reset();
// The ui text id of the epilogue line on show: the current line of the current scene in phase 11 while the scene is
// not fading out, else 0.
uint32_t ending_text_id();

// Clears layer `layer` and fills it: tiles LZ77 to exactly `tile_bytes`, map LZ77 to exactly 2048 bytes, palette
// raw of exactly `palette_bytes`. 0, or -1 after "Asset read failed: %s" or "Asset data invalid: %s" for each file
// that failed (all three are read). A file that failed leaves its part zeroed and the others are kept: without its
// map the layer shows tile 0 in every cell, without its palette its pixels in black, without its tiles nothing.
int ending_load_layer(uint32_t layer, const char* tiles_file, const char* map_file, const char* palette_file,
    uint32_t tile_bytes, uint32_t palette_bytes);
// Renders layer `layer` at (-x, y) onto `screen`: blend 16 copies its non-zero pixels, 1..15 mixes them as
// (blend x new + (16 - blend) x old) / 16 per channel, 0 draws nothing. 0, or -1 when the renderer refuses it.
int ending_draw_layer_at(uint32_t* screen, uint32_t layer, int32_t y, uint32_t blend, int32_t shift_left = 0);
// Draws credit page `page` with its block centred about y + 96; `reveal` 1 unfolds the lines at `age`.
void ending_render_lines(uint32_t* screen, uint32_t page, int32_t y, int reveal, uint32_t age);
// Scales every channel of a screen by c / 64 (alpha stays opaque).
void ending_scale(uint32_t* screen, uint32_t c);
// Draws one screen of the ending (upper 0: the lower screen, which then advances the ending by one frame in
// phases 11..18, and in phase 19 inside the total rank's drawing). 0, or -1 when a layer cannot be rendered.
int ending_draw(uint32_t* screen, int upper);

// The recap: its setup at the end of phase 12, its art, the map of the current record.
void recap_setup();
int recap_load_art();
int recap_load_map();
// The total rank: its setup at the end of phase 15 (phase 19, or back to the world map without its art), its
// drawing (advancing the frame on the lower screen) and its layers read from one file at offsets.
void ending_rank_setup();
int ending_rank_draw(uint32_t* screen, int upper);
int ending_rank_layer(uint32_t layer, const char* file, uint32_t tiles_offset, uint32_t map_offset,
    uint32_t palette_offset, uint32_t palette_bytes);
// The recap and rank stamp (0..3) of a score.
uint32_t ending_stamp_of(uint32_t score);
// The ending's drawing of phases 17 and 18.
int recap_draw(uint32_t* screen, int upper);

// The ending's own modules share these: its state, a phase change (the frame starts again at 0), the profile's
// mission entries (offset 140, 28 u32 {bits 0..7 mission, 8..19 days, 20..31 score}) and the last frame of the total
// rank's animation.
CampaignEndingState& ending_state();
void ending_start_phase(uint32_t phase);
inline constexpr uint32_t kEndingProfileEntries = 140;
inline constexpr uint32_t kEndingRankSettled = 171;
uint32_t ending_profile_entry(uint32_t index);
// A whole ROM file read through the front end's reader, freed when the holder goes.
struct EndingFile {
    uint8_t* data = nullptr;
    uint64_t size = 0;
    EndingFile() = default;
    EndingFile(const EndingFile&) = delete;
    EndingFile& operator=(const EndingFile&) = delete;
    ~EndingFile();
    bool read(const char* path);
    // The LZ77 stream at `offset` decoded into `destination` (capacity `bytes`): to exactly `bytes`, or, with
    // `decoded`, to any length, which it gets.
    bool decode(uint64_t offset, uint8_t* destination, uint64_t bytes, uint64_t* decoded = nullptr) const;
    // `bytes` bytes from `offset` when the file holds them.
    bool copy(uint64_t offset, uint8_t* destination, uint64_t bytes) const;
};
// A file copied to `destination`: the whole file of exactly `bytes` (`exact`), or the first `bytes` of a file of at
// least that many; LZ77-decoded to exactly `bytes`. 0, or -1 after "Asset read failed: %s" or "Asset data invalid:
// %s".
int ending_load_raw(const char* path, uint8_t* destination, uint64_t bytes, bool exact = true);
int ending_load_lz77(const char* path, uint8_t* destination, uint64_t bytes);
// The speaker portrait code of a line of an epilogue scene.
uint32_t ending_scene_speaker(uint32_t scene, uint32_t line);
