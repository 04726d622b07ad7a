/*
 * Gives the opening scenes their shared tools, all working on the IntroState behind an untyped
 * pointer or on the global video and service buffers. Map blocks need B_Ov004_InitTileMap first,
 * which sets the view's buffer and bounds; filling and blitting then refuse a block outside them.
 * A wallpaper takes two calls: the load unpacks its characters into a staging buffer and its map
 * into layer 3, and the show copies the characters into the half not displayed and switches to it.
 * For 3-D, B_Ov004_Init3d opens a frame before the quads are sent.
 */
#include "game/intro/intro_scene_services.h"

#include "game/intro/intro_binding.h"
#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/intro/intro_video.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Map entries of a block's side; bytes of a wallpaper's map; the staging half of background 3's characters.
constexpr int32_t kSceneBlockSide = 32;
constexpr uint32_t kSceneWallpaperMapBytes = 4096;
constexpr uint32_t kSceneBg3HalfBytes = 65536;
// Texture image parameter: 16 colours with colour 0 transparent; polygon attributes of the intro's frames.
constexpr uint32_t kSceneTexFormat = 0x6C000000;
constexpr uint32_t kScenePolygonAttributes = 0x1F0081;
constexpr uint32_t kSceneWhite = 0x7FFF;
// The horizontal flip bit of a map entry.
constexpr uint16_t kSceneFlipX = 0x400;
// The names of the entry sprites' characters and palette; where the sprite colours start in a palette block.
constexpr uint32_t kSceneObjCharactersKey = 0x022bde2c;
constexpr uint32_t kSceneObjPaletteKey = 0x022bdd6c;
constexpr uint32_t kSceneObjPaletteOffset = 512;
// Geometry commands the model ignores but the set-up sends.
constexpr uint32_t kSceneIgnoredCommands[] = { 16, 17, 14, 15 };
constexpr uint32_t kSceneIgnoredAfter = 12;

IntroState& scene_state(void* state)
{
    return *static_cast<IntroState*>(state);
}

// The casts through uint16_t stop a negative low half from spreading its sign into the high one:
// (-32, -64) packs to 0xFFC0FFE0.
uint32_t scene_pack(int32_t low, int32_t high)
{
    return static_cast<uint16_t>(low) | static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16;
}

// The entry (column i, row j) of block (column, row), or null outside the block map.
uint16_t* scene_block_entry(IntroBlockView& view, int32_t column, int32_t row, int32_t i, int32_t j)
{
    // Only the block is tested; i and j must already lie in 0 to 31.
    if (view.blocks == nullptr || column < 0 || row < 0 || column >= view.width || row >= view.height)
        return nullptr;
    // Rows run across the whole map, not one block. In a 3 x 3 view a row has 96 entries, so entry
    // (5, 4) of block (1, 2) is (64 + 4) * 96 + 32 + 5 = 6565.
    const int32_t wide = view.width * kSceneBlockSide;
    return view.blocks + (row * kSceneBlockSide + j) * wide + column * kSceneBlockSide + i;
}

void scene_quad(
    int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z, int32_t s0, int32_t t0, int32_t s1, int32_t t1)
{
    const int32_t corners[4][4] = { { x0, y0, s0, t0 }, { x0, y1, s0, t1 }, { x1, y1, s1, t1 }, { x1, y0, s1, t0 } };
    for (const auto& c : corners) {
        // Texture coordinates go out in sixteenths of a texel, and before the vertex they belong
        // to; the vertex itself takes two words, x with y and then z.
        B_GxWrite(kGxTexCoord, scene_pack(c[2] * 16, c[3] * 16));
        B_GxWrite(kGxVertex, scene_pack(c[0], c[1]));
        B_GxWrite(kGxVertex, scene_pack(z, 0));
    }
}

} // namespace

// The test is "at least", so an event whose frame was skipped still fires late: one set for 25
// fires at 27 if the count jumps from 24. The flag belongs to the index, not the frame, so callers
// must number their events alike on every call.
int B_Ov004_CheckTimedEvent(void* state, uint32_t index, int32_t frame)
{
    IntroState& s = scene_state(state);
    if (index >= kIntroTimedEvents || s.elapsed < frame || s.events[index] != 0)
        return 0;
    s.events[index] = 1;
    return 1;
}

