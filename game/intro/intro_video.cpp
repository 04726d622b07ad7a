#include "game/intro/intro_video.h"

#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/processor_forms.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <cstring>

IntroVideoState intro_video;

namespace {

// Layer-id value of the backdrop.
constexpr uint8_t kVideoBackdropId = 4;
// Bytes of a 16 KiB character base unit, of an affine 8 x 8 character, of a 4-bit sprite tile.
constexpr uint32_t kVideoCharUnit = 16384;
constexpr uint32_t kVideoAffineTile = 64;
constexpr uint32_t kVideoObjTile = 32;
// The last byte index of background character memory, of an affine map.
constexpr uint32_t kVideoBgLast = kIntroBgBytes - 1;
constexpr uint32_t kVideoAffineMapLast = 0x2FFF;
// Bytes of the background colours of a palette block; the sprite colours follow.
constexpr uint32_t kVideoBgPaletteBytes = 512;
// Five-bit channels.
constexpr uint32_t kVideoChannelMax = 31;

// A text or wallpaper layer keeps its rows while every input they were drawn from is, byte for byte, what it was
// last frame: the layer's shape (path, character base, colours, size, scroll), the character bytes its tiles can
// name, its map and its palette. Forgotten when the layer takes another path, fails, or the module is reset.
constexpr uint32_t kVideoHeldShapeWords = 6;
constexpr uint32_t kVideoHeldTileBytes = 1024 * kVideoAffineTile;
constexpr uint32_t kVideoHeldPaletteBytes = kIntroExtPaletteSlots * kIntroExtPaletteBytes;
struct VideoHeldLayer {
    bool held;
    uint32_t shape[kVideoHeldShapeWords];
    uint8_t tiles[kVideoHeldTileBytes];
    uint8_t map[kIntroMapBytes];
    uint8_t palette[kVideoHeldPaletteBytes];
};
// The composition's own buffers and caches. The clear drops the widened colours and the held layers through their
// flags (`video_colours_made`, `held`); the buffers are composed anew each frame and no reset writes them.
struct VideoComposeState {
    // Layer buffers (0 transparent), the buffer each layer shows (its own, or the 3-D canvas), and the layer-id map of
    // the frame being composed.
    uint32_t video_layers[kIntroLayers][kScreenPixelCount] = {};
    const uint32_t* video_shown[kIntroLayers] = {};
    uint8_t video_ids[kScreenPixelCount] = {};
    // The frame's palettes widened once: the 256 background colours and 256 sprite colours of the upper screen, and the
    // eight extended palettes (their colour 0, transparent, as 0).
    uint32_t video_bg_colours[256] = {};
    uint32_t video_obj_colours[256] = {};
    uint32_t video_ext_colours[kIntroExtPaletteSlots][256] = {};
    // The palette bytes the widened colours were made from, and whether they were made: the colours are widened again
    // only when the bytes changed.
    uint8_t video_palette_seen[kIntroPaletteBytes] = {};
    uint8_t video_ext_seen[kIntroExtPaletteSlots * kIntroExtPaletteBytes] = {};
    bool video_colours_made = false;
    VideoHeldLayer video_held[kIntroLayers] = {};
};
VideoComposeState video_compose;

uint32_t video_colour(const uint8_t* palette, uint32_t index)
{
    return bgr555_repeated(bgr555_entry(palette, index));
}

uint32_t video_screen(const IntroGfx* record)
{
    return record == &intro_video.intro_gfx[1] ? 1u : 0u;
}

bool video_affine(uint32_t mode, uint32_t n)
{
    return (mode == 1 && n == 3) || (mode == 2 && n >= 2) || (mode == 4 && n == 2);
}

// An affine background: the source of each screen pixel through the record's matrix, no wrap.
void video_affine_layer(
    const IntroGfx& g, const IntroLayer& layer, const uint8_t* characters, uint32_t base, uint32_t size, uint32_t* out)
{
    const uint8_t* map = layer.map;
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        int32_t sx = g.ref_x + g.pb * y;
        int32_t sy = g.ref_y + g.pd * y;
        for (int32_t x = 0; x < kScreenWidth; ++x, sx += g.pa, sy += g.pc) {
            const int32_t px = sx >> 8;
            const int32_t py = sy >> 8;
            if (px < 0 || py < 0 || px >= static_cast<int32_t>(size) || py >= static_cast<int32_t>(size))
                continue;
            const uint32_t at = static_cast<uint32_t>(px / 8 + (py / 8) * static_cast<int32_t>(size / 8));
            if (at > kVideoAffineMapLast) {
                port_fault_keep(intro_fault(), "Intro affine map bounds");
                return;
            }
            const uint32_t address = base + map[at] * kVideoAffineTile + static_cast<uint32_t>((py & 7) * 8 + (px & 7));
            if (address > kVideoBgLast) {
                port_fault_keep(intro_fault(), "Intro BG character base range");
                return;
            }
            const uint8_t index = characters[address];
            if (index != 0)
                out[y * kScreenWidth + x] = video_compose.video_bg_colours[index];
        }
    }
}

