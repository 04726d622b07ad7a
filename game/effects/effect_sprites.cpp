/*
 * Holds the drawing state of the map effects and turns it into pixels. Load functions fill the
 * tile, palette and texture buffers; running effect tasks hang below one root and, each time
 * PortRetailAi_CaptureViewDraw runs them, append sprites to two queues. One queue holds cells in
 * screen coordinates, the other holds sprites placed on the map, and both are drawn once the tasks
 * have run. All of it lives in one static record, so there is a single effect layer. Errors are
 * raised through port_task_fault, and the view draw returns -1 when the tasks are halted.
 */
#include "game/effects/effect_sprites.h"

#include "game/effects/effects_common.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/tile_effects.h"
#include "game/effects/volcano.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/victory.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/base/sprite_sizes.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/task_runtime.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using effects_common::kPaletteBytes;
using effects_common::read_u16;

// Longest asset directory name (its terminator not counted).
constexpr size_t kDirectoryLength = 15;
// Paths formed for the ROM file layer stay below this length.
constexpr size_t kUnpackPathLimit = 64;
// Paths of raw reads stay below this length.
constexpr size_t kReadPathLimit = 1024;
// Bytes of a tile, and of a 16-colour palette.
constexpr uint32_t kObjTileBytes = 32;
// The first palette entry of the OBJ palettes.
constexpr uint32_t kObjPaletteFirst = 256;
// The screen.
constexpr int32_t kFrameWidth = 256;
constexpr int32_t kFrameHeight = 192;
// The window of DrawMapSprite.
constexpr int32_t kMapSpriteLeft = -128;
// Both limits are included, so the window from -128 to 383 is 512 columns wide and every x inside
// it keeps a distinct value in 9 bits.
constexpr int32_t kMapSpriteRight = 383;
constexpr int32_t kMapSpriteTop = -64;
constexpr int32_t kMapSpriteBottom = 319;
// Pixels between the digits of PortCapture_Number, and the base of digit 0.
constexpr int32_t kCaptureDigitStep = 7;
// Added to the cell's third attribute, so a digit d selects the tile 16 + d places on: 7 gives 23.
constexpr uint32_t kDigitBase = 16;

// The effect layer's state (one record; port_effect_sprites_reset clears all of it but the queues' stale entries past
// their counts).
struct EffectSpritesState {
    // The four effect sprite slots.
    PortRetailAiSprite sprite_slots[kEffectSpriteSlots];
    // The root task; its first child heads the running effects.
    TaskRecord root;
    // The OBJ queue and its length.
    ObjDraw draws[kEffectQueueSize];
    // At most kEffectQueueSize, because both writers, queue_obj and PortCapture_Number, test it
    // before appending.
    uint32_t draw_count = 0;
    // The projected queue and its length.
    ProjectedEffect projected_effects[kEffectQueueSize];
    uint32_t projected_count = 0;
    // The affine matrices.
    EffectMatrix matrices[kEffectMatrixCount];
    // The palette area: 512 BGR555 entries.
    uint8_t sprite_palettes[kEffectPaletteBytes];
    // The OBJ tile area: 1024 tiles of 4 bits per pixel.
    uint8_t obj[kEffectTileBytes];
    // The projected effects' texture, its decoded size and its palette.
    uint8_t effect_texture[kEffectTextureBytes];
    // While this is 0, draw_projected faults on the first cell it meets, so no cell is drawn from
    // an absent texture.
    uint32_t effect_texture_size = 0;
    uint8_t effect_palette[kPaletteBytes];
    // The current asset directory.
    char directory[kDirectoryLength + 1];
    // 1 once the layer is prepared.
    int layer_ready = 0;
};
// The accessors return pointers into this record, so its arrays must stay in place while tasks
// hold them.
EffectSpritesState effect_sprites;

