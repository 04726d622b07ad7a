// Stand-ins of the campaign controller's services that battle preparation calls, until the controller is built
// (INTERIM.md).
#pragma once

// Resets the campaign controller before a non-campaign battle; no controller runs yet.
void port_campaign_reset();
