// The front end's screen numbers: their one home, in the base layer so that the program and the subsystems beside
// the front end (the Design Room) name a screen without including the front end. A FrontScreen is an enum
// of its own: passing it where a game flag is wanted does not compile, and tools/ids/check_ids.py fails the build's
// tests on a screen number defined anywhere else.
#pragma once

#include <cstdint>

// FrontScreen: the front end's current screen (port_front_screen answers it as an int32_t).
enum FrontScreen : uint32_t {
    FRONT_TITLE = 0,
    FRONT_MAIN_MENU = 1,
    FRONT_NOTICE = 2,
    FRONT_VERSUS_TYPE = 3,
    FRONT_MAP_LIST = 4,
    FRONT_SETUP_COS = 5,
    FRONT_SETUP_RULES = 6,
    FRONT_CAMPAIGN = 7,
    FRONT_DESIGN = 8,
    FRONT_DISPLAY = 9,
    FRONT_CAMPAIGN_SLOTS = 10,
    FRONT_CAMPAIGN_DIFFICULTY = 11,
    FRONT_HISTORY = 12,
    FRONT_WAR_ROOM = 13,
    FRONT_SHOP = 14,
    FRONT_SOUND_ROOM = 15,
    FRONT_CO_COLOURS = 16,
    FRONT_SURVIVAL = 17,
    FRONT_COMBAT = 18,
    FRONT_GALLERY = 19,
};
