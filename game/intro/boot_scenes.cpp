/*
 * Loads, times and draws three boot scenes: the logos, a scrolling picture with photos, and a quad
 * sequence of zooms, bitmaps and photos. Each scene keeps one global state: its begin reads and
 * checks the files and sets ready last, its tick advances a frame counter, and its draw works
 * everything out from that counter. Layers use pixel 0 for transparent, so they are stacked first,
 * holes turn black next, and whole-screen fades come last. All scenes share one set of work
 * buffers, so calls must not overlap. The quad borrows the picture's lower screen, so the picture
 * must stay ready until the quad ends.
 */
#include "game/intro/boot_scenes.h"

#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The ROM directory of every picture of the boot scenes.
constexpr const char* kBootDirectory = "quillsen";
// The accepted sizes of a resource file.
constexpr long kBootFileMinBytes = 1;
constexpr long kBootFileMaxBytes = 65536;
// A full path stays below this many characters.
constexpr size_t kBootPathLimit = 1024;

// Sizes of the pictures' parts.
constexpr uint32_t kBootMapBytes = 2048; // 32 x 32 entries
constexpr uint32_t kBootBankBytes = 32; // 16 BGR555 colours
// 768 tiles of 32 bytes, enough for 32 x 24 different tiles. BootPicture's tile array has this
// size, so no picture may declare more.
constexpr uint32_t kBootPhotoTileBytes = 24576;
// Eight banks of 16 colours. This is also the size of BootPicture's palette array and so its upper
// limit.
constexpr uint32_t kBootPhotoPaletteBytes = 256;
constexpr uint32_t kBootWideTileBytes = 17408; // the logo and background sheet "06f"
constexpr uint32_t kBootLogoTileBytes = 2048;
constexpr uint32_t kBootLogoPaletteBytes = 64;
constexpr uint32_t kBootLowerTileBytes = 8192;
constexpr uint32_t kBootIconTileBytes = 512;
// 256 tiles of 64 bytes, so every value of a one-byte map entry names a tile inside the sheet.
constexpr uint32_t kBootAffineTileBytes = 16384;
constexpr uint32_t kBootBitmapBytes = 16384;
constexpr uint32_t kBootPhotoCount = 4;
constexpr uint32_t kBootMapTiles = 32;
constexpr uint32_t kBootBitsPerPixel = 4;

// Colours.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kChannelMax = 31;
// Fade levels run from 0, unchanged, to 16, fully black or white. The channel formulas leave the
// range 0..31 above that.
constexpr int32_t kDarkLevels = 16;
constexpr int32_t kEaseLinear = 0;

// Logo phases and their lengths (the counter runs 0..length).
enum LogoPhase : uint32_t { kLogoFadeIn = 0, kLogoHold = 1, kLogoFadeOut = 2 };
constexpr uint32_t kLogoFadeInLength = 30;
constexpr uint32_t kLogoHoldLength = 60;
// Indexed by scene - 1, so the second scene fades out more slowly.
constexpr uint32_t kLogoFadeOutLength[2] = { 30, 50 };
constexpr uint32_t kLogoDone = 3;

// The picture and the quad count 0..kSceneLastFrame and end after showing it.
constexpr uint32_t kSceneLastFrame = 222;

// Picture timing: the photo starts, the photo's own darkening, the background fades and scroll.
constexpr uint32_t kPhotoStart[kBootPhotoCount] = { 108, 136, 164, 192 };
constexpr int32_t kPhotoBaseDark = 4;
// Hold and fade take 26 frames while the photos start 28 apart, so each of the first three stays
// fully dark for two frames before the next one.
constexpr int32_t kPhotoHoldFrames = 10;
constexpr int32_t kPhotoFadeFrames = 16;
constexpr int32_t kPictureFadeInFrames = 30;
constexpr int32_t kPictureFadeOutStart = 190;
constexpr int32_t kPictureFadeOutFrames = 28;
constexpr int32_t kPictureScrollFrames = 220;
constexpr int32_t kPictureScrollEnd = -48;
constexpr int32_t kLowerFadeFrames = 32;
// The skip icon: 32 x 32 pixels of 4 x 4 tiles at the lower right.
constexpr int32_t kIconX = 224;
constexpr int32_t kIconY = 160;
constexpr int32_t kIconSize = 32;
constexpr int32_t kIconTilesPerRow = 4;

