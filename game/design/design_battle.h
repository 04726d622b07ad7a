// The test battle of the Design Room: the check a map must pass before it is played, and the building of the map,
// players and units in the current front when the battle initialisation asks for it (launch code 5). A test battle
// is a free battle between human players on catalog map 1's settings, with the edited map's cells and units.
#pragma once

// The texts of the check.
inline constexpr const char* kDesignLoadRetailFirst = "Load a retail map first";
inline constexpr const char* kDesignInvalidDimensions = "Invalid map dimensions, army or unit count";
inline constexpr const char* kDesignInactiveOwner = "Property belongs to an inactive army";
inline constexpr const char* kDesignTooManySites = "Too many map sites";
inline constexpr const char* kDesignUnitsOffTerrain = "Move units off invalid terrain";
inline constexpr const char* kDesignEachArmyNeeds = "Each army needs units or HQ and production";
inline constexpr const char* kDesignBothArmiesNeed = "Both armies need HQ and units or production";
inline constexpr const char* kDesignPlaceUnits = "Place units for both players";

// Null when the map being edited may be played, else the text of the first problem found.
const char* design_play_error();

// Builds the test battle in the current front: 0, or -1 (a problem of the map becomes the status line).
int port_front_prepare_design_battle();
// The record-kind part of it: the draft's cells, players and units; 0 or -1.
int design_prepare_retail_battle();
