/*
 * Twelve entry points forward to two shared helpers: the six set-ups to one with an empty body,
 * the six per-frame functions to one that resumes the script of the task it is given.
 */
#include "game/intro/intro_scenes_interim.h"

namespace {

void intro_scene_interim_setup(IntroTask*) { }

// Neither the clock nor any event flag is looked at, so the first call already lets the script go
// on: scene 5 takes one call here, not the 447 frames its last frame of 446 implies.
void intro_scene_interim_frame(IntroTask* task)
{
    B_Task_ResumeScript(task);
}

} // namespace

void B_Ov004Task_InitSpriteScene(IntroTask* task)
{
    intro_scene_interim_setup(task);
}

void B_Ov004Task_InitPictureScene(IntroTask* task)
{
    intro_scene_interim_setup(task);
}

void B_Ov004Task_SetupLayer3SceneWithLayers1And2(IntroTask* task)
{
    intro_scene_interim_setup(task);
}

void B_Ov004Task_SetupLayer2Scene(IntroTask* task)
{
    intro_scene_interim_setup(task);
}

void B_Ov004Task_SetupLayer3Scene(IntroTask* task)
{
    intro_scene_interim_setup(task);
}

void B_Ov004Task_SetupEntryScene(IntroTask* task)
{
    intro_scene_interim_setup(task);
}

void B_Ov004Task_PlayTwoTurningQuadsScene(IntroTask* task)
{
    intro_scene_interim_frame(task);
}

void B_Ov004Task_RunBannerTimeline(IntroTask* task)
{
    intro_scene_interim_frame(task);
}

void B_Ov004Task_PlayTurningQuadScene2(IntroTask* task)
{
    intro_scene_interim_frame(task);
}

void B_Ov004Task_RunSlidingQuadsTimeline(IntroTask* task)
{
    intro_scene_interim_frame(task);
}

void B_Ov004Task_PlayTurningQuadScene(IntroTask* task)
{
    intro_scene_interim_frame(task);
}

void B_Ov004Task_RunSceneTimeline(IntroTask* task)
{
    intro_scene_interim_frame(task);
}
