/*
 * Defines the reset as an empty body, so battle preparation can link and call it at any time
 * without changing state.
 */
#include "game/campaign/campaign_interim.h"

void port_campaign_reset() { }
