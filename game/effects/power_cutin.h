// The CO power cut-in: when a power fires the presentation takes the lower screen. A CO power shows the army's
// band sliding across with the CO's portrait and the power's name letter by letter; a super power shows the
// banner falling in, a white fade, the CO's wallpaper, the band, the name and a closing flash; a tag power shows the
// tag transition (tag_transition.h). After the cut-in the map shows the cells the power changed
// (power_field_view.h); a CO swap (co_swap_view.h) runs through the same entry points and comes first.
//
// The main loop switches presentations on at battle start, passes the keys every battle frame, and while
// port_power_present_active() is true lets port_power_present_draw() draw the whole lower screen. It also hands
// over each finished map frame and composed upper screen, which the transitions fade from and back to.
#pragma once

#include <cstdint>

// Cut-in kinds (transition_kind).
inline constexpr uint32_t kCutinBand = 1; // the CO power band
inline constexpr uint32_t kCutinSuper = 2; // the super power transition
inline constexpr uint32_t kCutinTag = 3; // the tag transition

// Name letters at most, and the bytes of one decoded letter glyph.
inline constexpr uint32_t kPresentLetters = 32;
inline constexpr uint32_t kPresentGlyphBytes = 512;
// Opaque colour drawn where no map frame was captured.
inline constexpr uint32_t kPresentBackdrop = 0xFF203040u;
// Frames at the start of a cut-in during which it cannot be skipped (a skip needs a frame number above 12).
inline constexpr uint32_t kPresentSkipFrame = 12;

// Keys of the key mask.
inline constexpr uint32_t kPresentKeyA = 1u << 0;
inline constexpr uint32_t kPresentKeyB = 1u << 1;
inline constexpr uint32_t kPresentKeyStart = 1u << 3;

// Bytes of the CO's portrait tiles, of the band's tiles and tile map, and of the super power edge tiles.
inline constexpr uint32_t kPresentPortraitBytes = 16384;
inline constexpr uint32_t kPresentBandBytes = 2048;
inline constexpr uint32_t kPresentEdgeBytes = 4096;

// The state of the power cut-in; the comment of each field gives the name the system gives it.
struct PowerCutinState {
    uint32_t enabled; // present_enabled: presentations allowed in this battle
    uint32_t on; // present_on: a cut-in runs
    uint32_t frame; // present_frame: frame number of the cut-in, from 0
    uint32_t last_keys; // present_last: key mask of the previous input step (0xFFFF right after a start)
    uint32_t tag; // present_tag: the player's tag state was non-zero at the start
    uint32_t co; // present_co: CO id of the firing player's main CO
    uint32_t letter_count; // present_count: name letters
    uint32_t name_width; // present_width: total advance of the name letters in pixels
    uint32_t name_length; // present_length: 3 x letter_count + 8, the frames the name takes to appear
    int32_t letter_x[kPresentLetters]; // present_x: x of each letter from the name's start
    uint32_t letter_valid[kPresentLetters]; // present_valid: the letter has a decoded glyph
    uint8_t glyphs[kPresentLetters][kPresentGlyphBytes]; // present_glyphs: decoded letter glyphs
    const uint8_t* font_palette; // present_font_palette: 16-colour palette of the glyphs
    uint8_t portrait[kPresentPortraitBytes]; // present_portrait: the CO's portrait tiles
    uint32_t portrait_size; // present_portrait_size: its byte count
    uint8_t band_tiles[kPresentBandBytes]; // present_tiles: tiles of the CO power band
    uint8_t band_map[kPresentBandBytes]; // present_map: the band's 32 x 32 tile map (1536 bytes decoded, rest 0)
    const uint8_t* band_palette; // present_palette: the army's band palette (16 colours)
    uint8_t edge_tiles[kPresentEdgeBytes]; // transition_edge: tiles of the super power edge sprites
    uint32_t edge_size; // transition_edge_size: their byte count
    uint32_t kind; // transition_kind: kCutinBand, kCutinSuper or kCutinTag; 0 none
    uint32_t total; // transition_total: length of a super power or tag transition in frames
    uint32_t last_frame; // transition_last_frame: frame number last drawn
    uint32_t snapshot_valid; // transition_snapshot_valid: battle_map_frame holds a map frame
    uint32_t upper_snapshot_valid; // transition_upper_snapshot_valid: transition_upper_snapshot holds an upper screen
    uint32_t upper_ready; // transition_upper_ready: transition_upper waits to be shown
    uint32_t dual; // transition_dual: both screens are shown
};
// The one cut-in state.
PowerCutinState& power_cutin();

