/*
 * Supplies a refit that leaves the map's tile codes untouched.
 */
#include "game/design/design_interim.h"

void port_design_refit_map() { }
