/*
 * Animates the intro's scenes one call at a time. A set-up function writes end points and
 * durations into a task's words and puts its step at 0. A per-frame function rebuilds its stages
 * from those words or from constants, gets the current value from fn_step and writes it to
 * scrolls, blend weights, background 3, an entry record or a scene variable. fn_step keeps its
 * progress in the task's step, counter and duration, and resumes the script after the last stage.
 * The clean-up functions clear the task's slot flag. Words that describe a stage must not change
 * while it runs, because they are read again at each call.
 */
#include "game/intro/intro_task_functions.h"

#include "game/intro/intro_errors.h"
#include "game/intro/intro_scene_services.h"
#include "game/intro/intro_services.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/data/native_battle_art.h"

#include <algorithm>

namespace {

// Easing kinds of Math_Ease.
constexpr int32_t kFnLinear = 0;
constexpr int32_t kFnEaseIn = 1;
constexpr int32_t kFnEaseOut = 4;
// Blend weights are sixteenths.
constexpr int32_t kFnBlendFull = 16;
// Entries of the sine/cosine pair table and of the 256-step sine table.
constexpr uint32_t kFnPairMask = 4095;
constexpr uint32_t kFnSineMask = 255;
// Map entries of a block's side, of the copied window.
constexpr int32_t kFnBlockSide = 32;
// 33 by 25 entries of 8 pixels cover a 256 x 192 screen plus one column and one row, which are
// needed when the scroll is not a multiple of 8.
constexpr int32_t kFnWindowWidth = 33;
constexpr int32_t kFnWindowHeight = 25;

// A task that carries no work record falls back to the global one, so every helper built on this
// works for both.
IntroState& fn_state(IntroTask* task)
{
    return task->work != nullptr ? *static_cast<IntroState*>(task->work) : intro_state;
}

int32_t& fn_var(IntroTask* task, uint32_t var)
{
    return fn_state(task).vars[var];
}

IntroGfx& fn_gfx()
{
    return intro_video.intro_gfx[0];
}

// Tasks name layers, but scrolls are kept by background, so the layer's record is asked for its
// background number, masked to 0..3. The reference lets a caller change the current scroll as well
// as replace it.
uint16_t& fn_scroll_x(uint32_t layer)
{
    IntroGfx& g = fn_gfx();
    return g.scroll_x[g.layers[layer].background & 3u];
}

uint16_t& fn_scroll_y(uint32_t layer)
{
    IntroGfx& g = fn_gfx();
    return g.scroll_y[g.layers[layer].background & 3u];
}

// The curve of one stage: its kind (Math_Ease kinds, or an overshoot amplitude), end points and duration.
struct FnStage {
    int32_t kind; // an easing kind; -1 the overshoot curve of `amplitude`, -3 the same run backwards; -2 `from` held
    int32_t from, to, duration;
    int32_t amplitude;
};

FnStage fn_ease(int32_t kind, int32_t from, int32_t to, int32_t duration)
{
    return { kind, from, to, duration, 0 };
}

FnStage fn_overshoot(int32_t amplitude, int32_t from, int32_t to, int32_t duration)
{
    return { -1, from, to, duration, amplitude };
}

// Time is counted down, so the value starts at `to` and finishes at `from`. With from -376 and to
// -120 it moves from -120 to -376.
FnStage fn_overshoot_back(int32_t amplitude, int32_t from, int32_t to, int32_t duration)
{
    return { -3, from, to, duration, amplitude };
}

// A value held as a stage of `duration` frames: like the easing stages beside it, the stage makes duration + 1 calls
// (a hold of 0 frames one call).
FnStage fn_hold_stage(int32_t value, int32_t duration)
{
    return { -2, value, value, duration, 0 };
}

// A value held for `frames` calls.
FnStage fn_hold(int32_t value, int32_t frames)
{
    // Turns a number of calls into a duration: 81 calls are duration 80, counter 0 to 80. A count
    // of 0 gives -1 and still takes one call, since fn_step takes its value before it tests for
    // the end.
    return fn_hold_stage(value, frames - 1);
}

int32_t fn_value(const FnStage& stage, int32_t t)
{
    if (stage.kind == -1)
        return Math_EaseOvershoot(stage.amplitude, stage.from, stage.to, t, stage.duration);
    if (stage.kind == -3)
        return Math_EaseOvershoot(stage.amplitude, stage.from, stage.to, stage.duration - t, stage.duration);
    if (stage.kind == -2)
        return stage.from;
    return Math_Ease(stage.kind, stage.from, stage.to, t, stage.duration);
}

// One call of a tween of `count` stages: the value of the current stage at the counter; the call that takes the
// counter past the stage's duration starts the next stage or, after the last, resumes the task's script. The
// caller writes the value.
int32_t fn_step(IntroTask* task, const FnStage* stages, int32_t count)
{
    // Step 0 is the mark left by the set-up functions. Counter and duration may still hold an
    // earlier tween's values, so both are replaced before they are used.
    if (task->step == 0) {
        task->step = 1;
        task->counter = 0;
        task->duration = stages[0].duration;
    }
    // Steps count from 1, stages from 0. After the last stage the step is count + 1, and the clamp
    // keeps a further call inside the array.
    const int32_t stage = std::clamp(task->step - 1, 0, count - 1);
    // Reading the value before the counter moves lets a stage show both t = 0 and t = duration:
    // duration 9 takes ten calls.
    const int32_t value = fn_value(stages[stage], task->counter);
    if (task->counter <= task->duration)
        ++task->counter;
    // Only the progress changes here; the next stage's first value appears at the next call.
    // Ending stage 0 of two sets step 2, which selects stage 1. Ending stage 1 sets step 3 and
    // resumes the script in the same call that returns the final value.
    if (task->counter > task->duration) {
        task->step = stage + 2;
        task->counter = 0;
        if (stage + 1 < count)
            task->duration = stages[stage + 1].duration;
        else
            B_Task_ResumeScript(task);
    }
    return value;
}

int32_t fn_tween(IntroTask* task, const FnStage& stage)
{
    return fn_step(task, &stage, 1);
}

// Selects alpha blending while keeping the other control bits, and makes the two weights add up to
// 16: weight 4 gives 4 and 12. Weights are expected in 0..16.
void fn_blend(int32_t weight)
{
    IntroGfx& g = fn_gfx();
    g.blend_control = static_cast<uint8_t>((g.blend_control & ~kIntroBlendModeMask) | kIntroBlendAlpha);
    g.eva = static_cast<uint16_t>(weight);
    g.evb = static_cast<uint16_t>(kFnBlendFull - weight);
}

// A slot index outside 0..31 is ignored, which keeps the write inside the flag table.
void fn_clear_slot(IntroTask* task)
{
    IntroState& state = fn_state(task);
    if (task->slot >= 0 && task->slot < static_cast<int32_t>(kIntroSlots))
        state.slot_flags[task->slot] = 0;
}

// Layer scrolls x of the two-layer slides: layer 1 shows 256 outside -256..256, layer 2 0 outside 0..512.
void fn_slide_x(int32_t value)
{
    // One value drives both layers. For example 384 leaves layer 1 at 256 and puts layer 2 at 384,
    // while -100 gives layer 1 65,436 (-100 in 16 bits) and layer 2 0.
    fn_scroll_x(1) = static_cast<uint16_t>(value < -256 || value > 256 ? 256 : value);
    fn_scroll_x(2) = static_cast<uint16_t>(value < 0 || value > 512 ? 0 : value);
}

} // namespace

