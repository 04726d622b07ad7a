/*
 * Loads the opening scenes' data file and turns its records into native tables that the scenes
 * look up by key. A load builds a list of requests, has the reader fill a raw copy of the items,
 * and then binds that copy: script commands get native function pointers, layers get native map
 * buffers, and numbers are decoded from little-endian bytes. Keys are the handheld addresses of
 * the items, so code can go on naming data by its old address. The lookups answer null until a
 * load has succeeded completely, and the pointers they return lead into static storage owned here.
 */
#include "game/intro/intro_binding.h"

#include "game/intro/intro_data.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_task_functions.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"

#include <cstdio>
#include <cstring>

// Holds the four map buffers that the bound layers point to and the decoded entry table; unlike
// the scripts, names and layer groups, these are reached directly and not through a lookup by key.
IntroBindingState intro_binding_state;

namespace {

// A function a script command must name: the native function and the handheld address the file must give.
struct BindFunction {
    // The pair goes to the decoder as a unit: the address is what the file's command is compared
    // with, and the native pointer is what the bound command should carry instead.
    IntroTaskFunction native;
    uint32_t address;
};

// One four-command script: its key and the functions of commands 0 to 2 (command 3 names none).
struct BindScript {
    uint32_t key;
    // Indexed by command number. Scripts often share functions 0 and 2 and differ only in function
    // 1: 0x022bdfd8 and 0x022bdff8 both use 0x022b5094 and 0x022b50b4, but 0x022b5190 and
    // 0x022b5168 for command 1.
    BindFunction functions[3];
};

// The 62 four-command scripts in key order.
const BindScript kBindScripts[kIntroScripts] = {
    { 0x022bdf98,
        { { B_func_ov004_022b6814, 0x022b6814 }, { B_func_ov004_022b68dc, 0x022b68dc },
            { B_func_ov004_022b6834, 0x022b6834 } } },
    { 0x022bdfb8,
        { { B_func_ov004_022b188c, 0x022b188c }, { B_func_ov004_022b19d4, 0x022b19d4 },
            { B_Ov004_EaseUnk904Twice, 0x022b18ac } } },
    { 0x022bdfd8,
        { { B_func_ov004_022b5094, 0x022b5094 }, { B_func_ov004_022b5190, 0x022b5190 },
            { B_func_ov004_022b50b4, 0x022b50b4 } } },
    { 0x022bdff8,
        { { B_func_ov004_022b5094, 0x022b5094 }, { B_func_ov004_022b5168, 0x022b5168 },
            { B_func_ov004_022b50b4, 0x022b50b4 } } },
    { 0x022be018,
        { { B_func_ov004_022b01fc, 0x022b01fc }, { B_func_ov004_022b02f8, 0x022b02f8 },
            { B_Ov004_ScrollLayer3Up, 0x022b021c } } },
    { 0x022be038,
        { { B_func_ov004_022b4f2c, 0x022b4f2c }, { B_func_ov004_022b5070, 0x022b5070 },
            { B_Ov004Task_SlideLayer2ScrollY, 0x022b4f4c } } },
    { 0x022be058,
        { { B_func_ov004_022b4f2c, 0x022b4f2c }, { B_func_ov004_022b5050, 0x022b5050 },
            { B_Ov004Task_SlideLayer2ScrollY, 0x022b4f4c } } },
    { 0x022be078,
        { { B_func_ov004_022b0964, 0x022b0964 }, { B_func_ov004_022b0a38, 0x022b0a38 },
            { B_func_ov004_022b0984, 0x022b0984 } } },
    { 0x022be098,
        { { B_func_ov004_022b4774, 0x022b4774 }, { B_func_ov004_022b48ac, 0x022b48ac },
            { B_Ov004Task_EaseLayer3ScrollY, 0x022b4794 } } },
    { 0x022be0b8,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b0954, 0x022b0954 },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be0d8,
        { { B_func_ov004_022b0050, 0x022b0050 }, { B_func_ov004_022b01dc, 0x022b01dc },
            { B_Ov004Task_SlideBgScrollX, 0x022b0070 } } },
    { 0x022be0f8,
        { { B_func_ov004_022b4774, 0x022b4774 }, { B_func_ov004_022b4898, 0x022b4898 },
            { B_Ov004Task_EaseLayer3ScrollY, 0x022b4794 } } },
    { 0x022be118,
        { { B_func_ov004_022b4668, 0x022b4668 }, { B_func_ov004_022b4758, 0x022b4758 },
            { B_func_ov004_022b4688, 0x022b4688 } } },
    { 0x022be138,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b0940, 0x022b0940 },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be158,
        { { B_func_ov004_022b4668, 0x022b4668 }, { B_func_ov004_022b473c, 0x022b473c },
            { B_func_ov004_022b4688, 0x022b4688 } } },
    { 0x022be178,
        { { B_func_ov004_022b44e0, 0x022b44e0 }, { B_func_ov004_022b4648, 0x022b4648 },
            { B_Ov004Task_EaseUnk904TwoStage, 0x022b4500 } } },
    { 0x022be198,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b092c, 0x022b092c },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be1b8,
        { { B_func_ov004_022b0050, 0x022b0050 }, { B_func_ov004_022b01b8, 0x022b01b8 },
            { B_Ov004Task_SlideBgScrollX, 0x022b0070 } } },
    { 0x022be1d8,
        { { B_func_ov004_022b44e0, 0x022b44e0 }, { B_func_ov004_022b4628, 0x022b4628 },
            { B_Ov004Task_EaseUnk904TwoStage, 0x022b4500 } } },
    { 0x022be1f8,
        { { B_func_ov004_022b43d4, 0x022b43d4 }, { B_func_ov004_022b44c4, 0x022b44c4 },
            { B_func_ov004_022b43f4, 0x022b43f4 } } },
    { 0x022be218,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b0918, 0x022b0918 },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be238,
        { { B_func_ov004_022b43d4, 0x022b43d4 }, { B_func_ov004_022b44a8, 0x022b44a8 },
            { B_func_ov004_022b43f4, 0x022b43f4 } } },
    { 0x022be258,
        { { B_func_ov004_022b414c, 0x022b414c }, { B_func_ov004_022b43c8, 0x022b43c8 },
            { B_Ov004Task_PulseAlphaBlend, 0x022b416c } } },
    { 0x022be278,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b0904, 0x022b0904 },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be298,
        { { B_func_ov004_022b0050, 0x022b0050 }, { B_func_ov004_022b0198, 0x022b0198 },
            { B_Ov004Task_SlideBgScrollX, 0x022b0070 } } },
    { 0x022be2b8,
        { { B_func_ov004_022b3f38, 0x022b3f38 }, { B_func_ov004_022b4130, 0x022b4130 },
            { B_Ov004Task_SlideLayers1And2ScrollX, 0x022b3f58 } } },
    { 0x022be2d8,
        { { B_func_ov004_022b3f38, 0x022b3f38 }, { B_func_ov004_022b4114, 0x022b4114 },
            { B_Ov004Task_SlideLayers1And2ScrollX, 0x022b3f58 } } },
    { 0x022be2f8,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b08f0, 0x022b08f0 },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be318,
        { { B_func_ov004_022b2b28, 0x022b2b28 }, { B_func_ov004_022b2c68, 0x022b2c68 },
            { B_Ov004_BlendFadeIn, 0x022b2b48 } } },
    { 0x022be338,
        { { B_func_ov004_022b0790, 0x022b0790 }, { B_func_ov004_022b08dc, 0x022b08dc },
            { B_Ov004_EntryAppear, 0x022b07b0 } } },
    { 0x022be358,
        { { B_func_ov004_022b0050, 0x022b0050 }, { B_func_ov004_022b0174, 0x022b0174 },
            { B_Ov004Task_SlideBgScrollX, 0x022b0070 } } },
    { 0x022be378,
        { { B_func_ov004_022b29d4, 0x022b29d4 }, { B_func_ov004_022b2b04, 0x022b2b04 },
            { B_Ov004_SlideLayers1And3Y, 0x022b29f4 } } },
    { 0x022be398,
        { { B_func_ov004_022b05fc, 0x022b05fc }, { B_func_ov004_022b0784, 0x022b0784 },
            { B_func_ov004_022b06d0, 0x022b06d0 } } },
    { 0x022be3f8,
        { { B_func_ov004_022b0000, 0x022b0000 }, { B_func_ov004_022b004c, 0x022b004c },
            { B_Ov004_ApplyBgCharBase, 0x022b0020 } } },
    { 0x022be438,
        { { B_func_ov004_022b05fc, 0x022b05fc }, { B_func_ov004_022b0784, 0x022b0784 },
            { B_func_ov004_022b061c, 0x022b061c } } },
    { 0x022be458,
        { { B_func_ov004_022b1e58, 0x022b1e58 }, { B_func_ov004_022b1f74, 0x022b1f74 },
            { B_func_ov004_022b1e78, 0x022b1e78 } } },
    { 0x022be498,
        { { B_func_ov004_022b1e58, 0x022b1e58 }, { B_func_ov004_022b1f50, 0x022b1f50 },
            { B_func_ov004_022b1e78, 0x022b1e78 } } },
    { 0x022be4f8,
        { { B_func_ov004_022b1e58, 0x022b1e58 }, { B_func_ov004_022b1f2c, 0x022b1f2c },
            { B_func_ov004_022b1e78, 0x022b1e78 } } },
    { 0x022be518,
        { { B_func_ov004_022b738c, 0x022b738c }, { B_Ov004_InitTween, 0x022b7554 },
            { B_Ov004_EaseValueOutAndBack, 0x022b73ac } } },
    { 0x022be538,
        { { B_func_ov004_022b1d18, 0x022b1d18 }, { B_func_ov004_022b1e34, 0x022b1e34 },
            { B_func_ov004_022b1d38, 0x022b1d38 } } },
    { 0x022be558,
        { { B_func_ov004_022b0484, 0x022b0484 }, { B_func_ov004_022b05d8, 0x022b05d8 },
            { B_Ov004_SlideLayers1And2Y, 0x022b04a4 } } },
    { 0x022be578,
        { { B_func_ov004_022b738c, 0x022b738c }, { B_func_ov004_022b7524, 0x022b7524 },
            { B_Ov004_EaseValueOutAndBack, 0x022b73ac } } },
    { 0x022be598,
        { { B_func_ov004_022b71a4, 0x022b71a4 }, { B_func_ov004_022b7380, 0x022b7380 },
            { B_Ov004_SlideLayers1And2X, 0x022b71c4 } } },
    { 0x022be5b8,
        { { B_func_ov004_022b1d18, 0x022b1d18 }, { B_func_ov004_022b1e10, 0x022b1e10 },
            { B_func_ov004_022b1d38, 0x022b1d38 } } },
    { 0x022be5d8,
        { { B_func_ov004_022b6f08, 0x022b6f08 }, { B_func_ov004_022b7178, 0x022b7178 },
            { B_Ov004_EaseLayer1View, 0x022b6f28 } } },
    { 0x022be5f8,
        { { B_func_ov004_022b6f08, 0x022b6f08 }, { B_func_ov004_022b714c, 0x022b714c },
            { B_Ov004_EaseLayer1View, 0x022b6f28 } } },
    { 0x022be618,
        { { B_func_ov004_022b1d18, 0x022b1d18 }, { B_func_ov004_022b1dec, 0x022b1dec },
            { B_func_ov004_022b1d38, 0x022b1d38 } } },
    { 0x022be638,
        { { B_func_ov004_022b0484, 0x022b0484 }, { B_func_ov004_022b05b4, 0x022b05b4 },
            { B_Ov004_SlideLayers1And2Y, 0x022b04a4 } } },
    { 0x022be658,
        { { B_func_ov004_022b6f08, 0x022b6f08 }, { B_func_ov004_022b7120, 0x022b7120 },
            { B_Ov004_EaseLayer1View, 0x022b6f28 } } },
    { 0x022be678,
        { { B_func_ov004_022b6d20, 0x022b6d20 }, { B_func_ov004_022b6ee4, 0x022b6ee4 },
            { B_Ov004_EaseMaskedValueTwice, 0x022b6d40 } } },
    { 0x022be698,
        { { B_func_ov004_022b1a58, 0x022b1a58 }, { B_func_ov004_022b1cf8, 0x022b1cf8 },
            { B_Ov004_BlendFadeInOut, 0x022b1a78 } } },
    { 0x022be6b8,
        { { B_func_ov004_022b6d20, 0x022b6d20 }, { B_func_ov004_022b6ebc, 0x022b6ebc },
            { B_Ov004_EaseMaskedValueTwice, 0x022b6d40 } } },
    { 0x022be6d8,
        { { B_func_ov004_022b6b04, 0x022b6b04 }, { B_func_ov004_022b6ce8, 0x022b6ce8 },
            { B_Ov004_EaseUnk908Twice, 0x022b6b24 } } },
    { 0x022be6f8,
        { { B_func_ov004_022b1a58, 0x022b1a58 }, { B_func_ov004_022b1cd4, 0x022b1cd4 },
            { B_Ov004_BlendFadeInOut, 0x022b1a78 } } },
    { 0x022be718,
        { { B_func_ov004_022b0304, 0x022b0304 }, { B_func_ov004_022b0464, 0x022b0464 },
            { B_Ov004_BlendAlphaTween, 0x022b0324 } } },
    { 0x022be738,
        { { B_func_ov004_022b6b04, 0x022b6b04 }, { B_func_ov004_022b6cac, 0x022b6cac },
            { B_Ov004_EaseUnk908Twice, 0x022b6b24 } } },
    { 0x022be758,
        { { B_func_ov004_022b6904, 0x022b6904 }, { B_func_ov004_022b6ad0, 0x022b6ad0 },
            { B_Ov004Task_SlideAndZoomBg3, 0x022b6924 } } },
    { 0x022be778,
        { { B_func_ov004_022b188c, 0x022b188c }, { B_func_ov004_022b1a2c, 0x022b1a2c },
            { B_Ov004_EaseUnk904Twice, 0x022b18ac } } },
    { 0x022be798,
        { { B_func_ov004_022b6904, 0x022b6904 }, { B_func_ov004_022b6a9c, 0x022b6a9c },
            { B_Ov004Task_SlideAndZoomBg3, 0x022b6924 } } },
    { 0x022be7b8,
        { { B_func_ov004_022b6814, 0x022b6814 }, { B_func_ov004_022b68f0, 0x022b68f0 },
            { B_func_ov004_022b6834, 0x022b6834 } } },
    { 0x022be7d8,
        { { B_func_ov004_022b188c, 0x022b188c }, { B_func_ov004_022b1a00, 0x022b1a00 },
            { B_Ov004_EaseUnk904Twice, 0x022b18ac } } },
    { 0x022be7f8,
        { { B_func_ov004_022b0304, 0x022b0304 }, { B_func_ov004_022b0444, 0x022b0444 },
            { B_Ov004_BlendAlphaTween, 0x022b0324 } } },
};

