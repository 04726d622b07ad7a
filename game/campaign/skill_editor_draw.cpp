// The skill editor's two screens, drawn over the front end's wall layers with the editor's own frame and skill art.
#include "game/campaign/campaign_art.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/skill_editor.h"
#include "game/rules/co_select.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/tiled_bg.h"

#include <array>
#include <cstring>
#include <string>

namespace {

struct ForceRankDrawState {
    // The work picture of the editor's frame layer.
    std::array<uint32_t, kScreenPixelCount> editorDrawLayer {};
};
ForceRankDrawState force_rank_draw;

constexpr uint32_t kEditorDrawIconBytes = 128;
constexpr uint32_t kEditorDrawIcons = 97;
constexpr uint8_t kEditorDrawFirstSkill = 32;
constexpr uint8_t kEditorDrawLastSkill = 127;
constexpr uint32_t kEditorDrawCycledColour = 12;
constexpr uint32_t kEditorDrawLastCo = 27;
// Icons of the factory icon bank: the rank label, the rank digits 0..9 and the rank-100 emblem.
constexpr int32_t kEditorDrawRankLabel = 139;
constexpr int32_t kEditorDrawRankDigits = 92;
constexpr int32_t kEditorDrawRankTop = 213;
// Places on the lower screen.
constexpr int32_t kEditorDrawSlotsX = 160;
constexpr int32_t kEditorDrawHeaderY = 8;
constexpr int32_t kEditorDrawGridTop = 56;
constexpr int32_t kEditorDrawColumnPitch = 24;
constexpr int32_t kEditorDrawRowPitch = 16;
constexpr int32_t kEditorDrawLabelY = 40;
constexpr int32_t kEditorDrawNoSkillX = 240;
constexpr int32_t kEditorDrawNoSkillY = 136;
constexpr int32_t kEditorDrawInfoY = 168;
constexpr int32_t kEditorDrawFailedY = 152;
constexpr uint32_t kEditorDrawFailedWidth = 210;
constexpr uint32_t kEditorDrawFailedColour = 0xFFA92032;
constexpr uint32_t kEditorDrawText = 0xFFF8F8F8;
constexpr uint32_t kEditorDrawDarkText = 0xFF101010;
constexpr uint32_t kEditorDrawCursor = 0xFFF8F8F8;
constexpr uint32_t kEditorDrawArrow = 0xFFF8F8F8;
constexpr uint32_t kEditorDrawBand = 0xFFE5EEEE;
// The description's wrap widths, its column and its line pitch.
constexpr int32_t kEditorDrawNarrow = 120;
constexpr int32_t kEditorDrawWide = 152;
constexpr int32_t kEditorDrawDescriptionX = 96;
constexpr int32_t kEditorDrawLinePitch = 8;
constexpr uint32_t kEditorDrawLines = 2;

// The upper screen's mode heading. Kept: the editor names no heading text of its own; it shows the heading of the
// CO choice (the campaign's and the War Room's CO pickers, which open it on a CO).
constexpr uint32_t kEditorDrawHeading = 0x7D000004;

const char* const kEditorDrawNoSkill = "No skill";
const char* const kEditorDrawSaveFailed = "Could not save skills";

// Icon `icon` (0 the empty frame) of the skill art, colour 12 replaced when `cycled` is not 0.
void editor_draw_icon_number(uint32_t* screen, uint32_t icon, int32_t x, int32_t y, uint32_t cycled)
{
    if (icon >= kEditorDrawIcons)
        return;
    uint32_t colours[16];
    campaign_art_palette(force_rank_skill_palette, colours);
    if (cycled != 0)
        colours[kEditorDrawCycledColour] = cycled;
    campaign_art_tiles(screen, force_rank_skill_icons + kEditorDrawIconBytes * icon, 16, 16, x, y, colours);
}

// A slot arrow: an 8-pixel triangle pointing left or right from the middle of the 32 x 32 tap area at (x, y).
void editor_draw_arrow(uint32_t* screen, int32_t x, int32_t y, bool right)
{
    for (int32_t column = 0; column < 8; ++column) {
        const int32_t half = right ? 7 - column : column;
        for (int32_t row = -half / 2; row <= half / 2; ++row)
            campaign_art_put(screen, x + 12 + column, y + 16 + row, kEditorDrawArrow);
    }
}

const uint8_t* editor_draw_skill_row(uint8_t skill)
{
    return Ov000_gForceRankTable + 12 * static_cast<uint32_t>(skill);
}

const char* editor_draw_skill_text(uint8_t skill, uint32_t field)
{
    const uint8_t* row = editor_draw_skill_row(skill);
    const uint32_t id = static_cast<uint32_t>(row[field]) | static_cast<uint32_t>(row[field + 1]) << 8
        | static_cast<uint32_t>(row[field + 2]) << 16 | static_cast<uint32_t>(row[field + 3]) << 24;
    const char* text = Text_Get(id);
    return text != nullptr ? text : "";
}

// The text cut into lines no wider than `width` pixels: a line breaks at its last space when the next word would
// pass the width (a word wider than the width breaks where it must), and at every carriage return.
std::array<std::string, kEditorDrawLines> editor_draw_wrap(const char* text, int32_t width)
{
    std::array<std::string, kEditorDrawLines> lines;
    uint32_t line = 0;
    std::string current;
    auto fits
        = [&](const std::string& candidate) { return campaign_hooks().Text_GetPrintWidth(candidate.c_str()) <= width; };
    for (const char* p = text; *p != 0 && line < kEditorDrawLines; ++p) {
        if (*p == '\r') {
            lines[line++] = current;
            current.clear();
            continue;
        }
        if (static_cast<uint8_t>(*p) < 0x20)
            continue;
        std::string candidate = current + *p;
        if (fits(candidate) || current.empty()) {
            current = candidate;
            continue;
        }
        const size_t space = current.rfind(' ');
        if (space != std::string::npos && space != 0 && *p != ' ') {
            lines[line++] = current.substr(0, space);
            current = current.substr(space + 1) + *p;
        } else {
            lines[line++] = current;
            current = *p == ' ' ? std::string() : std::string(1, *p);
        }
    }
    if (line < kEditorDrawLines)
        lines[line] = current;
    return lines;
}

// The rank label and the rank: two digits at x and x + 8 (a rank below 10 with a leading 0), or the emblem for rank
// 100.
void editor_draw_rank(uint32_t* screen, int32_t rank, int32_t label_x, int32_t x, int32_t y)
{
    CampaignHooks& hooks = campaign_hooks();
    hooks.port_front_icon(screen, kEditorDrawRankLabel, label_x, y);
    if (rank >= 100) {
        hooks.port_front_icon(screen, kEditorDrawRankTop, x, y);
        return;
    }
    hooks.port_front_icon(screen, kEditorDrawRankDigits + rank / 10, x, y);
    hooks.port_front_icon(screen, kEditorDrawRankDigits + rank % 10, x + 8, y);
}

// The wall layers at the clock since the opening.
int editor_draw_background(uint32_t* screen, int upper)
{
    const ForceRankEditorState& e = force_rank_editor();
    const uint32_t clock = campaign_hooks().port_front_frame() - e.origin;
    return campaign_hooks().wallpaper_at(screen, upper, clock);
}

int editor_draw_lower(uint32_t* screen)
{
    const ForceRankEditorState& e = force_rank_editor();
    const ForceRank& s = e.state;
    if (editor_draw_background(screen, 0) != 0)
        return -1;
    if (port_text_bg(force_rank_tiles, sizeof(force_rank_tiles), force_rank_map, sizeof(force_rank_map),
            force_rank_palette, sizeof(force_rank_palette), 4, 32, 32, 0, 0, force_rank_draw.editorDrawLayer.data())
        != 0)
        return -1;
    for (uint32_t i = 0; i < kScreenPixelCount; ++i)
        if (force_rank_draw.editorDrawLayer[i] != 0)
            screen[i] = force_rank_draw.editorDrawLayer[i];

    campaign_art_face(screen, s.co, 16, kEditorDrawHeaderY, false);
    editor_draw_rank(screen, s.rank, 81, 113, kEditorDrawHeaderY);

    const uint32_t slots
        = port_campaign_skill_slots(s.rank) > 0 ? static_cast<uint32_t>(port_campaign_skill_slots(s.rank)) : 0;
    const uint32_t frame = campaign_hooks().port_front_frame();
    for (uint32_t slot = 0; slot < slots && slot < 4; ++slot) {
        const int32_t x = kEditorDrawSlotsX + 16 * static_cast<int32_t>(slot);
        const uint32_t cycled
            = slot == s.slot && e.cycle_ready != 0 ? campaign_art_colour(e.cycle_colors[(frame / 4) % 16]) : 0;
        editor_draw_icon_number(screen, 0, x, kEditorDrawHeaderY, cycled);
        force_rank_icon(screen, s.equipped[slot], x, kEditorDrawHeaderY);
    }
    if (slots > 1) {
        editor_draw_arrow(screen, 128, 0, false);
        editor_draw_arrow(screen, 224, 0, true);
    }

    for (uint32_t column = 1; column < kSkillColumns; ++column) {
        const uint32_t count = s.columns.count[column];
        if (column == kSkillColumns - 1) {
            editor_draw_icon_number(screen, 0, kEditorDrawNoSkillX, kEditorDrawNoSkillY, 0);
            continue;
        }
        const int32_t x = kEditorDrawColumnPitch * static_cast<int32_t>(column - 1);
        if (count != 0)
            campaign_hooks().port_front_icon(screen,
                column < 10 ? kEditorDrawRankDigits + static_cast<int32_t>(column) : kEditorDrawRankTop, x + 4,
                kEditorDrawLabelY);
        for (uint32_t row = 0; row < count; ++row)
            force_rank_icon(screen, s.columns.ids[column][row], x,
                kEditorDrawGridTop + kEditorDrawRowPitch * static_cast<int32_t>(row));
    }
    const bool no_skill = s.column == kSkillColumns - 1;
    const int32_t cursor_x
        = no_skill ? kEditorDrawNoSkillX : kEditorDrawColumnPitch * static_cast<int32_t>(s.column - 1);
    const int32_t cursor_y
        = no_skill ? kEditorDrawNoSkillY : kEditorDrawGridTop + kEditorDrawRowPitch * static_cast<int32_t>(s.row);
    campaign_art_frame(screen, cursor_x - 1, cursor_y - 1, 18, 18, kEditorDrawCursor);

    force_rank_row(screen, force_rank_highlighted(), kEditorDrawInfoY, 0);
    if (e.save_failed != 0) {
        std::string shown;
        for (const char* p = kEditorDrawSaveFailed; *p != 0; ++p) {
            const std::string candidate = shown + *p;
            if (campaign_hooks().Text_GetPrintWidth(candidate.c_str()) > static_cast<int32_t>(kEditorDrawFailedWidth))
                break;
            shown = candidate;
        }
        campaign_hooks().port_ui_text(screen, 8, kEditorDrawFailedY, shown.c_str(), kEditorDrawFailedColour);
    }
    campaign_hooks().menu_back_button_draw(screen);
    return 0;
}

int editor_draw_upper(uint32_t* screen)
{
    const ForceRank& s = force_rank_editor().state;
    if (editor_draw_background(screen, 1) != 0)
        return -1;
    CampaignHooks& hooks = campaign_hooks();
    hooks.mode_heading(screen, kEditorDrawHeading);
    // The body portrait service draws at row 128 and takes only an x, as on every screen that shows a body portrait;
    // the editor's place 72 is read as that x (the service has no row to give it).
    if (s.co != 0 && s.co <= kEditorDrawLastCo)
        hooks.extra_co_portrait_at_flip(
            screen, s.co, Co_GetSavedPictureVariant(s.co), Co_GetSavedPaletteVariant(s.co), 72, 0);
    hooks.selector_window(screen, 0, 112, 32, 10);
    // The bands first, so that a row's second line of description stays over the band below it.
    for (int32_t row = 136; row < 184; ++row)
        for (int32_t x = 8; x < kScreenWidth - 8; ++x)
            campaign_art_put(screen, x, row, kEditorDrawBand);
    for (uint32_t slot = 0; slot < 4; ++slot)
        force_rank_row(screen, s.equipped[slot], 120 + 16 * static_cast<int32_t>(slot), 1);
    return 0;
}

void port_force_rank_draw_reset()
{
    force_rank_draw.editorDrawLayer.fill(0);
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_force_rank_draw_reset)

void force_rank_icon(uint32_t* screen, uint8_t skill, int32_t x, int32_t y)
{
    if (skill < kEditorDrawFirstSkill || skill > kEditorDrawLastSkill)
        return;
    editor_draw_icon_number(screen, static_cast<uint32_t>(skill) - (kEditorDrawFirstSkill - 1), x, y, 0);
}

void force_rank_row(uint32_t* screen, uint8_t skill, int32_t y, int wide)
{
    CampaignHooks& hooks = campaign_hooks();
    const uint32_t colour = wide != 0 ? kEditorDrawDarkText : kEditorDrawText;
    if (skill == 0) {
        editor_draw_icon_number(screen, 0, 8, y, 0);
        hooks.port_ui_text(screen, 24, y, kEditorDrawNoSkill, colour);
        return;
    }
    force_rank_icon(screen, skill, 8, y);
    hooks.port_ui_text(screen, 24, y, editor_draw_skill_text(skill, 1), colour);
    const auto lines
        = editor_draw_wrap(editor_draw_skill_text(skill, 5), wide != 0 ? kEditorDrawWide : kEditorDrawNarrow);
    for (uint32_t line = 0; line < kEditorDrawLines; ++line)
        hooks.port_ui_text(screen, kEditorDrawDescriptionX, y + kEditorDrawLinePitch * static_cast<int32_t>(line),
            lines[line].c_str(), colour);
}

int force_rank_draw(uint32_t* screen, int upper)
{
    if (screen == nullptr)
        return -1;
    return upper != 0 ? editor_draw_upper(screen) : editor_draw_lower(screen);
}
