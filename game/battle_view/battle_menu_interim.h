// Stand-ins of the battle menus' and the game font's services that the victory rules call, until the battle
// menus and their drawing are built (INTERIM.md): no battle menu is ever open, and no game-font text is drawn.
#pragma once

#include <cstdint>

// Closes the battle menus; none is open yet.
void port_menu_close();
// Draws one line of game-font text at (x, y) in a colour; the font renderer is not built yet, nothing is drawn.
void port_ui_text(uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour);
