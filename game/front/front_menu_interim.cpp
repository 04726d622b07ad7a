/*
 * Lets the front end link and run with an empty main menu: building, keys and taps do nothing, and
 * the drawing functions pass the wallpaper's own result back, so a failed wallpaper still reaches
 * the caller.
 */
#include "game/front/front_menu_interim.h"

#include "game/front/front_assets.h"

void MainMenu_BuildPage0() { }

void bind_buttons() { }

void front_menu_stop_flip() { }

// Must answer 0, because the shell ignores the menu's keys while a flip is running.
int front_menu_flip_running()
{
    return 0;
}

void front_menu_keys() { }

void front_menu_click(int32_t /*x*/, int32_t /*y*/) { }

int front_menu_draw_background(uint32_t* pixels)
{
    return wallpaper(pixels, 0);
}

// Success without touching the pixels, so the wallpaper drawn behind the page stays as it is.
int MainMenu_DrawPage(uint32_t* /*pixels*/)
{
    return 0;
}

int front_menu_draw_top(uint32_t* pixels)
{
    return wallpaper(pixels, 1);
}

int32_t front_screen_input(uint32_t /*screen*/)
{
    return 0;
}

int32_t front_screen_click(uint32_t /*screen*/, int32_t /*x*/, int32_t /*y*/)
{
    return 0;
}

int front_screen_draw(uint32_t /*screen*/, uint32_t* pixels, int upper)
{
    return wallpaper(pixels, upper);
}
