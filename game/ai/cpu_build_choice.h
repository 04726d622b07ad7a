// Unit-type choice for production: the site action answers local pressure at the production site whose
// surroundings are most hostile; the general choice buys for the army as a whole, keeps indirect units in
// proportion, swaps in a black bomb or a rareraderu where the profile allows it, and saves funds for an expensive
// unit when next turn's income will cover it.
#pragma once

#include <cstdint>

// End-of-turn step 2: 1 when it dealt with a site (queued a purchase or passed the site over), 0 when none is left.
int AiTurn_TrySiteAction();
// The type for the site action into argument 1; the site, or -1.
int AiSite_ChooseUnitToBuild(int32_t site);
// End-of-turn step 9: the general choice over the whole map; 1 when a purchase was queued.
int func_02091904();
// The general choice into argument 1; the site, or -1.
int AiTurn_PickUnitToBuild(uint32_t maySave);
// The landmass rating of the site the general build picker takes for ground units; 0 without one.
int AiSite_RateBaseLandmass();
int AiBuild_HasEnoughIndirectsForArtillery(int32_t landmass);
int AiBuild_HasEnoughGroundIndirects(int32_t landmass);
// 1 when production should keep funds back for a unit of this price.
int AiBuild_ShouldSaveFunds(uint32_t price);
// Whether to build a black bomb instead of (or, with type 0, at all).
int Ai_WantsBlackBomb(uint32_t type);
int AiBuild_WantsBlackBombInstead(uint32_t type);
// Whether a rareraderu can be bought instead of the type.
int AiBuild_CanAffordRareraderuInstead(uint32_t type);
int AiBuild_WantsRareraderuInstead(uint32_t type);
// End-of-turn step 8: the rareraderu need of every ground factory next to pipe terrain.
void AiSite_ScoreRareraderuNeed();
// The price of a unit type for the current player: 10 x its value per HP.
uint32_t AiBuild_Price(uint32_t type);
