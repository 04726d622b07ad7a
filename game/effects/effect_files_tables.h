// The native tables of the prepared effect files, named after the handheld blocks they are copied from, and the
// placeholders of the handheld functions their scripts reach that have no port yet.
//
// PORT_<FILE>_BLOCKS(X) expands X(prefix, name, kind, offset, bytes) once per block, in payload order; script
// blocks become arrays of TaskCommand (bytes / 8 commands), every other block an array of bytes.
#pragma once

#include "game/shell/runtime/task_system.h"

#include <cstdint>

// clang-format off
#define PORT_TILEFX_BLOCKS(X) \
    X(PortTile, data_0213c220, Animation, 0, 524) \
    X(PortTile, data_0213c42c, Animation, 524, 776) \
    X(PortTile, data_0213c734, Animation, 1300, 2536) \
    X(PortTile, data_0213d54c, Animation, 3836, 352) \
    X(PortTile, data_0213d6ac, Animation, 4188, 368) \
    X(PortTile, data_0213d81c, Animation, 4556, 156) \
    X(PortTile, data_0213d8b8, Animation, 4712, 144) \
    X(PortTile, data_0213d948, Animation, 4856, 120) \
    X(PortTile, data_0213d9c0, Animation, 4976, 888) \
    X(PortTile, data_021571fc, Shake, 5864, 20) \
    X(PortTile, data_02157210, Shake, 5884, 20) \
    X(PortTile, data_02157364, Shake, 5904, 44) \
    X(PortTile, data_021574c0, Shake, 5948, 264) \
    X(PortTile, data_02169180, Name, 6212, 6) \
    X(PortTile, data_021691c8, Name, 6218, 4) \
    X(PortTile, data_021691cc, Name, 6222, 4) \
    X(PortTile, data_021691d0, Name, 6226, 4) \
    X(PortTile, data_021691d4, Name, 6230, 4) \
    X(PortTile, data_021691d8, Name, 6234, 4) \
    X(PortTile, data_021691dc, Name, 6238, 4) \
    X(PortTile, data_021691e0, Name, 6242, 4) \
    X(PortTile, data_021691e4, Name, 6246, 4) \
    X(PortTile, data_021691e8, Name, 6250, 4) \
    X(PortTile, data_021691ec, Name, 6254, 4) \
    X(PortTile, data_021691f0, Name, 6258, 4) \
    X(PortTile, data_021691f4, Name, 6262, 4) \
    X(PortTile, data_021691f8, Name, 6266, 4) \
    X(PortTile, data_021691fc, Name, 6270, 4) \
    X(PortTile, data_02169200, Name, 6274, 4) \
    X(PortTile, data_02169204, Name, 6278, 4) \
    X(PortTile, data_02169208, Name, 6282, 4) \
    X(PortTile, data_0216920c, Name, 6286, 4) \
    X(PortTile, data_02169210, Name, 6290, 4) \
    X(PortTile, data_02169214, Name, 6294, 4) \
    X(PortTile, data_02169218, Name, 6298, 4) \
    X(PortTile, data_0216921c, Name, 6302, 4) \
    X(PortTile, data_02169220, Name, 6306, 4) \
    X(PortTile, data_02169224, Name, 6310, 4) \
    X(PortTile, data_02169228, Name, 6314, 4) \
    X(PortTile, data_0216922c, Name, 6318, 4) \
    X(PortTile, data_02169230, Name, 6322, 4) \
    X(PortTile, data_02169234, Name, 6326, 4) \
    X(PortTile, data_02169238, Name, 6330, 4) \
    X(PortTile, gTileEffectTaskScript, Script, 6334, 56) \
    X(PortTile, gScreenShakeScript, Script, 6390, 48) \
    X(PortTile, data_02157480, Script, 6438, 64) \
    X(PortTile, data_02168f48, Script, 6502, 72)

#define PORT_CAPTURE_BLOCKS(X) \
    X(PortCapture, data_0214a568, Animation, 0, 176) \
    X(PortCapture, data_0214a618, Animation, 176, 88) \
    X(PortCapture, data_0214a670, Animation, 264, 44) \
    X(PortCapture, data_02166310, Cells, 308, 8) \
    X(PortCapture, data_02168d1c, Name, 316, 4) \
    X(PortCapture, data_02168d20, Name, 320, 4) \
    X(PortCapture, data_02168d24, Name, 324, 4) \
    X(PortCapture, data_02168d28, Name, 328, 4) \
    X(PortCapture, data_02168d2c, Name, 332, 4) \
    X(PortCapture, data_02169180, Name, 336, 6) \
    X(PortCapture, data_021691a8, Name, 342, 4) \
    X(PortCapture, data_021691ac, Name, 346, 4) \
    X(PortCapture, data_021691b0, Name, 350, 10) \
    X(PortCapture, data_021691bc, Name, 360, 4) \
    X(PortCapture, data_021690f8, Script, 364, 136) \
    X(PortCapture, data_02168df0, Script, 500, 40) \
    X(PortCapture, data_02168da8, Script, 540, 32) \
    X(PortCapture, data_02168dc8, Script, 572, 40) \
    X(PortCapture, data_02168d48, Script, 612, 32) \
    X(PortCapture, data_02168ea8, Script, 644, 48)

#define PORT_OBJECTFX_BLOCKS(X) \
    X(PortObject, data_02168380, Script, 0, 128) \
    X(PortObject, data_02168d68, Script, 128, 32) \
    X(PortObject, data_02168e18, Script, 160, 48)