// The keys of the 36 four-byte resource names and of the 8 longer names with their lengths.
constexpr uint32_t kBindShortNameKeys[kIntroShortNames]
    = { 0x022bdd3c, 0x022bdd48, 0x022bdd54, 0x022bdd68, 0x022bdd6c, 0x022bdd74, 0x022bdd78, 0x022bdd7c, 0x022bdd80,
          0x022bdd88, 0x022bdd94, 0x022bdd9c, 0x022bdda0, 0x022bdda4, 0x022bdda8, 0x022bddac, 0x022bddb8, 0x022bddbc,
          0x022bddc0, 0x022bddc4, 0x022bddc8, 0x022bddd0, 0x022bddd4, 0x022bdddc, 0x022bddec, 0x022bddf8, 0x022bddfc,
          0x022bde00, 0x022bde04, 0x022bde0c, 0x022bde10, 0x022bde14, 0x022bde18, 0x022bde1c, 0x022bde20, 0x022bde2c };
// Matched by index with the lengths below, so a key added, removed or moved here needs the same
// change there.
constexpr uint32_t kBindLongNameKeys[kIntroLongNames]
    = { 0x022bde54, 0x022bde64, 0x022bde74, 0x022bde84, 0x022bde94, 0x022bdea4, 0x022bdeb4, 0x022bdec4 };