// Quad timing (frame ranges of the table of contents) and the affine scales.
constexpr int32_t kQuadFadeInFrames = 30;
constexpr int32_t kQuadFadeOutStart = 82;
constexpr int32_t kQuadFadeOutFrames = 24;
constexpr int32_t kQuadScrollFrames = 106;
constexpr int32_t kQuadScrollEnd = 32;
constexpr int32_t kQuadZoomInStart = 106;
constexpr int32_t kQuadZoomInFrames = 16;
constexpr int32_t kQuadZoomInFrom = 336;
constexpr int32_t kQuadUnitScale = 256;
constexpr int32_t kQuadWhiteInFrames = 13;
constexpr int32_t kQuadPhoto1Start = 122;
constexpr int32_t kQuadBitmapAStart = 130;
constexpr int32_t kQuadPhoto2Start = 136;
constexpr int32_t kQuadBitmapBStart = 142;
constexpr int32_t kQuadPhoto3Start = 150;
constexpr int32_t kQuadPhoto4Start = 158;
constexpr int32_t kQuadZoomOutStart = 170;
constexpr int32_t kQuadZoomOutFrames = 54;
constexpr int32_t kQuadZoomOutTo = 128;
constexpr int32_t kQuadWhiteOutStart = 200;
constexpr int32_t kQuadWhiteOutFrames = 23;
// The affine picture: 256 x 256 pixels of 8-bit tiles, colours 1..15 of one bank.
constexpr int32_t kAffineSize = 256;
constexpr uint32_t kAffineMaxColour = 15;
constexpr int32_t kAffineTileBytes = 64;
// The bitmaps: 256 x 128, two pixels a byte; the enlargement about the screen centre is 339,968 / 340,512.
constexpr int64_t kBitmapScaleNumerator = 339968;
constexpr int64_t kBitmapScaleDenominator = 340512;
constexpr int32_t kBitmapRowBytes = 128;
constexpr int32_t kBitmapRows = 128;
constexpr int32_t kBitmapWidth = 256;
constexpr int32_t kBitmapAColumn = 104;
constexpr int32_t kBitmapARow = 90;
constexpr int32_t kBitmapBColumn = 152;
// The bitmap's last column less its offset: 255 - 152.
constexpr int32_t kBitmapBLastU = 103;
constexpr int32_t kScreenCentreX = 128;
// The cosine of angle 0 in 4.12 and the shift from a 4.12 quotient to the 8.8 matrix step.
constexpr int32_t kCosineZero = 4096;
constexpr int32_t kSineToStepShift = 4;
// The handheld's background affine matrix: steps in 8.8, reference point in 24.8.
struct BootAffineMatrix {
    // pa and pc are the source x and y steps for one screen column, pb and pd those for one screen
    // row.
    int16_t pa, pb, pc, pd;
    int32_t dx, dy;
};
constexpr int32_t kScreenCentreY = 96;

// One 4-bit tiled picture of 32 x 32 tiles.
struct BootPicture {
    uint8_t tiles[kBootPhotoTileBytes];
    uint8_t map[kBootMapBytes];
    uint8_t palette[kBootPhotoPaletteBytes];
    // The part of the arrays that the loaded files fill; rendering passes these on as the lengths.
    uint32_t tile_bytes;
    uint32_t palette_bytes;
};

// The names of one picture's files and the sizes of its tiles and palette.
struct BootPictureFiles {
    const char* tiles;
    const char* map;
    const char* palette;
    uint32_t tile_bytes;
    uint32_t palette_bytes;
};

constexpr BootPictureFiles kLogoFiles[3] = {
    { "06c", "06e", "06d", kBootLogoTileBytes, kBootLogoPaletteBytes },
    { "06f", "071", "070", kBootWideTileBytes, kBootBankBytes },
    { "06f", "072", "070", kBootWideTileBytes, kBootBankBytes },
};
constexpr BootPictureFiles kPictureUpperFiles = { "06f", "073", "070", kBootWideTileBytes, kBootBankBytes };
constexpr BootPictureFiles kPictureLowerFiles = { "0b7", "0b9", "0b8", kBootLowerTileBytes, kBootBankBytes };
constexpr BootPictureFiles kQuadBackgroundFiles = { "06f", "074", "070", kBootWideTileBytes, kBootBankBytes };
constexpr BootPictureFiles kPhotoFiles[kBootPhotoCount] = {
    { "082", "084", "083", kBootPhotoTileBytes, kBootPhotoPaletteBytes },
    { "085", "087", "086", kBootPhotoTileBytes, kBootPhotoPaletteBytes },
    { "088", "08a", "089", kBootPhotoTileBytes, kBootPhotoPaletteBytes },
    { "08b", "08d", "08c", kBootPhotoTileBytes, kBootPhotoPaletteBytes },
};

// The logo scenes.
struct LogoState {
    uint32_t ready;
    uint32_t scene; // 1, 2, or kLogoDone
    uint32_t phase;
    uint32_t frame;
    uint32_t pictures[3][kScreenPixelCount]; // logo 0 (scene 1 upper), logos 1 and 2 (scene 2 upper and lower)
};

// The picture scene.
struct PictureState {
    // Set once all files are loaded and checked; drawing depends on it. It outlasts active, so a
    // finished or skipped scene can still be drawn.
    uint32_t ready;
    uint32_t active;
    uint32_t frame;
    BootPicture upper;
    BootPicture lower;
    uint8_t icon_tiles[kBootIconTileBytes];
    uint8_t icon_palette[kBootBankBytes];
    BootPicture photos[kBootPhotoCount];
};

// The quad scene.
struct QuadState {
    uint32_t ready;
    uint32_t active;
    uint32_t frame;
    BootPicture background;
    uint8_t affine_tiles[kBootAffineTileBytes];
    uint8_t affine_map[kBootMapBytes];
    uint8_t affine_palette[kBootBankBytes];
    uint8_t bitmaps[2][kBootBitmapBytes];
    uint8_t bitmap_palette[kBootBankBytes];
    BootPicture photos[kBootPhotoCount];
};

