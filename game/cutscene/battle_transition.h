// The brightness transitions around a battle cutscene: the map darkens while the camera zooms in (kind 0), the
// scene fades in from black (1) and out to black (2), and the map is lit again while the camera zooms out (3; any
// larger kind behaves as 3). One transition exists at a time; the driver starts it with a kind, and per frame
// applies the current level to the finished picture and then steps it, so a frame shows the level the previous
// step left.
#pragma once

#include <cstdint>

// Kinds of transition.
enum BattleTransitionKind : uint32_t {
    kTransitionDarken = 0,
    kTransitionFadeIn = 1,
    kTransitionFadeOut = 2,
    kTransitionLighten = 3,
};

// The blend state: the darkening of the picture in sixteenths (0 unchanged, 16 black).
struct BattleBlend {
    int32_t level;
};

// The step state of the running transition.
struct BattleFade {
    int32_t rate; // level change per step, 8.8 fixed point (darken and lighten)
    int32_t levelFixed; // the level in 8.8 fixed point (darken and lighten)
    uint32_t done; // 1 once the transition has finished
};

// The blend, the step state and the kind of the running transition (one record; the registered reset assigns a
// default one).
struct BattleTransitionState {
    BattleBlend port_battle_blend {};
    // The step state of the running transition.
    BattleFade transition_fade {};
    // The kind of the running transition.
    uint32_t transition_kind = kTransitionDarken;
};
extern BattleTransitionState battle_transition_state;

// Starts a transition of `kind`: clears the blend and step state and sets the kind's start values.
void port_battle_transition_fade(uint32_t kind);
// One step of the running transition: 1 when it has finished (a finished transition changes nothing), else 0.
int port_battle_transition_step();
// Darkens the 256 x 192 picture (0xAARRGGBB) by the current level: each colour byte c becomes c x (16 - level) >> 4
// and the alpha byte 255.
void port_battle_transition_apply(uint32_t* pixels);

// The per-kind operations.
void PortBattleTransition_Done(BattleFade* fade);
void ScreenBlendDarken_Update(BattleFade* fade);
void ScreenBlendLighten_Update(BattleFade* fade);
void Battle_StartFadeIn();
void Battle_StartFadeOut();
void Battle_FadeInStep();
void Battle_FadeOutStep();

// The current level, for tests and the driver's diagnostics.
int32_t port_battle_transition_level();

// Back to the state at program start (kind 0 not started, level 0).
void port_battle_transition_reset();
