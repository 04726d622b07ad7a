// Shared set-up of the per-frame driver, playback, service and power tests: the AI fixture with the computer
// player's hook table bound to scripted views. The views record what they were asked (camera, scrolls, walks,
// sub sounds) and answer what the test sets (presentations ready, a walk that ends at once, later or cut short).
#pragma once

#include "ai_fixture.h"
#include "game/ai/ai_hooks.h"
#include "game/effects/sprite_anim.h"
#include "game/shell/base/fault_latch.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ai_test {

// What the scripted views saw and how they answer.
struct Views {
    int camera = -1; // the last port_camera_ai_control flag
    int camera_releases = 0;
    std::vector<std::pair<int32_t, int32_t>> scrolls;
    // Walks: refused, ended during their start, or held until end_walk(); cut short at a cell.
    int walk_accepts = 1;
    bool walk_at_once = true;
    int walk_cut = 0;
    int32_t cut_x = 0;
    int32_t cut_y = 0;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> walks;
    AiRecordedMoveDone walk_done = nullptr;
    // Readiness of the presentations and the preparations.
    int capture_init = 1;
    int dive_init = 1;
    int capture_ready = 1;
    int dive_ready = 1;
    int cargo_ready = 1;
    std::vector<int32_t> sub_sounds;
    std::pair<int32_t, int32_t> camera_origin { 0, 0 }; // the map point at the screen's top-left corner
    std::vector<std::pair<uint32_t, uint32_t>> capture_displays; // (before, after)
};
inline Views views;

inline void end_walk()
{
    const auto& cells = views.walks.back();
    int32_t x = views.walk_cut != 0 ? views.cut_x : cells.back().first;
    int32_t y = views.walk_cut != 0 ? views.cut_y : cells.back().second;
    AiRecordedMoveDone done = views.walk_done;
    views.walk_done = nullptr;
    done(views.walk_cut, x, y, nullptr);
}

inline void bind_views()
{
    views = Views {};
    AiHooks h = ai_neutral_hooks();
    h.port_camera_ai_control = [](int32_t flag) {
        views.camera = flag;
        if (flag == 0)
            ++views.camera_releases;
        return flag != 0 ? 1 : 0;
    };
    h.port_camera_scroll_tile = [](int32_t x, int32_t y, int32_t) {
        views.scrolls.emplace_back(x, y);
        return 1;
    };
    h.port_battle_play_recorded
        = [](uint32_t, const int32_t* xs, const int32_t* ys, uint32_t count, AiRecordedMoveDone done, void*) {
              if (views.walk_accepts == 0)
                  return 0;
              std::vector<std::pair<int32_t, int32_t>> cells;
              for (uint32_t i = 0; i < count; ++i)
                  cells.emplace_back(xs[i], ys[i]);
              views.walks.push_back(cells);
              views.walk_done = done;
              if (views.walk_at_once)
                  end_walk();
              return 1;
          };
    h.port_battle_forced_wait = [] { return views.walk_cut; };
    h.PortRetailAi_CaptureViewInit = [] { return views.capture_init; };
    h.PortRetailAi_DiveViewInit = [] { return views.dive_init; };
    h.PortRetailAi_CaptureViewReady = [] { return views.capture_ready; };
    h.PortRetailAi_DiveViewReady = [] { return views.dive_ready; };
    h.PortRetailAi_CargoReady = [] { return views.cargo_ready; };
    h.PortRetailAi_DiveViewStart = [](uint32_t, uint32_t) { return 1; };
    h.PortCapture_StartDisplay = [](int32_t, int32_t, uint32_t before, uint32_t after, uint32_t) {
        views.capture_displays.emplace_back(before, after);
    };
    h.port_audio_sub = [](int32_t id) { views.sub_sounds.push_back(id); };
    h.PortRetailAiSprite_Init = PortRetailAiSprite_Init;
    h.PortRetailAiSprite_SetAnimation = PortRetailAiSprite_SetAnimation;
    h.PortRetailAiSprite_Advance = PortRetailAiSprite_Advance;
    // The camera shows the map from its top-left corner shifted by views.camera_origin.
    h.port_map_camera_point = [](float x, float y, int32_t* screen_x, int32_t* screen_y) {
        *screen_x = static_cast<int32_t>(x) - views.camera_origin.first;
        *screen_y = static_cast<int32_t>(y) - views.camera_origin.second;
    };
    ai_install_hooks(&h);
}

// The latched fault text, or "" when none is latched.
inline std::string latched_fault()
{
    const FaultLatch* latch = port_fault_current();
    return latch != nullptr && latch->flag != 0 && latch->text != nullptr ? latch->text : "";
}

template <class Base = ::testing::Test> class PlaybackFixture : public Fixture<Base> {
protected:
    void SetUp() override
    {
        Fixture<Base>::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        bind_views();
    }
    void TearDown() override
    {
        ai_install_hooks(nullptr);
        Fixture<Base>::TearDown();
    }
    // The cell index of (x, y) on the current front.
    uint32_t at(int32_t x, int32_t y) { return this->state().map_grid_ptr->row_starts[y] + static_cast<uint32_t>(x); }
};

} // namespace ai_test