// The three scenes' state and a screen of scratch pixels for the layers drawn over others.
LogoState boot_logos;
PictureState boot_picture;
QuadState boot_quad;
// Work buffers, each written before it is read (the reset leaves them).
struct BootWorkState {
    BootPicture boot_logo_load = {}; // the logo being loaded and rendered
    uint8_t boot_file_contents[kBootFileMaxBytes + 1] = {}; // a resource file being read
    uint32_t boot_scratch[kScreenPixelCount] = {};
};
BootWorkState boot_work;

uint32_t boot_pixel(uint32_t red, uint32_t green, uint32_t blue)
{
    return kOpaqueBlack | (widen5_repeated(red) << 16) | (widen5_repeated(green) << 8) | widen5_repeated(blue);
}

// The pixel of a BGR555 palette entry.
uint32_t boot_colour(const uint8_t* palette, uint32_t index)
{
    return bgr555_repeated(bgr555_entry(palette, index));
}

// Applies `change` to each 5-bit channel (the top 5 bits of each 8-bit channel) of every pixel.
template <typename Change> void boot_map_channels(uint32_t* pixels, Change change)
{
    // Only the top five bits of a channel survive and boot_pixel widens them again, so `change`
    // must answer 0..31 for every input in 0..31.
    for (uint32_t i = 0; i < kScreenPixelCount; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = boot_pixel(
            change((p >> 19) & kChannelMax), change((p >> 11) & kChannelMax), change((p >> 3) & kChannelMax));
    }
}

void boot_fill(uint32_t* pixels, uint32_t value)
{
    std::fill(pixels, pixels + kScreenPixelCount, value);
}

void boot_blacken_empty(uint32_t* pixels)
{
    // Belongs after the last layer: until then 0 marks a hole that another layer may fill or show
    // through, while opaque black is the different value 0xFF000000.
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (pixels[i] == 0)
            pixels[i] = kOpaqueBlack;
}

int boot_load_picture(const BootPictureFiles& files, BootPicture& picture)
{
    picture.tile_bytes = files.tile_bytes;
    picture.palette_bytes = files.palette_bytes;
    // Tiles and map are LZ77 data, the palette is raw. A failure can leave some parts already
    // replaced, so the picture must not be used after -1.
    if (port_boot_read_resource(files.tiles, picture.tiles, files.tile_bytes, 1) != 0
        || port_boot_read_resource(files.map, picture.map, kBootMapBytes, 1) != 0
        || port_boot_read_resource(files.palette, picture.palette, files.palette_bytes, 0) != 0)
        return -1;
    return 0;
}

// Renders the picture unscrolled or at (0, scroll_y) with `palette` (the picture's own when null); 0 where
// transparent.
int boot_render(const BootPicture& picture, const uint8_t* palette, int32_t scroll_y, uint32_t* out)
{
    // A replacement palette must hold as many bytes as the picture's own, because the length
    // passed is the picture's.
    return port_text_bg(picture.tiles, picture.tile_bytes, picture.map, kBootMapBytes,
        palette != nullptr ? palette : picture.palette, picture.palette_bytes, kBootBitsPerPixel, kBootMapTiles,
        kBootMapTiles, 0, scroll_y, out);
}

// Loads the four photos and renders each once as a check.
int boot_load_photos(BootPicture* photos)
{
    // The rendered pixels are thrown away and only the status counts, so a photo that cannot be
    // rendered fails the scene's begin.
    for (uint32_t i = 0; i < kBootPhotoCount; ++i)
        if (boot_load_picture(kPhotoFiles[i], photos[i]) != 0
            || boot_render(photos[i], nullptr, 0, boot_work.boot_scratch) != 0)
            return -1;
    return 0;
}

// --- Logos -----------------------------------------------------------------------------------------------------

int32_t logo_darkness()
{
    // Answers 16 for black down to 0 for unchanged: frame 15 of the fade-in gives 16 - 16 * 15 /
    // 30 = 8. In the fade-out the scene must be 1 or 2, as it indexes the length table; the caller
    // deals with the other values first.
    const auto frame = static_cast<int32_t>(boot_logos.frame);
    switch (boot_logos.phase) {
    case kLogoFadeIn: return kDarkLevels - kDarkLevels * frame / static_cast<int32_t>(kLogoFadeInLength);
    case kLogoHold: return 0;
    default: return kDarkLevels * frame / static_cast<int32_t>(kLogoFadeOutLength[boot_logos.scene - 1]);
    }
}

// Darkens a copy, so the stored picture keeps its full colours for the next frame. A channel loses
// d * c / 16: 31 at darkness 8 becomes 31 - 15 = 16, and at 16 it becomes 0.
void logo_copy_dark(const uint32_t* picture, uint32_t* dst, int32_t darkness)
{
    std::memcpy(dst, picture, sizeof(uint32_t) * kScreenPixelCount);
    const auto d = static_cast<uint32_t>(darkness);
    boot_map_channels(dst, [d](uint32_t c) { return c - d * c / kDarkLevels; });
}

// --- Picture ---------------------------------------------------------------------------------------------------