// These lengths, not the slot size, go into the requests, so a slot of kIntroLongNameBytes must
// hold at least the longest, 18 bytes.
constexpr uint32_t kBindLongNameLengths[kIntroLongNames] = { 14, 14, 15, 16, 16, 16, 16, 18 };
// The four layer groups, the entry table, the map-size tables and the camera vectors.
constexpr uint32_t kBindLayerGroupKeys[kIntroLayerGroups] = { 0x022be868, 0x022be8b8, 0x022be908, 0x022be958 };
constexpr uint32_t kBindEntryTableKey = 0x022bea58;
constexpr uint32_t kBindAffineSizesKey = 0x022bdc84;
constexpr uint32_t kBindTextSizesKey = 0x022bdc94;
constexpr uint32_t kBindCameraKeys[2] = { 0x022bdce0, 0x022bdcec };
// The map buffer address of layer descriptor i: kBindMapAddress + kBindMapStep * i.
constexpr uint32_t kBindMapAddress = 0x02177b08;
// For descriptor 2 this gives 0x02177b08 + 2 * 0x1000 = 0x02179b08, the address in the name of the
// buffer that bind_map_buffer returns for index 2.
constexpr uint32_t kBindMapStep = 0x1000;
// Bytes of a file script, layer group and entry table.
constexpr uint32_t kBindScriptBytes = kIntroScriptCommands * kIntroFileCommandBytes;
// The entry script has its own length because it holds more commands than the four of an ordinary
// script.
constexpr uint32_t kBindEntryScriptBytes = kIntroEntryScriptCommands * kIntroFileCommandBytes;
constexpr uint32_t kBindGroupBytes = 4 * kIntroFileLayerBytes;
// Each cell of the table is a 32-bit value, hence the factor 4.
constexpr uint32_t kBindEntryTableBytes = kIntroEntryRows * kIntroEntryColumns * 4;
// Command types that name no function and end a script: 0 end or 16 park.
constexpr int16_t kBindParkBit = 16;

