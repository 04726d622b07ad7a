/*
 * Holds a single action record that everything here shares. UnitAction_Send fills it field by
 * field, func_0208fda8 replaces it with the turn state's action, and PortRetailAi_TurnRecord hands
 * it out as raw bytes. Link_SendPacket does not read it and only raises a task fault before
 * answering 0.
 */
#include "game/ai/cpu_link.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"

#include <cstring>

CpuLinkState cpu_link_state;

void port_cpu_link_reset()
{
    cpu_link_state = CpuLinkState {};
}

KEST_MODULE_RESET(Subsystem, port_cpu_link_reset)

uint8_t* PortRetailAi_TurnRecord()
{
    return reinterpret_cast<uint8_t*>(&cpu_link_state.data_0229d8c8);
}

void UnitAction_Send(uint32_t kind, uint32_t unit, int32_t destination_x, int32_t destination_y, int32_t start_x,
    int32_t start_y, uint32_t argument1, uint32_t argument2, uint32_t fuel_left, const uint8_t* packed_path)
{
    UnitAction& packet = cpu_link_state.data_0229d8c8;
    // Each argument keeps only its low 8 bits in the record, so 256 would be stored as 0.
    packet.kind = static_cast<uint8_t>(kind);
    packet.unit = static_cast<uint8_t>(unit);
    packet.destination_x = static_cast<uint8_t>(destination_x);
    packet.destination_y = static_cast<uint8_t>(destination_y);
    packet.start_x = static_cast<uint8_t>(start_x);
    packet.start_y = static_cast<uint8_t>(start_y);
    packet.argument1 = static_cast<uint8_t>(argument1);
    packet.argument2 = static_cast<uint8_t>(argument2);
    packet.fuel_left = static_cast<uint8_t>(fuel_left);
    if (packed_path != nullptr)
        std::memcpy(packet.packed_path, packed_path, sizeof(packet.packed_path));
    else
        std::memset(packet.packed_path, 0, sizeof(packet.packed_path));
}

void func_0208fda8()
{
    // Unlike UnitAction_Send, this assignment overwrites the random state too.
    cpu_link_state.data_0229d8c8 = cpu_turn_state.gUnitAction;
}

int Link_SendPacket()
{
    port_task_fault("retail AI attempted unsupported wireless packet transport");
    return 0;
}
