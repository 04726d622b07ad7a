// Shared helpers of the menu key tests (the popup rule and the factory list): rows filled as the battle menus fill
// them, callbacks that record what ran, and key scripts played frame by frame through the real key state, so that
// a fresh press and an auto-repeat (12 frames after the press, then every 4) are told apart as in the game.
#pragma once

#include "game/battle_view/menu_buttons.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace menu_test {

// What the callbacks ran, one entry per call: "select 3", "confirm 2", "cancel 1".
inline std::vector<std::string>& events()
{
    static std::vector<std::string> log;
    return log;
}
// The button the last callback got.
inline MenuButton*& last_button()
{
    static MenuButton* button = nullptr;
    return button;
}

inline void record(const char* what, MenuButton* button)
{
    last_button() = button;
    events().push_back(std::string(what) + " " + std::to_string(button->id));
}
inline void on_select(MenuButton* button)
{
    record("select", button);
}
inline void on_confirm(MenuButton* button)
{
    record("confirm", button);
}
inline void on_cancel(MenuButton* button)
{
    record("cancel", button);
}

// The events joined by ", " ("" when none ran).
inline std::string log()
{
    std::string text;
    for (const std::string& event : events())
        text += (text.empty() ? "" : ", ") + event;
    return text;
}

// Resets every module but the loaded data (the buttons, the cursor and the key state among them; the rules tests
// that use this keep their loaded rules data) and clears the record.
inline void reset()
{
    port_reset_modules_keeping_data();
    events().clear();
    last_button() = nullptr;
}

// Fresh buttons, cursor, key state and record around each test.
template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
};

// Rows 0..count-1 as a battle menu opens them: button i has id i, is enabled and has the confirm and cancel
// callbacks; `start` is selected silently, and only then do the rows get their on-select callback.
inline void fill_rows(uint32_t count, uint8_t start)
{
    MenuButton_ClearAll();
    for (uint32_t row = 0; row < count; ++row) {
        MenuButton& button = menu_buttons_state.gMenuButtons[row];
        button.id = static_cast<uint8_t>(row);
        button.enabled = 1;
        button.confirm = on_confirm;
        button.cancel = on_cancel;
    }
    MenuButton_Select(start);
    for (uint32_t row = 0; row < count; ++row)
        menu_buttons_state.gMenuButtons[row].on_select = on_select;
}

// `mask` held for `frames` frames (0: no key).
struct KeyStep {
    uint16_t mask;
    uint32_t frames = 1;
};

// Plays the steps: each frame advances gKeypad with the step's mask, then, while the cursor has a selection (as
// the menus require), calls handle(selected button).
template <class Handle> void play(const std::vector<KeyStep>& steps, Handle handle)
{
    for (const KeyStep& step : steps) {
        for (uint32_t frame = 0; frame < step.frames; ++frame) {
            Keypad_UpdateState(gKeypad, step.mask);
            if (MenuCursor_HasSelection() != 0)
                handle(gMenuCursor->selected_button);
        }
    }
}

// One case of a key table: a menu of `rows` rows with the cursor on `start`, the keys played, and where the cursor
// ends and what ran.
struct KeyCase {
    const char* name;
    uint32_t rows;
    uint8_t start;
    std::vector<KeyStep> keys;
    uint8_t want_row;
    const char* want_log;
};

// Fills the rows, plays the keys with `handle` and checks the case's outcome.
template <class Handle> void check(const KeyCase& c, Handle handle)
{
    fill_rows(c.rows, c.start);
    play(c.keys, handle);
    EXPECT_EQ(log(), c.want_log);
    EXPECT_EQ(gMenuCursor->selected_id, c.want_row);
    EXPECT_EQ(gMenuCursor->selected_button, &menu_buttons_state.gMenuButtons[c.want_row]);
}

// Sets the key state of one frame directly, for key sets the key state itself never produces.
inline void set_keys(uint16_t repeated, uint16_t pressed)
{
    gKeypad->repeat = repeated;
    gKeypad->pressed = pressed;
    gKeypad->held = repeated;
}

} // namespace menu_test
