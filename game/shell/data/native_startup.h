// The startup scripts and the handheld placeholders.
//
// Eleven task scripts that drive the handheld game's start-up and menu transitions come from the prepared file
// startup.bin: the magic "KES1", then 71 records of 8 bytes {u16 opcode, u16 argument, u32 value} filling the
// tables below in order, then end of file; the FNV-1a-64 of the 568 record bytes must equal the pinned digest.
// Every handheld address in a value is bound while loading: to a port function, to a "port_bind_" function that
// calls the program's version of a handheld function, to another startup table, or to a "port_missing_"
// placeholder that faults with the handheld function's name when a script reaches it. Any other value stays the
// integer it is (counts, frame numbers, plain arguments), kept in the command's pointer field; where the record's
// opcode uses that field (a call, a script start), it names instead a stand-in that faults with the handheld name of
// what is missing ("func_0202d6a9", "data_0000001e") when a script reaches it.
//
// This module also holds the small handheld functions those scripts reach: the event-script and menu resets, the
// child-task starts, the main-menu preparation with its save-slot queries, and the save-record placeholder.
#pragma once

#include "game/shell/runtime/task_system.h"

#include <cstdint>
#include <cstdio>

// startup.bin.
inline constexpr char kStartupMagic[5] = "KES1";
inline constexpr const char* kStartupFile = "startup.bin";
inline constexpr uint32_t kStartupRecordCount = 71;
inline constexpr uint32_t kStartupRecordSize = 8;
inline constexpr uint32_t kStartupTableCount = 11;

// The eleven script tables, in file order: loaded data, which each load writes whole; port_native_startup_reset
// leaves them.
struct StartupTablesState {
    TaskCommand data_02151c80[4] = {};
    TaskCommand data_0216a848[5] = {};
    TaskCommand data_0216d724[6] = {};
    TaskCommand data_0216d754[11] = {};
    TaskCommand data_02159b44[21] = {};
    TaskCommand data_021599d4[2] = {};
    TaskCommand data_02159a3c[4] = {};
    TaskCommand data_02159a24[3] = {};
    TaskCommand data_021572c4[4] = {};
    TaskCommand data_021573c0[6] = {};
    TaskCommand gSongFadeOutScript[5] = {};
};
extern StartupTablesState startup_tables;

// One table and its record count, in file order.
struct StartupTable {
    TaskCommand* commands;
    uint32_t count;
    const char* name;
};
extern const StartupTable kStartupTables[kStartupTableCount];

// One bound handheld address: a script table or a task function.
struct StartupBinding {
    uint32_t address;
    const TaskCommand* script; // a startup table, or null
    TaskFunc function; // a task function, or null
    const char* name; // what it is bound to
};
inline constexpr uint32_t kStartupBindingCount = 35;
extern const StartupBinding kStartupBindings[kStartupBindingCount];
// The binding of a handheld address, or null (the value then stays an integer).
const StartupBinding* port_startup_binding(uint32_t address);
// The value a loaded command was read with: the handheld address of what it is bound to, else the integer.
uint32_t port_startup_value(const TaskCommand& command);

// Loads startup.bin once: 1 when the scripts are loaded (later calls answer 1 at once), else 0 after one line
// "Native data: startup.bin invalid (format=F, checksum=D, expected E)." on standard error and in the log (format 0:
// the file is short, long, or has another magic; 1: the digest differs). Tables filled before a failure keep their
// content.
[[nodiscard]] int port_native_startup_load();
// Forgets the loaded state (tests).
void port_native_startup_reset();
// Reads `count` records into `table`, binding each value and folding the record bytes into *digest (FNV-1a-64);
// 1 when all were read, 0 when the file ended early.
[[nodiscard]] int decode_script(std::FILE* file, TaskCommand* table, uint32_t count, uint64_t* digest);

// Placeholders of handheld functions without a port: each faults with the handheld name and answers 0.
int port_missing_Overlay_SwapSlot4ForSlots0And1(TaskRecord* task);
int port_missing_Overlay_SwapSlots0And1ForSlot4(TaskRecord* task);
int port_missing_func_02005a0c(TaskRecord* task);
int port_missing_ScreenWipe_EaseUpUpdate(TaskRecord* task);
int port_missing_WindowWipe_StartHide(TaskRecord* task);
int port_missing_SongFadeOut_Step(TaskRecord* task);
int port_missing_SongFadeOut_End(TaskRecord* task);
int port_missing_MedalCountTask_Update(TaskRecord* task);
int port_missing_CursorBandTask_Update(TaskRecord* task);
int port_missing_func_0202eccc(TaskRecord* task);
int port_missing_MainMenu_DrawFrame(TaskRecord* task);
int port_missing_func_0202ef24(TaskRecord* task);
int port_missing_MainMenu_PageFlipUpdate(TaskRecord* task);
int port_missing_MainMenu_OpenUpdate(TaskRecord* task);
int port_missing_MainMenu_Setup(TaskRecord* task);
int port_missing_func_020b983c(TaskRecord* task);
int port_missing_GameMode_StartNext(TaskRecord* task);
int port_missing_func_ov004_022ade10(TaskRecord* task);