// A 256-colour text background on layer 3: the wallpapers' extended palettes, a palette slot per map entry.
void video_wallpaper_layer(const IntroGfx& g, const IntroLayer& layer, uint32_t n, const uint8_t* characters,
    uint32_t base, uint32_t size, uint32_t* out)
{
    const uint32_t width_mask = (size & 1u) != 0 ? 511 : 255;
    const uint32_t height_mask = (size & 2u) != 0 ? 511 : 255;
    const uint32_t blocks_wide = (width_mask + 1) / 256;
    for (uint32_t y = 0; y < static_cast<uint32_t>(kScreenHeight); ++y) {
        const uint32_t my = (y + g.scroll_y[n]) & height_mask;
        // The map entry is looked up once for each run of columns within one tile.
        for (uint32_t x = 0; x < static_cast<uint32_t>(kScreenWidth);) {
            const uint32_t mx = (x + g.scroll_x[n]) & width_mask;
            const uint32_t block = mx / 256 + (my / 256) * blocks_wide;
            const uint32_t at = block * 2048 + (((my % 256) / 8) * 32 + (mx % 256) / 8) * 2;
            const uint32_t entry = layer.map[at] | static_cast<uint32_t>(layer.map[at + 1]) << 8;
            const uint32_t ty = (entry & 0x800u) != 0 ? 7 - (my & 7) : my & 7;
            const uint32_t row = base + (entry & 0x3FFu) * kVideoAffineTile + ty * 8;
            const uint32_t slot = entry >> 12;
            const uint32_t run_end = std::min(x + 8 - (mx & 7), static_cast<uint32_t>(kScreenWidth));
            if (row + 7 <= kVideoBgLast && slot < kIntroExtPaletteSlots) {
                // Every address of the tile's row in range: no pixel of the run can latch.
                // A transparent pixel is written as the 0 the layer was cleared to.
                const uint32_t* colours = video_compose.video_ext_colours[slot];
                const bool mirrored = (entry & 0x400u) != 0;
                for (uint32_t column = mx & 7; x < run_end; ++x, ++column)
                    out[y * kScreenWidth + x] = colours[characters[row + (mirrored ? 7 - column : column)]];
                continue;
            }
            for (uint32_t column = mx & 7; x < run_end; ++x, ++column) {
                const uint32_t tx = (entry & 0x400u) != 0 ? 7 - column : column;
                const uint32_t address = row + tx;
                if (address > kVideoBgLast) {
                    port_fault_keep(intro_fault(), "Intro wallpaper tile range");
                    return;
                }
                if (slot >= kIntroExtPaletteSlots) {
                    port_fault_keep(intro_fault(), "Intro wallpaper palette range");
                    return;
                }
                const uint8_t index = characters[address];
                if (index != 0)
                    out[y * kScreenWidth + x] = video_compose.video_ext_colours[slot][index];
            }
        }
    }
}

