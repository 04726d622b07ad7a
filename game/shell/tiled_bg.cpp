#include "game/shell/tiled_bg.h"

#include "game/shell/lz77.h"

#include <algorithm>
#include <bit>
#include <cstring>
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
constexpr uint32_t kMaxPriority = 3;
// Table values that are not colours (every drawn colour has alpha 0xFF, so they never collide with one).
constexpr uint32_t kTransparent = 0;
constexpr uint32_t kMissingColour = 1; // a colour index whose palette entry lies beyond the palette
constexpr uint32_t kMissingTile = 2;   // a pixel of a tile that lies beyond the tile data
// Tiles across one screen row at any fine scroll, and the pixels they cover.
constexpr uint32_t kLineTiles = kTiledBgWidth / 8 + 1;
constexpr uint32_t kLineLength = kLineTiles * 8;

uint32_t read_u16le(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
}

// BGR555 to 0xAARRGGBB, each channel c widened to (c << 3) | (c >> 2).
uint32_t widen_bgr555(uint32_t colour)
{
    const uint32_t red = colour & 31;
    const uint32_t green = (colour >> 5) & 31;
    const uint32_t blue = (colour >> 10) & 31;
    return kOpaque | ((red << 3) | (red >> 2)) << 16 | ((green << 3) | (green >> 2)) << 8 | ((blue << 3) | (blue >> 2));
}

// A palette converted once: the colour of every index for both depths, transparent indices as kTransparent and
// indices whose entry lies beyond the palette as kMissingColour.
struct ColourTables {
    uint32_t depth8[kMaxColours]; // colour index -> colour; index 0 transparent
    uint32_t depth4[kMaxColours]; // 16 x bank + index -> colour; index 0 of every bank transparent
    uint32_t complete_banks;      // bit b: every colour of 4-bit bank b lies inside the palette
    bool complete;                // every 8-bit colour lies inside the palette
};

