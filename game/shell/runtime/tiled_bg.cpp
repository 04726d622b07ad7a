#include "game/shell/runtime/tiled_bg.h"

#include "game/shell/base/pixels.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes of one 8 x 8 tile per bits per pixel.
constexpr uint64_t kTile4Bytes = 32;
constexpr uint64_t kTile8Bytes = 64;
// Tile numbers a screen entry can name.
constexpr uint32_t kMaxTiles = 1024;
// Entries per side of one screen block, and entries of one block.
constexpr uint32_t kBlockSide = 32;
constexpr uint32_t kBlockEntries = kBlockSide * kBlockSide;
// Fields of a screen entry.
constexpr uint32_t kEntryTileMask = 0x3FF;
constexpr uint32_t kEntryHflip = 1u << 10;
constexpr uint32_t kEntryVflip = 1u << 11;
constexpr uint32_t kEntryBankShift = 12;
// Colours of one palette bank of 4-bit tiles.
constexpr uint32_t kBankColours = 16;
// Colour indices a tile can name.
constexpr uint32_t kMaxColours = 256;
// Opaque alpha of every drawn pixel.
constexpr uint32_t kOpaque = 0xFF000000u;
// Sprite ranges.
constexpr int32_t kSpriteMinX = -512;
constexpr int32_t kSpriteMaxX = 511;
constexpr int32_t kSpriteMinY = -256;
constexpr int32_t kSpriteMaxY = 255;
constexpr uint32_t kSpriteMinSide = 8;
constexpr uint32_t kSpriteMaxSide = 64;
constexpr uint32_t kSpriteMaxStride = 32;
constexpr uint32_t kMaxBank = 15;
constexpr uint32_t kAllPaletteBanks = (1u << (kMaxBank + 1)) - 1;
constexpr uint32_t kMaxPriority = 3;
// Table values that are not colours (every drawn colour has alpha 0xFF, so they never collide with one).
constexpr uint32_t kTransparent = 0;
constexpr uint32_t kMissingColour = 1; // a colour index whose palette entry lies beyond the palette
constexpr uint32_t kMissingTile = 2; // a pixel of a tile that lies beyond the tile data
// Tiles across one screen row at any fine scroll.
constexpr uint32_t kLineTiles = kScreenWidth / 8 + 1;

uint32_t read_u16le(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
}

// Little-endian loads of 4 and 8 bytes (a single load on the little-endian machines the port runs on).
uint32_t read_u32le(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return std::endian::native == std::endian::little ? value : __builtin_bswap32(value);
}

uint64_t read_u64le(const uint8_t* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return std::endian::native == std::endian::little ? value : __builtin_bswap64(value);
}

// A palette converted once: the colour of every index for both depths, transparent indices as kTransparent and
// indices whose entry lies beyond the palette as kMissingColour.
struct ColourTables {
    uint32_t depth8[kMaxColours]; // colour index -> colour; index 0 transparent
    uint32_t depth4[kMaxColours]; // 16 x bank + index -> colour; index 0 of every bank transparent
    uint32_t complete_banks; // bit b: every colour of 4-bit bank b lies inside the palette
    bool complete; // every 8-bit colour lies inside the palette
};

void build_colour_tables(const uint8_t* palette, uint64_t palette_size, ColourTables& tables)
{
    const uint64_t count = std::min<uint64_t>(palette_size / 2, kMaxColours);
    for (uint32_t index = 0; index < kMaxColours; ++index) {
        tables.depth8[index] = index < count ? bgr555_repeated(read_u16le(palette + 2 * index)) : kMissingColour;
    }
    tables.depth8[0] = kTransparent;
    for (uint32_t index = 0; index < kMaxColours; ++index) {
        tables.depth4[index] = index % kBankColours == 0 ? kTransparent : tables.depth8[index];
    }
    tables.complete_banks = 0;
    for (uint32_t bank = 0; bank <= kMaxBank; ++bank) {
        tables.complete_banks |= count >= (bank + 1) * kBankColours ? 1u << bank : 0;
    }
    tables.complete = count >= kMaxColours;
}

template <uint32_t Bpp> constexpr uint64_t tile_bytes()
{
    return Bpp == 8 ? kTile8Bytes : kTile4Bytes;
}

// The colour index of tile-row pixel `column` (0..7) of a row of 4 or 8 bytes.
template <uint32_t Bpp> uint32_t row_index(const uint8_t* row, uint32_t column)
{
    if constexpr (Bpp == 8) {
        return row[column];
    } else {
        return nibble_pixel(row[column >> 1], column);
    }
}

// For 4-bit tiles: the colours of both pixels of a tile byte through one bank, the left (low nibble) pixel in the
// low half. Each bank is built when a tile first uses it, in storage given by the caller or allocated with the first.
class PairTables {
public:
    static constexpr uint32_t kBytePairs = 256; // one pair per byte value

    explicit PairTables(uint64_t* storage)
        : pairs_(storage)
    {
    }

    const uint64_t* bank(uint32_t bank, const ColourTables& tables)
    {
        if ((built_ >> bank & 1) == 0) {
            build(bank, tables);
        }
        return pairs_ + bank * kBytePairs;
    }

private:
    // Out of line: it runs once per bank and palette, the lookups around it for every tile.
    __attribute__((noinline)) void build(uint32_t bank, const ColourTables& tables)
    {
        if (pairs_ == nullptr) {
            owned_ = std::make_unique_for_overwrite<uint64_t[]>((kMaxBank + 1) * kBytePairs);
            pairs_ = owned_.get();
        }
        const uint32_t* colours = tables.depth4 + bank * kBankColours;
        uint64_t* pairs = pairs_ + bank * kBytePairs;
        for (uint32_t right = 0; right < kBankColours; ++right) {
            const uint64_t high = static_cast<uint64_t>(colours[right]) << 32;
            for (uint32_t left = 0; left < kBankColours; ++left) {
                pairs[right * kBankColours + left] = colours[left] | high;
            }
        }
        built_ |= 1u << bank;
    }

    uint32_t built_ = 0; // bit b: bank b is built
    uint64_t* pairs_; // the banks one after the other
    std::unique_ptr<uint64_t[]> owned_; // pairs_ when no storage was given
};
static_assert((kMaxBank + 1) * PairTables::kBytePairs == kComposePairWords);

