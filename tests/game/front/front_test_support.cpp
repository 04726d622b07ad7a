#include "tests/game/front/front_test_support.h"

#include "game/battle_view/battle_command.h"
#include "game/battle_view/menu_buttons.h"
#include "game/battle_view/ui_text.h"
#include "game/front/front_shell.h"
#include "game/program/load_chain.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/menu_art_writer.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstring>

namespace front_test {

BootScript boot;
std::vector<uint32_t> effects;

namespace {

int boot_begin()
{
    ++boot.begins;
    // A refused begin is still counted but leaves steps_left as it was.
    if (boot.begin_fails != 0)
        return -1;
    boot.steps_left = boot.runs_on_begin;
    return 0;
}

int boot_active()
{
    return boot.steps_left != 0 ? 1 : 0;
}

int boot_step()
{
    // Steps count from 1, so a fail_at_step of 0 never matches. A failing step returns before the
    // decrement, so the sequence still reports itself active.
    if (++boot.steps == boot.fail_at_step)
        return -1;
    if (boot.steps_left != 0)
        --boot.steps_left;
    return 0;
}

void boot_close()
{
    ++boot.closes;
    boot.steps_left = 0;
}

void boot_input(uint16_t pressed, int pointer)
{
    // A tap is logged as 0x8000 and the keys passed with it are dropped.
    boot.inputs.push_back(pointer != 0 ? 0x8000 : pressed);
}

int32_t boot_music()
{
    return 41;
}

// The boot frames: a flat colour on each screen.
int boot_draw(uint32_t* pixels, int upper)
{
    // Opaque blue fills the upper screen and green the lower, so a test can tell them apart.
    for (uint32_t i = 0; i < 256 * 192; ++i)
        pixels[i] = upper != 0 ? 0xFF0000FFu : 0xFF00FF00u;
    return 0;
}

const char* boot_error()
{
    return "boot failed for the test";
}

int boot_skipped()
{
    return boot.skipped;
}

void record_effect(uint32_t id)
{
    effects.push_back(id);
}

} // namespace

const std::string& rom_root()
{
    // The static runs the lambda once per process. If it throws, the static stays uninitialised
    // and the next call tries again.
    static const std::string root = [] {
        if (!kit::BattleData::load())
            throw std::runtime_error("front test: the rules data did not load");
        kit::RomTree tree(kit::BattleData::folder().files_dir());
        kit::write_front_art(tree);
        return tree.root();
    }();
    return root;
}

void Fixture::SetUp()
{
    port_reset_modules_keeping_data();
    rom_root();
    ASSERT_TRUE(kit::BattleData::load());
    port_fault_set_current(&latch_);
    boot = BootScript {};
    effects.clear();
    // Starts from the neutral table, so hooks not assigned below keep their neutral entries.
    FrontHooks hooks = front_neutral_hooks();
    hooks.port_boot_sequence_begin = boot_begin;
    hooks.port_boot_sequence_active = boot_active;
    hooks.port_boot_sequence_step = boot_step;
    hooks.port_boot_sequence_close = boot_close;
    hooks.port_boot_sequence_input = boot_input;
    hooks.port_boot_sequence_music = boot_music;
    hooks.port_boot_sequence_draw = boot_draw;
    hooks.port_boot_sequence_error = boot_error;
    hooks.port_boot_sequence_skipped = boot_skipped;
    hooks.port_input_update = port_input_update;
    hooks.port_input_init = port_input_init;
    hooks.port_unit_audio_effect = record_effect;
    hooks.Sound_PlaySe = record_effect;
    hooks.port_native_presentation_load = port_native_presentation_load;
    hooks.port_ui_text = port_ui_text;
    hooks.Font_DrawGlyph = Font_DrawGlyph;
    hooks.port_menu_button = port_menu_button;
    hooks.port_menu_cursor = port_menu_cursor;
    hooks.MenuButton_Select = MenuButton_Select;
    hooks.MenuButton_Confirm = MenuButton_Confirm;
    hooks.Menu_CancelSelected = Menu_CancelSelected;
    hooks.MenuButton_ClearAll = MenuButton_ClearAll;
    front_install_hooks(&hooks);
    port_input_init();
}

void Fixture::TearDown()
{
    front_install_hooks(nullptr);
    // latch_ is a member of this fixture, so the global pointer must be dropped before the object
    // is destroyed.
    port_fault_set_current(nullptr);
}

void Fixture::open_front(int dual)
{
    port_front_dual(dual);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(port_front_init(), 0) << (latch_.text != nullptr ? latch_.text : "");
}

int32_t Fixture::frame(uint16_t keys)
{
    // Input runs first, so both pictures show the state after these keys.
    const int32_t launch = port_front_input(keys);
    EXPECT_EQ(port_front_draw(lower_.data()), 0);
    EXPECT_EQ(port_front_draw_top(upper_.data()), 0);
    return launch;
}

ControlsPaletteScope::ControlsPaletteScope()
{
    // Saves all 32 bytes, though only the first 16 are overwritten.
    std::memcpy(kept_, art_data_02138c68_u8, sizeof(kept_));
    // Red, green, blue, white, yellow, magenta, cyan as BGR555.
    const uint16_t colours[8] = { 0, 0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x03FF, 0x7C1F, 0x7FE0 };
    // Entry n sits at byte 2 * n: yellow, n = 5, stores 0x03FF as FF 03 at bytes 10 and 11.
    for (uint32_t n = 0; n < 8; ++n)
        byte_cursor::store_u16le(art_data_02138c68_u8 + 2 * n, colours[n]);
}

ControlsPaletteScope::~ControlsPaletteScope()
{
    std::memcpy(art_data_02138c68_u8, kept_, sizeof(kept_));
}

} // namespace front_test
