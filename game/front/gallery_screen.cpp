#include "game/front/gallery_screen.h"

#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/lz77.h"

#include <cstdio>
#include <cstring>

GalleryState gallery;

namespace {

constexpr uint32_t kGalleryLastWallpaperPage = 27;
constexpr uint32_t kGalleryFirstRankPage = 38;
constexpr uint32_t kGalleryLastPage = kGalleryPages - 1;
constexpr uint32_t kGalleryFadeFrames = 32;
constexpr uint32_t kGalleryFadeMiddle = 16;
constexpr uint32_t kGalleryPan = 64;
constexpr int32_t kGalleryTallScroll = 228;
constexpr uint64_t kGalleryMapBytes = 2048;
constexpr uint64_t kGalleryRankMapBytes = 1536;
constexpr uint32_t kGalleryRankPaletteBytes = 320;
constexpr uint32_t kGalleryHeading = 0x7d00001b;
constexpr uint32_t kGalleryMoveSound = 0x10002;
constexpr uint32_t kGalleryConfirmSound = 0x10006;
constexpr uint32_t kGalleryCancelSound = 0x10009;
constexpr uint32_t kGalleryOpaque = 0xFF000000u;
// A picture: 32 x 32 map entries of 4-bit tiles; the first picture after the wallpapers has a 256-byte palette.
constexpr uint32_t kGalleryMapSide = 32;
constexpr uint32_t kGalleryBitsPerPixel = 4;
constexpr uint32_t kGalleryFirstPicturePage = kGalleryLastWallpaperPage + 1;
constexpr uint32_t kGalleryFirstPicturePaletteBytes = 256;
// The tall pictures, scrolled down on showing: the pages after the first picture up to the rank pages.
constexpr uint32_t kGalleryFirstTallPage = kGalleryFirstPicturePage + 1;
constexpr uint32_t kGalleryLastTallPage = kGalleryFirstRankPage - 1;
// Brightness in sixteenths: the upper screen at full, the lower at half.
constexpr uint32_t kGalleryFullBrightness = 16;
constexpr uint32_t kGalleryLowerBrightness = 8;
// The page number's cell lists: after a 4-byte header a u16 offset per list (digits 0..9, then list 10, the label
// before the number); a list is a u16 count and 6-byte pieces, at most two (the zero's second piece is left out).
constexpr uint32_t kGalleryNumberLabel = 10;
constexpr uint32_t kGalleryListsAt = 4;
constexpr uint32_t kGalleryListOffsetBytes = 2;
constexpr uint32_t kGalleryListCountBytes = 2;
constexpr uint32_t kGalleryPieceBytes = 6;
constexpr uint32_t kGalleryMostPieces = 2;
// The controls: page arrows at rows 88..119, the pan button from (224, 128), the back button from (224, 160), the
// pan arrows at rows 88..103 of the screen's edges.
constexpr int32_t kGalleryArrowTop = 88;
constexpr int32_t kGalleryArrowBottom = 119;
constexpr int32_t kGalleryPanArrowBottom = 103;
constexpr int32_t kGalleryButtonX = 224;
constexpr int32_t kGalleryPanTop = 128;
constexpr int32_t kGalleryBackTop = 160;
constexpr int32_t kGalleryDigitY = 64;

// The wallpaper shown on each of the first 28 pages.
constexpr uint8_t kGalleryWallpapers[kGalleryLastWallpaperPage + 1]
    = { 0, 20, 21, 2, 3, 5, 1, 16, 22, 17, 6, 4, 23, 18, 9, 10, 24, 19, 8, 7, 12, 14, 25, 11, 26, 13, 27, 15 };

// The illustrations of pages 28..37: tile, map and palette file numbers.
struct GalleryPictureFiles {
    uint16_t tiles;
    uint16_t map;
    uint16_t palette;
};
constexpr GalleryPictureFiles kGalleryPictures[10] = { { 0x1c, 0x1d, 0x1e }, { 0x1f, 0x20, 0x21 }, { 0x22, 0x23, 0x26 },
    { 0x24, 0x25, 0x26 }, { 0x27, 0x28, 0x29 }, { 0x2a, 0x2b, 0x2c }, { 0x2d, 0x2e, 0x2f }, { 0x30, 0x31, 0x32 },
    { 0x33, 0x34, 0x35 }, { 0x36, 0x37, 0x38 } };

// The rank pages' game flags and the three parts of each rank wallpaper file.
constexpr GameFlag kGalleryRankFlags[3] = { kFlagRankWall1Unlocked, kFlagRankWall2Unlocked, kFlagHardCampaignCleared };
struct GalleryRankOffsets {
    uint32_t tiles;
    uint32_t map;
    uint32_t palette;
};
constexpr GalleryRankOffsets kGalleryRankOffsets[3]
    = { { 18892, 39444, 41168 }, { 14988, 30820, 32476 }, { 15424, 33968, 35688 } };

// The locked placeholder's files.
constexpr uint32_t kGalleryLockTiles = 0x52;
constexpr uint32_t kGalleryLockMap = 0x53;
constexpr uint32_t kGalleryLockMapLast = 0x54;
constexpr uint32_t kGalleryLockPalette = 0x51;

// A picture of 32 x 32 entries of 4-bit tiles with `palette_bytes` of palette, cleared.
void gallery_clear_candidate(uint32_t palette_bytes)
{
    std::memset(&gallery.candidate, 0, sizeof(gallery.candidate));
    gallery.candidate.map_width = kGalleryMapSide;
    gallery.candidate.bits_per_pixel = kGalleryBitsPerPixel;
    gallery.candidate.map_height = kGalleryMapSide;
    gallery.candidate.palette_bytes = palette_bytes;
}

// The candidate's tiles decoded from `source`; the decoded size becomes its tile byte count.
bool gallery_decode_tiles(const uint8_t* source, uint64_t length)
{
    uint64_t written = 0;
    uint64_t used = 0;
    if (port_lz77(source, length, gallery.candidate.tiles, sizeof(gallery.candidate.tiles), &written, &used) != 0)
        return false;
    gallery.candidate.tile_bytes = written;
    return true;
}

// The candidate's map decoded from `source` to exactly `bytes`.
bool gallery_decode_map(const uint8_t* source, uint64_t length, uint64_t bytes)
{
    uint64_t written = 0;
    uint64_t used = 0;
    return port_lz77(source, length, gallery.candidate.map, sizeof(gallery.candidate.map), &written, &used) == 0
        && written == bytes;
}

// The rank wallpaper `rank` (1..3) into the candidate.
bool gallery_read_rank(uint32_t rank)
{
    char path[64];
    std::snprintf(path, sizeof(path), "pelmar/res_totalrank_wall%u", static_cast<unsigned>(rank));
    FrontFile file;
    if (!file.read(path))
        return false;
    const GalleryRankOffsets& at = kGalleryRankOffsets[rank - 1];
    gallery_clear_candidate(kGalleryRankPaletteBytes);
    if (file.size < static_cast<uint64_t>(at.palette) + kGalleryRankPaletteBytes)
        return false;
    if (!gallery_decode_tiles(file.data + at.tiles, file.size - at.tiles)
        || !gallery_decode_map(file.data + at.map, file.size - at.map, kGalleryRankMapBytes))
        return false;
    std::memcpy(gallery.candidate.palette, file.data + at.palette, kGalleryRankPaletteBytes);
    return true;
}

// Reads page `page` into the candidate; `locked` is set when it is the placeholder.
bool gallery_read_page(uint32_t page, uint32_t& locked)
{
    locked = 0;
    if (page > kGalleryLastPage)
        return false;
    if (page <= kGalleryLastWallpaperPage) {
        if (wallpaper_read(kGalleryWallpapers[page], gallery.candidate) != 0)
            return false;
        gallery.candidate.map_height = kGalleryMapSide;
        return true;
    }
    if (page < kGalleryFirstRankPage) {
        const GalleryPictureFiles& files = kGalleryPictures[page - kGalleryFirstPicturePage];
        return gallery_picture(files.tiles, files.map, files.palette,
                   page == kGalleryFirstPicturePage ? kGalleryFirstPicturePaletteBytes : kGalleryRankPaletteBytes)
            == 0;
    }
    const uint32_t rank = page - kGalleryFirstRankPage + 1;
    if (front_hooks().GameFlag_IsSet(kGalleryRankFlags[rank - 1]) != 0)
        return gallery_read_rank(rank);
    locked = 1;
    return gallery_picture(kGalleryLockTiles, page == kGalleryLastPage ? kGalleryLockMapLast : kGalleryLockMap,
               kGalleryLockPalette, kFrontPaletteBytes)
        == 0;
}

// Loads the pending page at the middle of a fade; a failure keeps the shown page.
void gallery_load_pending()
{
    const uint32_t page = gallery.pending;
    uint32_t locked = 0;
    if (!gallery_read_page(page, locked)) {
        port_diagnostic("Gallery page unavailable: %u", static_cast<unsigned>(page + 1));
        return;
    }
    std::memcpy(&gallery.bg, &gallery.candidate, sizeof(gallery.bg));
    gallery.page = page;
    gallery.locked = locked;
    gallery.scroll = 0;
    gallery.info = 0;
    gallery.touch_pan = 0;
}

// Every pixel rewritten at brightness f / 16: 0 becomes opaque black.
void gallery_brightness(uint32_t* pixels, uint32_t f)
{
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        const uint32_t p = pixels[i];
        if (p == 0) {
            pixels[i] = kGalleryOpaque;
            continue;
        }
        const uint32_t r = ((p >> 16) & 0xFFu) * f / kGalleryFullBrightness;
        const uint32_t g = ((p >> 8) & 0xFFu) * f / kGalleryFullBrightness;
        const uint32_t b = (p & 0xFFu) * f / kGalleryFullBrightness;
        pixels[i] = kGalleryOpaque | r << 16 | g << 8 | b;
    }
}

