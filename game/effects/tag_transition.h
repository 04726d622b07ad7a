// The tag power transition: both COs of the pair fly in over a thunder opening, the pair's tag firepower counts up
// on a gauge, the tag power's name zooms in and a flash closes the scene. The scene is two screens tall (384
// rows): with both screens shown the lower screen shows rows 192..383 and the upper screen rows 0..191; on one
// screen the whole scene is drawn on the lower screen with its pictures at 112/256.
#pragma once

#include <cstdint>

// Frames of the tag transition before the tag firepower and the name's letters are added.
inline constexpr uint32_t kTagTransitionBase = 370;

// Prepares the transition after the cut-in's name letters: the partner's portrait, both lower bodies, the layers,
// gauge and spark tiles, the spark pattern and transition_total = firepower + 4 x letters + 370. 0, or -1 when a
// picture or layer cannot be read.
int transition_tag_setup();
// Draws frame `frame` of the transition into `screen`: the lower screen, or with `upper` the upper screen. 1, or
// -1 when a layer render fails.
int transition_tag(uint32_t* screen, uint32_t frame, uint32_t upper);
// Draws spark group 0..2 at time t.
void transition_tag_sparks(uint32_t* screen, uint32_t group, int32_t t);
// The composition of one pixel: background, frame, object and detail pixels, layer and base weights.
uint32_t port_power_tag_pixel(uint32_t background, uint32_t frame_pixel, uint32_t object_pixel, uint32_t detail_pixel,
    int32_t layer_weight, int32_t base_weight);
// The tag firepower the gauge counts up to (low byte of the pair's tag firepower).
uint32_t transition_tag_firepower();
// Style value `index` (0..71) of spark group 0..2.
uint8_t transition_tag_spark_style(uint32_t group, uint32_t index);
// Draws both COs' pictures twice into two scratch screens; 1 when both drawings are the same.
int port_power_tag_continuity_check();

// Clears the transition's pictures (start of each test).
void port_tag_transition_reset();
