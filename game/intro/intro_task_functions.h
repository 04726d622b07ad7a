// The small functions that the intro's scripts bind (intro_data_v2.bin): per script a clean-up function, a set-up
// function that writes a tween's parameters into the task, and a per-frame function that moves one value (a
// scroll, a blend weight, a quad angle or position, a sprite position, a background 3 parameter) along an easing
// curve and resumes the task's script when done. Functions without a name keep the prefix B_func_ov004_ and their
// handheld address.
//
// The tween rule of the per-frame functions: at step state 0 the function takes its duration d, sets the counter
// to 0 and the state to 1; every call writes the curve's value at the counter and then advances the counter; the
// call that takes the counter past d (the (d + 1)-th) resumes the script, or starts the next stage with a fresh
// counter. A d-frame tween thus writes d + 1 values, the last one its end value.
#pragma once

#include "game/intro/intro_tasks.h"

#include <cstdint>

// The timing words T1 to T4 and value words W1 to W4 of a task.
enum IntroTaskWord : uint32_t { kT1 = 0, kT2, kT3, kT4, kW1, kW2, kW3, kW4 };

// from + (((p + ((sin(p / 2) * h + 2048) >> 12)) * (to - from)) >> 12) with p = t * 4096 / duration and h =
// amplitude * 4096 / 314, the sine from the 4,096-step table data_0214d4c4: a curve through from and to that
// bulges by amplitude / 100 / pi half-way. Divisions by HwDiv32, products wrapping.
int32_t Math_EaseOvershoot(int32_t amplitude, int32_t from, int32_t to, int32_t t, int32_t duration);
// Background 3's angle; the scene's pending-change word cleared.
void B_func_ov004_022bb014(void* state, int32_t angle);
void B_func_ov004_022bb1d8(void* state);
// Copies the 33 x 25 map entries of the block map at the view (8-pixel units) into `map` (32 or 64 entries wide by
// `wide`, 32 high) with wrap, and keeps the remainder of the view as the scroll to write.
void B_Ov004_CopyViewToBgMap(void* state, uint8_t* map, bool wide);

