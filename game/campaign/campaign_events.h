// The campaign's event data: for each scripted map a record of seven trigger lists, the trigger lists, and the
// command lists (scripts) that the triggers start, loaded once from campaign_events.bin and relocated into
// static native records. Every handheld address in the file becomes a pointer to the native record it names, or
// to a row of the bindings table (a native function, or a placeholder object that is never called).
//
// Where each handheld record group lies, and how many records it holds, is the layout table: properties of the
// supported data that the settings table carries under "campaign_events.layout" (game/shell/runtime/pinned_values.h),
// as a list of entries ADDRESS:COUNT:KIND (address in hexadecimal, count in decimal, kind 0 map event record, 1 trigger
// record, 2 command), separated by commas or white space, ascending by address. While it is not pinned nothing can be
// relocated: the loader refuses the file and no address resolves.
#pragma once

#include <cstdint>

struct EventCommand;
struct EventTrigger;

// What a bound function gives back.
enum class EventBindingKind : uint8_t {
    Action, // nothing (the answer is not used)
    Condition, // true or false
    Value, // an integer tested for 1 or 0
    Placeholder, // an object standing for a handheld task; bound so that relocation succeeds, never called
};

// A bound native function: conditions and values answer for the test, actions answer nothing of use.
using EventCallback = int (*)();

// One row of the bindings table: a handheld code address and what it is bound to.
struct EventBinding {
    uint32_t address; // handheld code address
    EventBindingKind kind;
    EventCallback function; // null for placeholders
    const void* object; // the placeholder object, null for functions
    const char* name; // the native name, for diagnostics
};

// Rows of the bindings table (the zero end row is not counted and never searched).
inline constexpr uint32_t kEventBindingCount = 89;
// The 89 rows and a zero end row. A row's function is null until the program installs the functions (no reset
// touches them: the bindings are not game state).
struct EventBindingsState {
    EventBinding gEventBindings[kEventBindingCount + 1];
};
extern EventBindingsState event_bindings;
// Installs the native functions of the rows, in row order (kEventBindingCount entries; the entries of placeholder
// rows are ignored); nullptr takes every function away again. The program installs the campaign's functions at
// start-up, before any data is loaded.
void port_campaign_event_functions_install(const EventCallback* functions);

// The seven trigger lists of a scripted map; null = no list.
inline constexpr uint32_t kMapEventListCount = 7;
struct MapEventRecord {
    const EventTrigger* lists[kMapEventListCount];
};

// One trigger record. A list is a run of consecutive records ended by a record of type 26.
struct EventTrigger {
    uint8_t type; // 0..26
    uint8_t argument; // player, unit type, flag id, value; 255 = no once-flag on start records
    int16_t value; // day; -1 = any
    union {
        const EventCommand* script; // start records: the script's first command (may be null)
        const EventBinding* callback; // types 15..20: the bound condition
    };
};
static_assert(sizeof(EventTrigger) == 8 + sizeof(void*));

// One script command. A script is a run of consecutive commands; jumps go through `target`.
struct EventCommand {
    uint8_t opcode; // 0x00..0x5B
    uint16_t operand16; // carried from the file; no command uses it
    uint8_t operand8; // carried from the file; no command uses it
    union {
        const EventCommand* target; // jump target, null = none
        const EventBinding* callback; // opcodes 0x00, 0x52 (actions), 0x55, 0x57 (placeholders); null = none
    };
    int16_t value_a;
    int16_t value_b;
    union {
        uint64_t value_c; // the file's u32 zero-extended
        const EventBinding* condition; // opcode 0x1E: the bound condition
    };
};
static_assert(sizeof(EventCommand) == 16 + 2 * sizeof(void*));

// Trigger types and opcodes the relocation treats specially.
inline constexpr uint8_t kEventTriggerCallbackFirst = 15; // types 15..20 call a bound condition
inline constexpr uint8_t kEventTriggerCallbackLast = 20;
inline constexpr uint8_t kEventTriggerEnd = 26; // ends a list
inline constexpr uint8_t kEventOpCall = 0x00;
inline constexpr uint8_t kEventOpEnd = 0x04;
inline constexpr uint8_t kEventOpJump = 0x1D;
inline constexpr uint8_t kEventOpJumpIf = 0x1E;
inline constexpr uint8_t kEventOpCallUnlessSkipping = 0x52;
inline constexpr uint8_t kEventOpWaitEffects = 0x55;
inline constexpr uint8_t kEventOpWaitEffectsAlso = 0x57;

