/*
 * Fills the computer player's tables from cpu.bin and refuses data whose row numbers or routine
 * ids are out of range. The load reads the payload into a working buffer, copies it field by field
 * through a ByteCursor and then checks the copied tables. The loaded flag is set only after all of
 * this succeeds, so a later call tries again after a failure.
 */
#include "game/ai/cpu_data.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"

#include <cstdio>

CpuDataState cpu_data_state;

namespace {

// The payload as read: a working buffer, filled by every load before it is read, which the reset leaves as it is.
struct CpuPayloadState {
    uint8_t payloadBuffer[kCpuPayloadSize] {};
};
CpuPayloadState cpu_payload_state;

bool read_set(ByteCursor& reader, AiProfileSet* set)
{
    return reader.u8(&set->modifier) && reader.copy(set->templates, sizeof(set->templates));
}

// Consumes 12 + 26 * 2 = 64 bytes, one whole modifier row.
bool read_mods(ByteCursor& reader, AiProfileMods* mods)
{
    if (!reader.copy(mods->profile, sizeof(mods->profile)))
        return false;
    for (AiBuildEntry& entry : mods->build)
        if (!reader.u8(&entry.weight) || !reader.u8(&entry.chance))
            return false;
    return true;
}

// Reads 4 + 6 + 26 * 13 = 348 bytes. Going field by field with u32le keeps the routine id
// independent of the host's byte order.
bool read_template(ByteCursor& reader, AiProfileTemplate* entry)
{
    if (!reader.u32le(&entry->powerCheckRoutine) || !reader.u8(&entry->coPowerMargin)
        || !reader.u8(&entry->coPowerChance) || !reader.u8(&entry->tagCoPowerMargin)
        || !reader.u8(&entry->tagCoPowerChance) || !reader.u8(&entry->superPartnerLimit)
        || !reader.u8(&entry->superPowerChance))
        return false;
    for (AiTemplateUnit& unit : entry->units) {
        if (!reader.u8(&unit.directBase) || !reader.u8(&unit.directSpread) || !reader.u8(&unit.indirectBase)
            || !reader.u8(&unit.indirectSpread) || !reader.u8(&unit.fuelPercent) || !reader.u8(&unit.hpLimit)
            || !reader.copy(unit.orderWeights, sizeof(unit.orderWeights)))
            return false;
    }
    return true;
}

// Copies the ten tables in payload order; false when the payload runs short (it cannot at the fixed size).
bool copy_tables(const uint8_t* payload)
{
    ByteCursor reader(payload, kCpuPayloadSize);
    // The payload is read with no names or offsets, so this order is the format itself. Swapping
    // two tables of equal size would still read without error and put the bytes in the wrong
    // place.
    bool ok = reader.copy(cpu_data_state.gUnitFitsLander, sizeof(cpu_data_state.gUnitFitsLander))
        && reader.copy(cpu_data_state.gUnitSupplyKind, sizeof(cpu_data_state.gUnitSupplyKind))
        && reader.copy(cpu_data_state.gTerrainIsProperty, sizeof(cpu_data_state.gTerrainIsProperty))
        && reader.copy(cpu_data_state.gTerrainFactoryKind, sizeof(cpu_data_state.gTerrainFactoryKind))
        && reader.copy(cpu_data_state.gTerrainSupplyKind, sizeof(cpu_data_state.gTerrainSupplyKind))
        && reader.copy(cpu_data_state.data_02161a64, sizeof(cpu_data_state.data_02161a64))
        && reader.copy(cpu_data_state.gAiTargetGroupType, sizeof(cpu_data_state.gAiTargetGroupType));
    // Once ok is false, the loops run on without reading. The three row tables take 42 * 29 + 41 *
    // 64 + 34 * 348 = 15,674 bytes, which leaves 168 for the seven byte tables above.
    for (AiProfileSet& set : cpu_data_state.data_02161b8c)
        ok = ok && read_set(reader, &set);
    for (AiProfileMods& mods : cpu_data_state.gAiProfileMods)
        ok = ok && read_mods(reader, &mods);
    for (AiProfileTemplate& entry : cpu_data_state.gAiProfileTemplates)
        ok = ok && read_template(reader, &entry);
    // Leftover bytes fail too, which catches a table size changed without its payload size.
    return ok && reader.remaining() == 0;
}

} // namespace

int port_cpu_routine_known(uint32_t id)
{
    if (id == 0)
        return 1;
    for (uint32_t known : kAiPowerCheckRoutineIds)
        if (known == id)
            return 1;
    return 0;
}

int port_cpu_take_payload(const uint8_t* payload)
{
    if (!copy_tables(payload))
        return 0;
    // Modifier and template numbers are row indices into the other tables, so they must be below
    // the row count: modifier 40 passes, 41 is refused.
    for (uint32_t index = 0; index < kAiProfileSetCount; ++index) {
        const AiProfileSet& set = cpu_data_state.data_02161b8c[index];
        if (set.modifier >= kAiProfileModsCount) {
            port_report_whole("Native data: CPU profile %u has invalid modifier %u.", index, set.modifier);
            return 0;
        }
        for (uint32_t co = 0; co < kAiCoCount; ++co) {
            if (set.templates[co] >= kAiProfileTemplateCount) {
                port_report_whole(
                    "Native data: CPU profile %u CO %u has invalid template %u.", index, co, set.templates[co]);
                return 0;
            }
        }
    }
    // Checks every template, including those that no profile set names. The ids are compared as
    // plain numbers here.
    for (uint32_t index = 0; index < kAiProfileTemplateCount; ++index) {
        uint32_t id = cpu_data_state.gAiProfileTemplates[index].powerCheckRoutine;
        if (!port_cpu_routine_known(id)) {
            port_report_whole("Native data: CPU template %u has unrecognized callback 0x%08x.", index, id);
            return 0;
        }
    }
    return 1;
}

int port_native_cpu_load()
{
    if (cpu_data_state.loaded)
        return 1;
    if (!port_battle_art_read(
            "cpu.bin", kCpuMagic, cpu_payload_state.payloadBuffer, sizeof(cpu_payload_state.payloadBuffer)))
        return 0;
    if (!port_cpu_take_payload(cpu_payload_state.payloadBuffer))
        return 0;
    cpu_data_state.loaded = true;
    return 1;
}

void port_native_cpu_reset()
{
    // The flag goes with the tables, so the next load reads the file again.
    cpu_data_state = CpuDataState {};
}
KEST_MODULE_RESET(Data, port_native_cpu_reset)