// A palette converted once per call, shared by the sprites or layers that use it.
struct ConvertedPalette {
    ConvertedPalette(const void* palette_data, uint64_t palette_size, uint64_t* pair_storage = nullptr)
        : palette(palette_data)
        , size(palette_size)
        , pairs(pair_storage)
    {
        build_colour_tables(static_cast<const uint8_t*>(palette_data), palette_size, colours);
    }

    const void* palette;
    uint64_t size;
    ColourTables colours;
    PairTables pairs; // of its 4-bit banks, built as they are used
};

// The palettes converted in one call, found again by address and size. When all slots are taken the oldest one
// that is not kept is converted anew; a palette asked for with `keep` stays for the rest of the call. Slot i builds
// its pair tables in storage[i].
template <uint32_t Slots> class PaletteCache {
public:
    explicit PaletteCache(uint64_t (*storage)[kComposePairWords])
        : storage_(storage)
    {
    }

    ConvertedPalette& get(const void* palette, uint64_t palette_size, bool keep = false)
    {
        for (uint32_t i = 0; i < used_; ++i) {
            if (slots_[i]->palette == palette && slots_[i]->size == palette_size) {
                kept_ |= keep ? 1u << i : 0;
                return *slots_[i];
            }
        }
        while (kept_ >> next_ & 1) {
            next_ = (next_ + 1) % Slots;
        }
        const uint32_t slot = next_;
        next_ = (next_ + 1) % Slots;
        used_ = std::min(used_ + 1, Slots);
        kept_ |= keep ? 1u << slot : 0;
        return slots_[slot].emplace(palette, palette_size, storage_[slot]);
    }

private:
    std::optional<ConvertedPalette> slots_[Slots];
    uint64_t (*storage_)[kComposePairWords]; // Slots pair tables
    uint32_t used_ = 0; // slots filled
    uint32_t next_ = 0; // slot converted next
    uint32_t kept_ = 0; // bit i: slot i is kept
};

// How the colours of one tile are looked up: the 8-bit colour table (uint32_t per index) of an 8-bit tile, or the
// pair table (uint64_t per byte) of a 4-bit tile's bank. One pointer, so that it travels in a register.
using TileColours = const void*;

template <uint32_t Bpp> TileColours tile_colours(uint32_t bank, ConvertedPalette& palette)
{
    if constexpr (Bpp == 8) {
        return palette.colours.depth8;
    } else {
        return palette.pairs.bank(bank, palette.colours);
    }
}

// The colours of one tile row in screen order, two to a pair: pixel 2j in the low half of pairs[j], pixel 2j + 1
// in its high half (the order of the pixels in memory).
struct TileRowColours {
    uint64_t pairs[4];
};

// Writes the colours of a tile row to out[0..7], a pair at a time: copied whole, the pairs would go through memory
// and the wide load of them would wait for the narrow stores.
void store_tile_row(const TileRowColours& row, uint32_t* out)
{
    for (uint32_t j = 0; j < 4; ++j) {
        std::memcpy(out + 2 * j, &row.pairs[j], sizeof(row.pairs[j]));
    }
}

// True when every pixel of a tile row is transparent (index 0).
template <uint32_t Bpp> bool row_transparent(const uint8_t* row)
{
    return (Bpp == 8 ? read_u64le(row) : read_u32le(row)) == 0;
}

// Decodes one tile row, mirrored when hflip is 1. No branch depends on the flip, which varies from tile to tile.
template <uint32_t Bpp> TileRowColours tile_row_colours(const uint8_t* row, uint32_t hflip, TileColours lookup)
{
    TileRowColours out;
    if constexpr (Bpp == 8) {
        const auto* colours = static_cast<const uint32_t*>(lookup);
        uint64_t indices = read_u64le(row);
        indices = hflip != 0 ? __builtin_bswap64(indices) : indices;
        for (uint32_t j = 0; j < 4; ++j) {
            out.pairs[j] = colours[(indices >> (16 * j)) & 0xFF]
                | static_cast<uint64_t>(colours[(indices >> (16 * j + 8)) & 0xFF]) << 32;
        }
    } else {
        // Mirrored, the bytes come from the right and the two pixels of each pair change places.
        const auto* pairs = static_cast<const uint64_t*>(lookup);
        uint32_t bytes = read_u32le(row);
        bytes = hflip != 0 ? __builtin_bswap32(bytes) : bytes;
        const int turn = static_cast<int>(hflip * 32);
        for (uint32_t j = 0; j < 4; ++j) {
            out.pairs[j] = std::rotl(pairs[(bytes >> (8 * j)) & 0xFF], turn);
        }
    }
    return out;
}

bool layer_shape_valid(const void* tiles, const void* map, uint64_t map_size, const void* palette, uint32_t bpp,
    uint32_t width_tiles, uint32_t height_tiles)
{
    if (tiles == nullptr || map == nullptr || palette == nullptr) {
        return false;
    }
    if (bpp != 4 && bpp != 8) {
        return false;
    }
    if ((width_tiles != 32 && width_tiles != 64) || (height_tiles != 32 && height_tiles != 64)) {
        return false;
    }
    return map_size >= static_cast<uint64_t>(width_tiles) * height_tiles * 2;
}

// A screen row being composed front to back: screen pixel x at [kLinePad + x], 0 while nothing covers it. The
// partly visible tiles at both ends spill into the padding, which holds kLineMargin so that it never counts as
// empty.
constexpr uint32_t kLinePad = 8;
constexpr uint32_t kPaddedLine = kLinePad + kScreenWidth + kLinePad;
constexpr uint32_t kLineMargin = kOpaque;

// True when any of the 8 pixels at `pixels` is still empty.
bool any_empty(const uint32_t* pixels)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), zero);
    const __m128i right = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4)), zero);
    return _mm_movemask_epi8(_mm_or_si128(left, right)) != 0;
#else
    uint32_t empty = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        empty |= pixels[i] == 0;
    }
    return empty != 0;
#endif
}