// The back button or B: pan mode ends, or the Gallery closes to the menu's page 6.
void gallery_back()
{
    front_hooks().Sound_PlaySe(kGalleryCancelSound);
    if (gallery.info != 0) {
        gallery.info = 0;
        gallery.touch_pan = 0;
        return;
    }
    gallery.fade = 0;
    gallery.touch_pan = 0;
    front_state.screen = FRONT_MAIN_MENU;
    MainMenu_BuildPage6();
    bind_buttons();
}

void gallery_request(uint32_t page)
{
    gallery.pending = page;
    gallery.fade = kGalleryFadeFrames;
    front_hooks().Sound_PlaySe(kGalleryMoveSound);
}

bool gallery_can_pan_left()
{
    return gallery.scroll > 0;
}

// Only the wallpaper pages pan right, up to 64 pixels.
bool gallery_can_pan_right()
{
    return gallery.page <= kGalleryLastWallpaperPage && gallery.scroll < kGalleryPan;
}

void gallery_pan_left()
{
    if (gallery_can_pan_left())
        --gallery.scroll;
}

void gallery_pan_right()
{
    if (gallery_can_pan_right())
        ++gallery.scroll;
}

void gallery_enter_pan()
{
    if (gallery.locked != 0)
        return;
    gallery.info = 1;
    front_hooks().Sound_PlaySe(kGalleryConfirmSound);
}

