/*
 * Lets callers reset a cutscene when there is nothing to release.
 */
#include "game/cutscene/cutscene_interim.h"

void port_cutscene_reset() { }