// Adds half a sine wave to linear progress, so the value runs ahead in the middle yet meets `from`
// at t = 0 and `to` at t = duration. From 304 to 256, progress 4096 at the end gives 304 - 48 =
// 256. A larger amplitude makes a larger bulge, and the duration has to be above 0 for progress to
// have a meaning.
int32_t Math_EaseOvershoot(int32_t amplitude, int32_t from, int32_t to, int32_t t, int32_t duration)
{
    const int32_t p = HwDiv32(HwWrapMul(t, 4096), duration);
    // The bulge's height in the same 4096ths as p: amplitude 110 gives 450,560 / 314 = 1434,
    // amplitude 100 gives 1304.
    const int32_t h = HwDiv32(HwWrapMul(amplitude, 4096), 314);
    // Halving p maps the whole run to entries 0..2048 of 4096, half a turn, so the sine is zero at
    // both ends. The mask keeps the index in the table for other values of t.
    const uint32_t index = static_cast<uint32_t>(HwDiv32(p, 2)) & kFnPairMask;
    const uint8_t* pair = data_0214d4c4 + 4u * index;
    // A pair takes four bytes and its first two are the sine, low byte first. The cast to 16 bits
    // restores the sign.
    const auto sine = static_cast<int16_t>(pair[0] | pair[1] << 8);
    // Adding 2048, half of 4096, rounds the product before the shift.
    const int32_t bulge = HwWrapAdd(HwWrapMul(sine, h), 2048) >> 12;
    return HwWrapAdd(from, HwWrapMul(HwWrapAdd(p, bulge), HwWrapSub(to, from)) >> 12);
}

// The angle is narrowed to 16 bits but not reduced to one turn, so a caller may pass a running or
// negative angle.
void B_func_ov004_022bb014(void* state, int32_t angle)
{
    static_cast<IntroState*>(state)->bg3.angle = static_cast<int16_t>(angle);
}

void B_func_ov004_022bb1d8(void* state)
{
    static_cast<IntroState*>(state)->pending = 0;
}