void build_colour_tables(const uint8_t* palette, uint64_t palette_size, ColourTables& tables)
{
    const uint64_t count = std::min<uint64_t>(palette_size / 2, kMaxColours);
    for (uint32_t index = 0; index < kMaxColours; ++index) {
        tables.depth8[index] = index < count ? widen_bgr555(read_u16le(palette + 2 * index)) : kMissingColour;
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

template <uint32_t Bpp>
constexpr uint64_t tile_bytes()
{
    return Bpp == 8 ? kTile8Bytes : kTile4Bytes;
}

// The colour index of tile-row pixel `column` (0..7) of a row of 4 or 8 bytes.
template <uint32_t Bpp>
uint32_t row_index(const uint8_t* row, uint32_t column)
{
    if constexpr (Bpp == 8) {
        return row[column];
    } else {
        return (row[column >> 1] >> ((column & 1) * 4)) & 15;
    }
}

// The byte order reversed (a single instruction with GCC and Clang).
uint32_t byte_swap(uint32_t value)
{
    return __builtin_bswap32(value);
}

// Decodes one 8-pixel tile row through a colour table into out[0..7], mirrored when hflip is set.
template <uint32_t Bpp>
void decode_tile_row(const uint8_t* row, bool hflip, const uint32_t* colours, uint32_t* out)
{
    if constexpr (Bpp == 8) {
        if (hflip) {
            for (uint32_t i = 0; i < 8; ++i) {
                out[i] = colours[row[7 - i]];
            }
        } else {
            for (uint32_t i = 0; i < 8; ++i) {
                out[i] = colours[row[i]];
            }
        }
    } else {
        // Pixel i in nibble i; mirrored, the byte order reverses and the two nibbles of each byte swap.
        uint32_t bits = static_cast<uint32_t>(row[0]) | static_cast<uint32_t>(row[1]) << 8
                        | static_cast<uint32_t>(row[2]) << 16 | static_cast<uint32_t>(row[3]) << 24;
        if (hflip) {
            bits = byte_swap(bits);
            bits = (bits >> 4 & 0x0F0F0F0Fu) | (bits & 0x0F0F0F0Fu) << 4;
        }
        for (uint32_t i = 0; i < 8; ++i) {
            out[i] = colours[(bits >> (4 * i)) & 15];
        }
    }
}

// For 4-bit layers: the colours of both pixels of a tile byte through one bank, the left (low nibble) pixel in
// the low half. Each bank is built when a tile first uses it.
class PairTables {
public:
    const uint64_t* bank(uint32_t bank, const ColourTables& tables)
    {
        if ((built_ >> bank & 1) == 0) {
            const uint32_t* colours = tables.depth4 + bank * kBankColours;
            for (uint32_t byte = 0; byte < 256; ++byte) {
                pairs_[bank][byte] = colours[byte & 15] | static_cast<uint64_t>(colours[byte >> 4]) << 32;
            }
            built_ |= 1u << bank;
        }
        return pairs_[bank];
    }

private:
    uint32_t built_ = 0; // bit b: bank b is built
    uint64_t pairs_[kMaxBank + 1][256];
};

// A palette converted once per call, shared by the sprites or layers that use it.
struct ConvertedPalette {
    ConvertedPalette(const void* palette_data, uint64_t palette_size) : palette(palette_data), size(palette_size)
    {
        build_colour_tables(static_cast<const uint8_t*>(palette_data), palette_size, colours);
    }

    const void* palette;
    uint64_t size;
    ColourTables colours;
};

// A layer palette also keeps the pair tables of its 4-bit layers, filled while decoding.
struct LayerPalette : ConvertedPalette {
    using ConvertedPalette::ConvertedPalette;
    PairTables pairs;
};

// The palettes converted in one call, found again by address and size. When all slots are taken the oldest one
// is converted anew.
template <typename Entry, uint32_t Slots>
class PaletteCache {
public:
    Entry& get(const void* palette, uint64_t palette_size)
    {
        for (uint32_t i = 0; i < used_; ++i) {
            if (slots_[i]->palette == palette && slots_[i]->size == palette_size) {
                return *slots_[i];
            }
        }
        std::optional<Entry>& slot = slots_[next_];
        next_ = (next_ + 1) % Slots;
        used_ = std::min(used_ + 1, Slots);
        return slot.emplace(palette, palette_size);
    }

private:
    std::optional<Entry> slots_[Slots];
    uint32_t used_ = 0; // slots filled
    uint32_t next_ = 0; // slot converted next
};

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

// One layer of validated shape, ready to render: its data, its colours, which tiles and banks lie wholly inside
// the data, and the last tile row it decoded.
class LayerRenderer {
public:
    LayerRenderer(const void* tiles, uint64_t tiles_size, const void* map, LayerPalette& palette, uint32_t bpp,
                  uint32_t width_tiles, uint32_t height_tiles, int32_t scroll_x, int32_t scroll_y)
        : tiles_(static_cast<const uint8_t*>(tiles)), tiles_size_(tiles_size), map_(static_cast<const uint8_t*>(map)),
          bpp_(bpp), width_tiles_(width_tiles), height_tiles_(height_tiles),
          scroll_x_(static_cast<uint32_t>(scroll_x)), scroll_y_(static_cast<uint32_t>(scroll_y)),
          colours_(palette.colours), pairs_(palette.pairs)
    {
        tile_count_ = static_cast<uint32_t>(
            std::min<uint64_t>(tiles_size / (bpp == 8 ? tile_bytes<8>() : tile_bytes<4>()), kMaxTiles));
        safe_banks_ = bpp == 8 ? (colours_.complete ? 0xFFFFu : 0) : colours_.complete_banks;
    }

    // Renders the window, transparent pixels as 0. -1 at the first pixel whose tile or colour lies outside its
    // data; the pixels before it stay written.
    int render(uint32_t* pixels)
    {
        for (uint32_t y = 0; y < kTiledBgHeight; ++y) {
            uint32_t* out = pixels + y * kTiledBgWidth;
            if (const uint32_t* line = decoded_line(y)) {
                std::memcpy(out, line, kTiledBgWidth * sizeof(uint32_t));
            } else if ((bpp_ == 8 ? render_row_exact<8>(y, out) : render_row_exact<4>(y, out)) != 0) {
                return -1;
            }
        }
        return 0;
    }

    // True when every entry of the visible window is safe: the layer then renders without failing.
    bool window_safe() const
    {
        // y steps to the first screen row of each tile row.
        for (uint32_t y = 0; y < kTiledBgHeight; y += 8 - (map_y(y) & 7)) {
            const uint8_t* entries = row_entries(map_y(y));
            uint32_t column = first_column();
            for (uint32_t k = 0; k < tiles_across(); ++k) {
                if (!entry_safe(entry_at(entries, column))) {
                    return false;
                }
                column = (column + 1) & (width_tiles_ - 1);
            }
        }
        return true;
    }

    // Copies the opaque pixels of screen rows first..end-1 over those rows of `pixels`; the window must be safe.
    void overlay_rows(uint32_t first, uint32_t end, uint32_t* pixels)
    {
        for (uint32_t y = first; y < end; ++y) {
            const uint32_t* source = decoded_line(y);
            uint32_t* out = pixels + y * kTiledBgWidth;
            for (uint32_t x = 0; x < kTiledBgWidth; ++x) {
                out[x] = source[x] != kTransparent ? source[x] : out[x];
            }
        }
    }

private:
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

    // Screen row y decoded (screen pixel x at [x]), or nullptr when its tile row has an entry that is not safe.
    // The 8 rows of a tile row are decoded together and kept while the following screen rows use them.
    const uint32_t* decoded_line(uint32_t y)
    {
        const uint32_t mapY = map_y(y);
        const uint32_t tileRow = mapY >> 3;
        if (tileRow != band_tile_row_) {
            band_safe_ = bpp_ == 8 ? decode_band<8>(mapY) : decode_band<4>(mapY);
            band_tile_row_ = tileRow;
        }
        return band_safe_ ? band_[mapY & 7] + fine_x() : nullptr;
    }

    // Decodes the 8 pixel rows of the tiles across the window in the tile row holding map row map_y into band_.
    // False, with the band partly written, when an entry is not safe.
    template <uint32_t Bpp>
    bool decode_band(uint32_t map_y)
    {
        // Local copies: the stores into the band would otherwise make the compiler reload the members.
        const uint8_t* const tiles = tiles_;
        const uint32_t tileCount = tile_count_;
        const uint32_t safeBanks = safe_banks_;
        const uint32_t columnMask = width_tiles_ - 1;
        const uint32_t tilesAcross = tiles_across();
        const uint8_t* entries = row_entries(map_y);
        uint32_t column = first_column();
        for (uint32_t k = 0; k < tilesAcross; ++k) {
            const uint32_t entry = entry_at(entries, column);
            column = (column + 1) & columnMask;
            if ((entry & kEntryTileMask) >= tileCount || (safeBanks >> (entry >> kEntryBankShift) & 1) == 0) {
                return false;
            }
            const uint8_t* tile = tiles + (entry & kEntryTileMask) * tile_bytes<Bpp>();
            // Row r of the picture is tile row r, or 7 - r (= r ^ 7) when flipped vertically.
            const uint32_t rowFlip = (entry & kEntryVflip) ? 7 : 0;
            const bool hflip = (entry & kEntryHflip) != 0;
            if constexpr (Bpp == 8) {
                for (uint32_t r = 0; r < 8; ++r) {
                    decode_tile_row<8>(tile + (r ^ rowFlip) * 8, hflip, colours_.depth8, band_[r] + 8 * k);
                }
            } else {
                const uint64_t* pairs = pairs_.bank(entry >> kEntryBankShift, colours_);
                for (uint32_t r = 0; r < 8; ++r) {
                    const uint8_t* row = tile + (r ^ rowFlip) * 4;
                    uint32_t* out = band_[r] + 8 * k;
                    for (uint32_t i = 0; i < 4; ++i) {
                        // Mirrored: bytes from the right, and the two pixels of each byte swapped.
                        const uint64_t pair = hflip ? std::rotl(pairs[row[3 - i]], 32) : pairs[row[i]];
                        std::memcpy(out + 2 * i, &pair, sizeof(pair));
                    }
                }
            }
        }
        return true;
    }

    // Renders screen row y pixel by pixel into `out`; -1 at the first pixel whose tile or colour lies outside its
    // data, the pixels before it written.
    template <uint32_t Bpp>
    int render_row_exact(uint32_t y, uint32_t* out) const
    {
        const uint32_t mapY = map_y(y);
        const uint8_t* entries = row_entries(mapY);
        for (uint32_t x = 0; x < kTiledBgWidth; ++x) {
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
    const ColourTables& colours_;
    PairTables& pairs_;   // 4-bit layers only
    uint32_t tile_count_; // whole tiles inside the tile data
    uint32_t safe_banks_; // bit b: entries of bank b name only colours inside the palette
    uint32_t band_tile_row_ = kNoTileRow; // the map tile row held in band_
    bool band_safe_ = false;              // band_ holds that whole tile row
    uint32_t band_[8][kLineLength];       // its 8 pixel rows, screen pixel x at fine_x() + x
};

// Copies the opaque (non-zero) pixels of `source` over `pixels`.
void overlay_opaque(const uint32_t* source, uint32_t* pixels)
{
    for (uint32_t i = 0; i < kTiledBgPixels; ++i) {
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
    for (const uint32_t side : {sprite.width, sprite.height}) {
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
    uint32_t mask[kMaxPriority + 1][kTiledBgHeight];
};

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
    const __m128i priorityBytes = _mm_set1_epi8(static_cast<char>(priority));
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
        // The eight draw masks narrowed to bytes select the sprite's priority.
        const __m128i drawBytes = _mm_packs_epi16(_mm_packs_epi32(draw[0], draw[1]), zero);
        const __m128i oldPriorities = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(priorities + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(priorities + i),
                         _mm_or_si128(oldPriorities, _mm_and_si128(drawBytes, priorityBytes)));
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

// Draws a validated sprite into the pixels of the sprite planes that are still empty. -1 when such a pixel lies
// in a tile beyond the tile data, or names a colour beyond the palette.
template <uint32_t Bpp>
int draw_sprite(const PortComposeSprite& sprite, const ColourTables& tables, PortComposeScratch& scratch,
                SpriteGroups& groups)
{
    const auto* tiles = static_cast<const uint8_t*>(sprite.tiles);
    const uint32_t* colours = Bpp == 4 ? tables.depth4 + sprite.bank * kBankColours : tables.depth8;
    const uint8_t priority = static_cast<uint8_t>(sprite.priority);
    const int32_t height = static_cast<int32_t>(sprite.height);
    const uint32_t tilesAcross = sprite.width / 8;
    const bool hflip = sprite.hflip != 0;
    // Visible part of the sprite, in sprite coordinates (columns counted on screen, left to right).
    const int32_t firstColumn = std::max(0, -sprite.x);
    const int32_t endColumn = std::min(static_cast<int32_t>(sprite.width), static_cast<int32_t>(kTiledBgWidth) - sprite.x);
    const int32_t firstRow = std::max(0, -sprite.y);
    const int32_t endRow = std::min(height, static_cast<int32_t>(kTiledBgHeight) - sprite.y);
    if (firstColumn >= endColumn || firstRow >= endRow) {
        return 0;
    }
    const uint32_t firstTile = static_cast<uint32_t>(firstColumn) / 8;
    const uint32_t endTile = (static_cast<uint32_t>(endColumn) + 7) / 8;
    const uint32_t firstX = static_cast<uint32_t>(sprite.x + firstColumn);
    const uint32_t endX = static_cast<uint32_t>(sprite.x + endColumn);
    const uint32_t groupMask = static_cast<uint32_t>((uint64_t {2} << ((endX - 1) / 8)) - (uint64_t {1} << (firstX / 8)));
    const uint32_t tilesDown = sprite.height / 8;
    // Row r of a tile row on screen is tile row r, or 7 - r (= r ^ 7) when flipped vertically.
    const uint32_t rowFlip = sprite.vflip ? 7 : 0;
    // The 8 rows of one tile row of the sprite as they appear on screen, decoded through the colour table.
    uint32_t band[8][kSpriteMaxSide];

    for (uint32_t screenTileRow = static_cast<uint32_t>(firstRow) / 8;
         screenTileRow < (static_cast<uint32_t>(endRow) + 7) / 8; ++screenTileRow) {
        const uint32_t sourceTileRow = sprite.vflip ? tilesDown - 1 - screenTileRow : screenTileRow;
        const uint64_t tileRowBase = static_cast<uint64_t>(sprite.stride) * sourceTileRow;
        for (uint32_t screenTile = firstTile; screenTile < endTile; ++screenTile) {
            const uint64_t tile = tileRowBase + (hflip ? tilesAcross - 1 - screenTile : screenTile);
            if ((tile + 1) * tile_bytes<Bpp>() > sprite.tiles_size) {
                for (uint32_t r = 0; r < 8; ++r) {
                    std::fill(band[r] + 8 * screenTile, band[r] + 8 * screenTile + 8, kMissingTile);
                }
                continue;
            }
            const uint8_t* data = tiles + tile * tile_bytes<Bpp>();
            for (uint32_t r = 0; r < 8; ++r) {
                decode_tile_row<Bpp>(data + (r ^ rowFlip) * Bpp, hflip, colours, band[r] + 8 * screenTile);
            }
        }
        const int32_t bandFirst = std::max(firstRow, static_cast<int32_t>(screenTileRow * 8));
        const int32_t bandEnd = std::min(endRow, static_cast<int32_t>(screenTileRow * 8 + 8));
        for (int32_t row = bandFirst; row < bandEnd; ++row) {
            const uint32_t screenY = static_cast<uint32_t>(sprite.y + row);
            const uint32_t offset = screenY * kTiledBgWidth + firstX;
            if (merge_sprite_row(band[row & 7] + firstColumn, scratch.sprite_colour + offset,
                                 scratch.sprite_priority + offset, endX - firstX, priority)) {
                return -1;
            }
            groups.mask[priority][screenY] |= groupMask;
        }
    }
    return 0;
}

// Copies the sprite pixels of one priority among `count` pixels over `out`.
void overlay_sprite_run(const uint32_t* __restrict colours, const uint8_t* __restrict priorities,
                        uint32_t* __restrict out, uint32_t count, uint8_t priority)
{
    uint32_t x = 0;
#if defined(__SSE2__)
    // Eight pixels at a time: the runs are whole groups of 8 columns.
    const __m128i zero = _mm_setzero_si128();
    const __m128i priorityBytes = _mm_set1_epi8(static_cast<char>(priority));
    for (; x + 8 <= count; x += 8) {
        // Byte masks of the matching priorities, widened to one 32-bit mask per pixel.
        const __m128i match = _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(priorities + x)),
                                             priorityBytes);
        const __m128i match16 = _mm_unpacklo_epi8(match, match);
        const __m128i matches[2] = {_mm_unpacklo_epi16(match16, match16), _mm_unpackhi_epi16(match16, match16)};
        for (uint32_t half = 0; half < 2; ++half) {
            const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + x + 4 * half));
            const __m128i mask = _mm_andnot_si128(_mm_cmpeq_epi32(colour, zero), matches[half]);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x + 4 * half));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4 * half),
                             _mm_or_si128(_mm_and_si128(mask, colour), _mm_andnot_si128(mask, old)));
        }
    }