// The file's items as read, before binding.
struct BindFileItems {
    // Four little-endian 32-bit values, as are the text sizes; they stay bytes here so that
    // decoding does not depend on the host's byte order.
    uint8_t affine_sizes[16];
    uint8_t text_sizes[16];
    uint8_t camera[2][12];
    // A name may fill all four bytes and leave no room for a terminator, so these slots must not
    // be used as C strings; the bound copies below are one byte longer for that reason.
    char short_names[kIntroShortNames][4];
    char long_names[kIntroLongNames][kIntroLongNameBytes];
    uint8_t scripts[kIntroScripts][kBindScriptBytes];
    uint8_t entry_script[kBindEntryScriptBytes];
    uint8_t groups[kIntroLayerGroups][kBindGroupBytes];
    uint8_t entry_table[kBindEntryTableBytes];
};

// The file's items as read and their native homes.
struct BindState {
    // Kept static together with the bound items, so the raw copy outlives the load and a later
    // load overwrites it in place.
    BindFileItems bind_file = {};
    // intro_script returns pointers into these arrays. A new load rewrites the same storage, so a
    // script already handed out changes under its holder.
    IntroCommand bind_scripts[kIntroScripts][kIntroScriptCommands] = {};
    IntroCommand bind_entry_script[kIntroEntryScriptCommands] = {};
    // The fifth byte is never written by the binding and keeps its initial zero, which ends a name
    // of four characters.
    char bind_short_names[kIntroShortNames][5] = {};
    char bind_long_names[kIntroLongNames][kIntroLongNameBytes + 1] = {};
    IntroLayer bind_groups[kIntroLayerGroups][4] = {};
    // Guards the three lookups: 1 only after every record was read and bound, 0 before that,
    // during a load and after a failed one.
    uint32_t bind_loaded = 0;
};
BindState bind_state;

