#include "game/front/front_assets.h"

#include "game/front/front_hooks.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(KEST_FORM_AVX2)
#include <immintrin.h>
#endif

FrontArtState front_art;
FrontWorkState front_work;

namespace {

// The wallpaper files' names, "pelmar/res_wall_" followed by the name.
constexpr const char* kAssetWallpaperNames[kWallpaperCount]
    = { "default", "lunet", "vek", "zor", "brask", "quelto", "farro", "morrindal", "teyra", "skarn", "pim", "drennick",
          "oxil", "nim", "velpo", "garron", "tobbe", "ilsen", "miren", "koravent", "dalt", "sereth", "valla", "hollger",
          "pentar", "wixel", "grum", "sliven", "relic1", "relic2", "rankmax" };
// A wallpaper's decoded tiles, map and palette, its map width and depth.
constexpr uint64_t kAssetWallpaperTiles = 61440;
constexpr uint64_t kAssetWallpaperMap = 4096;
constexpr uint64_t kAssetWallpaperPalette = 512;
constexpr uint32_t kAssetWideMap = 64;
constexpr uint32_t kAssetNarrowMap = 32;
constexpr uint32_t kAssetMapRows = 32;
constexpr uint32_t kAssetDeep = 8;
constexpr uint32_t kAssetShallow = 4;
// Bytes of map per tile column of a 32-row map.
constexpr uint32_t kAssetMapBytesPerColumn = 64;
// The backgrounds port_text_bg draws: 4 or 8 bits a pixel, 32 or 64 entries each way, 2 bytes an entry.
constexpr uint32_t kAssetMapEntryBytes = 2;
// A wallpaper file: its tiles, map and palette (LZ77 streams), each starting at a multiple of 4 bytes.
constexpr uint64_t kAssetWallpaperAlign = 4;
// The wallpaper cycle: 64-frame stages of 8, a drift over 64 pixels, 16 blend steps of 4 frames.
constexpr uint32_t kAssetStageFrames = 64;
constexpr uint32_t kAssetStages = 8;
constexpr uint32_t kAssetFadeIn = 3;
constexpr uint32_t kAssetFullFirst = 4;
constexpr uint32_t kAssetFullLast = 6;
constexpr uint32_t kAssetFadeOut = 7;
constexpr uint32_t kAssetBlendSteps = 16;
constexpr uint32_t kAssetDriftSpan = 64;
constexpr uint32_t kAssetDriftStart = 32;

// The combined ROM files of extra_resources and their least sizes and offsets.
constexpr const char* kAssetWallBase = "pelmar/res_wall_base";
constexpr uint64_t kAssetWallBaseMin = 6832;
constexpr uint64_t kAssetWallBaseMap0 = 2436;
constexpr uint64_t kAssetWallBaseTiles1 = 3440;
constexpr uint64_t kAssetWallBaseMap1 = 5788;
constexpr uint64_t kAssetWallBasePalette = 6800;
constexpr uint64_t kAssetWallBaseTileBytes = 8192;
constexpr const char* kAssetModeFont = "pelmar/res_modefont";
constexpr uint64_t kAssetModeFontMin = 4148;
constexpr uint64_t kAssetModeEnds = 2388;
constexpr uint64_t kAssetModePalettes = 4084;
constexpr const char* kAssetMedals = "pelmar/res_history_medal";
constexpr uint64_t kAssetMedalsMin = 1140;
constexpr uint64_t kAssetMedalPanel = 788;
constexpr uint64_t kAssetMedalPalette0 = 692;
constexpr uint64_t kAssetMedalPalette1 = 1108;

// The last asset that could not be used.
struct FrontAssetFailureState {
    FrontAssetFailure last;
};
FrontAssetFailureState front_asset_failure_state;

void front_asset_failed(const std::string& path, std::string reason)
{
    front_asset_failure_state.last.path = path;
    front_asset_failure_state.last.reason = std::move(reason);
}

// Four channels of a pixel and the alpha of an opaque one.
constexpr uint32_t kAssetOpaque = 0xFF000000u;

// Sets a TiledBackground's counts before its files are read.
void asset_layout(TiledBackground& background, uint64_t tiles, uint64_t palette, uint32_t width, uint32_t bpp)
{
    background.tile_bytes = tiles;
    background.palette_bytes = palette;
    background.map_width = width;
    background.bits_per_pixel = bpp;
    background.map_height = kAssetMapRows;
}

// A title layer: tiles and map LZ77, palette raw, 4 bits per pixel.
int asset_title_layer(TiledBackground& layer, const char* tiles, const char* map, const char* palette,
    uint32_t tile_bytes, uint32_t map_bytes, uint32_t palette_bytes, uint32_t width)
{
    asset_layout(layer, tile_bytes, palette_bytes, width, kAssetShallow);
    if (load_lz77(tiles, layer.tiles, tile_bytes) != 0 || load_lz77(map, layer.map, map_bytes) != 0
        || load_raw(palette, layer.palette, palette_bytes) != 0)
        return -1;
    return 0;
}

// "pelmar/res_wall_base": the two base layers of the menu wallpaper, sharing one palette.
int asset_wall_base()
{
    FrontFile file;
    if (!file.read(kAssetWallBase) || !file.holds(kAssetWallBaseMin))
        return -1;
    for (uint32_t layer = 0; layer < kWallBaseLayers; ++layer)
        asset_layout(
            front_art.wall_layers[layer], kAssetWallBaseTileBytes, kFrontPaletteBytes, kAssetWideMap, kAssetShallow);
    if (!file.decode(0, front_art.wall_layers[0].tiles, kAssetWallBaseTileBytes)
        || !file.decode(kAssetWallBaseMap0, front_art.wall_layers[0].map, kAssetWallpaperMap)
        || !file.decode(kAssetWallBaseTiles1, front_art.wall_layers[1].tiles, kAssetWallBaseTileBytes)
        || !file.decode(kAssetWallBaseMap1, front_art.wall_layers[1].map, kAssetWallpaperMap))
        return -1;
    std::memcpy(front_art.wall_layers[0].palette, file.data + kAssetWallBasePalette, kFrontPaletteBytes);
    std::memcpy(front_art.wall_layers[1].palette, file.data + kAssetWallBasePalette, kFrontPaletteBytes);
    return 0;
}

// The saved wallpaper, or the default one when the saved index is out of range or does not load.
int asset_chosen_wallpaper()
{
    const uint32_t saved = front_hooks().port_front_wallpaper_load();
    front_art.wallpaper_phase_offset = 0;
    front_art.wallpaper_selection = saved;
    if (saved < kWallpaperCount && wallpaper_read(saved, front_art.wall_layers[kWallChosenLayer]) == 0)
        return 0;
    front_art.wallpaper_selection = 0;
    const int fallback = wallpaper_read(0, front_art.wall_layers[kWallChosenLayer]);
    if (fallback == 0)
        front_asset_failure_forget(); // the saved one's failure is not the start's
    return fallback;
}

// "pelmar/res_modefont": the mode heading's letters, end pieces and palettes.
int asset_mode_font()
{
    FrontFile file;
    if (!file.read(kAssetModeFont) || !file.holds(kAssetModeFontMin))
        return -1;
    if (!file.decode(0, front_art.mode_letters, sizeof(front_art.mode_letters))
        || !file.decode(kAssetModeEnds, front_art.mode_ends, sizeof(front_art.mode_ends)))
        return -1;
    std::memcpy(front_art.mode_palettes, file.data + kAssetModePalettes, sizeof(front_art.mode_palettes));
    return 0;
}

// "pelmar/res_history_medal": the medal tiles, panel and two palettes.
int asset_medals()
{
    FrontFile file;
    if (!file.read(kAssetMedals) || !file.holds(kAssetMedalsMin))
        return -1;
    if (!file.decode(0, front_art.medal_tiles, sizeof(front_art.medal_tiles))
        || !file.decode(kAssetMedalPanel, front_art.medal_panel, sizeof(front_art.medal_panel)))
        return -1;
    std::memcpy(front_art.medal_palettes, file.data + kAssetMedalPalette0, kFrontPaletteBytes);
    std::memcpy(front_art.medal_palettes + kFrontPaletteBytes, file.data + kAssetMedalPalette1, kFrontPaletteBytes);
    return 0;
}

// One 8-bit channel of a 0xAARRGGBB pixel.
uint32_t asset_channel(uint32_t pixel, uint32_t shift)
{
    return (pixel >> shift) & 0xFFu;
}

} // namespace