// Copies the part of the block map under the view into a background map that wraps round, then
// stores the matching scroll. Positions outside the block map are written as entry 0, so a view
// past its edge shows no leftovers. With no map or no blocks it returns early and the stored
// scroll keeps its old value.
void B_Ov004_CopyViewToBgMap(void* state, uint8_t* map, bool wide)
{
    IntroBlockView& view = static_cast<IntroState*>(state)->view;
    if (map == nullptr || view.blocks == nullptr)
        return;
    const int32_t map_width = wide ? 64 : 32;
    const int32_t entries_wide = view.width * kFnBlockSide;
    const int32_t entries_high = view.height * kFnBlockSide;
    // The shift rounds down for negative positions too: x = -5 starts at column -1, where a
    // division by 8 would give 0.
    const int32_t first_x = view.x >> 3;
    const int32_t first_y = view.y >> 3;
    for (int32_t j = 0; j < kFnWindowHeight; ++j)
        for (int32_t i = 0; i < kFnWindowWidth; ++i) {
            const int32_t ex = first_x + i;
            const int32_t ey = first_y + j;
            // The block map is read as one row-major array over its full width, not block by
            // block.
            const uint16_t entry = ex >= 0 && ey >= 0 && ex < entries_wide && ey < entries_high
                ? view.blocks[ey * entries_wide + ex]
                : 0;
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again: column -1 of a 64-wide map lands in column 63.
            const int32_t mx = ((ex % map_width) + map_width) % map_width;
            const int32_t my = ((ey % kFnBlockSide) + kFnBlockSide) % kFnBlockSide;
            // A 64-wide map keeps its right 32 columns in the second screen block.
            const int32_t at
                = (mx / kFnBlockSide) * kFnBlockSide * kFnBlockSide + my * kFnBlockSide + mx % kFnBlockSide;
            // Entries are stored low byte first. In a wide map, column 40 of row 3 is at 1024 + 96
            // + 8 = 1128, so it fills bytes 2256 and 2257.
            map[at * 2] = static_cast<uint8_t>(entry);
            map[at * 2 + 1] = static_cast<uint8_t>(entry >> 8);
        }
    // The scroll wraps at the same size as the map columns, so the two agree: x = -5 in a
    // 512-pixel map gives 507, whose column is 63, the one the first copied entry went to.
    view.scroll_x = ((view.x % (map_width * 8)) + map_width * 8) % (map_width * 8);
    view.scroll_y = ((view.y % 256) + 256) % 256;
}

// --- Clean-up functions -------------------------------------------------------------------------------------------

void B_func_ov004_022b0000(IntroTask* task)
{
    // The clean-ups from here to B_func_ov004_022b738c do nothing but this, so a change to
    // fn_clear_slot reaches them all.
    fn_clear_slot(task);
}