#endif
    for (; x < count; ++x) {
        const uint32_t mask = ((colours[x] != 0) & (priorities[x] == priority)) ? ~0u : 0u;
        out[x] = (colours[x] & mask) | (out[x] & ~mask);
    }
}

// Copies the sprite pixels of one priority in screen rows first..end-1 over `pixels`, run by run of marked
// column groups.
void overlay_sprites(const PortComposeScratch& scratch, const SpriteGroups& groups, uint8_t priority, uint32_t first,
                     uint32_t end, uint32_t* pixels)
{
    for (uint32_t y = first; y < end; ++y) {
        uint32_t mask = groups.mask[priority][y];
        while (mask != 0) {
            const uint32_t firstGroup = static_cast<uint32_t>(std::countr_zero(mask));
            const uint32_t groupCount = static_cast<uint32_t>(std::countr_one(mask >> firstGroup));
            const uint32_t offset = y * kTiledBgWidth + 8 * firstGroup;
            overlay_sprite_run(scratch.sprite_colour + offset, scratch.sprite_priority + offset, pixels + offset,
                               8 * groupCount, priority);
            const uint32_t endGroup = firstGroup + groupCount;
            mask = endGroup >= 32 ? 0 : mask >> endGroup << endGroup;
        }
    }
}

uint64_t round_up4(uint64_t value)
{
    return value + ((4 - value % 4) % 4);
}

} // namespace

