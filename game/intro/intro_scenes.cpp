#include "game/intro/intro_scenes.h"

#include "game/intro/intro_binding.h"
#include "game/intro/intro_errors.h"
#include "game/intro/intro_geometry.h"
#include "game/intro/intro_runtime.h"
#include "game/intro/intro_scene_services.h"
#include "game/intro/intro_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/intro/intro_video.h"
#include "game/shell/data/native_battle_art.h"

#include <cstdint>
#include <initializer_list>

namespace {

// The layer groups of the scenes (intro data keys).
constexpr uint32_t kOpeningGroupScene5 = 0x022be868;
constexpr uint32_t kOpeningGroupScenes7And9 = 0x022be8b8;
constexpr uint32_t kOpeningGroupScenes6And8 = 0x022be908;
constexpr uint32_t kOpeningGroupScene10 = 0x022be958;

// Display control enables: backgrounds 0..3 and the sprites.
constexpr uint16_t kOpeningBg0 = kIntroBgEnable0;
constexpr uint16_t kOpeningBg1 = kIntroBgEnable0 << 1;
constexpr uint16_t kOpeningBg2 = kIntroBgEnable0 << 2;
constexpr uint16_t kOpeningBg3 = kIntroBgEnable0 << 3;
constexpr uint16_t kOpeningObj = kIntroObjEnable;
constexpr uint16_t kOpeningShowMask = 0x1F00;
constexpr uint16_t kOpeningAll = kOpeningBg0 | kOpeningBg1 | kOpeningBg2 | kOpeningBg3 | kOpeningObj;

// Layers of a layer group, as bits of a mask.
constexpr uint32_t kOpeningLayer1 = 1u << 1;
constexpr uint32_t kOpeningLayer2 = 1u << 2;
constexpr uint32_t kOpeningLayer3 = 1u << 3;

// Byte offsets into a palette block: background banks of 32 bytes, the sprite colours after the 512 background ones.
constexpr uint32_t kOpeningBankBytes = 32;
constexpr uint32_t kOpeningObjPalette = 512;
constexpr uint32_t kOpeningBank8 = 8 * kOpeningBankBytes;
// Bytes of a 32 x 32 screen block of map entries; the palette save area copies the whole palette block.
constexpr uint32_t kOpeningScreenBlock = 2048;
// Blend weights of no blending.
constexpr uint16_t kOpeningEvaFull = 16;
// Brightness of black.
constexpr int8_t kOpeningBlack = -16;
// Map entry additions: palette banks 1, 2 and 8.
constexpr int32_t kOpeningAddBank1 = 0x1000;
constexpr int32_t kOpeningAddBank2 = 0x2000;
constexpr int32_t kOpeningAddBank8 = 0x8000;

// Commander pictures and palettes by id (co_copy); the second picture of scene 5 lies 16 KiB further.
constexpr uint32_t kOpeningCoPicture = 0x1000;
constexpr uint32_t kOpeningCoPalette = 0x2000;
constexpr uint32_t kOpeningSecondPicture = 16384;

// Portraits: their row, and the sprite character offsets (priority, palette bank and first tile in attribute 2).
constexpr int32_t kOpeningPortraitY = 160;
constexpr int32_t kOpeningPortraitFirst = 2048;
constexpr int32_t kOpeningPortraitSecond = 6656;
constexpr int32_t kOpeningPortraitSingle = 1024;

// Scene 5's background 3: the source point (96, 96) placed at (352, 96), 1:1, not turned; the quads' and the
// portraits' first places.
constexpr int32_t kOpeningBg3Centre = 96;
constexpr int32_t kOpeningBg3X = 352;
constexpr int32_t kOpeningBg3Scale = 256;
constexpr int32_t kOpeningQuadStart = 256;
constexpr int32_t kOpeningPortraitStart = 384;
// The turning quads of scenes 5, 7 and 9 hang 16 units high.
constexpr int32_t kOpeningQuadY = -16;

// Entries of the 4,096-step sine/cosine pair table, and the shift of an angle to its entry.
constexpr uint32_t kOpeningPairMask = 4095;
constexpr uint32_t kOpeningPairShift = 4;

// The last frames of the scenes.
constexpr int32_t kOpeningEnd5 = kIntroSceneLastFrames[0];
constexpr int32_t kOpeningEnd6 = kIntroSceneLastFrames[1];
constexpr int32_t kOpeningEnd7 = kIntroSceneLastFrames[2];
constexpr int32_t kOpeningEnd8 = kIntroSceneLastFrames[3];
constexpr int32_t kOpeningEnd9 = kIntroSceneLastFrames[4];
constexpr int32_t kOpeningEnd10 = kIntroSceneLastFrames[5];

IntroState& opening_state(IntroTask* task)
{
    return task->work != nullptr ? *static_cast<IntroState*>(task->work) : intro_state;
}

int32_t& opening_var(IntroTask* task, uint32_t var)
{
    return opening_state(task).vars[var];
}

// Selects the upper screen's record for a group of register writes and restores the previous selection after.
class OpeningUpper {
public:
    OpeningUpper()
        : saved_(intro_video.B_data_027c0280)
    {
        B_Screen_SetCurrentGfx(&intro_video.intro_gfx[0]);
    }
    ~OpeningUpper() { B_Screen_SetCurrentGfx(saved_); }
    OpeningUpper(const OpeningUpper&) = delete;
    OpeningUpper& operator=(const OpeningUpper&) = delete;
    IntroGfx& gfx() { return *intro_video.B_data_027c0280; }

private:
    IntroGfx* saved_;
};

uint32_t opening_background(const IntroGfx& g, uint32_t layer)
{
    return g.layers[layer].background & 3u;
}

// The name a key of the intro data gives; null (latched) for a key without one.
const char* opening_name(uint32_t key)
{
    const char* name = intro_name(key);
    if (name == nullptr)
        port_fault_keep(intro_fault(), "Invalid intro resource key");
    return name;
}

// The layer group of `key` laid out on the current record (a missing group leaves the layers as they were).
void opening_layers(uint32_t key)
{
    const IntroLayer* group = intro_layer_group(key);
    if (group == nullptr) {
        port_fault_keep(intro_fault(), "Invalid intro resource key");
        return;
    }
    B_Screen_InitLayers(group);
}

// Background mode 0 (four text backgrounds) and the layer group of `key`.
void opening_text_layers(uint32_t key)
{
    B_Screen_SetBgMode(0);
    opening_layers(key);
}

// The priority written into the background control of layers 0 to 3.
void opening_priorities(IntroGfx& g, uint16_t p0, uint16_t p1, uint16_t p2, uint16_t p3)
{
    const uint16_t priorities[kIntroLayers] = { p0, p1, p2, p3 };
    for (uint32_t layer = 0; layer < kIntroLayers; ++layer) {
        uint16_t& control = g.bg_control[opening_background(g, layer)];
        control = static_cast<uint16_t>((control & ~kIntroBgPriorityMask) | priorities[layer]);
    }
}

// The backgrounds and sprites shown.
void opening_show(IntroGfx& g, uint16_t enables)
{
    g.display_control = static_cast<uint16_t>((g.display_control & ~kOpeningShowMask) | enables);
}

void opening_no_blend(IntroGfx& g)
{
    g.blend_control = static_cast<uint8_t>(g.blend_control & ~kIntroBlendModeMask);
    for (uint32_t n = 0; n < kIntroLayers; ++n) {
        g.first_target[n] = 0;
        g.second_target[n] = 0;
    }
    g.backdrop_flags = 0;
    g.eva = kOpeningEvaFull;
    g.evb = 0;
}

// Alpha blending of the layers of `first` over those of `second` (masks of layer bits).
void opening_alpha(IntroGfx& g, uint32_t first, uint32_t second, uint16_t eva, uint16_t evb)
{
    opening_no_blend(g);
    g.blend_control = static_cast<uint8_t>(g.blend_control | kIntroBlendAlpha);
    for (uint32_t layer = 0; layer < kIntroLayers; ++layer) {
        g.first_target[opening_background(g, layer)] = (first >> layer) & 1u;
        g.second_target[opening_background(g, layer)] = (second >> layer) & 1u;
    }
    g.eva = eva;
    g.evb = evb;
}

void opening_scroll(IntroGfx& g, uint32_t layer, int32_t x, int32_t y)
{
    const uint32_t n = opening_background(g, layer);
    g.scroll_x[n] = static_cast<uint16_t>(x);
    g.scroll_y[n] = static_cast<uint16_t>(y);
}

void opening_scroll_x(IntroGfx& g, uint32_t layer, int32_t x)
{
    g.scroll_x[opening_background(g, layer)] = static_cast<uint16_t>(x);
}

void opening_scroll_y(IntroGfx& g, uint32_t layer, int32_t y)
{
    g.scroll_y[opening_background(g, layer)] = static_cast<uint16_t>(y);
}

void opening_scrolls_zero(IntroGfx& g)
{
    for (uint32_t n = 0; n < kIntroLayers; ++n) {
        g.scroll_x[n] = 0;
        g.scroll_y[n] = 0;
    }
}

// A layer's characters, unpacked where the display reads its background's characters.
void opening_characters(IntroGfx& g, uint32_t layer, uint32_t key)
{
    const char* name = opening_name(key);
    if (name == nullptr)
        return;
    const uint32_t control = g.bg_control[opening_background(g, layer)];
    // At most (4 + 15) x 16 KiB: inside the screen's 512 KiB.
    const uint32_t base
        = (intro_video.intro_display_char_base * 4 + ((control >> kIntroBgCharShift) & kIntroBgCharMask)) * 16384u;
    B_Ov004_UnpackResource(name, g.characters + base);
}

// The bytes of a layer's map for its screen size: the affine or the text table of the intro data.
uint32_t opening_map_bytes(const IntroGfx& g, uint32_t layer)
{
    const uint32_t size = g.layers[layer].screen_size & 3u;
    return B_Screen_IsAffineBg(opening_background(g, layer)) ? intro_map_sizes.intro_affine_map_sizes[size]
                                                             : intro_map_sizes.intro_text_map_sizes[size];
}

// A layer's map, unpacked into the layer's own map area.
void opening_map(IntroGfx& g, uint32_t layer, uint32_t key)
{
    const char* name = opening_name(key);
    if (name != nullptr)
        B_Ov004_UnpackResource(name, g.layers[layer].map);
}

// A layer's map with `add` added to every entry over the map's size (palette bank add >> 12).
void opening_map_add(IntroGfx& g, uint32_t layer, uint32_t key, int32_t add)
{
    opening_map(g, layer, key);
    B_TileMap_AddToEntries(g.layers[layer].map, opening_map_bytes(g, layer), add);
}

// Clears one 32 x 32 screen block (0 or 1) of a layer's map.
void opening_clear_block(IntroGfx& g, uint32_t layer, uint32_t block)
{
    B_Mem_Zero32(0, g.layers[layer].map + block * kOpeningScreenBlock, kOpeningScreenBlock);
}

// A whole palette resource copied to `offset` bytes into the screen's palette block.
void opening_palette(IntroGfx& g, uint32_t key, uint32_t offset)
{
    const char* name = opening_name(key);
    if (name != nullptr)
        B_Ov004_CopyResource(reinterpret_cast<uintptr_t>(name), g.palette + offset);
}

// Commander n's picture into the sprite characters at `offset` and its palette into sprite bank `bank`.
void opening_commander(IntroGfx& g, uint32_t co, uint32_t offset, uint32_t bank)
{
    B_Ov004_CopyResource(kOpeningCoPicture + co, intro_video.intro_obj[0] + offset);
    B_Ov004_CopyResource(kOpeningCoPalette + co, g.palette + kOpeningObjPalette + bank * kOpeningBankBytes);
}

// The palette block copied into the save area, then `count` background banks from `first` cleared to black.
void opening_save_palette(IntroState& s, IntroGfx& g, uint32_t first, uint32_t count)
{
    B_Mem_Copy32(g.palette, s.palette_save, kIntroPaletteBytes);
    B_Mem_Zero32(0, g.palette + first * kOpeningBankBytes, count * kOpeningBankBytes);
}

// Starts the script of `key` as a task of the first pass in the scene's next slot.
void opening_script(IntroTask* control, uint32_t key)
{
    IntroState& s = opening_state(control);
    IntroTask* task = B_Task_Create(intro_script(key), kIntroGroupFirst);
    B_Ov004_SetSlotTask(&s, task, static_cast<uint32_t>(control->counter));
    ++control->counter;
}

// The scene's end: the clock restarts, the pending change is cleared, the control task resumes.
void opening_end(IntroTask* control)
{
    IntroState& s = opening_state(control);
    B_Ov004_StartClock(&s);
    B_func_ov004_022bb1d8(&s);
    B_Task_ResumeScript(control);
}

// The timed events of one call of a per-frame function, numbered in the order they are tested.
class OpeningEvents {
public:
    explicit OpeningEvents(IntroState& s)
        : state_(s)
    {
    }
    bool at(int32_t frame) { return B_Ov004_CheckTimedEvent(&state_, next_++, frame) != 0; }

private:
    IntroState& state_;
    uint32_t next_ = 0;
};

// The quad state of scenes 7 and 9: which quad, its x, its depth and its angle.
void opening_quad_state(IntroTask* control, int32_t quad, int32_t x, int32_t z, int32_t angle)
{
    opening_var(control, kVarA) = quad;
    opening_var(control, kVarB) = x;
    opening_var(control, kVarC) = z;
    opening_var(control, kVarD) = angle;
}

void opening_translate(int32_t x, int32_t y, int32_t z)
{
    B_GxWrite(kGxTranslate, static_cast<uint32_t>(x));
    B_GxWrite(kGxTranslate, static_cast<uint32_t>(y));
    B_GxWrite(kGxTranslate, static_cast<uint32_t>(z));
}

// Turns the current matrix about y by `angle` (65,536 a turn: entry angle >> 4 of the pair table).
void opening_rotate_y(int32_t angle)
{
    const uint32_t entry = static_cast<uint32_t>(angle >> kOpeningPairShift) & kOpeningPairMask;
    const uint8_t* pair = data_0214d4c4 + 4u * entry;
    const auto sine = static_cast<int16_t>(pair[0] | pair[1] << 8);
    const auto cosine = static_cast<int16_t>(pair[2] | pair[3] << 8);
    B_G3_RotY(sine, cosine);
}

// The block map of scenes 5, 7 and 9: 3 x 3 blocks, the first row blank; `mirrored` puts the four picture blocks
// one column further right, each mirrored, in swapped order.
void opening_block_map(IntroState& s, bool mirrored)
{
    B_Ov004_InitTileMap(&s, 3, 3);
    for (int32_t column = 0; column < 3; ++column)
        B_Ov004_FillBlock(&s, column, 0, 0);
    const uint32_t rows[2][2] = { { 0x022bddc8, 0x022bddc4 }, { 0x022bdd78, 0x022bdd7c } };
    for (int32_t row = 1; row <= 2; ++row) {
        const uint32_t* blocks = rows[row - 1];
        if (!mirrored) {
            B_Ov004_BlitBlock(&s, 0, row, opening_name(blocks[0]));
            B_Ov004_BlitBlock(&s, 1, row, opening_name(blocks[1]));
            B_Ov004_FillBlock(&s, 2, row, 0);
        } else {
            B_Ov004_FillBlock(&s, 0, row, 0);
            B_Ov004_BlitBlockMirrored(&s, 1, row, opening_name(blocks[1]));
            B_Ov004_BlitBlockMirrored(&s, 2, row, opening_name(blocks[0]));
        }
    }
}

// --- Scene 5 ------------------------------------------------------------------------------------------------------

// Background 3's parameters and the quads' and portraits' places of the scene's start (again at frame 223).
void opening5_places(IntroTask* control)
{
    B_Ov004_SetBg3Params(&opening_state(control), kOpeningBg3Centre, kOpeningBg3Centre, kOpeningBg3X, kOpeningBg3Centre,
        kOpeningBg3Scale, kOpeningBg3Scale, 0);
    opening_var(control, kVarA) = kOpeningQuadStart;
    opening_var(control, kVarC) = 0;
    opening_var(control, kVarE) = kOpeningPortraitStart;
}

// Frames 25 and 249: layers 1 and 2 show the two halves of one picture, which their slide brings in.
void opening5_banner_layers(IntroTask* control)
{
    OpeningUpper upper;
    IntroGfx& g = upper.gfx();
    opening_priorities(g, 0, 1, 2, 3);
    opening_show(g, kOpeningBg0 | kOpeningBg1 | kOpeningBg2);
    opening_scroll(g, 1, 256, 0);
    opening_scroll(g, 2, 0, 0);
    opening_characters(g, 1, 0x022bddc0);
    opening_characters(g, 2, 0x022bddc0);
    opening_map_add(g, 1, 0x022bddbc, kOpeningAddBank1);
    opening_clear_block(g, 1, 1);
    opening_map_add(g, 2, 0x022bddbc, kOpeningAddBank2);
    opening_clear_block(g, 2, 0);
    opening_palette(g, 0x022bddb8, 1 * kOpeningBankBytes);
    opening_script(control, 0x022be598);
}

// Frames 193 and 417 up to the block map: layer 1 takes the block map's characters and colours.
void opening5_block_layer(IntroGfx& g)
{
    opening_show(g, kOpeningBg0 | kOpeningBg1 | kOpeningBg3 | kOpeningObj);
    opening_scroll_x(g, 1, -256);
    opening_characters(g, 1, 0x022bdd74);
    opening_palette(g, 0x022bdd48, 1 * kOpeningBankBytes);
}

void opening5_draw(IntroTask* control)
{
    B_Ov004_Init3d();
    const int32_t angles[2] = { opening_var(control, kVarC), opening_var(control, kVarD) };
    const int32_t xs[2] = { opening_var(control, kVarA), opening_var(control, kVarB) };
    for (uint32_t quad = 0; quad < 2; ++quad) {
        B_GxWrite(kGxPush, 0);
        opening_rotate_y(angles[quad]);
        opening_translate(xs[quad], kOpeningQuadY, 0);
        B_Ov004_SendTexturedQuad(0, 0, 0, 5, 5, 240, 32, 0, static_cast<int32_t>(quad * 32), 0, 0);
        B_func_ov004_022ada10();
    }
    B_func_ov004_022ada10();
    B_func_0200270c(opening_var(control, kVarE), kOpeningPortraitY, kOpeningPortraitFirst, 0, 0);
    B_func_0200270c(opening_var(control, kVarF), kOpeningPortraitY, kOpeningPortraitSecond, 0, 1);
}

// The events of one half of scene 5 (the first commander, then the second): background 0 alone and the first
// script; the banner layers; backgrounds 0 and 3 and the sprites with four scripts; the block map with its script
// and the fade to white.
struct Opening5Half {
    int32_t start;
    uint32_t start_script;
    int32_t banner;
    int32_t entrance;
    uint32_t entrance_scripts[4];
    int32_t block;
    bool mirrored;
    uint32_t block_script;
};

constexpr Opening5Half kOpening5Halves[2] = {
    { 0, 0x022be518, 25, 83, { 0x022be678, 0x022be6d8, 0x022be758, 0x022be7b8 }, 193, false, 0x022be5d8 },
    { 224, 0x022be578, 249, 307, { 0x022be6b8, 0x022be738, 0x022be798, 0x022bdf98 }, 417, true, 0x022be5f8 },
};

void opening5_half(IntroTask* control, OpeningEvents& events, const Opening5Half& half)
{
    if (events.at(half.start)) {
        {
            OpeningUpper upper;
            opening_show(upper.gfx(), kOpeningBg0);
            upper.gfx().brightness = 0;
        }
        opening_script(control, half.start_script);
    }
    if (events.at(half.banner))
        opening5_banner_layers(control);
    if (events.at(half.entrance)) {
        {
            OpeningUpper upper;
            opening_show(upper.gfx(), kOpeningBg0 | kOpeningBg3 | kOpeningObj);
        }
        for (const uint32_t script : half.entrance_scripts)
            opening_script(control, script);
    }
    if (events.at(half.block)) {
        {
            OpeningUpper upper;
            opening5_block_layer(upper.gfx());
        }
        opening_block_map(opening_state(control), half.mirrored);
        opening_script(control, half.block_script);
        B_func_020fccd8(nullptr, 27);
    }
}

// --- Scenes 6 and 8 -----------------------------------------------------------------------------------------------

// The background of scenes 6 and 8 on layer 2.
void opening_panels_background(IntroGfx& g)
{
    opening_characters(g, 2, 0x022bdd88);
    opening_map_add(g, 2, 0x022bddf8, 0);
    opening_palette(g, 0x022bde0c, 0);
}

// The two picture panels of scenes 6 and 8, A pixels to the side.
void opening_panels_draw(IntroTask* control)
{
    const int32_t a = opening_var(control, kVarA);
    B_Ov004_Init3d();
    B_Ov004_SendTexturedQuad(a + 16, 16, 0, 5, 4, 256, 128, 0, 0, 0x8000, 160);
    B_Ov004_SendTexturedQuad(a + 272, 16, 0, 5, 4, 256, 128, 0, 0, 0xC000, 160);
    B_func_ov004_022ada10();
}

// --- Scenes 7 and 9 -----------------------------------------------------------------------------------------------

// The set-up shared by scenes 7 and 9: layer 3 faded in later from the save area, blending ready for layers 1-3.
void opening_quad_scene_setup(IntroTask* control, uint32_t characters, uint32_t map, uint32_t palette)
{
    IntroState& s = opening_state(control);
    OpeningUpper upper;
    IntroGfx& g = upper.gfx();
    opening_text_layers(kOpeningGroupScenes7And9);
    opening_priorities(g, 0, 1, 2, 3);
    opening_alpha(g, 0, kOpeningLayer1 | kOpeningLayer2 | kOpeningLayer3, kOpeningEvaFull, 0);
    opening_show(g, kOpeningBg3);
    opening_scrolls_zero(g);
    opening_characters(g, 3, characters);
    opening_map_add(g, 3, map, kOpeningAddBank8);
    opening_palette(g, palette, kOpeningBank8);
    opening_save_palette(s, g, 8, 8);
    opening_scroll(g, 1, 256, 0);
}

// The rest of the set-up of scenes 7 and 9.
void opening_quad_scene_values(IntroTask* control)
{
    IntroState& s = opening_state(control);
    for (uint32_t var = kVarA; var <= kVarD; ++var)
        s.vars[var] = 0;
    B_Ov004_SetupPerspective3d();
    s.vars[kVarE] = -128;
    s.vars[kVarF] = 0;
    B_Ov004_ClearSlots(&s);
}

// Frame 0 of scenes 7 and 9: layer 3 fades in from black, then the scene's first script.
void opening_quad_scene_start(IntroTask* control, uint32_t script)
{
    IntroState& s = opening_state(control);
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_show(g, kOpeningBg0 | kOpeningBg3 | kOpeningObj);
        g.brightness = 0;
    }
    B_PaletteFade_StartFromBlack(nullptr, s.palette_save + kOpeningBank8, 30, 8, 8);
    opening_script(control, script);
}

