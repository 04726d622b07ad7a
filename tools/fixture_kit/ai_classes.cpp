#include "tools/fixture_kit/ai_classes.h"

namespace kit {

uint8_t rules_ai_class(uint8_t type)
{
    // By kit type: 1, 2 foot; 3, 4, 8, 9 direct ground; 5 ground carrier; 6, 7, 10, 11 indirect; 12..16 and 23 air;
    // 17 and 22 sea transports; 18, 21, 24 direct sea; 19, 20 indirect sea; 25, 26 direct.
    static constexpr uint8_t kClasses[27]
        = { 0, 1, 1, 5, 5, 2, 4, 4, 5, 5, 4, 4, 3, 3, 3, 3, 3, 6, 5, 4, 4, 5, 6, 3, 5, 5, 5 };
    return type < 27 ? kClasses[type] : 0;
}

CombatData& with_ai_classes(CombatData& data)
{
    for (uint8_t type = 0; type < 27; ++type)
        data.files().presentation.unit_u8(type, kUnitAiClass, rules_ai_class(type));
    return data;
}

} // namespace kit
