#include "game/shell/data/native_startup.h"

#include "game/campaign/event_script_state.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/hook_binding.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/game_records.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_pointer_use.h"
#include "game/shell/runtime/video_hw.h"

#include <array>
#include <cinttypes>
#include <cstring>
#include <optional>
#include <utility>

StartupRecordsState startup_records;

namespace {

// Every slot neutral: nothing is marked and no table is loaded.
constexpr StartupRuleHooks kNeutralRuleHooks = {
    kest::neutral<decltype(StartupRuleHooks::mark_no_battle)>(),
    kest::neutral<decltype(StartupRuleHooks::load_tile_code_table)>(),
};

// Whether startup.bin is loaded, cleared by port_native_startup_reset.
struct NativeStartupState {
    // Set once startup.bin has been loaded.
    bool startup_loaded = false;
};
NativeStartupState native_startup;
// The record id that stands for "no record".
constexpr uint32_t kNoRecord = 255;
// Design Room map ids, and the records their suspended battles keep.
constexpr uint32_t kFirstDesignMap = 257;
constexpr uint32_t kLastDesignMap = 268;
// Offsets of the game menu state and of a loaded save record.
constexpr uint32_t kSaveRecordMapA = 376;
constexpr uint32_t kSaveRecordMapB = 272;
// Play-records offsets: the menu setting and the campaign profile summaries.
constexpr uint32_t kPlayRecordsMenuSetting = 16;
constexpr uint32_t kPlayRecordsProfiles = 843;
constexpr uint32_t kPlayRecordsProfileStride = 16;
// The text state after a reset.
constexpr EventTextState kEventTextReset = { 256, 0x01000000, 0 };
// A background's character base: the base block (bits 2-5 of its control value) times 16 KiB.
constexpr uint32_t kCharBaseBlockSize = 16u * 1024u;

// Whether a loaded command can be run by the task system: an opcode that uses its pointer field must hold null
// or something bound of the kind it uses (an integer there would be called or run as a script).
bool command_usable(const TaskCommand& command)
{
    TaskPointerUse use = task_pointer_use(command.opcode);
    uint32_t value = port_startup_value(command);
    if (use == TaskPointerUse::None || value == 0)
        return true;
    for (const StartupBinding& binding : kStartupBindings) {
        if (use == TaskPointerUse::Script && binding.script != nullptr && binding.script == command.target.script)
            return true;
        if (use == TaskPointerUse::Function && binding.function != nullptr && binding.function == command.target.func)
            return true;
    }
    return false; // no arg-function is bound
}

// The records whose opcode uses a value that binds to nothing of its kind: written by each load, left by the reset
// (like the tables). Fixed: such a value stayed an integer in the pointer field, so a script that called it or ran
// it as a script jumped to a made-up address. The record loads; its pointer names a stand-in of its position that
// faults with the handheld name of what is missing ("func_0202d6a9", "data_0000001e") when a script uses it.
struct StartupUnboundState {
    uint32_t value[kStartupRecordCount] = {}; // the record's value as the file holds it
    bool unbound[kStartupRecordCount] = {};
    char missing[kStartupRecordCount][16] = {}; // the fault text
    TaskCommand script[kStartupRecordCount][2] = {}; // the stand-in script: a call of the stand-in function, the end
};
StartupUnboundState startup_unbound;

template <uint32_t Position> int unbound_call(TaskRecord*)
{
    return port_missing_reached(startup_unbound.missing[Position]);
}

template <uint32_t Position> int unbound_arg_call(int32_t, TaskRecord*)
{
    return port_missing_reached(startup_unbound.missing[Position]);
}

template <uint32_t... Positions>
constexpr std::array<TaskFunc, sizeof...(Positions)> unbound_calls(std::integer_sequence<uint32_t, Positions...>)
{
    return { &unbound_call<Positions>... };
}

template <uint32_t... Positions>
constexpr std::array<TaskArgFunc, sizeof...(Positions)> unbound_arg_calls(std::integer_sequence<uint32_t, Positions...>)
{
    return { &unbound_arg_call<Positions>... };
}

// The stand-in functions, one per record position.
constexpr std::array<TaskFunc, kStartupRecordCount> kUnboundCalls
    = unbound_calls(std::make_integer_sequence<uint32_t, kStartupRecordCount> {});
constexpr std::array<TaskArgFunc, kStartupRecordCount> kUnboundArgCalls
    = unbound_arg_calls(std::make_integer_sequence<uint32_t, kStartupRecordCount> {});

// Points an unusable command at the stand-in of its position, keeping its value and the name of what it misses.
void bind_unbound(TaskCommand& command, uint32_t position)
{
    const uint32_t value = port_startup_value(command);
    const TaskPointerUse use = task_pointer_use(command.opcode);
    startup_unbound.value[position] = value;
    startup_unbound.unbound[position] = true;
    std::snprintf(startup_unbound.missing[position], sizeof(startup_unbound.missing[position]), "%s_%08x",
        use == TaskPointerUse::Script ? "data" : "func", value);
    switch (use) {
    case TaskPointerUse::Script:
        startup_unbound.script[position][0] = { kTaskOpCall, 0, TaskTarget(kUnboundCalls[position]) };
        startup_unbound.script[position][1] = { kTaskOpEnd, 0, nullptr };
        command.target = TaskTarget(startup_unbound.script[position]);
        break;
    case TaskPointerUse::ArgFunction: command.target = TaskTarget(kUnboundArgCalls[position]); break;
    default: command.target = TaskTarget(kUnboundCalls[position]); break;
    }
}

// The position of a command that stands in for an unbound value, or kStartupRecordCount.
uint32_t unbound_position(const TaskCommand& command)
{
    for (uint32_t position = 0; position < kStartupRecordCount; ++position) {
        if (!startup_unbound.unbound[position])
            continue;
        if (command.target.script == startup_unbound.script[position] || command.target.func == kUnboundCalls[position]
            || command.target.arg_func == kUnboundArgCalls[position])
            return position;
    }
    return kStartupRecordCount;
}

int fail(int format, uint64_t digest)
{
    native_startup.startup_loaded = false;
    char expected[24] = "not pinned";
    if (std::optional<uint64_t> pinned = port_pin_digest(kStartupFile))
        std::snprintf(expected, sizeof(expected), "%016" PRIx64, *pinned);
    port_report_whole("Native data: startup.bin invalid (format=%d, checksum=%016" PRIx64 ", expected %s).", format,
        digest, expected);
    return 0;
}

// The retail slots contradict a record: a slot not marked as its newest copy holds it, or a marked one holds
// another record.
bool retail_slots_conflict(uint32_t record)
{
    for (uint32_t slot = 0; slot < kRetailSlotCount; ++slot) {
        bool marked = (save_records_state.data_02297f3c[kRetailRecordFlagsAt + slot] & kRetailSlotMarked) != 0;
        bool holds = save_records_state.data_02297f3c[slot] == record;
        if (marked != holds)
            return true;
    }
    return false;
}

// A record is present in the play records and can be used.
bool present_and_usable(uint32_t record)
{
    return func_020193bc(record) != 0 && func_0201fe28(record) == 0;
}

bool design_map(uint32_t id)
{
    return id >= kFirstDesignMap && id <= kLastDesignMap;
}

} // namespace

