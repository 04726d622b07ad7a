// Win32 implementation of the environment layer. The process environment (not the C runtime's copy)
// is the one read, because only it can hold an empty value. A write goes to both: a library built with
// mingw-w64 (SDL2.dll among them) reads the C runtime's copy through getenv, which a write of the process
// environment alone does not reach.
#include "platform/env.h"

#include <stdlib.h>
#include <windows.h>

namespace platform {

namespace {
std::wstring widen(const char* text)
{
    int count = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (count <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), count);
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}
} // namespace

std::optional<std::string> env_get(const char* name)
{
    std::wstring wideName = widen(name);
    SetLastError(ERROR_SUCCESS);
    DWORD length = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (length == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return std::nullopt;
        return std::string();
    }
    std::wstring value(length, L'\0');
    DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), length);
    value.resize(written);
    int count
        = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), text.data(), count, nullptr, nullptr);
    return text;
}

bool env_set(const char* name, const char* value)
{
    std::wstring wideName = widen(name);
    // The C runtime's copy first: "NAME=" removes it there (and from the process environment), so an empty
    // value is set in the process environment afterwards.
    std::wstring assignment = wideName + L"=";
    if (value != nullptr)
        assignment += widen(value);
    if (_wputenv(assignment.c_str()) != 0)
        return false;
    if (value == nullptr)
        return SetEnvironmentVariableW(wideName.c_str(), nullptr) != 0 || GetLastError() == ERROR_ENVVAR_NOT_FOUND;
    std::wstring wideValue = widen(value);
    return SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0;
}

} // namespace platform