void opening_commander_at(uint32_t co)
{
    OpeningUpper upper;
    opening_commander(upper.gfx(), co, 0, 0);
}

// The block map change of scenes 7 and 9 (scene 5's frame 193), its view script and the fade.
void opening_quad_scene_close(IntroTask* control, uint32_t script)
{
    opening_block_map(opening_state(control), false);
    opening_script(control, script);
}

// One turning quad of 128 x 32 texels from (s, t), palette `palette`, and the portrait.
struct OpeningQuadLook {
    int32_t s, t;
    uint32_t palette;
};

void opening_quad_scene_draw(IntroTask* control, const OpeningQuadLook looks[3])
{
    B_Ov004_Init3d();
    const int32_t quad = opening_var(control, kVarA);
    if (quad >= 1 && quad <= 3) {
        const OpeningQuadLook& look = looks[quad - 1];
        B_GxWrite(kGxPush, 0);
        opening_rotate_y(opening_var(control, kVarD));
        opening_translate(opening_var(control, kVarB), kOpeningQuadY, opening_var(control, kVarC));
        B_Ov004_SendTexturedQuad(0, 0, 0, 5, 5, 128, 32, look.s, look.t, 0, look.palette);
        B_func_ov004_022ada10();
    }
    B_func_ov004_022ada10();
    B_func_0200270c(
        opening_var(control, kVarE), kOpeningPortraitY, kOpeningPortraitSingle, 0, opening_var(control, kVarF));
}

