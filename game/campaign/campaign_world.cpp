// The campaign screen's drawing: the world image and map, the prologue pictures, the upper panel, the notice, the
// launch presentation and its closing wipe.
#include "game/campaign/campaign_world.h"

#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/campaign/campaign_sprites.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/skill_editor.h"
#include "game/campaign/skill_sets.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/bg_affine.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/tiled_bg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWorldScreenW = 256;
constexpr int32_t kWorldScreenH = 192;
constexpr uint32_t kWorldScreenPixels = kWorldScreenW * kWorldScreenH;
constexpr uint32_t kWorldSea = 0xFF7BBDD6u;
constexpr uint32_t kWorldBlack = 0xFF000000u;
constexpr uint32_t kWorldText = 0xFF101010u;
constexpr uint32_t kWorldSkillText = 0xFF162221u;
// The world files: the palette file and the two backgrounds with the offset of their map streams.
constexpr const char* kWorldPaletteFile = "pelmar/res_gmap";
// The palette read ends exactly here: 15112 + 2 x 160 colours = 15432 bytes, so a shorter file
// would be read past its end.
constexpr uint64_t kWorldPaletteFileMin = 15432;
constexpr uint32_t kWorldPaletteAt = 15112;
// The 160 colours go to entries 48..207, which are banks 3..12 of 16 colours each. kWorldBankShift
// adds the same 3 banks to the map entries, so the two constants have to change together.
constexpr uint32_t kWorldPaletteFirst = 48;
constexpr uint32_t kWorldPaletteCount = 160;
constexpr const char* kWorldLowerFile = "pelmar/res_gmap_map2";
constexpr uint32_t kWorldLowerSplit = 19580;
constexpr const char* kWorldUpperFile = "pelmar/res_gmap_map1";
constexpr uint32_t kWorldUpperSplit = 21436;
constexpr uint32_t kWorldTileBytes = 32768;
constexpr uint32_t kWorldBlockEntries = 1024; // one 32 x 32 screen block
constexpr uint32_t kWorldMapEntries = 2048; // 64 x 32
constexpr uint16_t kWorldBankShift = 0x3000;
// The prologue pictures.
constexpr uint32_t kPictureTileBytes = 32768;
constexpr uint32_t kPictureMapEntries = 2048; // 32 x 64; the decoded 32 x 32 fill the top half
// Half of the layer's map: 32 x 32 entries of 2 bytes. The other 1024 entries stay 0.
constexpr uint32_t kPictureMapBytes = 2048;
constexpr uint32_t kPicturePaletteBytes = 512;
constexpr uint32_t kPictureScrollFrames = 500;
// Markers, pop-up and tags.
constexpr int32_t kMarkerMargin = 16;
constexpr uint32_t kMarkerTiles = 8320;
constexpr uint32_t kMarkerBankBytes = 32;
constexpr uint32_t kTagTileBase = 200;
constexpr uint32_t kTagTileBaseRight = 160;
constexpr uint32_t kDigitTileBase = 240;
constexpr uint32_t kCalloutBelow = 136;
constexpr uint32_t kCalloutAbove = 112;
constexpr uint32_t kOldTagBelow = 72;
constexpr uint32_t kOldTagAbove = 32;
// The cloud layer's weight: 5/16 of each channel.
constexpr uint32_t kCloudWeight = 5;
// The upper panel.
constexpr uint32_t kPanelHeading = 0x7D000014u;
constexpr uint32_t kPanelTitle = 0x41000000u;
constexpr uint32_t kFaceBytes = 384;
constexpr uint32_t kFacePaletteBytes = 32;
// The limit of the face art, which is wider than kLastCo, the limit of the COs ranked on the
// panel. An id of 28..32 therefore has a face but no place in the ranking.
constexpr uint32_t kFaceCount = 33;
constexpr uint32_t kLastCo = 27;
constexpr uint32_t kPanelRankIcons = 3;
constexpr int32_t kPanelRankIconX = 24;
constexpr int32_t kPanelRankIconY = 80;
constexpr int32_t kPanelRowStep = 24;
// The widths the panel's CO names and the mission's name are clipped to.
constexpr uint32_t kPanelCoNameWidth = 100;
constexpr uint32_t kPanelMissionNameWidth = 144;
// The notice and the skill window.
constexpr const char* kNoticeTwoMaps = "Two battlefields required.";
constexpr const char* kNoticeSupport = "Battle support unfinished.";
// The control icons: confirm and back.
constexpr uint32_t kIconConfirm = 1;
constexpr uint32_t kIconBack = 0;
// The launch presentation.
constexpr uint32_t kEntryLetters = 8;
constexpr int32_t kEntryLetterX[kEntryLetters] = { 8, 40, 72, 96, 120, 159, 191, 223 };
// The ring: an 8-bit affine picture of 64 x 64 tiles (512 x 512 pixels) whose centre sits on the seam of the two
// screens; it grows from 3/4 size and turns back upright from half a turn by age 120 and fades from age 32.
constexpr uint32_t kEntryRingLast = 120;
constexpr int32_t kEntryRingFadeFrom = 32;
constexpr int32_t kEntryRingSize = 512;
constexpr uint32_t kEntryRingTiles = 64; // tiles a row of the map
constexpr uint32_t kEntryRingTileBytes = 64;
constexpr uint32_t kEntryRingColours = sizeof(entry_ring_palette) / 2;
// The flash band on the lower screen (ages 117..180), its frame cells from tile 64 of the objects at (112 + offset,
// 80), and the zooming cell over them (ages 124..156).
constexpr uint32_t kEntryFlashFirst = 117;
constexpr uint32_t kEntryFlashLast = 180;
constexpr int32_t kEntryFlashStart = 116;
constexpr int32_t kEntryFlashPeak = 124;
constexpr int32_t kEntryFlashX = 184;
constexpr uint32_t kEntryFrameTileBase = 64;
constexpr int32_t kEntryFrameX = 112;
constexpr int32_t kEntryFrameY = 80;
constexpr uint32_t kEntryZoomLast = 156;
// The launch presentation's cell lists: six bytes a cell, shape 3 not drawn, 32-byte 4-bit tiles.
constexpr uint32_t kEntryCellBytes = 6;
constexpr uint32_t kEntryHiddenShape = 3;
constexpr uint64_t kEntryTileBytes = 32;
// Easing kinds.
constexpr int32_t kWorldEaseLinear = 0;
constexpr int32_t kWorldEaseIn = 1;
constexpr int32_t kWorldEaseOut = 4;
// The launch's label and number at y 76.
constexpr int32_t kEntryNumberY = 76;
constexpr uint32_t kEntryDigitFirst = 24;
constexpr uint32_t kEntryDigitStep = 4;
constexpr int32_t kEntryLabelAlone = 75;
constexpr int32_t kEntryDigitAlone = 181;
constexpr int32_t kEntryLabelBeforeTens = 106;
constexpr uint32_t kEntryGlyphs = 65;
constexpr uint32_t kEntryGlyphRecord = 520;
constexpr uint32_t kEntryNameChars = 64;

// One background of a prologue picture, held as decoded copies so that the files can be freed as
// soon as loading ends. The palette is 256 colours of 2 bytes.
struct PictureLayer {
    std::vector<uint8_t> tiles;
    std::array<uint16_t, kPictureMapEntries> map {};
    std::array<uint8_t, kPicturePaletteBytes> palette {};
    uint32_t bpp = 4;
};