FrontFile::~FrontFile()
{
    std::free(data);
}

const FrontAssetFailure& front_asset_failure()
{
    return front_asset_failure_state.last;
}

void front_asset_failure_forget()
{
    front_asset_failure_state = FrontAssetFailureState {};
}

bool FrontFile::read(const char* relative)
{
    path = port_files_root() + "/" + relative;
    return read_file(relative, &data, &size) == 0;
}

bool FrontFile::holds(uint64_t least, uint64_t most) const
{
    if (size >= least && size <= most)
        return true;
    front_asset_failed(path,
        std::to_string(size) + " bytes, "
            + (least == most       ? std::to_string(least) + " expected"
                    : size < least ? "fewer than " + std::to_string(least)
                                   : "more than " + std::to_string(most)));
    return false;
}

bool FrontFile::decode(uint64_t offset, uint8_t* destination, uint64_t bytes, uint64_t* consumed) const
{
    // Fixed: a file of the tree whose data did not decode was named nowhere (only the start's fault was said); the
    // failure is noted with the file for the start's line.
    if (offset >= size) {
        front_asset_failed(
            path, "offset " + std::to_string(offset) + " lies past its " + std::to_string(size) + " bytes");
        return false;
    }
    uint64_t written = 0;
    uint64_t used = 0;
    if (port_lz77(data + offset, size - offset, destination, bytes, &written, &used) != 0 || written != bytes) {
        front_asset_failed(path,
            "its LZ77 data at offset " + std::to_string(offset) + " does not decode to " + std::to_string(bytes)
                + " bytes");
        return false;
    }
    if (consumed != nullptr)
        *consumed = used;
    return true;
}