void gallery_draw_controls(uint32_t* pixels)
{
    if (gallery.info == 0) {
        mode_heading(pixels, kGalleryHeading);
        const uint32_t number = gallery.page + 1;
        gallery_digit(pixels, kGalleryNumberLabel, 96);
        gallery_digit(pixels, number / 10, 138);
        gallery_digit(pixels, number % 10, number / 10 == 1 ? 146 : 152);
        sprite(pixels, 4, kGalleryArrowTop, 32, 32, front_skin.map_tp3 + 2560, art_data_02138c68_u8);
        sprite(pixels, kGalleryButtonX, kGalleryArrowTop, 32, 32, front_skin.map_tp3 + 3072, art_data_02138c68_u8);
        if (gallery.locked == 0)
            sprite(pixels, kGalleryButtonX, kGalleryPanTop, 32, 32, front_art.tp_icons, art_data_02138c68_u8);
    } else {
        if (gallery.scroll > 0)
            sprite(pixels, 0, kGalleryArrowTop, 16, 16, front_art.tp_icons2 + 1792, art_data_02138c68_u8);
        if (gallery.scroll < kGalleryPan && gallery.page <= kGalleryLastWallpaperPage)
            sprite(pixels, 240, kGalleryArrowTop, 16, 16, front_art.tp_icons2 + 1920, art_data_02138c68_u8);
    }
    sprite(pixels, kGalleryButtonX, kGalleryBackTop, 32, 32, front_art.common_controls + 512, art_data_02138c68_u8);
}

} // namespace