// What the drawing keeps between frames. The image is built once and then only read; the layers
// are replaced whenever a prologue phase is loaded, and only the first layer_count of them are
// drawn.
struct WorldState {
    std::vector<uint32_t> image; // 512 x 256 once built
    PictureLayer layers[2];
    uint32_t layer_count = 0;
};

WorldState world;

// Copies the four bytes instead of casting the pointer, because the tables are byte arrays and
// carry no promise of alignment. The offset is in bytes and is not checked here.
uint32_t world_read32(const uint8_t* table, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, table + offset, sizeof(value));
    return value;
}

// A ROM file read whole, freed when it goes.
struct WorldFile {
    // Owned by this object and released with free, so the read_file hook has to hand out memory
    // from malloc. Copying is deleted because two owners would free the same block twice.
    uint8_t* data = nullptr;
    uint64_t size = 0;
    WorldFile() = default;
    WorldFile(const WorldFile&) = delete;
    WorldFile& operator=(const WorldFile&) = delete;
    ~WorldFile() { std::free(data); }
    // Meant for one call per object: a second one would overwrite the pointer to the first block
    // without freeing it.
    bool read(const char* path)
    {
        if (campaign_hooks().read_file(path, &data, &size) != 0) {
            port_diagnostic("Asset read failed: %s", path);
            return false;
        }
        return true;
    }
};

// Unpacks the stream that starts at `offset` into at most `capacity` bytes. True means only that
// the stream decoded; callers that need an exact size compare `written` themselves.
bool world_decode(const WorldFile& file, uint64_t offset, uint8_t* destination, uint64_t capacity, uint64_t* written)
{
    uint64_t consumed = 0;
    *written = 0;
    // The offset is tested first because size - offset is unsigned and would wrap to a huge length
    // for an offset past the end.
    return offset < file.size
        && port_lz77(file.data + offset, file.size - offset, destination, capacity, written, &consumed) == 0;
}

// One background of the world: tiles from the file's start, the map half from `split`, rendered at the scroll.
int world_blob_bg(
    const WorldFile& file, uint32_t split, const uint8_t* palette, uint32_t half, int32_t x, int32_t y, uint32_t* out)
{
    // Room for 1024 tiles of 32 bytes. A shorter stream is accepted, and its real length is what
    // the renderer gets as the tile size.
    std::vector<uint8_t> tiles(kWorldTileBytes);
    uint64_t tile_bytes = 0;
    if (split >= file.size || !world_decode(file, 0, tiles.data(), tiles.size(), &tile_bytes))
        return -1;
    // The file holds one 32 x 32 block of 2048 bytes, and any other decoded size is refused, since
    // a short block would leave part of the map at tile 0.
    std::array<uint16_t, kWorldBlockEntries> block {};
    uint64_t block_bytes = 0;
    if (!world_decode(file, split, reinterpret_cast<uint8_t*>(block.data()), sizeof(block), &block_bytes)
        || block_bytes != sizeof(block))
        return -1;
    std::array<uint16_t, kWorldMapEntries> map {};
    // `half` picks the block of the 64 x 32 map that is filled: 0 the first 1024 entries, 1 the
    // second. The lower background uses 1 and the upper one 0.
    std::copy(block.begin(), block.end(), map.begin() + half * kWorldBlockEntries);
    // Bits 12..15 of an entry are its palette bank, so adding 0x3000 moves bank 0 to bank 3, where
    // the file's colours were placed. The unfilled half is shifted too and becomes tile 0 of bank
    // 3.
    for (uint16_t& entry : map)
        entry = static_cast<uint16_t>(entry + kWorldBankShift);
    return port_text_bg(tiles.data(), tile_bytes, map.data(), sizeof(map), palette, 512, 4, 64, 32, x, y, out);
}

// Renders both backgrounds into one 512 x 256 picture, so that a frame only has to copy a window
// of it. The result is stored at the very end; after a failure the image is still empty and the
// next load tries again.
int world_build()
{
    WorldFile palette_file;
    WorldFile lower;
    WorldFile upper;
    if (!palette_file.read(kWorldPaletteFile) || !lower.read(kWorldLowerFile) || !upper.read(kWorldUpperFile))
        return -1;
    if (palette_file.size < kWorldPaletteFileMin) {
        port_diagnostic("Asset data invalid: %s", kWorldPaletteFile);
        return -1;
    }
    // Entries outside 48..207 stay 0, as the file supplies no colours for them.
    std::array<uint8_t, 512> palette {};
    std::memcpy(palette.data() + 2 * kWorldPaletteFirst, palette_file.data + kWorldPaletteAt, 2 * kWorldPaletteCount);
    std::vector<uint32_t> image(static_cast<size_t>(kCampaignWorldWidth) * kCampaignWorldHeight, kWorldSea);
    std::vector<uint32_t> below(kWorldScreenPixels);
    std::vector<uint32_t> above(kWorldScreenPixels);
    // Four screens of 256 x 192 cover 512 x 256: the lower pair starts at y 64 because 64 + 192 =
    // 256. Rows 64..191 are rendered twice from the same source, so the overlap does not show.
    constexpr int32_t kQuadrants[4][2] = { { 0, 0 }, { 256, 0 }, { 0, 64 }, { 256, 64 } };
    for (const auto& quadrant : kQuadrants) {
        const int32_t qx = quadrant[0];
        const int32_t qy = quadrant[1];
        if (world_blob_bg(lower, kWorldLowerSplit, palette.data(), 1, qx, qy, below.data()) != 0
            || world_blob_bg(upper, kWorldUpperSplit, palette.data(), 0, qx, qy, above.data()) != 0) {
            port_diagnostic("Asset data invalid: %s", kWorldUpperFile);
            return -1;
        }
        for (int32_t row = 0; row < kWorldScreenH; ++row) {
            for (int32_t column = 0; column < kWorldScreenW; ++column) {
                const uint32_t at = static_cast<uint32_t>(row * kWorldScreenW + column);
                // A pixel of 0 is transparent. The upper background wins, then the lower one, then
                // the sea colour, so each pixel of the finished image is filled.
                const uint32_t pixel = above[at] != 0 ? above[at] : below[at] != 0 ? below[at] : kWorldSea;
                image[static_cast<size_t>(qy + row) * kCampaignWorldWidth + static_cast<size_t>(qx + column)] = pixel;
            }
        }
    }
    world.image = std::move(image);
    return 0;
}

// Loads one prologue background into world.layers[index]. The decoded tiles must have exactly
// tile_bytes bytes and the palette file exactly 512. On -1 the layer may be half filled, so the
// caller has to keep layer_count at 0.
int picture_layer(uint32_t index, const char* tiles_path, const char* map_path, const char* palette_path,
    uint32_t tile_bytes, uint32_t palette_keep, uint32_t bpp)
{
    PictureLayer& layer = world.layers[index];
    layer = PictureLayer {};
    layer.bpp = bpp;
    // Full capacity first, as the decoder needs the room; the resize below cuts it to the size the
    // renderer is told.
    layer.tiles.assign(kPictureTileBytes, 0);
    WorldFile tiles;
    WorldFile map;
    WorldFile palette;
    if (!tiles.read(tiles_path) || !map.read(map_path) || !palette.read(palette_path))
        return -1;
    uint64_t written = 0;
    if (!world_decode(tiles, 0, layer.tiles.data(), layer.tiles.size(), &written) || written != tile_bytes) {
        port_diagnostic("Asset data invalid: %s", tiles_path);
        return -1;
    }
    layer.tiles.resize(tile_bytes);
    // Only the first 2048 of the map's 4096 bytes are written. Rows 32..63 keep entry 0, and the
    // scroll of the first prologue picture relies on that lower half.
    if (!world_decode(map, 0, reinterpret_cast<uint8_t*>(layer.map.data()), kPictureMapBytes, &written)
        || written != kPictureMapBytes) {
        port_diagnostic("Asset data invalid: %s", map_path);
        return -1;
    }
    if (palette.size != kPicturePaletteBytes) {
        port_diagnostic("Asset data invalid: %s", palette_path);
        return -1;
    }
    std::memcpy(layer.palette.data(), palette.data, kPicturePaletteBytes);
    // palette_keep acts as a switch: 512 keeps the whole palette, another value clears bytes
    // 448..511. Those are colours 224..255, the last two banks of 16.
    if (palette_keep != kPicturePaletteBytes)
        std::fill(layer.palette.begin() + 448, layer.palette.end(), uint8_t { 0 });
    return 0;
}

