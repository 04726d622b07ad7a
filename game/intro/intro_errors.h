// The intro runtime's one error text: the first failure of the intro's logic and its hardware model is kept, later
// ones are dropped, and the runtime reports the frame as failed.
#pragma once

// Keeps `text` unless an error is kept already.
void intro_latch(const char* text);
// The kept text; empty when nothing failed.
const char* intro_error_text();
// Forgets the kept text (each start of the runtime).
void intro_error_clear();