// Writes the colours of a tile row into those of the 8 pixels at `pixels` that are still empty.
void fill_empty(uint32_t* pixels, const TileRowColours& row)
{
#if defined(__SSE2__)
    // The colours go straight into registers: stored and loaded again, they would wait for the stores.
    const __m128i zero = _mm_setzero_si128();
    for (uint32_t half = 0; half < 2; ++half) {
        auto* at = reinterpret_cast<__m128i*>(pixels + 4 * half);
        const __m128i old = _mm_loadu_si128(at);
        const __m128i colour = _mm_set_epi64x(
            static_cast<long long>(row.pairs[2 * half + 1]), static_cast<long long>(row.pairs[2 * half]));
        _mm_storeu_si128(at, _mm_or_si128(old, _mm_and_si128(_mm_cmpeq_epi32(old, zero), colour)));
    }
#else
    for (uint32_t i = 0; i < 8; ++i) {
        const auto colour = static_cast<uint32_t>(row.pairs[i / 2] >> (32 * (i % 2)));
        pixels[i] = pixels[i] != 0 ? pixels[i] : colour;
    }
#endif
}

// One layer of validated shape, ready to render: its data, its colours, which tiles and banks lie wholly inside
// the data, and the tiles of the last tile row it looked up.
class LayerRenderer {
public:
    LayerRenderer(const void* tiles, uint64_t tiles_size, const void* map, ConvertedPalette& converted, uint32_t bpp,
        uint32_t width_tiles, uint32_t height_tiles, int32_t scroll_x, int32_t scroll_y)
        : tiles_(static_cast<const uint8_t*>(tiles))
        , tiles_size_(tiles_size)
        , map_(static_cast<const uint8_t*>(map))
        , bpp_(bpp)
        , width_tiles_(width_tiles)
        , height_tiles_(height_tiles)
        , scroll_x_(static_cast<uint32_t>(scroll_x))
        , scroll_y_(static_cast<uint32_t>(scroll_y))
        , palette_(converted)
        , colours_(converted.colours)
    {
        tile_count_ = static_cast<uint32_t>(
            std::min<uint64_t>(tiles_size / (bpp == 8 ? tile_bytes<8>() : tile_bytes<4>()), kMaxTiles));
        safe_banks_ = bpp == 8 ? (colours_.complete ? kAllPaletteBanks : 0) : colours_.complete_banks;
    }

    // Renders the window, transparent pixels as 0. -1 at the first pixel whose tile or colour lies outside its
    // data; the pixels before it stay written.
    int render(uint32_t* pixels) { return bpp_ == 8 ? render<8>(pixels) : render<4>(pixels); }

    // True when every entry of the visible window is safe: the layer then renders without failing.
    bool window_safe() const
    {
        if (tile_count_ == kMaxTiles && safe_banks_ == kAllPaletteBanks) {
            return true;
        }
        bool safe = safe_banks_ != 0;
        // y steps to the first screen row of each tile row.
        for (uint32_t y = 0; y < kScreenHeight && safe; y += 8 - (map_y(y) & 7)) {
            const uint8_t* entries = row_entries(map_y(y));
            uint32_t column = first_column();
            for (uint32_t k = 0; k < tiles_across(); ++k) {
                safe &= entry_safe(entry_at(entries, column));
                column = (column + 1) & (width_tiles_ - 1);
            }
        }
        return safe;
    }

    // Renders screen row y into `row` (256 pixels), transparent pixels as 0; the window must be safe.
    void render_row(uint32_t y, uint32_t* row)
    {
        if (bpp_ == 8) {
            look_up_tile_row<8>(y);
            store_held_row<8>(y, row);
        } else {
            look_up_tile_row<4>(y);
            store_held_row<4>(y, row);
        }
    }

    // Draws screen row y into the pixels of a composed line that are still empty; the window must be safe.
    void fill_row(uint32_t y, uint32_t* line)
    {
        if (bpp_ == 8) {
            look_up_tile_row<8>(y);
            fill_held_row<8>(y, line);
        } else {
            look_up_tile_row<4>(y);
            fill_held_row<4>(y, line);
        }
    }

private:
    // A tile of the looked-up tile row, in screen order.
    struct TileRef {
        const uint8_t* data; // its 32 or 64 bytes
        TileColours lookup;
        uint32_t row_flip; // 7 when flipped vertically: pixel row r is tile row r ^ 7
        uint32_t hflip; // 1 when flipped horizontally
    };

    uint32_t fine_x() const { return scroll_x_ & 7; }
    uint32_t map_y(uint32_t y) const { return (scroll_y_ + y) & (height_tiles_ * 8 - 1); }
    uint32_t first_column() const { return (scroll_x_ >> 3) & (width_tiles_ - 1); }
    uint32_t tiles_across() const { return fine_x() == 0 ? kLineTiles - 1 : kLineTiles; }

    // The entries of the tile row holding map row map_y: column c lies at entry (c / 32) x 1024 + c mod 32.
    const uint8_t* row_entries(uint32_t map_y) const
    {
        const uint32_t blockRow = (map_y >> 8) * (width_tiles_ / kBlockSide);
        return map_ + 2 * (blockRow * kBlockEntries + ((map_y >> 3) % kBlockSide) * kBlockSide);
    }

    static uint32_t entry_at(const uint8_t* entries, uint32_t column)
    {
        return read_u16le(entries + 2 * ((column / kBlockSide) * kBlockEntries + column % kBlockSide));
    }

    // True when the entry's tile lies inside the tile data and every colour it can name inside the palette.
    bool entry_safe(uint32_t entry) const
    {
        return (entry & kEntryTileMask) < tile_count_ && (safe_banks_ >> (entry >> kEntryBankShift) & 1) != 0;
    }

    // Looks up the tiles across the window in the tile row of screen row y, unless they are the ones held. True
    // when all of them are safe (tiles_in_row_ holds them all then).
    template <uint32_t Bpp> bool look_up_tile_row(uint32_t y)
    {
        const uint32_t mapY = map_y(y);
        if (mapY >> 3 == held_tile_row_) {
            return held_safe_;
        }
        held_tile_row_ = mapY >> 3;
        held_safe_ = true;
        const uint8_t* entries = row_entries(mapY);
        uint32_t column = first_column();
        for (uint32_t k = 0; k < tiles_across(); ++k) {
            const uint32_t entry = entry_at(entries, column);
            column = (column + 1) & (width_tiles_ - 1);
            if (!entry_safe(entry)) {
                held_safe_ = false;
                return false;
            }
            tiles_in_row_[k] = { tiles_ + (entry & kEntryTileMask) * tile_bytes<Bpp>(),
                tile_colours<Bpp>(entry >> kEntryBankShift, palette_), (entry & kEntryVflip) ? 7u : 0u,
                (entry & kEntryHflip) != 0 ? 1u : 0u };
        }
        return true;
    }

