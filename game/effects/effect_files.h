// The prepared effect files: capture.bin, tilefx.bin, objectfx.bin, blastfx.bin and cargo.bin.
//
// Each is a checksummed container of a fixed payload size. The four script-carrying files are concatenations of
// blocks of the handheld game's effect data: sprite animation data, cell lists, NUL-terminated ROM names, screen
// shake patterns and task scripts of 8-byte records {u16 opcode, u16 argument, u32 value}. Each loader copies the
// data blocks into the native tables named after them (effect_files_tables.h) and turns every script record into
// a native TaskCommand, binding the records that name a handheld function or script to the native target that
// replaces it. cargo.bin carries the unload directions; its loader also fills the per-unit-type cargo sounds from
// the battle art data.
#pragma once

#include "game/effects/effect_files_tables.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/runtime/task_system.h"

#include <cstdint>

// Loaders: 1 when the file is loaded (at once after an earlier success), 0 after a "Native data: " message.
[[nodiscard]] int port_native_tilefx_load();
[[nodiscard]] int port_native_capture_load();
[[nodiscard]] int port_native_objectfx_load();
[[nodiscard]] int port_native_blastfx_load();
[[nodiscard]] int port_native_cargo_load();

// Clears the loaded flags and every table of the five files (start of each test).
void port_native_effects_reset();

// cargo.bin: the {dx, dy} cell offsets of the unload directions 1..4.
inline constexpr char kCargoMagic[5] = "KEG1";
inline constexpr uint32_t kCargoPayloadSize = 16;
inline constexpr uint32_t kCargoDirections = 4;

// The unit-show data of one unit type, from the battle art tables.
struct PortCargoEntry {
    int16_t map_step; // map step code (port_unit_map_steps)
    uint16_t step_sound; // step sound (port_unit_map_sounds)
    uint16_t second_sound; // second sound (port_unit_map_cargo_sounds): 0x8000 restart, 0x4000 fade out
};
// The loaded cargo tables (one record; port_native_effects_reset assigns a default one).
struct CargoTablesState {
    int16_t PortCargo_Directions[kCargoDirections][2];
    PortCargoEntry PortCargo_Entries[kUnitTypeCount];
};
extern CargoTablesState cargo_tables;

// Highest opcode a script record may carry.
inline constexpr uint16_t kEffectMaxOpcode = 61;
// The handheld routine that waits for the camera; its records carry opcode 26 and become opcode 3.
inline constexpr uint32_t kEffectWaitCameraAddress = 0x02169E38;
inline constexpr uint16_t kEffectWaitCameraOpcode = 26;

// What a block of an effect file holds.
enum class EffectBlockKind : uint8_t {
    Animation, // sprite animation data, copied unchanged
    Cells, // a cell list, copied unchanged
    Name, // a NUL-terminated ROM name; must hold a 0 byte
    Shake, // {i16 x, i16 y} pairs ended by x = 0x7FFF
    Script, // 8-byte script records
};

// A script record that names a handheld address, and the native target bound in its place. A function target
// comes in both shapes the task system calls (opcodes 2-4, 20, 22, 26, 57, 58 and opcode 24); a script target
// serves opcodes 5-10 and 13.
struct EffectBinding {
    uint32_t record; // index of the record in its script
    uint32_t expected; // the handheld address the record must hold
    TaskFunc func; // function target, or null
    TaskArgFunc arg_func; // the same function for opcode 24, or null
    const TaskCommand* script; // script target, or null
    TaskFunc EffectScriptFunctions::*slot; // the program function that replaces `func`, when one is installed
    TaskArgFunc installed_arg_func; // calls the installed function for opcode 24
};

// One block of an effect file.
struct EffectBlock {
    const char* name; // the handheld symbol the block was copied from
    EffectBlockKind kind;
    uint32_t offset; // payload offset
    uint32_t size; // bytes
    uint8_t* table; // destination of a data block
    TaskCommand* script; // destination of a script block (size / 8 commands)
    const EffectBinding* bindings;
    uint32_t binding_count;
};

// One script-carrying effect file.
struct EffectFile {
    const char* name; // "capture.bin", ...
    const char* magic;
    uint32_t payload_size;
    const EffectBlock* blocks;
    uint32_t block_count;
    uint8_t* buffer; // payload_size bytes: the payload as read
};

extern const EffectFile kCaptureFile;
extern const EffectFile kTilefxFile;
extern const EffectFile kObjectfxFile;
extern const EffectFile kBlastfxFile;

// Checks and converts a payload of file.payload_size bytes: copies the data blocks, checks names and shake
// patterns, decodes every script. 1, or 0 after the message of the first refused block or record (what was
// copied stays).
[[nodiscard]] int port_effect_take_payload(const EffectFile& file, const uint8_t* payload);

// Converts one script record into `out` under the binding rules; 1 when accepted. `binding` is null for an
// unbound record. Prints nothing.
int port_effect_decode(
    uint16_t opcode, uint16_t argument, uint32_t value, const EffectBinding* binding, TaskCommand* out);
