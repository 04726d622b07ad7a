/*
 * Keeps two service tables: a constant one bound to the game's functions, and a working copy that
 * callers reach through shell_services. Installing overwrites the working copy in place, and the
 * constant table stays intact as the source for restoring it.
 */
#include "game/shell/shell_services.h"

#include "game/rules/units.h"

namespace {

// Filled by position, not by name. The service list expands here to one address per entry, in the
// order in which the same list declares the members of ShellServices, and the address of
// port_player_ui_dirty follows because that member is declared last. It is defined above the
// working copy, which is initialised from it.
const ShellServices kGameServices = {
#define KEST_SHELL_BIND(slot, function) &function,
    KEST_SHELL_SERVICES(KEST_SHELL_BIND)
#undef KEST_SHELL_BIND
        & port_player_ui_dirty,
};

// The services in force.
ShellServices current = kGameServices;

} // namespace

const ShellServices& shell_game_services()
{
    // Unaffected by installs, so a test can copy this table, change a few slots and install the
    // result.
    return kGameServices;
}

const ShellServices& shell_services()
{
    // Returns a reference to the working copy itself. A caller that keeps the reference sees later
    // installs, whereas a function pointer saved from it keeps its old target.
    return current;
}

void shell_services_install(const ShellServices* services)
{
    // Replaces the whole table; slots left null in the supplied one stay null and are not filled
    // from the game's. The caller's table may go away afterwards, but the functions and the flag
    // it points to must remain valid while it is in force.
    current = services != nullptr ? *services : kGameServices;
}