// The file: magic and payload size, and what the payload holds.
inline constexpr char kCampaignEventsMagic[5] = "KEC1";
inline constexpr uint64_t kCampaignEventsPayloadSize = 164296;
inline constexpr uint32_t kMapEventRecordCount = 64;
inline constexpr uint32_t kEventTriggerCount = 1143;
inline constexpr uint32_t kEventCommandCount = 9585;
// Sizes of one record of each kind in the file.
inline constexpr uint32_t kMapEventFileSize = 28;
inline constexpr uint32_t kEventTriggerFileSize = 8;
inline constexpr uint32_t kEventCommandFileSize = 16;
static_assert(kMapEventRecordCount * kMapEventFileSize + kEventTriggerCount * kEventTriggerFileSize
        + kEventCommandCount * kEventCommandFileSize
    == kCampaignEventsPayloadSize);

// The layout table: entries in all, and entries of each kind.
inline constexpr uint32_t kEventLayoutEntryCount = 808;
inline constexpr uint32_t kEventLayoutMapEntries = 64;
inline constexpr uint32_t kEventLayoutTriggerEntries = 207;
inline constexpr uint32_t kEventLayoutCommandEntries = 537;
// The settings-table key of the layout table, and of the payload's digest.
inline constexpr const char* kCampaignEventsLayoutKey = "campaign_events.layout";
inline constexpr const char* kCampaignEventsFile = "campaign_events.bin";

// Record kinds of the layout table.
enum EventRecordKind : uint32_t {
    kEventKindMap = 0,
    kEventKindTrigger = 1,
    kEventKindCommand = 2,
};

// One entry of the layout table: a handheld record group and where its native records live.
struct EventLayoutEntry {
    uint32_t address; // handheld address of the first record
    uint32_t count; // records in the group
    uint32_t kind; // EventRecordKind
    void* destination; // the first native record of the group
};

// Loads and relocates campaign_events.bin once: 1 when loaded (also on every later call), 0 on any failure: a
// missing file after the opener's message; anything else with one line on standard error and in the diagnostic
// log: a refused file ("Campaign events: campaign_events.bin refused: " and the reason), a layout table that is not
// valid (its problem), a record that does not relocate (its layout entry, record and reason) or payload bytes left
// over. Nothing is marked loaded after a failure, so the next call reads the whole file again.
[[nodiscard]] int port_native_campaign_load();
// Relocates a payload already in memory (the file's bytes after its magic) as port_native_campaign_load does after
// its read: 1 when loaded (also when already loaded), 0 on a payload of another size (reported) or any relocation
// failure. The digest is not checked.
[[nodiscard]] int port_native_campaign_relocate(const uint8_t* bytes, uint64_t size);
// The native MapEventRecord (record != 0) or EventCommand (record == 0) that a handheld address names; null when
// no record of that kind begins there. Reads the layout table alone, so it answers before the file is loaded.
void* port_native_campaign_reference(uint32_t address, int record);
// Forgets the loaded state, so the next load reads the file again (tests; the records stay as they are).
void port_native_campaign_reset();
// Whether the last port_native_campaign_load (or relocation) was refused because this build pins no campaign event
// layout (the file itself was read).
bool port_native_campaign_refused_unpinned();

// The layout table in force (parsed from the settings table), or null with *count 0 when it is not pinned or
// not valid.
const EventLayoutEntry* port_campaign_layout(uint32_t* count);
// The native records: 64 map event records, 1,143 triggers, 9,585 commands, each kind in layout-table order.
const MapEventRecord* port_campaign_map_events();
const EventTrigger* port_campaign_triggers();
const EventCommand* port_campaign_commands();
// 1 once port_native_campaign_load has succeeded.
int port_native_campaign_loaded();

// The placeholder objects of the bindings table (handheld tasks named by scripts, never called): only their
// addresses are used.
struct EventPlaceholdersState {
    uint8_t data_02157480 = 0;
    uint8_t data_02168140 = 0;
};
extern EventPlaceholdersState event_placeholders;
