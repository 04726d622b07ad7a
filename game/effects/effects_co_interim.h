// Stand-ins of the CO power presentation's services that CO selection and the tag swap call, until the power
// presentation is built (INTERIM.md). Nothing is presented: a power activation does the rule work it carries (use
// counted, charge spent, power state set, the power's bound function run, COs and unit layers refreshed) without
// its cut-in. The tag record lookup is done as the presentation will do it. Starting the presentation of a tag
// swap (port_power_swap_start) is bound neutral in game/shell/program/program_bindings.cpp: none starts (0), and the
// caller finishes the swap itself.
#pragma once

#include <cstdint>

// The tag record of CO co's tag entry whose partner is `partner` (both 7-bit ids); of several matching entries the
// last one; null when none matches or the id has no row.
const uint8_t* Co_GetTagRecord(uint32_t co, uint32_t partner);
// Activates power `kind` (1 CO power, 2 super power, 3 tag power: power-used field 1, then as 2) of the current
// player: 0 when it may not be used now; else the use is counted, the charge spent, the power state set, the power
// function bound for the commanding CO's level run (its placeholder faults until the effects are built), the COs
// and unit layers refreshed, and 1 is answered.
int port_power_activate(uint32_t kind);