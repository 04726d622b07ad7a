// Menu buttons and the menu cursor: the one table of buttons that the battle menus and the front end's main-menu
// pages fill (one button per row, with the callbacks that run when the row is selected, confirmed or cancelled),
// the one cursor that remembers the selected button, and the up/down/A/B key rule of popup menus.
//
// Buttons are matched by id, never by position; searches skip buttons that are not enabled. A null button or an
// empty cursor is always safe: the operations then do nothing (or answer none).
#pragma once

#include "game/battle_view/menu_button_records.h"
#include "game/rules/funds.h"

#include <cstdint>

inline constexpr uint32_t kMenuButtonCount = 80;

// The module's state (port_menu_buttons_reset clears it).
struct MenuButtonsState {
    // The button table shared by every menu; a menu that opens clears it as a whole.
    MenuButton gMenuButtons[kMenuButtonCount] {};
    // The one cursor record.
    MenuCursor data_0229b38c {};
};
extern MenuButtonsState menu_buttons_state;
// The pointer every menu reaches the cursor record through.
extern MenuCursor* const gMenuCursor;

// The record of an open popup menu: its row count and one flag byte per row. Only the row count is read here; the
// battle menus keep their disabled rows in the flags. The largest list a popup holds is the factory's build list.
inline constexpr uint32_t kPopupRowCapacity = kBuildMenuCapacity;
inline constexpr uint8_t kPopupRowDisabled = 2; // flag bit 1

struct PopupMenu {
    int8_t count;
    uint8_t flags[kPopupRowCapacity];
};
static_assert(kPopupRowCapacity <= 127, "the row count is an i8");

// The first enabled button with that id, else null.
MenuButton* MenuButton_Find(uint8_t id);
// 1 when the cursor's selected button exists, is enabled and is in neither state 3 nor 4.
int MenuCursor_HasSelection();
// Makes `button` (may be null) the selected button with id `id` and answers it. The button's on-select callback
// runs only when the cursor had a selection before, `button` is not null and differs from the previous one.
MenuButton* MenuCursor_SetSelected(MenuButton* button, uint8_t id);
// MenuCursor_SetSelected(MenuButton_Find(id), id): an id no enabled button has leaves no selection.
MenuButton* MenuButton_Select(uint8_t id);
// Runs the button's on-select callback, when it has one.
void MenuButton_NotifySelected(MenuButton* button);
// Runs the button's confirm callback with the button, when it has one.
void MenuButton_Confirm(MenuButton* button);
// Runs the selected button's cancel callback with that button, when the cursor has a selection.
void Menu_CancelSelected();
// The key rule of popup menus, once per frame with `button` the selected button (its id is the current row): Up
// and Down move one row, wrapping between the first and the last row on a fresh press only (an auto-repeat stops
// at the ends); otherwise a newly pressed A confirms `button` and a newly pressed B cancels the selection. Up is
// tested before Down. Nothing happens for a null popup or button.
void PopupMenu_HandleKeys(const PopupMenu* popup, MenuButton* button);

// Button `index` of the table (0..79), or null past its end; the cursor record. The front end reaches the table
// through these.
MenuButton* port_menu_button(uint32_t index);
MenuCursor* port_menu_cursor();

// Clears the 80 buttons; the cursor keeps its id and its (now disabled) button, so the next selection is silent.
void MenuButton_ClearAll();
// The module's reset: every button cleared and the cursor empty (new battle, each test).
void port_menu_buttons_reset();
