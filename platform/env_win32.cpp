// Win32 implementation of the environment layer. The process environment (not the C runtime's copy)
// is the one read and written, because only it can hold an empty value.
#include "platform/env.h"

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
    int count = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), nullptr, 0, nullptr,
                                    nullptr);
    std::string text(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(value.size()), text.data(), count, nullptr,
                        nullptr);
    return text;
}

bool env_set(const char* name, const char* value)
{
    std::wstring wideName = widen(name);
    if (value == nullptr)
        return SetEnvironmentVariableW(wideName.c_str(), nullptr) != 0;
    std::wstring wideValue = widen(value);
    return SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0;
}

} // namespace platform
