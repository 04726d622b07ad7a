/*
 * Draws the launcher's window content onto a LauncherCanvas from a paint model that it only reads.
 * launcher_paint lays down the background, then draws Home at the canvas origin or another page
 * through a PagePen shifted past the sidebar. Buttons are not part of that pass:
 * launcher_paint_button draws one button at a time from its box, control and look. The artwork
 * functions at the end check an image's signature and size and fit it into a box. Later drawing
 * covers earlier drawing, so the order of calls matters throughout.
 */
#include "launcher/launcher_paint.h"

#include "launcher/launcher_editors.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr PaintColor kBright = paint_rgb(0xF5F8FF);
constexpr PaintColor kMuted = paint_rgb(0xBECFE5);
constexpr PaintColor kSurface = paint_rgb(0x18253A);
constexpr PaintColor kBorder = paint_rgb(0x516991);
constexpr PaintColor kPageSurface = paint_rgb(0x274169);
constexpr PaintColor kAccent = paint_rgb(0x3091F1);
constexpr PaintColor kAccentHover = paint_rgb(0x45A0FF);
constexpr PaintColor kAccentPressed = paint_rgb(0x1C66C8);
constexpr PaintColor kGradientEnd = paint_rgb(0x1C5EC5);
constexpr PaintColor kSecondary = paint_rgb(0x2A374F);
constexpr PaintColor kSecondaryHover = paint_rgb(0x314665);
constexpr PaintColor kSecondaryPressed = paint_rgb(0x394B69);
constexpr PaintColor kDisabled = paint_rgb(0x263144);
constexpr PaintColor kReady = paint_rgb(0x45DA84);
constexpr PaintColor kNotReady = paint_rgb(0xFAC26F);
// Pages other than Home are drawn this far to the right.
constexpr int32_t kPageShift = 220;
// The card's corner diameter, and the button's.
constexpr int32_t kCardCorner = 12;
constexpr int32_t kButtonCorner = 8;

// Draws relative to a page origin.
struct PagePen {
    // Held by reference, so a pen must not outlive its canvas.
    LauncherCanvas& canvas;
    int32_t dx;

    // Only the start point is shifted. The box runs on to the canvas's right and bottom edges, so
    // short captions need no measured width.
    void at(const std::string& text, int32_t x, int32_t y, PaintFont font, PaintColor color) const
    {
        canvas.text(text, { dx + x, y, kCanvasWidth, kCanvasHeight }, font, color, 0);
    }
    // Shifts both sides, keeping the box's width, which wrapping, right alignment and the ellipsis
    // depend on. Only x is shifted; y is the same on each page.
    void in(const std::string& text, const PaintBox& box, PaintFont font, PaintColor color, uint32_t flags) const
    {
        canvas.text(text, { dx + box.left, box.top, dx + box.right, box.bottom }, font, color, flags);
    }
    void card(const PaintBox& box) const
    {
        canvas.round_rect({ dx + box.left, box.top, dx + box.right, box.bottom }, kCardCorner, kSurface, kBorder);
    }
    void fill(const PaintBox& box, PaintColor color) const
    {
        canvas.fill({ dx + box.left, box.top, dx + box.right, box.bottom }, color);
    }
};

// Covers the whole canvas, so it has to run before any page content. The sidebar's gradient goes
// over the page's, and the dividing line over both.
void paint_background(LauncherCanvas& canvas)
{
    canvas.gradient({ 0, 0, kCanvasWidth, kCanvasHeight }, paint_rgb(0x28528E), paint_rgb(0x23365B));
    canvas.gradient({ 0, 0, 184, kCanvasHeight }, kSurface, paint_rgb(0x1D2D46));
    canvas.line(183, 0, 183, kCanvasHeight, kBorder);
    canvas.line(18, 670, 166, 670, kBorder);
    canvas.text(kLauncherProduct, { 18, 682, 168, 721 }, PaintFont::Small, kMuted, kTextWrap);
    canvas.text(kLauncherVersion, { 18, 724, kCanvasWidth, kCanvasHeight }, PaintFont::Small, kMuted, 0);
}