// Bindings: each calls the program's function and answers its result (0 for a function without one).
int port_bind_func_0200a630(TaskRecord* task);
int port_bind_EventScript_Init(TaskRecord* task);
int port_bind_func_0202f94c(TaskRecord* task);
int port_bind_MainMenu_ClearCursors(TaskRecord* task);
int port_bind_MapSelect_ResetTables(TaskRecord* task);
int port_bind_Link_ClearPlay(TaskRecord* task);
int port_bind_MainMenu_Prepare(TaskRecord* task);

// Start data_02159b44 and data_0216a848 as a child task of `task` (its script waits for the child); answer 0.
int func_0202d6a8(TaskRecord* task);
int func_020fd934(TaskRecord* task);

// Save record ids.
inline constexpr uint32_t kSaveRecordIds = 12;

// The link-play flag and the may-continue flags, written by the startup steps below; port_native_startup_reset
// leaves them (the next main-menu preparation writes them again).
struct StartupRecordsState {
    // Non-zero during link play; the system has none.
    uint32_t gLinkPlay = 0;
    // One may-continue flag per save record id, filled by MainMenu_Prepare.
    uint8_t data_022a7fac[kSaveRecordIds] = {};
};
extern StartupRecordsState startup_records;
// Clears gLinkPlay.
void Link_ClearPlay();

// The save-record placeholder: faults "Save_LoadRecord backend not implemented" and answers 0 without touching
// the buffer.
int Save_LoadRecord(uint32_t record, void* buffer);

// Resets the campaign's event-script state (slots, queue, flags 0..31, script input, the text map, line offsets
// and text state) and takes the event text's character base from the current graphics context.
void EventScript_Init();
// Clears the event window's text map (32 x 6 entries).
void EventScript_ClearTextMap();
// Clears the 384 bytes of line offsets and sets the two scroll offsets to -160.
void EventScript_ResetLineOffsets();
// Writes `value` into every entry of a rectangle of a 32-entry-wide background map; nothing when the width or
// height is 0 or less. Not clipped: callers pass a rectangle inside the map.
void Bg_FillRect(uint16_t* map, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value);

// Clears the map-select record (bytes 0..255, the u32 at 260, the byte at 264).
void MapSelect_ResetTables();
// In the game menu state: the cursors (bytes 0..13) cleared, bit 0 of byte 17 cleared.
void MainMenu_ClearCursors();
// The high nibble of byte 15 of the game menu state becomes `value`.
void MainMenu_SetUnk0f_4(uint32_t value);
// The front end's reset of the game menu state (before each battle): byte 17 cleared, MainMenu_SetUnk0f_4(0),
// MainMenu_ClearCursors.
void MainMenu_Init();

// The rules' part of the main-menu preparation. The rules lie above the prepared data, so the program binds these
// slots (port_startup_rule_hooks_install); until then each is neutral: nothing is marked and no table is loaded.
struct StartupRuleHooks {
    // Marks the battle state of the current front as holding no battle (kGameKindNoBattle); nothing without one.
    void (*mark_no_battle)();
    // Loads the tile-code table of the current battle state (TileCodeTable_Load); MainMenu_Prepare ignores the
    // answer.
    uint32_t (*load_tile_code_table)();
};
// The hooks in force.
extern StartupRuleHooks gStartupRuleHooks;
// Binds the hooks; nullptr puts every slot back to its neutral function.
void port_startup_rule_hooks_install(const StartupRuleHooks* hooks);

// The main-menu preparation: no battle on both fronts (gStartupRuleHooks.mark_no_battle with each front's context
// current), the menu setting, the tile-code table (gStartupRuleHooks.load_tile_code_table), and the may-continue
// flag of every save record; answers the last flag written (Survival's).
int MainMenu_Prepare();
// The save record id of a battle save: type 0 gives 3 for kind 1, 4 for kind 2, else 2; type 1 gives 5; type 2
// gives 6; type 3 gives 1; any other type 0.
int32_t BattleSave_GetRecordId(int32_t type, int32_t kind);
// The address of a record's presence flag in gPlayRecords (records 1..6), else null; and that flag's value.
uint8_t* func_020193e0(uint32_t record);
uint32_t func_020193bc(uint32_t record);
// 1 when a record cannot be used (record 255, no newest copy in the retail save, or a retail slot that holds it
// without being marked, or is marked and holds another record), else 0.
int func_0201fe28(uint32_t record);
// 1 when campaign profile 0..2 is in use.
int Profile_IsInUse(uint32_t profile);
// 1 when the Survival run is past its first map.
int Survival_IsPastFirstMap();
// 1 for any type but 2; for type 2 loads record 6 (which faults) and answers 0 when a Design Room map it names
// has an unusable record.
int VersusSave_CanContinue(int32_t type);
