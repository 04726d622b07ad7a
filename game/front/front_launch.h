// The answers of the front end's input that ask the game program for a launch (the screen numbers the program reads
// are in game/shell/base/front_screen_ids.h). Plain values of their own, so that the program's service tables need
// not include the front end.
#pragma once

#include <cstdint>

// The FrontLaunch codes a front end's input answers: 0 none, 1 Versus, 2 continue a suspended battle, 3 campaign
// mission, 4 two-map Versus, 5 Design Room test battle, 6 War Room, 7 Survival.
enum FrontLaunch : int32_t {
    LAUNCH_NONE = 0,
    LAUNCH_VERSUS = 1,
    LAUNCH_RESUME = 2,
    LAUNCH_CAMPAIGN = 3,
    LAUNCH_TWO_MAP_VERSUS = 4,
    LAUNCH_DESIGN_TEST = 5,
    LAUNCH_WAR_ROOM = 6,
    LAUNCH_SURVIVAL = 7,
};
