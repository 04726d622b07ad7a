/*
 * Fades a 256 x 192 picture to or from black through one shared darkening level, where 0 is clear
 * and 16 is black. port_battle_transition_fade picks the kind and its starting level,
 * port_battle_transition_step moves the level once per call until it reports 1, and
 * port_battle_transition_apply scales the pixels by the current level. Two kinds work in fixed
 * point with a rate, the other two count the level directly.
 */
#include "game/cutscene/battle_transition.h"

#include "game/shell/base/module_resets.h"

#include <algorithm>

BattleTransitionState battle_transition_state;

namespace {

// The lower screen the transitions darken.
constexpr uint32_t kTransitionPixels = 256u * 192u;
// Level bounds (sixteenths of darkening) and the 8.8 fixed-point full level.
constexpr int32_t kTransitionLevelBlack = 16;
constexpr int32_t kTransitionFixedOne = 256;
constexpr int32_t kTransitionFixedBlack = kTransitionLevelBlack * kTransitionFixedOne;
// Per-step rates of darkening and lightening, 8.8 fixed point.
constexpr int32_t kTransitionDarkenRate = 256;
constexpr int32_t kTransitionLightenRate = 128;

} // namespace

void PortBattleTransition_Done(BattleFade* fade)
{
    fade->done = 1;
}

void ScreenBlendDarken_Update(BattleFade* fade)
{
    // Quirk: the end is seen one step after the level reached it.
    if (battle_transition_state.port_battle_blend.level >= kTransitionLevelBlack) {
        PortBattleTransition_Done(fade);
        return;
    }
    // At rate 256 the level rises by 1 per step: step 16 reaches black and step 17 reports the
    // end.
    fade->levelFixed = std::min(fade->levelFixed + fade->rate, kTransitionFixedBlack);
    battle_transition_state.port_battle_blend.level = fade->levelFixed / kTransitionFixedOne;
}

void ScreenBlendLighten_Update(BattleFade* fade)
{
    if (battle_transition_state.port_battle_blend.level <= 0) {
        PortBattleTransition_Done(fade);
        return;
    }
    fade->levelFixed = std::max(fade->levelFixed - fade->rate, 0);
    // At rate 128 each step takes off half a level. After 31 steps levelFixed is 128, which
    // already shows as level 0, so step 32 reports the end.
    battle_transition_state.port_battle_blend.level = fade->levelFixed >> 8;
}

void Battle_StartFadeIn()
{
    battle_transition_state.port_battle_blend.level = kTransitionLevelBlack;
}

void Battle_StartFadeOut()
{
    battle_transition_state.port_battle_blend.level = 0;
}

void Battle_FadeInStep()
{
    battle_transition_state.port_battle_blend.level -= 1;
    // Unlike the fixed-point kinds, this one finishes in the very step that reaches the bound, the
    // 16th.
    if (battle_transition_state.port_battle_blend.level <= 0) {
        battle_transition_state.port_battle_blend.level = 0;
        PortBattleTransition_Done(&battle_transition_state.transition_fade);
    }
}

void Battle_FadeOutStep()
{
    battle_transition_state.port_battle_blend.level += 1;
    if (battle_transition_state.port_battle_blend.level >= kTransitionLevelBlack) {
        battle_transition_state.port_battle_blend.level = kTransitionLevelBlack;
        PortBattleTransition_Done(&battle_transition_state.transition_fade);
    }
}

void port_battle_transition_fade(uint32_t kind)
{
    // Both records are replaced before the switch, because the cases below set only the fields
    // their kind needs.
    battle_transition_state.port_battle_blend = BattleBlend {};
    battle_transition_state.transition_fade = BattleFade {};
    battle_transition_state.transition_kind = kind;
    switch (kind) {
    case kTransitionDarken: battle_transition_state.transition_fade.rate = kTransitionDarkenRate; break;
    case kTransitionFadeIn: Battle_StartFadeIn(); break;
    case kTransitionFadeOut: Battle_StartFadeOut(); break;
    default:
        battle_transition_state.port_battle_blend.level = kTransitionLevelBlack;
        // Must agree with the level above, 16 * 256 = 4096, as the first step recomputes the level
        // from it.
        battle_transition_state.transition_fade.levelFixed = kTransitionFixedBlack;
        battle_transition_state.transition_fade.rate = kTransitionLightenRate;
        break;
    }
}

int port_battle_transition_step()
{
    // Once finished, further calls keep returning 1 and leave the level alone.
    if (battle_transition_state.transition_fade.done != 0)
        return 1;
    switch (battle_transition_state.transition_kind) {
    case kTransitionDarken: ScreenBlendDarken_Update(&battle_transition_state.transition_fade); break;
    case kTransitionFadeIn: Battle_FadeInStep(); break;
    case kTransitionFadeOut: Battle_FadeOutStep(); break;
    default: ScreenBlendLighten_Update(&battle_transition_state.transition_fade); break;
    }
    return battle_transition_state.transition_fade.done != 0 ? 1 : 0;
}

void port_battle_transition_apply(uint32_t* pixels)
{
    // Fixed: a level outside 0..16 (never set by the steps) is held to the range instead of wrapping the colours.
    const uint32_t keep = static_cast<uint32_t>(
        kTransitionLevelBlack - std::clamp(battle_transition_state.port_battle_blend.level, 0, kTransitionLevelBlack));
    // Works in place, so a second call on the same picture darkens it again. At level 4, keep is
    // 12 and a channel of 200 becomes 2400 >> 4 = 150; at level 0 colours are unchanged, though
    // alpha is still forced to 0xFF.
    for (uint32_t i = 0; i < kTransitionPixels; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t r = (((p >> 16) & 0xFFu) * keep) >> 4;
        const uint32_t g = (((p >> 8) & 0xFFu) * keep) >> 4;
        const uint32_t b = ((p & 0xFFu) * keep) >> 4;
        pixels[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

int32_t port_battle_transition_level()
{
    return battle_transition_state.port_battle_blend.level;
}

void port_battle_transition_reset()
{
    battle_transition_state = BattleTransitionState {};
}

KEST_MODULE_RESET(Subsystem, port_battle_transition_reset)
