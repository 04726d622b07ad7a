#include "game/effects/effect_files.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/task_pointer_use.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

CargoTablesState cargo_tables;

namespace {

// Bytes of one script record.
constexpr uint32_t kRecordSize = 8;
// The x of the pair that ends a shake pattern.
constexpr uint16_t kShakeEnd = 0x7FFF;

// The files' loaded flags and cargo.bin (one record; port_native_effects_reset assigns a default one).
struct EffectFilesState {
    // Loaded flags of the five files.
    bool tilefxLoaded = false;
    bool captureLoaded = false;
    bool objectfxLoaded = false;
    bool blastfxLoaded = false;
    bool cargoLoaded = false;
    // cargo.bin as read.
    uint8_t cargoBuffer[kCargoPayloadSize];
};
EffectFilesState effect_files;

// How an effect record uses its value: as the task system's command would, except that the wait for the camera
// (opcode 26, which the task system lacks) names a function.
TaskPointerUse target_kind(uint16_t opcode)
{
    return opcode == kEffectWaitCameraOpcode ? TaskPointerUse::Function : task_pointer_use(opcode);
}

// Whether every record of a pattern ends within the block: a pair whose x is kShakeEnd lies inside it.
bool shake_has_end(const uint8_t* bytes, uint32_t size)
{
    ByteCursor reader(bytes, size);
    uint16_t x;
    uint16_t y;
    while (reader.u16le(&x) && reader.u16le(&y))
        if (x == kShakeEnd)
            return true;
    return false;
}

// What an opcode does with its record's address, for the refusal of an opcode that does not fit its target.
const char* use_text(TaskPointerUse use)
{
    switch (use) {
    case TaskPointerUse::Function:
    case TaskPointerUse::ArgFunction: return "calls a function";
    case TaskPointerUse::Script: return "starts a script";
    case TaskPointerUse::None: break;
    }
    return "takes no address";
}

// What a record's address is bound to, for the same refusal.
const char* bound_text(const EffectBinding& binding)
{
    if (binding.expected == kEffectWaitCameraAddress)
        return "the camera wait, which only opcode 26 can use";
    if (binding.func != nullptr || binding.arg_func != nullptr)
        return "a function";
    return binding.script != nullptr ? "a script" : "nothing";
}

// The function a bound record calls: the program's, once installed, else the placeholder.
TaskFunc function_of(const EffectBinding& binding)
{
    TaskFunc installed = port_effect_script_function(binding.slot);
    return installed != nullptr ? installed : binding.func;
}

// The binding of record `index` of a script block, or null.
const EffectBinding* binding_of(const EffectBlock& block, uint32_t index)
{
    for (uint32_t i = 0; i < block.binding_count; ++i)
        if (block.bindings[i].record == index)
            return &block.bindings[i];
    return nullptr;
}

// Decodes one script block; false after its message.
bool decode_script(const EffectFile& file, const EffectBlock& block, const uint8_t* payload)
{
    ByteCursor reader(payload + block.offset, block.size);
    uint32_t count = block.size / kRecordSize;
    uint16_t opcode = 0;
    for (uint32_t index = 0; index < count; ++index) {
        uint16_t argument = 0;
        uint32_t value = 0;
        reader.u16le(&opcode);
        reader.u16le(&argument);
        reader.u32le(&value);
        const EffectBinding* binding = binding_of(block, index);
        if (!port_effect_decode(opcode, argument, value, binding, &block.script[index])) {
            port_report_whole("Native data: %s %s[%u]: opcode=%u arg=%u value=0x%08x expected relocation=0x%08x.",
                file.name, block.name, index, opcode, argument, value, binding != nullptr ? binding->expected : 0u);
            // The line above shows the address found and the one expected; when they agree, the address is right
            // and the opcode is what does not fit.
            if (binding != nullptr && value == binding->expected)
                port_report_whole("Native data: %s %s[%u]: opcode %u does not fit its target: the opcode %s, 0x%08x is "
                                  "bound to %s.",
                    file.name, block.name, index, opcode, use_text(target_kind(opcode)), value, bound_text(*binding));
            return false;
        }
    }
    if (opcode != kTaskOpEnd && opcode != 16 && opcode != kTaskOpEndAlso) {
        port_report_whole("Native data: %s %s: invalid final opcode %d (record %u).", file.name, block.name,
            static_cast<int>(opcode), count - 1);
        return false;
    }
    return true;
}

// Reads and takes over one script-carrying file.
int load_file(const EffectFile& file, bool* loaded)
{
    if (*loaded)
        return 1;
    if (!port_battle_art_read(file.name, file.magic, file.buffer, file.payload_size))
        return 0;
    if (!port_effect_take_payload(file, file.buffer))
        return 0;
    *loaded = true;
    return 1;
}

void clear_file(const EffectFile& file)
{
    std::memset(file.buffer, 0, file.payload_size);
    for (uint32_t i = 0; i < file.block_count; ++i) {
        const EffectBlock& block = file.blocks[i];
        if (block.table != nullptr)
            std::memset(block.table, 0, block.size);
        for (uint32_t command = 0; block.script != nullptr && command < block.size / kRecordSize; ++command)
            block.script[command] = TaskCommand {};
    }
}

} // namespace