void B_func_ov004_022b0050(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b01fc(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b0304(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b0484(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b05fc(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b0790(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b0964(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b188c(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b1a58(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b1d18(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b1e58(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b29d4(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b2b28(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b3f38(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b414c(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b43d4(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b44e0(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b4668(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b4774(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b4f2c(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b5094(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b6814(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b6904(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b6b04(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b6d20(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b6f08(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b71a4(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022b738c(IntroTask* task)
{
    fn_clear_slot(task);
}

void B_func_ov004_022baa9c(IntroTask* task)
{
    // Like every clean-up it clears the slot flag of the task's slot (an entry task's slot index is its row).
    fn_clear_slot(task);
    // Fixed: the entry-task row of a task that ended on its own is freed too, so that the scene's destroy of the
    // entry tasks can never reach a pool entry taken since by another task.
    IntroState& state = fn_state(task);
    // The entry-task table has 24 rows against 32 script slots, so it needs its own check; a slot
    // of 24 to 31 loses only its slot flag.
    if (task->slot >= 0 && task->slot < static_cast<int32_t>(kIntroEntryTasks)) {
        state.entry_flags[task->slot] = 0;
        state.entry_tasks[task->slot] = nullptr;
    }
}

// --- Set-up functions ---------------------------------------------------------------------------------------------

void B_func_ov004_022b004c(IntroTask*) { }

// A set-up writes only the words it needs; the others keep what they held. When T1 is the duration
// of an easing stage, the tween takes T1 + 1 calls, here ten for 64 to 60. Step 0 makes fn_step
// begin afresh.
void B_func_ov004_022b0174(IntroTask* task)
{
    task->words[kW1] = 64;
    task->words[kW2] = 60;
    task->words[kT1] = 9;
    task->step = 0;
}

void B_func_ov004_022b0198(IntroTask* task)
{
    task->words[kW1] = 0;
    task->words[kW2] = 4;
    task->words[kT1] = 9;
    task->step = 0;
}

void B_func_ov004_022b01b8(IntroTask* task)
{
    task->words[kW1] = 64;
    task->words[kW2] = 56;
    task->words[kT1] = 19;
    task->step = 0;
}

void B_func_ov004_022b01dc(IntroTask* task)
{
    task->words[kW1] = 0;
    task->words[kW2] = 8;
    task->words[kT1] = 18;
    task->step = 0;
}

// Read as weights by B_Ov004_BlendAlphaTween, these take the first weight from 16 to 0 in 26
// calls; B_func_ov004_022b0464 holds the opposite direction.
void B_func_ov004_022b0444(IntroTask* task)
{
    task->words[kW1] = 16;
    task->words[kW2] = 0;
    task->words[kT1] = 25;
    task->step = 0;
}

void B_func_ov004_022b0464(IntroTask* task)
{
    task->words[kW1] = 0;
    task->words[kW2] = 16;
    task->words[kT1] = 25;
    task->step = 0;
}

void B_func_ov004_022b05b4(IntroTask* task)
{
    task->words[kW1] = -64;
    task->words[kW2] = -256;
    task->words[kT1] = 28;
    task->step = 0;
}

void B_func_ov004_022b05d8(IntroTask* task)
{
    task->words[kW1] = -64;
    task->words[kW2] = -256;
    task->words[kT1] = 50;
    task->step = 0;
}

// For B_Ov004_EntryAppear T1 is a record index and not a duration. The seven set-ups from here to
// B_func_ov004_022b0954 give 6 down to 0, one for each entry record.
void B_func_ov004_022b08dc(IntroTask* task)
{
    task->words[kT1] = 6;
    task->step = 0;
}

void B_func_ov004_022b08f0(IntroTask* task)
{
    task->words[kT1] = 5;
    task->step = 0;
}

void B_func_ov004_022b0904(IntroTask* task)
{
    task->words[kT1] = 4;
    task->step = 0;
}

void B_func_ov004_022b0918(IntroTask* task)
{
    task->words[kT1] = 3;
    task->step = 0;
}

void B_func_ov004_022b092c(IntroTask* task)
{
    task->words[kT1] = 2;
    task->step = 0;
}

void B_func_ov004_022b0940(IntroTask* task)
{
    task->words[kT1] = 1;
    task->step = 0;
}

void B_func_ov004_022b0954(IntroTask* task)
{
    task->words[kT1] = 0;
    task->step = 0;
}

void B_func_ov004_022b0a38(IntroTask* task)
{
    task->words[kW1] = 30;
    task->words[kW2] = 230;
    task->words[kT1] = 276;
    task->step = 0;
}

// Three end points make two stages, W1 to W2 and W2 to W3, with T1 and T2 as their durations.
// Under B_Ov004_EaseUnk904Twice, 14 and 14 take 15 + 15 = 30 calls.
void B_func_ov004_022b19d4(IntroTask* task)
{
    task->words[kW1] = -17408;
    task->words[kW2] = 0;
    task->words[kW3] = 17408;
    task->words[kT1] = 14;
    task->words[kT2] = 14;
    task->step = 0;
}

void B_func_ov004_022b1a00(IntroTask* task)
{
    task->words[kW1] = 17408;
    task->words[kW2] = 0;
    task->words[kW3] = -17408;
    task->words[kT1] = 14;
    task->words[kT2] = 14;
    task->step = 0;
}

void B_func_ov004_022b1a2c(IntroTask* task)
{
    task->words[kW1] = -17408;
    task->words[kW2] = 0;
    task->words[kW3] = 17408;
    task->words[kT1] = 13;
    task->words[kT2] = 13;
    task->step = 0;
}

// Three durations for B_Ov004_BlendFadeInOut: rise, hold and fall. 20, 22 and 12 take 21 + 23 + 13
// = 57 calls.
void B_func_ov004_022b1cd4(IntroTask* task)
{
    task->words[kT1] = 20;
    task->words[kT2] = 22;
    task->words[kT3] = 12;
    task->step = 0;
}

void B_func_ov004_022b1cf8(IntroTask* task)
{
    task->words[kT1] = 20;
    task->words[kT2] = 15;
    task->words[kT3] = 15;
    task->step = 0;
}

void B_func_ov004_022b1dec(IntroTask* task)
{
    task->words[kW1] = -96;
    task->words[kW2] = 192;
    task->words[kT1] = 64;
    task->step = 0;
}

void B_func_ov004_022b1e10(IntroTask* task)
{
    task->words[kW1] = 352;
    task->words[kW2] = 32;
    task->words[kT1] = 64;
    task->step = 0;
}

void B_func_ov004_022b1e34(IntroTask* task)
{
    task->words[kW1] = -96;
    task->words[kW2] = 192;
    task->words[kT1] = 50;
    task->step = 0;
}

void B_func_ov004_022b1f2c(IntroTask* task)
{
    task->words[kW1] = 128;
    task->words[kW2] = -256;
    task->words[kT1] = 28;
    task->step = 0;
}

void B_func_ov004_022b1f50(IntroTask* task)
{
    task->words[kW1] = -256;
    task->words[kW2] = 128;
    task->words[kT1] = 28;
    task->step = 0;
}

void B_func_ov004_022b1f74(IntroTask* task)
{
    task->words[kW1] = 128;
    task->words[kW2] = -256;
    task->words[kT1] = 25;
    task->step = 0;
}

void B_func_ov004_022b2b04(IntroTask* task)
{
    task->words[kW1] = -64;
    task->words[kW2] = -128;
    task->words[kT1] = 220;
    task->step = 0;
}

// No duration is written, so this suits a per-frame function with a fixed one, such as
// B_Ov004Task_SlideLayers1And2ScrollX with its 30.
void B_func_ov004_022b4114(IntroTask* task)
{
    task->words[kW1] = 512;
    task->words[kW2] = -256;
    task->step = 0;
}

void B_func_ov004_022b4130(IntroTask* task)
{
    task->words[kW1] = -256;
    task->words[kW2] = 512;
    task->step = 0;
}

void B_func_ov004_022b44a8(IntroTask* task)
{
    task->words[kW1] = 352;
    task->words[kW2] = 48;
    task->step = 0;
}

void B_func_ov004_022b44c4(IntroTask* task)
{
    task->words[kW1] = -96;
    task->words[kW2] = 208;
    task->step = 0;
}

void B_func_ov004_022b4628(IntroTask* task)
{
    task->words[kW1] = 17408;
    task->words[kW2] = 0;
    task->words[kW3] = -17408;
    task->step = 0;
}

void B_func_ov004_022b4648(IntroTask* task)
{
    task->words[kW1] = -17408;
    task->words[kW2] = 0;
    task->words[kW3] = 17408;
    task->step = 0;
}

void B_func_ov004_022b473c(IntroTask* task)
{
    task->words[kW1] = -256;
    task->words[kW2] = 128;
    task->step = 0;
}

void B_func_ov004_022b4758(IntroTask* task)
{
    task->words[kW1] = 128;
    task->words[kW2] = -256;
    task->step = 0;
}

// With only T1 set, B_Ov004Task_EaseLayer3ScrollY has all it reads: its end points 0 and 64 are
// constants, and 213 takes 214 calls.
void B_func_ov004_022b4898(IntroTask* task)
{
    task->words[kT1] = 213;
    task->step = 0;
}

void B_func_ov004_022b48ac(IntroTask* task)
{
    task->words[kT1] = 218;
    task->step = 0;
}

void B_func_ov004_022b5050(IntroTask* task)
{
    task->words[kW1] = 32;
    task->words[kW2] = 0;
    task->words[kT1] = 220;
    task->step = 0;
}

void B_func_ov004_022b5070(IntroTask* task)
{
    task->words[kW1] = 64;
    task->words[kW2] = 32;
    task->words[kT1] = 220;
    task->step = 0;
}

void B_func_ov004_022b5168(IntroTask* task)
{
    task->words[kW1] = -144;
    task->words[kW2] = -288;
    task->words[kT1] = 220;
    task->step = 0;
}

void B_func_ov004_022b5190(IntroTask* task)
{
    task->words[kW1] = 0;
    task->words[kW2] = -144;
    task->words[kT1] = 223;
    task->step = 0;
}

// B_func_ov004_022b6834 negates W1, so -1 makes its angle grow by one at each call and the 1 of
// the next set-up makes it fall.
void B_func_ov004_022b68dc(IntroTask* task)
{
    task->words[kW1] = -1;
    task->step = 0;
}

void B_func_ov004_022b68f0(IntroTask* task)
{
    task->words[kW1] = 1;
    task->step = 0;
}

void B_func_ov004_022b6a9c(IntroTask* task)
{
    task->words[kW1] = -96;
    task->words[kW2] = 152;
    task->words[kW3] = 184;
    task->words[kT1] = 30;
    task->words[kT2] = 105;
    task->step = 0;
}

void B_func_ov004_022b6ad0(IntroTask* task)
{
    task->words[kW1] = 352;
    task->words[kW2] = 104;
    task->words[kW3] = 72;
    task->words[kT1] = 30;
    task->words[kT2] = 105;
    task->step = 0;
}

// T3 is a selector in B_Ov004_EaseUnk908Twice, where 1 picks variable F. B_func_ov004_022b6ce8
// leaves T3 as it finds it, so there the choice rests on the word's earlier value.
void B_func_ov004_022b6cac(IntroTask* task)
{
    task->words[kW1] = 384;
    task->words[kW2] = 160;
    task->words[kW3] = 128;
    task->words[kT1] = 30;
    task->words[kT2] = 105;
    task->words[kT3] = 1;
    task->step = 0;
}

void B_func_ov004_022b6ce8(IntroTask* task)
{
    task->words[kW1] = -128;
    task->words[kW2] = 96;
    task->words[kW3] = 128;
    task->words[kT1] = 30;
    task->words[kT2] = 105;
    task->step = 0;
}

// T1 is a selector for B_Ov004_EaseMaskedValueTwice, whose durations are fixed: non-zero sends the
// result to B and D instead of A and C.
void B_func_ov004_022b6ebc(IntroTask* task)
{
    task->words[kW1] = 17408;
    task->words[kW2] = 0;
    task->words[kW3] = -17408;
    task->words[kT1] = 1;
    task->step = 0;
}

void B_func_ov004_022b6ee4(IntroTask* task)
{
    task->words[kW1] = -17408;
    task->words[kW2] = 0;
    task->words[kW3] = 17408;
    task->step = 0;
}

// In this file W4 is read only by B_Ov004_EaseLayer1View: there x goes from 512 to 0 while y goes
// from 0 to 384, both within T1 + 1 = 21 calls.
void B_func_ov004_022b7120(IntroTask* task)
{
    task->words[kW1] = 512;
    task->words[kW2] = 0;
    task->words[kW3] = 0;
    task->words[kW4] = 384;
    task->words[kT1] = 20;
    task->step = 0;
}

void B_func_ov004_022b714c(IntroTask* task)
{
    task->words[kW1] = 0;
    task->words[kW2] = 512;
    task->words[kW3] = 0;
    task->words[kW4] = 384;
    task->words[kT1] = 27;
    task->step = 0;
}

void B_func_ov004_022b7178(IntroTask* task)
{
    task->words[kW1] = 512;
    task->words[kW2] = 0;
    task->words[kW3] = 0;
    task->words[kW4] = 384;
    task->words[kT1] = 27;
    task->step = 0;
}

// The three points lie 256 apart. T1 = 1 makes B_Ov004_EaseValueOutAndBack write variable B;
// B_Ov004_InitTween has the same points but does not write T1.
void B_func_ov004_022b7524(IntroTask* task)
{
    task->words[kW1] = 136;
    task->words[kW2] = -120;
    task->words[kW3] = -376;
    task->words[kT1] = 1;
    task->step = 0;
}

void B_Ov004_InitTween(IntroTask* task)
{
    task->words[kW1] = 136;
    task->words[kW2] = -120;
    task->words[kW3] = -376;
    task->step = 0;
}

// Enough for a per-frame function whose end points and durations are all constants; only the
// progress has to start again.
void B_func_ov004_022b02f8(IntroTask* task)
{
    task->step = 0;
}

void B_func_ov004_022b0784(IntroTask* task)
{
    task->step = 0;
}

void B_func_ov004_022b2c68(IntroTask* task)
{
    task->step = 0;
}

void B_func_ov004_022b43c8(IntroTask* task)
{
    task->step = 0;
}

void B_func_ov004_022b7380(IntroTask* task)
{
    task->step = 0;
}

void B_func_ov004_022baccc(IntroTask* task)
{
    task->step = 0;
}

// --- Per-frame functions ------------------------------------------------------------------------------------------

void B_Ov004_ApplyBgCharBase(IntroTask*) { }

void B_Ov004Task_SlideBgScrollX(IntroTask* task)
{
    const int32_t value = fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1]));
    fn_scroll_x(3) = static_cast<uint16_t>(value);
}

void B_Ov004Task_SlideLayer2ScrollY(IntroTask* task)
{
    const int32_t value = fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1]));
    fn_scroll_y(2) = static_cast<uint16_t>(value);
}

void B_Ov004Task_EaseLayer3ScrollY(IntroTask* task)
{
    fn_scroll_y(3) = static_cast<uint16_t>(fn_tween(task, fn_ease(kFnLinear, 0, 64, task->words[kT1])));
}

void B_Ov004Task_SlideLayers1And2ScrollX(IntroTask* task)
{
    fn_slide_x(fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], 30)));
}

void B_Ov004_SlideLayers1And2X(IntroTask* task)
{
    fn_slide_x(fn_tween(task, fn_ease(kFnLinear, -256, 512, 30)));
}

// Layer 1 is kept 256 ahead of layer 2. From -64 to -256, layer 1 goes from 192 to 0 while layer 2
// stores the negative values in 16 bits, 65,472 to 65,280.
void B_Ov004_SlideLayers1And2Y(IntroTask* task)
{
    const int32_t value = fn_tween(task, fn_ease(kFnEaseOut, task->words[kW1], task->words[kW2], task->words[kT1]));
    fn_scroll_y(1) = static_cast<uint16_t>(value + 256);
    fn_scroll_y(2) = static_cast<uint16_t>(value);
}

void B_Ov004_SlideLayers1And3Y(IntroTask* task)
{
    const int32_t value = fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1]));
    fn_scroll_y(1) = static_cast<uint16_t>(value + 256);
    fn_scroll_y(3) = static_cast<uint16_t>(value);
}

// The tween serves only as a call counter and its value is dropped. Each call takes 32 off the
// current scroll, 2,592 in all, wrapping in 16 bits, so the result depends on where the scroll
// stood before.
void B_Ov004_ScrollLayer3Up(IntroTask* task)
{
    // 81 calls.
    fn_tween(task, fn_hold(0, 81));
    fn_scroll_y(3) = static_cast<uint16_t>(fn_scroll_y(3) - 32);
}

// Moves the view, copies its window into layer 1's map and sets the scroll from what the copy
// stored. The order matters: the copy needs the new position, and the scroll is known only after
// the copy.
void B_Ov004_EaseLayer1View(IntroTask* task)
{
    IntroState& state = fn_state(task);
    const int32_t d = task->words[kT1];
    // Taken before fn_tween advances the counter, so x and y are eased at the same t. At step 0
    // the counter may be left over from an earlier tween, hence the 0.
    const int32_t t = task->step == 0 ? 0 : task->counter;
    state.view.x = Math_Ease(kFnLinear, task->words[kW1], task->words[kW2], t, d);
    state.view.y = fn_tween(task, fn_ease(kFnLinear, task->words[kW3], task->words[kW4], d));
    IntroGfx& g = fn_gfx();
    IntroLayer& layer = g.layers[1];
    B_Ov004_CopyViewToBgMap(&state, layer.map, (layer.screen_size & 1u) != 0);
    fn_scroll_x(1) = static_cast<uint16_t>(state.view.scroll_x);
    fn_scroll_y(1) = static_cast<uint16_t>(state.view.scroll_y);
    // Has to follow the copy, which writes the plain block-map entries and would undo the
    // addition. The length comes from the size table, which is zero until the intro's data is
    // bound.
    B_TileMap_AddToEntries(layer.map, intro_map_sizes.intro_text_map_sizes[layer.screen_size & 3u], 0x1000);
}

void B_Ov004_BlendAlphaTween(IntroTask* task)
{
    fn_blend(fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1])));
}

// Duration 200 makes 201 calls for 16 steps of weight, so each weight stays for about twelve
// calls.
void B_Ov004_BlendFadeIn(IntroTask* task)
{
    fn_blend(fn_tween(task, fn_ease(kFnLinear, 0, kFnBlendFull, 200)));
}

void B_Ov004_BlendFadeInOut(IntroTask* task)
{
    const FnStage stages[3] = { fn_ease(kFnLinear, 0, kFnBlendFull, task->words[kT1]),
        fn_hold_stage(kFnBlendFull, task->words[kT2]), fn_ease(kFnLinear, kFnBlendFull, 0, task->words[kT3]) };
    fn_blend(fn_step(task, stages, 3));
}

// The same shape as B_Ov004_BlendFadeInOut with durations 20, 22 and 12 built in, so it reads no
// words and lasts 57 calls.
void B_Ov004Task_PulseAlphaBlend(IntroTask* task)
{
    const FnStage stages[3] = { fn_ease(kFnLinear, 0, kFnBlendFull, 20), fn_hold_stage(kFnBlendFull, 22),
        fn_ease(kFnLinear, kFnBlendFull, 0, 12) };
    fn_blend(fn_step(task, stages, 3));
}

// The second stage starts from W2, the first one's target, so the move has no jump between stages.
// Each stage takes 15 calls, 30 in all.
void B_Ov004Task_EaseUnk904TwoStage(IntroTask* task)
{
    const FnStage stages[2] = { fn_ease(kFnLinear, task->words[kW1], task->words[kW2], 14),
        fn_ease(kFnLinear, task->words[kW2], task->words[kW3], 14) };
    fn_var(task, kVarD) = fn_step(task, stages, 2);
}

void B_Ov004_EaseUnk904Twice(IntroTask* task)
{
    const FnStage stages[2] = { fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1]),
        fn_ease(kFnLinear, task->words[kW2], task->words[kW3], task->words[kT2]) };
    fn_var(task, kVarD) = fn_step(task, stages, 2);
}

// Both stages go to the one variable T3 selects, so T3 must stay the same for the whole tween.
// With 384, 160, 128 and durations 30 and 105, it curves to 160 in 31 calls and drifts to 128 in
// 106 more.
void B_Ov004_EaseUnk908Twice(IntroTask* task)
{
    const FnStage stages[2] = { fn_overshoot(100, task->words[kW1], task->words[kW2], task->words[kT1]),
        fn_ease(kFnLinear, task->words[kW2], task->words[kW3], task->words[kT2]) };
    fn_var(task, task->words[kT3] != 0 ? kVarF : kVarE) = fn_step(task, stages, 2);
}

void B_Ov004_EaseMaskedValueTwice(IntroTask* task)
{
    const bool second = task->words[kT1] != 0;
    // Done before fn_step, which moves the step off 0, so A or B gets its starting -120 only at
    // the first call and is free to be changed afterwards.
    if (task->step == 0)
        fn_var(task, second ? kVarB : kVarA) = -120;
    const FnStage stages[2] = { fn_ease(kFnEaseOut, task->words[kW1], task->words[kW2], 70),
        fn_ease(kFnEaseIn, task->words[kW2], task->words[kW3], 70) };
    // The value is narrowed to signed 16 bits; the end points of 17,408 and -17,408 fit.
    fn_var(task, second ? kVarD : kVarC) = static_cast<int16_t>(fn_step(task, stages, 2));
}

void B_Ov004_EaseValueOutAndBack(IntroTask* task)
{
    // Out along the overshoot curve, then back along the curve of W3 -> W2 run backwards.
    const FnStage stages[2] = { fn_overshoot(110, task->words[kW1], task->words[kW2], 39),
        fn_overshoot_back(110, task->words[kW3], task->words[kW2], 39) };
    // With 136, -120 and -376 the first stage goes from 136 to -120 and the second from -120 on to
    // -376. Each takes 40 calls.
    fn_var(task, task->words[kT1] != 0 ? kVarB : kVarA) = fn_step(task, stages, 2);
}

void B_Ov004Task_SlideAndZoomBg3(IntroTask* task)
{
    IntroState& state = fn_state(task);
    // Step and counter are read before fn_step changes them. Otherwise the last call of the first
    // stage would already look like the second, and the final scale would not be written.
    const bool first = task->step <= 1;
    const int32_t t = task->step == 0 ? 0 : task->counter;
    if (first) {
        // Scale shrinks from 304 (1.1875 in 256ths) to 256, exactly 1:1 at the end of the stage.
        // The second stage does not touch it, so 1:1 stays while the picture drifts.
        const int32_t scale = Math_EaseOvershoot(110, 304, 256, t, task->words[kT1]);
        B_Ov004_SetBg3Scale(&state, scale, scale);
    }
    const FnStage stages[2] = { fn_overshoot(110, task->words[kW1], task->words[kW2], task->words[kT1]),
        fn_ease(kFnLinear, task->words[kW2], task->words[kW3], task->words[kT2]) };
    // The screen point of the picture's centre, from where the set-up placed it (scene 5: 352, off the right edge).
    B_Ov004_SetBg3Center(&state, fn_step(task, stages, 2), 96);
}

void B_Ov004_EntryAppear(IntroTask* task)
{
    const int32_t index = task->words[kT1];
    const int32_t t = task->step == 0 ? 0 : task->counter;
    // The tween runs before the index check, so a task with an index outside the table still
    // counts its eight calls and resumes its script.
    const int32_t grey = fn_tween(task, fn_ease(kFnLinear, 31, 0, 7));
    if (index < 0 || index >= static_cast<int32_t>(kIntroEntryRecords))
        return;
    IntroEntry& entry = fn_state(task).entries[index];
    entry.active = 1;
    entry.grey = grey;
    // Width grows from 2 to 64 while height shrinks from 190 to 128, both at the same t as the
    // grey level, so a tall sliver opens into the full picture.
    entry.width = Math_EaseOvershoot(100, 2, 64, t, 7);
    entry.height = Math_EaseOvershoot(100, 190, 128, t, 7);
}

// Waits T1 calls, then queues a sprite for T2 calls along its path. While its entry flag says
// paused it returns before fn_step, so it neither draws nor advances and later goes on from the
// same point.
void B_Ov004Task_QueueSpiralSprite(IntroTask* task)
{
    IntroState& state = fn_state(task);
    if (task->slot >= 0 && task->slot < static_cast<int32_t>(kIntroEntryTasks)
        && state.entry_flags[task->slot] == kIntroEntryPaused)
        return;
    const int32_t t = task->step == 0 || task->step == 1 ? 0 : task->counter;
    // Kept from before fn_step: the call that ends the wait moves the step to 2 but must not draw
    // yet, and the last drawing call moves it to 3 but must still draw.
    const int32_t spiral = task->step;
    const FnStage stages[2] = { fn_hold(0, task->words[kT1]), fn_hold(0, task->words[kT2]) };
    fn_step(task, stages, 2);
    if (spiral != 2)
        return;
    // The radius grows over the spiral's frames while the angle turns by T3 a frame.
    const int32_t r = Math_Ease(kFnEaseOut, 0, 512, t, task->words[kT2]);
    // W3 is both the starting angle and its running value. It changes with each drawn frame, so a
    // restart needs it set again.
    const int32_t angle = task->words[kW3];
    task->words[kW3] = HwWrapAdd(angle, task->words[kT3]);
    // Index 112 is 48 plus a quarter turn of 64, so the two lookups are the sine and cosine of one
    // fixed angle. The radius therefore moves the sprite along a straight line to the right and
    // up, and the turning angle adds only a vertical swing of size T4.
    int32_t x = HwWrapAdd(HwDiv32(HwWrapMul(r, gSineTable[48]), 4096), task->words[kW1]);
    // Holds the sprite just past the right edge of the 256-pixel screen; above 511 the 9-bit mask
    // below would bring it back on the left.
    x = std::min(x, 288);
    int32_t y = HwWrapSub(HwWrapSub(task->words[kW2], HwDiv32(HwWrapMul(r, gSineTable[112]), 4096)),
        HwDiv32(HwWrapMul(gSineTable[static_cast<uint32_t>(angle) & kFnSineMask], task->words[kT4]), 4096));
    // The mask keeps 8 bits of y: -16 becomes 240, below the 192 visible lines, but -80 would
    // become 176 and show at the bottom.
    y = std::max(y, -16);
    const bool first_cells = task->selector == 0;
    B_Sprite_Queue(nullptr, static_cast<uint32_t>(x) & 0x1FFu, static_cast<uint32_t>(y) & 0xFFu,
        first_cells ? intro_video.B_data_027c0028 : intro_video.B_data_027c0040, 1024, first_cells ? 4 : 0);
}

void B_func_ov004_022b061c(IntroTask* task)
{
    fn_var(task, kVarC) = fn_tween(task, fn_ease(kFnEaseIn, 0, 200, 23));
}

void B_func_ov004_022b06d0(IntroTask* task)
{
    fn_var(task, kVarB) = fn_tween(task, fn_ease(kFnEaseIn, -32, 300, 40));
}

void B_func_ov004_022b0984(IntroTask* task)
{
    fn_var(task, kVarA) = fn_tween(task, fn_ease(kFnEaseIn, task->words[kW1], task->words[kW2], task->words[kT1]));
}

void B_func_ov004_022b1d38(IntroTask* task)
{
    fn_var(task, kVarE) = fn_tween(task, fn_ease(kFnEaseOut, task->words[kW1], task->words[kW2], task->words[kT1]));
}

void B_func_ov004_022b43f4(IntroTask* task)
{
    fn_var(task, kVarE) = fn_tween(task, fn_ease(kFnEaseOut, task->words[kW1], task->words[kW2], 57));
}

void B_func_ov004_022b1e78(IntroTask* task)
{
    fn_var(task, kVarB) = fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1]));
}

void B_func_ov004_022b4688(IntroTask* task)
{
    fn_var(task, kVarB) = fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], 28));
}

void B_func_ov004_022b50b4(IntroTask* task)
{
    fn_var(task, kVarA) = fn_tween(task, fn_ease(kFnLinear, task->words[kW1], task->words[kW2], task->words[kT1]));
}

// Lasts 141 calls; W1 = 1 gives angles 0, -1, -2 down to -140.
void B_func_ov004_022b6834(IntroTask* task)
{
    // A running angle: 0 at the first call, then W1 less at each.
    const int32_t calls = task->step == 0 ? 0 : task->counter;
    fn_tween(task, fn_hold(0, 141));
    B_func_ov004_022bb014(&fn_state(task), HwWrapMul(-calls, task->words[kW1]));
}
