// The startup script tables, the binding of the handheld addresses their records name, and the placeholders of
// the handheld functions without a port.
#include "game/shell/base/fault_latch.h"
#include "game/shell/data/native_startup.h"
#include "game/shell/runtime/video_hw.h"

// Storage that both tables below refer to: kStartupTables lists the scripts with their lengths,
// and kStartupBindings maps handheld addresses to six of them. An address resolved through a
// binding therefore leads to the same records that the table list exposes.
StartupTablesState startup_tables;

// Each row gives a script, its record count and its name. Where two bound scripts lie next to each
// other on the handheld, the counts fit eight bytes a record: 0x02159A24 to 0x02159A3C is 0x18, so
// 24 bytes for three records, and 0x0216D724 to 0x0216D754 is 0x30, so 48 bytes for six. The array
// size is fixed by kStartupTableCount: a row too many does not compile, while a row too few leaves
// a zeroed one at the end.
const StartupTable kStartupTables[kStartupTableCount] = {
    { startup_tables.data_02151c80, 4, "data_02151c80" },
    { startup_tables.data_0216a848, 5, "data_0216a848" },
    { startup_tables.data_0216d724, 6, "data_0216d724" },
    { startup_tables.data_0216d754, 11, "data_0216d754" },
    { startup_tables.data_02159b44, 21, "data_02159b44" },
    { startup_tables.data_021599d4, 2, "data_021599d4" },
    { startup_tables.data_02159a3c, 4, "data_02159a3c" },
    { startup_tables.data_02159a24, 3, "data_02159a24" },
    { startup_tables.data_021572c4, 4, "data_021572c4" },
    { startup_tables.data_021573c0, 6, "data_021573c0" },
    { startup_tables.gSongFadeOutScript, 5, "gSongFadeOutScript" },
};

// The placeholders share one pattern: the task is ignored, and the handheld name goes to
// port_missing_reached, which latches it as the runtime fault unless an earlier fault is already
// held. Inside a guarded step that call throws, so control goes straight to the guard and nothing
// is returned; outside one, the caller gets 0 and carries on.
int port_missing_Overlay_SwapSlot4ForSlots0And1(TaskRecord*)
{
    // The text is the handheld name without the port_missing_ prefix, unlike the name in the
    // binding row. Being a literal, it stays valid for the whole run, long after the step that
    // faulted has ended.
    return port_missing_reached("Overlay_SwapSlot4ForSlots0And1");
}

int port_missing_Overlay_SwapSlots0And1ForSlot4(TaskRecord*)
{
    return port_missing_reached("Overlay_SwapSlots0And1ForSlot4");
}

int port_missing_func_02005a0c(TaskRecord*)
{
    return port_missing_reached("func_02005a0c");
}

int port_missing_ScreenWipe_EaseUpUpdate(TaskRecord*)
{
    return port_missing_reached("ScreenWipe_EaseUpUpdate");
}

int port_missing_WindowWipe_StartHide(TaskRecord*)
{
    return port_missing_reached("WindowWipe_StartHide");
}

// Step and end have separate placeholders so that the latched text tells which of the two script
// records was reached.
int port_missing_SongFadeOut_Step(TaskRecord*)
{
    return port_missing_reached("SongFadeOut_Step");
}

int port_missing_SongFadeOut_End(TaskRecord*)
{
    return port_missing_reached("SongFadeOut_End");
}

int port_missing_MedalCountTask_Update(TaskRecord*)
{
    return port_missing_reached("MedalCountTask_Update");
}

int port_missing_CursorBandTask_Update(TaskRecord*)
{
    return port_missing_reached("CursorBandTask_Update");
}

int port_missing_func_0202eccc(TaskRecord*)
{
    // With a log open, a first fault here is written as "Runtime fault: func_0202eccc" followed by
    // the opcode already in the latch, because a placeholder supplies none of its own.
    return port_missing_reached("func_0202eccc");
}

int port_missing_MainMenu_DrawFrame(TaskRecord*)
{
    return port_missing_reached("MainMenu_DrawFrame");
}

int port_missing_func_0202ef24(TaskRecord*)
{
    return port_missing_reached("func_0202ef24");
}

int port_missing_MainMenu_PageFlipUpdate(TaskRecord*)
{
    return port_missing_reached("MainMenu_PageFlipUpdate");
}

int port_missing_MainMenu_OpenUpdate(TaskRecord*)
{
    return port_missing_reached("MainMenu_OpenUpdate");
}

int port_missing_MainMenu_Setup(TaskRecord*)
{
    return port_missing_reached("MainMenu_Setup");
}

int port_missing_func_020b983c(TaskRecord*)
{
    return port_missing_reached("func_020b983c");
}

int port_missing_GameMode_StartNext(TaskRecord*)
{
    return port_missing_reached("GameMode_StartNext");
}