const StartupBinding* port_startup_binding(uint32_t address)
{
    for (const StartupBinding& binding : kStartupBindings)
        if (binding.address == address)
            return &binding;
    return nullptr;
}

uint32_t port_startup_value(const TaskCommand& command)
{
    if (const uint32_t position = unbound_position(command); position < kStartupRecordCount)
        return startup_unbound.value[position];
    for (const StartupBinding& binding : kStartupBindings) {
        if ((binding.script != nullptr && binding.script == command.target.script)
            || (binding.function != nullptr && binding.function == command.target.func))
            return binding.address;
    }
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(command.target.script));
}

int decode_script(std::FILE* file, TaskCommand* table, uint32_t count, uint64_t* digest)
{
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t raw[kStartupRecordSize];
        if (std::fread(raw, 1, sizeof(raw), file) != sizeof(raw))
            return 0;
        *digest = port_native_checksum_update(*digest, raw, sizeof(raw));
        TaskCommand& command = table[i];
        command.opcode = byte_cursor::load_u16le(raw);
        command.argument = static_cast<int16_t>(byte_cursor::load_u16le(raw + 2));
        uint32_t value = byte_cursor::load_u32le(raw + 4);
        const StartupBinding* binding = port_startup_binding(value);
        if (binding == nullptr)
            command.target = TaskTarget(reinterpret_cast<const TaskCommand*>(static_cast<uintptr_t>(value)));
        else if (binding->script != nullptr)
            command.target = TaskTarget(binding->script);
        else
            command.target = TaskTarget(binding->function);
    }
    return 1;
}

