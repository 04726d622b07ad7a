#include "launcher/launcher_controls.h"

#include <algorithm>

namespace {

// The changelog's text control.
constexpr int32_t kChangelogControl = 155;

// Margin the scale leaves around the window in the work area (pixels).
constexpr int32_t kScaleMargin = 12;

// The table: sidebar, Home, Options, Screen layout, Input bindings (key and controller button of each action row
// by row), About, Changelog.
constexpr LauncherControl kControlTable[kLauncherControlCount] = {
    { 115, -1, 12, 38, 160, 56, 2, 0, "Home" },
    { 116, -1, 12, 98, 160, 56, 2, 0, "Play" },
    { 117, -1, 12, 158, 160, 56, 2, 0, "Options" },
    { 124, -1, 12, 218, 160, 56, 2, 0, "Mods" },
    { 118, -1, 12, 278, 160, 56, 2, 0, "About" },
    { 100, 0, 214, 268, 592, 66, 1, 1, "Play" },
    { 101, 0, 214, 346, 592, 40, 0, 1, "Options" },
    { 119, 0, 214, 393, 592, 40, 0, 1, "View Changelog" },
    { 120, 0, 214, 440, 592, 40, 0, 1, "Check for Updates" },
    { 121, 0, 214, 487, 592, 40, 0, 1, "View Project on GitHub" },
    { 108, 1, 742, 165, 326, 35, 0, 1, "" },
    { 113, 1, 742, 208, 326, 35, 0, 1, "Edit screen layout" },
    { 109, 1, 742, 290, 326, 35, 0, 1, "" },
    { 110, 1, 742, 333, 326, 35, 0, 1, "Import retail save" },
    { 111, 1, 742, 415, 326, 35, 0, 1, "Prepare from ROM\xE2\x80\xA6" },
    { 112, 1, 742, 458, 326, 35, 0, 1, "Check for updates" },
    { 123, 1, 742, 536, 326, 35, 0, 1, "Free transport: Off" },
    { 125, 1, 252, 608, 244, 40, 0, 0, "Input bindings\xE2\x80\xA6" },
    { 107, 1, 760, 608, 113, 40, 0, 0, "Cancel" },
    { 106, 1, 885, 608, 203, 40, 1, 0, "Save changes" },
    { 103, 2, 856, 178, 232, 40, 0, 0, "Stacked" },
    { 104, 2, 856, 229, 232, 40, 0, 0, "Side by side" },
    { 105, 2, 856, 280, 232, 40, 0, 0, "Bottom focus" },
    { 114, 2, 856, 528, 232, 46, 0, 0, "Back to options" },
    { 126, 6, 472, 174, 270, 32, 0, 1, "" },
    { 139, 6, 764, 174, 270, 32, 0, 1, "" },
    { 127, 6, 472, 206, 270, 32, 0, 1, "" },
    { 140, 6, 764, 206, 270, 32, 0, 1, "" },
    { 128, 6, 472, 238, 270, 32, 0, 1, "" },
    { 141, 6, 764, 238, 270, 32, 0, 1, "" },
    { 129, 6, 472, 270, 270, 32, 0, 1, "" },
    { 142, 6, 764, 270, 270, 32, 0, 1, "" },
    { 130, 6, 472, 302, 270, 32, 0, 1, "" },
    { 143, 6, 764, 302, 270, 32, 0, 1, "" },
    { 131, 6, 472, 334, 270, 32, 0, 1, "" },
    { 144, 6, 764, 334, 270, 32, 0, 1, "" },
    { 132, 6, 472, 366, 270, 32, 0, 1, "" },
    { 145, 6, 764, 366, 270, 32, 0, 1, "" },
    { 133, 6, 472, 398, 270, 32, 0, 1, "" },
    { 146, 6, 764, 398, 270, 32, 0, 1, "" },
    { 134, 6, 472, 430, 270, 32, 0, 1, "" },
    { 147, 6, 764, 430, 270, 32, 0, 1, "" },
    { 135, 6, 472, 462, 270, 32, 0, 1, "" },
    { 148, 6, 764, 462, 270, 32, 0, 1, "" },
    { 136, 6, 472, 494, 270, 32, 0, 1, "" },
    { 149, 6, 764, 494, 270, 32, 0, 1, "" },
    { 137, 6, 472, 526, 270, 32, 0, 1, "" },
    { 150, 6, 764, 526, 270, 32, 0, 1, "" },
    { 138, 6, 472, 558, 270, 32, 0, 1, "" },
    { 151, 6, 764, 558, 270, 32, 0, 1, "" },
    { 152, 6, 252, 620, 242, 40, 0, 0, "Controller: On" },
    { 153, 6, 506, 620, 242, 40, 0, 0, "Restore defaults" },
    { 154, 6, 868, 620, 220, 40, 0, 0, "Back to options" },
    { 102, 3, 868, 525, 220, 40, 0, 0, "Exit launcher" },
    { 155, 4, 272, 158, 796, 502, 3, 1, "" },
    { 122, 4, 868, 692, 220, 40, 0, 0, "Back to home" },
};

bool controls_edit_locked(int32_t id)
{
    return (id >= 103 && id <= 106) || id == 108 || id == 109 || id == 113 || id == 123 || (id >= 125 && id <= 153);
}

} // namespace

