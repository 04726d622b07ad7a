// Drawing of the result panels of a decided match (their content comes from the rules' MatchPanel_Build), or of
// the front end's result screen while it is shown instead.
#pragma once

#include <cstdint>

// The lower and the upper result panel of a decided match (or the front end's result screen).
void port_match_draw(uint32_t* screen);
void port_match_draw_upper(uint32_t* screen);