void paint_progress(LauncherCanvas& canvas, int32_t percent, const std::string& phase)
{
    // Keeps the bar inside its frame and the text within its buffer: the longest, "100%", takes 5
    // of the 8 bytes with its NUL.
    percent = std::clamp(percent, 0, 100);
    canvas.round_rect({ 214, 679, 1100, 697 }, 10, paint_rgb(0x141C24), paint_rgb(0x40535E));
    const PaintBox inner { 216, 681, 1098, 695 };
    canvas.fill(inner, paint_rgb(0x111920));
    // The inner bar is 1098 - 216 = 882 units wide; at a width of zero no fill is drawn.
    int32_t width = launcher_progress_fill(inner.right - inner.left, percent);
    if (width > 0)
        canvas.fill({ inner.left, inner.top, inner.left + width, inner.bottom }, kAccent);
    char text[8];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
    canvas.text(text, { 1112, 677, kCanvasWidth, kCanvasHeight }, PaintFont::Small, kBright, 0);
    if (!phase.empty())
        canvas.text(phase, { 214, 654, 1150, 676 }, PaintFont::Small, kMuted, kTextSingleLine | kTextEllipsis);
}

void paint_home(LauncherCanvas& canvas, const LauncherPaintModel& model)
{
    // The banner starts at 184, right of the sidebar. The clip keeps the slanted lines, some of
    // which start further left, from drawing over the sidebar.
    const PaintBox banner { 184, 0, kCanvasWidth, 218 };
    canvas.clip(&banner);
    canvas.gradient(banner, paint_rgb(0x225FAB), paint_rgb(0x183059));
    // Each line runs 240 units to the right on its way down. The first goes from x = -56 to 184,
    // just reaching the banner's lower left corner, so the pattern has no gap there.
    for (int32_t x = -56; x <= 1420; x += 36)
        canvas.line(x, 0, x + 240, 218, paint_rgb(0x2D5588));
    for (int32_t y = 0; y <= 216; y += 36)
        canvas.line(184, y, kCanvasWidth, y, paint_rgb(0x2D5588));
    // When the canvas reports that it drew no artwork, the product name takes its place, split at
    // its first blank into a large and a smaller line. A name without a blank is drawn whole on
    // the first line, since substr then takes everything.
    if (!canvas.artwork({ 204, 10, 204 + 559, 10 + 198 })) {
        const std::string name = kLauncherProduct;
        size_t blank = name.find(' ');
        canvas.text(
            name.substr(0, blank), { 212, 14, 763, 109 }, PaintFont::Title, kBright, kTextSingleLine | kTextMiddle);
        if (blank != std::string::npos)
            canvas.text(name.substr(blank + 1), { 212, 109, kCanvasWidth, kCanvasHeight }, PaintFont::Heading,
                paint_rgb(0xFFD3B2), 0);
    }
    // The clip has to be lifted here, or the cards below, which start at y = 218, would be cut
    // away.
    canvas.clip(nullptr);

    PagePen pen { canvas, 0 };
    pen.card({ 196, 218, 824, 574 });
    pen.at("\xE2\x9A\xA1  Quick Actions", 214, 233, PaintFont::Regular, kBright);
    pen.card({ 836, 218, 1184, 341 });
    pen.at("Game Information", 852, 230, PaintFont::Regular, kBright);
    const char* rows[] = { "Version:", "Build Date:", "Game Data:" };
    // Rows are 23 units apart, at 263, 286 and 309; the right-aligned values below use the same
    // tops and must move with them.
    for (int32_t i = 0; i < 3; ++i)
        pen.at(rows[i], 852, 263 + 23 * i, PaintFont::Small, kMuted);
    pen.in(kLauncherVersion, { 852, 263, 1168, 286 }, PaintFont::Small, kMuted, kTextSingleLine | kTextRight);
    pen.in(model.build_date, { 852, 286, 1168, 309 }, PaintFont::Small, kMuted, kTextSingleLine | kTextRight);
    if (model.state.can_launch != 0)
        pen.in("\xE2\x97\x8F Ready", { 852, 309, 1168, 332 }, PaintFont::Small, kReady, kTextSingleLine | kTextRight);
    else
        pen.in("Not prepared", { 852, 309, 1168, 332 }, PaintFont::Small, kNotReady, kTextSingleLine | kTextRight);
    pen.card({ 836, 353, 1184, 574 });
    pen.at("Update Status", 852, 365, PaintFont::Regular, kBright);
    pen.in(model.update_status, { 852, 400, 1168, 558 }, PaintFont::Small, kMuted, kTextWrap);

    pen.card({ 196, 588, 1184, 730 });
    // launcher_status_panel chooses the title, text and kind of body; only the Progress kind uses
    // the model's percentage, while FullBar always shows 100.
    StatusPanel panel = launcher_status_panel(model.state, model.update_status, model.setup_phase);
    pen.at(panel.title, 214, 601, PaintFont::Regular, kBright);
    switch (panel.body) {
    case StatusBody::Progress: paint_progress(canvas, model.setup_percent, panel.text); break;
    case StatusBody::FullBar: paint_progress(canvas, 100, panel.text); break;
    case StatusBody::Text: pen.in(panel.text, { 214, 636, 1168, 705 }, PaintFont::Regular, kMuted, kTextWrap); break;
    }
}

