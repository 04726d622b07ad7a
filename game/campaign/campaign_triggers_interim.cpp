/*
 * Answers 0 for every trigger list, so callers go on as if no script started.
 */
#include "game/campaign/campaign_triggers_interim.h"

int EventTriggers_Run(const EventTrigger* list, UnitRecord* unit, uint32_t value, uint32_t flag)
{
    (void)list;
    (void)unit;
    (void)value;
    (void)flag;
    return 0;
}