uint32_t world_colour(const uint8_t* palette, uint32_t index)
{
    return bgr555_scaled(bgr555_entry(palette, index));
}

// All map markers and faces go through this hook call. `base` is passed on as the first tile of
// the cell list, which lets several pictures share one list.
void world_cells(uint32_t* pixels, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* palette,
    const uint8_t* cells, uint64_t cell_bytes, uint32_t base, int32_t x, int32_t y, int32_t scale)
{
    campaign_hooks().campaign_cells(pixels, tiles, tile_bytes, palette, cells, cell_bytes, base, x, y, scale, 0);
}

// Each bank is 32 bytes, 16 colours, so bank 1 starts at byte 32 of the marker palette. The flags,
// tags and digits use bank 0 and the callout bank 1.
void marker_cells(uint32_t* pixels, const uint8_t* cells, uint64_t cell_bytes, uint32_t base, uint32_t bank, int32_t x,
    int32_t y, int32_t scale)
{
    world_cells(pixels, campaign_marker_tiles, kMarkerTiles, campaign_marker_palette + bank * kMarkerBankBytes, cells,
        cell_bytes, base, x, y, scale);
}

void world_text(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour)
{
    campaign_hooks().port_ui_text(pixels, x, y, text != nullptr ? text : "", colour);
}