void picture_draw_upper(uint32_t* dst)
{
    // The photo goes into dst first and the scrolling picture is laid over it from the scratch
    // screen. Fades are applied to local palette copies, because darkening the loaded palettes
    // would add up from frame to frame.
    const auto b = static_cast<int32_t>(boot_picture.frame);
    boot_fill(dst, 0);
    if (b >= static_cast<int32_t>(kPhotoStart[0])) {
        // Searches back for the latest start already reached. The test above guarantees a stop at
        // index 0 before the unsigned index could wrap. Frame 150 passes 192 and 164 and stops at
        // 136: photo 1, 14 frames old.
        uint32_t photo = kBootPhotoCount - 1;
        while (b < static_cast<int32_t>(kPhotoStart[photo]))
            --photo;
        const int32_t since = b - static_cast<int32_t>(kPhotoStart[photo]);
        uint8_t palette[kBootPhotoPaletteBytes];
        std::memcpy(palette, boot_picture.photos[photo].palette, sizeof(palette));
        const int32_t banks = static_cast<int32_t>(kBootPhotoPaletteBytes / kBootBankBytes);
        // Two passes: this one gives the photo its lasting dimming (31 becomes 31 - 7 = 24), and
        // the next one fades the colours already dimmed.
        Palette_Darken(palette, 0, banks, kPhotoBaseDark);
        // The clamp holds the end of the fade for the frames left over; the last photo reaches it
        // at 192 + 10 + 16 = 218 and stays there until 222.
        const int32_t level = since < kPhotoHoldFrames
            ? 0
            : Math_Ease(kEaseLinear, kPhotoBaseDark, kDarkLevels, std::min(since - kPhotoHoldFrames, kPhotoFadeFrames),
                kPhotoFadeFrames);
        Palette_Darken(palette, 0, banks, level);
        boot_render(boot_picture.photos[photo], palette, 0, dst);
    }
    // The fade-in covers frames 0..29. The fade-out starts at 190 and ends at 218, and the scroll
    // ends at 220, so both need a clamp to hold their end values up to frame 222.
    int32_t dark = 0;
    if (b < kPictureFadeInFrames)
        dark = Math_Ease(kEaseLinear, kDarkLevels, 0, b, kPictureFadeInFrames);
    else if (b >= kPictureFadeOutStart)
        dark = Math_Ease(kEaseLinear, 0, kDarkLevels, std::min(b - kPictureFadeOutStart, kPictureFadeOutFrames),
            kPictureFadeOutFrames);
    uint8_t palette[kBootBankBytes];
    std::memcpy(palette, boot_picture.upper.palette, sizeof(palette));
    Palette_Darken(palette, 0, 1, dark);
    const int32_t scroll
        = Math_Ease(kEaseLinear, 0, kPictureScrollEnd, std::min(b, kPictureScrollFrames), kPictureScrollFrames);
    boot_render(boot_picture.upper, palette, scroll, boot_work.boot_scratch);
    // A 0 in the scratch screen is a hole in the picture, where the photo below must stay visible.
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (boot_work.boot_scratch[i] != 0)
            dst[i] = boot_work.boot_scratch[i];
    boot_blacken_empty(dst);
}

void picture_draw_icon(uint32_t* dst)
{
    for (int32_t y = 0; y < kIconSize; ++y)
        for (int32_t x = 0; x < kIconSize; ++x) {
            // Tiles lie four to a row: x = 17, y = 9 falls in tile 1 * 4 + 2 = 6, which starts at
            // byte 192 of the 512.
            const int32_t tile = (y / 8) * kIconTilesPerRow + x / 8;
            const uint32_t index = cell4_pixel(boot_picture.icon_tiles + tile * 32, x % 8, y % 8);
            if (index == 0)
                continue;
            const uint32_t bgr = bgr555_entry(boot_picture.icon_palette, index);
            // The icon's colours widen as c << 3 alone.
            dst[(kIconY + y) * kScreenWidth + kIconX + x]
                = kOpaqueBlack | bgr555_red(bgr) << 19 | bgr555_green(bgr) << 11 | bgr555_blue(bgr) << 3;
        }
}

// Holes turn black and the icon goes on before the fade, so the whole screen brightens together.
int picture_draw_lower(uint32_t* dst)
{
    if (boot_render(boot_picture.lower, nullptr, 0, dst) != 0)
        return -1;
    boot_blacken_empty(dst);
    picture_draw_icon(dst);
    // Clamped at 32, because the counter runs far beyond the fade and the quad stage draws this
    // screen too. Frame 16 gives d = 16 - 8 = 8, and from frame 32 on d is 0 and the colours stay
    // as they are.
    const int32_t shown = std::min(static_cast<int32_t>(boot_picture.frame), kLowerFadeFrames);
    const auto d = static_cast<uint32_t>(kDarkLevels - kDarkLevels * shown / kLowerFadeFrames);
    boot_map_channels(dst, [d](uint32_t c) { return c - ((c * d) >> 4); });
    return 0;
}

// --- Quad ------------------------------------------------------------------------------------------------------