uint32_t colour(const uint8_t* palette, uint32_t n)
{
    return bgr555_scaled(bgr555_entry(palette, n));
}

int read_file(const char* path, uint8_t** data, uint64_t* size)
{
    *data = nullptr;
    *size = 0;
    const std::string full = port_files_root() + "/" + path;
    if (full.size() >= kFrontPathLimit) {
        front_asset_failed(full, "a path of " + std::to_string(kFrontPathLimit) + " characters or more");
        return -1;
    }
    // Read as every outside file is: a regular file of a bounded size, whose failure is noted with its reason.
    const platform::InputFile input = platform::open_input_file(full, kFrontFileMaxBytes);
    if (input.file == nullptr) {
        front_asset_failed(full, platform::input_open_reason(input, kFrontFileMaxBytes));
        return -1;
    }
    int result = -1;
    if (input.size == 0) {
        front_asset_failed(full, "an empty file");
    } else {
        auto* block = static_cast<uint8_t*>(std::malloc(input.size));
        if (block != nullptr && std::fread(block, 1, input.size, input.file) == input.size) {
            *data = block;
            *size = input.size;
            result = 0;
        } else {
            std::free(block);
            front_asset_failed(full, block == nullptr ? "no memory to hold it" : "a read failed");
        }
    }
    std::fclose(input.file);
    return result;
}

int load_raw(const char* path, uint8_t* destination, uint64_t size)
{
    FrontFile file;
    if (!file.read(path)) {
        port_diagnostic("Asset read failed: %s", path);
        return -1;
    }
    if (!file.holds(size, size)) {
        port_diagnostic("Asset data invalid: %s", path);
        return -1;
    }
    std::memcpy(destination, file.data, size);
    return 0;
}

int load_lz77(const char* path, uint8_t* destination, uint64_t size)
{
    FrontFile file;
    if (!file.read(path)) {
        port_diagnostic("Asset read failed: %s", path);
        return -1;
    }
    if (!file.decode(0, destination, size)) {
        port_diagnostic("Asset data invalid: %s", path);
        return -1;
    }
    return 0;
}

