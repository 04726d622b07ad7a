// Replaced when the volcano eruption lands: no eruption ever runs.
#include "game/effects/effect_sprites_pending.h"

int PortVolcano_Pending()
{
    return 0;
}

int PortVolcano_DrawAndStep(uint32_t*)
{
    return 0;
}