    // Renders the window: a row whose tiles are all safe tile by tile, any other pixel by pixel.
    template <uint32_t Bpp> int render(uint32_t* pixels)
    {
        for (uint32_t y = 0; y < kScreenHeight; ++y) {
            uint32_t* out = pixels + y * kScreenWidth;
            if (look_up_tile_row<Bpp>(y)) {
                store_held_row<Bpp>(y, out);
            } else if (render_row_exact<Bpp>(y, out) != 0) {
                return -1;
            }
        }
        return 0;
    }

    // The pixels of held tile k in screen row y.
    template <uint32_t Bpp> TileRowColours tile_row(uint32_t k, uint32_t y) const
    {
        const TileRef& tile = tiles_in_row_[k];
        return tile_row_colours<Bpp>(tile.data + ((map_y(y) & 7) ^ tile.row_flip) * Bpp, tile.hflip, tile.lookup);
    }

    // Writes screen row y of the tiles held over `row` (256 pixels).
    template <uint32_t Bpp> void store_held_row(uint32_t y, uint32_t* row) const
    {
        // Tile k covers row[8k - fine .. 8k - fine + 7]: with a fine scroll the first and the last are cut.
        const uint32_t fine = fine_x();
        for (uint32_t k = fine == 0 ? 0 : 1; k < kLineTiles - 1; ++k) {
            store_tile_row(tile_row<Bpp>(k, y), row + 8 * k - fine);
        }
        if (fine != 0) {
            uint32_t cut[8];
            store_tile_row(tile_row<Bpp>(0, y), cut);
            for (uint32_t i = fine; i < 8; ++i) {
                row[i - fine] = cut[i];
            }
            store_tile_row(tile_row<Bpp>(kLineTiles - 1, y), cut);
            for (uint32_t i = 0; i < fine; ++i) {
                row[kScreenWidth - fine + i] = cut[i];
            }
        }
    }

    // Writes screen row y of the tiles held into the empty pixels of a composed line (padded, see kLinePad).
    template <uint32_t Bpp> void fill_held_row(uint32_t y, uint32_t* line) const
    {
        const uint32_t row = map_y(y) & 7;
        const uint32_t count = tiles_across();
        uint32_t* out = line + kLinePad - fine_x();
        for (uint32_t k = 0; k < count; ++k, out += 8) {
            if (!any_empty(out)) {
                continue;
            }
            const TileRef& tile = tiles_in_row_[k];
            const uint8_t* data = tile.data + (row ^ tile.row_flip) * Bpp;
            // A row of transparent pixels fills nothing.
            if (!row_transparent<Bpp>(data)) {
                fill_empty(out, tile_row_colours<Bpp>(data, tile.hflip, tile.lookup));
            }
        }
    }

    // Renders screen row y pixel by pixel into `out`; -1 at the first pixel whose tile or colour lies outside its
    // data, the pixels before it written.
    template <uint32_t Bpp> int render_row_exact(uint32_t y, uint32_t* out) const
    {
        const uint32_t mapY = map_y(y);
        const uint8_t* entries = row_entries(mapY);
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            const uint32_t mapX = (scroll_x_ + x) & (width_tiles_ * 8 - 1);
            const uint32_t entry = entry_at(entries, mapX >> 3);
            const uint64_t tile = entry & kEntryTileMask;
            if ((tile + 1) * tile_bytes<Bpp>() > tiles_size_) {
                return -1;
            }
            const uint32_t column = (entry & kEntryHflip) ? 7 - (mapX & 7) : mapX & 7;
            const uint32_t sourceRow = (entry & kEntryVflip) ? 7 - (mapY & 7) : mapY & 7;
            const uint32_t index = row_index<Bpp>(tiles_ + tile * tile_bytes<Bpp>() + sourceRow * Bpp, column);
            const uint32_t colour = Bpp == 4 ? colours_.depth4[(entry >> kEntryBankShift) * kBankColours + index]
                                             : colours_.depth8[index];
            if (colour == kMissingColour) {
                return -1;
            }
            out[x] = colour;
        }
        return 0;
    }

    // A tile row number no map has.
    static constexpr uint32_t kNoTileRow = ~0u;

    const uint8_t* tiles_;
    uint64_t tiles_size_;
    const uint8_t* map_;
    uint32_t bpp_;
    uint32_t width_tiles_;
    uint32_t height_tiles_;
    uint32_t scroll_x_; // taken modulo the map size, so the two's complement of a negative scroll serves
    uint32_t scroll_y_;
    ConvertedPalette& palette_; // builds the pair tables of 4-bit banks as they are looked up
    const ColourTables& colours_; // of palette_
    uint32_t tile_count_; // whole tiles inside the tile data
    uint32_t safe_banks_; // bit b: entries of bank b name only colours inside the palette
    uint32_t held_tile_row_ = kNoTileRow; // the map tile row whose tiles were looked up last
    bool held_safe_ = false; // all of them are safe, and tiles_in_row_ holds them
    TileRef tiles_in_row_[kLineTiles];
};

// Copies the opaque (non-zero) pixels of `source` over `pixels`.
void overlay_opaque(const uint32_t* source, uint32_t* pixels)
{
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        pixels[i] = source[i] != kTransparent ? source[i] : pixels[i];
    }
}

bool sprite_valid(const PortComposeSprite& sprite)
{
    if (sprite.tiles == nullptr || sprite.palette == nullptr) {
        return false;
    }
    if (sprite.x < kSpriteMinX || sprite.x > kSpriteMaxX || sprite.y < kSpriteMinY || sprite.y > kSpriteMaxY) {
        return false;
    }
    for (const uint32_t side : { sprite.width, sprite.height }) {
        if (side < kSpriteMinSide || side > kSpriteMaxSide || side % 8 != 0) {
            return false;
        }
    }
    if (sprite.stride < sprite.width / 8 || sprite.stride > kSpriteMaxStride) {
        return false;
    }
    if (sprite.bpp != 4 && sprite.bpp != 8) {
        return false;
    }
    return sprite.bank <= kMaxBank && sprite.priority <= kMaxPriority;
}

// Per priority and screen row, the groups of 8 columns (bit g: columns 8g..8g+7) that may hold sprite pixels of
// that priority.
struct SpriteGroups {
    uint32_t mask[kMaxPriority + 1][kScreenHeight];
};

