// Link play: a linked machine would receive every action of the computer player as a packet, the action record
// data_0229d8c8. This system has no link play (gLinkPlay is only ever cleared), so nothing builds or sends a
// packet during a battle; the builders fill the record and the sender refuses.
//
// The same record is the computer player's turn record: the turn cycle writes the random state into its u32 at
// byte 8 (the action record's random state) at the computer's end-of-turn pick.
#pragma once

#include "game/ai/cpu_turn.h"

#include <cstdint>

// The link packet and turn record.
struct CpuLinkState {
    UnitAction data_0229d8c8 {};
};
extern CpuLinkState cpu_link_state;

// The turn record's bytes (data_0229d8c8), for the turn cycle.
uint8_t* PortRetailAi_TurnRecord();

// Fills the link packet with an action: kind, acting unit slot, destination, start, two arguments, the fuel left
// and the packed path (6 bytes; null leaves it zero). The random state is kept.
void UnitAction_Send(uint32_t kind, uint32_t unit, int32_t destination_x, int32_t destination_y, int32_t start_x,
    int32_t start_y, uint32_t argument1, uint32_t argument2, uint32_t fuel_left, const uint8_t* packed_path);
// Copies the current action record gUnitAction into the link packet.
void func_0208fda8();
// Clears the link packet (module reset).
void port_cpu_link_reset();
// Sends the link packet: reports "retail AI attempted unsupported wireless packet transport" and answers 0.
int Link_SendPacket();
