// The title screen: two scrolling picture layers per screen, the logo, the prompt, the legal notice strip and the
// entry animation (two white silhouettes of the logo converge on it, the screen flashes white); standing on the
// title darkens it before the attract loop restarts the boot sequence. Also the title-to-menu opening animation.
// Everything is recomputed every frame from the title-entry clock and the frame clock (front_state.h).
#pragma once

#include "game/front/front_assets.h"

#include <cstdint>

// The two-screen title on one screen (`upper` 1 the upper, 0 the lower); 0, or -1 when a layer cannot be drawn. The
// mix of a screen's two layers is held from frame to frame while their columns and the backdrop stay the same.
int title_draw(uint32_t* buffer, int upper);
// The lower screen of the one-screen window's title; 0 or -1.
int title_draw_single(uint32_t* buffer);
// A layer scrolled horizontally by s, repeating every `wrap` pixels whatever its map width; 0 or -1. The four title
// layers are rendered once over their wrap width and copied from then on, until title_forget_layers (after the
// title art is loaded again).
int title_bg_draw(const TiledBackground& layer, uint32_t s, uint32_t wrap, uint32_t* buffer);
// The logo with its top at row y0, or its entry silhouettes while the title entry runs.
void title_entry_logo_at(uint32_t* buffer, int32_t y0);
// The prompt layer from row y; 0 or -1.
int title_prompt_draw(uint32_t* buffer, int32_t y);
// Forgets the title layers' rendered strips.
void title_forget_layers();
// The white entry flash and the idle darkening over the whole buffer.
void title_entry_white(uint32_t* buffer);
void title_idle_black(uint32_t* buffer);
// One step of the opening animation drawn into the lower screen (after the menu's wallpaper); 0, or -1 when a quad
// of the picture failed.
int title_opening_draw(uint32_t* buffer);