#if defined(__SSE2__)
// Sets the priority of the 8 pixels whose 32-bit draw masks (pixels 0..3, 4..7) are set.
void mark_priorities(__m128i draw_left, __m128i draw_right, uint8_t* priorities, uint8_t priority)
{
    const __m128i drawBytes = _mm_packs_epi16(_mm_packs_epi32(draw_left, draw_right), _mm_setzero_si128());
    const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(priorities));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(priorities),
        _mm_or_si128(old, _mm_and_si128(drawBytes, _mm_set1_epi8(static_cast<char>(priority)))));
}
#endif

// Merges one decoded sprite row into the pixels of the sprite planes that are still empty; true when such a pixel
// meets a missing tile or colour. Colours are opaque (alpha 0xFF), so negative as signed numbers, while the
// markers are small positive ones; an empty pixel's priority is still 0.
bool merge_sprite_row(const uint32_t* __restrict line, uint32_t* __restrict colours, uint8_t* __restrict priorities,
    uint32_t count, uint8_t priority)
{
    uint32_t i = 0;
    uint32_t fault = 0;
#if defined(__SSE2__)
    // Eight pixels at a time (sprite rows are multiples of 8 unless clipped; wider steps would leave the short
    // rows to the scalar tail).
    const __m128i zero = _mm_setzero_si128();
    __m128i faults = zero;
    for (; i + 8 <= count; i += 8) {
        __m128i draw[2];
        for (uint32_t half = 0; half < 2; ++half) {
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i + 4 * half));
            const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 4 * half));
            const __m128i empty = _mm_cmpeq_epi32(old, zero);
            draw[half] = _mm_and_si128(empty, _mm_cmplt_epi32(value, zero));
            faults = _mm_or_si128(faults, _mm_and_si128(empty, _mm_cmpgt_epi32(value, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(colours + i + 4 * half),
                _mm_or_si128(old, _mm_and_si128(draw[half], value)));
        }
        mark_priorities(draw[0], draw[1], priorities + i, priority);
    }
    fault = static_cast<uint32_t>(_mm_movemask_epi8(faults));
#endif
    for (; i < count; ++i) {
        const uint32_t old = colours[i];
        const int32_t value = static_cast<int32_t>(line[i]);
        const uint32_t empty = old == 0 ? ~0u : 0u;
        const uint32_t draw = empty & (value < 0 ? ~0u : 0u);
        fault |= empty & (value > 0 ? 1u : 0u);
        colours[i] = old | (draw & static_cast<uint32_t>(value));
        priorities[i] = static_cast<uint8_t>(priorities[i] | (draw & priority));
    }
    return fault != 0;
}

// Merges the colours of one whole tile row into those of the 8 pixels of the sprite planes that are still empty.
void merge_sprite_tile_row(
    const TileRowColours& row, uint32_t* __restrict colours, uint8_t* __restrict priorities, uint8_t priority)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i draw[2];
    for (uint32_t half = 0; half < 2; ++half) {
        auto* at = reinterpret_cast<__m128i*>(colours + 4 * half);
        const __m128i old = _mm_loadu_si128(at);
        const __m128i value = _mm_set_epi64x(
            static_cast<long long>(row.pairs[2 * half + 1]), static_cast<long long>(row.pairs[2 * half]));
        draw[half] = _mm_andnot_si128(_mm_cmpeq_epi32(value, zero), _mm_cmpeq_epi32(old, zero));
        _mm_storeu_si128(at, _mm_or_si128(old, _mm_and_si128(draw[half], value)));
    }
    mark_priorities(draw[0], draw[1], priorities, priority);
#else
    for (uint32_t i = 0; i < 8; ++i) {
        const auto value = static_cast<uint32_t>(row.pairs[i / 2] >> (32 * (i % 2)));
        if (colours[i] == 0 && value != 0) {
            colours[i] = value;
            priorities[i] = priority;
        }
    }
#endif
}

// The visible part of a validated sprite, in sprite pixels counted as drawn on screen (left to right, top to
// bottom, whatever the flips), and the tiles it lies in.
struct SpriteClip {
    explicit SpriteClip(const PortComposeSprite& sprite)
        : first_column(std::max(0, -sprite.x))
        , end_column(std::min(static_cast<int32_t>(sprite.width), static_cast<int32_t>(kScreenWidth) - sprite.x))
        , first_row(std::max(0, -sprite.y))
        , end_row(std::min(static_cast<int32_t>(sprite.height), static_cast<int32_t>(kScreenHeight) - sprite.y))
    {
    }

    bool visible() const { return first_column < end_column && first_row < end_row; }
    uint32_t first_tile() const { return static_cast<uint32_t>(first_column) / 8; }
    uint32_t end_tile() const { return (static_cast<uint32_t>(end_column) + 7) / 8; }
    // The screen columns first_x..end_x-1 it covers, and the groups of 8 columns they touch.
    uint32_t first_x(const PortComposeSprite& sprite) const { return static_cast<uint32_t>(sprite.x + first_column); }
    uint32_t end_x(const PortComposeSprite& sprite) const { return static_cast<uint32_t>(sprite.x + end_column); }
    uint32_t group_mask(const PortComposeSprite& sprite) const
    {
        const uint64_t endBit = uint64_t { 2 } << ((end_x(sprite) - 1) / 8);
        return static_cast<uint32_t>(endBit - (uint64_t { 1 } << (first_x(sprite) / 8)));
    }

    int32_t first_column;
    int32_t end_column;
    int32_t first_row;
    int32_t end_row;
};

// True when a sprite cannot fail: all of its tiles lie inside the tile data and every colour it can name inside
// the palette.
template <uint32_t Bpp> bool sprite_safe(const PortComposeSprite& sprite, const ColourTables& tables)
{
    const uint64_t tileCount = static_cast<uint64_t>(sprite.stride) * (sprite.height / 8 - 1) + sprite.width / 8;
    const bool coloursInside = Bpp == 8 ? tables.complete : (tables.complete_banks >> sprite.bank & 1) != 0;
    return tileCount * tile_bytes<Bpp>() <= sprite.tiles_size && coloursInside;
}