int gallery_picture(uint32_t tiles, uint32_t map, uint32_t palette, uint32_t palette_bytes)
{
    gallery_clear_candidate(palette_bytes);
    char path[32];
    FrontFile tile_file;
    std::snprintf(path, sizeof(path), "quillsen/%03x", static_cast<unsigned>(tiles));
    if (!tile_file.read(path) || !gallery_decode_tiles(tile_file.data, tile_file.size))
        return -1;
    FrontFile map_file;
    std::snprintf(path, sizeof(path), "quillsen/%03x", static_cast<unsigned>(map));
    if (!map_file.read(path) || !gallery_decode_map(map_file.data, map_file.size, kGalleryMapBytes))
        return -1;
    FrontFile palette_file;
    std::snprintf(path, sizeof(path), "quillsen/%03x", static_cast<unsigned>(palette));
    if (!palette_file.read(path) || palette_file.size < palette_bytes || palette_bytes > kTiledBackgroundPaletteBytes)
        return -1;
    std::memcpy(gallery.candidate.palette, palette_file.data, palette_bytes);
    return 0;
}

void gallery_digit(uint32_t* buffer, uint32_t list, int32_t x)
{
    constexpr uint32_t kCellsBytes = sizeof(gallery.digit_cells);
    if (list > kGalleryNumberLabel)
        return;
    const uint32_t offset
        = byte_cursor::load_u16le(gallery.digit_cells + kGalleryListsAt + kGalleryListOffsetBytes * list);
    if (offset + kGalleryPieceBytes > kCellsBytes)
        return;
    const uint8_t* cells = gallery.digit_cells + kGalleryListsAt + offset;
    uint32_t count = byte_cursor::load_u16le(cells);
    if (list == 0 && count == kGalleryMostPieces)
        count = 1;
    // Fixed: the zero's list was drawn without its bound, reading up to one piece past the table.
    if (count > kGalleryMostPieces
        || kGalleryListsAt + offset + kGalleryListCountBytes + kGalleryPieceBytes * count > kCellsBytes)
        return;
    // The list with its count as drawn: the zero's second piece is left out.
    uint8_t drawn[kGalleryListCountBytes + kGalleryPieceBytes * kGalleryMostPieces] = {};
    drawn[0] = static_cast<uint8_t>(count);
    std::memcpy(drawn + kGalleryListCountBytes, cells + kGalleryListCountBytes, kGalleryPieceBytes * count);
    campaign_cells(buffer, gallery.digits, sizeof(gallery.digits), gallery.digit_palette, drawn,
        kGalleryListCountBytes + kGalleryPieceBytes * count, 0, x, kGalleryDigitY, kCellsUnitScale, 0);
}

int gallery_open()
{
    // The Gallery opens only once bought; its menu button is disabled until then too.
    if (front_hooks().GameFlag_IsSet(kFlagGalleryUnlocked) == 0) {
        port_diagnostic("Gallery resources unavailable");
        return -1;
    }
    if (load_lz77("quillsen/04f", gallery.digits, sizeof(gallery.digits)) != 0
        || load_raw("quillsen/050", gallery.digit_cells, sizeof(gallery.digit_cells)) != 0
        || load_raw("quillsen/051", gallery.digit_palette, sizeof(gallery.digit_palette)) != 0
        || wallpaper_read(0, gallery.candidate) != 0) {
        port_diagnostic("Gallery resources unavailable");
        return -1;
    }
    gallery.candidate.map_height = 32;
    std::memcpy(&gallery.bg, &gallery.candidate, sizeof(gallery.bg));
    gallery.page = 0;
    gallery.locked = 0;
    gallery.scroll = 0;
    gallery.info = 0;
    gallery.touch_pan = 0;
    gallery.fade = 0;
    gallery.pending = 0;
    front_state.screen = FRONT_GALLERY;
    return 0;
}

