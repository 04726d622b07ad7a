// The answers of the front end's input that ask the game program for a launch, and the screen numbers the program
// reads. Plain values of their own, so that the program's service tables need not include the front end.
#pragma once

#include <cstdint>

// The FrontLaunch codes a front end's input answers: 0 none, 1 Versus, 2 continue a suspended battle, 3 campaign
// mission, 4 two-map Versus, 5 Design Room test battle, 6 War Room, 7 Survival.
enum FrontLaunch : int32_t {
    kFrontLaunchNone = 0,
    kFrontLaunchVersus = 1,
    kFrontLaunchContinue = 2,
    kFrontLaunchCampaign = 3,
    kFrontLaunchTwoMapVersus = 4,
    kFrontLaunchDesignRoom = 5,
    kFrontLaunchWarRoom = 6,
    kFrontLaunchSurvival = 7,
};

// The Sound Room's screen number.
inline constexpr int32_t kFrontScreenSoundRoom = 15;