// True when layer t's buffer already holds the rows of these inputs; otherwise the inputs are recorded and, once the
// caller has drawn them without failing, video_held[t].held is set.
bool video_same_inputs(uint32_t t, const uint32_t (&shape)[kVideoHeldShapeWords], const uint8_t* tiles,
    uint32_t tile_bytes, const uint8_t* map, const uint8_t* palette, uint32_t palette_bytes)
{
    VideoHeldLayer& held = video_compose.video_held[t];
    tile_bytes = std::min(tile_bytes, kVideoHeldTileBytes);
    if (held.held && std::memcmp(held.shape, shape, sizeof(held.shape)) == 0
        && std::memcmp(held.tiles, tiles, tile_bytes) == 0 && std::memcmp(held.map, map, kIntroMapBytes) == 0
        && std::memcmp(held.palette, palette, palette_bytes) == 0)
        return true;
    held.held = false;
    std::memcpy(held.shape, shape, sizeof(held.shape));
    std::memcpy(held.tiles, tiles, tile_bytes);
    std::memcpy(held.map, map, kIntroMapBytes);
    std::memcpy(held.palette, palette, palette_bytes);
    return false;
}

// Renders layer t of the upper record into its buffer; false when it is not shown.
bool video_layer(const IntroGfx& g, uint32_t t)
{
    uint32_t* out = video_compose.video_layers[t];
    video_compose.video_shown[t] = out;
    const bool was_held = video_compose.video_held[t].held;
    video_compose.video_held[t].held = false;
    const IntroLayer& layer = g.layers[t];
    const uint32_t n = layer.background & 3u;
    if ((g.display_control & (kIntroBgEnable0 << n)) == 0)
        return false;
    if (t == 0 && layer.kind == kIntroLayerKind3d) {
        video_compose.video_shown[t] = intro_geometry.intro_canvas;
        return true;
    }
    const uint16_t control = g.bg_control[n];
    const uint32_t base
        = (intro_video.intro_display_char_base * 4 + ((control >> kIntroBgCharShift) & kIntroBgCharMask))
        * kVideoCharUnit;
    if (base > kVideoBgLast) {
        port_fault_keep(intro_fault(), "Intro BG character base range");
        return false;
    }
    if (layer.map == nullptr || g.characters == nullptr)
        return false;
    const uint32_t size = control >> kIntroBgSizeShift;
    // The affine and wallpaper layers leave their transparent pixels alone; a text layer writes every pixel.
    if (video_affine(g.display_control & kIntroModeMask, n)) {
        std::fill(out, out + kScreenPixelCount, 0u);
        video_affine_layer(g, layer, g.characters, base, 128u << size, out);
        return true;
    }
    const bool colours256 = (control & kIntroBg256Colours) != 0;
    const uint32_t scroll_x = static_cast<uint32_t>(g.scroll_x[n]);
    const uint32_t scroll_y = static_cast<uint32_t>(g.scroll_y[n]);
    if (colours256 && t == 3) {
        const uint32_t shape[kVideoHeldShapeWords] = { 1, base, size, scroll_x, scroll_y, 0 };
        video_compose.video_held[t].held = was_held;
        if (video_same_inputs(t, shape, g.characters + base, kIntroBgBytes - base, layer.map, intro_video.intro_extpal,
                kVideoHeldPaletteBytes))
            return true;
        std::fill(out, out + kScreenPixelCount, 0u);
        video_wallpaper_layer(g, layer, n, g.characters, base, size, out);
        // Held only when nothing has failed: a latch set before or during the drawing stays set.
        video_compose.video_held[t].held = intro_fault()->flag == 0;
        return true;
    }
    const uint32_t bpp = colours256 ? 8 : 4;
    const uint32_t shape[kVideoHeldShapeWords] = { 2, base, bpp, size, scroll_x, scroll_y };
    video_compose.video_held[t].held = was_held;
    // A map entry names one of the first 1024 tiles.
    if (video_same_inputs(t, shape, g.characters + base, std::min(kIntroBgBytes - base, 1024 * 8 * bpp), layer.map,
            g.palette, kVideoBgPaletteBytes))
        return true;
    if (port_text_bg(g.characters + base, kIntroBgBytes - base, layer.map, kIntroMapBytes, g.palette,
            kVideoBgPaletteBytes, bpp, (size & 1u) != 0 ? 64 : 32, (size & 2u) != 0 ? 64 : 32, g.scroll_x[n],
            g.scroll_y[n], out)
        != 0) {
        port_fault_keep(intro_fault(), "Invalid intro text background");
        return false;
    }
    video_compose.video_held[t].held = true;
    return true;
}