// Loads the sprite's current affine header into its matrix slots.
void load_affine(const PortRetailAiSprite& sprite)
{
    // The halfword just before the entries holds their number in its low 15 bits: 0x8002 means 2.
    // Each entry is 6 bytes long: angle, x scale, y scale.
    uint32_t count = read_u16(sprite.affine - 2) & 0x7FFF;
    for (uint32_t k = 0; k < count; ++k) {
        const uint8_t* entry = sprite.affine + 6 * k;
        uint32_t angle = read_u16(entry) & 0xFF;
        int32_t xs = read_u16(entry + 2);
        int32_t ys = read_u16(entry + 4);
        int32_t sine = gSineTable[angle];
        // A full turn is 256 steps, so the cosine is the sine 64 entries further on; angle 255
        // reads index 319, which the table has to reach.
        int32_t cosine = gSineTable[angle + 64];
        // The matrix leads from screen pixels back to texels, so the scales divide: doubling xs
        // halves pa and pc, and the sprite is drawn larger.
        PortCapture_Affine(sprite.affine_slot + k, HwDiv32(cosine * 16, xs), HwDiv32(-sine * 16, ys),
            HwDiv32(sine * 16, xs), HwDiv32(cosine * 16, ys));
    }
}

// A freed slot keeps its address but has null data, so a task still holding the pointer is caught
// here.
bool live(const PortRetailAiSprite* sprite)
{
    return sprite != nullptr && sprite->data != nullptr;
}

// Appends the sprite's frame to the OBJ queue; false after the fault of a full queue.
bool queue_obj(PortRetailAiSprite* sprite, uint32_t x, uint32_t y)
{
    if (effect_sprites.draw_count >= kEffectQueueSize) {
        port_task_fault("capture OBJ queue exhausted");
        return false;
    }
    // Fixed: a sprite whose animation has not shown a frame yet has no cell list; it is not queued instead of
    // being read through a null pointer when the queue is drawn.
    if (sprite->cells == nullptr)
        return true;
    if (sprite->affine != nullptr) {
        load_affine(*sprite);
        // raster merges the upper bits of x into attribute 1, whose bits 9 to 13 pick the matrix:
        // slot 3 adds 0x600.
        x |= static_cast<uint32_t>(sprite->affine_slot) << 9;
    }
    // Stores the cell pointer, not the cells, so the animation data has to stay loaded until the
    // queue is drawn at the end of the frame.
    effect_sprites.draws[effect_sprites.draw_count++] = ObjDraw { sprite->cells, sprite->base, x, y };
    return true;
}

// Forward slashes pass, so a name may lead into a subdirectory. Two adjacent dots are refused
// anywhere in the name, even in "a..b".
bool has_unsafe_text(const char* name)
{
    return std::strstr(name, "..") != nullptr || std::strchr(name, '\\') != nullptr
        || std::strchr(name, ':') != nullptr;
}

// Whether [destination, destination + length) lies inside [area, area + size).
bool inside(const void* destination, int64_t length, const uint8_t* area, uint32_t size)
{
    const uint8_t* at = static_cast<const uint8_t*>(destination);
    // Comparing the length with the room that is left avoids forming an address past the area.
    // With 32 bytes and a destination at offset 30, length 2 passes and 3 fails; length 0 passes
    // even at the very end.
    return at >= area && at <= area + size && length >= 0 && length <= (area + size) - at;
}

uint32_t colour_of(const uint8_t* colours, uint32_t entry)
{
    return bgr555_scaled(bgr555_entry(colours, entry));
}

