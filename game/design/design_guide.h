// The Design Room's guide and name entry: the guide character's introduction (typed-out message pages shown when the
// room opens) and the on-screen keyboard with which the player names a record-layout draft. The room's key and tap
// handlers pass their input here while the introduction runs or the name entry (panel 10) is open. Texts are the
// Design Room texts (ui text id kDesignTextBase + n). Every time is a frame of the front end's frame counter.
#pragma once

#include <cstdint>

inline constexpr uint32_t kGuidePages = 16;
inline constexpr uint32_t kGuideLineSize = 128; // 127 characters and a terminator
inline constexpr uint32_t kGuideIntroTexts = 6;
// The introduction's first page types from this many frames after the opening; keys count from then on.
inline constexpr uint32_t kGuideStartDelay = 42;
// The introduction ends this many frames after its exit began.
inline constexpr uint32_t kGuideExitFrames = 14;

// The name entry: 75 character keys (5 rows of 15), then Cancel, OK and Delete.
inline constexpr uint32_t kNameKeys = 75;
inline constexpr uint32_t kNameCancel = 75;
inline constexpr uint32_t kNameOk = 76;
inline constexpr uint32_t kNameDelete = 77;
inline constexpr uint32_t kNameLength = 16;
// The entry takes nothing in its first frames (its opening fade).
inline constexpr uint32_t kNameOpenFrames = 32;
// The room's panels of the name entry and its confirm dialog.
inline constexpr uint32_t kDesignPanelConfirm = 8;
inline constexpr uint32_t kDesignPanelName = 10;
// The confirm dialog's actions of the name entry: cancel the entry, accept the name.
inline constexpr uint32_t kConfirmNameCancel = 4;
inline constexpr uint32_t kConfirmNameAccept = 5;

inline constexpr const char* kNameFull = "Name is full";
inline constexpr const char* kNameEmpty = "Enter a map name";
inline constexpr const char* kNameTooWide = "Name is too wide";

// The keys' characters, row by row (four space keys at the end).
extern const char design_name_keys[kNameKeys + 1]; // NOLINT(readability-identifier-naming)

struct DesignGuideState {
    // The introduction.
    uint32_t design_intro; // the introduction runs
    uint32_t design_intro_pages; // texts to show
    char design_guide_text[kGuidePages][2][kGuideLineSize];
    uint32_t design_guide_count; // pages built, at least 1
    uint32_t design_guide_page;
    uint32_t design_guide_frame; // when the page began to type
    uint32_t design_guide_forced; // the page is shown whole
    uint32_t design_guide_exit; // when the exit began, 0 none
    uint32_t design_guide_spoken; // characters already voiced
    uint32_t design_open_frame; // when the room opened
    // The name entry.
    char design_name_edit[kNameLength + 1];
    uint32_t design_name_cursor; // 0..74 keys, 75 Cancel, 76 OK, 77 Delete
    uint32_t design_name_column; // remembered key column; 15 or more: none
    const char* design_name_message; // error line or null
    uint32_t design_name_intro; // the opening prompt shows
    uint32_t design_name_prompt_frame; // when the prompt begins
    uint32_t design_name_frame; // when the entry opened
    // The selected row of the open panel, and the confirm dialog (panel 8; the name entry opens it over itself).
    uint32_t design_panel_selection; // the dialog's row: 0 yes, 1 no
    uint32_t design_confirm_action;
    uint32_t design_confirm_target; // the slot or fill choice the dialog asks about
    uint32_t design_confirm_parent;
    uint32_t design_confirm_frame;
    uint32_t design_confirm_forced;
    uint32_t design_confirm_spoken;
};

extern DesignGuideState design_guide;

// The introduction as the room opens: one text when a record-layout map exists (design_introduction_seen), else
// six; page 0 types from kGuideStartDelay frames after now.
void design_guide_begin();
// Builds the pages from Design Room texts 0 .. `texts` - 1.
void design_guide_build(uint32_t texts);
// The characters of the current page to show now (both lines); voices newly shown characters.
uint32_t design_guide_visible();
// A, Start or a tap during the introduction: completes a typing page, else turns to the next or begins the exit.
void design_guide_advance();
// B during the introduction: the exit begins now (from kGuideStartDelay frames after the opening).
void design_guide_dismiss();
// Ends the introduction once its exit has run; 1 in the frame in which it ends.
int design_guide_step();

// Opens the name entry on the attached draft's name (panel 10).
void design_name_open();
// The entry's keys (newly pressed and auto-repeated masks of kKey*) and taps (lower-screen pixels).
void design_name_keys_input(uint32_t pressed, uint32_t repeated);
void design_name_tap(int32_t x, int32_t y);
// Presses key `key` (0..77).
void design_name_activate(uint32_t key);
// Yes on the accept dialog: the entered name becomes the draft's name; the map has unsaved changes.
void design_name_accept();

// Clears the guide and the name entry (start of each test).
void design_guide_reset();