int port_text_bg(const void* tiles, uint64_t tiles_size, const void* map, uint64_t map_size, const void* palette,
                 uint64_t palette_size, uint32_t bpp, uint32_t width_tiles, uint32_t height_tiles, int32_t scroll_x,
                 int32_t scroll_y, uint32_t* pixels)
{
    if (pixels == nullptr || !layer_shape_valid(tiles, map, map_size, palette, bpp, width_tiles, height_tiles)) {
        return -1;
    }
    LayerPalette converted(palette, palette_size);
    LayerRenderer renderer(tiles, tiles_size, map, converted, bpp, width_tiles, height_tiles, scroll_x, scroll_y);
    return renderer.render(pixels);
}

int port_compose(const PortComposeLayer layers[kComposeLayers], const PortComposeSprite* sprites,
                 uint64_t sprite_count, uint32_t backdrop, uint32_t* pixels, PortComposeScratch* scratch)
{
    // Screen rows composed together when no layer can fail: few enough that they stay in the cache while every
    // layer and sprite priority is drawn over them.
    constexpr uint32_t kStripRows = 8;
    if (layers == nullptr || pixels == nullptr || scratch == nullptr) {
        return -1;
    }
    if (sprite_count > kComposeMaxSprites || (sprites == nullptr && sprite_count > 0)) {
        return -1;
    }
    std::memset(scratch->sprite_colour, 0, sizeof(scratch->sprite_colour));
    std::memset(scratch->sprite_priority, 0, sizeof(scratch->sprite_priority));
    SpriteGroups groups {};
    // Sprites of one frame mostly share a few palettes.
    PaletteCache<ConvertedPalette, 4> spritePalettes;
    for (uint64_t i = 0; i < sprite_count; ++i) {
        const PortComposeSprite& sprite = sprites[i];
        if (!sprite_valid(sprite)) {
            return -1;
        }
        const ColourTables& tables = spritePalettes.get(sprite.palette, sprite.palette_size).colours;
        const int drawn = sprite.bpp == 8 ? draw_sprite<8>(sprite, tables, *scratch, groups)
                                          : draw_sprite<4>(sprite, tables, *scratch, groups);
        if (drawn != 0) {
            return -1;
        }
    }

    const uint32_t backdropPixel = kOpaque | (backdrop & 0xFFFFFFu);
    for (uint32_t index = 0; index < kComposeLayers; ++index) {
        if (layers[index].enabled != 0 && layers[index].priority > kMaxPriority) {
            std::fill(pixels, pixels + kTiledBgPixels, backdropPixel);
            return -1;
        }
    }
    // The palettes of the enabled layers (one slot per layer, so none is converted twice); the enabled layers of
    // valid shape, and whether each renders without failing.
    PaletteCache<LayerPalette, kComposeLayers> layerPalettes;
    std::optional<LayerRenderer> renderers[kComposeLayers];
    bool safe[kComposeLayers] = {};
    bool allSafe = true;
    for (uint32_t index = 0; index < kComposeLayers; ++index) {
        const PortComposeLayer& layer = layers[index];
        if (layer.enabled == 0) {
            continue;
        }
        if (layer_shape_valid(layer.tiles, layer.map, layer.map_size, layer.palette, layer.bpp, layer.width,
                              layer.height)) {
            renderers[index].emplace(layer.tiles, layer.tiles_size, layer.map,
                                     layerPalettes.get(layer.palette, layer.palette_size), layer.bpp, layer.width,
                                     layer.height, layer.scroll_x, layer.scroll_y);
            safe[index] = renderers[index]->window_safe();
        }
        allSafe = allSafe && safe[index];
    }

    if (allSafe) {
        // Nothing can fail: strip by strip.
        for (uint32_t first = 0; first < kTiledBgHeight; first += kStripRows) {
            const uint32_t end = first + kStripRows;
            std::fill(pixels + first * kTiledBgWidth, pixels + end * kTiledBgWidth, backdropPixel);
            for (uint32_t priority = kMaxPriority + 1; priority-- > 0;) {
                for (uint32_t index = kComposeLayers; index-- > 0;) {
                    if (renderers[index] && layers[index].priority == priority) {
                        renderers[index]->overlay_rows(first, end, pixels);
                    }
                }
                overlay_sprites(*scratch, groups, static_cast<uint8_t>(priority), first, end, pixels);
            }
        }
        return 0;
    }

    // Layer by layer: a layer that may fail is rendered into the background plane first, so that when it fails
    // the frame holds what the layers and sprites before it made.
    std::fill(pixels, pixels + kTiledBgPixels, backdropPixel);
    for (uint32_t priority = kMaxPriority + 1; priority-- > 0;) {
        for (uint32_t index = kComposeLayers; index-- > 0;) {
            if (layers[index].enabled == 0 || layers[index].priority != priority) {
                continue;
            }
            if (!renderers[index]) {
                return -1;
            }
            if (safe[index]) {
                renderers[index]->overlay_rows(0, kTiledBgHeight, pixels);
            } else if (renderers[index]->render(scratch->background) == 0) {
                overlay_opaque(scratch->background, pixels);
            } else {
                return -1;
            }
        }
        overlay_sprites(*scratch, groups, static_cast<uint8_t>(priority), 0, kTiledBgHeight, pixels);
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
