// UTF-8 <-> UTF-16 for the Windows parts of the port's OS layer (Windows only).
#pragma once

#include <string>
#include <windows.h>

namespace platform {

inline std::wstring win32_wide(const std::string& text)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (text.empty())
        return std::wstring();
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}

inline std::string win32_narrow(const wchar_t* wide)
{
    // The length -1 makes the count include the ending zero: "abc" gives 4, and the text is cut
    // back to 3. A count of 1 is empty text and 0 a failure; both return an empty string.
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 1)
        return std::string();
    std::string text(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), count, nullptr, nullptr);
    text.resize(static_cast<size_t>(count - 1));
    return text;
}

} // namespace platform
