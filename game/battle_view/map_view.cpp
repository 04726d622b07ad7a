#include "game/battle_view/map_view.h"

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/unit_icons.h"
#include "game/battle_view/view_common.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/turn.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/tiled_bg.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using view_common::kObjectKindBits;
using view_common::kObjectKindSurvival;
using view_common::kObjectKindVolcano;
using view_common::kSpecialMapId;

constexpr const char* kSpecialBgPalette = "/bmap/00b";
// Rows 2..7 of the background palette come from the land's file.
constexpr uint32_t kLandPaletteOffset = 64;
constexpr uint32_t kLandPaletteSize = 192;
// The army emblems: eight tiles per army player from tile 608 on.
constexpr uint32_t kEmblemFirstTile = 608;
constexpr uint32_t kEmblemBytes = 256;
// Owner palette rows 8..10 and the four property colours of each owner within them.
constexpr uint32_t kOwnerRowsOffset = 256;
constexpr uint32_t kOwnerBlockSize = 96;
constexpr uint32_t kOwnerColourOffsets[4] = { 10, 14, 18, 22 };
// The window of the flat view in cells.
constexpr int32_t kWindowColumns = 17;
constexpr int32_t kWindowRows = 13;
// Sprites of one frame.
constexpr uint32_t kMaxSprites = 128;
// The map-object and terrain-kind-21 sprite files of the flat view and their palettes.
constexpr uint32_t kObjectSpriteSize = 2048; // 64 x 64 at 4 bits per pixel
constexpr uint32_t kMinicannonSize = 1536; // 48 tiles
constexpr uint32_t kSpritePaletteSize = 32;
constexpr const char* kVolcanoSpriteFile = "/bmap/0a4";
constexpr const char* kVolcanoPaletteFiles[2] = { "/bmap/0ae", "/bmap/0af" }; // by bit 1 of the land byte
constexpr const char* kMinicannonSpriteFile = "/bmap/0a1";
// The two sprites of kind-0x200 map objects on Survival maps, chosen by the catalog row's object graphic name.
constexpr const char* kSurvivalObjectNames[2] = { "0a5", "0a6" };
constexpr const char* kSurvivalObjectFiles[2] = { "/bmap/0a5", "/bmap/0a6" };
// The palette file of each land for the terrain-kind-21 sprites.
constexpr const char* kPaletteNames[4] = { "/bmap/0aa", "/bmap/0ad", "/bmap/0ab", "/bmap/0ac" };
// First tile of the terrain-kind-21 sprite by the cell's owner bits 5-6 (owner bit 7 set: tile 24).
constexpr uint32_t kFirstTiles[4] = { 24, 32, 8, 16 };

// The module's state (port_map_view_reset clears it): which sprites and palettes are loaded, and the current front's
// store as last bound.
struct MapViewState {
    // The 64 x 64 sprite of map objects of kind 0x80 and its two palettes are loaded.
    bool volcano_obj_loaded = false;
    // Each of the two 64 x 64 sprites of map objects of kind 0x200 is loaded; the palette of each land is loaded.
    bool tiles_loaded[2] = {};
    bool palette_loaded[4] = {};
    // The 16 x 32 sprites of terrain kind 21 are loaded; their palette of each land is loaded.
    bool minicannon_obj_loaded = false;
    bool minicannon_palette_loaded[4] = {};
    // The current front's store as last bound.
    MapViewBinding binding {};
};
// The loaded sprites and palettes (read only while MapViewState says they are loaded), the sprite list of a flat
// frame and the composer's working memory: port_map_view_reset leaves them.
struct MapViewArtState {
    // The 64 x 64 sprite of map objects of kind 0x80 and its two palettes.
    uint8_t volcano_obj_tiles[kObjectSpriteSize] {};
    uint8_t volcano_obj_palettes[2][kSpritePaletteSize] {};
    // The two 64 x 64 sprites of map objects of kind 0x200; one palette per land.
    uint8_t object_tiles[2][kObjectSpriteSize] {};
    uint8_t palettes[4][kSpritePaletteSize] {};
    // The 16 x 32 sprites of terrain kind 21; their palette per land.
    uint8_t minicannon_obj_tiles[kMinicannonSize] {};
    uint8_t minicannon_obj_palettes[4][kSpritePaletteSize] {};
    // The sprites of one flat frame (one more than the composer takes, so that an overflow can be seen).
    PortComposeSprite sprite_list[kMaxSprites + 1] {};
    // The composer's working memory.
    std::unique_ptr<PortComposeScratch> work;
};
MapViewState map_view_state;
MapViewArtState map_view_art;