int port_native_startup_load()
{
    if (native_startup.startup_loaded)
        return 1;
    std::FILE* file = port_native_data_open(kStartupFile);
    if (file == nullptr)
        return 0;
    uint64_t digest = kNativeChecksumBasis;
    char magic[4];
    if (std::fread(magic, 1, sizeof(magic), file) != sizeof(magic) || std::memcmp(magic, kStartupMagic, 4) != 0) {
        std::fclose(file);
        return fail(0, digest);
    }
    for (const StartupTable& table : kStartupTables) {
        if (!decode_script(file, table.commands, table.count, &digest)) {
            std::fclose(file);
            return fail(0, digest);
        }
    }
    bool ended = std::fgetc(file) == EOF && std::ferror(file) == 0;
    std::fclose(file);
    if (!ended)
        return fail(0, digest);
    if (!port_pin_check_digest(kStartupFile, digest))
        return fail(1, digest);
    startup_unbound = StartupUnboundState {};
    uint32_t position = 0;
    for (const StartupTable& table : kStartupTables)
        for (uint32_t i = 0; i < table.count; ++i, ++position)
            if (!command_usable(table.commands[i]))
                bind_unbound(table.commands[i], position);
    native_startup.startup_loaded = true;
    return 1;
}

// The hooks in force: neutral until the program binds them.
StartupRuleHooks gStartupRuleHooks = kNeutralRuleHooks;

void port_startup_rule_hooks_install(const StartupRuleHooks* hooks)
{
    gStartupRuleHooks = hooks != nullptr ? *hooks : kNeutralRuleHooks;
}

void port_native_startup_reset()
{
    native_startup = NativeStartupState {};
}
KEST_MODULE_RESET(Data, port_native_startup_reset)

int port_bind_func_0200a630(TaskRecord*)
{
    func_0200a630();
    return 0;
}

int port_bind_EventScript_Init(TaskRecord*)
{
    EventScript_Init();
    return 0;
}

int port_bind_func_0202f94c(TaskRecord*)
{
    func_0202f94c();
    return 0;
}

int port_bind_MainMenu_ClearCursors(TaskRecord*)
{
    MainMenu_ClearCursors();
    return 0;
}

int port_bind_MapSelect_ResetTables(TaskRecord*)
{
    MapSelect_ResetTables();
    return 0;
}

int port_bind_Link_ClearPlay(TaskRecord*)
{
    Link_ClearPlay();
    return 0;
}

int port_bind_MainMenu_Prepare(TaskRecord*)
{
    return MainMenu_Prepare();
}

int func_0202d6a8(TaskRecord* task)
{
    Task_CreateChild(startup_tables.data_02159b44, task);
    return 0;
}

int func_020fd934(TaskRecord* task)
{
    Task_CreateChild(startup_tables.data_0216a848, task);
    return 0;
}

void Link_ClearPlay()
{
    startup_records.gLinkPlay = 0;
}

int Save_LoadRecord(uint32_t, void*)
{
    return port_task_fault("Save_LoadRecord backend not implemented");
}

void EventScript_Init()
{
    for (EventScriptSlot& slot : event_script.data_022977f0)
        slot.start = nullptr;
    std::memset(event_script.gEventScriptQueue, 0, sizeof(event_script.gEventScriptQueue));
    func_0210187c();
    event_script.gEventScriptKeys = 0;
    event_script.gEventScriptOwnsInput = 0;
    func_0201d7a8();
    EventScript_ClearTextMap();
    EventScript_ResetLineOffsets();
    data_022977a4 = kEventTextReset;
    // The graphics context keeps no background control values (nothing in the program sets them), so the
    // selected background's base block is 0 and the character base is the start of its background memory.
    GraphicsContext* gfx = screen_contexts.data_027c0280;
    if (gfx == nullptr || gfx->background == nullptr)
        return;
    const uint32_t control = 0;
    uint8_t* base = gfx->background + ((control >> 2) & 0xF) * kCharBaseBlockSize;
    if (PortNative_IsMainBg(base))
        event_script.data_02297790 = base;
}

void EventScript_ClearTextMap()
{
    Bg_FillRect(event_script.gEventTextMap, 0, 0, kEventTextMapWidth, kEventTextMapRows, 0);
}

void EventScript_ResetLineOffsets()
{
    std::memset(event_script.data_022978e0, 0, sizeof(event_script.data_022978e0));
    event_script.data_027c024c = -160;
    event_script.data_027c0240 = -160;
}

void Bg_FillRect(uint16_t* map, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value)
{
    constexpr int32_t kMapWidth = 32;
    if (map == nullptr || width <= 0 || height <= 0)
        return;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            map[(y + row) * kMapWidth + x + column] = value;
}