// Draws a sprite that cannot fail into the empty pixels of the sprite planes, row by row and tile by tile; a tile
// row that is transparent, or falls on pixels taken already, is not decoded.
template <uint32_t Bpp>
void draw_safe_sprite(const PortComposeSprite& sprite, TileColours lookup, const SpriteClip& clip,
    PortComposeScratch& scratch, SpriteGroups& groups)
{
    // Local copies: the stores into the planes would otherwise make the compiler reload the fields.
    const auto* tiles = static_cast<const uint8_t*>(sprite.tiles);
    const int32_t left = sprite.x;
    const uint32_t hflip = sprite.hflip != 0 ? 1 : 0;
    const uint32_t lastTile = sprite.width / 8 - 1;
    const uint32_t lastRow = sprite.height - 1;
    const bool vflip = sprite.vflip != 0;
    const uint64_t tileRowBytes = static_cast<uint64_t>(sprite.stride) * tile_bytes<Bpp>();
    const uint8_t priority = static_cast<uint8_t>(sprite.priority);
    const uint32_t firstTile = clip.first_tile();
    const uint32_t endTile = clip.end_tile();
    const uint32_t groupMask = clip.group_mask(sprite);
    for (int32_t row = clip.first_row; row < clip.end_row; ++row) {
        const uint32_t sourceRow = vflip ? lastRow - static_cast<uint32_t>(row) : static_cast<uint32_t>(row);
        const uint8_t* tileRow = tiles + tileRowBytes * (sourceRow / 8) + (sourceRow % 8) * Bpp;
        const uint32_t screenY = static_cast<uint32_t>(sprite.y + row);
        uint32_t* colours = scratch.sprite_colour + screenY * kScreenWidth;
        uint8_t* priorities = scratch.sprite_priority + screenY * kScreenWidth;
        for (uint32_t screenTile = firstTile; screenTile < endTile; ++screenTile) {
            const uint32_t sourceTile = hflip != 0 ? lastTile - screenTile : screenTile;
            const uint8_t* data = tileRow + sourceTile * tile_bytes<Bpp>();
            if (row_transparent<Bpp>(data)) {
                continue;
            }
            const int32_t x = left + static_cast<int32_t>(8 * screenTile);
            if (x >= 0 && x <= static_cast<int32_t>(kScreenWidth - 8)) {
                if (any_empty(colours + x)) {
                    merge_sprite_tile_row(
                        tile_row_colours<Bpp>(data, hflip, lookup), colours + x, priorities + x, priority);
                }
                continue;
            }
            // A tile cut by the left or the right edge.
            uint32_t cut[8];
            store_tile_row(tile_row_colours<Bpp>(data, hflip, lookup), cut);
            const int32_t first = std::max(0, -x);
            const int32_t end = std::min(8, static_cast<int32_t>(kScreenWidth) - x);
            merge_sprite_row(
                cut + first, colours + x + first, priorities + x + first, static_cast<uint32_t>(end - first), priority);
        }
        groups.mask[priority][screenY] |= groupMask;
    }
}

// Draws a sprite that may fail into the empty pixels of the sprite planes, a tile row of the sprite at a time.
// -1 when such a pixel lies in a tile beyond the tile data, or names a colour beyond the palette.
template <uint32_t Bpp>
int draw_checked_sprite(const PortComposeSprite& sprite, TileColours lookup, const SpriteClip& clip,
    PortComposeScratch& scratch, SpriteGroups& groups)
{
    const auto* tiles = static_cast<const uint8_t*>(sprite.tiles);
    const uint8_t priority = static_cast<uint8_t>(sprite.priority);
    const uint32_t tilesAcross = sprite.width / 8;
    const uint32_t firstX = clip.first_x(sprite);
    const uint32_t endX = clip.end_x(sprite);
    const uint32_t groupMask = clip.group_mask(sprite);
    const uint32_t tilesDown = sprite.height / 8;
    // Row r of a tile row on screen is tile row r, or 7 - r (= r ^ 7) when flipped vertically.
    const uint32_t rowFlip = sprite.vflip ? 7 : 0;
    // The 8 rows of one tile row of the sprite as they appear on screen, decoded through the colour table.
    uint32_t band[8][kSpriteMaxSide];

    for (uint32_t screenTileRow = static_cast<uint32_t>(clip.first_row) / 8;
         screenTileRow < (static_cast<uint32_t>(clip.end_row) + 7) / 8; ++screenTileRow) {
        const uint32_t sourceTileRow = sprite.vflip ? tilesDown - 1 - screenTileRow : screenTileRow;
        const uint64_t tileRowBase = static_cast<uint64_t>(sprite.stride) * sourceTileRow;
        for (uint32_t screenTile = clip.first_tile(); screenTile < clip.end_tile(); ++screenTile) {
            const uint64_t tile = tileRowBase + (sprite.hflip ? tilesAcross - 1 - screenTile : screenTile);
            if ((tile + 1) * tile_bytes<Bpp>() > sprite.tiles_size) {
                for (uint32_t r = 0; r < 8; ++r) {
                    std::fill(band[r] + 8 * screenTile, band[r] + 8 * screenTile + 8, kMissingTile);
                }
                continue;
            }
            const uint8_t* data = tiles + tile * tile_bytes<Bpp>();
            for (uint32_t r = 0; r < 8; ++r) {
                store_tile_row(
                    tile_row_colours<Bpp>(data + (r ^ rowFlip) * Bpp, sprite.hflip, lookup), band[r] + 8 * screenTile);
            }
        }
        const int32_t bandFirst = std::max(clip.first_row, static_cast<int32_t>(screenTileRow * 8));
        const int32_t bandEnd = std::min(clip.end_row, static_cast<int32_t>(screenTileRow * 8 + 8));
        for (int32_t row = bandFirst; row < bandEnd; ++row) {
            const uint32_t screenY = static_cast<uint32_t>(sprite.y + row);
            const uint32_t offset = screenY * kScreenWidth + firstX;
            if (merge_sprite_row(band[row & 7] + clip.first_column, scratch.sprite_colour + offset,
                    scratch.sprite_priority + offset, endX - firstX, priority)) {
                return -1;
            }
            groups.mask[priority][screenY] |= groupMask;
        }
    }
    return 0;
}

