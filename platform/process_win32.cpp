// Win32 implementation of the process services.
#include "platform/process.h"
#include "platform/win32_text.h"

#include <windows.h>

namespace platform {

ExclusiveFile::~ExclusiveFile()
{
    close();
}

bool ExclusiveFile::open(const std::string& path)
{
    close();
    // The share mode of 0 is what excludes every other opener while the handle lives. The reparse
    // flag opens a link itself rather than the file it points to.
    HANDLE file = CreateFileW(win32_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    handle_ = reinterpret_cast<intptr_t>(file);
    return true;
}

void ExclusiveFile::close()
{
    if (handle_ != kClosed)
        CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kClosed;
}

ProcessWait wait_for_process(uint32_t id, uint32_t milliseconds)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    // OpenProcess reports an id that no process has as an invalid parameter; other codes, such as
    // denied access, mean that it could not be waited for.
    if (process == nullptr)
        return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessWait::NotFound : ProcessWait::Failed;
    const DWORD waited = WaitForSingleObject(process, milliseconds);
    CloseHandle(process);
    if (waited == WAIT_OBJECT_0)
        return ProcessWait::Ended;
    return waited == WAIT_TIMEOUT ? ProcessWait::TimedOut : ProcessWait::Failed;
}

bool start_program(const std::string& program, const std::string& folder)
{
    // The quotes keep a path with spaces together as one argument. The string is a named variable
    // because CreateProcessW may write into its command line.
    std::wstring command = L"\"" + win32_wide(program) + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!CreateProcessW(win32_wide(program).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
            win32_wide(folder).c_str(), &startup, &process))
        return false;
    // Closing these handles does not end the new program; it only gives up this process's hold on
    // it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void show_error_message(const std::string& caption, const std::string& text)
{
    // Returns only after the user has closed the box.
    MessageBoxW(nullptr, win32_wide(text).c_str(), win32_wide(caption).c_str(), MB_OK | MB_ICONERROR);
}

void sleep_milliseconds(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

} // namespace platform