// --- Scene 10 -----------------------------------------------------------------------------------------------------

// One wallpaper of scene 10: its name's key, the globals of its offsets, the frames it is loaded and shown at, its
// scroll and the script started with it (0 for none).
struct OpeningWallpaper {
    uint32_t name;
    const uint64_t* map;
    int32_t load_frame;
    int32_t show_frame;
    int32_t scroll_x;
    uint32_t script;
};

const OpeningWallpaper kOpeningWallpapers[kIntroExtPaletteSlots] = {
    { 0x022bde84, &intro_wallpapers.RES_WALL_SERETH_MAP, 107, 110, 0, 0x022be0d8 },
    { 0x022bde54, &intro_wallpapers.RES_WALL_DALT_MAP, 127, 130, 64, 0x022be1b8 },
    { 0x022bde74, &intro_wallpapers.RES_WALL_VALLA_MAP, 157, 160, 0, 0x022be298 },
    { 0x022bdec4, &intro_wallpapers.RES_WALL_HOLLGER_MAP, 167, 170, 64, 0x022be358 },
    { 0x022bde94, &intro_wallpapers.RES_WALL_PENTAR_MAP, 177, 180, 0, 0x022be298 },
    { 0x022bde64, &intro_wallpapers.RES_WALL_OXIL_MAP, 192, 195, 0, 0 },
    { 0x022bdea4, &intro_wallpapers.RES_WALL_VELPO_MAP, 202, 205, 64, 0 },
    { 0x022bdeb4, &intro_wallpapers.RES_WALL_WIXEL_MAP, 212, 215, 0, 0 },
};