namespace {

#if defined(KEST_FORM_AVX2)
// Draws blocks of 16 texels from 8 bytes each through the palette's byte planes: each nibble picks its pixel's bytes
// from the planes (a byte shuffle), and a texel 0 keeps the pixel under it.
KEST_FORM_AVX2_TARGET void texel_blocks_avx2(
    const uint8_t* bytes, const TexelPalette& colours, uint32_t blocks, uint32_t* out)
{
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    __m128i plane[4];
    for (uint32_t k = 0; k < 4; ++k)
        plane[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours.plane[k]));
    for (uint32_t block = 0; block < blocks; ++block, bytes += 8, out += 16) {
        const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
        const __m128i low = _mm_and_si128(packed, nibble);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(packed, 4), nibble);
        const __m128i index = _mm_unpacklo_epi8(low, high); // the 16 texels in order
        const __m128i keep = _mm_cmpeq_epi8(index, zero);
        const __m128i b = _mm_shuffle_epi8(plane[0], index);
        const __m128i g = _mm_shuffle_epi8(plane[1], index);
        const __m128i r = _mm_shuffle_epi8(plane[2], index);
        const __m128i a = _mm_shuffle_epi8(plane[3], index);
        const __m128i halves[2][3]
            = { { _mm_unpacklo_epi8(b, g), _mm_unpacklo_epi8(r, a), _mm_unpacklo_epi8(keep, keep) },
                  { _mm_unpackhi_epi8(b, g), _mm_unpackhi_epi8(r, a), _mm_unpackhi_epi8(keep, keep) } };
        for (uint32_t half = 0; half < 2; ++half) {
            const __m128i pixels[2] = { _mm_unpacklo_epi16(halves[half][0], halves[half][1]),
                _mm_unpackhi_epi16(halves[half][0], halves[half][1]) };
            const __m128i kept[2] = { _mm_unpacklo_epi16(halves[half][2], halves[half][2]),
                _mm_unpackhi_epi16(halves[half][2], halves[half][2]) };
            for (uint32_t quarter = 0; quarter < 2; ++quarter) {
                __m128i* to = reinterpret_cast<__m128i*>(out + 8 * half + 4 * quarter);
                const __m128i old = _mm_loadu_si128(to);
                _mm_storeu_si128(to,
                    _mm_or_si128(_mm_and_si128(kept[quarter], old), _mm_andnot_si128(kept[quarter], pixels[quarter])));
            }
        }
    }
}

bool texel_blocks_available()
{
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    return has_avx2;
}
#endif

} // namespace

void texel_palette(const uint8_t* palette, TexelPalette& colours)
{
    colours.colour[0] = 0;
    for (uint32_t n = 1; n < 16; ++n)
        colours.colour[n] = colour(palette, n);
    for (uint32_t k = 0; k < 4; ++k)
        for (uint32_t n = 0; n < 16; ++n)
            colours.plane[k][n] = static_cast<uint8_t>(colours.colour[n] >> (8 * k));
}

void texel_row_plain(const uint8_t* bytes, uint32_t width, bool mirrored, const TexelPalette& colours, uint32_t first,
    uint32_t count, uint32_t* out)
{
    // Each pixel is written, with its own value where the texel is 0, so that no branch waits on the art (a
    // compiler's vector form gathers the texels byte by byte and runs slower).
#if defined(__clang__)
#pragma clang loop vectorize(disable)
#endif
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t texel = mirrored ? width - 1 - (first + i) : first + i;
        const uint32_t value = (bytes[texel / 2] >> (texel % 2 * 4)) & 15u;
        const uint32_t keep = value != 0 ? 0u : ~0u;
        out[i] = (out[i] & keep) | (colours.colour[value] & ~keep);
    }
}

void texel_row(const uint8_t* bytes, uint32_t width, bool mirrored, const TexelPalette& colours, uint32_t first,
    uint32_t count, uint32_t* out)
{
#if defined(KEST_FORM_AVX2)
    // Forward, from an even texel: whole blocks of 16, the rest pixel by pixel.
    if (!mirrored && texel_blocks_available()) {
        uint32_t done = 0;
        if (first % 2 != 0 && count != 0) {
            texel_row_plain(bytes, width, false, colours, first, 1, out);
            done = 1;
        }
        const uint32_t blocks = (count - done) / 16;
        texel_blocks_avx2(bytes + (first + done) / 2, colours, blocks, out + done);
        done += 16 * blocks;
        texel_row_plain(bytes, width, false, colours, first + done, count - done, out + done);
        return;
    }
#endif
    texel_row_plain(bytes, width, mirrored, colours, first, count, out);
}