// Draws bitmap A (`second` false) or B about the screen centre, enlarged 1.0016 times; colour 0 is transparent.
void quad_draw_bitmap(uint32_t* dst, bool second)
{
    const uint8_t* bitmap = boot_quad.bitmaps[second ? 1 : 0];
    for (int32_t y = 0; y < kScreenHeight; ++y) {
        // Turns the screen row into a source row counted from the centre. The division rounds
        // toward zero, so screen rows 95, 96 and 97 all give v = 0.
        const auto v = static_cast<int32_t>(kBitmapScaleNumerator * (y - kScreenCentreY) / kBitmapScaleDenominator);
        // Bitmap A has its row 90 at the centre and covers v = -90..37. Bitmap B starts with row 0
        // at the centre, so it fills only the lower half. Rows outside the bitmap leave dst
        // untouched.
        const int32_t row = second ? v : v + kBitmapARow;
        if (row < 0 || row >= kBitmapRows)
            continue;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            const auto u = static_cast<int32_t>(kBitmapScaleNumerator * (x - kScreenCentreX) / kBitmapScaleDenominator);
            // Cuts each bitmap at its own edge: A on the left, where u = -104 is column 0, and B
            // on the right, where u = 103 is column 255.
            if (second ? u > kBitmapBLastU : u < -kBitmapAColumn)
                continue;
            const int32_t column = u + (second ? kBitmapBColumn : kBitmapAColumn);
            if (column < 0 || column >= kBitmapWidth)
                continue;
            // Two neighbouring columns share a byte, so half the column finds the byte and the
            // column itself then selects the pixel in it.
            const uint8_t byte = bitmap[row * kBitmapRowBytes + column / 2];
            const uint32_t index = nibble_pixel(byte, column);
            if (index != 0)
                dst[y * kScreenWidth + x] = boot_colour(boot_quad.bitmap_palette, index);
        }
    }
}

// Meant for b below 106. The fade-out (82 + 24) and the scroll both end at 106, where the caller
// moves on to the zoom, so neither needs a clamp here.
int quad_draw_background(uint32_t* dst, int32_t b)
{
    int32_t dark = 0;
    if (b < kQuadFadeInFrames)
        dark = Math_Ease(kEaseLinear, kDarkLevels, 0, b, kQuadFadeInFrames);
    else if (b >= kQuadFadeOutStart)
        dark = Math_Ease(kEaseLinear, 0, kDarkLevels, b - kQuadFadeOutStart, kQuadFadeOutFrames);
    uint8_t palette[kBootBankBytes];
    std::memcpy(palette, boot_quad.background.palette, sizeof(palette));
    Palette_Darken(palette, 0, 1, dark);
    const int32_t scroll = Math_Ease(kEaseLinear, 0, kQuadScrollEnd, b, kQuadScrollFrames);
    return boot_render(boot_quad.background, palette, scroll, dst);
}

// Draws the quad's content of frame b; answers its whiteness, or -1 when a layer fails.
int32_t quad_draw_content(uint32_t* dst, int32_t b)
{
    // The timeline: background for 0..105, zoom in for 106..121, hard cuts between photos and
    // bitmaps for 122..169, zoom out from 170. Each test relies on the ones before it having
    // returned.
    if (b < kQuadZoomInStart)
        return quad_draw_background(dst, b) != 0 ? -1 : 0;
    if (b < kQuadPhoto1Start) {
        draw_affine(
            dst, Math_Ease(kEaseLinear, kQuadZoomInFrom, kQuadUnitScale, b - kQuadZoomInStart, kQuadZoomInFrames));
        // The white is gone after 13 of the 16 zoom frames, so frames 119..121 show the plain
        // colours.
        return Math_Ease(
            kEaseLinear, kDarkLevels, 0, std::min(b - kQuadZoomInStart, kQuadWhiteInFrames), kQuadWhiteInFrames);
    }
    // At the last frame, 222, the zoom is at step 52 of 54 and the white at step 22 of 23.
    if (b >= kQuadZoomOutStart) {
        draw_affine(dst,
            Math_Ease(kEaseLinear, kQuadUnitScale, kQuadZoomOutTo, std::min(b - kQuadZoomOutStart, kQuadZoomOutFrames),
                kQuadZoomOutFrames));
        if (b < kQuadWhiteOutStart)
            return 0;
        return Math_Ease(
            kEaseLinear, 0, kDarkLevels, std::min(b - kQuadWhiteOutStart, kQuadWhiteOutFrames), kQuadWhiteOutFrames);
    }
    if (b >= kQuadBitmapAStart && b < kQuadPhoto2Start) {
        quad_draw_bitmap(dst, false);
        return 0;
    }
    if (b >= kQuadBitmapBStart && b < kQuadPhoto3Start) {
        quad_draw_bitmap(dst, true);
        return 0;
    }
    // The bitmap frames have returned by now, so one lower bound per photo is enough: photo 0
    // shows in 122..129, 1 in 136..141, 2 in 150..157 and 3 in 158..169.
    uint32_t photo = 0;
    if (b >= kQuadPhoto4Start)
        photo = 3;
    else if (b >= kQuadPhoto3Start)
        photo = 2;
    else if (b >= kQuadPhoto2Start)
        photo = 1;
    return boot_render(boot_quad.photos[photo], nullptr, 0, dst) != 0 ? -1 : 0;
}

} // namespace