// Clean-up functions: each clears the slot flag of its task's slot.
void B_func_ov004_022b0000(IntroTask* task);
void B_func_ov004_022b0050(IntroTask* task);
void B_func_ov004_022b01fc(IntroTask* task);
void B_func_ov004_022b0304(IntroTask* task);
void B_func_ov004_022b0484(IntroTask* task);
void B_func_ov004_022b05fc(IntroTask* task);
void B_func_ov004_022b0790(IntroTask* task);
void B_func_ov004_022b0964(IntroTask* task);
void B_func_ov004_022b188c(IntroTask* task);
void B_func_ov004_022b1a58(IntroTask* task);
void B_func_ov004_022b1d18(IntroTask* task);
void B_func_ov004_022b1e58(IntroTask* task);
void B_func_ov004_022b29d4(IntroTask* task);
void B_func_ov004_022b2b28(IntroTask* task);
void B_func_ov004_022b3f38(IntroTask* task);
void B_func_ov004_022b414c(IntroTask* task);
void B_func_ov004_022b43d4(IntroTask* task);
void B_func_ov004_022b44e0(IntroTask* task);
void B_func_ov004_022b4668(IntroTask* task);
void B_func_ov004_022b4774(IntroTask* task);
void B_func_ov004_022b4f2c(IntroTask* task);
void B_func_ov004_022b5094(IntroTask* task);
void B_func_ov004_022b6814(IntroTask* task);
void B_func_ov004_022b6904(IntroTask* task);
void B_func_ov004_022b6b04(IntroTask* task);
void B_func_ov004_022b6d20(IntroTask* task);
void B_func_ov004_022b6f08(IntroTask* task);
void B_func_ov004_022b71a4(IntroTask* task);
void B_func_ov004_022b738c(IntroTask* task);
// Set-up functions: each writes its tween's parameters into the task and sets step state 0 (022b004c does nothing).
void B_func_ov004_022b0174(IntroTask* task);
void B_func_ov004_022b0198(IntroTask* task);
void B_func_ov004_022b01b8(IntroTask* task);
void B_func_ov004_022b01dc(IntroTask* task);
void B_func_ov004_022b0444(IntroTask* task);
void B_func_ov004_022b0464(IntroTask* task);
void B_func_ov004_022b05b4(IntroTask* task);
void B_func_ov004_022b05d8(IntroTask* task);
void B_func_ov004_022b08dc(IntroTask* task);
void B_func_ov004_022b08f0(IntroTask* task);
void B_func_ov004_022b0904(IntroTask* task);
void B_func_ov004_022b0918(IntroTask* task);
void B_func_ov004_022b092c(IntroTask* task);
void B_func_ov004_022b0940(IntroTask* task);
void B_func_ov004_022b0954(IntroTask* task);
void B_func_ov004_022b0a38(IntroTask* task);
void B_func_ov004_022b19d4(IntroTask* task);
void B_func_ov004_022b1a00(IntroTask* task);
void B_func_ov004_022b1a2c(IntroTask* task);
void B_func_ov004_022b1cd4(IntroTask* task);
void B_func_ov004_022b1cf8(IntroTask* task);
void B_func_ov004_022b1dec(IntroTask* task);
void B_func_ov004_022b1e10(IntroTask* task);
void B_func_ov004_022b1e34(IntroTask* task);
void B_func_ov004_022b1f2c(IntroTask* task);
void B_func_ov004_022b1f50(IntroTask* task);
void B_func_ov004_022b1f74(IntroTask* task);
void B_func_ov004_022b2b04(IntroTask* task);
void B_func_ov004_022b4114(IntroTask* task);
void B_func_ov004_022b4130(IntroTask* task);
void B_func_ov004_022b44a8(IntroTask* task);
void B_func_ov004_022b44c4(IntroTask* task);
void B_func_ov004_022b4628(IntroTask* task);
void B_func_ov004_022b4648(IntroTask* task);
void B_func_ov004_022b473c(IntroTask* task);
void B_func_ov004_022b4758(IntroTask* task);
void B_func_ov004_022b4898(IntroTask* task);
void B_func_ov004_022b48ac(IntroTask* task);
void B_func_ov004_022b5050(IntroTask* task);
void B_func_ov004_022b5070(IntroTask* task);
void B_func_ov004_022b5168(IntroTask* task);
void B_func_ov004_022b5190(IntroTask* task);
void B_func_ov004_022b68dc(IntroTask* task);
void B_func_ov004_022b68f0(IntroTask* task);
void B_func_ov004_022b6a9c(IntroTask* task);
void B_func_ov004_022b6ad0(IntroTask* task);
void B_func_ov004_022b6cac(IntroTask* task);
void B_func_ov004_022b6ce8(IntroTask* task);
void B_func_ov004_022b6ebc(IntroTask* task);
void B_func_ov004_022b6ee4(IntroTask* task);
void B_func_ov004_022b7120(IntroTask* task);
void B_func_ov004_022b714c(IntroTask* task);
void B_func_ov004_022b7178(IntroTask* task);
void B_func_ov004_022b7524(IntroTask* task);
void B_Ov004_InitTween(IntroTask* task);
void B_func_ov004_022b02f8(IntroTask* task);
void B_func_ov004_022b0784(IntroTask* task);
void B_func_ov004_022b2c68(IntroTask* task);
void B_func_ov004_022b43c8(IntroTask* task);
void B_func_ov004_022b7380(IntroTask* task);
void B_func_ov004_022baccc(IntroTask* task);
void B_func_ov004_022baa9c(IntroTask* task); // the entry tasks' clean-up: clears the entry-task flag
void B_func_ov004_022b004c(IntroTask* task);
// Per-frame functions.
void B_Ov004_ApplyBgCharBase(IntroTask* task);
void B_Ov004Task_SlideBgScrollX(IntroTask* task);
void B_Ov004Task_SlideLayer2ScrollY(IntroTask* task);
void B_Ov004Task_EaseLayer3ScrollY(IntroTask* task);
void B_Ov004Task_SlideLayers1And2ScrollX(IntroTask* task);
void B_Ov004_SlideLayers1And2X(IntroTask* task);
void B_Ov004_SlideLayers1And2Y(IntroTask* task);
void B_Ov004_SlideLayers1And3Y(IntroTask* task);
void B_Ov004_ScrollLayer3Up(IntroTask* task);
void B_Ov004_EaseLayer1View(IntroTask* task);
void B_Ov004_BlendAlphaTween(IntroTask* task);
void B_Ov004_BlendFadeIn(IntroTask* task);
void B_Ov004_BlendFadeInOut(IntroTask* task);
void B_Ov004Task_PulseAlphaBlend(IntroTask* task);
void B_Ov004Task_EaseUnk904TwoStage(IntroTask* task);
void B_Ov004_EaseUnk904Twice(IntroTask* task);
void B_Ov004_EaseUnk908Twice(IntroTask* task);
void B_Ov004_EaseMaskedValueTwice(IntroTask* task);
void B_Ov004_EaseValueOutAndBack(IntroTask* task);
void B_Ov004Task_SlideAndZoomBg3(IntroTask* task);
void B_Ov004_EntryAppear(IntroTask* task);
void B_Ov004Task_QueueSpiralSprite(IntroTask* task);
void B_func_ov004_022b061c(IntroTask* task);
void B_func_ov004_022b06d0(IntroTask* task);
void B_func_ov004_022b0984(IntroTask* task);
void B_func_ov004_022b1d38(IntroTask* task);
void B_func_ov004_022b43f4(IntroTask* task);
void B_func_ov004_022b1e78(IntroTask* task);
void B_func_ov004_022b4688(IntroTask* task);
void B_func_ov004_022b50b4(IntroTask* task);
void B_func_ov004_022b6834(IntroTask* task);
