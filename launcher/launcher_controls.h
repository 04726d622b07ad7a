// The launcher window's portable part: the interface scale, the 56-control table, the pages, which control takes
// the focus, and the enabling and captions of the controls by the launcher's state.
#pragma once

#include "launcher/launcher_settings.h"

#include <cstdint>
#include <string>

// The logical canvas.
constexpr int32_t kCanvasWidth = 1200;
constexpr int32_t kCanvasHeight = 760;

// The interface scale in percent (1..100): the largest that fits the work area with the window frame around it;
// 100 when a query failed (`known` false).
int32_t launcher_ui_scale(bool known, int32_t work_w, int32_t work_h, int32_t frame_w, int32_t frame_h);
// A scaled length: (scale x n + 50) / 100.
int32_t launcher_scaled(int32_t scale, int32_t n);

// The pages.
enum LauncherPage : int32_t {
    kPageSidebar = -1,
    kPageHome = 0,
    kPageOptions = 1,
    kPageLayout = 2,
    kPageAbout = 3,
    kPageChangelog = 4,
    kPageMods = 5,
    kPageBindings = 6,
};

// Kinds of controls.
enum LauncherControlKind : int32_t { kSecondaryButton = 0, kPrimaryButton = 1, kSidebarItem = 2, kTextBox = 3 };

// One row of the control table.
struct LauncherControl {
    int32_t id;
    int32_t page;
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
    int32_t kind;
    int32_t card;
    const char* caption; // initial caption ("" when set at run time)
};
constexpr int32_t kLauncherControlCount = 56;
const LauncherControl* launcher_controls();
const LauncherControl* launcher_control(int32_t id);

// A control's rectangle in pixels, scaled edge by edge.
struct PixelRect {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};
PixelRect launcher_control_pixels(int32_t scale, const LauncherControl& control);

// What the controls depend on.
struct LauncherState {
    int32_t page;
    int32_t setup_running;
    int32_t update_check_running;
    int32_t update_pending;
    int32_t updates_enabled;
    int32_t game_running;
    int32_t can_launch;
    int32_t setup_failed;
};

// A control's enabling and caption; `caption` empty leaves the caption unchanged.
struct ControlLook {
    bool enabled;
    std::string caption;
};
ControlLook launcher_control_look(const LauncherState& state, const LauncherOptions& edited, int32_t id);

// The control that takes the focus on a page, and the one it goes to when that one is disabled.
int32_t launcher_focus_control(int32_t page);
int32_t launcher_focus_fallback(int32_t page);
// 1 on the pages that work on the edited copies (Options, Screen layout, Input bindings).
int32_t launcher_page_editing(int32_t page);
// Whether a sidebar item looks active on a page (`editing` as set for the page).
bool launcher_sidebar_active(int32_t id, int32_t page, int32_t editing);
// The page a back command (107, 114, 154) or Escape goes to; -1 for Escape on Home (close the window).
int32_t launcher_back_page(int32_t page);
int32_t launcher_escape_page(int32_t page);
// The page titles (pages other than Home).
const char* launcher_page_title(int32_t page);

// The Home page's status panel.
enum class StatusBody : int32_t { Text, Progress, FullBar };
struct StatusPanel {
    const char* title;
    StatusBody body;
    std::string text; // the body text, or the bar's phase text
};
StatusPanel launcher_status_panel(
    const LauncherState& state, const std::string& update_status, const std::string& setup_phase);

// The accent bar's width in a progress bar of `inner` units for a percent (clamped to 0..100): the proportional
// width when inner x percent is at least 600 (the width at least 6), else 6 for a percent above 0, else 0.
int32_t launcher_progress_fill(int32_t inner, int32_t percent);

// Whether a mouse-wheel turn is handed to the changelog: on the Changelog page, while the changelog does not have
// the focus, with the pointer (client pixels at window scale `scale`) over the changelog's text control.
bool launcher_wheel_to_changelog(int32_t page, bool changelog_focused, int32_t scale, int32_t x, int32_t y);

// The launcher's release history shown on the Changelog page (lines joined with CR LF).
std::string launcher_changelog_text();
