// Win32 implementation of run-time library loading.
#include "platform/dynlib.h"

#include <windows.h>

namespace platform {

namespace {
// Text of the last failure.
std::string last_error;

// FormatMessageA allocates the text itself, so it is copied and then released with LocalFree. A
// code the system has no text for still gives a readable result: code N becomes "error N".
std::string system_text(DWORD code)
{
    char* buffer = nullptr;
    DWORD length
        = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "error " + std::to_string(code);
    if (buffer != nullptr)
        LocalFree(buffer);
    // System messages end in a line break, which would split a log line or dialog text built
    // around them.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

void* dynlib_open(const char* name)
{
    HMODULE module = LoadLibraryA(name);
    // The code is read right after the failed call, since a later Win32 call may overwrite it.
    if (module == nullptr)
        last_error = system_text(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* dynlib_symbol(void* library, const char* name)
{
    // Returns without touching last_error, so dynlib_error still reports the earlier failure.
    if (library == nullptr)
        return nullptr;
    FARPROC symbol = GetProcAddress(reinterpret_cast<HMODULE>(library), name);
    if (symbol == nullptr)
        last_error = system_text(GetLastError());
    return reinterpret_cast<void*>(symbol);
}

void dynlib_close(void* library)
{
    if (library != nullptr)
        FreeLibrary(reinterpret_cast<HMODULE>(library));
}

std::string dynlib_error()
{
    return last_error;
}

} // namespace platform
