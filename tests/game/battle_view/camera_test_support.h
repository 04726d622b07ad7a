// Shared set-up of the camera and projection tests: the kit's battle art with the camera tables (the sine/cosine
// table and five invented presets) written into a temporary folder and loaded through the game's loader, and a fresh
// task runtime with both fronts prepared, the camera and projection modules reset before every test.
#pragma once

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/projection.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/sound/audio_sink.h"
#include "game/sound/sound_requests.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace camera_test {

using CaseName = kest_test::CaseName;

// The sounds played through the sound sink, in order.
inline std::vector<int32_t>& sounds()
{
    static std::vector<int32_t> played;
    return played;
}
inline void record_sound(int32_t value, int32_t kind)
{
    if (kind == kSoundRequestEffect)
        sounds().push_back(value);
}

template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override
    {
        port_reset_modules();
        // The camera's sounds reach the sound stand-in through the battle view's hooks, bound as in the game.
        BattleViewHooks hooks = battle_view_neutral_hooks();
        hooks.port_unit_audio_effect = port_unit_audio_effect;
        battle_view_install_hooks(&hooks);
        kit::BattleArtFiles files;
        files.field.camera_tables();
        ASSERT_TRUE(files.write(folder_));
        testing::internal::CaptureStderr();
        const int loaded = port_native_battle_art_load();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(loaded, 1) << err;
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        sounds().clear();
        port_audio_set_sink(record_sound);
    }
    void TearDown() override
    {
        port_audio_set_sink(nullptr);
        battle_view_install_hooks(nullptr);
        port_reset_modules();
    }

    BattleState& state() { return *port_current_battle(); }
    MapHeader& map() { return *state().map_header_ptr; }
    // A map of w x h cells with the scroll at (x, y) pixels and the cursor on cell (cx, cy).
    void place(int32_t w, int32_t h, int32_t x, int32_t y, int32_t cx, int32_t cy)
    {
        map().width = static_cast<uint16_t>(w);
        map().height = static_cast<uint16_t>(h);
        map().scroll_x = static_cast<int16_t>(x);
        map().scroll_y = static_cast<int16_t>(y);
        map().scroll_direction = 0;
        state().cursor_x = static_cast<int16_t>(cx);
        state().cursor_y = static_cast<int16_t>(cy);
        state().cursor_pixel_x = static_cast<int16_t>(cx * 16);
        state().cursor_pixel_y = static_cast<int16_t>(cy * 16);
    }

    kit::TempDir dir_ { "camera" };
    kit::PreparedFolder folder_ { dir_.path() };
    kit::ScopedEnv env_ { "KEST_DATA", folder_.native_dir().c_str() };
    std::unique_ptr<TaskRuntime> runtime_;
};

} // namespace camera_test