// Puts a layer without blending (see video_put_layer); written as selects rather than branches, and one array at a
// time, so that the compiler can take many pixels at a time.
[[gnu::always_inline]] inline void video_put_opaque_layer(const uint32_t* in, uint8_t n)
{
    KEST_INDEPENDENT_ITERATIONS
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        video_compose.video_ids[i] = in[i] != 0 ? n : video_compose.video_ids[i];
    KEST_INDEPENDENT_ITERATIONS
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        intro_video.intro_cached[i] = in[i] != 0 ? in[i] : intro_video.intro_cached[i];
}

// Puts a blended layer (see video_put_layer); written as selects rather than branches and table look-ups, so that the
// compiler can take many pixels at a time. Each 8-bit channel is min(31, (EVA * top + EVB * below) >> 4) of the two
// 5-bit channels, widened (a widened channel gives back its 5-bit value by a shift of 3).
[[gnu::always_inline]] inline void video_blend_layer(
    const uint32_t* in, uint8_t n, uint32_t second, uint32_t eva, uint32_t evb)
{
    KEST_INDEPENDENT_ITERATIONS
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        const uint32_t top = in[i];
        const uint32_t below = intro_video.intro_cached[i];
        uint32_t mixed = 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8) {
            const uint32_t c = std::min(
                (eva * ((top >> (shift + 3)) & 31u) + evb * ((below >> (shift + 3)) & 31u)) >> 4, kVideoChannelMax);
            mixed |= widen5_repeated(c) << shift;
        }
        const bool mix = ((second >> video_compose.video_ids[i]) & 1u) != 0;
        intro_video.intro_cached[i] = top == 0 ? below : mix ? mixed : top;
        video_compose.video_ids[i] = top == 0 ? video_compose.video_ids[i] : n;
    }
}

// Writes a layer's pixels of this priority pass, alpha-blended where the record asks for it.
void video_put_layer(const IntroGfx& g, uint32_t t)
{
    const auto n = static_cast<uint8_t>(g.layers[t].background & 3u);
    const uint32_t* in = video_compose.video_shown[t];
    const bool blend = (g.blend_control & kIntroBlendModeMask) == kIntroBlendAlpha && g.first_target[n] != 0;
    if (!blend) {
        static const auto put_layer = form_for_processor<video_put_opaque_layer, const uint32_t*, uint8_t>();
        put_layer(in, n);
        return;
    }
    // Which ids below are second targets, a bit each: the four backgrounds, the backdrop.
    uint32_t second = (g.backdrop_flags & kIntroBackdropSecond) != 0 ? 1u << kVideoBackdropId : 0u;
    for (uint32_t id = 0; id < kIntroLayers; ++id)
        second |= g.second_target[id] != 0 ? 1u << id : 0u;
    static const auto blend_layer
        = form_for_processor<video_blend_layer, const uint32_t*, uint8_t, uint32_t, uint32_t, uint32_t>();
    blend_layer(in, n, second, g.eva, g.evb);
}

// Cell sizes (width, height) by shape (square, wide, tall) and size.
constexpr uint8_t kVideoCellSizes[3][4][2] = {
    { { 8, 8 }, { 16, 16 }, { 32, 32 }, { 64, 64 } },
    { { 16, 8 }, { 32, 8 }, { 32, 16 }, { 64, 32 } },
    { { 8, 16 }, { 8, 32 }, { 16, 32 }, { 32, 64 } },
};

int32_t video_signed(uint32_t value, uint32_t bits)
{
    const uint32_t sign = 1u << (bits - 1);
    value &= (1u << bits) - 1;
    return static_cast<int32_t>(value ^ sign) - static_cast<int32_t>(sign);
}