int32_t launcher_ui_scale(bool known, int32_t work_w, int32_t work_h, int32_t frame_w, int32_t frame_h)
{
    if (!known)
        return 100;
    int32_t scale = std::min(
        { 100, (work_w - frame_w - kScaleMargin) / 12, (work_h - frame_h - kScaleMargin) * 100 / kCanvasHeight });
    return std::max(scale, 1);
}

int32_t launcher_scaled(int32_t scale, int32_t n)
{
    return (scale * n + 50) / 100;
}

const LauncherControl* launcher_controls()
{
    return kControlTable;
}

const LauncherControl* launcher_control(int32_t id)
{
    for (const LauncherControl& control : kControlTable)
        if (control.id == id)
            return &control;
    return nullptr;
}

PixelRect launcher_control_pixels(int32_t scale, const LauncherControl& control)
{
    int32_t left = launcher_scaled(scale, control.x);
    int32_t top = launcher_scaled(scale, control.y);
    return { left, top, launcher_scaled(scale, control.x + control.w) - left,
        launcher_scaled(scale, control.y + control.h) - top };
}

ControlLook launcher_control_look(const LauncherState& state, const LauncherOptions& edited, int32_t id)
{
    const bool busy = state.setup_running != 0 || state.update_check_running != 0 || state.update_pending != 0;
    const bool idle = !busy && state.game_running == 0;
    const bool checking = state.update_check_running != 0;
    switch (id) {
    case 100: {
        const char* caption = "Set up game";
        if (state.setup_running != 0)
            caption = "Preparing game\xE2\x80\xA6";
        else if (checking)
            caption = "Updating\xE2\x80\xA6";
        else if (state.game_running != 0)
            caption = "Game running";
        else if (state.update_pending != 0)
            caption = "Update required";
        else if (state.can_launch != 0)
            caption = "Play";
        return { idle, caption };
    }
    case 116:
    case 110: return { idle, "" };
    case 101:
    case 117: return { !checking, "" };
    case 111: return { idle, state.setup_running != 0 ? "Preparing game\xE2\x80\xA6" : "Prepare from ROM\xE2\x80\xA6" };
    case 112:
    case 120: {
        bool enabled = state.setup_running == 0 && !checking && state.game_running == 0
            && (state.updates_enabled != 0 || state.update_pending != 0);
        const char* caption = id == 112 ? "Check for updates" : "Check for Updates";
        if (checking)
            caption = "Updating\xE2\x80\xA6";
        else if (state.update_pending != 0)
            caption = "Retry update";
        return { enabled, caption };
    }
    case 108: return { !checking, edited.single_screen != 0 ? "Display: Single screen" : "Display: Two screens" };
    case 109: return { !checking, edited.retail_format != 0 ? "Save format: Retail" : "Save format: Native" };
    case 123: return { !checking, edited.free_transport != 0 ? "Free transport: On" : "Free transport: Off" };
    case 152: return { !checking, edited.input.controller_enabled != 0 ? "Controller: On" : "Controller: Off" };
    default: break;
    }
    return { controls_edit_locked(id) ? !checking : true, "" };
}