void paint_options(const PagePen& pen, const LauncherPaintModel& model)
{
    pen.at("Manage display, saves, installation and gameplay options.", 34, 102, PaintFont::Small, kMuted);
    // The arrays run in parallel: index i describes one card in each of them, so a new card needs
    // an entry in all five and a higher loop limit.
    const int32_t tops[] = { 142, 267, 392, 517 };
    const int32_t bottoms[] = { 255, 380, 505, 592 };
    const char* titles[] = { "Display", "Save data", "Installation & updates", "Gameplay rules" };
    const int32_t title_y[] = { 159, 284, 409, 530 };
    const char* lines[] = { "Single screen: swap displays with your configured key.",
        "Choose your save format or import existing QV progress.",
        "Prepare ROM assets or check for a new GitHub release.", "ZUTL-style free transport loading and unloading." };
    const int32_t line_y[] = { 190, 315, 440, 558 };
    for (int32_t i = 0; i < 4; ++i) {
        pen.card({ 32, tops[i], 868, bottoms[i] });
        pen.at(titles[i], 52, title_y[i], PaintFont::Regular, kBright);
        pen.at(lines[i], 52, line_y[i], PaintFont::Small, kMuted);
    }
    // Sits inside the third card (392 to 505), below that card's own line at 440, and is limited
    // to one line so that it cannot run out of the card.
    pen.in(model.update_status, { 52, 470, 495, 493 }, PaintFont::Small, kMuted, kTextSingleLine | kTextEllipsis);
    pen.at("Settings apply to the next game launch when you select Save changes.", 32, 662, PaintFont::Small, kMuted);
}

// The outer fill shows as a frame 2 units wide around the inner one, and its colour marks the
// selected screen. Box and handle come from the layout editor's functions, so the drawing follows
// the geometry defined there.
void paint_screen(const PagePen& pen, const ScreenRect& rect, int32_t index, bool selected)
{
    const PageBox box = launcher_layout_preview(rect);
    pen.fill({ box.left, box.top, box.right, box.bottom }, selected ? kAccent : paint_rgb(0x55708E));
    pen.fill({ box.left + 2, box.top + 2, box.right - 2, box.bottom - 2 },
        index == 0 ? paint_rgb(0x243850) : paint_rgb(0x1A4341));
    pen.at(index == 0 ? "TOP" : "BOTTOM", box.left + 7, box.top + 6, PaintFont::Small, kBright);
    // The size is left out of small boxes, where it would run into the name. At a height of 45 it
    // starts at top + 21, under the name at top + 6.
    if (box.right - box.left > 83 && box.bottom - box.top > 44) {
        char size[32];
        std::snprintf(size, sizeof size, "%d \xC3\x97 %d", static_cast<int>(rect.w), static_cast<int>(rect.h));
        pen.at(size, box.left + 7, box.bottom - 24, PaintFont::Small, kMuted);
    }
    if (selected) {
        const PageBox handle = launcher_layout_handle(rect);
        pen.fill({ handle.left, handle.top, handle.right, handle.bottom }, kAccent);
    }
}

