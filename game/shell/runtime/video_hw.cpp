/*
 * Keeps the video bank registers and a screen-hiding corner wipe as plain memory. Each bank
 * assignment moves banks between the purpose's mask and the free mask, writes control bytes for
 * the combinations it knows, then gives every free bank 0x80. The wipe runs as a task: its start
 * picks the screens through the shared effect state and sets progress to 0, and its update
 * advances progress once per call and redraws two windows on each selected screen. The start has
 * to run before the first update, because it sets the step and selects the screens that the update
 * reads back.
 */
#include "game/shell/runtime/video_hw.h"

#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_system.h"

#include <cstring>

ScreenEffectState data_0216e2b0;
VideoHwState video_hw;

namespace {

// Purpose values of the control bytes of banks numbered by position (the tables below spell out the others).
constexpr uint8_t kPurposeBg = 1;
constexpr uint8_t kPurposeTex = 3;

constexpr uint16_t kBanksAToD = kVramBankA | kVramBankB | kVramBankC | kVramBankD;
constexpr uint16_t kAllVramBanks = 0x1FF;

// One control byte that a bank combination writes.
struct BankWrite {
    uint16_t bank;
    uint8_t control;
};
// A combination of banks and the control bytes it writes (unused writes have bank 0).
struct BankCombo {
    // Compared for equality with the requested mask, so a subset or superset of a listed
    // combination does not match.
    uint16_t mask;
    // Three entries cover the largest combination, E, F and G. Entries left out are
    // zero-initialised, which gives them bank 0 and makes write_combo skip them.
    BankWrite writes[3];
};

// The control byte of a bank at `slot` for `purpose`.
constexpr uint8_t control(uint8_t purpose, uint32_t slot)
{
    // For example, purpose 1 at slot 2 gives 0x80 | 0x01 | 0x10 = 0x91, the byte kBgCombos holds
    // for bank F beside E.
    return static_cast<uint8_t>(kVramEnabled | purpose | slot << 3);
}

constexpr uint16_t E = kVramBankE, F = kVramBankF, G = kVramBankG, H = kVramBankH, I = kVramBankI;

// Banks A to D are missing here because GX_SetBankForBG tries write_positional first and comes to
// this table only when that refuses the mask.
const BankCombo kBgCombos[] = {
    { E, { { E, 0x81 } } },
    { F, { { F, 0x81 } } },
    { G, { { G, 0x81 } } },
    { E | F, { { E, 0x81 }, { F, 0x91 } } },
    { E | G, { { E, 0x81 }, { G, 0x91 } } },
    { F | G, { { F, 0x81 }, { G, 0x89 } } },
    { E | F | G, { { E, 0x81 }, { F, 0x91 }, { G, 0x99 } } },
};
const BankCombo kObjCombos[] = {
    { kVramBankA, { { kVramBankA, 0x82 } } },
    { kVramBankB, { { kVramBankB, 0x82 } } },
    { kVramBankA | kVramBankB, { { kVramBankA, 0x82 }, { kVramBankB, 0x8A } } },
    { E, { { E, 0x82 } } },
    { F, { { F, 0x82 } } },
    { G, { { G, 0x82 } } },
    { E | F, { { E, 0x82 }, { F, 0x92 } } },
    { E | G, { { E, 0x82 }, { G, 0x92 } } },
    { F | G, { { F, 0x82 }, { G, 0x8A } } },
    { E | F | G, { { E, 0x82 }, { F, 0x92 }, { G, 0x9A } } },
};
// E with G has no entry, so that request changes the bank masks but writes no purpose byte.
const BankCombo kTexPlttCombos[] = {
    { E, { { E, 0x83 } } },
    { F, { { F, 0x83 } } },
    { G, { { G, 0x83 } } },
    { E | F, { { E, 0x83 }, { F, 0x93 } } },
    { F | G, { { F, 0x83 }, { G, 0x8B } } },
    { E | F | G, { { E, 0x83 }, { F, 0x93 }, { G, 0x9B } } },
};
const BankCombo kSubBgCombos[] = {
    { kVramBankC, { { kVramBankC, 0x84 } } },
    { H, { { H, 0x81 } } },
    { H | I, { { H, 0x81 }, { I, 0x81 } } },
};
const BankCombo kSubObjCombos[] = {
    { kVramBankD, { { kVramBankD, 0x84 } } },
    { I, { { I, 0x82 } } },
};
const BankCombo kBgExtPlttCombos[] = {
    { E, { { E, 0x84 } } },
    { F, { { F, 0x84 } } },
    { G, { { G, 0x8C } } },
    { F | G, { { F, 0x84 }, { G, 0x8C } } },
};
const BankCombo kSubBgExtPlttCombos[] = {
    { H, { { H, 0x82 } } },
};

void write_control(uint16_t bank, uint8_t value)
{
    // Expects a single bank bit. Zero or a combination of banks yields -1 and nothing is written.
    int32_t index = port_vram_control_index(bank);
    if (index >= 0)
        video_hw.port_vram_controls[index] = value;
}

// Step 1 of every assignment: the purpose's old banks become free, its new ones do not.
void reassign(VramMaskSlot slot, uint32_t mask)
{
    uint16_t banks = static_cast<uint16_t>(mask & kAllVramBanks);
    // The old banks are added before the new ones are removed, so a bank kept across the call does
    // not end up free. Going from A|B to B|C with nothing free leaves only A free.
    video_hw.gGxVramBankMasks[kVramMaskFree]
        = static_cast<uint16_t>((video_hw.gGxVramBankMasks[kVramMaskFree] | video_hw.gGxVramBankMasks[slot]) & ~banks);
    video_hw.gGxVramBankMasks[slot] = banks;
}

// Step 2 from a table: true when the mask is one of its combinations (its control bytes are then written).
template <size_t N> bool write_combo(const BankCombo (&combos)[N], uint32_t mask)
{
    for (const BankCombo& combo : combos) {
        if (combo.mask != mask)
            continue;
        for (const BankWrite& write : combo.writes)
            if (write.bank != 0)
                write_control(write.bank, write.control);
        return true;
    }
    return false;
}

// Step 2 for banks among A-D numbered in the order A, B, C, D: slot 0, 1, 2, 3 by their position.
bool write_positional(uint8_t purpose, uint32_t mask)
{
    // Tests the full 32-bit mask, so a single bank outside A to D rejects the whole request before
    // any byte is written.
    if (mask == 0 || (mask & ~static_cast<uint32_t>(kBanksAToD)) != 0)
        return false;
    uint32_t slot = 0;
    // The slot advances only for banks present in the mask. For A|C with purpose 1, A gets slot 0
    // (0x81) and C gets slot 1 (0x89), not slot 2.
    for (uint16_t bank = kVramBankA; bank <= kVramBankD; bank = static_cast<uint16_t>(bank << 1))
        if ((mask & bank) != 0)
            write_control(bank, control(purpose, slot++));
    return true;
}

// Step 3.
void power_on_free()
{
    // Runs last in each assignment, so banks just released lose their old purpose byte. Newly
    // assigned banks have already left the free mask and keep theirs.
    Vram_PowerOnBanks(video_hw.gGxVramBankMasks[kVramMaskFree]);
}

// Whether the wipe works on the main (second = false) or the sub screen.
bool screen_selected(bool second)
{
    uint32_t screens = ScreenEffect_GetScreens();
    if (screens == 1)
        return true;
    // Selection 0 follows whichever screen is current at the time of the call. The null test keeps
    // a missing current context from matching an empty table entry.
    if (screens == 0)
        return current_context() != nullptr && current_context() == screen_contexts.data_027c0288[second ? 1 : 0];
    return screens == (second ? 3u : 2u);
}

// Runs `apply` with each selected screen's contexts current, restoring the current ones afterwards.
template <class Apply> void on_selected_screens(Apply apply)
{
    for (uint32_t screen = 0; screen < 2; ++screen) {
        if (!screen_selected(screen == 1))
            continue;
        // Both pointers are saved because the current graphics context is held separately from the
        // current screen context. It is put back last, so its saved value stands whatever
        // Screen_SetCurrent does.
        ScreenContext* context = current_context();
        GraphicsContext* gfx = screen_contexts.data_027c0280;
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[screen]);
        apply();
        Screen_SetCurrent(context);
        screen_contexts.data_027c0280 = gfx;
    }
}