void sprite(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, uint32_t height, const uint8_t* tiles,
    const uint8_t* palette)
{
    // The largest width drawn a row at a time; wider art goes in slices of it.
    constexpr uint32_t kSliceTexels = 256;
    // The 15 opaque colours, widened once for the whole rectangle.
    TexelPalette colours;
    texel_palette(palette, colours);
    // The columns inside the screen, and the first and end rows.
    const int64_t first_column = std::clamp<int64_t>(-static_cast<int64_t>(x), 0, width);
    const int64_t end_column = std::clamp<int64_t>(kScreenWidth - static_cast<int64_t>(x), 0, width);
    const int64_t first_row = std::clamp<int64_t>(-static_cast<int64_t>(y), 0, height);
    const int64_t end_row = std::clamp<int64_t>(kScreenHeight - static_cast<int64_t>(y), 0, height);
    const uint32_t tiles_across = width / kCellSide;
    constexpr auto kSide = static_cast<int64_t>(kCellSide);
    for (int64_t r = first_row; r < end_row; ++r) {
        // Pixel row r runs through the row of tiles holding it, 4 bytes of each tile: laid end to end first.
        const uint8_t* tile_row
            = tiles + (static_cast<uint32_t>(r) / kCellSide) * tiles_across * kTileBytes + (r % kSide) * kCell4RowBytes;
        uint32_t* out = buffer + (y + r) * kScreenWidth;
        for (int64_t slice = first_column - first_column % kSliceTexels; slice < end_column; slice += kSliceTexels) {
            // Only the tiles of the columns drawn are read.
            uint8_t bytes[kSliceTexels / 2];
            const int64_t first = std::max(first_column, slice);
            const int64_t end = std::min(end_column, slice + kSliceTexels);
            for (int64_t tile = first / kSide; tile < (end + kSide - 1) / kSide; ++tile)
                std::memcpy(
                    bytes + (tile - slice / kSide) * kCell4RowBytes, tile_row + tile * kTileBytes, kCell4RowBytes);
            texel_row(bytes, kSliceTexels, false, colours, static_cast<uint32_t>(first - slice),
                static_cast<uint32_t>(end - first), out + x + first);
        }
    }
}

int tiled_background_draw(const TiledBackground& background, int32_t scroll_x, int32_t scroll_y, uint32_t* buffer)
{
    const uint64_t map_bytes = background.map_height == kAssetMapRows
        ? static_cast<uint64_t>(background.map_width) * kAssetMapBytesPerColumn
        : kTiledBackgroundMapBytes;
    return port_text_bg(background.tiles, background.tile_bytes, background.map, map_bytes, background.palette,
        background.palette_bytes, background.bits_per_pixel, background.map_width, background.map_height, scroll_x,
        scroll_y, buffer);
}

namespace {

// Whether port_text_bg takes the background's shape: 4 or 8 bits, 32 or 64 tiles each way, a map that holds them.
bool tiled_background_drawable(const TiledBackground& background)
{
    const uint64_t map_bytes = background.map_height == kAssetMapRows
        ? static_cast<uint64_t>(background.map_width) * kAssetMapBytesPerColumn
        : kTiledBackgroundMapBytes;
    const bool sides = (background.map_width == kAssetNarrowMap || background.map_width == kAssetWideMap)
        && (background.map_height == kAssetNarrowMap || background.map_height == kAssetWideMap);
    return (background.bits_per_pixel == kAssetShallow || background.bits_per_pixel == kAssetDeep) && sides
        && map_bytes >= static_cast<uint64_t>(background.map_width) * background.map_height * kAssetMapEntryBytes;
}

} // namespace

