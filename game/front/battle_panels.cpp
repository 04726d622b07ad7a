#include "game/front/battle_panels.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>

namespace {

// The upper panel's headings: a one-map battle, a two-map battle.
constexpr uint32_t kPanelsHeading = 0x7d000017;
constexpr uint32_t kPanelsTwoMapHeading = 0x7d000018;
// The rules' help lines: 0x7F000000 + n.
constexpr uint32_t kPanelsHelp = 0x7f000000;
constexpr uint32_t kPanelsHelpFog = 26;
constexpr uint32_t kPanelsHelpWeather[kSetupWeathers] = { 28, 30, 29, 31, 27 }; // clear, snow, rain, sand, random
constexpr uint32_t kPanelsHelpLand = 32;
constexpr uint32_t kPanelsHelpFunds = 36; // funds, days, goal and powers follow one after the other
constexpr uint32_t kPanelsHelpVisual = 40;
constexpr uint32_t kPanelsHelpAi = 45;
// The random weather, a map's own weathers, and the funds' wrap.
constexpr uint32_t kPanelsRandomWeather = 4;
constexpr uint32_t kPanelsWeatherMask = 3; // a map's own weather, 0..3
constexpr uint32_t kPanelsFundsWrap = 10000;
// Art: the bracket pieces (tiles 8 and 10 of the common controls), the back button (byte 512), the roster arrows
// (bytes 0 and 512 of the second touch icons) and the rules rows' arrows (bytes 1,536 and 1,664).
constexpr uint32_t kPanelsTileBytes = 32;
constexpr uint32_t kPanelsBracketLeft = 8;
constexpr uint32_t kPanelsBracketRight = 10;
constexpr uint32_t kPanelsBackAt = 512;
constexpr int32_t kPanelsBackX = 224;
constexpr int32_t kPanelsBackY = 160;
constexpr uint32_t kPanelsRosterArrowAt[2] = { 0, 512 };
constexpr uint32_t kPanelsSettingsArrowAt[2] = { 1536, 1664 };
// The upper panel's players: icons of a human player (204 + i) and of the computer (208); portraits of COs up to 27.
constexpr int32_t kPanelsIconPlayer = 204;
constexpr int32_t kPanelsIconComputer = 208;
constexpr uint32_t kPanelsCoIdMask = 0x7f;
constexpr uint32_t kPanelsLastCo = 27;
constexpr uint32_t kPanelsArmies = 5;
constexpr uint32_t kPanelsPlayers = 4;
// The help strip: rows 174..191 black, the text at (4, 175) cut at 248 pixels.
constexpr int32_t kPanelsStripTop = 174;
constexpr uint32_t kPanelsBlack = 0xff000000u;
constexpr uint32_t kPanelsWhite = 0xffffffffu;
constexpr uint32_t kPanelsHelpWidth = 248;

} // namespace

uint32_t battle_rules_help(uint32_t row, const VersusRules& rules)
{
    switch (row) {
    case kRuleRowFog: return kPanelsHelp + kPanelsHelpFog;
    case kRuleRowWeather: return kPanelsHelp + kPanelsHelpWeather[rules.weather % kSetupWeathers];
    case kRuleRowLand: return kPanelsHelp + kPanelsHelpLand + rules.land;
    case kRuleRowVisual: return kPanelsHelp + kPanelsHelpVisual + rules.visual;
    case kRuleRowAi: return kPanelsHelp + kPanelsHelpAi + rules.ai;
    default: return kPanelsHelp + kPanelsHelpFunds + (row - kRuleRowFunds); // funds, days, goal, powers
    }
}

