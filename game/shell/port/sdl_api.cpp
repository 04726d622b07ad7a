#include "game/shell/port/sdl_api.h"

#include "game/shell/port/sdl_window.h"
#include "platform/dynlib.h"

#include <string>

namespace {

#if defined(_WIN32)
// Beside the executable; the system looks there first.
constexpr const char* kSdlLibrary = "SDL2.dll";
#else
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
#endif

// A replacement file name set for tests, or empty for the normal one.
std::string library_override;

} // namespace

SdlApi sdl_api = {};

const char* sdl_library_name()
{
    return library_override.empty() ? kSdlLibrary : library_override.c_str();
}

void port_sdl_library_override(const char* name)
{
    library_override = name != nullptr ? name : "";
}

void* sdl_symbol(void* library, const char* name)
{
    return platform::dynlib_symbol(library, name);
}
