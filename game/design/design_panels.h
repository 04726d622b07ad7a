// The Design Room's panels and popups: the room menu, the two palettes, the file panel and its slot lists, the
// fill list, the confirm dialog, the help pages and the name entry (panel 10, design_guide.h), with the transitions
// that open and close them, the no-data message, and the fill action. The room's key and tap handlers
// (design_room.h) pass their input here while a panel is open; the drawing advances the transitions once a frame.
// Every time is a frame of the front end's frame counter.
#pragma once

#include <cstdint>

// Panels (design_panel).
inline constexpr uint32_t kDesignPanelNone = 0;
inline constexpr uint32_t kDesignPanelMenu = 1;
inline constexpr uint32_t kDesignPanelFile = 4;
inline constexpr uint32_t kDesignPanelLoad = 5;
inline constexpr uint32_t kDesignPanelSave = 6;
inline constexpr uint32_t kDesignPanelFill = 7;
inline constexpr uint32_t kDesignPanelHelp = 9;

// Transitions (design_transition).
inline constexpr uint32_t kTransitionToolbarOut = 1;
inline constexpr uint32_t kTransitionNameClose = 2;
inline constexpr uint32_t kTransitionPaletteOpen = 3;
inline constexpr uint32_t kTransitionPaletteClose = 4;
inline constexpr uint32_t kTransitionArmy = 5;
inline constexpr uint32_t kTransitionList = 6;
inline constexpr uint32_t kTransitionFill = 7;
inline constexpr uint32_t kTransitionLoad = 8;
inline constexpr uint32_t kTransitionSave = 9;

// The toolbar's slide-out easing of transition 1 (4096ths of a pixel): the start value, and the panel opens once
// the value falls below the end value.
inline constexpr int32_t kToolbarEaseStart = 694682;
inline constexpr int32_t kToolbarEaseEnd = -131071;

// Confirm dialog actions (design_confirm_action): leave, load over changes, save, fill (4 and 5 are the name
// entry's, design_guide.h).
inline constexpr uint32_t kConfirmLeave = 0;
inline constexpr uint32_t kConfirmLoad = 1;
inline constexpr uint32_t kConfirmSave = 2;
inline constexpr uint32_t kConfirmFill = 3;

// The ready dialog's frames: nothing before this many, and the no-data message's typing ends at its 44th.
inline constexpr uint32_t kConfirmQuietFrames = 12;
inline constexpr uint32_t kNoDataTypedFrames = 44;

inline constexpr const char* kDesignNoEditableDraft = "No editable draft";
inline constexpr const char* kDesignFillNeedsDraft = "Fill requires a retail-format draft";
inline constexpr const char* kDesignTerrainUnavailable = "Terrain unavailable";

// A rectangle on the lower screen.
struct DesignRect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The panel state beside the model's and the guide's (the open panel is design_room.design_panel, its selection
// and the confirm dialog design_guide's).
struct DesignPanelState {
    uint32_t design_transition_delay; // frames before the action of transitions 7..9
    uint32_t design_transition_target; // the slot or fill choice a transition carries
    uint32_t design_transition_applied; // the action of transitions 5 and 7..9 has run
    uint32_t design_transition_ok; // the save of transition 9 succeeded
    int32_t design_toolbar_ease; // transition 1's easing value
    uint32_t design_pending_panel;
    uint32_t design_pending_selection;
    uint32_t design_pending_army;
    uint32_t design_help_page; // 0 or 1
    uint32_t design_move_left; // the last palette move went left
};

extern DesignPanelState design_panels;

// The rectangle of list row `row` of the open panel.
DesignRect design_popup_row(uint32_t row);
// The rectangle of palette entry `entry` of the own map (units 1: the unit palette of `count` entries).
DesignRect port_design_palette_rect(uint32_t entry, int units, uint32_t count);
// The rectangle of palette entry `entry` of the record kinds.
DesignRect port_design_retail_entry(uint32_t entry, int units, uint32_t count);
// The number of rows of the open panel (palettes: their entries).
uint32_t design_panel_count(uint32_t panel);

void design_set_panel(uint32_t panel, uint32_t selection);
void design_show_panel(uint32_t panel, uint32_t selection);
void design_back_panel();
// Acts on the selection of the open panel; 1 when leaving the room was confirmed.
int design_panel_confirm();
// 1 when the confirm dialog may take an answer.
int design_confirm_ready();
// The text id of the confirm dialog's prompt.
uint32_t design_confirm_text();

// Keys while a panel is open (newly pressed and pressed-or-repeating masks); 1 when leaving was confirmed.
int design_panel_keys(uint32_t pressed, uint32_t repeated);
// A tap while a panel is open; 1 when leaving was confirmed.
int design_panel_tap(int32_t x, int32_t y);
// The no-data message: A or Start (or a tap) while it shows.
void design_no_data_accept();
// Opens a panel from the toolbar through the slide-out of transition 1.
void design_open_from_toolbar(uint32_t panel, uint32_t selection);

// Advances a running transition by the frame counter (once a frame, before the lower screen is drawn).
void design_transition_step();
// The fill action: fill choice `choice` (0 Sea, 1 Plain, 2 Mtn, 3 Wood, 4 Random) over the whole draft.
void design_fill(uint32_t choice);

// Clears the panel state (start of each test).
void design_panels_reset();