// The lower screen is painted second and so lies on top where the two overlap. This matches the
// order in which a press looks for a screen to move: lower first, then upper.
void paint_layout(const PagePen& pen, const LauncherPaintModel& model)
{
    pen.at("Drag a screen to move it; drag its corner to resize. Original 4:3 ratio is preserved.", 34, 103,
        PaintFont::Small, kMuted);
    // Fills one unit more on each side than the 576 by 432 area painted over it, which leaves a
    // thin border.
    pen.fill({ 31, 141, 609, 575 }, kBorder);
    pen.fill({ 32, 142, 608, 574 }, paint_rgb(0x0C1218));
    // Grid dots of one unit, 16 apart: 35 columns from 48 to 592 and 26 rows from 158 to 558,
    // keeping 16 units clear of the area's edges.
    for (int32_t x = 48; x <= 592; x += 16)
        for (int32_t y = 158; y <= 558; y += 16)
            pen.fill({ x, y, x + 1, y + 1 }, paint_rgb(0x32434D));
    paint_screen(pen, model.edited.layout.upper, 0, model.selected == 0);
    paint_screen(pen, model.edited.layout.lower, 1, model.selected == 1);
    pen.at("Layout presets", 636, 143, PaintFont::Regular, kBright);
    const char* notes[] = { "Keyboard shortcuts", "1 / 2    Select screen", "Arrows    Move",
        "Shift + arrows    Resize", "Changes are kept in Options", "until you select Save changes." };
    const int32_t note_y[] = { 330, 358, 384, 410, 460, 482 };
    for (int32_t i = 0; i < 6; ++i)
        pen.at(notes[i], 636, note_y[i], PaintFont::Small, kMuted);
}

// Draws the headings, action names and controller status; the bound keys and inputs themselves are
// not drawn here.
void paint_bindings(const PagePen& pen, const LauncherPaintModel& model)
{
    pen.at("Select a binding, then press a key or controller input. Escape cancels capture.", 34, 102, PaintFont::Small,
        kMuted);
    pen.card({ 32, 136, 868, 600 });
    pen.at("QV control", 52, 143, PaintFont::Regular, kBright);
    pen.at("Keyboard", 252, 143, PaintFont::Regular, kBright);
    pen.at("Controller", 544, 143, PaintFont::Regular, kBright);
    // Rows are 32 units apart, so action 12 is at 180 + 384 = 564, still inside the card that ends
    // at 600. More actions would need a taller card.
    for (int32_t k = 0; k < kBindingCount; ++k)
        pen.at(launcher_action_name(k), 52, 180 + 32 * k, PaintFont::Regular, kBright);
    pen.in(model.controller_status, { 32, 672, 868, 694 }, PaintFont::Small, kMuted, kTextSingleLine | kTextEllipsis);
    pen.at("Conflicts swap assignments. Save changes in Options to apply on next launch.", 32, 704, PaintFont::Small,
        kMuted);
}

void paint_about(const PagePen& pen)
{
    pen.card({ 32, 142, 868, 483 });
    pen.at(kLauncherProduct, 52, 164, PaintFont::Title, kBright);
    pen.at(kLauncherVersion, 52, 213, PaintFont::Regular, kMuted);
    pen.in("Korvath is a native PC edition of a turn-based tactics game first made for a dual-screen handheld. "
           "Bring a matching ROM image of the handheld game that you own: the launcher prepares the game data from "
           "it on this computer, and nothing of the handheld game is shipped with the program. This project is not "
           "affiliated with or endorsed by the makers of the handheld game.",
        { 52, 260, 840, 410 }, PaintFont::Regular, kMuted, kTextWrap);
}

} // namespace