// Draws the cells of one sprite whose priority is `pass`.
void video_put_sprite(const IntroSprite& sprite, uint32_t pass)
{
    const uint16_t* list = sprite.cells;
    if (list == nullptr || list[0] == 0 || list[0] > kIntroMaxCells)
        return;
    const int32_t sprite_x = video_signed(sprite.x_flags, 9);
    const int32_t sprite_y = (sprite.y & 0xFFu) >= 192 ? static_cast<int32_t>(sprite.y & 0xFFu) - 256
                                                       : static_cast<int32_t>(sprite.y & 0xFFu);
    const bool sprite_hflip = (sprite.x_flags & 0x1000u) != 0;
    const bool sprite_vflip = (sprite.x_flags & 0x2000u) != 0;
    const uint8_t* objects = intro_video.intro_obj[0];
    for (uint32_t cell = 0; cell < list[0]; ++cell) {
        const uint32_t a0 = list[1 + cell * 3];
        const uint32_t a1 = list[2 + cell * 3];
        const uint32_t a2 = static_cast<uint32_t>(
            static_cast<int32_t>(list[3 + cell * 3]) + sprite.character_offset + sprite.second_offset);
        if (a0 >= 0xC000u || ((a2 >> 10) & 3u) != pass)
            continue;
        const uint32_t width = kVideoCellSizes[a0 >> 14][a1 >> 14][0];
        const uint32_t height = kVideoCellSizes[a0 >> 14][a1 >> 14][1];
        int32_t cell_x = video_signed(a1, 9);
        int32_t cell_y = video_signed(a0, 8);
        if (sprite_hflip)
            cell_x = -cell_x - static_cast<int32_t>(width);
        if (sprite_vflip)
            cell_y = -cell_y - static_cast<int32_t>(height);
        const bool hflip = sprite_hflip != ((a1 & 0x1000u) != 0);
        const bool vflip = sprite_vflip != ((a1 & 0x2000u) != 0);
        const uint32_t tile = a2 & 0x3FFu;
        const uint32_t* palette = video_compose.video_obj_colours + ((a2 >> 12) & 15u) * 16;
        for (uint32_t y = 0; y < height; ++y) {
            const int32_t sy = sprite_y + cell_y + static_cast<int32_t>(y);
            if (sy < 0 || sy >= kScreenHeight)
                continue;
            const uint32_t cy = vflip ? height - 1 - y : y;
            for (uint32_t x = 0; x < width; ++x) {
                const int32_t sx = sprite_x + cell_x + static_cast<int32_t>(x);
                if (sx < 0 || sx >= kScreenWidth)
                    continue;
                const uint32_t cx = hflip ? width - 1 - x : x;
                const uint32_t address
                    = (tile + (cy / 8) * (width / 8) + cx / 8) * kVideoObjTile + (cy & 7u) * 4 + (cx & 7u) / 2;
                if (address >= kIntroObjBytes)
                    continue;
                const uint32_t index = nibble_pixel(objects[address], cx);
                if (index != 0)
                    intro_video.intro_cached[static_cast<uint32_t>(sy) * kScreenWidth + static_cast<uint32_t>(sx)]
                        = palette[index];
            }
        }
    }
}

// Widens the frame's palettes (the upper screen's 256 background and 256 sprite colours, the eight extended
// palettes) when their bytes differ from those last widened.
void video_make_colours(const IntroGfx& g)
{
    if (!video_compose.video_colours_made
        || std::memcmp(video_compose.video_palette_seen, g.palette, kIntroPaletteBytes) != 0) {
        std::memcpy(video_compose.video_palette_seen, g.palette, kIntroPaletteBytes);
        for (uint32_t i = 0; i < 256; ++i) {
            video_compose.video_bg_colours[i] = video_colour(g.palette, i);
            video_compose.video_obj_colours[i] = video_colour(g.palette + kVideoBgPaletteBytes, i);
        }
    }
    if (!video_compose.video_colours_made
        || std::memcmp(video_compose.video_ext_seen, intro_video.intro_extpal, sizeof(video_compose.video_ext_seen))
            != 0) {
        std::memcpy(video_compose.video_ext_seen, intro_video.intro_extpal, sizeof(video_compose.video_ext_seen));
        for (uint32_t slot = 0; slot < kIntroExtPaletteSlots; ++slot)
            for (uint32_t i = 0; i < 256; ++i)
                video_compose.video_ext_colours[slot][i]
                    = i == 0 ? 0u : video_colour(intro_video.intro_extpal + slot * kIntroExtPaletteBytes, i);
    }
    video_compose.video_colours_made = true;
}

} // namespace