// Draws the projected queue through the map camera; false after a fault.
bool draw_projected(uint32_t* frame)
{
    // The palette is kept as bytes; the copy gives the camera hook an aligned array of 16-bit
    // colours.
    uint16_t colours[16];
    std::memcpy(colours, effect_sprites.effect_palette, sizeof(colours));
    for (uint32_t i = 0; i < effect_sprites.projected_count; ++i) {
        const ProjectedEffect& effect = effect_sprites.projected_effects[i];
        // A cell list is a halfword count followed by 6-byte cells of three attributes, so cell 2
        // starts at byte 14. raster reads the same layout.
        uint32_t count = read_u16(effect.cells);
        for (uint32_t c = 0; c < count; ++c) {
            const uint8_t* cell = effect.cells + 2 + 6 * c;
            uint16_t a0 = read_u16(cell);
            uint16_t a1 = read_u16(cell + 2);
            uint16_t a2 = read_u16(cell + 4);
            uint32_t shape = a0 >> 14;
            // Has to come before the size lookup, since only shapes 0 to 2 are valid there.
            if (shape == 3) {
                port_task_fault("map effect texture cell is out of bounds");
                return false;
            }
            int32_t w = kSpriteSizes[shape][a1 >> 14][0];
            int32_t h = kSpriteSizes[shape][a1 >> 14][1];
            uint32_t tile = a2 & 0x3FF;
            // Two pixels share a byte and a cell's tiles follow one another: a 16x16 cell takes
            // 128 bytes, so from tile 10 it needs a texture of at least 448.
            if (tile * kObjTileBytes + static_cast<uint32_t>(w * h / 2) > effect_sprites.effect_texture_size) {
                port_task_fault("map effect texture cell is out of bounds");
                return false;
            }
            // Offsets are signed, 9 bits for x and 8 for y: 0x1F8 is 504 and becomes -8.
            int32_t dx = (a1 & 0x1FF) >= 256 ? static_cast<int32_t>(a1 & 0x1FF) - 512 : a1 & 0x1FF;
            int32_t dy = static_cast<int8_t>(a0 & 0xFF);
            effects_hooks().port_map_camera_effect_cell(frame, effect.x + dx, effect.y + dy, w, h, a1,
                effect_sprites.effect_texture + tile * kObjTileBytes, colours);
        }
    }
    return true;
}

// The view draw asks this before and after its work to notice the frame in which the last effect
// ends.
bool anything_pending()
{
    return PortVolcano_Pending() != 0 || effect_sprites.root.first_child != nullptr
        || PortTile_DestructionPending() != 0;
}

} // namespace

// The root itself is not run; the view draw starts at its first child.
TaskRecord* PortCapture_Root()
{
    return &effect_sprites.root;
}

uint8_t* PortCapture_Obj()
{
    return effect_sprites.obj;
}

uint8_t* PortCapture_Palettes()
{
    return effect_sprites.sprite_palettes;
}

// A slot past the end wraps round here, whereas writing one through PortCapture_Affine faults.
const EffectMatrix& PortCapture_Matrix(uint32_t slot)
{
    return effect_sprites.matrices[slot % kEffectMatrixCount];
}

uint32_t PortCapture_DrawCount()
{
    return effect_sprites.draw_count;
}

// Only the first PortCapture_DrawCount() entries belong to the current frame; later ones are
// stale.
const ObjDraw* PortCapture_Draws()
{
    return effect_sprites.draws;
}

uint32_t PortCapture_ProjectedCount()
{
    return effect_sprites.projected_count;
}

const ProjectedEffect* PortCapture_Projected()
{
    return effect_sprites.projected_effects;
}

// Also returns slots that are free, which show null data; null itself means the index is out of
// range.
PortRetailAiSprite* PortCapture_Sprite(uint32_t index)
{
    return index < kEffectSpriteSlots ? &effect_sprites.sprite_slots[index] : nullptr;
}

// Takes the first slot with null data, so a slot comes back into use only after
// PortCapture_FreeSprite or a reset. With all slots taken it faults and returns null.
PortRetailAiSprite* PortCapture_CreateSprite(const void* data, uint32_t size, uint16_t tag, uint8_t flags)
{
    for (PortRetailAiSprite& sprite : effect_sprites.sprite_slots)
        if (sprite.data == nullptr)
            return PortRetailAiSprite_Init(&sprite, data, size, tag, flags);
    port_task_fault("capture sprite slots exhausted");
    return nullptr;
}