// Reads the whole file into the shared buffer, then copies or expands it into dst, which must have
// room for `length` bytes and must not be that buffer. The result has to be exactly `length` long,
// so a file of another size is refused. Answers 0, or -1 on any failure.
int port_boot_read_resource(const char* name, uint8_t* dst, uint32_t length, int compressed)
{
    if (name == nullptr || dst == nullptr)
        return -1;
    const std::string path = port_files_root() + "/" + kBootDirectory + "/" + name;
    if (path.size() >= kBootPathLimit)
        return -1;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return -1;
    uint8_t* contents = boot_work.boot_file_contents;
    // The buffer is one byte larger than the largest accepted file, so a longer file shows itself
    // by a count of 65,537 and is refused below instead of being cut short unnoticed.
    const size_t size = std::fread(contents, 1, sizeof(boot_work.boot_file_contents), file);
    const bool read_error = std::ferror(file) != 0;
    std::fclose(file);
    if (read_error || size < static_cast<size_t>(kBootFileMinBytes) || size > static_cast<size_t>(kBootFileMaxBytes))
        return -1;
    if (compressed == 0) {
        // Compared before the copy, since the file's size decides how many bytes go into dst.
        if (size != length)
            return -1;
        std::memcpy(dst, contents, size);
        return 0;
    }
    uint64_t written = 0;
    uint64_t consumed = 0;
    // A stream that expands to fewer bytes counts as a failure too, as the end of dst would not
    // come from this file.
    if (port_lz77(contents, size, dst, length, &written, &consumed) != 0 || written != length)
        return -1;
    return 0;
}

// Darkens `count` banks of 16 colours in place, so repeated calls add up. The palette must reach
// to the end of bank first + count - 1; bank 2, for example, starts at byte 64. The level must be
// 0..16, because above 16 the subtraction wraps below zero.
void Palette_Darken(uint8_t* palette, int32_t first, int32_t count, int32_t level)
{
    const auto l = static_cast<uint32_t>(level);
    for (int32_t bank = first; bank < first + count; ++bank)
        for (uint32_t i = 0; i < 16; ++i) {
            uint8_t* entry = &palette[(static_cast<uint32_t>(bank) * 16 + i) * 2];
            const uint32_t bgr = static_cast<uint32_t>(entry[0]) | static_cast<uint32_t>(entry[1]) << 8;
            // Bit 15 is no part of the three colour channels and is carried over unchanged.
            uint32_t out = bgr & 0x8000u;
            for (uint32_t shift = 0; shift < 15; shift += 5) {
                const uint32_t x = (bgr >> shift) & kChannelMax;
                // At level 8 a channel of 31 loses 31 * 16 >> 5 = 15 and becomes 16; at level 16
                // it loses all of itself.
                out |= (x - ((x * 2 * l) >> 5)) << shift;
            }
            entry[0] = static_cast<uint8_t>(out);
            entry[1] = static_cast<uint8_t>(out >> 8);
        }
}

// --- Logos -----------------------------------------------------------------------------------------------------

int port_boot_logos_begin()
{
    // Cleared first, so that after a failed load tick and draw refuse the scene instead of showing
    // a mix of old and new pictures.
    boot_logos.ready = 0;
    BootPicture& picture = boot_work.boot_logo_load;
    for (uint32_t i = 0; i < 3; ++i) {
        if (boot_load_picture(kLogoFiles[i], picture) != 0
            || boot_render(picture, nullptr, 0, boot_work.boot_scratch) != 0)
            return -1;
        // The pictures are kept rendered and without holes, so a frame needs only a darkened copy,
        // and one load buffer serves all three in turn.
        boot_blacken_empty(boot_work.boot_scratch);
        std::memcpy(boot_logos.pictures[i], boot_work.boot_scratch, sizeof(boot_work.boot_scratch));
    }
    boot_logos.ready = 1;
    boot_logos.scene = 1;
    boot_logos.phase = kLogoFadeIn;
    boot_logos.frame = 0;
    return 0;
}

void port_boot_logos_tick()
{
    if (boot_logos.ready == 0 || boot_logos.scene >= kLogoDone)
        return;
    uint32_t length = kLogoFadeInLength;
    if (boot_logos.phase == kLogoHold)
        length = kLogoHoldLength;
    else if (boot_logos.phase == kLogoFadeOut)
        length = kLogoFadeOutLength[boot_logos.scene - 1];
    // The frame equal to `length` is shown as well, and the tick after it starts the next phase at
    // 0. Scene 1 therefore takes 31 + 61 + 31 = 123 ticks and scene 2 takes 31 + 61 + 51 = 143.
    if (boot_logos.frame < length) {
        ++boot_logos.frame;
        return;
    }
    boot_logos.frame = 0;
    if (boot_logos.phase != kLogoFadeOut) {
        ++boot_logos.phase;
        return;
    }
    // After scene 2 this makes the scene kLogoDone, and the test at the top then ignores further
    // ticks.
    boot_logos.phase = kLogoFadeIn;
    ++boot_logos.scene;
}

// 0 before the first successful begin and after a close, 1 or 2 while the logos run, 3 once they
// are finished or skipped.
uint32_t port_boot_logos_scene()
{
    return boot_logos.scene;
}