uint16_t wipe_step(const TaskRecord* task)
{
    uint16_t step;
    // Copied bytewise, so the user data needs no particular alignment for a 16-bit read.
    std::memcpy(&step, task->user + kWipeStepUserOffset, sizeof(step));
    return step;
}

} // namespace

int32_t port_vram_control_index(uint16_t bank)
{
    switch (bank) {
    case kVramBankA: return 0;
    case kVramBankB: return 1;
    case kVramBankC: return 2;
    case kVramBankD: return 3;
    case kVramBankE: return 4;
    case kVramBankF: return 5;
    case kVramBankG: return 6;
    case kVramBankH: return 8;
    case kVramBankI: return 9;
    default: return -1;
    }
}

void GX_SetBankForBG(uint32_t mask)
{
    reassign(kVramMaskBg, mask);
    // A mask mixing both groups, such as A|E, matches neither path: the bank masks change but no
    // purpose byte is written. Mask 0 simply releases the banks held.
    if (!write_positional(kPurposeBg, mask))
        write_combo(kBgCombos, mask);
    power_on_free();
}

void GX_SetBankForOBJ(uint32_t mask)
{
    reassign(kVramMaskObj, mask);
    write_combo(kObjCombos, mask);
    power_on_free();
}

void GX_SetBankForTex(uint32_t mask)
{
    reassign(kVramMaskTex, mask);
    write_positional(kPurposeTex, mask);
    // Bits 0, 12 and 13 are cleared on every call and the others kept. Bit 0 then comes back for
    // any non-zero mask.
    uint16_t cleared = static_cast<uint16_t>(video_hw.port_3d_control & ~(1u | 1u << 12 | 1u << 13));
    video_hw.port_3d_control = static_cast<uint16_t>(mask != 0 ? cleared | 1u : cleared);
    power_on_free();
}