void PortCapture_SetAnimation(PortRetailAiSprite* sprite, uint32_t animation)
{
    PortRetailAiSprite_SetAnimation(sprite, animation);
}

// Clears the data pointer alone; the other fields keep their old values. Null is accepted and a
// second call changes nothing.
void PortCapture_FreeSprite(PortRetailAiSprite* sprite)
{
    if (sprite != nullptr)
        sprite->data = nullptr;
}

// Queues the present frame first and advances afterwards, so a frame is shown before the animation
// leaves it. Returns the result of the advance, or 0 when the sprite is not live or the queue is
// full.
int PortCapture_DrawSprite(PortRetailAiSprite* sprite, uint32_t x, uint32_t y)
{
    if (!live(sprite) || !queue_obj(sprite, x, y))
        return 0;
    return PortRetailAiSprite_Advance(sprite);
}

// Outside the window the sprite is not queued but still advances, so its animation takes as long
// off screen as on it.
int PortCapture_DrawMapSprite(PortRetailAiSprite* sprite, int32_t x, int32_t y)
{
    if (x >= kMapSpriteLeft && x <= kMapSpriteRight && y >= kMapSpriteTop && y <= kMapSpriteBottom) {
        // The masks keep negative positions in the attribute's width: x = -8 becomes 0x1F8, which
        // raster turns back into -8.
        if (!live(sprite) || !queue_obj(sprite, static_cast<uint32_t>(x) & 0x1FF, static_cast<uint32_t>(y) & 0xFF))
            return 0;
    }
    return PortRetailAiSprite_Advance(sprite);
}

// The position is in map coordinates and stays unmasked, because the camera is applied later, in
// draw_projected.
int PortCapture_DrawEffect(PortRetailAiSprite* sprite, int32_t x, int32_t y)
{
    if (!live(sprite))
        return 0;
    if (effect_sprites.projected_count >= kEffectQueueSize) {
        port_task_fault("map effect queue exhausted");
        return 0;
    }
    // Fixed: as for the OBJ queue, a sprite without a frame yet is not queued.
    if (sprite->cells != nullptr)
        effect_sprites.projected_effects[effect_sprites.projected_count++] = ProjectedEffect { sprite->cells, x, y };
    return PortRetailAiSprite_Advance(sprite);
}

// Entries are cut to 16 bits and have 8 fraction bits, so 256 steps one texel per pixel and 128
// shows the sprite at twice its size.
void PortCapture_Affine(uint32_t slot, int32_t pa, int32_t pb, int32_t pc, int32_t pd)
{
    if (slot >= kEffectMatrixCount) {
        port_task_fault("capture affine slot invalid");
        return;
    }
    effect_sprites.matrices[slot] = EffectMatrix { static_cast<int16_t>(pa), static_cast<int16_t>(pb),
        static_cast<int16_t>(pc), static_cast<int16_t>(pd) };
}

// x is the place of the last digit and the others go to its left: 305 at x = 100 puts 5 at 100, 0
// at 93 and 3 at 86.
void PortCapture_Number(int32_t x, int32_t y, int32_t value)
{
    if (value < 0) {
        port_task_fault("negative capture count");
        return;
    }
    // Testing at the end lets the value 0 still draw one digit.
    do {
        if (effect_sprites.draw_count >= kEffectQueueSize) {
            port_task_fault("capture digit queue exhausted");
            return;
        }
        effect_sprites.draws[effect_sprites.draw_count++]
            = ObjDraw { port_direct_data_02166310, kDigitBase + static_cast<uint32_t>(value % 10),
                  static_cast<uint32_t>(x) & 0x1FF, static_cast<uint32_t>(y) & 0xFF };
        value /= 10;
        x -= kCaptureDigitStep;
    } while (value != 0);
}