// Turns a text id without a text into an empty string, so callers such as entry_name can take its
// length without a test.
const char* world_ui_text(uint32_t id)
{
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

// Draws two digits 8 pixels apart, with a leading zero. A digit takes two tiles from 240 on: 7
// starts at tile 254. Hundreds are dropped, so 128 would show as 28.
void world_digits(uint32_t* pixels, uint32_t number, int32_t x, int32_t y)
{
    const uint32_t digits[2] = { number / 10 % 10, number % 10 };
    for (uint32_t i = 0; i < 2; ++i)
        marker_cells(pixels, campaign_digit_cells, sizeof(campaign_digit_cells), kDigitTileBase + 2 * digits[i], 0,
            x + 8 * static_cast<int32_t>(i), y, 256);
}

// The selected mission's pop-up: the callout growing and shrinking, then the tag sliding in.
void world_pop_up(uint32_t* pixels, const CampaignScreenState& state, uint32_t mission)
{
    int32_t mx = 0;
    int32_t my = 0;
    campaign_marker(mission, &mx, &my);
    const int32_t x = mx - state.x;
    const int32_t y = my - state.y;
    // The signed copy matters: the steps below subtract from the age, and at age 0 an unsigned a -
    // 1 would wrap.
    const auto a = static_cast<int32_t>(state.map_age);
    if (a <= 95) {
        // The step rises from 0 to 16 over ages 1..17, holds 16 up to 78 and falls back to 0 at
        // 95. At 79 the last branch gives 95 - 79 = 16, so the shrinking starts without a jump.
        const int32_t t = a <= 17 ? std::max(a - 1, 0) : a <= 78 ? 16 : 95 - a;
        const int32_t s = Math_Ease(kWorldEaseLinear, 2, 256, t, 16);
        // Moves the small callout towards the marker so that it seems to grow out of it. At scale
        // 2, d is 254 / 16 = 15 and the callout below sits at y + 1; at scale 256, d is 0 and it
        // rests at y + 16.
        const int32_t d = (256 - s) / 16;
        // Within the top 32 rows the callout, placed 32 pixels higher, would leave the screen, so
        // it goes below the marker.
        if (y <= 31)
            marker_cells(pixels, campaign_callout_cells, sizeof(campaign_callout_cells), kCalloutBelow, 1, x - 16,
                y + 16 - d, s);
        else
            marker_cells(pixels, campaign_callout_cells, sizeof(campaign_callout_cells), kCalloutAbove, 1, x - 16,
                y - 32 + d, s);
        return;
    }
    // The marker's screen x once the map is centred on it, not its x at the current scroll. The
    // tag's side thus depends on the mission alone and cannot flip while the map moves.
    const int32_t c = mx - CampaignMap_CenterScrollX(mx);
    int32_t slide = 0;
    // The offset shrinks from 256 to 0 over ages 95..111. A tag on the marker's right comes in
    // from the right edge, one on its left from the left edge.
    if (a <= 111)
        slide = Math_Ease(kWorldEaseOut, 256, 0, a - 95, 16) * (c < 121 ? 1 : -1);
    const uint32_t number = campaign_display_number(mission);
    // Both sides keep the number at the same place in the tag, 56 pixels in and 8 down: x - 80 +
    // 56 = x - 24 on the left, x + 16 + 56 = x + 72 on the right. Moving a tag means moving its
    // digits too.
    if (c > 120) {
        marker_cells(
            pixels, campaign_tag_cells, sizeof(campaign_tag_cells), kTagTileBase, 0, x - 80 + slide, y - 8, 256);
        world_digits(pixels, number, x - 24 + slide, y);
    } else {
        marker_cells(
            pixels, campaign_tag_cells, sizeof(campaign_tag_cells), kTagTileBaseRight, 0, x + 16 + slide, y - 8, 256);
        world_digits(pixels, number, x + 72 + slide, y);
    }
}

// The finished mission's tag during the crossing's second stage.
void world_old_tag(uint32_t* pixels, const CampaignScreenState& state)
{
    int32_t mx = 0;
    int32_t my = 0;
    campaign_marker(state.cross_from, &mx, &my);
    const int32_t x = mx - state.x;
    const int32_t y = my - state.y;
    const auto g = static_cast<int32_t>(state.return_age);
    // Grows over ages 2..18, stays full up to 139 and shrinks from 140 (step 16) to 156 (step 0).
    // Ages before 2 or after 156 give a negative step, which the max below turns into 0, the
    // smallest scale.
    const int32_t u = g <= 18 ? std::min(g - 2, 16) : g <= 139 ? 16 : std::min(156 - g, 16);
    const int32_t scale = Math_Ease(kWorldEaseLinear, 2, 256, std::max(u, 0), 16);
    // The same rule as for the callout: below the marker in the top 32 rows, else above, with the
    // small tag pulled up to 15 pixels towards the marker.
    if (y <= 31)
        marker_cells(pixels, campaign_tag_cells, sizeof(campaign_tag_cells), kOldTagBelow, 0, x - 32,
            y + 16 - (256 - scale) / 16, scale);
    else
        marker_cells(pixels, campaign_tag_cells, sizeof(campaign_tag_cells), kOldTagAbove, 0, x - 32,
            y - 32 + (256 - scale) / 16, scale);
}

// Adds the cloud layer to what is already drawn, so the order in world_map_draw decides what lies
// beneath the clouds. Returns -1 with the pixels untouched if the layer cannot be rendered.
int world_clouds(uint32_t* pixels, const CampaignScreenState& state)
{
    std::vector<uint32_t> clouds(kWorldScreenPixels);
    // The clouds follow the map's scroll and also drift one pixel every 4 frames. The mask keeps
    // the value in 0..255, also when the drift makes the difference negative.
    const int32_t scroll = (state.x - static_cast<int32_t>(state.world_age / 4)) & 255;
    if (port_text_bg(campaign_cloud_tiles, sizeof(campaign_cloud_tiles), campaign_cloud_map, sizeof(campaign_cloud_map),
            campaign_cloud_palette, sizeof(campaign_cloud_palette), 4, 64, 32, scroll, 0, clouds.data())
        != 0)
        return -1;
    for (uint32_t i = 0; i < kWorldScreenPixels; ++i) {
        const uint32_t cloud = clouds[i];
        if (cloud == 0)
            continue;
        uint32_t out = 0xFF000000u;
        for (uint32_t shift = 0; shift < 24; shift += 8) {
            // The cloud brightens the pixel and does not replace it: a cloud channel of 160 adds
            // 160 x 5 / 16 = 50. A channel at 240 would reach 290 and is capped at 255, as it
            // would otherwise spill into the next channel.
            const uint32_t sum = (pixels[i] >> shift & 255u) + (cloud >> shift & 255u) * kCloudWeight / 16;
            out |= std::min(sum, 255u) << shift;
        }
        pixels[i] = out;
    }
    return 0;
}

// Draws from back to front: map window, flags, effects layer 0, clouds, effects layer 1, then the
// old tag or the pop-up. It needs the image from campaign_world_load and returns -1 without it.
int world_map_draw(uint32_t* pixels)
{
    const CampaignScreenState& state = campaign_screen();
    const CampaignPickerState& pick = campaign_picker();
    if (world.image.empty())
        return -1;
    for (int32_t row = 0; row < kWorldScreenH; ++row) {
        // Each row is clamped on its own, so a scroll past the bottom repeats the last row of the
        // image. The column is clamped as a block, because the copy takes 256 pixels at once and
        // must not run into the next row.
        const int32_t wy = std::clamp(state.y + row, 0, kCampaignWorldHeight - 1);
        const int32_t wx = std::clamp(state.x, 0, kCampaignWorldWidth - kWorldScreenW);
        std::memcpy(pixels + row * kWorldScreenW,
            world.image.data() + static_cast<size_t>(wy) * kCampaignWorldWidth + static_cast<size_t>(wx),
            sizeof(uint32_t) * kWorldScreenW);
    }
    const bool crossing = state.return_stage >= 1 && state.return_stage <= 7;
    for (uint32_t mission = 0; mission <= 28; ++mission) {
        int32_t mx = 0;
        int32_t my = 0;
        campaign_marker(mission, &mx, &my);
        const int32_t x = mx - state.x;
        const int32_t y = my - state.y;
        // Skips markers wholly off the screen. The margin of 16 keeps those that are partly past
        // the left or top edge.
        if (x < -kMarkerMargin || x > 255 || y < -kMarkerMargin || y > 191)
            continue;
        // A cleared mission's flag uses tiles 16, 20, 24 and 28 and changes every 8 frames:
        // world_age 24 gives frame 3, tile 28.
        if (mission < 32 && (state.done_mask >> mission & 1u) != 0)
            marker_cells(pixels, campaign_flag_cells, sizeof(campaign_flag_cells), 16 + 4 * ((state.world_age / 8) % 4),
                0, x, y, 256);
        // Missions 25..27 wave the second flag while the hook reports them unlocked, even when
        // they are not selected. The range is tested first, so the hook is asked for these three
        // only.
        const bool open_lab = mission >= 25 && mission < 28 && campaign_hooks().port_campaign_lab_unlocked(mission);
        // This flag uses tiles 0, 4, 8 and 12, changes every 4 frames and is drawn over a cleared
        // flag at the same place. The selected mission loses it during stages 1..7 of the
        // crossing.
        if ((mission == pick.mission && !crossing) || open_lab)
            marker_cells(pixels, campaign_flag_cells, sizeof(campaign_flag_cells), 4 * ((state.world_age / 4) % 4), 0,
                x, y, 256);
    }
    campaign_world_fx_draw(pixels, 0);
    if (world_clouds(pixels, state) != 0)
        return -1;
    campaign_world_fx_draw(pixels, 1);
    if (state.return_stage == 2)
        world_old_tag(pixels, state);
    // The pop-up waits until the scroll has ended and no crossing runs, so it never shares a frame
    // with the old tag, which needs stage 2.
    if (state.scroll_frame >= kCampaignScrollFrames && state.return_stage == 0)
        world_pop_up(pixels, state, pick.mission);
    return 0;
}

void world_icon(uint32_t* pixels, uint32_t which, int32_t y)
{
    campaign_hooks().port_front_control_icon(pixels, which, 224, y);
}

// The icons appear only in the world phase after the marker has settled; the briefing and the
// terms put the dialogue window over the same map instead. A portrait that cannot be drawn fails
// the whole screen.
int world_lower(uint32_t* pixels)
{
    const CampaignScreenState& state = campaign_screen();
    const CampaignPickerState& pick = campaign_picker();
    if (world_map_draw(pixels) != 0)
        return -1;
    if (pick.phase == kCampaignPhaseWorld && state.return_stage == 0 && state.map_age >= kCampaignMarkerSettled) {
        world_icon(pixels, kIconConfirm, 128);
        world_icon(pixels, kIconBack, 160);
    }
    if (pick.phase == kCampaignPhaseBriefing || pick.phase == kCampaignPhaseTerms) {
        if (campaign_dialogue(pixels) != 0)
            return -1;
    }
    if (pick.phase == kCampaignPhaseTerms) {
        // The window stands for the skill editor that X and a tap on it open: it shows for that CO only.
        const uint32_t co = campaign_terms_co();
        if (co != 0 && co <= kLastCo && port_campaign_skill_rank(co) > 0) {
            campaign_hooks().selector_window(pixels, 152, 112, 8, 3);
            world_text(pixels, 160, 117, "C Skill", kWorldSkillText);
        }
    }
    return 0;
}

// Tiles and palettes are indexed by the id itself, so CO 1 starts at byte 384 of the faces and
// byte 32 of the palettes. Id 0 stands for no CO here, and it and ids from 33 on draw nothing.
void world_face(uint32_t* pixels, uint32_t co, int32_t x, int32_t y)
{
    if (co == 0 || co >= kFaceCount)
        return;
    world_cells(pixels, campaign_small_faces + co * kFaceBytes, kFaceBytes,
        campaign_face_palettes + co * kFacePaletteBytes, campaign_small_cells, sizeof(campaign_small_cells), 0, x, y,
        256);
}

// Shows the ranking of the COs above the selected mission's line. It is redrawn in full on each
// call, with the counts read from the save records each time.
int world_panel(uint32_t* pixels)
{
    CampaignHooks& hooks = campaign_hooks();
    const CampaignPickerState& pick = campaign_picker();
    if (hooks.map_background(pixels, 1) != 0)
        return -1;
    hooks.mode_heading(pixels, kPanelHeading);
    std::vector<uint32_t> panel(kWorldScreenPixels);
    if (port_text_bg(campaign_panel_tiles, sizeof(campaign_panel_tiles), campaign_panel_map, sizeof(campaign_panel_map),
            campaign_panel_palette, sizeof(campaign_panel_palette), 4, 32, 32, 0, 0, panel.data())
        != 0)
        return -1;
    // The panel is rendered apart and copied over, so its transparent pixels leave the background
    // and the heading visible.
    for (uint32_t i = 0; i < kWorldScreenPixels; ++i)
        if (panel[i] != 0)
            pixels[i] = panel[i];
    world_text(pixels, 104, 56, world_ui_text(kPanelTitle), kWorldText);
    // The three rank icons, their blink colour stepping every 4 frames of the marker's age.
    for (uint32_t row = 0; row < kPanelRankIcons; ++row)
        campaign_rank_icon(pixels, row, kPanelRankIconX, kPanelRankIconY + kPanelRowStep * static_cast<int32_t>(row),
            campaign_rank_blink, campaign_screen().map_age / 4);
    // The three COs with the most cleared missions, in the order of the field art's CO list; a later CO takes a
    // place only with a strictly larger count. An id outside 1..27 in the list is passed over.
    uint32_t places[3] = {};
    // Starting at 0 with a strict comparison keeps COs without a cleared mission out, so an empty
    // place still has id 0 and is skipped when drawing.
    uint32_t counts[3] = {};
    for (const uint8_t listed : art_data_021687c4_u8) {
        const uint32_t co = listed;
        if (co == 0 || co > kLastCo)
            continue;
        const uint32_t count = save_records_state.data_02290118[kCampaignProfileCounters + co];
        for (uint32_t k = 0; k < 3; ++k) {
            if (count > counts[k]) {
                // Shifts from the last place upwards so that no entry is overwritten before it is
                // copied. Counts 5, 9, 5 give 5, then 9 5, then 9 5 5, with the later 5 behind the
                // earlier one.
                for (uint32_t j = 2; j > k; --j) {
                    places[j] = places[j - 1];
                    counts[j] = counts[j - 1];
                }
                places[k] = co;
                counts[k] = count;
                break;
            }
        }
    }
    for (uint32_t k = 0; k < 3; ++k) {
        if (places[k] == 0)
            continue;
        const int32_t y = 80 + 24 * static_cast<int32_t>(k);
        world_face(pixels, places[k], 64, y);
        campaign_hooks().clipped_name(
            pixels, 88, y, kPanelCoNameWidth, world_ui_text(co_tables.gCoTable[places[k]].name_text), kWorldText);
        // Twelve bytes hold the largest 32-bit number, ten digits and the terminator.
        char number[12];
        std::snprintf(number, sizeof(number), "%u", counts[k]);
        world_text(pixels, 196, y, number, kWorldText);
    }
    const uint32_t mission = pick.mission;
    char line[12];
    std::snprintf(line, sizeof(line), "%02u", campaign_display_number(mission));
    world_text(pixels, 16, 168, line, kWorldText);
    // The mission table is read for missions 0..27 only; mission 28 shows just its number. A row
    // is 20 bytes, with the name's text id at 0 and the CO of the face at 4.
    if (mission < 28) {
        campaign_hooks().clipped_name(pixels, 32, 168, kPanelMissionNameWidth,
            world_ui_text(world_read32(campaign_front_missions, mission * 20)), kWorldText);
        world_face(pixels, world_read32(campaign_front_missions, mission * 20 + 4), 208, 168);
    }
    return 0;
}

int world_notice(uint32_t* pixels)
{
    CampaignHooks& hooks = campaign_hooks();
    if (hooks.map_background(pixels, 0) != 0)
        return -1;
    hooks.selector_window(pixels, 8, 48, 30, 10);
    world_text(pixels, 16, 64, kNoticeTwoMaps, kWorldText);
    world_text(pixels, 16, 88, kNoticeSupport, kWorldText);
    world_icon(pixels, kIconBack, 160);
    return 0;
}

// Draws the text revealed so far, so the phase's text has to be laid out with the text engine
// beforehand.
int world_prologue_lower(uint32_t* pixels)
{
    std::fill(pixels, pixels + kWorldScreenPixels, kWorldBlack);
    campaign_draw_text(pixels, 32, 0xFFFFFFFFu);
    world_text(pixels, 176, 175, "Z Next", 0xFFFFFFFFu);
    return 0;
}

// Draws the layers loaded by campaign_world_prologue_load; with none loaded the screen is plain
// black.
int world_prologue_upper(uint32_t* pixels, uint32_t phase)
{
    std::fill(pixels, pixels + kWorldScreenPixels, 0u);
    std::vector<uint32_t> layer_pixels(kWorldScreenPixels);
    // The scroll follows the age of the text page and stops after 500 frames. Turning to another
    // page sets the age to 0 and starts the scroll again.
    const uint32_t age = std::min(port_campaign_text().age, kPictureScrollFrames);
    // Counts down so that layer 0 is drawn last and lies on top. Testing before the decrement
    // keeps the unsigned index from wrapping when there are no layers.
    for (uint32_t index = world.layer_count; index-- > 0;) {
        const PictureLayer& layer = world.layers[index];
        int32_t y = 0;
        // Only phase 0 scrolls, by 0..192 pixels. Layer 1 starts in the empty half of its 512-row
        // map and wraps round to its picture, so it joins the bottom of layer 0. At age 250 the
        // scroll is 96: layer 0 ends at screen row 160 and layer 1 begins there.
        if (phase == 0)
            y = (index > 0 ? 256 : 0) + static_cast<int32_t>(age * 192 / kPictureScrollFrames);
        if (port_text_bg(layer.tiles.data(), layer.tiles.size(), layer.map.data(), sizeof(layer.map),
                layer.palette.data(), layer.palette.size(), layer.bpp, 32, 64, 0, y, layer_pixels.data())
            != 0)
            return -1;
        for (uint32_t i = 0; i < kWorldScreenPixels; ++i)
            if (layer_pixels[i] != 0)
                pixels[i] = layer_pixels[i];
    }
    for (uint32_t i = 0; i < kWorldScreenPixels; ++i)
        if (pixels[i] == 0)
            pixels[i] = kWorldBlack;
    return 0;
}

// Fills the whole screen, so it has to run before the ring, letters and label. The upper screen
// uses the first set of wall art, the lower screen the second.
int entry_walls(uint32_t* pixels, int upper, uint32_t age)
{
    const uint8_t* tiles1 = upper != 0 ? entry_wall1_tiles1 : entry_wall2_tiles1;
    const uint8_t* tiles2 = upper != 0 ? entry_wall1_tiles2 : entry_wall2_tiles2;
    const uint8_t* map1 = upper != 0 ? entry_wall1_map1 : entry_wall2_map1;
    const uint8_t* map2 = upper != 0 ? entry_wall1_map2 : entry_wall2_map2;
    const uint8_t* palette = upper != 0 ? entry_wall1_palette : entry_wall2_palette;
    // Moves one pixel every 4 frames and wraps at 512, the width of 64 tiles: 136 at age 0, 0 at
    // age 544, then 511.
    const int32_t scroll = (136 - static_cast<int32_t>(age / 4)) & 511;
    std::vector<uint32_t> layer(kWorldScreenPixels);
    std::fill(pixels, pixels + kWorldScreenPixels, world_colour(palette, 0));
    const uint8_t* layer_tiles[2] = { tiles2, tiles1 };
    const uint8_t* layer_maps[2] = { map2, map1 };
    // Taken from the arrays, since sizeof of the chosen pointers would give a pointer's size. The
    // first set's sizes serve both screens, so the two sets have to match in size.
    const uint64_t tile_sizes[2] = { sizeof(entry_wall1_tiles2), sizeof(entry_wall1_tiles1) };
    for (uint32_t i = 0; i < 2; ++i) {
        if (port_text_bg(layer_tiles[i], tile_sizes[i], layer_maps[i], sizeof(entry_wall1_map1), palette, 512, 4, 64,
                32, scroll, 0, layer.data())
            != 0)
            return -1;
        for (uint32_t p = 0; p < kWorldScreenPixels; ++p)
            if (layer[p] != 0)
                pixels[p] = layer[p];
    }
    return 0;
}

// Draws a cell list of the launch presentation: handheld object attributes (y as signed 8 bits and the shape; x as
// signed 9 bits, the flips and the size; the tile number added to `tile_base`), 4-bit tiles laid out one-dimensionally
// with width / 8 tiles a row, colour 0 transparent. The rows are scaled by scale / 256 about the cell's middle row
// (a destination row samples source row (j - h / 2) x 256 / scale + h / 2, rows outside the cell skipped); columns
// are not scaled. 0, or -1 after the task fault "campaign title sprite outside OBJ" when a cell would read past the
// tiles (that cell and the ones after it are not drawn).
int entry_cells(uint32_t* pixels, const uint8_t* tiles, uint64_t tile_bytes, const uint8_t* palette,
    const uint8_t* cells, uint64_t cell_bytes, uint32_t tile_base, int32_t x, int32_t y, int32_t scale)
{
    // Scale 0 would divide by zero in the row mapping, and a list shorter than 2 bytes has no cell
    // count.
    if (scale <= 0 || cell_bytes < 2)
        return 0;
    const uint32_t count = static_cast<uint32_t>(cells[0] | cells[1] << 8);
    // The stored count is not enough: the loop also stops at the last cell that lies whole within
    // cell_bytes.
    for (uint32_t k = 0; k < count && 2 + kEntryCellBytes * (k + 1) <= cell_bytes; ++k) {
        const uint8_t* entry = cells + 2 + kEntryCellBytes * k;
        const auto first = static_cast<uint32_t>(entry[0] | entry[1] << 8);
        const auto second = static_cast<uint32_t>(entry[2] | entry[3] << 8);
        const auto third = static_cast<uint32_t>(entry[4] | entry[5] << 8);
        const uint32_t shape = first >> 14;
        if (shape == kEntryHiddenShape)
            continue;
        const int32_t width = kSpriteSizes[shape][second >> 14][0];
        const int32_t height = kSpriteSizes[shape][second >> 14][1];
        const uint64_t first_tile = static_cast<uint64_t>(third & 0x3FFu) + tile_base;
        // Checks the whole cell before drawing any of it. A 32 x 32 cell at tile 100 uses 16 tiles
        // and needs (100 + 16) x 32 = 3712 bytes.
        if ((first_tile + static_cast<uint64_t>(width / 8 * (height / 8))) * kEntryTileBytes > tile_bytes) {
            port_task_fault("campaign title sprite outside OBJ");
            return -1;
        }
        // The offsets are signed fields: a y byte of 0xF0 means -16, and an x field of 0x1F0 = 496
        // becomes 496 - 512 = -16.
        const int32_t top = y + static_cast<int8_t>(first & 0xFFu);
        const int32_t left = x
            + ((second & 0x1FFu) >= 256 ? static_cast<int32_t>(second & 0x1FFu) - 512
                                        : static_cast<int32_t>(second & 0x1FFu));
        const bool flip_x = (second & 0x1000u) != 0;
        const bool flip_y = (second & 0x2000u) != 0;
        for (int32_t j = 0; j < height; ++j) {
            // Maps from the screen back to the cell, so no gaps appear. With height 32 and scale
            // 128, row 8 reads source row 0 and row 23 reads 30, while rows 0..7 and 24..31 fall
            // outside: the cell is squeezed to its middle 16 rows.
            int32_t source_row = (j - height / 2) * 256 / scale + height / 2;
            if (source_row < 0 || source_row >= height || top + j < 0 || top + j >= kWorldScreenH)
                continue;
            // The flip comes after the scaling and range test, so a flipped cell covers the same
            // screen rows.
            if (flip_y)
                source_row = height - 1 - source_row;
            for (int32_t column = 0; column < width; ++column) {
                if (left + column < 0 || left + column >= kWorldScreenW)
                    continue;
                const int32_t source_column = flip_x ? width - 1 - column : column;
                const uint64_t tile
                    = first_tile + static_cast<uint64_t>(source_row / 8 * (width / 8) + source_column / 8);
                // A tile row is 4 bytes with two pixels in each, so the column picks the byte by
                // column / 2 and nibble_pixel picks the half by the column.
                const uint8_t byte
                    = tiles[tile * kEntryTileBytes + static_cast<uint64_t>(source_row % 8 * 4 + source_column % 8 / 2)];
                const uint32_t index = nibble_pixel(byte, source_column);
                if (index != 0)
                    pixels[(top + j) * kWorldScreenW + left + column] = world_colour(palette, index);
            }
        }
    }
    return 0;
}

// Opens the letters one after the other, each from a thin line to full height over 20 frames. All
// share one cell list and differ by 32 tiles in the base.
void entry_letters(uint32_t* pixels, uint32_t age)
{
    for (uint32_t k = 0; k < kEntryLetters; ++k) {
        // Letter 0 starts at age 32 and letter 7 at 60, so the row is complete at age 80. Starts
        // only increase, so the first letter not yet due ends the loop.
        const auto start = static_cast<int32_t>(32 + 4 * k);
        if (static_cast<int32_t>(age) < start)
            return;
        const int32_t scale = Math_Ease(kWorldEaseLinear, 2, 256, std::min(static_cast<int32_t>(age) - start, 20), 20);
        if (entry_cells(pixels, entry_sub_obj, sizeof(entry_sub_obj), entry_obj_palette, entry_letter_cells,
                sizeof(entry_letter_cells), 32 * k, kEntryLetterX[k], 64, scale)
            != 0)
            return;
    }
}

// A glyph of the launch name: the record of the character, or the end record.
const uint8_t* entry_glyph(uint8_t character)
{
    // A record is 520 bytes: the character code, the width, then 512 bytes of tiles for 32 x 32
    // pixels. Code 0 ends the search, and the last record serves when nothing matches, so the
    // result is never null.
    for (uint32_t i = 0; i < kEntryGlyphs; ++i) {
        const uint8_t* record = entry_glyphs + i * kEntryGlyphRecord;
        const uint32_t code = world_read32(record, 0);
        if (code == 0 || code == character)
            return record;
    }
    return entry_glyphs + (kEntryGlyphs - 1) * kEntryGlyphRecord;
}

// Scales rows about row 16 as entry_cells does: at scale 2 just row 16 is left, a single line. The
// scale must not be 0. Pixels off the screen are dropped one by one, so a name that is too wide is
// cut at the edges.
void entry_glyph_draw(uint32_t* pixels, const uint8_t* record, int32_t x, int32_t y, int32_t scale)
{
    const uint8_t* tiles = record + 8;
    const int32_t centre = 16;
    for (int32_t j = 0; j < 32; ++j) {
        const int32_t source_row = (j - centre) * 256 / scale + 16;
        if (source_row < 0 || source_row >= 32 || y + j < 0 || y + j >= kWorldScreenH)
            continue;
        for (int32_t column = 0; column < 32; ++column) {
            const int32_t sx = x + column;
            if (sx < 0 || sx >= kWorldScreenW)
                continue;
            // The glyph has four tiles a row: pixel column 20 of row 9 lies in tile 1 x 4 + 2 = 6.
            const int32_t tile = (source_row / 8) * 4 + column / 8;
            const uint32_t index = cell4_pixel(tiles + tile * 32, column % 8, source_row % 8);
            if (index != 0)
                pixels[(y + j) * kWorldScreenW + sx] = world_colour(entry_font_palette, index);
        }
    }
}

void entry_name(uint32_t* pixels, uint32_t mission, int32_t scale)
{
    if (mission >= 28)
        return;
    const char* name = world_ui_text(world_read32(campaign_front_missions, mission * 20));
    // The same capped length is used for measuring and drawing, so a text cut at 64 characters is
    // still centred.
    const size_t length = std::min<size_t>(std::strlen(name), kEntryNameChars);
    int32_t total = 0;
    for (size_t i = 0; i < length; ++i)
        total += static_cast<int32_t>(world_read32(entry_glyph(static_cast<uint8_t>(name[i])), 4));
    int32_t x = (256 - total) / 2;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t* record = entry_glyph(static_cast<uint8_t>(name[i]));
        const auto width = static_cast<int32_t>(world_read32(record, 4));
        // The glyph's cell is 32 pixels wide whatever its advance, so it is centred on the
        // advance: a width of 20 draws it 6 pixels left of x. Neighbouring cells overlap, which is
        // harmless as colour 0 is not drawn.
        entry_glyph_draw(pixels, record, x - (32 - width) / 2, 96, scale);
        x += width;
    }
}

