// Stand-ins of the set-up and per-frame functions of the opening scenes 5 to 10 (INTERIM.md): each set-up does
// nothing and each per-frame function resumes the scene's control task at its first frame, so the runtime goes
// through the six scenes one frame each with nothing drawn.
#pragma once

#include "game/intro/intro_tasks.h"

void B_Ov004Task_InitSpriteScene(IntroTask* task);
void B_Ov004Task_InitPictureScene(IntroTask* task);
void B_Ov004Task_SetupLayer3SceneWithLayers1And2(IntroTask* task);
void B_Ov004Task_SetupLayer2Scene(IntroTask* task);
void B_Ov004Task_SetupLayer3Scene(IntroTask* task);
void B_Ov004Task_SetupEntryScene(IntroTask* task);
void B_Ov004Task_PlayTwoTurningQuadsScene(IntroTask* task);
void B_Ov004Task_RunBannerTimeline(IntroTask* task);
void B_Ov004Task_PlayTurningQuadScene2(IntroTask* task);
void B_Ov004Task_RunSlidingQuadsTimeline(IntroTask* task);
void B_Ov004Task_PlayTurningQuadScene(IntroTask* task);
void B_Ov004Task_RunSceneTimeline(IntroTask* task);