int32_t gallery_keys()
{
    if (gKeypad == nullptr || gallery.fade > 0)
        return LAUNCH_NONE;
    const uint16_t pressed = gKeypad->pressed;
    const uint16_t held = gKeypad->held;
    if ((pressed & kKeyB) != 0) {
        gallery_back();
    } else if (gallery.info != 0) {
        // The first move that can be made: Left, Right, then the pointer's pan as the key it stands for (a key held
        // against a stop leaves the move to the pointer).
        if ((held & kKeyLeft) != 0 && gallery_can_pan_left())
            gallery_pan_left();
        else if ((held & kKeyRight) != 0 && gallery_can_pan_right())
            gallery_pan_right();
        else if (gallery.touch_pan > 0)
            gallery_pan_right();
        else if (gallery.touch_pan < 0)
            gallery_pan_left();
    } else if ((pressed & kKeyR) != 0) {
        gallery_enter_pan();
    } else if ((pressed & kKeyLeft) != 0) {
        gallery_request((gallery.page + kGalleryLastPage) % kGalleryPages);
    } else if ((pressed & kKeyRight) != 0) {
        gallery_request((gallery.page + 1) % kGalleryPages);
    }
    return LAUNCH_NONE;
}

int32_t gallery_pointer(PointerEvent event)
{
    if (event.type == kPointerRelease || event.type == kPointerCancel) {
        gallery.touch_pan = 0;
        return LAUNCH_NONE;
    }
    if (gallery.info != 0 && event.y >= kGalleryArrowTop && event.y <= kGalleryPanArrowBottom) {
        if (event.x >= 240)
            gallery.touch_pan = 1;
        else if (event.x >= 0 && event.x <= 15)
            gallery.touch_pan = -1;
        else
            gallery.touch_pan = 0;
        return LAUNCH_NONE;
    }
    gallery.touch_pan = 0;
    if (event.type == kPointerPress)
        gallery_click(event.x, event.y);
    return LAUNCH_NONE;
}

int32_t gallery_click(int32_t x, int32_t y)
{
    if (gallery.fade > 0)
        return LAUNCH_NONE;
    if (x >= kGalleryButtonX && y >= kGalleryBackTop) {
        gallery_back();
        return LAUNCH_NONE;
    }
    if (gallery.info != 0) {
        if (y >= kGalleryArrowTop && y <= kGalleryPanArrowBottom) {
            if (x <= 15)
                gallery_pan_left();
            else if (x >= 240)
                gallery_pan_right();
        }
        return LAUNCH_NONE;
    }
    if (x >= kGalleryButtonX && y >= kGalleryPanTop) {
        gallery_enter_pan();
        return LAUNCH_NONE;
    }
    if (y >= kGalleryArrowTop && y <= kGalleryArrowBottom) {
        if (x >= 4 && x <= 35)
            gallery_request((gallery.page + kGalleryLastPage) % kGalleryPages);
        else if (x >= kGalleryButtonX)
            gallery_request((gallery.page + 1) % kGalleryPages);
    }
    return LAUNCH_NONE;
}

int gallery_draw(uint32_t* pixels, int upper)
{
    if (upper == 0 && gallery.fade > 0) {
        --gallery.fade;
        if (gallery.fade == kGalleryFadeMiddle)
            gallery_load_pending();
    }
    if (upper == 0 && gallery.locked != 0) {
        std::memset(pixels, 0, kScreenPixelCount * sizeof(uint32_t));
    } else {
        const int32_t scroll_y
            = gallery.page >= kGalleryFirstTallPage && gallery.page <= kGalleryLastTallPage ? kGalleryTallScroll : 0;
        if (tiled_background_draw(gallery.bg, static_cast<int32_t>(gallery.scroll), scroll_y, pixels) != 0)
            return -1;
    }
    const uint32_t base = upper != 0 ? kGalleryFullBrightness : kGalleryLowerBrightness;
    uint32_t f = base;
    if (gallery.fade > 0) {
        const uint32_t w = gallery.fade <= kGalleryFadeMiddle ? gallery.fade : kGalleryFadeFrames - gallery.fade;
        f = base - w * base / kGalleryFullBrightness;
    }
    gallery_brightness(pixels, f);
    if (upper != 0)
        return 0;
    gallery_draw_controls(pixels);
    return 0;
}

uint32_t port_front_gallery_page()
{
    return gallery.page + 1;
}

uint32_t port_front_gallery_scroll()
{
    return gallery.scroll;
}

uint32_t port_front_gallery_info()
{
    return gallery.info;
}

uint32_t port_front_gallery_locked()
{
    return gallery.locked;
}

void port_front_gallery_reset()
{
    reset_record(gallery);
}

KEST_MODULE_RESET(Subsystem, port_front_gallery_reset)