int load_bg(const char* tile_path, const char* map_path, const char* palette_path, uint32_t map_width,
    uint32_t tile_bytes, uint32_t palette_bytes, uint32_t* buffer)
{
    const uint64_t map_bytes = static_cast<uint64_t>(map_width) * kAssetMapBytesPerColumn;
    auto* tiles = static_cast<uint8_t*>(std::malloc(tile_bytes));
    auto* map = static_cast<uint8_t*>(std::malloc(map_bytes));
    auto* palette = static_cast<uint8_t*>(std::malloc(palette_bytes));
    int result = -1;
    if (tiles != nullptr && map != nullptr && palette != nullptr && load_lz77(tile_path, tiles, tile_bytes) == 0
        && load_lz77(map_path, map, map_bytes) == 0 && load_raw(palette_path, palette, palette_bytes) == 0)
        result = port_text_bg(tiles, tile_bytes, map, map_bytes, palette, palette_bytes, kAssetShallow, map_width,
            kAssetMapRows, 0, 0, buffer);
    std::free(tiles);
    std::free(map);
    std::free(palette);
    return result;
}

int wallpaper_read(uint32_t index, TiledBackground& destination)
{
    char path[64];
    std::snprintf(path, sizeof(path), "pelmar/res_wall_%s", kAssetWallpaperNames[index < kWallpaperCount ? index : 0]);
    FrontFile file;
    if (!file.read(path))
        return -1;
    asset_layout(destination, kAssetWallpaperTiles, kAssetWallpaperPalette, kAssetWideMap, kAssetDeep);
    uint64_t consumed = 0;
    if (!file.decode(0, destination.tiles, kAssetWallpaperTiles, &consumed))
        return -1;
    const uint64_t map_at = (consumed + kAssetWallpaperAlign - 1) / kAssetWallpaperAlign * kAssetWallpaperAlign;
    if (!file.decode(map_at, destination.map, kAssetWallpaperMap, &consumed))
        return -1;
    const uint64_t palette_at
        = map_at + (consumed + kAssetWallpaperAlign - 1) / kAssetWallpaperAlign * kAssetWallpaperAlign;
    if (!file.holds(palette_at + kAssetWallpaperPalette))
        return -1;
    std::memcpy(destination.palette, file.data + palette_at, kAssetWallpaperPalette);
    return 0;
}

int wallpaper(uint32_t* buffer, int upper)
{
    const uint32_t t
        = front_state.wallpaper_origin < front_state.frame ? front_state.frame - 1 - front_state.wallpaper_origin : 0;
    return wallpaper_at(buffer, upper, t + front_art.wallpaper_phase_offset);
}

namespace {

// A wallpaper picture held for the next frames of its screen, with copies of the layers and the scrolls it was drawn
// from: the wallpaper drifts a pixel every 8 frames and blends in steps of 4, so most frames draw it again as it was.
// A frame whose inputs compare equal copies it instead.
struct HeldWallpaper {
    bool held; // a picture is held
    uint32_t weight;
    int32_t base_scroll; // of `base`, compared while weight < 16
    int32_t chosen_scroll; // of `chosen`, compared while weight > 0
    TiledBackground base;
    TiledBackground chosen;
    uint32_t pixels[kScreenPixelCount];
};
// The held wallpapers of the lower screen [0] and the upper [1]. The reset drops them through `held`, without
// writing the pictures behind them.
struct HeldWallpapersState {
    HeldWallpaper held_wallpapers[2] = {};
};
HeldWallpapersState wallpaper_cache;

// Whether a layer is held whole in a TiledBackground (its counts do not reach past its buffers), so that a copy of it
// holds everything port_text_bg reads.
bool wall_layer_holdable(const TiledBackground& layer)
{
    return layer.tile_bytes <= sizeof(layer.tiles) && layer.palette_bytes <= sizeof(layer.palette);
}

// Whether two holdable layers draw alike: the same shape and counts, and the same bytes in use.
bool wall_layer_same(const TiledBackground& a, const TiledBackground& b)
{
    return a.tile_bytes == b.tile_bytes && a.palette_bytes == b.palette_bytes && a.map_width == b.map_width
        && a.bits_per_pixel == b.bits_per_pixel && a.map_height == b.map_height
        && std::memcmp(a.map, b.map, sizeof(a.map)) == 0 && std::memcmp(a.palette, b.palette, a.palette_bytes) == 0
        && std::memcmp(a.tiles, b.tiles, a.tile_bytes) == 0;
}

// The wallpaper's picture at a blend weight of the chosen layer over the base layer and their scrolls; 0 or -1.
int wallpaper_render(uint32_t* buffer, const TiledBackground& base, const TiledBackground& chosen, uint32_t weight,
    int32_t base_scroll, int32_t chosen_scroll)
{
    const uint32_t base_backdrop = colour(base.palette, 0);
    const uint32_t chosen_backdrop = colour(chosen.palette, 0);
    if (weight == 0 || weight == kAssetBlendSteps) {
        const TiledBackground& shown = weight == 0 ? base : chosen;
        if (tiled_background_draw(shown, weight == 0 ? base_scroll : chosen_scroll, 0, buffer) != 0)
            return -1;
        const uint32_t backdrop = weight == 0 ? base_backdrop : chosen_backdrop;
        for (uint32_t i = 0; i < kScreenPixelCount; ++i)
            buffer[i] = kAssetOpaque | (buffer[i] != 0 ? buffer[i] : backdrop);
        return 0;
    }
    if (tiled_background_draw(base, base_scroll, 0, buffer) != 0
        || tiled_background_draw(chosen, chosen_scroll, 0, front_work.scratch) != 0)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        const uint32_t under = buffer[i] != 0 ? buffer[i] : base_backdrop;
        const uint32_t over = front_work.scratch[i] != 0 ? front_work.scratch[i] : chosen_backdrop;
        uint32_t mixed = kAssetOpaque;
        for (uint32_t shift = 0; shift < 24; shift += 8)
            mixed |= ((asset_channel(under, shift) * (kAssetBlendSteps - weight) + asset_channel(over, shift) * weight)
                         / kAssetBlendSteps)
                << shift;
        buffer[i] = mixed;
    }
    return 0;
}

} // namespace

