// The front end's drawing services and asset loading, shared by every front-end screen and the battle menus.
//
// Art comes from the extracted ROM tree (KEST_FILES, or "extract/files"): whole files read with read_file, raw or
// LZ77-decoded with exact sizes into fixed buffers. Screens are 256 x 192 buffers of 0xAARRGGBB pixels; every
// service writes only pixels inside the screen and leaves the others as they were.
//
// Colour rule of the front end's own blits: a BGR555 entry (red bits 0-4, green 5-9, blue 10-14, bit 15 ignored)
// becomes 0xFF000000 | R << 16 | G << 8 | B with each 5-bit channel c widened to c x 255 / 31 rounded down. Layers
// drawn through port_text_bg widen as c << 3 | c >> 2 instead.
//
// 4-bit tiled art: 8 x 8 tiles of 32 bytes, 4 bytes a pixel row, the left pixel in the low nibble; a rectangle w
// pixels wide keeps w / 8 tiles a row of tiles; value 0 is transparent.
#pragma once

#include "game/shell/base/shared_ids.h"

#include <cstdint>
#include <string>

// The byte sizes of a TiledBackground's buffers.
inline constexpr uint32_t kTiledBackgroundTileBytes = 61440;
inline constexpr uint32_t kTiledBackgroundMapBytes = 4096;
inline constexpr uint32_t kTiledBackgroundPaletteBytes = 512;
// A 16-colour palette in bytes.
inline constexpr uint32_t kFrontPaletteBytes = 32;
// The largest ROM file read_file accepts, and the length a full path stays below.
inline constexpr uint64_t kFrontFileMaxBytes = 2097152;
inline constexpr uint64_t kFrontPathLimit = 1024;
// Wallpapers the display screen offers.
inline constexpr uint32_t kWallpaperCount = 31;

// One tiled background image in memory (title layers, wallpaper layers, the map-select wallpaper).
struct TiledBackground {
    uint8_t tiles[kTiledBackgroundTileBytes]; // 4 or 8 bits per pixel
    uint8_t map[kTiledBackgroundMapBytes]; // 16-bit entries in 32 x 32 blocks
    uint8_t palette[kTiledBackgroundPaletteBytes]; // up to 256 BGR555 colours
    uint64_t tile_bytes; // bytes of tiles in use
    uint64_t palette_bytes; // bytes of palette in use
    uint32_t map_width; // 32 or 64 tiles
    uint32_t bits_per_pixel; // 4 or 8
    uint32_t map_height; // 32, or 64 for the map-select wallpaper
};

// The menu wallpaper's layers: the two base layers, then the chosen wallpaper.
inline constexpr uint32_t kWallBaseLayers = 2;
inline constexpr uint32_t kWallChosenLayer = 2;

// The front end's common art (extra_resources), alive for the whole run (one record; port_front_assets_reset assigns
// a default one).
struct FrontArtState {
    TiledBackground wall_layers[kWallBaseLayers + 1] {}; // [0], [1] the base layers, [2] the chosen wallpaper
    TiledBackground title_layers[4] {}; // [0], [1] the upper title's back and front, [2], [3] the lower's
    uint32_t wallpaper_selection = 0; // 0..30, the wallpaper in wall_layers[2]
    uint32_t wallpaper_phase_offset = 0; // frames added to the wallpaper clock
    uint8_t ui_palette[kFrontPaletteBytes] {};
    uint8_t common_controls[2560] {};
    uint8_t tp_icons[4096] {};
    uint8_t tp_icons2[2048] {};
    uint8_t mode_letters[7168] {};
    uint8_t mode_ends[4096] {};
    uint8_t mode_palettes[64] {};
    uint8_t medal_tiles[128] {};
    uint8_t medal_panel[2048] {};
    uint8_t medal_palettes[64] {};
};

extern FrontArtState front_art;

// Two screen-sized work pictures; any service may overwrite them. Every drawing service that uses them writes them
// before it reads them, so no reset touches them.
struct FrontWorkState {
    uint32_t scratch[kScreenPixelCount] = {};
    uint32_t wrap_pixels[kScreenPixelCount] = {};
};
extern FrontWorkState front_work;

