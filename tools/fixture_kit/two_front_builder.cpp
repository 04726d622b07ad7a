/*
 * Builds a two-front battle by running one builder per screen context, then marking each battle as
 * linked to the other. Work is done in two passes, first layout and links for both fronts, then
 * the derived state. The globals for the current contexts and front are saved before and put back
 * at the end.
 */
#include "tools/fixture_kit/two_front_builder.h"

#include "game/rules/battle_fronts.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/runtime/screen_context.h"

#include <stdexcept>

namespace kit {

BattleState& linked_front(uint32_t front)
{
    // Both fronts are reached through the first context. Only the lowest bit of `front` counts, so
    // 2 means front 0.
    if (screen_contexts.data_027c0288[0] == nullptr || screen_contexts.data_027c0288[0]->battle[front & 1u] == nullptr)
        throw std::logic_error("linked_front without prepared screen contexts");
    return *screen_contexts.data_027c0288[0]->battle[front & 1u];
}

void build_linked_fronts(const BattleBuilder& front0, const BattleBuilder& front1)
{
    // Checked before any global is changed, so this throw leaves the current contexts and front as
    // they were.
    if (screen_contexts.data_027c0288[0] == nullptr || screen_contexts.data_027c0288[1] == nullptr)
        throw std::logic_error("build_linked_fronts without prepared screen contexts");
    ScreenContext* saved = current_context();
    GraphicsContext* saved_gfx = screen_contexts.data_027c0280;
    uint32_t saved_front = current_front();
    set_current_front(0);
    const BattleBuilder* builders[2] = { &front0, &front1 };
    const uint16_t links[2] = { kLinkedMapOfFront0, kLinkedMapOfFront1 };
    for (uint32_t front = 0; front < 2; ++front) {
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[front]);
        builders[front]->build();
        BattleState& state = *port_current_battle();
        state.map_header_ptr->map_id = 0;
        state.map_header_ptr->front_finished = 0;
        state.rules.linked_map_id = links[front];
        state.rules.two_front = 1;
    }
    // A separate loop, so that counting and rebuilding start only once both fronts are laid out
    // and linked.
    for (uint32_t front = 0; front < 2; ++front) {
        Screen_SetCurrentBoth(screen_contexts.data_027c0288[front]);
        Map_CountPlayerProperties();
        CurrentPlayer_SyncState();
        Map_RebuildUnitTiles();
    }
    // The graphics context is saved and restored on its own, next to the screen context.
    Screen_SetCurrent(saved);
    screen_contexts.data_027c0280 = saved_gfx;
    set_current_front(saved_front);
}

} // namespace kit