// Draws a validated sprite into the pixels of the sprite planes that are still empty. -1 when such a pixel lies
// in a tile beyond the tile data, or names a colour beyond the palette.
template <uint32_t Bpp>
int draw_sprite(
    const PortComposeSprite& sprite, ConvertedPalette& palette, PortComposeScratch& scratch, SpriteGroups& groups)
{
    const SpriteClip clip(sprite);
    if (!clip.visible()) {
        return 0;
    }
    const TileColours lookup = tile_colours<Bpp>(sprite.bank, palette);
    if (sprite_safe<Bpp>(sprite, palette.colours)) {
        draw_safe_sprite<Bpp>(sprite, lookup, clip, scratch, groups);
        return 0;
    }
    return draw_checked_sprite<Bpp>(sprite, lookup, clip, scratch, groups);
}

// Draws the sprite pixels of priorities lowest..highest among `count` pixels (whole groups of 8): over `out`, or
// (Fill) into its empty pixels only.
template <bool Fill>
void draw_sprite_run(const uint32_t* __restrict colours, const uint8_t* __restrict priorities, uint32_t* __restrict out,
    uint32_t count, uint8_t lowest, uint8_t highest)
{
    for (uint32_t x = 0; x < count; x += 8) {
        if (Fill && !any_empty(out + x)) {
            continue;
        }
#if defined(__SSE2__)
        // Byte masks of the priorities p in lowest..highest (p - lowest, which wraps to a large value below lowest,
        // is at most highest - lowest), widened to one 32-bit mask per pixel.
        const __m128i zero = _mm_setzero_si128();
        const __m128i span = _mm_set1_epi8(static_cast<char>(highest - lowest));
        const __m128i offset = _mm_sub_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(priorities + x)),
            _mm_set1_epi8(static_cast<char>(lowest)));
        const __m128i match = _mm_cmpeq_epi8(_mm_max_epu8(offset, span), span);
        const __m128i match16 = _mm_unpacklo_epi8(match, match);
        const __m128i matches[2] = { _mm_unpacklo_epi16(match16, match16), _mm_unpackhi_epi16(match16, match16) };
        for (uint32_t half = 0; half < 2; ++half) {
            const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + x + 4 * half));
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x + 4 * half));
            const __m128i mask = Fill ? _mm_and_si128(_mm_cmpeq_epi32(old, zero), matches[half])
                                      : _mm_andnot_si128(_mm_cmpeq_epi32(colour, zero), matches[half]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * half),
                _mm_or_si128(_mm_and_si128(mask, colour), _mm_andnot_si128(mask, old)));
        }
#else
        for (uint32_t i = x; i < x + 8; ++i) {
            const bool inRange = priorities[i] >= lowest && priorities[i] <= highest;
            const bool draw = (Fill ? out[i] == 0 : colours[i] != 0) && inRange;
            out[i] = draw ? colours[i] : out[i];
        }
#endif
    }
}

// Draws the sprite pixels of priorities lowest..highest in screen row y over `row` (screen pixel x at row[x]), or
// (Fill) into its empty pixels only, run by run of marked column groups.
template <bool Fill>
void draw_sprite_row(const PortComposeScratch& scratch, const SpriteGroups& groups, uint32_t lowest, uint32_t highest,
    uint32_t y, uint32_t* row)
{
    uint32_t mask = 0;
    for (uint32_t priority = lowest; priority <= highest; ++priority) {
        mask |= groups.mask[priority][y];
    }
    while (mask != 0) {
        const uint32_t firstGroup = static_cast<uint32_t>(std::countr_zero(mask));
        const uint32_t groupCount = static_cast<uint32_t>(std::countr_one(mask >> firstGroup));
        const uint32_t offset = y * kScreenWidth + 8 * firstGroup;
        draw_sprite_run<Fill>(scratch.sprite_colour + offset, scratch.sprite_priority + offset, row + 8 * firstGroup,
            8 * groupCount, static_cast<uint8_t>(lowest), static_cast<uint8_t>(highest));
        const uint32_t endGroup = firstGroup + groupCount;
        mask = endGroup >= 32 ? 0 : mask >> endGroup << endGroup;
    }
}

// Copies a composed line (screen pixel x at line[x]) to a screen row, its empty pixels as `backdrop`.
void finish_line(const uint32_t* __restrict line, uint32_t backdrop, uint32_t* __restrict out)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i backdrops = _mm_set1_epi32(static_cast<int>(backdrop));
    for (; x < kScreenWidth; x += 4) {
        const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
            _mm_or_si128(colour, _mm_and_si128(_mm_cmpeq_epi32(colour, zero), backdrops)));
    }
#endif
    for (; x < kScreenWidth; ++x) {
        out[x] = line[x] != 0 ? line[x] : backdrop;
    }
}

// Composes a frame whose layers cannot fail row by row, front to back, each pixel taking the first colour that
// reaches it; a tile row whose pixels are all covered already is not decoded. The front layer comes first, over
// the whole row, and the sprites in front of it over that.
void compose_rows(const PortComposeLayer layers[kComposeLayers],
    std::optional<LayerRenderer> (&renderers)[kComposeLayers], const PortComposeScratch& scratch,
    const SpriteGroups& groups, uint32_t backdrop, uint32_t* pixels)
{
    uint32_t order[kComposeLayers]; // the enabled layers front to back: by priority, then by number
    uint32_t layerCount = 0;
    for (uint32_t priority = 0; priority <= kMaxPriority; ++priority) {
        for (uint32_t index = 0; index < kComposeLayers; ++index) {
            if (renderers[index] && layers[index].priority == priority) {
                order[layerCount++] = index;
            }
        }
    }
    uint32_t line[kPaddedLine];
    uint32_t* const row = line + kLinePad;
    std::fill(line, line + kPaddedLine, kLineMargin);
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        uint32_t spritePriority = 0; // the sprites of lower priorities are in the line
        if (layerCount > 0) {
            const uint32_t front = layers[order[0]].priority;
            renderers[order[0]]->render_row(y, row);
            draw_sprite_row<false>(scratch, groups, 0, front, y, row);
            spritePriority = front + 1;
        } else {
            std::fill(row, row + kScreenWidth, 0u);
        }
        for (uint32_t k = 1; k < layerCount; ++k) {
            const uint32_t priority = layers[order[k]].priority;
            if (spritePriority <= priority) {
                draw_sprite_row<true>(scratch, groups, spritePriority, priority, y, row);
                spritePriority = priority + 1;
            }
            renderers[order[k]]->fill_row(y, line);
        }
        if (spritePriority <= kMaxPriority) {
            draw_sprite_row<true>(scratch, groups, spritePriority, kMaxPriority, y, row);
        }
        finish_line(row, backdrop, pixels + y * kScreenWidth);
    }
}