// Starts at age 120, when the ring has faded out. Label, digits and name share one scale and open
// together, reaching full height at age 136.
void entry_label(uint32_t* pixels, uint32_t age, uint32_t mission)
{
    if (age < 120)
        return;
    const int32_t scale = Math_Ease(kWorldEaseLinear, 2, 256, std::min(static_cast<int32_t>(age) - 120, 16), 16);
    // The label and the number placed by the digits' widths, as the recap places its ordinal: one digit at x 181
    // with the label at 75; two with the tens at I and the units at H, (I, H) = (178, 185) after a narrow 1,
    // (174, 189) after a wide 4, else (175, 188), the label at I - 106. Digit d is cell 4 d + 24 of the objects.
    const uint32_t number = campaign_display_number(mission) % 100;
    const auto digit = [&](uint32_t d, int32_t x) {
        entry_cells(pixels, entry_obj, sizeof(entry_obj), entry_obj_palette, entry_digit_cells,
            sizeof(entry_digit_cells), kEntryDigitFirst + kEntryDigitStep * d, x, kEntryNumberY, scale);
    };
    int32_t label_x = kEntryLabelAlone;
    if (number < 10) {
        digit(number, kEntryDigitAlone);
    } else {
        const uint32_t tens = number / 10;
        // For mission number 14 the tens go to x 178, the units to 185 and the label to 178 - 106
        // = 72. The digits use tiles 4 x 1 + 24 = 28 and 4 x 4 + 24 = 40.
        const int32_t tens_x = tens == 1 ? 178 : tens == 4 ? 174 : 175;
        const int32_t units_x = tens == 1 ? 185 : tens == 4 ? 189 : 188;
        label_x = tens_x - kEntryLabelBeforeTens;
        digit(tens, tens_x);
        digit(number % 10, units_x);
    }
    entry_cells(pixels, entry_obj, sizeof(entry_obj), entry_obj_palette, entry_label_cells, sizeof(entry_label_cells),
        0, label_x, kEntryNumberY, scale);
    entry_name(pixels, mission, scale);
}

