// Stand-in of the battle menus' service that the victory rules call, until the battle menus are built
// (INTERIM.md): no battle menu is ever open.
#pragma once

// Closes the battle menus; none is open yet.
void port_menu_close();
