// Run-time loading of shared libraries of the port's OS layer.
#pragma once

#include <string>

namespace platform {

// Opens a shared library by file name; nullptr on failure (see dynlib_error).
void* dynlib_open(const char* name);
// Looks up a symbol by name; nullptr when missing.
void* dynlib_symbol(void* library, const char* name);
// Closes a library opened by dynlib_open; nullptr is ignored.
void dynlib_close(void* library);
// The system's text for the last failure of dynlib_open or dynlib_symbol.
std::string dynlib_error();

} // namespace platform
