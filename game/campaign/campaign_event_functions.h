// The native functions that the rows of the campaign event data's bindings table name (campaign_events.h), in row
// order: the story maps' conditions and actions, the satellite's and the finale's. The program installs them with
// port_campaign_event_functions_install at start-up.
#pragma once

#include "game/campaign/campaign_events.h"

// kEventBindingCount entries; a placeholder row's entry is null.
const EventCallback* port_campaign_event_functions();