// Grows two black rectangles, one from the top left corner and one from the bottom right. At width
// 128 and height 96 they cover two opposite quarters of the screen.
void entry_wipe(uint32_t* pixels, uint32_t wipe)
{
    // The full black is set here because the rectangles alone stop at 255 columns and would leave
    // a strip open on each side.
    if (wipe >= kCampaignWipeEnd) {
        std::fill(pixels, pixels + kWorldScreenPixels, kWorldBlack);
        return;
    }
    const auto v = static_cast<int32_t>(wipe);
    int32_t w = Math_Ease(kWorldEaseOut, 0, 256, v, 352);
    if (w >= 256)
        w = 255;
    const int32_t h = std::clamp(Math_Ease(kWorldEaseOut, 0, 192, v, 352), 0, kWorldScreenH);
    w = std::clamp(w, 0, kWorldScreenW);
    for (int32_t row = 0; row < h; ++row)
        std::fill(pixels + row * kWorldScreenW, pixels + row * kWorldScreenW + w, kWorldBlack);
    for (int32_t row = kWorldScreenH - h; row < kWorldScreenH; ++row)
        std::fill(pixels + row * kWorldScreenW + (kWorldScreenW - w), pixels + (row + 1) * kWorldScreenW, kWorldBlack);
}

// Adds `weight` / 16 of each channel of `colour` to a pixel, each channel capped at 255.
uint32_t entry_add(uint32_t pixel, uint32_t colour, uint32_t weight)
{
    uint32_t out = 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        // Weight 16 adds the whole colour and weight 8 half of it: a channel of 200 then adds 100.
        // The multiplication comes before the division to keep the fraction.
        const uint32_t sum = (pixel >> shift & 0xFFu) + weight * (colour >> shift & 0xFFu) / 16;
        out |= std::min(sum, 255u) << shift;
    }
    return out;
}

