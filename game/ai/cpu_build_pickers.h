// The production site pickers: each reads the site and group tables and the threat layers and answers a site index,
// or -1 when no site qualifies. A candidate is a site whose mark is at most 252 and that no unguarded enemy Zadide
// stands next to; a class argument limits the candidates to one factory class (4 takes every class).
#pragma once

#include <cstdint>

int AiSite_PickFirst(uint32_t cls);
int AiSite_PickMostEnemiesAnyGroup(uint32_t cls);
int AiSite_PickNearestToPropertyAnyGroup(uint32_t cls);
int AiSite_PickNearestFoot(uint32_t cls);
int AiSite_PickNearestFootWithProperty(uint32_t cls);
int AiSite_PickForLander(uint32_t cls);
int AiSite_PickNearestEnemyPenalized(uint32_t cls);
int AiSite_PickNearestEnemy(uint32_t cls, int32_t group);
int AiSite_PickMostEnemies(uint32_t cls, int32_t group);
int AiSite_PickNearestToProperty(uint32_t cls, int32_t group);
// Any class: the largest positive balance.
int AiSite_PickBestBalance();
// Group walks: the most threatened group's site with most enemies; the first group wanting foot units; the first
// group wanting anti-air, at its site nearest to the enemy when that cell is safe.
int AiSite_PickInMostThreatenedGroup(uint32_t cls);
int AiSite_PickForFootUnit();
int AiBuildSlot_PickSafeSite();
// The general chain: most threatened group, most enemies, nearest enemy, first.
int AiSite_PickForBuild(uint32_t cls);
// Airports for a black bomb (no Zadide test, threat at most 50).
int AiSite_PickBlackBombAirportMostEnemies();
int AiSite_PickBlackBombAirportNearestEnemy();
int AiSite_PickBlackBombAirport();
// The ground factory with the largest rareraderu need (read unsigned).
int AiSite_PickRareraderuSite();
// The airport with most enemies (the last of the nearest among equals), threat at most 39.
int AiSite_PickAirport();
// Ports against enemy submarines: by the count of submarines reaching the port, by the nearest submarine reach.
int AiSite_PickPortAgainstSubs();
int AiSite_PickPortForCruiser();
// The enemy submarine maps of the two port pickers, in the aiMarks layer.
void Ai_CountEnemySubReach();
void Ai_AddSubReach(uint32_t player);
void Ai_BuildEnemySubReachMap();
void Ai_MarkEnemySubReach(uint32_t player);
// 1 when some site (marks and Zadides ignored) has the class; for class 4 when there is any site.
int AiSites_HasType(uint32_t cls);
// Empty.
void AiStep_DebugHook();
