// The front end's menu quad renderer: Gx_DrawTexturedQuadFormat renders one quad of the menu label texture into
// the render target of the current menu drawing, at (x, y) relative to the screen centre (column 128, row 96).
// Rows follow the opening animation's vertical scale and offset (intro_scale, intro_translate of the front end's
// state); while a main-menu page flip runs every texel is also squeezed toward row 90 (flips back and forward) or
// column 128 (sideways flips), and the flip's middle frame draws nothing. The render target and the menu art are
// handed over by port_front_quad_target.
#pragma once

#include <cstdint>

// The label texture's size, the one format drawn (4-bit texels) and the largest size code and palette offset.
inline constexpr uint32_t kMenuLabelBytes = 107264;
inline constexpr uint32_t kMenuQuadFormat4Bit = 3;
inline constexpr uint32_t kMenuQuadMaxSizeCode = 4;
inline constexpr uint32_t kMenuPaletteMaxOffset = 607;
inline constexpr uint32_t kMenuPaletteBytes = 32;

// Starts a menu render pass into `pixels` (256 x 192 0xAARRGGBB) with the label texture (4-bit texels, the even
// texel in the low nibble) and the palettes (little-endian BGR555 entries), and clears the failure flag. A null
// `pixels` ends the pass. The buffers must outlive the pass.
void port_front_quad_target(
    uint32_t* pixels, const uint8_t* texture, uint64_t texture_size, const uint8_t* colours, uint64_t colours_size);
// 1 when a quad was refused since the pass started, else 0.
int port_front_quad_failed();

// Draws one (8 << width code) x (8 << height code) quad whose texels start at `texture_offset` of the label
// texture, row-major with the quad's width as row length, in the 16 colours at byte `palette_offset` of the
// palettes; texel 0 is transparent, and the mirror flags read columns or rows from the far end. z is ignored.
// Answers 0 when drawn. Answers -1 and draws nothing for a format other than 4-bit texels, a size code above 4,
// a palette offset above 607 or not a multiple of 32, or texels or colours beyond the art handed over (the
// failure flag is then set); outside a render pass it faults "menu quad outside native render pass".
int Gx_DrawTexturedQuadFormat(int32_t x, int32_t y, int32_t z, uint32_t width_code, uint32_t height_code,
    uint32_t format, uint32_t texture_offset, uint32_t palette_offset, uint32_t mirror_x, uint32_t mirror_y);

// Ends any render pass (start of each test).
void port_menu_quad_reset();
