// The kit's drawable CO panel art (power_art.h) written into a presentation.bin writer instead of the loaded
// tables, for whole data folders that the game program runs on: the field HUD then draws small, plain panels.
#pragma once

#include "tools/fixture_kit/presentation_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace kit {

// A presentation record and the table of this process that holds it.
struct PresentationTable {
    const char* name;
    const uint8_t* bytes;
    size_t size;
};

// Copies each table into its record of `writer` (as much as the record holds).
template <size_t N> void put_presentation_tables(PresentationWriter& writer, const PresentationTable (&tables)[N])
{
    for (const PresentationTable& table : tables) {
        Bytes& record = writer.record(table.name);
        std::copy(table.bytes, table.bytes + std::min(record.size(), table.size), record.begin());
    }
}

// Binds the art into this process's tables (PowerArt::bind) and copies every table it wrote into `writer`.
void put_power_art(PresentationWriter& writer);

} // namespace kit
