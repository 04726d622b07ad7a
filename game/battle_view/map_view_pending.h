// The two guarded copies into a front's view store that the flat map view owns, declared here until the flat view
// lands (replaced when the flat tile map view lands).
#pragma once

#include <cstdint>

// Copies len bytes into the current front's unit graphics area; a destination outside it (or a copy running past
// its end) faults "unregistered unit graphics destination" and copies nothing.
void Mem_CopyAuto(const void* src, void* dst, uint32_t len);
// Copies len bytes into the current front's background palette at a byte offset; offset above 512 or offset + len
// above 512 faults "invalid map BG view_palette range" and copies nothing.
void Palette_Load(const void* src, uint32_t offset, uint32_t len);