// The seven entry records at the scene's start: {active, texture, grey, x, y, width, height}.
const IntroEntry kOpeningEntries[kIntroEntryRecords] = {
    { 0, 0, 16, -32, -64, 64, 128 },
    { 0, 1, 21, -64, -64, 64, 128 },
    { 0, 2, 11, 0, -64, 64, 128 },
    { 0, 3, 26, -96, -64, 64, 128 },
    { 0, 4, 6, 32, -64, 64, 128 },
    { 0, 6, 31, -128, -64, 64, 128 },
    { 0, 5, 1, 64, -64, 64, 128 },
};

// Frames at which the background layers come back over the wallpapers, and the scripts of the entries' appearance.
constexpr int32_t kOpeningLayersBack[] = { 150, 190, 200, 210, 220 };
constexpr int32_t kOpeningLayersBackLast = 220;
struct OpeningTimedScript {
    int32_t frame;
    uint32_t script;
};
constexpr OpeningTimedScript kOpeningEntryScripts[] = {
    { 227, 0x022be138 },
    { 234, 0x022be198 },
    { 241, 0x022be218 },
    { 248, 0x022be278 },
    { 255, 0x022be2f8 },
    { 262, 0x022be338 },
    { 276, 0x022be438 },
    { 290, 0x022be398 },
};

