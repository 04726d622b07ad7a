/*
 * Defines the two-front reset with an empty body, so calling it changes no state.
 */
#include "game/rules/rules_interim.h"

void port_two_front_reset() { }