// Draws straight into the frame, past the queue, and does not advance the animation. tiles must
// hold kEffectTileBytes, since that is the limit passed on, and colours must include the OBJ half
// from entry 256.
int PortCapture_RasterSceneSprite(uint32_t* frame, const PortRetailAiSprite* sprite, int32_t x, int32_t y,
    const uint8_t* tiles, const uint8_t* colours)
{
    if (!live(sprite) || sprite->cells == nullptr)
        return 0;
    ObjDraw entry { sprite->cells, sprite->base, static_cast<uint32_t>(x) & 0x1FF, static_cast<uint32_t>(y) & 0xFF };
    return raster(frame, entry, tiles, kEffectTileBytes, colours);
}

void PortCapture_ChangeDir(const char* name)
{
    // Leading slashes are dropped because the path builders add their own: "/capture" is stored as
    // "capture".
    while (*name == '/')
        ++name;
    // Tested before the copy: 15 characters and the terminator just fill the buffer. After a fault
    // the previous directory stays in force.
    if (std::strlen(name) > kDirectoryLength || std::strstr(name, "..") != nullptr) {
        port_task_fault("capture asset directory invalid");
        return;
    }
    std::strcpy(effect_sprites.directory, name);
}

const char* PortCapture_Directory()
{
    return effect_sprites.directory;
}

uint32_t PortCapture_Unpack(void* destination, const char* name)
{
    char path[kUnpackPathLimit];
    int length = std::snprintf(path, sizeof(path), "/%s/%s", effect_sprites.directory, name);
    uint8_t* at = static_cast<uint8_t*>(destination);
    // snprintf returns the length it wanted to write, so a result of 64 or more means the path was
    // cut and must not be opened.
    if (at < effect_sprites.obj || at >= effect_sprites.obj + kEffectTileBytes || length < 0
        || static_cast<size_t>(length) >= sizeof(path)) {
        port_task_fault("capture texture destination invalid");
        return 0;
    }
    // Tells the file layer how much room is left from the destination to the end of the tile area,
    // before anything is unpacked there.
    port_file_register(at, static_cast<uint64_t>((effect_sprites.obj + kEffectTileBytes) - at));
    return File_UnpackTo(at, path);
}

int PortCapture_ReadAt(void* destination, const char* name, int32_t offset, int32_t length)
{
    std::string path = port_files_root() + "/" + effect_sprites.directory + "/" + name;
    // The whole range has to lie in the tile area or in the palette area; one that runs from one
    // into the other is refused.
    bool in_area = inside(destination, length, effect_sprites.obj, kEffectTileBytes)
        || inside(destination, length, effect_sprites.sprite_palettes, kEffectPaletteBytes);
    if (!in_area || offset < 0 || has_unsafe_text(name) || path.size() >= kReadPathLimit) {
        port_task_fault("capture asset range invalid");
        return 0;
    }
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr) {
        port_task_fault("capture asset missing");
        return 0;
    }
    // A file that ends early faults, but the bytes read until then are already in the destination.
    bool ok = std::fseek(file, offset, SEEK_SET) == 0
        && std::fread(destination, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
    std::fclose(file);
    if (!ok) {
        port_task_fault("capture asset short read");
        return 0;
    }
    return 1;
}

int PortCapture_LoadPalette(const char* name, int32_t file_offset, int32_t palette_offset, int32_t length)
{
    // Checked before the destination pointer is formed, with the sum in 64 bits so that two large
    // values cannot overflow. Offsets count bytes: entry 256, the first OBJ colour, is at 512.
    if (file_offset < 0 || palette_offset < 0 || length < 0
        || static_cast<int64_t>(palette_offset) + length > static_cast<int64_t>(kEffectPaletteBytes)) {
        port_task_fault("capture palette range invalid");
        return 0;
    }
    return PortCapture_ReadAt(effect_sprites.sprite_palettes + palette_offset, name, file_offset, length);
}