void B_Ov004_SetSlotTask(void* state, IntroTask* task, uint32_t slot)
{
    if (slot >= kIntroSlots)
        return;
    IntroState& s = scene_state(state);
    s.slots[slot] = task;
    s.slot_flags[slot] = 1;
    if (task != nullptr)
        task->slot = static_cast<int32_t>(slot);
}

// Only forgets the tasks; none is destroyed here.
void B_Ov004_ClearSlots(void* state)
{
    IntroState& s = scene_state(state);
    std::fill(std::begin(s.slots), std::end(s.slots), nullptr);
    std::fill(std::begin(s.slot_flags), std::end(s.slot_flags), 0u);
}

// Overwrites the entry pointers without destroying earlier tasks, so B_Ov004_DestroySlotTasks must
// run between two creations.
void B_Ov004_CreateSlotTasks(void* state)
{
    IntroState& s = scene_state(state);
    const IntroCommand* script = intro_script(kIntroEntryScriptKey);
    for (uint32_t i = 0; i < kIntroEntryTasks; ++i) {
        IntroTask* task = B_Task_Create(script, kIntroGroupFades);
        const int32_t* row = intro_binding_state.intro_entry_table[i];
        task->selector = row[0];
        task->words[kW1] = row[1];
        task->words[kW2] = row[2];
        task->words[kT1] = row[3];
        task->words[kT2] = row[4];
        task->words[kT3] = row[5];
        task->words[kT4] = row[6];
        task->slot = static_cast<int32_t>(i);
        s.entry_tasks[i] = task;
        s.entry_flags[i] = kIntroEntryRunning;
    }
}

void B_Ov004_DestroySlotTasks(void* state)
{
    IntroState& s = scene_state(state);
    for (uint32_t i = 0; i < kIntroEntryTasks; ++i) {
        // A non-zero flag marks an entry that holds a task; clearing it below makes a second call
        // do nothing.
        if (s.entry_flags[i] != 0)
            B_Task_Destroy(s.entry_tasks[i]);
        s.entry_flags[i] = 0;
        s.entry_tasks[i] = nullptr;
    }
}

void B_func_ov004_022ba964(void* state)
{
    for (uint32_t& flag : scene_state(state).entry_flags)
        if (flag != 0)
            flag = kIntroEntryRunning;
}

// Scene 6 pauses the entries at its end and scene 8's set-up sets them running again; entries at
// zero stay at zero in both.
void B_func_ov004_022ba98c(void* state)
{
    for (uint32_t& flag : scene_state(state).entry_flags)
        if (flag != 0)
            flag = kIntroEntryPaused;
}

void B_Ov004_LoadObjGraphics(void*)
{
    const char* characters = intro_name(kSceneObjCharactersKey);
    const char* palette = intro_name(kSceneObjPaletteKey);
    // Both names are checked before either is used, so a missing key leaves characters and palette
    // untouched.
    if (characters == nullptr || palette == nullptr) {
        port_fault_keep(intro_fault(), "Invalid intro resource key");
        return;
    }
    B_Ov004_UnpackResource(characters, intro_video.intro_obj[0]);
    B_Ov004_CopyResource(
        reinterpret_cast<uintptr_t>(palette), intro_video.intro_gfx[0].palette + kSceneObjPaletteOffset);
}

void B_Ov004_SetupOrtho3d()
{
    B_G3i_OrthoW_(0, 0, 0, 0, 0, 0, 0, nullptr);
}

void B_Ov004_SetupPerspective3d()
{
    B_G3i_PerspectiveW_(0, 0, 0, 0, 0, 0, nullptr);
}

void B_Ov004_Init3d()
{
    B_G3X_Reset();
    for (uint32_t command : kSceneIgnoredCommands)
        B_GxWrite(command, 0);
    // This is the outer push: the scenes' draw functions call B_func_ov004_022ada10 once for each
    // push of their own and once more at the end for this one.
    B_GxWrite(kGxPush, 0);
    B_GxWrite(kGxMatrixMode, 3);
    B_GxWrite(kGxIdentity, 0);
    // Mode 2 is left selected, so the turns, moves and scales the scenes send later do not disturb
    // the identity loaded under mode 3.
    B_GxWrite(kGxMatrixMode, 2);
    B_GxWrite(kSceneIgnoredAfter, 0);
    B_GxWrite(kGxPolygonAttributes, kScenePolygonAttributes);
}