// The ring over both screens (ages 0..120): point (256, 256) of the picture at (128, 192) of the upper screen and
// (128, 0) of the lower one, so that one ring straddles the two. Outside its 512 x 512 pixels the picture is empty.
void entry_ring(uint32_t* pixels, int upper, uint32_t age)
{
    if (age > kEntryRingLast)
        return;
    const auto g = static_cast<int32_t>(age);
    const int32_t last = static_cast<int32_t>(kEntryRingLast);
    // Full strength up to age 31, then 16 down to 0 over the 88 frames from 32 to 120.
    const int32_t weight = g < kEntryRingFadeFrom
        ? 16
        : Math_Ease(kWorldEaseOut, 16, 0, g - kEntryRingFadeFrom, last - kEntryRingFadeFrom);
    if (weight <= 0)
        return;
    const auto size = static_cast<int16_t>(Math_Ease(kWorldEaseOut, 192, 256, g, last));
    // The angle is a byte with 256 steps to a turn: 384 & 255 = 128 is half a turn, and 256 & 255
    // = 0 is upright.
    const auto turn = static_cast<uint8_t>(Math_Ease(kWorldEaseOut, 384, 256, g, last) & 255);
    const BgAffineParams params { 256, 256, 128, static_cast<int16_t>(upper != 0 ? kWorldScreenH : 0), size, size,
        turn };
    BgAffineMatrix matrix {};
    BgAffine_FromParams(&params, &matrix);
    for (int32_t y = 0; y < kWorldScreenH; ++y)
        for (int32_t x = 0; x < kWorldScreenW; ++x) {
            // Picture coordinates with 8 fraction bits, worked out afresh for each pixel. The
            // 64-bit products keep the sums from overflowing.
            const int64_t sx = matrix.dx + int64_t { matrix.pa } * x + int64_t { matrix.pb } * y;
            const int64_t sy = matrix.dy + int64_t { matrix.pc } * x + int64_t { matrix.pd } * y;
            // The sign is tested before the shift, so a point just left of or above the picture is
            // rejected too.
            if (sx < 0 || sy < 0 || (sx >> 8) >= kEntryRingSize || (sy >> 8) >= kEntryRingSize)
                continue;
            const auto px = static_cast<uint32_t>(sx >> 8);
            const auto py = static_cast<uint32_t>(sy >> 8);
            // Picture point (300, 20) is in tile column 37 of row 2, map entry 37 + 64 x 2 = 165,
            // and is pixel 4 + 8 x 4 = 36 of that tile.
            const uint32_t tile = entry_ring_map[px / 8 + kEntryRingTiles * (py / 8)];
            const uint32_t index = entry_ring_tiles[tile * kEntryRingTileBytes + (px & 7) + 8 * (py & 7)];
            // Fixed: the ring's palette holds 16 colours; a pixel of a higher colour is left out rather than read
            // past the palette.
            if (index == 0 || index >= kEntryRingColours)
                continue;
            uint32_t& pixel = pixels[y * kWorldScreenW + x];
            pixel = entry_add(pixel, world_colour(entry_ring_palette, index), static_cast<uint32_t>(weight));
        }
}

