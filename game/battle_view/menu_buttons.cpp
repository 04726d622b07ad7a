#include "game/battle_view/menu_buttons.h"

#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"

MenuButtonsState menu_buttons_state;
MenuCursor* const gMenuCursor = &menu_buttons_state.data_0229b38c;

namespace {

// States 3 and 4 keep a button from holding the cursor's selection.
constexpr uint8_t kFirstUnselectableState = 3;
constexpr uint8_t kSecondUnselectableState = 4;

// The outcome of one direction key of a popup menu.
enum class PopupMove {
    Done, // a row was selected, or an auto-repeat met the end: the frame's handling ends
    NoMove, // a fresh press with nowhere to go: A and B are checked next
};

// Selects `target` after a direction key at row `row`: at once when `target` lies one row away inside the list,
// else (a wrap) only on a fresh press, and only when the wrap leads to another row.
PopupMove popup_step(int32_t row, int32_t target, bool inside, bool fresh)
{
    if (inside) {
        MenuButton_Select(static_cast<uint8_t>(target));
        return PopupMove::Done;
    }
    if (!fresh)
        return PopupMove::Done;
    // Fixed: a popup without rows has no row to wrap to (the wrap target would lie below row 0).
    if (target == row || target < 0)
        return PopupMove::NoMove;
    MenuButton_Select(static_cast<uint8_t>(target));
    return PopupMove::Done;
}

} // namespace

MenuButton* MenuButton_Find(uint8_t id)
{
    for (MenuButton& button : menu_buttons_state.gMenuButtons) {
        if (button.enabled != 0 && button.id == id)
            return &button;
    }
    return nullptr;
}

int MenuCursor_HasSelection()
{
    const MenuButton* button = gMenuCursor->selected_button;
    if (button == nullptr || button->enabled == 0)
        return 0;
    return button->state != kFirstUnselectableState && button->state != kSecondUnselectableState ? 1 : 0;
}

MenuButton* MenuCursor_SetSelected(MenuButton* button, uint8_t id)
{
    const int hadSelection = MenuCursor_HasSelection();
    MenuButton* previous = gMenuCursor->selected_button;
    gMenuCursor->selected_id = id;
    gMenuCursor->selected_button = button;
    if (hadSelection != 0 && button != nullptr && button != previous)
        MenuButton_NotifySelected(button);
    return gMenuCursor->selected_button;
}

MenuButton* MenuButton_Select(uint8_t id)
{
    return MenuCursor_SetSelected(MenuButton_Find(id), id);
}

void MenuButton_NotifySelected(MenuButton* button)
{
    if (button != nullptr && button->on_select != nullptr)
        button->on_select(button);
}

void MenuButton_Confirm(MenuButton* button)
{
    if (button != nullptr && button->confirm != nullptr)
        button->confirm(button);
}

void Menu_CancelSelected()
{
    if (MenuCursor_HasSelection() == 0)
        return;
    MenuButton* button = gMenuCursor->selected_button;
    if (button->cancel != nullptr)
        button->cancel(button);
}

void PopupMenu_HandleKeys(const PopupMenu* popup, MenuButton* button)
{
    if (popup == nullptr || button == nullptr || gKeypad == nullptr)
        return;
    const uint16_t repeated = gKeypad->repeat;
    const uint16_t pressed = gKeypad->pressed;
    // A fresh press, not an auto-repeat: the pressed-or-repeated mask equals the newly pressed one as a whole.
    const bool fresh = repeated == pressed;
    const int32_t rows = popup->count;
    const int32_t row = button->id;
    const int32_t last = rows - 1;

    if ((repeated & kKeyUp) != 0) {
        if (popup_step(row, row > 0 ? row - 1 : last, row > 0, fresh) == PopupMove::Done)
            return;
    } else if ((repeated & kKeyDown) != 0) {
        if (popup_step(row, row < last ? row + 1 : 0, row < last, fresh) == PopupMove::Done)
            return;
    }
    if ((pressed & kKeyA) != 0)
        MenuButton_Confirm(button);
    else if ((pressed & kKeyB) != 0)
        Menu_CancelSelected();
}

MenuButton* port_menu_button(uint32_t index)
{
    return index < kMenuButtonCount ? &menu_buttons_state.gMenuButtons[index] : nullptr;
}

MenuCursor* port_menu_cursor()
{
    return gMenuCursor;
}

void MenuButton_ClearAll()
{
    for (MenuButton& button : menu_buttons_state.gMenuButtons)
        button = MenuButton {};
}

void port_menu_buttons_reset()
{
    menu_buttons_state = MenuButtonsState {};
}
KEST_MODULE_RESET(Subsystem, port_menu_buttons_reset)