#define PORT_BLASTFX_BLOCKS(X) \
    X(PortBlast, data_0213d11c, Animation, 0, 1072) \
    X(PortBlast, data_0213dd38, Animation, 1072, 832) \
    X(PortBlast, data_02169180, Name, 1904, 6) \
    X(PortBlast, data_0216919c, Name, 1910, 4) \
    X(PortBlast, data_021691a0, Name, 1914, 4) \
    X(PortBlast, data_021691a4, Name, 1918, 4) \
    X(PortBlast, data_021691c0, Name, 1922, 4) \
    X(PortBlast, data_021691c4, Name, 1926, 4) \
    X(PortBlast, data_02168e48, Script, 1930, 48) \
    X(PortBlast, data_02168e78, Script, 1978, 48) \
    X(PortBlast, data_02168f10, Script, 2026, 56) \
    X(PortBlast, data_02168f90, Script, 2082, 72) \
    X(PortBlast, data_02169344, Script, 2154, 120) \
    X(PortBlast, data_02158838, Script, 2274, 24) \
    X(PortBlast, data_0216928c, Script, 2298, 88)

// Handheld functions that effect scripts reach and that have no port yet.
#define PORT_EFFECT_MISSING_FUNCTIONS(X) \
    X(Combat_WriteBackAttacker) \
    X(func_02003e84) \
    X(func_02003f44) \
    X(func_02003f6c) \
    X(func_02004018) \
    X(func_020040a4) \
    X(func_020040fc) \
    X(func_02004188) \
    X(func_020041c4) \
    X(func_0201d7a8) \
    X(func_0201d7bc) \
    X(func_02021b34) \
    X(func_02021bac) \
    X(func_02021bbc) \
    X(func_020264a0) \
    X(func_02026530) \
    X(func_020b9c68) \
    X(func_020b9c9c) \
    X(func_020ceb60) \
    X(func_020dc55c) \
    X(func_020dc58c) \
    X(func_020dc698) \
    X(func_020dcc9c) \
    X(func_020dd138) \
    X(func_020eba28) \
    X(func_020ebb48) \
    X(func_020ebb98) \
    X(func_020ebcc0) \
    X(func_020ebf38) \
    X(func_020ebf98) \
    X(func_020ebfa4) \
    X(func_020ebfec) \
    X(func_020ebffc) \
    X(func_020ec04c) \
    X(func_020ec120) \
    X(func_020ec1a8) \
    X(func_020ec1d8) \
    X(func_020ec218) \
    X(func_020ec438) \
    X(func_020ec5cc) \
    X(func_020ec8ec) \
    X(func_020ec914) \
    X(func_020eca30) \
    X(func_020ecb04) \
    X(func_020eccb4) \
    X(func_020ecf30) \
    X(func_020ed114) \
    X(func_020ed1bc) \
    X(func_020ed29c) \
    X(func_020ed33c) \
    X(func_020eda04) \
    X(func_020edb2c) \
    X(func_020ee6b0) \
    X(func_020ee808) \
    X(func_020ee86c) \
    X(func_020eec7c) \
    X(func_020eee98) \
    X(func_020eeec8) \
    X(func_020eeee0) \
    X(func_020eef10) \
    X(func_020eef28) \
    X(func_020eef40) \
    X(func_02169e38)
// clang-format on

#define PORT_EFFECT_TABLE_Animation(symbol, bytes) uint8_t symbol[bytes]
#define PORT_EFFECT_TABLE_Cells(symbol, bytes) uint8_t symbol[bytes]
#define PORT_EFFECT_TABLE_Name(symbol, bytes) uint8_t symbol[bytes]
#define PORT_EFFECT_TABLE_Shake(symbol, bytes) uint8_t symbol[bytes]
#define PORT_EFFECT_TABLE_Script(symbol, bytes) TaskCommand symbol[(bytes) / 8]
#define PORT_EFFECT_DECLARE(prefix, name, kind, offset, bytes) extern PORT_EFFECT_TABLE_##kind(prefix##_##name, bytes);
PORT_TILEFX_BLOCKS(PORT_EFFECT_DECLARE)
PORT_CAPTURE_BLOCKS(PORT_EFFECT_DECLARE)
PORT_OBJECTFX_BLOCKS(PORT_EFFECT_DECLARE)
PORT_BLASTFX_BLOCKS(PORT_EFFECT_DECLARE)
#undef PORT_EFFECT_DECLARE

// Each faults with the handheld function's name when a script reaches it; the second form serves opcode 24.
#define PORT_EFFECT_MISSING_DECLARE(name)                                                                              \
    int port_missing_##name(TaskRecord* task);                                                                         \
    int port_missing_##name(int32_t argument, TaskRecord* task);
PORT_EFFECT_MISSING_FUNCTIONS(PORT_EFFECT_MISSING_DECLARE)
#undef PORT_EFFECT_MISSING_DECLARE

// The program functions that replace the handheld functions the scripts reach, one slot per handheld name. They
// live in the map effects, above this layer, so the program hands them over at start-up
// (port_effect_script_functions_install), before the effect files are loaded; a null slot keeps its placeholder.
struct EffectScriptFunctions {
#define PORT_EFFECT_SCRIPT_SLOT(name) TaskFunc name;
    PORT_EFFECT_MISSING_FUNCTIONS(PORT_EFFECT_SCRIPT_SLOT)
#undef PORT_EFFECT_SCRIPT_SLOT
};
// Hands the functions over (the program at start-up, tests); nullptr makes every slot null again. Only loads after
// the call bind to them.
void port_effect_script_functions_install(const EffectScriptFunctions* functions);
// The installed function of a slot, or null.
TaskFunc port_effect_script_function(TaskFunc EffectScriptFunctions::*slot);