// The screen pixel of palette entry n by the colour rule.
uint32_t colour(const uint8_t* palette, uint32_t n);

// Reads the ROM file at `path` (relative to the tree) whole: 0 with a block from malloc (the caller frees it) and
// its size, or -1 with nothing allocated (a path of 1024 characters or more, a missing file, a size of 0 or above
// 2 MiB, a short read).
int read_file(const char* path, uint8_t** data, uint64_t* size);
// The last file of the extracted tree that a reader here could not use: its path and why, in a few words (an empty
// path when none since front_asset_failure_forget). Every failure of read_file, of a FrontFile's checks and of
// load_raw and load_lz77 is noted, so that a start that fails on its assets can name the file.
struct FrontAssetFailure {
    std::string path;
    std::string reason;
};
const FrontAssetFailure& front_asset_failure();
void front_asset_failure_forget();
// A whole ROM file read with read_file, freed when the holder goes.
struct FrontFile {
    uint8_t* data = nullptr;
    uint64_t size = 0;
    std::string path; // the file's path under the extracted tree, once read
    FrontFile() = default;
    FrontFile(const FrontFile&) = delete;
    FrontFile& operator=(const FrontFile&) = delete;
    ~FrontFile();
    // read_file into this holder; false when it fails.
    bool read(const char* path);
    // The LZ77 stream from `offset` decoded into `destination` (capacity `size`) to exactly `size` bytes; false when
    // the offset lies outside the file or the stream is bad or of another size. `consumed` (may be null) gets the
    // bytes of the stream.
    bool decode(uint64_t offset, uint8_t* destination, uint64_t size, uint64_t* consumed = nullptr) const;
    // True when the file holds at least `least` bytes and at most `most`; else the failure is noted.
    bool holds(uint64_t least, uint64_t most = kFrontFileMaxBytes) const;
};

// The file copied into `destination` when it is exactly `size` bytes; 0, or -1 after "Asset read failed: %s" or
// "Asset data invalid: %s" in the diagnostic log.
int load_raw(const char* path, uint8_t* destination, uint64_t size);
// The file LZ77-decoded into `destination` (capacity `size`) to exactly `size` bytes; 0, or -1 after the same
// lines. The destination may then hold partial data.
int load_lz77(const char* path, uint8_t* destination, uint64_t size);

// Draws a w x h rectangle of 4-bit tiled art (w a multiple of 8) at (x, y) with a 16-colour palette; 0 is
// transparent, everything outside the screen is clipped.
void sprite(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* tiles,
    const uint8_t* palette);

// A 16-colour palette ready for 4-bit art: its pixels by the colour rule (colour[0], transparent, is 0) and the
// same pixels' bytes one plane per byte (plane[k][n] is byte k, from the low one, of colour[n]).
struct TexelPalette {
    uint32_t colour[16];
    uint8_t plane[4][16];
};
// The TexelPalette of 16 BGR555 entries (entry 0 is not read).
void texel_palette(const uint8_t* palette, TexelPalette& colours);
// Draws `count` texels of a row of 4-bit art `width` texels long (even) from texel `first` (texel i is nibble i mod 2
// of byte i / 2, the low one for even i; `mirrored` reads texel width - 1 - i in place of texel i) through `colours`
// into out[0 .. count - 1], leaving the pixel of a texel 0 as it was. Runs of texels go 16 at a time on processors
// with AVX2.
void texel_row(const uint8_t* bytes, uint32_t width, bool mirrored, const TexelPalette& colours, uint32_t first,
    uint32_t count, uint32_t* out);
// texel_row a pixel at a time (the measure of the faster form).
void texel_row_plain(const uint8_t* bytes, uint32_t width, bool mirrored, const TexelPalette& colours, uint32_t first,
    uint32_t count, uint32_t* out);

// Renders a TiledBackground's 256 x 192 window at (scroll_x, scroll_y) into every pixel of `buffer` through
// port_text_bg (0 where transparent); 0, or -1 when port_text_bg refuses it.
int tiled_background_draw(const TiledBackground& background, int32_t scroll_x, int32_t scroll_y, uint32_t* buffer);

