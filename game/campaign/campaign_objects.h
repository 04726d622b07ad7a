// The campaign's finale and map-object services that the event data binds: the finale question, the rain and bolt
// sounds, the bolt's shakes and flashes, the volcano previews, the wait on finale effects, the volcano variants,
// and the Zadide spawns below the bolt's weak points.
#pragma once

#include <cstdint>

struct MapObject;

// The volcano shot lists by variant (0..3): u16 (x, y) cell pairs ended by x 0xFFFF; null = none. Filled from the
// prepared field tables when a mission's objects are placed (variant 3 has none); until then every list is null
// and an eruption throws no rocks.
inline constexpr uint32_t kVolcanoVariants = 4;
struct CampaignObjectsState {
    const uint16_t* data_02167e98[kVolcanoVariants] = {};
};
extern CampaignObjectsState campaign_objects;

// Fills the volcano shot lists, then places the map's objects from its object terrain codes (each prepared front):
// minicannons, black crystals, weak points, black cannons, volcanoes and the black obelisk, after clearing the list
// and the tile-HP layer. A 16th object cell reports the fault "too many campaign map objects"; the objects placed so
// far stay.
void port_campaign_objects_setup();
// The objects' turn actions at a turn start: countdowns, the volcanoes' eruptions on player 1's turns, and on the
// turns of army 5 the crystals' and obelisk's heal (through the heal presentation when it starts, else at once) and
// the cannons' fire.
void port_campaign_objects_turn();
// Chooses a cannon's target: the enemy unit in its cone with the best score (HP x cost / 100; later cells win ties).
// 1 and the target's cell, slot and damage when one was found.
struct CannonTarget {
    int32_t x;
    int32_t y;
    uint32_t slot;
    int32_t damage;
};
int Cannon_AddBestTarget(const MapObject& cannon, CannonTarget* target);
// 1 when the acting unit, standing at (ux, uy), can attack the object or pipe seam at (tx, ty).
int port_campaign_object_target(int32_t ux, int32_t uy, int32_t tx, int32_t ty);
// The first pipe seam in row order within the unit's range box that holds no unit and can be attacked; 1 and the
// cell, or 0.
int port_campaign_find_pipe_target(int32_t ux, int32_t uy, int32_t* tx, int32_t* ty);
// The acting unit attacks the object at (x, y) as a scripted attack; 1 unless a runtime fault has halted the tasks.
int port_campaign_object_attack(int32_t x, int32_t y);
// Adds a volcano (kind 2, 4 x 4, anchored by (1, 2)) with its eruption period, bits and variant, damage 50.
void Map_AddVolcanoObject(
    int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t period, uint32_t bits, uint32_t variant);
// Adds a blocked area (kind 8, anchored by (1, 2)), no HP.
void Map_AddBlockedObject(int32_t x, int32_t y, uint32_t width, uint32_t height);
// Adds a 1 x 1 weak point of kind 11 + variant with HP 99.
void Map_AddGrandBoltWeakPointObject(int32_t x, int32_t y, uint32_t variant);

// Closes the finale question and stops both volcano effects (every controller reset).
void port_campaign_finale_reset();
// Opens the finale question (its texts cannot be skipped), closes it, and 1 while the first answer is chosen.
void port_campaign_choice_enable();
void port_campaign_choice_disable();
int port_campaign_choice_first();
// -1 while the question is closed; else Left (key bit 5) chooses answer 0, Right (key bit 4) answer 1, and the
// answer is returned.
int32_t port_campaign_finale_choice(uint32_t keys);
// Bound to handheld tasks that the port needs not: they do nothing.
void port_campaign_event_push();
void port_campaign_event_pop();
// The rain's sub-sound and its fade.
void port_campaign_rain_sound();
void port_campaign_rain_sound_stop();
// The bolt weapon's sounds, shakes and flashes.
void port_campaign_bolt_charge();
void port_campaign_bolt_impact();
void port_campaign_bolt_stop_shake();
void port_campaign_bolt_discharge();
void port_campaign_bolt_break();
void port_campaign_bolt_flash_sound();
void port_campaign_bolt_long_flash();
void port_campaign_bolt_final_flash();
void port_campaign_bolt_short_flash();
// Eruptions of the current front's volcano at (8, 8) and of the other front's at (7, 3), with shot list 0.
void port_campaign_volcano_preview();
void port_campaign_volcano_preview_other();
// 1 while a screen flash, a timed shake or a volcano eruption runs.
int port_campaign_finale_effect_busy();
// Clears the variant of every volcano of the current front, or of the other front (they stop erupting).
void MapObjects_ClearKind2Variants();
void OtherMapObjects_ClearKind2Variants();
// Clears bits 6..7 of the object's fourth byte.
void MapObject_ClearVariant(MapObject* object);
// The destruction of the viewer's unit at (3, 10), (9, 12) or (15, 10), when there is one.
void Ov001_StartUnitTaskAt3_10();
void Ov001_StartUnitTaskAt9_12();
void Ov001_StartUnitTaskAt15_10();
// 1 when the weak point above the cell stands, the cell holds no unit of the current player and the player has a
// free slot.
int Ov001_CanSpawnZadideAt3_10();
int Ov001_CanSpawnZadideAt9_12();
int Ov001_CanSpawnZadideAt15_10();
// A unit of type 26 for the current player at the cell; the unit layers rebuilt when it was created.
void Ov001_SpawnZadideAt3_10();
void Ov001_SpawnZadideAt9_12();
void Ov001_SpawnZadideAt15_10();