void GX_SetBankForTexPltt(uint32_t mask)
{
    reassign(kVramMaskTexPltt, mask);
    write_combo(kTexPlttCombos, mask);
    power_on_free();
}

void GX_SetBankForSubBG(uint32_t mask)
{
    reassign(kVramMaskSubBg, mask);
    write_combo(kSubBgCombos, mask);
    power_on_free();
}

void func_0210aaf8(uint32_t mask)
{
    reassign(kVramMaskSubObj, mask);
    write_combo(kSubObjCombos, mask);
    power_on_free();
}

void GX_SetBankForBGExtPltt(uint32_t mask)
{
    reassign(kVramMaskBgExtPltt, mask);
    // Mask 0 turns the extended palette bit off and a listed combination turns it on. Any other
    // mask leaves the bit as it was.
    if (mask == 0)
        video_hw.port_display_control[0] &= ~kDisplayBgExtPltt;
    else if (write_combo(kBgExtPlttCombos, mask))
        video_hw.port_display_control[0] |= kDisplayBgExtPltt;
    power_on_free();
}

void GX_SetBankForSubBGExtPltt(uint32_t mask)
{
    reassign(kVramMaskSubBgExtPltt, mask);
    if (mask == 0)
        video_hw.port_display_control[1] &= ~kDisplayBgExtPltt;
    else if (write_combo(kSubBgExtPlttCombos, mask))
        video_hw.port_display_control[1] |= kDisplayBgExtPltt;
    power_on_free();
}

void Vram_ClearAllBankControl()
{
    // The free mask is cleared too, so afterwards no bank counts as free until an assignment
    // releases one.
    std::memset(video_hw.gGxVramBankMasks, 0, sizeof(video_hw.gGxVramBankMasks));
    for (uint16_t bank = kVramBankA; bank <= kVramBankI; bank = static_cast<uint16_t>(bank << 1))
        write_control(bank, 0);
}

void Vram_PowerOnBanks(uint32_t mask)
{
    for (uint16_t bank = kVramBankA; bank <= kVramBankI; bank = static_cast<uint16_t>(bank << 1))
        if ((mask & bank) != 0)
            write_control(bank, kVramEnabled);
}

void func_0202f94c()
{
    Vram_ClearAllBankControl();
    GX_SetBankForTex(kVramBankA);
    GX_SetBankForBG(kVramBankB);
    GX_SetBankForSubBG(kVramBankC);
    func_0210aaf8(kVramBankD);
    GX_SetBankForOBJ(kVramBankE);
    GX_SetBankForTexPltt(kVramBankF);
    GX_SetBankForBGExtPltt(kVramBankG);
    GX_SetBankForSubBGExtPltt(kVramBankH);
}

void Screen_SetBothNibbles(uint32_t value)
{
    // Copies the low four bits into both halves, so 1 becomes 0x11 and both screens count as
    // hidden.
    data_0216e2b0.hidden = static_cast<uint8_t>((value & 0xF) | (value & 0xF) << 4);
}

uint32_t func_02007748()
{
    return data_0216e2b0.hidden & 0xFu;
}

uint32_t func_02007730()
{
    return data_0216e2b0.hidden >> 4;
}

void func_02007710(uint32_t screens)
{
    // The high nibble of the byte is preserved.
    data_0216e2b0.screens = static_cast<uint8_t>((data_0216e2b0.screens & 0xF0) | (screens & 0xF));
}

uint32_t ScreenEffect_GetScreens()
{
    return data_0216e2b0.screens & 0xFu;
}

void Screens_InitEffectState()
{
    Screen_SetBothNibbles(1);
    func_02007710(0);
    if (screen_contexts.data_027c0280 != nullptr)
        screen_contexts.data_027c0280->effect = 0;
}