// The index must be 0 to 3, since there is no range check; it is the position of a layer within
// its group.
uint8_t* bind_map_buffer(uint32_t i)
{
    uint8_t* const buffers[4] = { intro_binding_state.B_data_02177b08, intro_binding_state.B_data_02178b08,
        intro_binding_state.B_data_02179b08, intro_binding_state.B_data_0217ab08 };
    return buffers[i];
}

// The request list of the runtime's items in key order.
uint32_t bind_requests(IntroDataRequest* requests)
{
    // The final count is 2 size tables + 2 cameras + 36 short names + 8 long names + 62 scripts +
    // 1 entry script + 4 layer groups + 1 entry table = 116. The caller's array must have room for
    // all of them.
    uint32_t n = 0;
    requests[n++]
        = { kBindAffineSizesKey, sizeof(bind_state.bind_file.affine_sizes), bind_state.bind_file.affine_sizes, 0 };
    // Each request carries the key, the exact byte length, the target inside bind_file and a flag
    // that is 1 for names and 0 for everything else.
    requests[n++] = { kBindTextSizesKey, sizeof(bind_state.bind_file.text_sizes), bind_state.bind_file.text_sizes, 0 };
    for (uint32_t i = 0; i < 2; ++i)
        requests[n++]
            = { kBindCameraKeys[i], sizeof(bind_state.bind_file.camera[i]), bind_state.bind_file.camera[i], 0 };
    for (uint32_t i = 0; i < kIntroShortNames; ++i)
        requests[n++] = { kBindShortNameKeys[i], 4, bind_state.bind_file.short_names[i], 1 };
    for (uint32_t i = 0; i < kIntroLongNames; ++i)
        requests[n++] = { kBindLongNameKeys[i], kBindLongNameLengths[i], bind_state.bind_file.long_names[i], 1 };
    // Keys come from the same table that later supplies the functions, so script i in the file
    // copy and entry i of kBindScripts belong together.
    for (uint32_t i = 0; i < kIntroScripts; ++i)
        requests[n++] = { kBindScripts[i].key, kBindScriptBytes, bind_state.bind_file.scripts[i], 0 };
    // Requested after the ordinary scripts to keep the ascending key order; moving any of these
    // blocks would break that order.
    requests[n++] = { kIntroEntryScriptKey, kBindEntryScriptBytes, bind_state.bind_file.entry_script, 0 };
    for (uint32_t i = 0; i < kIntroLayerGroups; ++i)
        requests[n++] = { kBindLayerGroupKeys[i], kBindGroupBytes, bind_state.bind_file.groups[i], 0 };
    requests[n++] = { kBindEntryTableKey, kBindEntryTableBytes, bind_state.bind_file.entry_table, 0 };
    return n;
}