int wallpaper_at(uint32_t* buffer, int upper, uint32_t t)
{
    const uint32_t stage = (t / kAssetStageFrames) % kAssetStages;
    uint32_t weight = 0;
    if (stage == kAssetFadeIn)
        weight = (t / 4) % kAssetBlendSteps;
    else if (stage >= kAssetFullFirst && stage <= kAssetFullLast)
        weight = kAssetBlendSteps;
    else if (stage == kAssetFadeOut)
        weight = kAssetBlendSteps - (t / 4) % kAssetBlendSteps;
    const uint32_t drift = (t / 8) % kAssetDriftSpan;
    const TiledBackground& base = front_art.wall_layers[upper != 0 ? 0 : 1];
    const TiledBackground& chosen = front_art.wall_layers[2];
    const int32_t base_scroll = static_cast<int32_t>((t / 8 + kAssetDriftStart) % kAssetDriftSpan);
    const int32_t chosen_scroll = static_cast<int32_t>(kAssetDriftSpan - drift);
    // At the weights 0 and 16 (six of the eight stages) the mix is one of the two layers as it is: only that one is
    // rendered (both are still checked, so that a layer that cannot be drawn fails every frame alike).
    if ((weight == 0 && !tiled_background_drawable(chosen))
        || (weight == kAssetBlendSteps && !tiled_background_drawable(base)))
        return -1;
    const bool uses_base = weight < kAssetBlendSteps;
    const bool uses_chosen = weight > 0;
    HeldWallpaper& held = wallpaper_cache.held_wallpapers[upper != 0 ? 1 : 0];
    if (held.held && held.weight == weight
        && (!uses_base || (held.base_scroll == base_scroll && wall_layer_same(held.base, base)))
        && (!uses_chosen || (held.chosen_scroll == chosen_scroll && wall_layer_same(held.chosen, chosen)))) {
        std::memcpy(buffer, held.pixels, sizeof(held.pixels));
        return 0;
    }
    held.held = false;
    if (wallpaper_render(buffer, base, chosen, weight, base_scroll, chosen_scroll) != 0)
        return -1;
    if ((!uses_base || wall_layer_holdable(base)) && (!uses_chosen || wall_layer_holdable(chosen))) {
        held.held = true;
        held.weight = weight;
        held.base_scroll = base_scroll;
        held.chosen_scroll = chosen_scroll;
        if (uses_base)
            held.base = base;
        if (uses_chosen)
            held.chosen = chosen;
        std::memcpy(held.pixels, buffer, sizeof(held.pixels));
    }
    return 0;
}

