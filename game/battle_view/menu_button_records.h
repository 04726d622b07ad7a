// The records of the one menu button table and its cursor (menu_buttons.h): a button with its pointer rectangle and
// callbacks, and the cursor that remembers the selected button. The battle menus and the front end's main-menu pages
// fill them, the front end through its hook table; they sit in the battle view's data layer so that the front end
// reads them without reaching into the view.
#pragma once

#include <cstdint>

struct MenuButton;

// A button callback; it gets the button it belongs to.
using MenuButtonCallback = void (*)(MenuButton* button);

struct MenuButton {
    uint8_t id; // the battle menus use the row index, the main menu its button id
    uint8_t enabled; // 0: searches skip the button
    uint8_t state; // in state 3 or 4 the button cannot hold the selection; the menus here leave it 0
    int16_t x; // the pointer rectangle on the lower screen, in pixels
    int16_t y;
    int16_t width;
    int16_t height;
    MenuButtonCallback confirm; // A or a confirming tap; may be null
    MenuButtonCallback cancel; // B; may be null
    MenuButtonCallback on_select; // the cursor moved onto the button; may be null
};

struct MenuCursor {
    uint8_t selected_id; // the id last selected, kept even when no button has it
    MenuButton* selected_button; // the selected button, or null
};