int32_t launcher_focus_control(int32_t page)
{
    switch (page) {
    case kPageHome: return 100;
    case kPageOptions: return 108;
    case kPageLayout: return 103;
    case kPageAbout: return 118;
    case kPageChangelog: return 155;
    case kPageMods: return 124;
    case kPageBindings: return 126;
    default: return 115;
    }
}

int32_t launcher_focus_fallback(int32_t page)
{
    switch (page) {
    case kPageHome: return 101;
    case kPageOptions: return 107;
    case kPageLayout: return 114;
    default: return 115;
    }
}

int32_t launcher_page_editing(int32_t page)
{
    return page == kPageOptions || page == kPageLayout || page == kPageBindings ? 1 : 0;
}

bool launcher_sidebar_active(int32_t id, int32_t page, int32_t editing)
{
    switch (id) {
    case 115: return page == kPageHome;
    case 117: return editing != 0;
    case 118: return page == kPageAbout || page == kPageChangelog;
    case 124: return page == kPageMods;
    default: return false;
    }
}

int32_t launcher_back_page(int32_t page)
{
    return page == kPageLayout || page == kPageBindings ? kPageOptions : kPageHome;
}

int32_t launcher_escape_page(int32_t page)
{
    if (page == kPageHome)
        return -1;
    return launcher_back_page(page);
}

const char* launcher_page_title(int32_t page)
{
    switch (page) {
    case kPageOptions: return "Options";
    case kPageLayout: return "Screen layout";
    case kPageAbout: return "About";
    case kPageChangelog: return "Changelog";
    case kPageMods: return "Mods";
    case kPageBindings: return "Input bindings";
    default: return "";
    }
}

StatusPanel launcher_status_panel(
    const LauncherState& state, const std::string& update_status, const std::string& setup_phase)
{
    if (state.setup_running != 0)
        return { "Preparing Your Game", StatusBody::Progress, setup_phase };
    if (state.update_check_running != 0)
        return { "Updating Launcher", StatusBody::Text, update_status };
    if (state.update_pending != 0)
        return { "Update Recovery Required", StatusBody::Text,
            "Use Check for Updates to recover the interrupted update." };
    if (state.game_running != 0 && state.can_launch != 0)
        return { "Game Running", StatusBody::FullBar, "Game data installed \xE2\x80\x94 game running" };
    if (state.game_running != 0)
        return { "Game Running", StatusBody::Text, "Close the running game before starting another session." };
    if (state.setup_failed != 0)
        return { "Preparation Failed", StatusBody::Text,
            "Preparation failed. See the setup log and retry from Play or Options." };
    if (state.can_launch != 0)
        return { "Ready to Play", StatusBody::FullBar, "Game data installed. Select Play to continue." };
    return { "Preparing Your Game", StatusBody::Text,
        "Select Play to prepare the game from your matching Ganwell QV ROM." };
}

int32_t launcher_progress_fill(int32_t inner, int32_t percent)
{
    percent = std::clamp(percent, 0, 100);
    // Kept: the product inner x percent is compared with 600, so the proportional width stands wherever it is 6 units
    // or more, and 1 % of the home page's inner width 882 draws 8 units, not 6; a 6-unit bar there would need the
    // width itself compared with 600, which would hold every bar narrower than 600 units at 6.
    if (inner * percent >= 600)
        return inner * percent / 100;
    return percent > 0 ? 6 : 0;
}

bool launcher_wheel_to_changelog(int32_t page, bool changelog_focused, int32_t scale, int32_t x, int32_t y)
{
    const LauncherControl* changelog = launcher_control(kChangelogControl);
    if (page != kPageChangelog || changelog_focused || changelog == nullptr)
        return false;
    const PixelRect r = launcher_control_pixels(scale, *changelog);
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

std::string launcher_changelog_text()
{
    // A short summary of this release, not a line-by-line history of changes: the project keeps no such history.
    const char* const lines[] = {
        "V2.74",
        "- The launcher keeps display, save, gameplay and input options in launcher.ini.",
        "- Input bindings: a key and a controller input for each action; conflicts swap.",
        "- Screen layout: drag, resize and presets for the two screens.",
        "- ROM setup runs the carried setup tool and follows its progress.",
        "",
        "Earlier versions",
        "- First releases of the native port.",
    };
    std::string text;
    for (const char* line : lines) {
        if (!text.empty())
            text += "\r\n";
        text += line;
    }
    return text;
}