int ScreenEffect_BeginHide(TaskRecord* task)
{
    bool main_hidden = func_02007748() != 0;
    bool sub_hidden = func_02007730() != 0;
    if (main_hidden && sub_hidden) {
        Task_Destroy(task);
        return 0;
    }
    // Only screens still visible are worked on: the sub screen (3) if the main one is hidden, the
    // main screen (2) if the sub one is, otherwise both (1). The flags must be read before the
    // next line overwrites them. Since that line marks both hidden at the start of the effect, a
    // second hide begun meanwhile destroys its own task.
    func_02007710(main_hidden ? 3 : sub_hidden ? 2 : 1);
    Screen_SetBothNibbles(1);
    return 1;
}

void Screen_EnableEmptyWindows()
{
    GraphicsContext* gfx = screen_contexts.data_027c0280;
    if (gfx == nullptr)
        return;
    // Every layer, and the objects, shown only outside the two windows.
    constexpr uint8_t kOutside = 0x04;
    for (uint8_t& layer : gfx->layer_windows)
        layer = kOutside;
    gfx->object_windows = kOutside;
    gfx->window_enable = 0x03;
    // Window 0 is left as it was, so callers set it themselves.
    gfx->windows[1] = WindowRect { 255, 1, 0, 0 };
    data_0216e2b0.window_state = 0;
}

void Screen_ResetWindowRects()
{
    GraphicsContext* gfx = screen_contexts.data_027c0280;
    if (gfx != nullptr) {
        gfx->windows[0] = WindowRect { 0, 255, 0, 192 };
        gfx->windows[1] = WindowRect { 255, 1, 0, 192 };
    }
    // Written even without a graphics context, unlike in Screen_EnableEmptyWindows, which returns
    // before touching the state word.
    data_0216e2b0.window_state = 0xC000;
}

void ScreenWipe_SetTopLeftBottomRightWindows(int32_t width, int32_t height)
{
    GraphicsContext* gfx = screen_contexts.data_027c0280;
    if (gfx == nullptr)
        return;
    gfx->windows[0] = WindowRect { 0, static_cast<uint8_t>(width), 0, static_cast<uint8_t>(height) };
    // The right edge 256 does not fit a byte and is stored as 0. A size of 100 x 75 gives window 0
    // {0, 100, 0, 75} and window 1 {156, 0, 117, 192}.
    gfx->windows[1] = WindowRect { static_cast<uint8_t>(256 - width), 0, static_cast<uint8_t>(192 - height), 192 };
}

int ScreenWipe_GrowCornersStart(TaskRecord* task)
{
    // On 0 the task has been destroyed, so its user data must not be written.
    if (ScreenEffect_BeginHide(task) == 0)
        return 0;
    const uint16_t step = 1;
    std::memcpy(task->user + kWipeStepUserOffset, &step, sizeof(step));
    on_selected_screens([] {
        Screen_EnableEmptyWindows();
        screen_contexts.data_027c0280->windows[0] = WindowRect {};
        screen_contexts.data_027c0280->windows[1] = WindowRect {};
    });
    video_hw.data_0216e2a8 = 0;
    return 1;
}

int ScreenWipe_GrowCornersUpdate(TaskRecord* task)
{
    uint16_t step = wipe_step(task);
    // Summed in 32 bits and clamped before it is narrowed, so a large step cannot wrap the 16-bit
    // progress. Step 1 needs 352 updates and step 16 needs 22.
    uint32_t progress = static_cast<uint32_t>(video_hw.data_0216e2a8) + step;
    if (progress > kCornerWipeLength)
        progress = kCornerWipeLength;
    video_hw.data_0216e2a8 = static_cast<uint16_t>(progress);
    // The step is read afresh on each update, so changing it mid-wipe affects both the speed and
    // the easing mode from the next update on.
    int32_t mode = step > 8 ? 4 : 0;
    int32_t width = Math_Ease(mode, 0, 256, static_cast<int32_t>(progress), kCornerWipeLength);
    int32_t height = Math_Ease(mode, 0, 192, static_cast<int32_t>(progress), kCornerWipeLength);
    // A width of 256 would become 0 as a byte and collapse window 0 just as the wipe completes.
    if (width == 256)
        width = 255;
    on_selected_screens([width, height] { ScreenWipe_SetTopLeftBottomRightWindows(width, height); });
    if (progress < kCornerWipeLength)
        return 0;
    // The final state has window 0 covering the screen while layers and objects show only outside
    // the windows, which keeps the picture hidden. The rectangles are reset second because the
    // first call sets the window state word to 0 and it must end as 0xC000.
    on_selected_screens([] {
        Screen_EnableEmptyWindows();
        Screen_ResetWindowRects();
    });
    Task_ResumeScript(task);
    return 1;
}

void port_video_reset()
{
    // Leaves both hide flags at 0, whereas Screens_InitEffectState sets them to 1. The graphics
    // contexts and their window fields are not touched.
    video_hw = VideoHwState {};
    data_0216e2b0 = ScreenEffectState {};
}
KEST_MODULE_RESET(Runtime, port_video_reset)