int PortCapture_LoadEffectTexture(const char* texture, const char* palette_name)
{
    // Cleared first, so a load that fails on its path does not leave the previous texture in use.
    effect_sprites.effect_texture_size = 0;
    char path[kUnpackPathLimit];
    int length = std::snprintf(path, sizeof(path), "/%s/%s", effect_sprites.directory, texture);
    std::string palette_path = port_files_root() + "/" + effect_sprites.directory + "/" + palette_name;
    if (length < 0 || static_cast<size_t>(length) >= sizeof(path) || palette_path.size() >= kReadPathLimit
        || has_unsafe_text(palette_name)) {
        port_task_fault("map effect asset path invalid");
        return 0;
    }
    port_file_register(effect_sprites.effect_texture, sizeof(effect_sprites.effect_texture));
    effect_sprites.effect_texture_size = File_UnpackTo(effect_sprites.effect_texture, path);
    if (effect_sprites.effect_texture_size == 0)
        return 0;
    std::FILE* file = platform::open_file(palette_path, "rb");
    // Reads one palette from the start of the file; anything after it is ignored.
    bool ok = file != nullptr && std::fread(effect_sprites.effect_palette, 1, kPaletteBytes, file) == kPaletteBytes;
    if (file != nullptr)
        std::fclose(file);
    if (!ok) {
        port_task_fault("map effect palette missing or invalid");
        return 0;
    }
    return 1;
}

uint32_t PortCapture_EffectTextureSize()
{
    return effect_sprites.effect_texture_size;
}

int PortRetailAi_CaptureViewInit()
{
    // Later calls stop here, so the digits are copied once until port_effect_sprites_reset clears
    // the flag.
    if (effect_sprites.layer_ready != 0)
        return effect_sprites.layer_ready;
    std::memcpy(effect_sprites.obj + kEffectDigitTile * kObjTileBytes, port_direct_data_02139fd0,
        sizeof(port_direct_data_02139fd0));
    // The 256 entries before the OBJ palettes are 16 palettes, so OBJ palette 1 is the 17th
    // counted from 0.
    std::memcpy(effect_sprites.sprite_palettes + (kObjPaletteFirst / 16 + kEffectDigitPalette) * kPaletteBytes,
        port_direct_data_02138c68, kPaletteBytes);
    // When the tasks are halted the flag stays 0, and a later call does the work again.
    effect_sprites.layer_ready = PortTask_IsHalted() != 0 ? 0 : 1;
    return effect_sprites.layer_ready;
}

int PortRetailAi_CaptureViewReady()
{
    return effect_sprites.layer_ready;
}

int PortRetailAi_CaptureViewPending()
{
    return anything_pending() ? 1 : 0;
}

// Ends the running effects but keeps the loaded tiles, palettes, directory and ready flag, so new
// effects can start without another init.
void PortRetailAi_CaptureViewReset()
{
    PortTile_Reset();
    while (effect_sprites.root.first_child != nullptr) {
        TaskRecord* child = effect_sprites.root.first_child;
        Task_Destroy(child);
        // A task the task system could not unlink would hold the loop; drop the list instead.
        if (effect_sprites.root.first_child == child)
            break;
    }
    effect_sprites.root = TaskRecord {};
    for (PortRetailAiSprite& sprite : effect_sprites.sprite_slots)
        sprite = PortRetailAiSprite {};
    effect_sprites.draw_count = 0;
}

// Counts a hold on the battle's presentation, to be paired with PortCapture_MenuPop; without a
// battle it does nothing and still returns 1.
int PortCapture_MenuPush(TaskRecord*)
{
    BattleState* battle = port_current_battle();
    if (battle != nullptr)
        battle->presentation_hold = static_cast<uint8_t>(battle->presentation_hold + 1);
    return 1;
}

int PortCapture_MenuPop(TaskRecord*)
{
    BattleState* battle = port_current_battle();
    // Read as signed, so neither 0 nor a value from 128 up is lowered; an extra pop cannot wrap 0
    // round to 255.
    if (battle != nullptr && static_cast<int8_t>(battle->presentation_hold) > 0)
        battle->presentation_hold = static_cast<uint8_t>(battle->presentation_hold - 1);
    return 1;
}