void B_Screen_SetCurrentGfx(IntroGfx* record)
{
    intro_video.B_data_027c0280 = record;
}

void B_Screen_SetBgMode(uint32_t mode)
{
    IntroGfx& g = *intro_video.B_data_027c0280;
    g.display_control = static_cast<uint16_t>((g.display_control & ~kIntroModeMask) | (mode & kIntroModeMask));
}

bool B_Screen_IsAffineBg(uint32_t n)
{
    return video_affine(intro_video.B_data_027c0280->display_control & kIntroModeMask, n);
}

bool B_Screen_IsTextBg(uint32_t n)
{
    return !B_Screen_IsAffineBg(n);
}

void B_Screen_InitLayers(const IntroLayer descriptors[kIntroLayers])
{
    IntroGfx& g = *intro_video.B_data_027c0280;
    const uint32_t screen = video_screen(&g);
    for (uint32_t i = 0; i < kIntroLayers; ++i) {
        IntroLayer& layer = g.layers[i];
        layer = descriptors[i];
        layer.map = intro_video.intro_maps[screen * kIntroLayers + i];
        const uint32_t n = layer.background & 3u;
        uint16_t control = static_cast<uint16_t>(i);
        control |= static_cast<uint16_t>(((layer.character_base >> 14) & 7u) << kIntroBgCharShift);
        control |= static_cast<uint16_t>((layer.screen_size & 3u) << kIntroBgSizeShift);
        if (layer.kind == kIntroLayerKind256 || B_Screen_IsAffineBg(i))
            control |= kIntroBg256Colours;
        g.bg_control[n] = control;
        std::memset(layer.map, 0, kIntroMapBytes);
    }
    g.display_control |= static_cast<uint16_t>(0x0F00u | kIntroObjEnable);
}

void B_Gfx_ClearLayerMap(uint32_t layer)
{
    uint8_t* map = intro_video.B_data_027c0280->layers[layer & 3u].map;
    if (map != nullptr)
        std::memset(map, 0, kIntroMapBytes);
}

void B_Gfx_RequestLayerCopy(uint32_t) { }

void B_Palette_Flush() { }

void B_Sprite_Queue(
    void*, uint32_t x_flags, uint32_t y, const uint16_t* cells, int32_t character_offset, int32_t second_offset)
{
    if (intro_video.intro_sprite_count >= kIntroMaxSprites) {
        port_fault_keep(intro_fault(), "Intro sprite queue overflow");
        return;
    }
    intro_video.intro_sprites[intro_video.intro_sprite_count++] = { static_cast<uint16_t>(x_flags),
        static_cast<uint16_t>(y), character_offset, second_offset, video_screen(intro_video.B_data_027c0280), cells };
}

void B_func_0200270c(int32_t x, int32_t y, int32_t character_offset, int32_t, int32_t flip)
{
    const uint32_t x_flags = (static_cast<uint32_t>(x) & 0x1FFu) | (flip != 0 ? 0x1000u : 0u);
    const uint32_t raised = (static_cast<uint32_t>(y) & 0xFF00u) | (static_cast<uint32_t>(y - 32) & 0xFFu);
    B_Sprite_Queue(nullptr, x_flags, raised, intro_video.intro_portrait_cells, character_offset, 0);
}

void port_intro_video_frame_reset()
{
    intro_video.intro_sprite_count = 0;
}