// The lower screen's flash band (ages 117..180): it slides from x 184 to -184 and is added with a weight that rises
// over 8 frames and falls over 56; its frame cells follow it, and the zooming cell grows over them (ages 124..156).
int entry_flash(uint32_t* pixels, uint32_t age)
{
    if (age < kEntryFlashFirst || age > kEntryFlashLast)
        return 0;
    const auto g = static_cast<int32_t>(age);
    // Both curves count from age 116, so the first drawn frame, 117, is already one step in and
    // age 180 is step 64, the end of the slide.
    const int32_t offset = Math_Ease(kWorldEaseOut, kEntryFlashX, -kEntryFlashX, g - kEntryFlashStart, 64);
    // The two curves meet at 16 at age 124: 8 steps up from 116, then 56 steps down to 1 at age
    // 180.
    const int32_t weight = g < kEntryFlashPeak ? Math_Ease(kWorldEaseIn, 1, 16, g - kEntryFlashStart, 8)
                                               : Math_Ease(kWorldEaseOut, 16, 1, g - kEntryFlashPeak, 56);
    std::vector<uint32_t> band(kWorldScreenPixels);
    // A background's scroll runs against its movement, so the offset is negated: 184 to the right
    // is scroll -184 & 511 = 328.
    if (port_text_bg(entry_flash_tiles, sizeof(entry_flash_tiles), entry_flash_map, sizeof(entry_flash_map),
            entry_flash_palette, sizeof(entry_flash_palette), 4, 64, 32, (-offset) & 511, 0, band.data())
        != 0)
        return -1;
    for (uint32_t i = 0; i < kWorldScreenPixels; ++i)
        if (band[i] != 0)
            pixels[i] = entry_add(pixels[i], band[i], static_cast<uint32_t>(std::clamp(weight, 0, 16)));
    entry_cells(pixels, entry_obj, sizeof(entry_obj), entry_obj_palette, entry_square_cells, sizeof(entry_square_cells),
        kEntryFrameTileBase, kEntryFrameX + offset, kEntryFrameY, 256);
    // Scales over 256 stretch the rows inside the cell's own box. At 512 only the middle half of
    // the cell's rows is seen, at double height.
    if (g >= kEntryFlashPeak && age <= kEntryZoomLast)
        entry_cells(pixels, entry_obj, sizeof(entry_obj), entry_obj_palette, entry_zoom_cells, sizeof(entry_zoom_cells),
            kEntryFrameTileBase, kEntryFrameX + offset, kEntryFrameY,
            Math_Ease(kWorldEaseOut, 2, 512, g - kEntryFlashPeak, 32));
    return 0;
}

// The order is the layering: the walls cover the old picture, the ring and the objects go over
// them, and the wipe comes last so that it hides everything.
int entry_draw(uint32_t* pixels, int upper)
{
    const CampaignScreenState& state = campaign_screen();
    const uint32_t age = state.entry_age;
    if (entry_walls(pixels, upper, age) != 0)
        return -1;
    entry_ring(pixels, upper, age);
    if (upper != 0) {
        entry_letters(pixels, age);
    } else {
        if (entry_flash(pixels, age) != 0)
            return -1;
        entry_label(pixels, age, campaign_picker().mission);
    }
    if (state.entry_wiping != 0)
        entry_wipe(pixels, state.wipe);
    return 0;
}

// Drops the prologue pictures but keeps the world image, so a later campaign_world_load returns at
// once without reading the files again.
void port_campaign_world_reset()
{
    world.layers[0] = PictureLayer {};
    world.layers[1] = PictureLayer {};
    world.layer_count = 0;
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_campaign_world_reset)

int campaign_world_load()
{
    // May be called again at no cost: an image that was built once is never rebuilt.
    if (!world.image.empty())
        return 0;
    return world_build();
}

// Null until campaign_world_load has succeeded. The pixels are rows of kCampaignWorldWidth and
// stay owned by this module.
const uint32_t* campaign_world_image()
{
    return world.image.empty() ? nullptr : world.image.data();
}

int campaign_world_prologue_load(uint32_t phase)
{
    // Set to 0 before loading and raised only when all layers are in, so a failed load leaves no
    // half-filled picture to draw. A phase above 2 loads nothing and returns -1.
    world.layer_count = 0;
    int result = -1;
    if (phase == 0) {
        result = picture_layer(0, "quillsen/000", "quillsen/001", "quillsen/004", 32768, 512, 4);
        if (result == 0)
            result = picture_layer(1, "quillsen/002", "quillsen/003", "quillsen/004", 16384, 512, 4);
        world.layer_count = result == 0 ? 2 : 0;
    } else if (phase == 1) {
        // Both layers read the same palette file and keep only its first 448 bytes.
        result = picture_layer(0, "quillsen/005", "quillsen/006", "quillsen/009", 24576, 448, 4);
        if (result == 0)
            result = picture_layer(1, "quillsen/007", "quillsen/008", "quillsen/009", 12288, 448, 4);
        world.layer_count = result == 0 ? 2 : 0;
    } else if (phase == 2) {
        // The single picture with 8-bit tiles: 32768 bytes are 512 tiles of 64 bytes, and the
        // whole palette is one bank.
        result = picture_layer(0, "quillsen/00d", "quillsen/00e", "quillsen/00f", 32768, 512, 8);
        world.layer_count = result == 0 ? 1 : 0;
    }
    return result;
}

// Draws one screen for the current phase. The call for the lower screen also runs campaign_frame,
// so it should come once a frame; a null buffer is refused before that and runs nothing.
int campaign_draw(uint32_t* pixels, int upper)
{
    if (pixels == nullptr)
        return -1;
    if (upper == 0)
        campaign_frame();
    // Read after campaign_frame, so that a phase changed in this frame is drawn at once.
    const CampaignPickerState& pick = campaign_picker();
    const uint32_t phase = pick.phase;
    // The prologue phases are numbered from 0, so this one comparison takes them all before the
    // switch.
    if (phase <= kCampaignPhasePrologueLast)
        return upper != 0 ? world_prologue_upper(pixels, phase) : world_prologue_lower(pixels);
    switch (phase) {
    case kCampaignPhaseWorld:
    case kCampaignPhaseBriefing:
    case kCampaignPhaseTerms: return upper != 0 ? world_panel(pixels) : world_lower(pixels);
    case kCampaignPhasePicker: return campaign_picker_draw(pixels, upper);
    case kCampaignPhaseNotice: return upper != 0 ? world_panel(pixels) : world_notice(pixels);
    case kCampaignPhaseLaunch: return entry_draw(pixels, upper);
    case kCampaignPhaseSkills: return force_rank_draw(pixels, upper);
    default:
        // The ending's phases form a range and are passed on together; a phase that nothing claims
        // shows the plain background.
        if (phase >= kEndingPhaseScene && phase <= kEndingPhaseRank)
            return campaign_ending_draw(pixels, upper);
        return campaign_hooks().map_background(pixels, upper);
    }
}
