// Every CO's CO power and super power fired in the direct battle of the fixture tool's data folder, as the game
// loads that folder and with the game's own bindings: each presentation (its cut-in, then the field effects on the
// map) plays to its end, and the field effects play the sounds the power's block names. The texts read by the project's
// own reading (the swap quotes, the terrain names and descriptions) are texts of the folder.
#include "game/effects/co_power.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/map_animation.h"
#include "game/effects/power_cutin.h"
#include "game/effects/power_field_view.h"
#include "game/program/main_loop.h"
#include "game/program/program_services.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/map_load.h"
#include "game/rules/powers.h"
#include "game/rules/rules_hooks.h"
#include "game/rules/victory.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/task_runtime.h"
#include "shell_main_fixture.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/cutin_art.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace power_folder_test {
namespace {

std::vector<uint32_t> sounds;

void record_sound(uint32_t id)
{
    sounds.push_back(id);
}

std::string fault_text()
{
    const FaultLatch* latch = port_fault_current();
    return latch != nullptr && latch->flag != 0 ? std::string(latch->text) : std::string();
}

// The frames a presentation may take before the test gives up on it.
constexpr uint32_t kFrameLimit = 3000;

class KitFolderPowers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string root = dir_.path() + "/prepared";
        char* argv[] = { root.data() };
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
        ::testing::internal::GetCapturedStdout();
        kit::PreparedFolder folder(root);
        native_env_.emplace("KEST_DATA", folder.native_dir().c_str());
        files_env_.emplace("KEST_FILES", folder.files_dir().c_str());
        shelltest::reset_program();
        port_bind_hooks();
        port_task_init(&program_state::main_screen.main_runtime);
        port_event_prepare();
        port_reset_data_modules();
        // The values the fixture game is built with (scripts/play-fixture.sh pins the folder's own file).
        for (const auto& [name, value] : shelltest::pin_file_entries(kit::read_text(root + "/pinned-values.txt")))
            ASSERT_TRUE(port_pin_set(name.c_str(), value)) << name;
        ASSERT_EQ(rules_hooks().port_native_presentation_load(), 1) << fault_text();
        ASSERT_EQ(port_native_maps_load(), 1) << fault_text();
        // The direct battle of "--battle" with its map view, as the game starts it.
        ASSERT_EQ(port_battle_prepare_direct(1), 0) << fault_text();
        ASSERT_EQ(program_game_services().battle_view.port_map_view_init(), 0) << fault_text();
        ASSERT_NE(program_game_services().ai.PortRetailAi_ServiceViewInit(), 0) << fault_text();
        EffectsHooks hooks = effects_hooks();
        hooks.port_unit_audio_effect = record_sound;
        effects_install_hooks(&hooks);
    }
    void TearDown() override
    {
        shelltest::reset_program();
        port_reset_data_modules();
    }

    kit::TempDir dir_ { "kit-folder-powers" };
    std::optional<kit::ScopedEnv> native_env_;
    std::optional<kit::ScopedEnv> files_env_;
};

