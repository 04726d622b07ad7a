// The unit card of the upper screen (x 112 and beyond): one unit type for one army with its name, its picture,
// movement, vision, fuel, the two weapons with the target classes they are good or weak against, ammunition and
// firing range; and the factory picture, a small illustration assembled from ROM files and drawn as a sprite
// description. Also the 24 x 16 icon painter of the terrain section.
#pragma once

#include <cstdint>

struct UnitRecord;

// One filled target slot of a card: slot 0..7, target class 0..5, rating 0..1.
struct UnitCardTarget {
    uint8_t slot;
    uint8_t target_class;
    uint8_t rating;
};
inline constexpr uint32_t kUnitCardTargetSlots = 8;

// Draws the card of a unit type for an owner (1..4): with a unit record its own fuel and ammunition, without one the
// type's maxima.
void unit_card(uint32_t* pixels, uint32_t type, uint32_t owner, const UnitRecord* unit);
// The factory picture of a unit type in the owner's colour slot and army: 0 when drawn (or without cells), -1 when
// it cannot be drawn.
int factory_picture(uint32_t* pixels, uint32_t type, uint32_t owner);
// Draws a 24 x 16 icon of the factory icon set from its tiles 0, 1, 4 (top row) and 2, 3, 5 (bottom row).
void port_front_terrain_repair_icon(uint32_t* pixels, uint32_t icon, int32_t x, int32_t y);

// The target slots a type's card fills (the walk of its factory_targets row); answers their number.
uint32_t unit_card_targets(uint32_t type, UnitCardTarget out[kUnitCardTargetSlots]);
// Forgets the factory picture's buffers and key (the module's reset).
void port_unit_card_reset();
