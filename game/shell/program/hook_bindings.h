// The one place that binds the hook tables of the lower layers (the rules, the battle view) to the functions of
// the subsystems that own the services, or to their stand-ins.
#pragma once

#include "game/shell/base/hook_binding.h"

#include <vector>

// Binds every hook table of the game; start-up calls it first.
void port_bind_hooks();
// The services bound to stand-ins by the last port_bind_hooks (service name, owner folder), in binding order.
const std::vector<StandinBinding>& port_bound_standins();