// Layers 1 and 2 of scene 10 with their palette banks 8-15 (frames 0 and 407).
void opening10_layers(IntroGfx& g, uint32_t chars1, uint32_t map1, uint32_t chars2, uint32_t map2, uint32_t palette)
{
    opening_characters(g, 1, chars1);
    opening_map_add(g, 1, map1, kOpeningAddBank8);
    opening_characters(g, 2, chars2);
    opening_map_add(g, 2, map2, kOpeningAddBank8);
    opening_palette(g, palette, kOpeningBank8);
}

void opening10_draw(IntroTask* control)
{
    IntroState& s = opening_state(control);
    const int32_t a = s.vars[kVarA];
    const int32_t b = s.vars[kVarB];
    B_Ov004_Init3d();
    B_Ov004_SendTexturedQuad(-256, b, a, 5, 4, 256, 128, 0, 0, 0x8000, 160);
    B_Ov004_SendTexturedQuad(0, b, a, 5, 4, 256, 128, 0, 0, 0xC000, 160);
    for (const IntroEntry& entry : s.entries) {
        if (entry.active == 0)
            continue;
        B_GxWrite(kGxPush, 0);
        for (const uint32_t factor : { 3u * 4096u, 3u * 4096u, 4096u })
            B_GxWrite(kGxScale, factor);
        B_Ov004_SendCentredQuad(entry.x, s.vars[kVarC] + entry.y, 300, 3, 4, entry.width, entry.height,
            static_cast<uint32_t>(entry.texture) * 4096u + 0x10000u, 192, static_cast<uint32_t>(entry.grey));
        B_func_ov004_022ada10();
    }
    B_func_ov004_022ada10();
}

} // namespace

