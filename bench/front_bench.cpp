// Cost of one front-end frame: the title on both screens of the two-screen layout (two layer renders and a mix per
// screen, the logo, the prompt, the notice strip and the fades), the main menu's opening frame (the wallpaper's
// two layers and blend, and the menu picture) and a frame of its top page, drawn on the kit's front-end art.
#include "game/battle_view/battle_command.h"
#include "game/battle_view/menu_buttons.h"
#include "game/battle_view/ui_text.h"
#include "game/front/front_hooks.h"
#include "game/front/front_shell.h"
#include "game/front/front_state.h"
#include "game/program/load_chain.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/rom_tree.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// The front end opened on the kit's data; false (with the reason given to `state`) when it does not open.
bool open_front(benchmark::State& state)
{
    static const bool written = [] {
        if (!kit::BattleData::load())
            return false;
        kit::RomTree tree(kit::BattleData::folder().files_dir());
        kit::write_front_art(tree);
        return true;
    }();
    FrontHooks hooks = front_neutral_hooks();
    hooks.port_native_presentation_load = port_native_presentation_load;
    hooks.port_input_update = port_input_update;
    hooks.port_ui_text = port_ui_text;
    hooks.port_menu_button = port_menu_button;
    hooks.port_menu_cursor = port_menu_cursor;
    hooks.MenuButton_Select = MenuButton_Select;
    hooks.MenuButton_ClearAll = MenuButton_ClearAll;
    front_install_hooks(&hooks);
    port_front_dual(1);
    if (!written || port_front_init() != 0) {
        state.SkipWithError("the front end did not open on the kit's data");
        return false;
    }
    return true;
}

// Both screens of a title frame with the entry's silhouettes and flash running (the heaviest title frame).
void BM_TitleFrame(benchmark::State& state)
{
    if (!open_front(state))
        return;
    std::vector<uint32_t> lower(256 * 192);
    std::vector<uint32_t> upper(256 * 192);
    for (auto _ : state) {
        front_state.title_entry_engaged = 1;
        front_state.title_entry_age = 99;
        port_front_draw(lower.data());
        port_front_draw_top(upper.data());
        benchmark::DoNotOptimize(lower.data());
        benchmark::DoNotOptimize(upper.data());
    }
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

// Both screens of a main-menu frame during the opening's hold: the wallpaper on each screen and the menu picture.
void BM_MenuOpeningFrame(benchmark::State& state)
{
    if (!open_front(state))
        return;
    front_leave_title();
    std::vector<uint32_t> lower(256 * 192);
    std::vector<uint32_t> upper(256 * 192);
    for (auto _ : state) {
        front_state.opening = 45;
        front_state.frame = 300; // stage 4: the chosen wallpaper, blend at its full weight
        port_front_draw(lower.data());
        port_front_draw_top(upper.data());
        benchmark::DoNotOptimize(lower.data());
        benchmark::DoNotOptimize(upper.data());
    }
}
BENCHMARK(BM_MenuOpeningFrame)->Unit(benchmark::kMicrosecond);

// Both screens of a main-menu frame on the top page: the wallpaper on each screen, the band, the page's quads, the
// selection frame and icons below, the mode heading and help line above.
void BM_MenuPageFrame(benchmark::State& state)
{
    if (!open_front(state))
        return;
    front_leave_title();
    front_state.opening = 0;
    std::vector<uint32_t> lower(256 * 192);
    std::vector<uint32_t> upper(256 * 192);
    for (auto _ : state) {
        front_state.frame = 300;
        port_front_draw(lower.data());
        port_front_draw_top(upper.data());
        benchmark::DoNotOptimize(lower.data());
        benchmark::DoNotOptimize(upper.data());
    }
}
BENCHMARK(BM_MenuPageFrame)->Unit(benchmark::kMicrosecond);

} // namespace
