// The opening scenes 5 to 10: per scene a set-up function, called once when the scene starts, and a per-frame
// function, called every intro frame with the scene's control task. The per-frame function advances the scene's
// clock, fires the scene's timed events in their fixed order (register and palette writes, resource loads,
// commander pictures, fades, script tasks started into the scene's slots), draws the scene's textured quads and
// portraits, and at the scene's last frame restarts the clock and resumes the control task, which ends the scene.
//
// Scenes and their last frames: 5 (446), 6 (222), 7 (222), 8 (219), 9 (219), 10 (438); a scene runs one frame more
// than its last frame, the whole opening 1,772 frames.
#pragma once

#include "game/intro/intro_tasks.h"

#include <cstdint>

// The last frame of each scene, 5 to 10.
inline constexpr int32_t kIntroSceneLastFrames[6] = { 446, 222, 222, 219, 219, 438 };

// Scene 5: two turning banner quads and two commander portraits over background 3 turned and scaled.
void B_Ov004Task_InitSpriteScene(IntroTask* task);
void B_Ov004Task_PlayTwoTurningQuadsScene(IntroTask* task);
// Scene 6: two sliding picture panels over a background faded in from black, with the entry sprites' spirals.
void B_Ov004Task_InitPictureScene(IntroTask* task);
void B_Ov004Task_RunBannerTimeline(IntroTask* task);
// Scene 7: three commanders in turn, each with a turning quad, over a background faded in from black.
void B_Ov004Task_SetupLayer3SceneWithLayers1And2(IntroTask* task);
void B_Ov004Task_PlayTurningQuadScene2(IntroTask* task);
// Scene 8: the sliding panels again, with two backgrounds blended in over them.
void B_Ov004Task_SetupLayer2Scene(IntroTask* task);
void B_Ov004Task_RunSlidingQuadsTimeline(IntroTask* task);
// Scene 9: three more commanders with their turning quads; fades to black.
void B_Ov004Task_SetupLayer3Scene(IntroTask* task);
void B_Ov004Task_PlayTurningQuadScene(IntroTask* task);
// Scene 10: the eight wallpapers in turn, then the seven entry pictures under two panels.
void B_Ov004Task_SetupEntryScene(IntroTask* task);
void B_Ov004Task_RunSceneTimeline(IntroTask* task);