TaskRecord* PortCapture_Find(const TaskCommand* script)
{
    return Task_FindByScript(script);
}

TaskRecord* PortCapture_Jump(TaskRecord* task, int32_t label)
{
    Task_JumpToLabel(task, label);
    return nullptr;
}

// Returns 0 when done, or -1 at a cell of shape 3 or a pixel whose tile data lies past
// tile_length; what was drawn before that stays in the frame.
int raster(uint32_t* frame, const ObjDraw& entry, const uint8_t* tiles, uint32_t tile_length, const uint8_t* colours)
{
    uint32_t count = read_u16(entry.cells);
    for (uint32_t c = 0; c < count; ++c) {
        const uint8_t* cell = entry.cells + 2 + 6 * c;
        uint16_t attr0 = read_u16(cell);
        uint16_t attr1 = read_u16(cell + 2);
        uint16_t attr2 = read_u16(cell + 4);
        // Positions are added without carrying into the flags, and flags are merged: attribute
        // 0x40F8 with y = 0x10 gives 0x4008, that is -8 + 16 = 8.
        uint32_t a0 = ((attr0 | entry.y) & 0xFF00) | ((attr0 + entry.y) & 0xFF);
        uint32_t a1 = ((attr1 | entry.x) & 0xFE00) | ((attr1 + entry.x) & 0x1FF);
        uint32_t shape = a0 >> 14 & 3;
        if (shape == 3)
            return -1;
        int32_t w = kSpriteSizes[shape][a1 >> 14 & 3][0];
        int32_t h = kSpriteSizes[shape][a1 >> 14 & 3][1];
        int32_t x = (a1 & 0x1FF) >= 256 ? static_cast<int32_t>(a1 & 0x1FF) - 512 : static_cast<int32_t>(a1 & 0x1FF);
        // Rows from 192 up are past the screen and count as above it, so 200 becomes -56 and the
        // lower part of a tall cell can still show.
        int32_t y = (a0 & 0xFF) >= 192 ? static_cast<int32_t>(a0 & 0xFF) - 256 : static_cast<int32_t>(a0 & 0xFF);
        // The base carries a tile offset and palette bits together: 0x1010 plus attribute 0x0002
        // gives tile 18 and palette 1, whose colours start at 272.
        uint32_t t = attr2 + entry.base;
        uint32_t tile = t & 0x3FF;
        uint32_t palette_first = kObjPaletteFirst + 16 * ((t >> 12) & 0xF);
        bool affine = (a0 & 0x100) != 0;
        // Bit 9 hides a cell without a matrix; with one it doubles the drawing box instead,
        // leaving room for an enlarged sprite.
        if (!affine && (a0 & 0x200) != 0)
            continue;
        int32_t box_w = w;
        int32_t box_h = h;
        if (affine && (a0 & 0x200) != 0) {
            box_w *= 2;
            box_h *= 2;
        }
        const EffectMatrix& m = effect_sprites.matrices[(a1 >> 9) & 31];
        for (int32_t row = 0; row < box_h; ++row) {
            int32_t r = y + row;
            if (r < 0 || r >= kFrameHeight)
                continue;
            for (int32_t col = 0; col < box_w; ++col) {
                int32_t sx = x + col;
                if (sx < 0 || sx >= kFrameWidth)
                    continue;
                int32_t u;
                int32_t v;
                if (affine) {
                    // The matrix turns about the centre of the box. For a 32 pixel sprite in a
                    // doubled box with pa = 128 and pb = 0, the left column has dx = -32, so u =
                    // -16 + 16 = 0.
                    int32_t dx = sx - x - box_w / 2;
                    int32_t dy = r - y - box_h / 2;
                    u = ((m.pa * dx + m.pb * dy) >> 8) + w / 2;
                    v = ((m.pc * dx + m.pd * dy) >> 8) + h / 2;
                    if (u < 0 || u >= w || v < 0 || v >= h)
                        continue;
                } else {
                    // Bits 12 and 13 mean flips only without a matrix; with one they belong to its
                    // number.
                    u = (a1 & 0x1000) != 0 ? w - 1 - col : col;
                    v = (a1 & 0x2000) != 0 ? h - 1 - row : row;
                }
                // Tiles lie row after row, 4 bytes per pixel row: with w = 16 and tile 2, u = 9
                // and v = 10 fall in tile 5, at byte 160 + 8 + 0 = 168.
                uint32_t byte = kObjTileBytes * (tile + static_cast<uint32_t>(u / 8 + (w / 8) * (v / 8)))
                    + 4 * static_cast<uint32_t>(v % 8) + static_cast<uint32_t>(u % 8) / 2;
                if (byte >= tile_length)
                    return -1;
                uint32_t index = nibble_pixel(tiles[byte], static_cast<uint32_t>(u));
                // Index 0 is transparent in every palette, so the frame keeps its pixel.
                if (index == 0)
                    continue;
                frame[r * kFrameWidth + sx] = colour_of(colours, palette_first + index);
            }
        }
    }
    return 0;
}