// Decodes one command; `closing` also requires a type of 0 or 16.
bool bind_command(const uint8_t* file_command, const BindFunction* function, bool closing, IntroCommand& out)
{
    int16_t type = 0;
    int16_t argument = 0;
    uint64_t value = 0;
    // A null function stands for a command that names none: the decoder then gets address 0 and a
    // null native pointer. An answer of 0 means the command was refused.
    if (port_intro_decode_command(file_command, function != nullptr ? function->address : 0,
            function != nullptr ? function->native : nullptr, &type, &argument, &value)
        == 0)
        return false;
    // Clearing bit 16 leaves zero only for types 0 and 16. Type 17 leaves 1 and is refused, and a
    // negative type keeps its high bits and is refused as well.
    if (closing && (type & ~kBindParkBit) != 0)
        return false;
    // Written only after all checks, so a refused command leaves the old contents of its slot.
    out = { type, argument, value };
    return true;
}

// Everything that can fail, the scripts and then the layers, comes before the map sizes and the
// entry table. A refused file therefore leaves those two as they were, while scripts and layers
// may be partly rewritten; these stay hidden because bind_loaded is still 0.
bool bind_all()
{
    for (uint32_t i = 0; i < kIntroScripts; ++i) {
        // Command c starts c * kIntroFileCommandBytes into the script; the first three must each
        // name the function listed for them.
        for (uint32_t c = 0; c < 3; ++c)
            if (!bind_command(bind_state.bind_file.scripts[i] + c * kIntroFileCommandBytes,
                    &kBindScripts[i].functions[c], false, bind_state.bind_scripts[i][c]))
                return false;
        // The fourth command must close the script, so that whatever runs it cannot go past the
        // end of the four-command array.
        if (!bind_command(bind_state.bind_file.scripts[i] + 3 * kIntroFileCommandBytes, nullptr, true,
                bind_state.bind_scripts[i][3]))
            return false;
    }
    // The entry script has five commands but only three functions: they belong to commands 0, 2
    // and 3. Command 1 names none yet does not have to close the script, and command 4 must.
    const BindFunction entry_functions[3] = { { B_func_ov004_022baa9c, 0x022baa9c },
        { B_func_ov004_022baccc, 0x022baccc }, { B_Ov004Task_QueueSpiralSprite, 0x022baabc } };
    const uint8_t* entry = bind_state.bind_file.entry_script;
    if (!bind_command(entry, &entry_functions[0], false, bind_state.bind_entry_script[0])
        || !bind_command(entry + kIntroFileCommandBytes, nullptr, false, bind_state.bind_entry_script[1])
        || !bind_command(
            entry + 2 * kIntroFileCommandBytes, &entry_functions[1], false, bind_state.bind_entry_script[2])
        || !bind_command(
            entry + 3 * kIntroFileCommandBytes, &entry_functions[2], false, bind_state.bind_entry_script[3])
        || !bind_command(entry + 4 * kIntroFileCommandBytes, nullptr, true, bind_state.bind_entry_script[4]))
        return false;
    for (uint32_t g = 0; g < kIntroLayerGroups; ++g)
        for (uint32_t i = 0; i < 4; ++i) {
            IntroLayer& layer = bind_state.bind_groups[g][i];
            // The expected map address depends on the position i alone, not on the group, so layer
            // 0 of every group must give 0x02177b08 and layer 3 must give 0x0217ab08.
            if (port_intro_decode_layer(bind_state.bind_file.groups[g] + i * kIntroFileLayerBytes,
                    kBindMapAddress + kBindMapStep * i, &layer.kind, &layer.background, &layer.character_base,
                    &layer.second_offset, &layer.screen_size)
                == 0)
                return false;
            // The file's address has no meaning on the host, so the native buffer takes its place.
            // All four groups share the same four buffers, and a map written for one group
            // replaces that of another.
            layer.map = bind_map_buffer(i);
        }
    for (uint32_t i = 0; i < 4; ++i) {
        // Value i of each table starts at byte 4 * i, so the sixteen bytes give exactly four
        // sizes.
        intro_map_sizes.intro_affine_map_sizes[i] = byte_cursor::load_u32le(bind_state.bind_file.affine_sizes + 4 * i);
        intro_map_sizes.intro_text_map_sizes[i] = byte_cursor::load_u32le(bind_state.bind_file.text_sizes + 4 * i);
    }
    // The file stores the table row by row: row 1, column 0 is value number kIntroEntryColumns, at
    // byte 4 * kIntroEntryColumns. The cast restores signed values, so the bytes FF FF FF FF
    // become -1.
    for (uint32_t row = 0; row < kIntroEntryRows; ++row)
        for (uint32_t column = 0; column < kIntroEntryColumns; ++column)
            intro_binding_state.intro_entry_table[row][column] = static_cast<int32_t>(
                byte_cursor::load_u32le(bind_state.bind_file.entry_table + 4 * (row * kIntroEntryColumns + column)));
    // Copies four bytes into a five-byte slot and so leaves the terminating zero untouched;
    // copying the full target size would read into the next name.
    for (uint32_t i = 0; i < kIntroShortNames; ++i)
        std::memcpy(bind_state.bind_short_names[i], bind_state.bind_file.short_names[i], 4);
    // Copies the whole slot whatever the name's length. Bytes after a shorter name are zero from
    // the start, because each slot is always requested with the same length.
    for (uint32_t i = 0; i < kIntroLongNames; ++i)
        std::memcpy(bind_state.bind_long_names[i], bind_state.bind_file.long_names[i], kIntroLongNameBytes);
    return true;
}

} // namespace

