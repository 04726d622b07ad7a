/*
 * Stamps the kit's AI class into the presentation record of unit types 0..26.
 */
#include "tools/fixture_kit/ai_classes.h"

namespace kit {

CombatData& with_ai_classes(CombatData& data)
{
    for (uint8_t type = 0; type < 27; ++type)
        data.files().presentation.unit_u8(type, kUnitAiClass, rules_ai_class(type));
    return data;
}

} // namespace kit