namespace {

// The lower screen: the nine rows, the selected row's brackets and the back button.
void panels_lower(uint32_t* pixels, const VersusRules& rules, int row)
{
    for (uint32_t i = 0; i < kSetupRules; ++i)
        setup_draw_setting(pixels, i, &rules, 0);
    if (row >= 0 && row < static_cast<int>(kSetupRules)) {
        int32_t x = 0;
        int32_t y = 0;
        setup_row_position(static_cast<uint32_t>(row), &x, &y);
        sprite(pixels, x - 2, y - 2, 8, 8, front_art.common_controls + kPanelsBracketLeft * kPanelsTileBytes,
            art_data_02138c68_u8);
        sprite(pixels, x + 26, y - 2, 8, 8, front_art.common_controls + kPanelsBracketRight * kPanelsTileBytes,
            art_data_02138c68_u8);
    }
    sprite(pixels, kPanelsBackX, kPanelsBackY, 32, 32, front_art.common_controls + kPanelsBackAt, art_data_02138c68_u8);
}

// The upper screen: the heading, each player's panel, portraits, frame and icon, and the help strip.
int panels_upper(uint32_t* pixels, const BattleState& state, const VersusRules& rules, int row)
{
    mode_heading(pixels, state.rules.linked_map_id != 0 ? kPanelsTwoMapHeading : kPanelsHeading);
    if (setup_panels_load() != 0)
        return -1;
    const int32_t count = state.map_header_ptr->player_count;
    const uint32_t shown = std::min<uint32_t>(state.map_header_ptr->player_count, kPanelsPlayers);
    for (uint32_t i = 0; i < shown; ++i) {
        const int32_t o = 152 - 32 * count + 64 * static_cast<int32_t>(i);
        const PlayerRecord& player = state.players_ptr[i + 1];
        const uint32_t panel = player.army >= 1 && player.army <= kPanelsArmies ? player.army - 1u : i;
        setup_panel_at(pixels, panel, o - 24);
        const uint32_t co = player.co_slot[0] & kPanelsCoIdMask;
        const uint32_t partner = player.co_slot[1] & kPanelsCoIdMask;
        if (co <= kPanelsLastCo)
            setup_medium(pixels, co, o - 16, 80);
        if (partner <= kPanelsLastCo)
            setup_medium(pixels, partner, o + 8, 80);
        setup_frame(pixels, o - 16);
        const int32_t icon = player.controller == kControllerComputer ? kPanelsIconComputer
                                                                      : kPanelsIconPlayer + static_cast<int32_t>(i);
        front_hooks().port_front_icon(pixels, icon, o, 56);
    }
    std::fill(pixels + kPanelsStripTop * kScreenWidth, pixels + kScreenPixelCount, kPanelsBlack);
    if (row >= 0 && row < static_cast<int>(kSetupRules)) {
        const char* help = Text_Get(battle_rules_help(static_cast<uint32_t>(row), rules));
        if (help != nullptr)
            clipped_name(pixels, 4, kPanelsStripTop + 1, kPanelsHelpWidth, help, kPanelsWhite);
    }
    return 0;
}

} // namespace

int port_front_battle_background(uint32_t* pixels, uint32_t clock)
{
    if (pixels == nullptr || map_skin_ready() != 0)
        return -1;
    return map_wall_render(pixels, clock / 2);
}

VersusRules battle_rules_of(const BattleState& state)
{
    const MapHeader& header = *state.map_header_ptr;
    const BattleRules& rules = state.rules;
    VersusRules out {};
    out.fog = header.fog;
    out.weather = header.random_weather != 0 ? kPanelsRandomWeather : header.weather & kPanelsWeatherMask;
    out.land = header.land & kSetupLandMask;
    out.funds = rules.funds_per_property % kPanelsFundsWrap;
    out.days = rules.day_limit;
    out.goal = rules.property_goal;
    out.powers = rules.power_meters_on;
    out.visual = rules.battle_animations % kSetupVisuals;
    out.ai = rules.computer_level & kSetupAiMask;
    return out;
}

int port_front_battle_rules(uint32_t* pixels, int upper, int row)
{
    if (pixels == nullptr)
        return -1;
    if (front_state.loaded == 0 && extra_resources() != 0)
        return -1;
    if (map_background(pixels, upper) != 0)
        return -1;
    const BattleState* state = port_current_battle();
    if (state == nullptr || state->map_header_ptr == nullptr || state->players_ptr == nullptr)
        return -1;
    const VersusRules rules = battle_rules_of(*state);
    if (upper == 0) {
        panels_lower(pixels, rules, row);
        return 0;
    }
    return panels_upper(pixels, *state, rules, row);
}

int port_front_roster_arrow(uint32_t* pixels, int32_t x, int32_t y, int which)
{
    if (pixels == nullptr)
        return -1;
    if (front_state.loaded == 0) {
        const int loaded = extra_resources();
        if (loaded != 0)
            return loaded;
    }
    sprite(pixels, x, y, 32, 32, front_art.tp_icons2 + kPanelsRosterArrowAt[which != 0 ? 1 : 0], art_data_02138c68_u8);
    return 0;
}

void port_front_settings_arrow(uint32_t* pixels, int32_t x, int32_t y, int which)
{
    if (pixels == nullptr)
        return;
    sprite(
        pixels, x, y, 16, 16, front_art.tp_icons2 + kPanelsSettingsArrowAt[which != 0 ? 1 : 0], art_data_02138c68_u8);
}
