// The least of the command layer that the corner panel needs: no walk runs and no unit is selected, so there is
// never a forecast. Replaced when the battle command layer and its targeting land.
#include "game/battle_view/battle_command_pending.h"

int port_battle_motion_active()
{
    return 0;
}

int port_battle_forecast(CombatForecast* out)
{
    (void)out;
    return 0;
}