uint32_t read_u32(const uint8_t* bytes, uint32_t index)
{
    const uint8_t* at = bytes + 4 * index;
    return static_cast<uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<uint32_t>(at[3]) << 24;
}

// Loads a sprite file into its store (exactly `size` bytes after unpacking); false on failure.
bool load_sprite_file(uint8_t* store, uint32_t size, const char* path)
{
    port_file_register(store, size);
    return File_UnpackTo(store, path) == size;
}

bool load_volcano_graphics()
{
    if (map_view_state.volcano_obj_loaded)
        return true;
    if (!load_sprite_file(map_view_art.volcano_obj_tiles, kObjectSpriteSize, kVolcanoSpriteFile))
        return false;
    for (uint32_t k = 0; k < 2; ++k)
        if (port_map_read_raw(kVolcanoPaletteFiles[k], map_view_art.volcano_obj_palettes[k], kSpritePaletteSize) != 0)
            return false;
    map_view_state.volcano_obj_loaded = true;
    return true;
}

bool load_minicannon_graphics(uint32_t land)
{
    if (!map_view_state.minicannon_obj_loaded) {
        if (!load_sprite_file(map_view_art.minicannon_obj_tiles, kMinicannonSize, kMinicannonSpriteFile))
            return false;
        map_view_state.minicannon_obj_loaded = true;
    }
    if (!map_view_state.minicannon_palette_loaded[land]) {
        if (port_map_read_raw(kPaletteNames[land], map_view_art.minicannon_obj_palettes[land], kSpritePaletteSize) != 0)
            return false;
        map_view_state.minicannon_palette_loaded[land] = true;
    }
    return true;
}

bool load_survival_object_graphics(uint32_t which, uint32_t land)
{
    if (!map_view_state.tiles_loaded[which]) {
        if (!load_sprite_file(map_view_art.object_tiles[which], kObjectSpriteSize, kSurvivalObjectFiles[which]))
            return false;
        map_view_state.tiles_loaded[which] = true;
    }
    if (!map_view_state.palette_loaded[land]) {
        if (port_map_read_raw(kPaletteNames[land], map_view_art.palettes[land], kSpritePaletteSize) != 0)
            return false;
        map_view_state.palette_loaded[land] = true;
    }
    return true;
}

// Which Survival object sprite the current battle shows for kind-0x200 objects: 0 or 1, or -1 for none (not a
// Survival battle, or a map whose object graphic is neither).
int survival_object_sprite(const BattleState& state)
{
    if (state.rules.game_kind != GAME_SURVIVAL || port_battle_map_supported(state.map_header_ptr->map_id) == 0)
        return -1;
    const char* name = port_map_object_graphic(state.map_header_ptr->map_id);
    for (int which = 0; which < 2; ++which)
        if (std::strcmp(name, kSurvivalObjectNames[which]) == 0)
            return which;
    return -1;
}

// The current front's state, its store bound.
BattleState* bound_state()
{
    port_map_view_bind();
    return port_current_battle();
}

// Adds one sprite; false when the list is full.
bool add_sprite(uint32_t& count, const PortComposeSprite& sprite)
{
    if (count >= kMaxSprites)
        return false;
    map_view_art.sprite_list[count++] = sprite;
    return true;
}

} // namespace

int port_map_read_raw(const char* name, uint8_t* out, uint32_t size)
{
    const std::string path = port_files_root() + name;
    if (path.size() > 1023)
        return -1;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return -1;
    const size_t got = std::fread(out, 1, size, file);
    std::fclose(file);
    return got == size ? 0 : -1;
}

uint8_t* port_map_view_store(uint32_t front)
{
    return (front & 1u) != 0 ? screen_contexts.sub_bg : screen_contexts.main_bg;
}

uint8_t* port_map_view_palette(uint32_t front)
{
    return (front & 1u) != 0 ? screen_contexts.sub_palette : screen_contexts.palette;
}