void B_Ov004_SendTexturedQuad(int32_t x, int32_t y, int32_t z, uint32_t s_code, uint32_t t_code, int32_t width,
    int32_t height, int32_t s, int32_t t, uint32_t address, uint32_t palette)
{
    // The address is sent in units of 8 bytes and the palette in units of 16, so lower bits are
    // lost. Address 0x8000 with codes 5 and 4 gives 0x6E501000.
    B_GxWrite(kGxTexImage, (address / 8) | s_code << 20 | t_code << 23 | kSceneTexFormat);
    B_GxWrite(kGxTexPalette, palette / 16);
    B_GxWrite(kGxBegin, 0);
    B_GxWrite(kGxColour, kSceneWhite);
    scene_quad(x, y, x + width, y + height, z, s, t, s + width, t + height);
    B_GxWrite(kGxEnd, 0);
}

void B_Ov004_SendCentredQuad(int32_t x, int32_t y, int32_t z, uint32_t s_code, uint32_t t_code, int32_t width,
    int32_t height, uint32_t address, uint32_t palette, uint32_t grey)
{
    B_GxWrite(kGxTexImage, (address / 8) | s_code << 20 | t_code << 23 | kSceneTexFormat);
    B_GxWrite(kGxTexPalette, palette / 16);
    B_GxWrite(kGxBegin, 0);
    // Grey has five bits, 31 being white; 32 would wrap to black. The same value fills all three
    // colour fields.
    const uint32_t g = grey & 31u;
    B_GxWrite(kGxColour, g | g << 5 | g << 10);
    const int32_t cx = x + 32;
    const int32_t cy = y + 64;
    // The far edges are the near ones plus the full size, so an odd size loses nothing: width 5
    // around 0 spans -2 to 3.
    scene_quad(cx - width / 2, cy - height / 2, cx - width / 2 + width, cy - height / 2 + height, z, 0, 0, 64, 128);
    B_GxWrite(kGxEnd, 0);
}

void B_Ov004_InitTileMap(void* state, int32_t width, int32_t height)
{
    IntroBlockView& view = scene_state(state).view;
    // Counted in 64 bits so that large sides cannot wrap to a small size; 3 x 3 blocks take 18,432
    // bytes. The signs are tested apart because two negative sides give a positive product.
    const auto bytes = static_cast<int64_t>(width) * height * kSceneBlockSide * kSceneBlockSide * 2;
    if (width < 0 || height < 0 || bytes > kIntroBlockBufferBytes) {
        port_fault_keep(intro_fault(), "Intro map range");
        return;
    }
    view.width = width;
    view.height = height;
    view.x = 0;
    view.y = 0;
    view.blocks = reinterpret_cast<uint16_t*>(intro_services.intro_block_buffer);
    // The same buffer stages wallpaper characters, so blitting a block overwrites a wallpaper that
    // is loaded but not yet shown.
    view.unpack = intro_services.intro_bg3_buffer;
    std::memset(intro_services.intro_block_buffer, 0, sizeof(intro_services.intro_block_buffer));
}

void B_Ov004_FillBlock(void* state, int32_t column, int32_t row, uint16_t value)
{
    IntroBlockView& view = scene_state(state).view;
    for (int32_t j = 0; j < kSceneBlockSide; ++j)
        for (int32_t i = 0; i < kSceneBlockSide; ++i) {
            // The range depends on the block alone, so a bad one fails at the first entry, before
            // anything is written.
            uint16_t* entry = scene_block_entry(view, column, row, i, j);
            if (entry == nullptr) {
                port_fault_keep(intro_fault(), "Intro map rectangle range");
                return;
            }
            *entry = value;
        }
}

void B_Ov004_BlitBlockWithFlags(
    void* state, int32_t column, int32_t row, const char* name, uint16_t flags, bool mirrored)
{
    IntroBlockView& view = scene_state(state).view;
    // Testing entry (0, 0) covers the whole block, which lets the loop write without a test.
    if (view.unpack == nullptr || scene_block_entry(view, column, row, 0, 0) == nullptr) {
        port_fault_keep(intro_fault(), "Intro map rectangle range");
        return;
    }
    B_Ov004_UnpackResource(name, view.unpack);
    for (int32_t j = 0; j < kSceneBlockSide; ++j)
        for (int32_t i = 0; i < kSceneBlockSide; ++i) {
            // Mirrored, column 0 takes source column 31; in row 2 that is entry 95, bytes 190 and
            // 191, low byte first.
            const int32_t from = j * kSceneBlockSide + (mirrored ? kSceneBlockSide - 1 - i : i);
            const auto value = static_cast<uint16_t>(view.unpack[from * 2] | view.unpack[from * 2 + 1] << 8);
            *scene_block_entry(view, column, row, i, j) = static_cast<uint16_t>(value | flags);
        }
}

