/*
 * Both functions have empty bodies, so calling them changes no state.
 */
#include "game/ai/ai_interim.h"

void PortRetailAi_LiveMapReset() { }

void port_cpu_reset_profile() { }