// The icons are written as UTF-8 bytes, independent of the source file's encoding. nullptr tells
// launcher_paint_button to reserve no room for an icon.
const char* launcher_button_icon(int32_t id)
{
    switch (id) {
    case 100:
    case 116: return "\xE2\x96\xB6";
    case 101:
    case 117: return "\xE2\x9A\x99";
    case 119: return "\xE2\x96\xA4";
    case 120: return "\xE2\x86\xBB";
    case 121: return "\xE2\x86\x97";
    case 115: return "\xE2\x8C\x82";
    case 118: return "\xE2\x93\x98";
    case 124: return "\xE2\x8A\x9E";
    default: return nullptr;
    }
}

// Home returns early because it has its own banner in place of the small product line and heading
// that the other pages share. A page number without a case gets just that shared top.
void launcher_paint(LauncherCanvas& canvas, const LauncherPaintModel& model)
{
    paint_background(canvas);
    const int32_t page = model.state.page;
    if (page == kPageHome) {
        paint_home(canvas, model);
        return;
    }
    const PagePen pen { canvas, kPageShift };
    pen.at("KORVATH", 34, 29, PaintFont::Small, kMuted);
    pen.at(launcher_page_title(page), 32, 55, PaintFont::Heading, kBright);
    switch (page) {
    case kPageOptions: paint_options(pen, model); break;
    case kPageLayout: paint_layout(pen, model); break;
    case kPageAbout: paint_about(pen); break;
    case kPageChangelog:
        pen.at("Full release history \xE2\x80\x94 scroll with the mouse wheel or Page Up / Page Down.", 34, 102,
            PaintFont::Small, kMuted);
        pen.card({ 32, 142, 868, 676 });
        pen.at("Ctrl+Home / Ctrl+End: first / last entry", 32, 705, PaintFont::Small, kMuted);
        break;
    case kPageMods:
        pen.card({ 32, 142, 868, 268 });
        pen.at("Mod support", 52, 164, PaintFont::Title, kBright);
        pen.in(
            "This feature is currently in development.", { 52, 211, 840, 248 }, PaintFont::Regular, kMuted, kTextWrap);
        break;
    case kPageBindings: paint_bindings(pen, model); break;
    default: break;
    }
}

// Margins are 8 units at the sides and 3 above and below. A box of 0, 0, 100, 40 gives 8, 3, 92,
// 37.
PaintBox launcher_button_inner(const PaintBox& box)
{
    return { box.left + 8, box.top + 3, box.right - 8, box.bottom - 3 };
}

// Goes 4 units further in than the inner box, so the same 0, 0, 100, 40 gives 12, 7, 88, 33. It
// follows any change to the inner margins.
PaintBox launcher_button_focus(const PaintBox& box)
{
    const PaintBox inner = launcher_button_inner(box);
    return { inner.left + 4, inner.top + 4, inner.right - 4, inner.bottom - 4 };
}