// Each power of the kit's COs: the presentation ends (no frame fails, no fault) once every cell the power changed
// was shown; its cell effects draw in the colour that the block's effect file index (u16 at block offset 48) and
// palette index (u16 at 50) name together; and each cell effect started plays the block's first field sound (u16
// at 64) when the count of shown entries becomes even, the second (u16 at 66) when it becomes odd. CO 14's super
// power begins with missile strikes and CO 15's CO power with the special strike.
TEST_F(KitFolderPowers, EveryPowerPlaysItsWholePresentation)
{
    std::vector<uint32_t> pixels(256 * 192, 0);
    uint32_t missiles = 0;
    uint32_t specials = 0;
    for (uint32_t co = 1; co < kCoCount; ++co) {
        for (uint32_t kind : { kPowerKindCo, kPowerKindSuper }) {
            SCOPED_TRACE("CO " + std::to_string(co) + "'s " + (kind == kPowerKindCo ? "CO power" : "super power"));
            BattleState& s = *port_current_battle();
            s.current_player = 1;
            s.rules.power_meters_on = 1;
            s.rules.co_effects_on = 1;
            s.rules.battle_animations = 1;
            s.players_ptr[1].co_slot[0] = co | kCoSlotMeterMax << kCoSlotMeterShift;
            port_power_present_enable(1);
            ASSERT_EQ(port_power_activate(kind), 1) << fault_text();
            // The field sounds the entries call for, in order: one per cell entry, by the count it makes.
            const uint16_t first = kit::CommandersBuilder::field_sound(co, kind, 0);
            const uint16_t second = kit::CommandersBuilder::field_sound(co, kind, 1);
            std::vector<uint32_t> want_sounds;
            for (uint32_t entry = 0; entry < gPowerField.count; ++entry) {
                const uint8_t entry_kind = gPowerField.entries[entry].kind;
                if (entry_kind == kFieldChanged)
                    want_sounds.push_back((entry + 1) % 2 == 0 ? first : second);
                missiles += entry_kind == kFieldMissile ? 1 : 0;
                specials += entry_kind == kFieldSpecial ? 1 : 0;
            }
            ASSERT_FALSE(want_sounds.empty()) << "the power changed no cell of player 1's units";
            const uint32_t file = kit::CommandersBuilder::field_effect_file(co, kind);
            const uint16_t colour = kit::CutinArt::field_effect_colour(
                kit::CommandersBuilder::field_effect_palette(co, kind), kit::CutinArt::field_effect_colour_index(file));
            sounds.clear();
            bool coloured = false;
            uint32_t frames = 0;
            while (port_power_present_active() != 0 && frames < kFrameLimit) {
                port_map_animation_tick(frames);
                port_power_present_input(0);
                ASSERT_GE(port_power_present_draw(pixels.data()), 0) << "frame " << frames << ": " << fault_text();
                ++frames;
                if (!coloured && power_field_active_slots() != 0)
                    coloured = std::any_of(pixels.begin(), pixels.end(), [&](uint32_t pixel) {
                        return pixel == bgr555_repeated(colour) || pixel == bgr555_scaled(colour);
                    });
            }
            EXPECT_EQ(port_power_present_active(), 0) << "still running after " << frames << " frames";
            EXPECT_EQ(fault_text(), "");
            EXPECT_TRUE(coloured) << "no cell effect drew with effect file " << file << " and palette "
                                  << kit::CommandersBuilder::field_effect_palette(co, kind);
            std::vector<uint32_t> field_sounds;
            std::copy_if(sounds.begin(), sounds.end(), std::back_inserter(field_sounds),
                [&](uint32_t id) { return id == first || id == second; });
            EXPECT_EQ(field_sounds, want_sounds);
            port_power_present_reset();
        }
    }
    EXPECT_GT(missiles, 0u) << "a power with missile strikes played";
    EXPECT_GT(specials, 0u) << "a power with the special strike played";
}

// The swap view says one of the CO's two swap quotes, which the game reads as the u32 text ids at bytes 52 and 56 of
// the CO's record: on the folder both are texts of its ui data.
TEST_F(KitFolderPowers, EverySwapQuoteIsAText)
{
    for (uint32_t co = 1; co < kCoCount; ++co)
        for (uint32_t quote = 0; quote < 2; ++quote) {
            const char* text = Text_Get(co_tables.gCoTable[co].swap_quotes[quote]);
            EXPECT_STREQ(text, ("Swap quote " + std::to_string(quote + 1) + " of CO " + std::to_string(co)).c_str());
        }
}

// The battle's terrain panel names a terrain kind and describes it with the texts that the game reads as the first and
// second of the kind's terrain record's four values: on the folder both are texts of its ui data for every kind.
TEST_F(KitFolderPowers, EveryTerrainNameAndDescriptionIsAText)
{
    for (uint32_t kind = 0; kind < kTerrainKindCount; ++kind) {
        const TerrainStats& terrain = presentation_tables.Ov000_gTerrainStats[kind];
        EXPECT_STREQ(Text_Get(terrain.unk_10), ("Terrain " + std::to_string(kind)).c_str()) << "kind " << kind;
        EXPECT_STREQ(Text_Get(terrain.unk_14), ("Ground of kind " + std::to_string(kind)).c_str()) << "kind " << kind;
    }
}

} // namespace
} // namespace power_folder_test