int port_missing_func_ov004_022ade10(TaskRecord*)
{
    return port_missing_reached("func_ov004_022ade10");
}

// Maps a handheld address to its counterpart in this program. Each row fills exactly one of the
// two pointers: the first for script data, the second for a function; the other stays null. For
// example, 0x02151C80 yields the records of data_02151c80, while 0x02001618 yields a placeholder.
// Rows run by rising address, which is why one function follows the data rows. When a placeholder
// gives way to a port, its pointer and its name string have to change together.
const StartupBinding kStartupBindings[kStartupBindingCount] = {
    { 0x02001618, nullptr, port_missing_Overlay_SwapSlot4ForSlots0And1, "port_missing_Overlay_SwapSlot4ForSlots0And1" },
    { 0x02001644, nullptr, port_missing_Overlay_SwapSlots0And1ForSlot4, "port_missing_Overlay_SwapSlots0And1ForSlot4" },
    { 0x020051C8, nullptr, ScreenWipe_GrowCornersUpdate, "ScreenWipe_GrowCornersUpdate" },
    { 0x02005784, nullptr, ScreenWipe_GrowCornersStart, "ScreenWipe_GrowCornersStart" },
    { 0x02005A0C, nullptr, port_missing_func_02005a0c, "port_missing_func_02005a0c" },
    { 0x02005D70, nullptr, port_missing_ScreenWipe_EaseUpUpdate, "port_missing_ScreenWipe_EaseUpUpdate" },
    { 0x02006824, nullptr, port_missing_WindowWipe_StartHide, "port_missing_WindowWipe_StartHide" },
    { 0x0200A630, nullptr, port_bind_func_0200a630, "port_bind_func_0200a630" },
    { 0x0201AD64, nullptr, port_bind_EventScript_Init, "port_bind_EventScript_Init" },
    { 0x02026664, nullptr, port_missing_SongFadeOut_Step, "port_missing_SongFadeOut_Step" },
    { 0x0202669C, nullptr, port_missing_SongFadeOut_End, "port_missing_SongFadeOut_End" },
    { 0x0202D6A8, nullptr, func_0202d6a8, "func_0202d6a8" },
    { 0x0202EA18, nullptr, port_missing_MedalCountTask_Update, "port_missing_MedalCountTask_Update" },
    { 0x0202EB68, nullptr, port_missing_CursorBandTask_Update, "port_missing_CursorBandTask_Update" },
    { 0x0202ECCC, nullptr, port_missing_func_0202eccc, "port_missing_func_0202eccc" },
    { 0x0202ECE0, nullptr, port_missing_MainMenu_DrawFrame, "port_missing_MainMenu_DrawFrame" },
    { 0x0202EF24, nullptr, port_missing_func_0202ef24, "port_missing_func_0202ef24" },
    { 0x0202EF40, nullptr, port_missing_MainMenu_PageFlipUpdate, "port_missing_MainMenu_PageFlipUpdate" },
    { 0x0202F014, nullptr, port_missing_MainMenu_OpenUpdate, "port_missing_MainMenu_OpenUpdate" },
    { 0x0202F0D8, nullptr, port_missing_MainMenu_Setup, "port_missing_MainMenu_Setup" },
    { 0x0202F94C, nullptr, port_bind_func_0202f94c, "port_bind_func_0202f94c" },
    { 0x020313F4, nullptr, port_bind_MainMenu_ClearCursors, "port_bind_MainMenu_ClearCursors" },
    { 0x02064774, nullptr, port_bind_MapSelect_ResetTables, "port_bind_MapSelect_ResetTables" },
    { 0x020B983C, nullptr, port_missing_func_020b983c, "port_missing_func_020b983c" },
    { 0x020E8C28, nullptr, port_bind_Link_ClearPlay, "port_bind_Link_ClearPlay" },
    { 0x020FD934, nullptr, func_020fd934, "func_020fd934" },
    { 0x021023F4, nullptr, port_bind_MainMenu_Prepare, "port_bind_MainMenu_Prepare" },
    { 0x02102690, nullptr, port_missing_GameMode_StartNext, "port_missing_GameMode_StartNext" },
    { 0x02151C80, startup_tables.data_02151c80, nullptr, "data_02151c80" },
    { 0x021599D4, startup_tables.data_021599d4, nullptr, "data_021599d4" },
    { 0x02159A24, startup_tables.data_02159a24, nullptr, "data_02159a24" },
    { 0x02159A3C, startup_tables.data_02159a3c, nullptr, "data_02159a3c" },
    { 0x0216D724, startup_tables.data_0216d724, nullptr, "data_0216d724" },
    { 0x0216D754, startup_tables.data_0216d754, nullptr, "data_0216d754" },
    { 0x022ADE10, nullptr, port_missing_func_ov004_022ade10, "port_missing_func_ov004_022ade10" },
};