void compose()
{
    const IntroGfx& g = intro_video.intro_gfx[0];
    video_make_colours(g);
    const uint32_t backdrop = video_compose.video_bg_colours[0];
    std::fill(intro_video.intro_cached, intro_video.intro_cached + kScreenPixelCount, backdrop);
    std::fill(video_compose.video_ids, video_compose.video_ids + kScreenPixelCount, kVideoBackdropId);
    bool shown[kIntroLayers];
    for (uint32_t t = 0; t < kIntroLayers; ++t)
        shown[t] = video_layer(g, t);
    const bool sprites = (g.display_control & kIntroObjEnable) != 0;
    for (uint32_t pass = 4; pass-- > 0;) {
        for (uint32_t t = kIntroLayers; t-- > 0;)
            if (shown[t] && (g.bg_control[g.layers[t].background & 3u] & kIntroBgPriorityMask) == pass)
                video_put_layer(g, t);
        if (!sprites)
            continue;
        for (uint32_t i = intro_video.intro_sprite_count; i-- > 0;)
            if (intro_video.intro_sprites[i].lower == 0)
                video_put_sprite(intro_video.intro_sprites[i], pass);
    }
    const int32_t b = g.brightness;
    if (b == 0)
        return;
    // Each 5-bit channel c: b < 0 gives c - ((c * -b) >> 4), b > 0 gives c + (((31 - c) * b) >> 4); widened.
    uint8_t bright[32];
    for (int32_t c = 0; c < 32; ++c) {
        const int32_t d = b < 0 ? c - ((c * -b) >> 4) : c + (((31 - c) * b) >> 4);
        bright[c] = static_cast<uint8_t>(widen5_repeated(static_cast<uint32_t>(d)));
    }
    for (uint32_t& pixel : intro_video.intro_cached) {
        uint32_t out = 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8)
            out |= static_cast<uint32_t>(bright[(pixel >> (shift + 3)) & 31u]) << shift;
        pixel = out;
    }
}

void port_intro_video_clear()
{
    video_compose.video_colours_made = false;
    for (VideoHeldLayer& held : video_compose.video_held)
        held.held = false;
    std::memset(intro_video.intro_gfx, 0, sizeof(intro_video.intro_gfx));
    std::memset(intro_video.intro_bg, 0, sizeof(intro_video.intro_bg));
    std::memset(intro_video.intro_obj, 0, sizeof(intro_video.intro_obj));
    std::memset(intro_video.intro_pal, 0, sizeof(intro_video.intro_pal));
    std::memset(intro_video.intro_maps, 0, sizeof(intro_video.intro_maps));
    std::memset(intro_video.intro_extpal, 0, sizeof(intro_video.intro_extpal));
    intro_video.intro_display_char_base = 0;
    intro_video.intro_sprite_count = 0;
    for (uint32_t screen = 0; screen < 2; ++screen) {
        intro_video.intro_gfx[screen].palette = intro_video.intro_pal[screen];
        intro_video.intro_gfx[screen].characters = intro_video.intro_bg[screen];
        for (uint32_t i = 0; i < kIntroLayers; ++i)
            intro_video.intro_gfx[screen].layers[i].map = intro_video.intro_maps[screen * kIntroLayers + i];
    }
    B_Screen_SetCurrentGfx(&intro_video.intro_gfx[0]);
}

void port_intro_video_reset()
{
    port_intro_video_clear();
    std::memset(intro_video.intro_portrait_cells, 0, sizeof(intro_video.intro_portrait_cells));
    std::memset(intro_video.B_data_027c0028, 0, sizeof(intro_video.B_data_027c0028));
    std::memset(intro_video.B_data_027c0040, 0, sizeof(intro_video.B_data_027c0040));
    std::memset(intro_video.B_data_027c01c0, 0, sizeof(intro_video.B_data_027c01c0));
    std::fill(intro_video.intro_cached, intro_video.intro_cached + kScreenPixelCount, 0u);
}

KEST_MODULE_RESET(Subsystem, port_intro_video_reset)
