// The load chain: the one entry that makes all shared prepared data ready.
//
// port_native_presentation_load loads presentation.bin, binds the unit and terrain records and loads survival.bin
// (native_presentation.h), then runs the other prepared-data loaders in a fixed order: commander rules, battle art
// (with the corner panel's art), cpu.bin, day.bin and the effect files. After a complete success further calls
// answer 1 at once.
#pragma once

// Loads the whole prepared-data chain; 1 on success (at once after an earlier success), else 0 after one or more
// "Native data: " lines on standard error and in the log. A damaged presentation.bin touches no table; a later failure
// leaves the tables filled but the loaded flag clear, and the next call starts again from the beginning.
[[nodiscard]] int port_native_presentation_load();

// Clears the loaded flag (the module's reset; the loaders the chain runs reset their own tables).
void port_load_chain_reset();