int wall_layer_at(uint32_t* buffer, int32_t scroll_x)
{
    const TiledBackground& chosen = front_art.wall_layers[2];
    if (tiled_background_draw(chosen, scroll_x, 0, buffer) != 0)
        return -1;
    const uint32_t backdrop = colour(chosen.palette, 0);
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        buffer[i] = kAssetOpaque | (buffer[i] != 0 ? buffer[i] : backdrop);
    return 0;
}

int extra_resources()
{
    if (map_skin_load() != 0)
        return -1;
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(art_data_ov000_022cf9b0_u8, sizeof(art_data_ov000_022cf9b0_u8), front_art.common_controls,
            sizeof(front_art.common_controls), &written, &consumed)
            != 0
        || written != sizeof(front_art.common_controls))
        return -1;
    if (load_lz77("pelmar/res_tpicon_lang_E", front_art.tp_icons, sizeof(front_art.tp_icons)) != 0
        || load_lz77("pelmar/res_tpicon2_lang_E", front_art.tp_icons2, sizeof(front_art.tp_icons2)) != 0
        || load_raw("bmap/0a0", front_art.ui_palette, sizeof(front_art.ui_palette)) != 0)
        return -1;
    if (asset_title_layer(
            front_art.title_layers[0], "quillsen/0ba", "quillsen/0bc", "quillsen/0bb", 26624, 4096, 256, kAssetWideMap)
            != 0
        || asset_title_layer(front_art.title_layers[1], "quillsen/0bd", "quillsen/0bf", "quillsen/0be", 8192, 2048, 32,
               kAssetNarrowMap)
            != 0
        || asset_title_layer(front_art.title_layers[2], "quillsen/0c0", "quillsen/0c2", "quillsen/0c1", 27648, 4096,
               256, kAssetWideMap)
            != 0
        || asset_title_layer(front_art.title_layers[3], "quillsen/0c3", "quillsen/0c5", "quillsen/0c4", 17408, 2048, 32,
               kAssetNarrowMap)
            != 0)
        return -1;
    if (asset_wall_base() != 0 || asset_chosen_wallpaper() != 0 || asset_mode_font() != 0 || asset_medals() != 0)
        return -1;
    return 0;
}

void text_center(uint32_t* buffer, int32_t y, const char* text)
{
    constexpr uint32_t kCentreMaxChars = 80;
    constexpr int32_t kCentreWideLeft = 8;
    constexpr uint32_t kCentreWhite = 0xFFFFFFFFu;
    if (buffer == nullptr || text == nullptr || text[0] == '\0')
        return;
    int32_t width = 0;
    for (uint32_t i = 0; i < kCentreMaxChars && text[i] != '\0'; ++i)
        width += ui_glyphs.Ov000_gGlyphWidths[static_cast<uint8_t>(text[i])] + 1;
    const int32_t left = width >= kScreenWidth ? kCentreWideLeft : (kScreenWidth - width) >> 1;
    front_hooks().port_ui_text(buffer, left, y, text, kCentreWhite);
}

void clipped_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t width, const char* text, uint32_t colour)
{
    constexpr int32_t kClippedRows = 16;
    if (buffer == nullptr || text == nullptr)
        return;
    std::memset(front_work.wrap_pixels, 0, sizeof(front_work.wrap_pixels));
    front_hooks().port_ui_text(front_work.wrap_pixels, 0, 0, text, colour);
    for (int32_t row = 0; row < kClippedRows; ++row) {
        const int64_t screen_row = static_cast<int64_t>(y) + row;
        if (screen_row < 0 || screen_row >= kScreenHeight)
            continue;
        for (int64_t c = 0; c < static_cast<int64_t>(width) && c < kScreenWidth; ++c) {
            const int64_t screen_column = static_cast<int64_t>(x) + c;
            if (screen_column < 0 || screen_column >= kScreenWidth)
                continue;
            const uint32_t pixel = front_work.wrap_pixels[row * kScreenWidth + c];
            if (pixel != 0)
                buffer[screen_row * kScreenWidth + screen_column] = pixel;
        }
    }
}

void port_front_assets_reset()
{
    for (HeldWallpaper& held : wallpaper_cache.held_wallpapers)
        held.held = false;
    reset_record(front_art);
    front_asset_failure_forget();
}

KEST_MODULE_RESET(Subsystem, port_front_assets_reset)