namespace {

// What a load of the intro data came to.
enum class IntroLoad { Loaded, Missing, BadRecords, Unbound };

// Reads the file, then binds it, and reports the step at which it stopped. It can be called again
// at any time; each call starts over from the file.
IntroLoad load_intro_data()
{
    // Cleared before the file is opened, so a failed reload also withdraws the data of an earlier
    // successful one instead of leaving a mix of both visible.
    bind_state.bind_loaded = 0;
    std::FILE* file = port_native_data_open(kIntroDataFile);
    if (file == nullptr)
        return IntroLoad::Missing;
    // Sized by a constant from the data header, while bind_requests fills it without a limit;
    // adding an item to the list means raising that constant too.
    IntroDataRequest requests[kIntroRuntimeItems];
    const uint32_t count = bind_requests(requests);
    const int read = port_intro_data_read(file, requests, count);
    // Closed before the result is looked at, so the file is released on success and on failure
    // alike.
    std::fclose(file);
    if (read == 0)
        return IntroLoad::BadRecords;
    if (!bind_all())
        return IntroLoad::Unbound;
    // Set last, once nothing can fail any more; from here on the lookups answer.
    bind_state.bind_loaded = 1;
    return IntroLoad::Loaded;
}

} // namespace

// Reduces the result to 1 or 0 and reports nothing; port_intro_data_check does the same load but
// also explains a bad file.
int B_LoadIntroData()
{
    return load_intro_data() == IntroLoad::Loaded ? 1 : 0;
}

