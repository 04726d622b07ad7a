/*
 * Paints the lower and upper screens once a match is decided and draws nothing before that. With
 * results enabled, both entry points start the result screen and let the front end's hook draw it,
 * unless the scorecard hook answers nonzero. Otherwise they share one painter, which lays the
 * items built by the rules over three background bands; 0 selects the lower screen, 1 the upper.
 */
#include "game/battle_view/match_panel.h"

#include "game/battle_view/battle_view_hooks.h"
#include "game/battle_view/ui_text.h"
#include "game/rules/victory.h"
#include "game/shell/base/shared_ids.h"

namespace {

// The rows of the panel background.
constexpr int32_t kBandEnd = 5;
// End rows are exclusive: the band covers rows 0 to 4, the header rows 5 to 50.
constexpr int32_t kHeaderEnd = 51;

void fill_rows(uint32_t* screen, int32_t first, int32_t end, uint32_t colour)
{
    for (int32_t y = first; y < end; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x)
            screen[y * kScreenWidth + x] = colour;
}

void draw_panel(uint32_t* screen, uint32_t upper)
{
    if (screen == nullptr)
        return;
    MatchPanel panel;
    // A failed build returns before any fill, so the buffer keeps its content.
    if (!MatchPanel_Build(upper, &panel))
        return;
    // The fills overwrite whole rows, so they must come before the items.
    fill_rows(screen, 0, kBandEnd, panel.band_colour);
    fill_rows(screen, kBandEnd, kHeaderEnd, kPanelHeader);
    fill_rows(screen, kHeaderEnd, kScreenHeight, kPanelBody);
    const BattleViewHooks& hooks = battle_view_hooks();
    for (uint32_t index = 0; index < panel.count; ++index) {
        const MatchPanelItem& item = panel.items[index];
        switch (item.kind) {
        case MatchPanelItem::kText: port_ui_text(screen, item.x, item.y, item.text, item.colour); break;
        case MatchPanelItem::kFrontScore: hooks.port_front_result_draw_score(screen); break;
        case MatchPanelItem::kExperience: hooks.port_campaign_experience_draw(screen, static_cast<int>(upper)); break;
        }
    }
}

} // namespace

void port_match_draw(uint32_t* screen)
{
    if (port_match_finished() == 0)
        return;
    if (victory_state.result_enabled != 0) {
        port_match_show_result_screen();
        // A nonzero answer falls through to the panel, although the result screen was started.
        if (battle_view_hooks().port_front_result_scorecard() == 0) {
            battle_view_hooks().port_front_result_draw(screen, 0);
            return;
        }
    }
    draw_panel(screen, 0);
}

void port_match_draw_upper(uint32_t* screen)
{
    if (port_match_finished() == 0)
        return;
    if (victory_state.result_enabled != 0) {
        // The upper screen may be drawn first after the match is decided: it starts the result screen as well.
        port_match_show_result_screen();
        if (battle_view_hooks().port_front_result_scorecard() == 0) {
            battle_view_hooks().port_front_result_draw(screen, 1);
            return;
        }
    }
    draw_panel(screen, 1);
}