// --- Scene 5 ------------------------------------------------------------------------------------------------------

void B_Ov004Task_InitSpriteScene(IntroTask* task)
{
    IntroState& s = opening_state(task);
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        // The background mode stays the runtime's (background 3 affine).
        opening_layers(kOpeningGroupScene5);
        opening_priorities(g, 0, 1, 2, 3);
        opening_no_blend(g);
        opening_show(g, kOpeningAll);
        opening_scrolls_zero(g);
        opening_commander(g, 21, 0, 0);
        opening_commander(g, 20, kOpeningSecondPicture, 1);
        opening_characters(g, 3, 0x022bdd3c);
        opening_map(g, 3, 0x022bdd80);
        opening_palette(g, 0x022bddd0, 0);
        g.brightness = 0;
    }
    opening5_places(task);
    B_Ov004_ClearSlots(&s);
    s.vars[kVarB] = kOpeningQuadStart;
    s.vars[kVarD] = 0;
    s.vars[kVarF] = kOpeningPortraitStart;
}

void B_Ov004Task_PlayTwoTurningQuadsScene(IntroTask* task)
{
    IntroState& s = opening_state(task);
    B_Ov004_UpdateElapsedFrames(&s);
    OpeningEvents events(s);
    opening5_half(task, events, kOpening5Halves[0]);
    if (events.at(223))
        opening5_places(task);
    opening5_half(task, events, kOpening5Halves[1]);
    if (events.at(kOpeningEnd5))
        opening_end(task);
    opening5_draw(task);
}

// --- Scene 6 ------------------------------------------------------------------------------------------------------

void B_Ov004Task_InitPictureScene(IntroTask* task)
{
    IntroState& s = opening_state(task);
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_text_layers(kOpeningGroupScenes6And8);
        opening_priorities(g, 0, 1, 2, 3);
        opening_no_blend(g);
        opening_show(g, kOpeningAll);
        opening_scrolls_zero(g);
        opening_panels_background(g);
        opening_save_palette(s, g, 0, 8);
    }
    B_Ov004_LoadObjGraphics(&s);
    B_Ov004_CreateSlotTasks(&s);
    B_Ov004_SetupOrtho3d();
    s.vars[kVarA] = 0;
    B_Ov004_ClearSlots(&s);
}

void B_Ov004Task_RunBannerTimeline(IntroTask* task)
{
    IntroState& s = opening_state(task);
    B_Ov004_UpdateElapsedFrames(&s);
    OpeningEvents events(s);
    if (events.at(0)) {
        {
            OpeningUpper upper;
            IntroGfx& g = upper.gfx();
            opening_show(g, kOpeningBg0 | kOpeningBg2 | kOpeningObj);
            opening_scroll_y(g, 2, 80);
            g.brightness = 0;
        }
        s.vars[kVarA] = 0;
        opening_script(task, 0x022bdfd8);
        opening_script(task, 0x022be038);
    }
    if (events.at(30))
        B_PaletteFade_StartFromBlack(nullptr, s.palette_save, 70, 0, 8);
    if (events.at(kOpeningEnd6)) {
        {
            OpeningUpper upper;
            upper.gfx().brightness = kOpeningBlack;
        }
        B_func_ov004_022ba98c(&s);
        opening_end(task);
    }
    opening_panels_draw(task);
}

// --- Scene 7 ------------------------------------------------------------------------------------------------------

void B_Ov004Task_SetupLayer3SceneWithLayers1And2(IntroTask* task)
{
    opening_quad_scene_setup(task, 0x022bdd54, 0x022bde00, 0x022bdda0);
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_characters(g, 1, 0x022bddc0);
        opening_characters(g, 2, 0x022bddc0);
        opening_map(g, 1, 0x022bddbc);
        opening_clear_block(g, 1, 1);
        opening_map(g, 2, 0x022bddbc);
        opening_clear_block(g, 2, 0);
        opening_palette(g, 0x022bddb8, 0);
    }
    opening_quad_scene_values(task);
}

namespace {

// A commander's entrance of scene 7: everything shown, layer 1 moved, the commander's picture, the portrait's
// place, the quad state and four scripts.
void opening7_entrance(
    IntroTask* control, uint32_t co, int32_t portrait_x, int32_t quad, int32_t quad_x, const uint32_t (&scripts)[4])
{
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_show(g, kOpeningAll);
        opening_scroll_x(g, 1, 256);
        opening_commander(g, co, 0, 0);
    }
    opening_var(control, kVarE) = portrait_x;
    opening_quad_state(control, quad, quad_x, -80, 0);
    for (const uint32_t script : scripts)
        opening_script(control, script);
}

