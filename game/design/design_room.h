// The Design Room as a screen of the front end: its opening, its keys, its taps and the painting strokes of the
// pointer on the map. The room's model and tools are design_model.h, its slots and files design_files.h, the guide
// and the name entry design_guide.h. Every time is a frame of the front end's frame counter.
#pragma once

#include <cstdint>

// The key handler's answer: nothing, or the test battle of the map being edited.
inline constexpr int32_t kDesignLaunchNone = 0;
inline constexpr int32_t kDesignLaunchTest = 5;
// Pointer event kinds of the stroke handler.
inline constexpr uint32_t kDesignStrokeDrag = 1;
inline constexpr uint32_t kDesignStrokeRelease = 2;
inline constexpr uint32_t kDesignStrokeCancel = 3;

inline constexpr const char* kDesignSaveBeforeSwitching = "Save before switching slots";
inline constexpr const char* kDesignPressBackAgain = "Press Back again to discard changes";
inline constexpr const char* kDesignReturned = "Returned from test battle";
inline constexpr const char* kDesignLaunchFailed = "Could not start the test battle";

// The screen state beside the model's (design_room) and the guide's (design_guide).
struct DesignScreenState {
    uint32_t design_return_release; // after a test battle: no input until every key is released
    uint32_t design_transition; // a running panel or army transition, 0 none
    uint32_t design_transition_frame;
    uint32_t design_toolbar_frame; // when the toolbar last appeared
    uint32_t design_stroke_active; // a drag paints
    uint32_t design_no_data; // the no-data message shows
    uint32_t design_no_data_frame;
    uint32_t design_logged_draws; // the first draws of this opening were logged
};

extern DesignScreenState design_screen;

// Opens the room (the main menu's map editor button); the caller shows the room's screen.
void design_room_open();
// The keys of one frame (held, newly pressed and pressed-or-repeating masks of kKey*): kDesignLaunchNone or
// kDesignLaunchTest.
int32_t design_room_keys(uint32_t held, uint32_t pressed, uint32_t repeated);
// A pointer press at a lower-screen pixel.
int32_t design_room_tap(int32_t x, int32_t y);
// A pointer drag, release or cancel (kDesignStroke*) at a lower-screen pixel.
void design_room_stroke(uint32_t kind, int32_t x, int32_t y);
// The way back from a test battle, and from a test battle that could not start: the room shows again with the map
// of before the battle and takes no key until all are released.
void port_front_return_to_design();
void port_front_design_launch_failed();

// What the room shows, for the self-check runs and tools. The first two answer 0 unless the front end shows the room:
// non-zero while the guide's introduction runs; non-zero while the room takes no keys for a transition (a panel or
// army transition, the introduction's first frames or its exit, a confirm dialog not yet ready, the name entry's
// opening frames). The open panel (kDesignPanel*, 0 none) and its selected row.
int port_front_design_intro_active();
int port_front_design_transition_active();
uint32_t port_front_design_panel();
uint32_t port_front_design_selection();

// Clears the screen state (start of each test).
void design_screen_reset();
