// Stand-in of the campaign's event (dialogue) window that the CO swap view opens for the incoming CO's quote, until
// the campaign screens are built (INTERIM.md): the window holds one page that nothing draws, and A reads it.
#pragma once

#include <cstdint>

// Stores nothing: the window has no position or army to show.
void port_front_event_context(int32_t position, int32_t army);
// Opens the window on its one page.
void port_front_event_text(uint32_t picture, uint32_t text_id);
// 1 when A is among the newly pressed keys while the window is open (the last page read), else 0.
int port_front_event_input(uint32_t keys);
// Closes the window.
void port_front_event_close();
// Draws nothing: 0.
int port_front_event_draw(uint32_t* pixels);
// Closes the window (start of each test).
void port_campaign_event_interim_reset();