// Input during scene 1 is ignored. Phase and frame may keep their values on a skip, because tick
// and draw look at the scene first and begin sets both again.
int port_boot_logos_skip(int keys, int touch)
{
    if (boot_logos.ready == 0 || boot_logos.scene != 2 || (keys == 0 && touch == 0))
        return 0;
    boot_logos.scene = kLogoDone;
    return 1;
}

int port_boot_logos_draw(uint32_t* dst, int lower)
{
    if (boot_logos.ready == 0 || dst == nullptr)
        return -1;
    // Black is a valid result here and answers 0. Catching the finished scene also keeps
    // logo_darkness from reading past its two fade-out lengths.
    if (boot_logos.scene >= kLogoDone || (boot_logos.scene == 1 && lower != 0)) {
        boot_fill(dst, kOpaqueBlack);
        return 0;
    }
    const uint32_t picture = boot_logos.scene == 1 ? 0 : (lower != 0 ? 2 : 1);
    logo_copy_dark(boot_logos.pictures[picture], dst, logo_darkness());
    return 0;
}

void port_boot_logos_close()
{
    boot_logos.ready = 0;
    boot_logos.scene = 0;
    boot_logos.phase = 0;
    boot_logos.frame = 0;
}

// --- Picture ---------------------------------------------------------------------------------------------------

int port_boot_picture_begin()
{
    PictureState& p = boot_picture;
    p.ready = 0;
    p.active = 0;
    // The chain stops at the first file that cannot be read or rendered. The flags are set only
    // after it, so a failure leaves the scene neither ready nor active.
    if (boot_load_picture(kPictureUpperFiles, p.upper) != 0
        || boot_render(p.upper, nullptr, 0, boot_work.boot_scratch) != 0
        || boot_load_picture(kPictureLowerFiles, p.lower) != 0
        || boot_render(p.lower, nullptr, 0, boot_work.boot_scratch) != 0
        || port_boot_read_resource("0b5", p.icon_tiles, kBootIconTileBytes, 1) != 0
        || port_boot_read_resource("0b6", p.icon_palette, kBootBankBytes, 0) != 0 || boot_load_photos(p.photos) != 0)
        return -1;
    p.frame = 0;
    p.ready = 1;
    p.active = 1;
    return 0;
}

// Frames 0..222 are active; the tick that makes the counter 223 ends the scene but leaves ready
// set.
void port_boot_picture_tick()
{
    if (boot_picture.active == 0)
        return;
    ++boot_picture.frame;
    if (boot_picture.frame > kSceneLastFrame)
        boot_picture.active = 0;
}

int port_boot_picture_active()
{
    return boot_picture.active != 0 ? 1 : 0;
}

uint32_t port_boot_picture_frame()
{
    return boot_picture.frame;
}

// Answers 1 just for the call that ends the scene, later calls find it inactive. The counter stays
// where it was, and the lower screen goes on being drawn from it.
int port_boot_picture_skip(int keys, int touch)
{
    if (boot_picture.active == 0 || (keys == 0 && touch == 0))
        return 0;
    boot_picture.active = 0;
    return 1;
}

int port_boot_picture_draw(uint32_t* dst, int lower)
{
    // Tests ready and not active, so the lower screen remains available after the picture has
    // ended.
    if (boot_picture.ready == 0 || dst == nullptr)
        return -1;
    if (lower != 0)
        return picture_draw_lower(dst);
    picture_draw_upper(dst);
    return 0;
}

// Call this only after the quad is over: port_boot_display_draw takes the quad's lower screen from
// here and answers -1 once ready is cleared.
void port_boot_picture_close()
{
    boot_picture.ready = 0;
    boot_picture.active = 0;
    boot_picture.frame = 0;
}

// --- Quad ------------------------------------------------------------------------------------------------------

int port_boot_quad_begin()
{
    // The photos are read again into the quad's own copies, so its upper screen needs nothing from
    // the picture scene.
    QuadState& q = boot_quad;
    q.ready = 0;
    q.active = 0;
    if (boot_load_picture(kQuadBackgroundFiles, q.background) != 0
        || boot_render(q.background, nullptr, 0, boot_work.boot_scratch) != 0
        || port_boot_read_resource("075", q.affine_tiles, kBootAffineTileBytes, 1) != 0
        || port_boot_read_resource("076", q.affine_map, kBootMapBytes, 1) != 0
        || port_boot_read_resource("070", q.affine_palette, kBootBankBytes, 0) != 0
        || port_boot_read_resource("0a6", q.bitmaps[0], kBootBitmapBytes, 1) != 0
        || port_boot_read_resource("0a7", q.bitmaps[1], kBootBitmapBytes, 1) != 0
        || port_boot_read_resource("0a8", q.bitmap_palette, kBootBankBytes, 0) != 0 || boot_load_photos(q.photos) != 0)
        return -1;
    // These tiles have a byte per pixel but their palette holds just 16 colours, so a larger value
    // would make draw_affine read past the palette.
    if (std::any_of(std::begin(q.affine_tiles), std::end(q.affine_tiles),
            [](uint8_t colour) { return colour > kAffineMaxColour; }))
        return -1;
    q.frame = 0;
    q.ready = 1;
    q.active = 1;
    return 0;
}