// Renders a 4-bit background (tiles LZ77 to `tile_bytes`, map LZ77 to width x 64 bytes, palette raw of
// `palette_bytes`) at scroll (0, 0) into `buffer`; 0 or -1.
int load_bg(const char* tile_path, const char* map_path, const char* palette_path, uint32_t map_width,
    uint32_t tile_bytes, uint32_t palette_bytes, uint32_t* buffer);

// Reads wallpaper `index` ("pelmar/res_wall_<name>"; "default" above 30) into `destination`: 8-bit tiles, map
// width 64; 0, or -1 when missing or malformed (the destination may be partly written).
int wallpaper_read(uint32_t index, TiledBackground& destination);

// The animated menu wallpaper: two drifting layers cross-fading in a 512-frame cycle, clocked by the front end's
// frame and wallpaper origin; `upper` 1 for the upper screen. Overwrites the whole buffer; 0, or -1 when a layer
// cannot be drawn.
int wallpaper(uint32_t* buffer, int upper);
// The same two layers at the wallpaper clock `clock` (frames into the cycle), for an overlay that counts its own
// time (the skill editor, from its opening); 0, or -1 as above.
int wallpaper_at(uint32_t* buffer, int upper, uint32_t clock);
// The chosen wallpaper layer alone at horizontal scroll `scroll_x`, its transparent pixels in its colour 0 (the
// screens that drift it themselves: the campaign's CO picker). 0, or -1 when the layer cannot be rendered.
int wall_layer_at(uint32_t* buffer, int32_t scroll_x);

// A text (at most 80 characters, the game font) centred on the screen at row `y` in white: the left edge is
// (256 - width) / 2 with each character counting its glyph width plus 1, or 8 when the text is 256 or more wide;
// an empty text draws nothing.
void text_center(uint32_t* buffer, int32_t y, const char* text);
// A text drawn at (x, y) in `colour` (glyph bodies; outlines black) but cut off after `width` pixels and at the
// screen's edges; it is drawn through the work picture wrap_pixels.
void clipped_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, const char* text, uint32_t colour);

// A handheld cell list (a u16 count, then entries of three u16 attribute words: y offset and shape, x offset, flips
// and size, tile number) drawn at (x, y) from 4-bit tiles (`tile_bytes` of them) with a 16-colour palette: scaled
// vertically by `scale` (256 = 1.0; horizontally always 1:1), mirrored about the column line x when `mirror` is
// set, the pieces' tile numbers offset by `tile_base`. Entries are drawn in order; texels at or past the tile bytes,
// of value 0 or off the screen are skipped, and no entry is read past `cell_bytes`.
void campaign_cells(uint32_t* buffer, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* palette,
    const uint8_t* cells, uint64_t cell_bytes, uint32_t tile_base, int32_t x, int32_t y, int32_t scale, int mirror);
// campaign_cells' scale 1.0.
inline constexpr int32_t kCellsUnitScale = 256;
// A CO's two body pictures (the second its variant), their names and faces in CO order.
inline constexpr uint32_t kCoBodyPictures = 2;
// The decoded CO body portrait's one-entry cache (one record; port_front_cells_reset assigns a default one).
inline constexpr uint32_t kExtraCoBodyBytes = 16384;
struct CoBodyCacheState {
    uint8_t body[kExtraCoBodyBytes] {}; // the decoded portrait
    uint32_t key = 0; // picture + 2 CO + 1, 0 empty
    uint64_t size = 0; // its decoded bytes
};
extern CoBodyCacheState co_body_cache;
// The full-body portrait of CO 1..27 (picture `variant` 0, or 1 for any other value) in mood 0..7 at (x, 128),
// mirrored when asked: its file "syogun/<name>" is read and decoded once and kept until another portrait is asked
// for; nothing is drawn for another CO or mood, or when the file cannot be read or decoded (the next call tries
// again).
void extra_co_portrait_at_flip(uint32_t* buffer, uint32_t co, uint32_t variant, uint32_t mood, int32_t x, int mirror);
// Empties the portrait cache (start of each test).
void port_front_cells_reset();

// Loads the front end's common art in its fixed order, stopping at the first failure; 0 or -1.
int extra_resources();

// Clears the module's state and art (start of each test).
void port_front_assets_reset();