int PortRetailAi_CaptureViewDraw(uint32_t* frame)
{
    // Taken before anything steps, as the tasks may finish during this very call.
    bool was_pending = anything_pending();
    effect_sprites.draw_count = 0;
    effect_sprites.projected_count = 0;
    // The current front's eruption is drawn, then both fronts' eruptions step.
    if (PortVolcano_Draw(frame) < 0)
        return -1;
    PortVolcano_Step();
    if (effect_sprites.root.first_child != nullptr) {
        Task_RunTree(effect_sprites.root.first_child);
    } else {
        // A waiting destruction starts only when no task is left, and it runs at once so that it
        // already draws in this frame.
        PortTile_StartNextDestruction();
        if (effect_sprites.root.first_child != nullptr)
            Task_RunTree(effect_sprites.root.first_child);
    }
    if (PortTask_IsHalted() != 0)
        return -1;
    if (!draw_projected(frame))
        return -1;
    // Comes after the projected effects, so these cells cover them, and later entries cover
    // earlier ones.
    for (uint32_t i = 0; i < effect_sprites.draw_count; ++i)
        if (raster(frame, effect_sprites.draws[i], effect_sprites.obj, kEffectTileBytes, effect_sprites.sprite_palettes)
            != 0) {
            port_task_fault("capture OBJ raster failed");
            return -1;
        }
    PortTile_Compose(frame);
    // The check waits for the effects and runs once, on the frame in which the last of them ends.
    if (was_pending && !anything_pending())
        port_match_check();
    return PortTask_IsHalted() != 0 ? -1 : 0;
}

// Goes further than PortRetailAi_CaptureViewReset: the buffers, directory and ready flag are
// cleared too, so PortRetailAi_CaptureViewInit has to run again to restore the digits.
void port_effect_sprites_reset()
{
    for (PortRetailAiSprite& sprite : effect_sprites.sprite_slots)
        sprite = PortRetailAiSprite {};
    effect_sprites.root = TaskRecord {};
    effect_sprites.draw_count = effect_sprites.projected_count = 0;
    std::memset(effect_sprites.matrices, 0, sizeof(effect_sprites.matrices));
    std::memset(effect_sprites.sprite_palettes, 0, sizeof(effect_sprites.sprite_palettes));
    std::memset(effect_sprites.obj, 0, sizeof(effect_sprites.obj));
    std::memset(effect_sprites.effect_texture, 0, sizeof(effect_sprites.effect_texture));
    effect_sprites.effect_texture_size = 0;
    std::memset(effect_sprites.effect_palette, 0, sizeof(effect_sprites.effect_palette));
    std::memset(effect_sprites.directory, 0, sizeof(effect_sprites.directory));
    effect_sprites.layer_ready = 0;
}
KEST_MODULE_RESET(Subsystem, port_effect_sprites_reset)