// Counts like the picture's tick: frame 222 is the last active one.
void port_boot_quad_tick()
{
    if (boot_quad.active == 0)
        return;
    ++boot_quad.frame;
    if (boot_quad.frame > kSceneLastFrame)
        boot_quad.active = 0;
}

int port_boot_quad_active()
{
    return boot_quad.active != 0 ? 1 : 0;
}

uint32_t port_boot_quad_frame()
{
    return boot_quad.frame;
}

int port_boot_quad_skip(int keys, int touch)
{
    if (boot_quad.active == 0 || (keys == 0 && touch == 0))
        return 0;
    boot_quad.active = 0;
    return 1;
}

int port_boot_quad_draw(uint32_t* dst)
{
    if (boot_quad.ready == 0 || dst == nullptr)
        return -1;
    // The affine picture and the bitmaps write only the pixels they cover, so the screen has to
    // start empty. The rest turns black before the whitening, which makes the surroundings whiten
    // along with the image.
    boot_fill(dst, 0);
    const int32_t white = quad_draw_content(dst, static_cast<int32_t>(boot_quad.frame));
    if (white < 0)
        return -1;
    boot_blacken_empty(dst);
    const auto w = static_cast<uint32_t>(white);
    // Moves a channel toward 31: 11 at whiteness 8 becomes 11 + (20 * 8 >> 4) = 21, and at 16
    // every channel is 31.
    boot_map_channels(dst, [w](uint32_t c) { return c + (((kChannelMax - c) * w) >> 4); });
    return 0;
}

void port_boot_quad_close()
{
    boot_quad.ready = 0;
    boot_quad.active = 0;
    boot_quad.frame = 0;
}

// Pixels outside the picture or of colour 0 stay untouched. `scale` is the size in 8.8: 336 gives
// a step of 195, an enlargement; 256 a step of 256, one to one; 128 a step of 512, half size. It
// must be at least 3 for the step to fit 16 bits.
void draw_affine(uint32_t* dst, int32_t scale)
{
    // The background matrix of angle 0 and both scales `scale` about source and screen centre (128, 96): the
    // cosine of angle 0 is 1.0 in 4.12, so pa = pd = (4096 * 256 / scale) >> 4 and pb = pc = 0; the reference
    // point keeps the centre in place.
    const auto step = static_cast<int16_t>(HwDiv32(kCosineZero * kQuadUnitScale, scale) >> kSineToStepShift);
    BootAffineMatrix matrix {};
    matrix.pa = step;
    matrix.pd = step;
    // With a step of 195 dx is 32768 - 24960 = 7808, and screen column 128 then gives 7808 + 24960
    // = 32768, which is source column 128 again.
    matrix.dx = static_cast<int32_t>(
        static_cast<uint32_t>(kScreenCentreX * kQuadUnitScale) - static_cast<uint32_t>(step * kScreenCentreX));
    matrix.dy = static_cast<int32_t>(
        static_cast<uint32_t>(kScreenCentreY * kQuadUnitScale) - static_cast<uint32_t>(step * kScreenCentreY));
    for (int32_t sy = 0; sy < kScreenHeight; ++sy)
        for (int32_t sx = 0; sx < kScreenWidth; ++sx) {
            const int32_t x = matrix.dx + matrix.pa * sx + matrix.pb * sy;
            const int32_t y = matrix.dy + matrix.pc * sx + matrix.pd * sy;
            // The picture does not repeat beyond its edges: at a step of 512 only screen columns
            // 64..191 are covered.
            if (x < 0 || y < 0 || (x >> 8) >= kAffineSize || (y >> 8) >= kAffineSize)
                continue;
            // The shift by 11 drops the 8 fraction bits and divides by the 8 pixels of a tile. An
            // entry is one byte, so the 32 x 32 tiles use the first 1024 bytes of the map.
            const uint32_t tile = boot_quad.affine_map[(x >> 11) + kBootMapTiles * (y >> 11)];
            const uint32_t index
                = boot_quad.affine_tiles[tile * kAffineTileBytes + ((x >> 8) & 7) + 8 * ((y >> 8) & 7)];
            if (index != 0)
                dst[sy * kScreenWidth + sx] = boot_colour(boot_quad.affine_palette, index);
        }
}

// Stage 2 needs both the quad and the picture scene ready. When the upper screen fails, the lower
// one is not drawn, and an unknown stage answers -1.
int port_boot_display_draw(uint32_t stage, uint32_t* upper, uint32_t* lower)
{
    if (upper == nullptr || lower == nullptr)
        return -1;
    switch (stage) {
    case 0: return port_boot_logos_draw(upper, 0) != 0 || port_boot_logos_draw(lower, 1) != 0 ? -1 : 0;
    case 1: return port_boot_picture_draw(upper, 0) != 0 || port_boot_picture_draw(lower, 1) != 0 ? -1 : 0;
    case 2: return port_boot_quad_draw(upper) != 0 || port_boot_picture_draw(lower, 1) != 0 ? -1 : 0;
    default: return -1;
    }
}

// Clears only flags and counters. The loaded art stays in memory, but drawing is refused until a
// begin has loaded it anew.
void port_boot_scenes_reset()
{
    port_boot_logos_close();
    port_boot_picture_close();
    port_boot_quad_close();
}

KEST_MODULE_RESET(Subsystem, port_boot_scenes_reset)