void B_Ov004_BlitBlock(void* state, int32_t column, int32_t row, const char* name)
{
    B_Ov004_BlitBlockWithFlags(state, column, row, name, 0, false);
}

// Reversing a row only moves its tiles; the flip bit also turns each tile's picture, and a mirror
// image needs both.
void B_Ov004_BlitBlockMirrored(void* state, int32_t column, int32_t row, const char* name)
{
    B_Ov004_BlitBlockWithFlags(state, column, row, name, kSceneFlipX, true);
}

void B_Ov004_LoadBg3FromResource(const char* name, uint64_t characters_offset, uint64_t map_offset, uint32_t slot)
{
    uint64_t size = 0;
    const uint8_t* data = B_Ov004_GetResourceData(name, &size);
    if (data == nullptr)
        return;
    if (characters_offset >= size || map_offset >= size) {
        port_fault_keep(intro_fault(), "Invalid intro compressed resource or destination");
        return;
    }
    uint8_t* map = intro_video.intro_gfx[0].layers[3].map;
    B_Data_Unpack(data + characters_offset, intro_services.intro_bg3_buffer);
    B_Data_Unpack(data + map_offset, map);
    // The slot lands in the top four bits of each entry: slot 3 turns 0x0025 into 0x3025.
    B_TileMap_AddToEntries(map, kSceneWallpaperMapBytes, static_cast<int32_t>(slot << 12));
}

void B_Ov004_ShowLoadedBg3()
{
    IntroGfx& g = intro_video.intro_gfx[0];
    IntroState& s = intro_state;
    const uint32_t n = g.layers[3].background & 3u;
    const uint32_t base = ((g.bg_control[n] >> kIntroBgCharShift) & kIntroBgCharMask) * 16384u;
    // bg3_buffers[0] holds the half on display, so successive shows alternate; from 0, the copy
    // goes 65,536 bytes further.
    const uint32_t hidden = s.bg3_buffers[0] != 0 ? 0u : 1u;
    B_Mem_Copy32(
        intro_services.intro_bg3_buffer, g.characters + base + hidden * kSceneBg3HalfBytes, kSceneBg3HalfBytes);
    s.bg3_buffers[0] = hidden;
    s.bg3_buffers[1] = 1;
    // This base is not background 3's alone: opening_characters adds it, times four 16 KiB blocks,
    // for whichever layer it unpacks.
    intro_video.intro_display_char_base = hidden;
    // Clears the four background enables but leaves bit 12, which the scenes' wider mask 0x1F00
    // also covers.
    g.display_control = static_cast<uint16_t>((g.display_control & ~0x0F00u) | (kIntroBgEnable0 << 3));
}

// The centre keeps 32 bits while the other values are cut to 16. Scene 5 places source point 96 at
// screen x 352, so source column 0 starts at 256, just past the right edge.
void B_Ov004_SetBg3Params(void* state, int32_t centre_x, int32_t centre_y, int32_t x, int32_t y, int32_t scale_x,
    int32_t scale_y, int32_t angle)
{
    IntroBg3Params& bg3 = scene_state(state).bg3;
    bg3.centre_x = centre_x;
    bg3.centre_y = centre_y;
    bg3.x = static_cast<int16_t>(x);
    bg3.y = static_cast<int16_t>(y);
    bg3.scale_x = static_cast<int16_t>(scale_x);
    bg3.scale_y = static_cast<int16_t>(scale_y);
    bg3.angle = static_cast<int16_t>(angle);
}

void B_Ov004_SetBg3Center(void* state, int32_t x, int32_t y)
{
    scene_state(state).bg3.x = static_cast<int16_t>(x);
    scene_state(state).bg3.y = static_cast<int16_t>(y);
}

// A scale of 256 is 1:1, as in scene 5's set-up; place and angle stay as they were.
void B_Ov004_SetBg3Scale(void* state, int32_t x, int32_t y)
{
    scene_state(state).bg3.scale_x = static_cast<int16_t>(x);
    scene_state(state).bg3.scale_y = static_cast<int16_t>(y);
}