uint64_t round_up4(uint64_t value)
{
    return value + ((4 - value % 4) % 4);
}

} // namespace

int port_text_bg(const void* tiles, uint64_t tiles_size, const void* map, uint64_t map_size, const void* palette_bytes,
    uint64_t palette_size, uint32_t bpp, uint32_t width_tiles, uint32_t height_tiles, int32_t scroll_x,
    int32_t scroll_y, uint32_t* pixels)
{
    if (pixels == nullptr || !layer_shape_valid(tiles, map, map_size, palette_bytes, bpp, width_tiles, height_tiles)) {
        return -1;
    }
    // The pair tables of the 4-bit banks live in the thread's own storage, so that a layer drawn every frame costs
    // no heap allocation.
    thread_local uint64_t text_bg_pairs[kComposePairWords];
    ConvertedPalette converted(palette_bytes, palette_size, text_bg_pairs);
    LayerRenderer renderer(tiles, tiles_size, map, converted, bpp, width_tiles, height_tiles, scroll_x, scroll_y);
    return renderer.render(pixels);
}

int port_compose(const PortComposeLayer layers[kComposeLayers], const PortComposeSprite* sprites, uint64_t sprite_count,
    uint32_t backdrop, uint32_t* pixels, PortComposeScratch* scratch)
{
    if (layers == nullptr || pixels == nullptr || scratch == nullptr) {
        return -1;
    }
    if (sprite_count > kComposeMaxSprites || (sprites == nullptr && sprite_count > 0)) {
        return -1;
    }
    std::memset(scratch->sprite_colour, 0, sizeof(scratch->sprite_colour));
    std::memset(scratch->sprite_priority, 0, sizeof(scratch->sprite_priority));
    SpriteGroups groups {};
    // The palettes of the sprites, then of the layers, which keep theirs (so there must be a slot more than
    // layers). Sprites of one frame mostly share a few palettes, often with the layers.
    PaletteCache<kComposePalettes> palettes(scratch->palette_pairs);
    for (uint64_t i = 0; i < sprite_count; ++i) {
        const PortComposeSprite& sprite = sprites[i];
        if (!sprite_valid(sprite)) {
            return -1;
        }
        ConvertedPalette& converted = palettes.get(sprite.palette, sprite.palette_size);
        const int drawn = sprite.bpp == 8 ? draw_sprite<8>(sprite, converted, *scratch, groups)
                                          : draw_sprite<4>(sprite, converted, *scratch, groups);
        if (drawn != 0) {
            return -1;
        }
    }

    const uint32_t backdropPixel = kOpaque | (backdrop & 0xFFFFFFu);
    for (uint32_t index = 0; index < kComposeLayers; ++index) {
        if (layers[index].enabled != 0 && layers[index].priority > kMaxPriority) {
            std::fill(pixels, pixels + kScreenPixelCount, backdropPixel);
            return -1;
        }
    }
    // The enabled layers of valid shape, and whether all enabled layers render without failing.
    std::optional<LayerRenderer> renderers[kComposeLayers];
    bool allSafe = true;
    for (uint32_t index = 0; index < kComposeLayers; ++index) {
        const PortComposeLayer& layer = layers[index];
        if (layer.enabled == 0) {
            continue;
        }
        if (layer_shape_valid(
                layer.tiles, layer.map, layer.map_size, layer.palette, layer.bpp, layer.width, layer.height)) {
            renderers[index].emplace(layer.tiles, layer.tiles_size, layer.map,
                palettes.get(layer.palette, layer.palette_size, true), layer.bpp, layer.width, layer.height,
                layer.scroll_x, layer.scroll_y);
        }
        allSafe = allSafe && renderers[index] && renderers[index]->window_safe();
    }

    if (allSafe) {
        compose_rows(layers, renderers, *scratch, groups, backdropPixel, pixels);
        return 0;
    }

    // Back to front, layer by layer through the background plane, so that when a layer fails the frame holds what
    // the layers and sprites before it made.
    std::fill(pixels, pixels + kScreenPixelCount, backdropPixel);
    for (uint32_t priority = kMaxPriority + 1; priority-- > 0;) {
        for (uint32_t index = kComposeLayers; index-- > 0;) {
            if (layers[index].enabled == 0 || layers[index].priority != priority) {
                continue;
            }
            if (!renderers[index] || renderers[index]->render(scratch->background) != 0) {
                return -1;
            }
            overlay_opaque(scratch->background, pixels);
        }
        for (uint32_t y = 0; y < kScreenHeight; ++y) {
            draw_sprite_row<false>(*scratch, groups, priority, priority, y, pixels + y * kScreenWidth);
        }
    }
    return 0;
}

int port_wallpaper_offsets(const uint8_t* resource, uint64_t resource_size, uint8_t* scratch, uint64_t scratch_size,
    uint64_t* map_offset, uint64_t* palette_offset)
{
    // The decoded map and the palette of a wallpaper.
    constexpr uint64_t kMapBytes = 4096;
    constexpr uint64_t kPaletteBytes = 512;
    // The decoded tiles come in whole 8-bit tiles.
    constexpr uint64_t kTilesUnit = 64;
    if (map_offset == nullptr || palette_offset == nullptr) {
        return -1;
    }
    *map_offset = 0;
    *palette_offset = 0;

    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(resource, resource_size, scratch, scratch_size, &written, &consumed) != 0) {
        return -1;
    }
    if (written == 0 || written % kTilesUnit != 0) {
        return -1;
    }
    const uint64_t mapStart = round_up4(consumed);
    if (mapStart >= resource_size) {
        return -1;
    }
    if (port_lz77(resource + mapStart, resource_size - mapStart, scratch, scratch_size, &written, &consumed) != 0) {
        return -1;
    }
    if (written != kMapBytes) {
        return -1;
    }
    const uint64_t mapLength = round_up4(consumed);
    const uint64_t left = resource_size - mapStart;
    if (mapLength > left || left - mapLength < kPaletteBytes) {
        return -1;
    }
    *map_offset = mapStart;
    *palette_offset = mapStart + mapLength;
    return 0;
}