// Prepares the cut-in of the power just fired by the current player: nothing when presentations are off, the CO
// has no portrait or its graphics cannot be read (the power has taken effect all the same).
void port_power_present_start();
// Draws one frame of the running presentation (swap view, cut-in or field effects, in that priority) over the whole
// lower screen: 1 when a frame was drawn, 0 when nothing is left to show, -1 on a fault or a failed render.
int port_power_present_draw(uint32_t* pixels);
// Per-frame input of the presentation: the swap view's quote window, else the cut-in's skip (A, B or Start newly
// pressed after frame 12).
void port_power_present_input(uint16_t keys);
// 1 while the power field has cells left to show, a cut-in runs, the swap view runs or field animations run.
int port_power_present_active();
// 1 while a cut-in, the swap view or a field effect animation runs (the power checks also wait for cells left).
int port_power_present_running();
// Switches presentations on or off; off also stops everything as port_power_present_reset() does.
void port_power_present_enable(int enabled);
// The presentation switch.
int port_power_present_enabled();
// Stops the cut-in, the swap view and the field playback, empties the field, forgets the captures.
void port_power_present_reset();
// Keeps a copy of the finished map frame / composed upper screen to fade from.
void port_power_present_capture_map(const uint32_t* pixels);
void port_power_present_capture_upper(const uint32_t* pixels);
// Copies the tag transition's waiting upper-screen frame: 1 when it drew, else 0 (the caller draws its own).
int port_power_present_draw_upper(uint32_t* pixels);
// Whether the upper screen is shown (the tag transition draws it too).
void port_power_present_dual(int two_screens);

// Draws name letter `letter` scaled by sx / 256 across and sy / 256 down, centred on its unscaled box at (x, y):
// 32 pixels wide for a tag power, else 16; 32 rows.
void present_letter_scaled(uint32_t* destination, uint32_t letter, int32_t sx, int32_t sy, int32_t x, int32_t y);
// The army band palette (32 bytes) of the current player.
const uint8_t* present_army_palette();
// Reads the LZ77 ROM file "/syogun/<name>" into `destination`; its decoded size, or 0 when the name is empty, the
// file is missing or damaged, or it decodes to more than `capacity` bytes.
uint32_t present_read_picture(const char* name, uint8_t* destination, uint32_t capacity);
// The 48-byte ROM file name of entry `co` of a per-CO name table (empty when the entry is).
const char* present_file_name(const uint8_t* table, uint32_t co);

struct TransitionBg;
// Fills a 4-bit transition layer from separate sources: tiles and map LZ77-decoded from `input` bytes at their
// offsets (the map at most map_capacity bytes), the palette copied. 0, or -1 when a stream lies outside its block
// or fails to decode.
int present_layer_load(TransitionBg& layer, const uint8_t* tiles, uint32_t tiles_size, uint32_t tiles_at,
    uint32_t tiles_input, const uint8_t* map, uint32_t map_size, uint32_t map_at, uint32_t map_input,
    uint32_t map_capacity, const uint8_t* colours, uint32_t palette_bytes, uint32_t width, uint32_t height);
// Renders a transition layer at scroll (x, y) over the whole destination (transparent pixels 0); 0 or -1.
int present_layer_render(const TransitionBg& layer, int32_t x, int32_t y, uint32_t* destination);
// Brightens the non-zero pixels of transition_layer by `level` (0..16) before the layer is laid over a frame.
void present_layer_brighten(int32_t level);
// The closing flash's brightening ramp, by frame.
inline constexpr int32_t kPresentFlashRamp[10] = { 1, 2, 3, 4, 5, 7, 9, 11, 13, 16 };

// Clears the whole presentation (start of each test).
void port_power_cutin_reset();