const MapViewBinding& port_map_view_bind()
{
    const uint32_t front = current_front();
    screen_contexts.data_027c0280 = front != 0 ? &screen_contexts.secondary_graphics : &screen_contexts.graphics;
    uint8_t* store = port_map_view_store(front);
    map_view_state.binding.tiles = store + kViewTilesOffset;
    map_view_state.binding.palette = port_map_view_palette(front);
    map_view_state.binding.unit_area = store + kViewUnitAreaOffset;
    map_view_state.binding.map_a = reinterpret_cast<uint16_t*>(store + kViewMapAOffset);
    map_view_state.binding.map_b = reinterpret_cast<uint16_t*>(store + kViewMapBOffset);
    map_view_state.binding.map_c = reinterpret_cast<uint16_t*>(store + kViewMapCOffset);
    battle_view_hooks().port_map_animation_bind();
    return map_view_state.binding;
}

const MapViewBinding& port_map_view_binding()
{
    return map_view_state.binding;
}

int port_map_view_init()
{
    BattleState* state = port_current_battle();
    if (state == nullptr)
        return -1;
    const MapHeader& header = *state->map_header_ptr;
    const uint32_t land = header.land & 3u;
    uint8_t* store = port_map_view_store(current_front());
    port_file_register(store + kViewTilesOffset, kViewTilesSize);
    (void)File_UnpackKept(store + kViewTilesOffset, battle_art.land_tiles[land]);
    uint8_t* bg_palette = port_map_view_palette(current_front());
    std::memset(bg_palette, 0, kViewPaletteSize);
    const bool special = current_front() == 0 && header.map_id == kSpecialMapId;
    if (port_map_read_raw(special ? kSpecialBgPalette : battle_art.land_bg_pal[land], bg_palette + kLandPaletteOffset,
            kLandPaletteSize)
        != 0)
        return -1;
    port_map_view_bind();
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        const PlayerRecord& player = state->players_ptr[p];
        // A colour slot of 6 is taken here; the map emblems (map_palette_prepare) show it as slot 1.
        if (player.army < 1 || player.army > 5 || player.colour_slot < 1 || player.colour_slot > 6)
            return -1;
    }
    UnitIcons_LoadMapGraphics();
    if (battle_view_hooks().port_map_animation_init() != 0)
        return -1;
    if (port_map_camera_init() != 0)
        return -1;
    if (port_feedback_init() != 0)
        return -1;
    return 0;
}

int port_map_view_init_pair()
{
    const uint32_t front = current_front();
    set_current_front(front ^ 1u);
    const int other = port_map_view_init();
    set_current_front(front);
    const int current = port_map_view_init();
    port_map_view_bind();
    return other == 0 && current == 0 ? 0 : -1;
}

void port_map_cursor_set(int32_t x, int32_t y)
{
    BattleState* battle = port_current_battle();
    if (battle == nullptr)
        return;
    MapCursor_SetTile(x, y, &battle->cursor_x, &battle->cursor_y, &battle->cursor_pixel_x, &battle->cursor_pixel_y);
}