constexpr uint32_t kOpening7FirstScripts[4] = { 0x022be118, 0x022be1f8, 0x022be258, 0x022be2b8 };
constexpr uint32_t kOpening7SecondScripts[4] = { 0x022be158, 0x022be238, 0x022be258, 0x022be2d8 };
constexpr OpeningQuadLook kOpening7Looks[3] = { { 0, 64, 32 }, { 128, 64, 64 }, { 0, 96, 96 } };
constexpr OpeningQuadLook kOpening9Looks[3] = { { 128, 96, 128 }, { 0, 128, 128 }, { 128, 128, 128 } };

} // namespace

void B_Ov004Task_PlayTurningQuadScene2(IntroTask* task)
{
    IntroState& s = opening_state(task);
    B_Ov004_UpdateElapsedFrames(&s);
    OpeningEvents events(s);
    if (events.at(0))
        opening_quad_scene_start(task, 0x022be098);
    if (events.at(18))
        opening7_entrance(task, 22, -96, 1, 128, kOpening7FirstScripts);
    if (events.at(48)) {
        opening_quad_state(task, 1, -64, 0, -17408);
        opening_script(task, 0x022be178);
    }
    if (events.at(80))
        opening7_entrance(task, 23, 208, 2, -256, kOpening7SecondScripts);
    if (events.at(110)) {
        opening_quad_state(task, 2, -64, 0, 17408);
        opening_script(task, 0x022be1d8);
    }
    if (events.at(142))
        opening7_entrance(task, 24, -96, 3, 128, kOpening7FirstScripts);
    if (events.at(172)) {
        opening_quad_state(task, 3, -64, 0, -17408);
        opening_script(task, 0x022be178);
    }
    if (events.at(192)) {
        opening_quad_scene_close(task, 0x022be5d8);
        B_func_020fccd8(nullptr, 27);
    }
    if (events.at(kOpeningEnd7))
        opening_end(task);
    opening_quad_scene_draw(task, kOpening7Looks);
}

// --- Scene 8 ------------------------------------------------------------------------------------------------------

void B_Ov004Task_SetupLayer2Scene(IntroTask* task)
{
    IntroState& s = opening_state(task);
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_text_layers(kOpeningGroupScenes6And8);
        opening_priorities(g, 0, 1, 3, 2);
        opening_show(g, 0);
        opening_no_blend(g);
        opening_scrolls_zero(g);
        B_Gfx_ClearLayerMap(2);
        opening_panels_background(g);
    }
    B_Ov004_LoadObjGraphics(&s);
    B_func_ov004_022ba964(&s);
    B_Ov004_SetupOrtho3d();
    s.vars[kVarA] = 0;
    B_Ov004_ClearSlots(&s);
}

void B_Ov004Task_RunSlidingQuadsTimeline(IntroTask* task)
{
    IntroState& s = opening_state(task);
    B_Ov004_UpdateElapsedFrames(&s);
    OpeningEvents events(s);
    if (events.at(0)) {
        {
            OpeningUpper upper;
            opening_show(upper.gfx(), kOpeningBg0 | kOpeningBg2 | kOpeningObj);
            upper.gfx().brightness = 0;
        }
        s.vars[kVarA] = -144;
        opening_script(task, 0x022bdff8);
        opening_script(task, 0x022be058);
    }
    if (events.at(18)) {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        B_Gfx_ClearLayerMap(1);
        B_Gfx_ClearLayerMap(3);
        opening_characters(g, 1, 0x022bdddc);
        opening_map_add(g, 1, 0x022bddfc, kOpeningAddBank8);
        opening_characters(g, 3, 0x022bddd4);
        opening_map_add(g, 3, 0x022bdd94, kOpeningAddBank8);
        opening_palette(g, 0x022bde10, kOpeningBank8);
    }
    if (events.at(20)) {
        {
            OpeningUpper upper;
            IntroGfx& g = upper.gfx();
            opening_show(g, kOpeningAll);
            opening_scroll(g, 1, 0, 192);
            opening_scroll(g, 3, 0, -64);
            opening_alpha(g, kOpeningLayer1 | kOpeningLayer3, kOpeningLayer2, 0, kOpeningEvaFull);
        }
        opening_script(task, 0x022be318);
        opening_script(task, 0x022be378);
    }
    if (events.at(kOpeningEnd8)) {
        {
            OpeningUpper upper;
            upper.gfx().brightness = kOpeningBlack;
        }
        B_Ov004_DestroySlotTasks(&s);
        opening_end(task);
    }
    opening_panels_draw(task);
}

// --- Scene 9 ------------------------------------------------------------------------------------------------------

void B_Ov004Task_SetupLayer3Scene(IntroTask* task)
{
    opening_quad_scene_setup(task, 0x022bddec, 0x022bde04, 0x022bdd9c);
    opening_quad_scene_values(task);
}

namespace {

// A commander's entrance of scene 9: the portrait's place, the quad state and three scripts (the picture comes
// before, at its own frame).
void opening9_entrance(
    IntroTask* control, int32_t portrait_x, int32_t quad, int32_t quad_x, const uint32_t (&scripts)[3])
{
    opening_var(control, kVarE) = portrait_x;
    opening_quad_state(control, quad, quad_x, -80, 0);
    for (const uint32_t script : scripts)
        opening_script(control, script);
}

constexpr uint32_t kOpening9FirstScripts[3] = { 0x022be458, 0x022be538, 0x022be698 };
constexpr uint32_t kOpening9SecondScripts[3] = { 0x022be498, 0x022be5b8, 0x022be6f8 };
constexpr uint32_t kOpening9ThirdScripts[3] = { 0x022be4f8, 0x022be618, 0x022be6f8 };

} // namespace