// Picks colours by state, then draws from back to front: backing, body, gradient, icon, caption.
// Disabled is tested first and so overrides primary, active, hovered and pressed; pressed in turn
// overrides hovered.
void launcher_paint_button(
    LauncherCanvas& canvas, const PaintBox& box, const LauncherControl& control, const ButtonLook& look, int32_t scale)
{
    const bool sidebar = control.kind == kSidebarItem;
    // The corners outside the rounded body stay visible, so they take the colour of what lies
    // behind the button: the sidebar, a card or the page.
    canvas.fill(box, sidebar || control.card != 0 ? kSurface : kPageSurface);
    PaintColor body = kSecondary;
    PaintColor border = kBorder;
    bool gradient = false;
    if (!look.enabled) {
        body = kDisabled;
        border = sidebar ? kDisabled : kBorder;
    } else if (control.kind == kPrimaryButton || (sidebar && look.active)) {
        body = look.pressed ? kAccentPressed : look.hovered ? kAccentHover : kAccent;
        border = body;
        // A pressed button stays flat. Otherwise the gradient starts from the body colour, so
        // hovering still shows.
        gradient = !look.pressed;
    } else if (sidebar) {
        body = look.pressed ? kSecondaryPressed : look.hovered ? kSecondaryHover : kSurface;
        // With the border in the body's colour, an idle sidebar item blends into the sidebar until
        // it is hovered or pressed.
        border = body;
    } else {
        body = look.pressed ? kSecondaryPressed : look.hovered ? kSecondaryHover : kSecondary;
    }
    canvas.round_rect(box, kButtonCorner, body, border);
    // Drawn one unit inside the box, so the border from round_rect stays visible.
    if (gradient)
        canvas.round_gradient(
            { box.left + 1, box.top + 1, box.right - 1, box.bottom - 1 }, kButtonCorner, body, kGradientEnd);
    // The icon box and the caption are measured from the left edge of the button shrunk by its margins.
    PaintBox inner = launcher_button_inner(box);
    const PaintColor text_color = look.enabled ? kBright : kMuted;
    // With an icon, the caption's left edge moves right to make room: 43 units before scaling in
    // the sidebar, where the icon box takes 36, and 46 on other buttons. Without one, the caption
    // has the whole inner box.
    if (const char* icon = launcher_button_icon(control.id)) {
        const int32_t icon_left = inner.left + (sidebar ? 0 : launcher_scaled(scale, 10));
        const PaintBox icon_box { icon_left, inner.top, icon_left + launcher_scaled(scale, sidebar ? 36 : 42),
            inner.bottom };
        canvas.text(icon, icon_box, PaintFont::Icon, text_color, kTextSingleLine | kTextCenter | kTextMiddle);
        inner.left += launcher_scaled(scale, sidebar ? 43 : 46);
    }
    // Limits the caption to 320 bytes, enough for 80 characters of up to four bytes each; a
    // shorter caption is kept whole.
    std::string caption = look.caption.substr(0, 80 * 4);
    // Sidebar captions stay left-aligned, so they line up under each other; captions of other
    // buttons are centred.
    uint32_t flags = kTextSingleLine | kTextMiddle | kTextEllipsis | (sidebar ? 0u : kTextCenter);
    canvas.text(caption, inner, control.id == 100 ? PaintFont::Play : PaintFont::Button, text_color, flags);
}

// The null and size tests come first, so the comparison reads eight bytes only when they are
// there. It checks the PNG signature and nothing after it.
bool launcher_artwork_signature(const uint8_t* data, size_t size)
{
    static const uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    return data != nullptr && size >= 8 && std::equal(kPngSignature, kPngSignature + 8, data);
}

// Limits both the sides and the area, because sides alone would allow 8192 x 8192 = 67,108,864
// pixels. 5000 x 4000 is just accepted, 5000 x 4001 is not.
bool launcher_artwork_size_ok(uint32_t width, uint32_t height)
{
    return width >= 1 && width <= 8192 && height >= 1 && height <= 8192
        && static_cast<uint64_t>(width) * height <= 20000000u;
}

// Finds the largest size with the image's proportions that fits the box, and centres it. An image
// of 1000 x 500 in the box 204, 10, 763, 208 becomes 396 x 198, placed at 285, 10, 681, 208.
PaintBox launcher_artwork_fit(int32_t width, int32_t height, const PaintBox& box)
{
    const int64_t box_w = box.right - box.left;
    const int64_t box_h = box.bottom - box.top;
    // Keeps the divisions below from dividing by zero; the answer is an empty box at the top left
    // corner.
    if (width <= 0 || height <= 0 || box_w <= 0 || box_h <= 0)
        return { box.left, box.top, box.left, box.top };
    int64_t w = box_w;
    int64_t h = box_h;
    // Compares the two proportions by cross-multiplying, which avoids fractions; the 64-bit box
    // sides make the products 64-bit too. A relatively wider image keeps the box's width: 1000 x
    // 200 in a 559 x 198 box becomes 559 x 111. The division rounds down, so a very thin image can
    // end up with a side of 0.
    if (width * box_h > height * box_w)
        h = height * box_w / width;
    else
        w = width * box_h / height;
    const auto left = static_cast<int32_t>(box.left + (box_w - w) / 2);
    const auto top = static_cast<int32_t>(box.top + (box_h - h) / 2);
    return { left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h) };
}