void MapSelect_ResetTables()
{
    std::memset(game_records.data_0229c768, 0, 256);
    std::memset(game_records.data_0229c768 + 260, 0, 4);
    game_records.data_0229c768[264] = 0;
}

void MainMenu_ClearCursors()
{
    uint8_t* state = game_records.data_021599d0;
    std::memset(state, 0, kMainMenuCursorBytes);
    state[kMainMenuFlags] = static_cast<uint8_t>(state[kMainMenuFlags] & ~1u);
}

void MainMenu_SetUnk0f_4(uint32_t value)
{
    uint8_t* state = game_records.data_021599d0;
    state[kMainMenuFlip] = static_cast<uint8_t>((state[kMainMenuFlip] & 0x0F) | (value & 0x0F) << 4);
}

void MainMenu_Init()
{
    game_records.data_021599d0[kMainMenuFlags] = 0;
    MainMenu_SetUnk0f_4(0);
    MainMenu_ClearCursors();
}

int MainMenu_Prepare()
{
    ScreenContext* context = current_context();
    GraphicsContext* gfx = screen_contexts.data_027c0280;
    for (ScreenContext* front : screen_contexts.data_027c0288) {
        Screen_SetCurrentBoth(front);
        gStartupRuleHooks.mark_no_battle();
    }
    Screen_SetCurrent(context);
    screen_contexts.data_027c0280 = gfx;

    MainMenu_SetUnk0f_4(save_records_state.gPlayRecords[kPlayRecordsMenuSetting]);
    gStartupRuleHooks.load_tile_code_table();
    std::memset(startup_records.data_022a7fac, 0, sizeof(startup_records.data_022a7fac));

    for (uint32_t profile = 0; profile < 3; ++profile) {
        int32_t record = BattleSave_GetRecordId(0, static_cast<int32_t>(profile));
        startup_records.data_022a7fac[record]
            = present_and_usable(record) ? 1 : static_cast<uint8_t>(Profile_IsInUse(profile));
    }
    for (int32_t type = 1; type <= 2; ++type) {
        int32_t record = BattleSave_GetRecordId(type, 0);
        startup_records.data_022a7fac[record] = present_and_usable(record) && VersusSave_CanContinue(type) ? 1 : 0;
    }
    int32_t record = BattleSave_GetRecordId(3, 0);
    uint8_t flag = present_and_usable(record) ? 1 : static_cast<uint8_t>(Survival_IsPastFirstMap());
    startup_records.data_022a7fac[record] = flag;
    return flag;
}

int32_t BattleSave_GetRecordId(int32_t type, int32_t kind)
{
    switch (type) {
    case 0: return kind == 1 ? 3 : kind == 2 ? 4 : 2;
    case 1: return 5;
    case 2: return 6;
    case 3: return 1;
    default: return 0;
    }
}

uint8_t* func_020193e0(uint32_t record)
{
    // Records 2..6 at bytes 8..12, record 1 at byte 13.
    if (record == 1)
        return &save_records_state.gPlayRecords[13];
    if (record >= 2 && record <= 6)
        return &save_records_state.gPlayRecords[8 + record - 2];
    return nullptr;
}

uint32_t func_020193bc(uint32_t record)
{
    const uint8_t* flag = func_020193e0(record);
    return flag != nullptr ? *flag : 0;
}

int func_0201fe28(uint32_t record)
{
    if (record == kNoRecord)
        return 1;
    // A record without a complete copy in the retail slots cannot be used.
    if (Save_FindNewestRecord(record) < 0)
        return 1;
    return retail_slots_conflict(record) ? 1 : 0;
}

int Profile_IsInUse(uint32_t profile)
{
    if (profile > 2)
        return 0;
    return save_records_state.gPlayRecords[kPlayRecordsProfiles + kPlayRecordsProfileStride * profile] != 0 ? 1 : 0;
}

int Survival_IsPastFirstMap()
{
    return game_records.data_022a7b80[kSurvivalRunMapIndex] != 0 ? 1 : 0;
}

int VersusSave_CanContinue(int32_t type)
{
    if (type != 2)
        return 1;
    Save_LoadRecord(6, save_records_state.data_02291774);
    if (design_map(byte_cursor::load_u16le(save_records_state.data_02291774 + kSaveRecordMapA))
        && func_0201fe28(10) != 0)
        return 0;
    if (design_map(byte_cursor::load_u16le(save_records_state.data_02291774 + kSaveRecordMapB))
        && func_0201fe28(11) != 0)
        return 0;
    return 1;
}