void B_Ov004Task_PlayTurningQuadScene(IntroTask* task)
{
    IntroState& s = opening_state(task);
    B_Ov004_UpdateElapsedFrames(&s);
    OpeningEvents events(s);
    if (events.at(0))
        opening_quad_scene_start(task, 0x022be0f8);
    if (events.at(23))
        opening_commander_at(12);
    if (events.at(25))
        opening9_entrance(task, -96, 1, 128, kOpening9FirstScripts);
    if (events.at(51)) {
        opening_quad_state(task, 1, -64, 0, -17408);
        opening_script(task, 0x022be778);
    }
    if (events.at(80)) {
        opening_commander_at(14);
        opening9_entrance(task, 208, 2, -256, kOpening9SecondScripts);
    }
    if (events.at(110)) {
        opening_quad_state(task, 2, -64, 0, 17408);
        opening_script(task, 0x022be7d8);
    }
    if (events.at(140)) {
        opening_commander_at(25);
        opening9_entrance(task, -96, 3, 128, kOpening9ThirdScripts);
    }
    if (events.at(170)) {
        opening_quad_state(task, 3, -64, 0, -17408);
        opening_script(task, 0x022bdfb8);
    }
    if (events.at(195)) {
        opening_quad_scene_close(task, 0x022be658);
        B_BrightnessFade_StartOutBlackScreen0(nullptr, 20);
    }
    if (events.at(kOpeningEnd9))
        opening_end(task);
    opening_quad_scene_draw(task, kOpening9Looks);
}

// --- Scene 10 -----------------------------------------------------------------------------------------------------

void B_Ov004Task_SetupEntryScene(IntroTask* task)
{
    IntroState& s = opening_state(task);
    {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_text_layers(kOpeningGroupScene10);
        opening_priorities(g, 0, 1, 2, 3);
        opening_show(g, kOpeningBg0 | kOpeningBg1 | kOpeningBg2);
        opening_no_blend(g);
        opening_scrolls_zero(g);
    }
    for (uint32_t i = 0; i < kIntroEntryRecords; ++i)
        s.entries[i] = kOpeningEntries[i];
    s.vars[kVarA] = 230;
    s.vars[kVarB] = -32;
    s.vars[kVarC] = 0;
    B_Ov004_ClearSlots(&s);
}

void B_Ov004Task_RunSceneTimeline(IntroTask* task)
{
    IntroState& s = opening_state(task);
    B_Ov004_UpdateElapsedFrames(&s);
    OpeningEvents events(s);
    if (events.at(0)) {
        s.vars[kVarA] = 230;
        s.vars[kVarB] = -32;
        opening_script(task, 0x022be078);
        // Like every started script it takes the next slot, which its clean-up frees.
        opening_script(task, 0x022be3f8);
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        B_Gfx_ClearLayerMap(1);
        B_Gfx_ClearLayerMap(2);
        opening10_layers(g, 0x022bdddc, 0x022bddfc, 0x022bddd4, 0x022bdd94, 0x022bde10);
    }
    if (events.at(1)) {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        opening_show(g, kOpeningBg0 | kOpeningBg1 | kOpeningBg2);
        g.brightness = 0;
        opening_scroll(g, 1, 0, 192);
        opening_scroll(g, 2, 0, -64);
    }
    for (uint32_t slot = 0; slot < kIntroExtPaletteSlots; ++slot) {
        const OpeningWallpaper& wallpaper = kOpeningWallpapers[slot];
        if (events.at(wallpaper.load_frame)) {
            const char* name = opening_name(wallpaper.name);
            if (name != nullptr)
                B_Ov004_LoadBg3FromResource(name, 0, *wallpaper.map, slot);
        }
    }
    for (const OpeningWallpaper& wallpaper : kOpeningWallpapers)
        if (events.at(wallpaper.show_frame)) {
            {
                OpeningUpper upper;
                B_Ov004_ShowLoadedBg3();
                opening_scroll_x(upper.gfx(), 3, wallpaper.scroll_x);
            }
            if (wallpaper.script != 0)
                opening_script(task, wallpaper.script);
        }
    for (const int32_t frame : kOpeningLayersBack)
        if (events.at(frame)) {
            {
                OpeningUpper upper;
                opening_show(upper.gfx(), kOpeningBg0 | kOpeningBg1 | kOpeningBg2);
            }
            s.bg3_buffers[1] = 0;
            if (frame == kOpeningLayersBackLast)
                opening_script(task, 0x022be0b8);
        }
    for (const OpeningTimedScript& timed : kOpeningEntryScripts)
        if (events.at(timed.frame))
            opening_script(task, timed.script);
    if (events.at(303)) {
        OpeningUpper upper;
        IntroGfx& g = upper.gfx();
        uint16_t& control = g.bg_control[opening_background(g, 3)];
        control = static_cast<uint16_t>(control & ~kIntroBg256Colours);
        opening_scroll_x(g, 3, 0);
        opening_characters(g, 3, 0x022bde18);
        opening_map_add(g, 3, 0x022bde1c, 0);
        opening_palette(g, 0x022bdda8, 0);
    }
    if (events.at(305))
        opening_script(task, 0x022be558);
    if (events.at(330)) {
        {
            OpeningUpper upper;
            IntroGfx& g = upper.gfx();
            opening_priorities(g, 3, 1, 2, 0);
            opening_alpha(g, kOpeningLayer3, kOpeningLayer1 | kOpeningLayer2, 0, kOpeningEvaFull);
            opening_show(g, kOpeningBg1 | kOpeningBg2 | kOpeningBg3);
        }
        opening_script(task, 0x022be718);
        opening_script(task, 0x022be018);
    }
    if (events.at(407)) {
        {
            OpeningUpper upper;
            opening10_layers(upper.gfx(), 0x022bde14, 0x022bdda4, 0x022bde20, 0x022bdd68, 0x022bddac);
        }
        opening_script(task, 0x022be638);
        opening_script(task, 0x022be7f8);
    }
    if (events.at(kOpeningEnd10))
        opening_end(task);
    opening10_draw(task);
}
