// Foot units, the computer player's capturers: keep capturing, pick a property or silo to act on this turn, attack
// an enemy foot unit about to finish a capture on the own side's property, pick an attack target, join a damaged
// capturing unit, walk toward a capture site several turns away, and board a transport when the site is far or
// nothing is left to capture. Each step ends the decision or returns so that the caller tries its next step.
#pragma once

#include <cstdint>

void AiFoot_KeepCapturing();
void AiFoot_PickCaptureTarget();
void AiFoot_AttackCapturingUnit();
void AiFoot_PickAttackTarget();
void AiFoot_JoinCapturingUnit();
void AiFoot_JoinCapturingUnitLoose();
void AiFoot_HeadForCaptureSite();
void AiFoot_BoardTransportForSite(int32_t turns);
void AiFoot_BoardTransport();