int port_effect_decode(
    uint16_t opcode, uint16_t argument, uint32_t value, const EffectBinding* binding, TaskCommand* out)
{
    uint32_t expected = binding != nullptr ? binding->expected : 0;
    if (expected != 0 && value != expected)
        return 0;
    out->opcode = opcode;
    out->argument = static_cast<int16_t>(argument);
    out->target = TaskTarget(reinterpret_cast<const TaskCommand*>(static_cast<uintptr_t>(value)));
    TaskPointerUse kind = target_kind(opcode);
    if (binding == nullptr) {
        if (opcode == kTaskOpExitIfScriptRunning || opcode == kTaskOpDestroyOther)
            return value == 0 ? 1 : 0;
        return opcode <= kEffectMaxOpcode && kind == TaskPointerUse::None ? 1 : 0;
    }
    if (expected == kEffectWaitCameraAddress) {
        // The task system has no opcode 26: the wait becomes a per-frame callback that ends when the camera is
        // still.
        if (opcode != kEffectWaitCameraOpcode || binding->func == nullptr)
            return 0;
        out->opcode = kTaskOpSetUpdate;
        out->argument = 0;
        out->target = TaskTarget(function_of(*binding));
        return 1;
    }
    // A bound record must use its target the way the target can be called: a function through a function
    // opcode, a script through a script opcode.
    switch (kind) {
    case TaskPointerUse::Function:
        if (binding->func == nullptr)
            return 0;
        out->target = TaskTarget(function_of(*binding));
        return 1;
    case TaskPointerUse::ArgFunction:
        if (binding->arg_func == nullptr)
            return 0;
        out->target = TaskTarget(
            port_effect_script_function(binding->slot) != nullptr ? binding->installed_arg_func : binding->arg_func);
        return 1;
    case TaskPointerUse::Script:
        if (binding->script == nullptr)
            return 0;
        out->target = TaskTarget(binding->script);
        return 1;
    case TaskPointerUse::None: break;
    }
    return 0;
}

int port_effect_take_payload(const EffectFile& file, const uint8_t* payload)
{
    for (uint32_t i = 0; i < file.block_count; ++i) {
        const EffectBlock& block = file.blocks[i];
        if (block.table != nullptr)
            std::memcpy(block.table, payload + block.offset, block.size);
    }
    for (uint32_t i = 0; i < file.block_count; ++i) {
        const EffectBlock& block = file.blocks[i];
        if (block.kind == EffectBlockKind::Name && std::memchr(payload + block.offset, 0, block.size) == nullptr) {
            port_report_whole("Native data: %s %s: missing string terminator at payload offset %u.", file.name,
                block.name, block.offset);
            return 0;
        }
        // Fixed: a shake pattern must end inside its block, so that the shake never reads past its table.
        if (block.kind == EffectBlockKind::Shake && !shake_has_end(payload + block.offset, block.size)) {
            port_report_whole("Native data: %s %s: missing shake pattern end at payload offset %u.", file.name,
                block.name, block.offset);
            return 0;
        }
    }
    // objectfx.bin checks record 0 of its first script before all others; that record is also the first in
    // payload order, so the walk below checks it first as well.
    for (uint32_t i = 0; i < file.block_count; ++i) {
        const EffectBlock& block = file.blocks[i];
        if (block.kind == EffectBlockKind::Script && !decode_script(file, block, payload))
            return 0;
    }
    return 1;
}

int port_native_tilefx_load()
{
    return load_file(kTilefxFile, &effect_files.tilefxLoaded);
}

int port_native_capture_load()
{
    return load_file(kCaptureFile, &effect_files.captureLoaded);
}

int port_native_objectfx_load()
{
    return load_file(kObjectfxFile, &effect_files.objectfxLoaded);
}

int port_native_blastfx_load()
{
    return load_file(kBlastfxFile, &effect_files.blastfxLoaded);
}

int port_native_cargo_load()
{
    if (effect_files.cargoLoaded)
        return 1;
    if (!port_battle_art_read("cargo.bin", kCargoMagic, effect_files.cargoBuffer, sizeof(effect_files.cargoBuffer)))
        return 0;
    ByteCursor reader(effect_files.cargoBuffer, sizeof(effect_files.cargoBuffer));
    for (auto& direction : cargo_tables.PortCargo_Directions) {
        uint16_t dx = 0;
        uint16_t dy = 0;
        reader.u16le(&dx);
        reader.u16le(&dy);
        direction[0] = static_cast<int16_t>(dx);
        direction[1] = static_cast<int16_t>(dy);
    }
    for (uint32_t type = 0; type < kUnitTypeCount; ++type) {
        cargo_tables.PortCargo_Entries[type].map_step = static_cast<int16_t>(battle_art.port_unit_map_steps[type]);
        cargo_tables.PortCargo_Entries[type].step_sound = battle_art.port_unit_map_sounds[type];
        cargo_tables.PortCargo_Entries[type].second_sound = battle_art.port_unit_map_cargo_sounds[type];
    }
    effect_files.cargoLoaded = true;
    return 1;
}

void port_native_effects_reset()
{
    effect_files = EffectFilesState {};
    for (const EffectFile* file : { &kTilefxFile, &kCaptureFile, &kObjectfxFile, &kBlastfxFile })
        clear_file(*file);
    cargo_tables = CargoTablesState {};
}
KEST_MODULE_RESET(Data, port_native_effects_reset)
