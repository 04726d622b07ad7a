// The launcher's painting on its 1200 x 760 logical canvas: the background, the sidebar, every page and the
// buttons, drawn through a small canvas interface. The window draws through the system's painter; tests draw
// through a pixel canvas of their own and compare the frames.
#pragma once

#include "launcher/launcher_controls.h"
#include "launcher/launcher_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct PaintColor {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};
constexpr PaintColor paint_rgb(uint32_t hex)
{
    return { static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex) };
}

// A box from (left, top) to (right, bottom), right and bottom exclusive.
struct PaintBox {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

enum class PaintFont : int32_t { Regular, Heading, Small, Title, Button, Play, Icon, Edit };

// How a text is placed in its box.
enum PaintTextFlag : uint32_t {
    kTextSingleLine = 1, // one line (else the text is drawn from the box's top-left, unclipped)
    kTextEllipsis = 2, // cut with an ellipsis to the box's width
    kTextWrap = 4, // word-wrapped in the box
    kTextRight = 8, // right-aligned
    kTextCenter = 16, // centred horizontally
    kTextMiddle = 32, // centred vertically (single line)
};

class LauncherCanvas {
public:
    virtual ~LauncherCanvas() = default;
    virtual void fill(const PaintBox& box, PaintColor color) = 0;
    // A vertical gradient from `top` at the box's top to `bottom` at its bottom.
    virtual void gradient(const PaintBox& box, PaintColor top, PaintColor bottom) = 0;
    // A rounded rectangle with a one-unit border.
    virtual void round_rect(const PaintBox& box, int32_t diameter, PaintColor body, PaintColor border) = 0;
    // A vertical gradient as `gradient` draws it, but only inside the rounded rectangle of `box` (the shape that
    // round_rect gives the same box and diameter); a solid `top` where gradients are unavailable.
    virtual void round_gradient(const PaintBox& box, int32_t diameter, PaintColor top, PaintColor bottom) = 0;
    // A one-unit line from (x0, y0) to (x1, y1), the end point excluded.
    virtual void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PaintColor color) = 0;
    virtual void text(const std::string& utf8, const PaintBox& box, PaintFont font, PaintColor color, uint32_t flags)
        = 0;
    // Limits drawing to a box (nullptr: no limit).
    virtual void clip(const PaintBox* box) = 0;
    // Draws the banner artwork fitted into the box; false when there is none.
    virtual bool artwork(const PaintBox& box) = 0;
};

// What the painting shows.
struct LauncherPaintModel {
    LauncherState state; // its page is the page painted
    LauncherOptions edited; // the edited copies (the layout preview)
    int32_t setup_percent;
    std::string setup_phase;
    std::string update_status;
    std::string build_date; // "Mmm dd yyyy"
    int32_t selected; // the layout page's selected screen
    std::string controller_status;
};

// The product name and version shown by the launcher.
inline constexpr const char* kLauncherProduct = "Korvath";
inline constexpr const char* kLauncherVersion = "V2.74";

// Paints the whole window (without its controls) in canvas units.
void launcher_paint(LauncherCanvas& canvas, const LauncherPaintModel& model);

// How a button is drawn.
struct ButtonLook {
    bool enabled;
    bool pressed;
    bool hovered;
    bool focused;
    bool active; // a sidebar item of the page shown
    std::string caption;
};
// A button's box shrunk by its margins (8 left and right, 3 at the top and the bottom): the box its icon and caption
// are measured in.
PaintBox launcher_button_inner(const PaintBox& box);
// The focus rectangle of a focused, enabled button: 4 pixels inside its shrunk box.
PaintBox launcher_button_focus(const PaintBox& box);
// Paints one button into `box` (pixels of the button, or canvas units at scale 100); `scale` sizes the icon box.
void launcher_paint_button(
    LauncherCanvas& canvas, const PaintBox& box, const LauncherControl& control, const ButtonLook& look, int32_t scale);
// The banner artwork (a PNG image the launcher carries): the tests its bytes and its size must pass before it is
// decoded and kept, and the box it is drawn in.
// True when the bytes are at least 8 long and begin with the PNG signature.
bool launcher_artwork_signature(const uint8_t* data, size_t size);
// True when the decoded size is 1..8192 in each direction and 20,000,000 pixels at most.
bool launcher_artwork_size_ok(uint32_t width, uint32_t height);
// The artwork fitted into `box`, its aspect ratio kept and centred on the side it does not fill.
PaintBox launcher_artwork_fit(int32_t width, int32_t height, const PaintBox& box);

// The icon of a button (UTF-8), or nullptr.
const char* launcher_button_icon(int32_t id);