int map_palette_prepare()
{
    const BattleState* state = bound_state();
    if (state == nullptr)
        return -1;
    const uint32_t land = state->map_header_ptr->land & 3u;
    for (uint32_t p = 1; p <= kPlayerCount; ++p) {
        uint32_t slot = state->players_ptr[p].colour_slot;
        if (slot < 1 || slot > 5)
            slot = 1;
        const uint8_t* emblem = art_data_0214c79c_u8 + ((p - 1) % 2 + 2 * (slot - 1)) * kEmblemBytes;
        std::memcpy(map_view_state.binding.tiles + (kEmblemFirstTile + 8 * (p - 1)) * kTileBytes, emblem, kEmblemBytes);
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(battle_art.land_owner_palettes) + land * kOwnerBlockSize;
    std::memcpy(map_view_state.binding.palette + kOwnerRowsOffset, block, kOwnerBlockSize);
    for (uint32_t p = 0; p <= kPlayerCount; ++p) {
        const uint32_t army = state->players_ptr[p].army;
        if (army > 5)
            return -1;
        const uint32_t from = read_u32(reinterpret_cast<const uint8_t*>(art_data_0216826c_u32), army);
        const uint32_t to = read_u32(reinterpret_cast<const uint8_t*>(art_data_0216826c_u32), p);
        for (uint32_t offset : kOwnerColourOffsets) {
            // Fixed: a shift that would reach past the owner block is left out instead of reading or writing
            // beyond it.
            if (offset + from + 2 > kOwnerBlockSize || offset + to + 2 > kOwnerBlockSize)
                continue;
            std::memcpy(map_view_state.binding.palette + kOwnerRowsOffset + offset + to, block + offset + from, 2);
        }
    }
    if (battle_view_hooks().port_map_animation_palette(map_view_state.binding.palette, kViewPaletteSize) != 0)
        return -1;
    if (battle_view_hooks().port_map_animation_hq_tiles(map_view_state.binding.tiles, kViewTilesSize) != 0)
        return -1;
    return 0;
}

int port_map_view_draw(int32_t fx, int32_t fy, uint32_t* pixels)
{
    BattleState* state = bound_state();
    if (state == nullptr || pixels == nullptr)
        return -1;
    MapHeader& header = *state->map_header_ptr;
    // Fixed: a negative first cell is refused like one beyond the map.
    if (fx < 0 || fy < 0 || fx >= header.width || fy >= header.height)
        return -1;
    if (map_palette_prepare() != 0)
        return -1;
    std::memset(map_view_state.binding.map_a, 0, kViewMapSize);
    std::memset(map_view_state.binding.map_b, 0, kViewMapSize);
    std::memset(map_view_state.binding.map_c, 0, kViewMapSize);
    header.scroll_cell_x = static_cast<int16_t>(fx);
    header.scroll_cell_y = static_cast<int16_t>(fy);
    for (int32_t y = fy; y < fy + kWindowRows; ++y)
        for (int32_t x = fx; x < fx + kWindowColumns; ++x)
            MapView_DrawUnitTile(x, y);
    for (int32_t i = 0; i < kWindowRows; ++i)
        MapBg_DrawTileRow(0, i, fx, fy + i);
    if (battle_view_hooks().port_map_animation_ground_tiles(
            map_view_state.binding.tiles, kViewTilesSize, map_view_state.binding.map_a, fx, fy)
        != 0)
        return -1;

    PortComposeLayer layers[kComposeLayers] = {};
    const auto layer = [&](PortComposeLayer& out, const uint8_t* layer_tiles, const uint16_t* map, uint32_t priority) {
        out.tiles = layer_tiles;
        out.tiles_size = kViewTilesSize;
        out.map = map;
        out.map_size = kViewMapSize;
        out.palette = map_view_state.binding.palette;
        out.palette_size = kViewPaletteSize;
        out.enabled = 1;
        out.priority = priority;
        out.bpp = 4;
        out.width = 64;
        out.height = 32;
    };
    layer(layers[1], map_view_state.binding.unit_area, map_view_state.binding.map_c, 0);
    layer(layers[2], map_view_state.binding.tiles, map_view_state.binding.map_b, 2);
    layer(layers[3], map_view_state.binding.tiles, map_view_state.binding.map_a, 3);

    const int units = battle_view_hooks().port_unit_animation_sprites(
        fx, fy, map_view_state.binding.map_c, map_view_art.sprite_list);
    if (units < 0 || static_cast<uint32_t>(units) > kMaxSprites)
        return -1;
    uint32_t count = static_cast<uint32_t>(units);
    const uint32_t land = header.land & 3u;
    // One 64 x 64 sprite for every map object of a kind whose sprite lies at least partly on screen; false when
    // the graphics cannot be loaded or the sprites overflow.
    const auto object_sprites
        = [&](uint16_t kind, auto load, const uint8_t* sprite_tiles, const uint8_t* sprite_palette) {
              for (const MapObject& object : state->map_objects) {
                  if ((object.shape & kObjectKindBits) == 0)
                      break;
                  if ((object.shape & kObjectKindBits) != kind)
                      continue;
                  const int32_t sx = 16 * object.x - 16 * fx;
                  const int32_t sy = 16 * object.y - 16 * fy;
                  if (sx < -63 || sx > 255 || sy < -63 || sy > 191)
                      continue;
                  if (!load())
                      return false;
                  PortComposeSprite sprite {};
                  sprite.tiles = sprite_tiles;
                  sprite.tiles_size = kObjectSpriteSize;
                  sprite.palette = sprite_palette;
                  sprite.palette_size = kSpritePaletteSize;
                  sprite.x = sx;
                  sprite.y = sy;
                  sprite.width = 64;
                  sprite.height = 64;
                  sprite.stride = 8;
                  sprite.bpp = 4;
                  sprite.priority = 3;
                  if (!add_sprite(count, sprite))
                      return false;
              }
              return true;
          };
    if (!object_sprites(kObjectKindVolcano, load_volcano_graphics, map_view_art.volcano_obj_tiles,
            map_view_art.volcano_obj_palettes[(header.land >> 1) & 1u]))
        return -1;
    if (const int which = survival_object_sprite(*state); which >= 0) {
        const auto load = [&] { return load_survival_object_graphics(static_cast<uint32_t>(which), land); };
        if (!object_sprites(kObjectKindSurvival, load, map_view_art.object_tiles[which], map_view_art.palettes[land]))
            return -1;
    }
    const MapGrid& grid = *state->map_grid_ptr;
    for (int32_t y = 0; y < header.height; ++y)
        for (int32_t x = 0; x < header.width; ++x) {
            const uint8_t attribute = grid.terrain[grid.row_starts[y] + static_cast<uint32_t>(x)];
            if (attribute_kind(attribute) != kKindMinicannon)
                continue;
            const int32_t sx = 16 * (x - fx);
            const int32_t sy = 16 * (y - fy) - 16;
            if (sx < -15 || sx > 255 || sy < -31 || sy > 191)
                continue;
            if (!load_minicannon_graphics(land))
                return -1;
            const uint32_t first = (attribute & 0x80u) != 0 ? 24 : kFirstTiles[(attribute >> 5) & 3u];
            PortComposeSprite sprite {};
            sprite.tiles = map_view_art.minicannon_obj_tiles + first * kTileBytes;
            sprite.tiles_size = kMinicannonSize - first * kTileBytes;
            sprite.palette = map_view_art.minicannon_obj_palettes[land];
            sprite.palette_size = kSpritePaletteSize;
            sprite.x = sx;
            sprite.y = sy;
            sprite.width = 16;
            sprite.height = 32;
            sprite.stride = 2;
            sprite.bpp = 4;
            sprite.priority = 3;
            if (!add_sprite(count, sprite))
                return -1;
        }
    if (!map_view_art.work)
        map_view_art.work = std::make_unique<PortComposeScratch>();
    if (port_compose(layers, map_view_art.sprite_list, count, 0x000000, pixels, map_view_art.work.get()) != 0)
        return -1;
    return battle_view_hooks().PortVolcano_DrawOther(pixels, 16 * fx, 16 * fy);
}

int port_map_view_draw_other(uint32_t* pixels, uint32_t frame)
{
    const uint32_t front = current_front();
    set_current_front(front ^ 1u);
    int result = -1;
    BattleState* state = bound_state();
    if (state != nullptr) {
        battle_view_hooks().port_map_animation_tick(frame);
        const MapHeader& header = *state->map_header_ptr;
        int32_t fx = header.scroll_x / 16;
        int32_t fy = header.scroll_y / 16;
        if (fx < 0 || fx >= header.width)
            fx = 0;
        if (fy < 0 || fy >= header.height)
            fy = 0;
        result = port_map_view_draw(fx, fy, pixels);
    }
    set_current_front(front);
    port_map_view_bind();
    return result;
}

void Mem_CopyAuto(const void* source, void* destination, uint32_t length)
{
    const uint8_t* area = port_map_view_store(current_front()) + kViewUnitAreaOffset;
    const uint8_t* to = static_cast<const uint8_t*>(destination);
    if (to < area || to >= area + kViewUnitAreaSize || length > static_cast<uint32_t>(area + kViewUnitAreaSize - to)) {
        port_task_fault("unregistered unit graphics destination");
        return;
    }
    std::memmove(destination, source, length);
}

void Palette_Load(const void* source, uint32_t offset, uint32_t length)
{
    if (offset > kViewPaletteSize || length > kViewPaletteSize - offset) {
        port_task_fault("invalid map BG view_palette range");
        return;
    }
    if (length != 0)
        std::memmove(port_map_view_palette(current_front()) + offset, source, length);
}

void port_map_view_reset()
{
    map_view_state = MapViewState {};
}

KEST_MODULE_RESET(Subsystem, port_map_view_reset)
