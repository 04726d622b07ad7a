// The handheld's video hardware as the game's own code still programs it: video memory banks assigned to
// purposes, the screen-hiding corner wipe made of two growing windows, and which screens are hidden.
//
// This is a memory model of the registers those functions write (bank control bytes, the SDK's bank masks, the
// 3-D and display control words, the window fields of the graphics contexts of screen_context.h). It is state
// only: no video memory is remapped and the renderers draw from their own buffers. Apart from
// Screens_InitEffectState (run before each battle) these functions are reached only through the startup scripts.
#pragma once

#include <cstdint>

struct TaskRecord;

// Bank bits of a bank mask.
inline constexpr uint16_t kVramBankA = 0x001;
inline constexpr uint16_t kVramBankB = 0x002;
inline constexpr uint16_t kVramBankC = 0x004;
inline constexpr uint16_t kVramBankD = 0x008;
inline constexpr uint16_t kVramBankE = 0x010;
inline constexpr uint16_t kVramBankF = 0x020;
inline constexpr uint16_t kVramBankG = 0x040;
inline constexpr uint16_t kVramBankH = 0x080;
inline constexpr uint16_t kVramBankI = 0x100;

// A control byte: enabled, OR the purpose, OR (slot << 3).
inline constexpr uint8_t kVramEnabled = 0x80;

// The bank control bytes: A..G at 0..6, H and I at 8 and 9 (byte 7 is not a bank).
inline constexpr uint32_t kVramControlCount = 10;
// The control byte index of a single bank bit, or -1.
int32_t port_vram_control_index(uint16_t bank);

// The SDK's bank masks, as u16 words by byte offset / 2.
enum VramMaskSlot : uint32_t {
    kVramMaskFree = 0, // byte 0: banks free for direct access
    kVramMaskBg = 1, // byte 2
    kVramMaskObj = 2, // byte 4
    kVramMaskTex = 4, // byte 8
    kVramMaskTexPltt = 5, // byte 10
    kVramMaskBgExtPltt = 7, // byte 14
    kVramMaskSubBg = 9, // byte 18
    kVramMaskSubObj = 10, // byte 20
    kVramMaskSubBgExtPltt = 11, // byte 22
};
inline constexpr uint32_t kVramMaskCount = 12;

// The display control words: bit 30 BG extended palettes.
inline constexpr uint32_t kDisplayBgExtPltt = 1u << 30;

// The screen effect state: two hide flags (low nibble main screen, high nibble sub screen; 1 = hidden), the
// screens an effect works on (low nibble of `screens`: 0 the current screen, 1 both, 2 the main, 3 the sub
// screen) and the window state word (0xC000 after a reset, 0 while the wipe windows are in use).
struct ScreenEffectState {
    uint8_t hidden;
    uint8_t screens;
    uint16_t window_state;
};
extern ScreenEffectState data_0216e2b0;

// The video registers' state, cleared by port_video_reset.
struct VideoHwState {
    // The bank control bytes (see kVramControlCount).
    uint8_t port_vram_controls[kVramControlCount] = {};
    // The SDK's bank masks (see VramMaskSlot).
    uint16_t gGxVramBankMasks[kVramMaskCount] = {};
    // The 3-D control word (bit 0 texture mapping) and the display control words of the main and the sub screen
    // (bit 30 BG extended palettes).
    uint16_t port_3d_control = 0;
    uint32_t port_display_control[2] = {};
    // Progress of the corner wipe, 0..352.
    uint16_t data_0216e2a8 = 0;
};
extern VideoHwState video_hw;
inline constexpr uint16_t kCornerWipeLength = 352;
// The wipe's step: the u16 at this offset of the task's user data (ScreenWipe_GrowCornersStart sets it to 1).
inline constexpr uint32_t kWipeStepUserOffset = 0;

// Bank assignment: each takes a bank mask, returns it to the purpose's mask and frees the banks it held; known
// combinations get their control bytes, and every free bank gets 0x80.
void GX_SetBankForBG(uint32_t mask);
void GX_SetBankForOBJ(uint32_t mask);
void GX_SetBankForTex(uint32_t mask);
void GX_SetBankForTexPltt(uint32_t mask);
void GX_SetBankForSubBG(uint32_t mask);
void func_0210aaf8(uint32_t mask); // sub-screen OBJ
void GX_SetBankForBGExtPltt(uint32_t mask);
void GX_SetBankForSubBGExtPltt(uint32_t mask);
// Clears every bank mask and the nine bank control bytes.
void Vram_ClearAllBankControl();
// Every bank in the mask gets the control byte 0x80.
void Vram_PowerOnBanks(uint32_t mask);
// The handheld's standard bank layout: texture A, BG B, sub BG C, sub OBJ D, OBJ E, texture palette F, BG
// extended palette G, sub BG extended palette H.
void func_0202f94c();

// Screen effects.
void Screen_SetBothNibbles(uint32_t value);
uint32_t func_02007748(); // main screen hidden flag
uint32_t func_02007730(); // sub screen hidden flag
void func_02007710(uint32_t screens);
uint32_t ScreenEffect_GetScreens();
// Both screens hidden, the current screen selected, the current graphics context's effect byte 0.
void Screens_InitEffectState();
// Selects the screens a hiding effect works on and marks both hidden: 1; with both already hidden it destroys
// the task instead and answers 0.
int ScreenEffect_BeginHide(TaskRecord* task);
// On the current graphics context: the layers shown only outside the windows, both windows enabled, window 1
// empty; the window state word 0.
void Screen_EnableEmptyWindows();
// Window 0 the whole screen, window 1 empty; the window state word 0xC000.
void Screen_ResetWindowRects();
// Window 0 the top-left corner of w x h, window 1 the bottom-right one (all as bytes).
void ScreenWipe_SetTopLeftBottomRightWindows(int32_t width, int32_t height);

// Corner wipe, bound into the startup scripts: the start (0 when the task was destroyed, else 1) and the
// per-frame update, which lets the task's script continue when the wipe is complete (answering 1 on that frame,
// else 0).
int ScreenWipe_GrowCornersStart(TaskRecord* task);
int ScreenWipe_GrowCornersUpdate(TaskRecord* task);

// The module's reset: all banks, masks, control words and effect state zero (program start).
void port_video_reset();
