#include "game/rules/rules_interim.h"

#include "game/rules/battle_state.h"
#include "game/rules/rules_cells.h"
#include "game/shell/native_battle_art.h"
#include "game/shell/native_presentation.h"
#include "game/shell/screen_context.h"

#include <cstring>

namespace {

// Skills read by the rules done here.
constexpr uint32_t kSkillCityDeploy = 2;
constexpr uint32_t kSkillSuperCityDeploy = 74;
// Terrain kinds.
constexpr uint32_t kKindCity = 6;

} // namespace

void port_two_front_reset()
{
}

void func_020c4448()
{
    BattleState* state = port_current_battle();
    std::memset(state->map_grid_ptr->site_index, 0xFF, sizeof(state->map_grid_ptr->site_index));
    state->sites_ptr[0] = SiteEntry {0xFF, 0, 0, 0, {0, 0}};
}

int DeployCity(uint32_t attribute)
{
    BattleState* state = port_current_battle();
    if ((attribute >> 5) != state->current_player || state->current_player > kPlayerCount)
        return 0;
    uint32_t kind = attribute & 31u;
    if (kind != kKindCity)
        return Ov000_gGroundDeployTerrain[kind] != 0 ? 1 : 0;
    const PlayerRecord& player = state->players_ptr[state->current_player];
    if (CheckSkillsEquipped(player.skills[0], kSkillCityDeploy))
        return 1;
    return rules::power_state(player) == 2 && CheckSkillsEquipped(player.skills[0], kSkillSuperCityDeploy) ? 1 : 0;
}

void port_battle_cancel()
{
}

void Palette_LoadPlayerArmyBgRow(uint32_t player)
{
}

void port_corner_panel_reset()
{
}

