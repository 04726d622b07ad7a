#include "game/battle_view/build_menu_keys.h"

#include "game/battle_view/menu_buttons.h"
#include "game/rules/funds.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"

#include <algorithm>

namespace {

// The factory list's columns: entries 0..6 on the left, 7..13 on the right.
constexpr int32_t kBuildColumnRows = 7;
constexpr int32_t kBuildLeftBottom = kBuildColumnRows - 1;
constexpr int32_t kBuildRightTop = kBuildColumnRows;
constexpr int32_t kBuildRightBottom = 2 * kBuildColumnRows - 1;

} // namespace

void BuildMenu_OnKeys(MenuButton* menu)
{
    if (gKeypad == nullptr)
        return;
    const uint16_t repeated = gKeypad->repeat;
    const uint16_t pressed = gKeypad->pressed;
    // A fresh press, not an auto-repeat: the pressed-or-repeated mask equals the newly pressed one as a whole.
    const bool fresh = repeated == pressed;
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(funds_state.gBuildMenuCount, kBuildMenuCapacity));
    const int32_t last = count - 1;
    int32_t entry = gMenuCursor->selected_id;

    // Fixed: an empty list has no entry to move to (the wraps would lead below entry 0).
    if (count > 0) {
        if ((repeated & kKeyUp) != 0) {
            if (entry != 0 && entry != kBuildRightTop) {
                --entry;
            } else if (fresh) {
                entry = std::min(entry + kBuildLeftBottom, last);
            } else if ((repeated & kKeyDown) != 0 && entry != last) {
                // Quirk: a held Up at the top of a column goes on to the Down rule.
                ++entry;
            }
        } else if ((repeated & kKeyDown) != 0) {
            if (entry == kBuildLeftBottom || entry == kBuildRightBottom || entry == last) {
                // Quirk: from the last entry of a short right column the wrap lands six entries up, in the left
                // column.
                if (fresh)
                    entry = std::max(entry - kBuildLeftBottom, 0);
            } else {
                ++entry;
            }
        }
        if (count > kBuildColumnRows) {
            if ((repeated & kKeyLeft) != 0 && entry > kBuildLeftBottom)
                entry -= kBuildColumnRows;
            if ((repeated & kKeyRight) != 0 && entry <= kBuildLeftBottom)
                entry += kBuildColumnRows;
            entry = std::min(entry, last);
        }
    }

    MenuButton* shown = MenuButton_Select(static_cast<uint8_t>(entry));
    // Fixed: a move and A in the same frame confirm the row now shown, not the row the frame began with (the
    // player would otherwise buy a unit other than the highlighted one). Without a selection the button given
    // is confirmed.
    if ((pressed & kKeyA) != 0)
        MenuButton_Confirm(shown != nullptr ? shown : menu);
    else if ((pressed & kKeyB) != 0)
        Menu_CancelSelected();
}