// This is a full load, not just a test: after an answer of 1 the data is bound and ready for the
// lookups.
int port_intro_data_check()
{
    const IntroLoad loaded = load_intro_data();
    // A missing file gets no message here and shows only as the answer 0; the two texts cover a
    // file that was opened but could not be read or bound.
    if (loaded == IntroLoad::BadRecords)
        port_report_whole(
            "Native data: %s has incorrect format or size: a record the opening scenes need is missing, cut short "
            "or of another length, or bytes follow the last record.",
            kIntroDataFile);
    else if (loaded == IntroLoad::Unbound)
        port_report_whole("Native data: %s has a script command or layer that cannot be bound.", kIntroDataFile);
    return loaded == IntroLoad::Loaded ? 1 : 0;
}

// The result points to the first command of a script: four in a row for an ordinary key, five for
// the entry script. An unknown key gives null, as does a call before a successful load.
const IntroCommand* intro_script(uint32_t key)
{
    if (bind_state.bind_loaded == 0)
        return nullptr;
    // Tested on its own because the entry script is not in kBindScripts, whose rows have a fixed
    // shape of four commands.
    if (key == kIntroEntryScriptKey)
        return bind_state.bind_entry_script;
    for (uint32_t i = 0; i < kIntroScripts; ++i)
        if (kBindScripts[i].key == key)
            return bind_state.bind_scripts[i];
    return nullptr;
}

// Searches the short names first, then the long ones. No key is in both lists, so the order does
// not affect the answer, and either result is a zero-terminated string.
const char* intro_name(uint32_t key)
{
    if (bind_state.bind_loaded == 0)
        return nullptr;
    for (uint32_t i = 0; i < kIntroShortNames; ++i)
        if (kBindShortNameKeys[i] == key)
            return bind_state.bind_short_names[i];
    for (uint32_t i = 0; i < kIntroLongNames; ++i)
        if (kBindLongNameKeys[i] == key)
            return bind_state.bind_long_names[i];
    return nullptr;
}

// Returns the first of the group's four layers, which lie next to each other in the order of their
// map buffers.
const IntroLayer* intro_layer_group(uint32_t key)
{
    if (bind_state.bind_loaded == 0)
        return nullptr;
    for (uint32_t i = 0; i < kIntroLayerGroups; ++i)
        if (kBindLayerGroupKeys[i] == key)
            return bind_state.bind_groups[i];
    return nullptr;
}

void port_intro_binding_reset()
{
    // Also sets bind_loaded to 0, so a new load is needed before any lookup answers again.
    // Pointers handed out earlier still lead to this storage but now find zeroed contents,
    // including null map pointers in the layers.
    bind_state = BindState {};
    intro_binding_state = IntroBindingState {};
}

KEST_MODULE_RESET(Subsystem, port_intro_binding_reset)
