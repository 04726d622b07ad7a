/*
 * Holds the SDL layer's library state and decides which file name the library is loaded from.
 */
#include "game/port/sdl_api.h"

#include "game/port/sdl_window.h"
#include "platform/dynlib.h"

#include <string>

namespace {

#if defined(_WIN32)
// Beside the executable; the system looks there first.
constexpr const char* kSdlLibrary = "SDL2.dll";
#else
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
#endif

} // namespace

SdlLibraryState sdl_library;

const char* sdl_library_name()
{
    return sdl_library.library_override.empty() ? kSdlLibrary : sdl_library.library_override.c_str();
}

void port_sdl_library_override(const char* name)
{
    // Null and an empty string both bring back the platform's normal name at the next lookup.
    sdl_library.library_override = name != nullptr ? name : "";
}

void* sdl_symbol(void* library, const char* name)
{
    return platform::dynlib_symbol(library, name);
}
