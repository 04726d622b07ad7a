// What the worker prints during a run. Standard output and standard error go into kest-setup.log, which the
// launcher reads while the worker writes it, so every line is flushed at once.
#pragma once

#include <string>

namespace setup {

// The 18 bytes that begin every progress line, the blank included.
inline constexpr const char* kProgressPrefix = "@@KEST_PROGRESS@@ ";

// Prints one plain line on standard output and flushes it.
void say(const std::string& line);
// Writes the progress line "@@KEST_PROGRESS@@ <percent> <message>" ending in CR LF on standard output and flushes
// it. `percent` is 0..100 and `message` 1..119 bytes (else std::invalid_argument).
void emit_progress(int percent, const std::string& message);

} // namespace setup
