// Win32 implementation of the file system layer: UTF-8 paths are converted to UTF-16 here only.
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

namespace {
const char* const kSeparators = "/\\";

// Converts in two passes, the first only to count the UTF-16 units. The explicit length keeps a
// terminator out of the count: the two UTF-8 bytes of "é" become one unit. Empty text returns
// early because the API treats a length of 0 as an error.
std::wstring widen(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
    return wide;
}

// The reverse of widen, with the same two passes and the same early return for empty text.
std::string narrow(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    int count
        = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), count, nullptr, nullptr);
    return text;
}

// Sets errno after a failed call of the Windows file API, so that callers can name the reason.
void fs_win32_set_errno()
{
    // Must run before any other Win32 call that could replace the last error. A code not listed
    // here becomes EIO, so a new reason that callers should tell apart needs its own case.
    switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    default: errno = EIO; break;
    }
}

bool remove_empty_dir(const std::string& path)
{
    // Fails on a folder that still has entries.
    return RemoveDirectoryW(widen(path).c_str()) != 0;
}

// _wfopen as it is, for the modes that write.
std::FILE* open_unchecked(const std::string& path, const char* mode)
{
    return _wfopen(widen(path).c_str(), widen(mode).c_str());
}

// A C stream over a handle that CreateFileW opened; the handle is closed when that fails.
std::FILE* stream_of(HANDLE handle, int flags, const char* mode)
{
    // On success the descriptor owns the handle, so from here on _close releases both. CloseHandle
    // is right only in the branch where no descriptor was made.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EIO;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr) {
        // _close may change errno, so the reason _fdopen failed is put back afterwards.
        const int saved = errno;
        _close(fd);
        errno = saved;
    }
    return file;
}
} // namespace

bool file_exists(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool file_stamp(const std::string& path, FileStamp* stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data) == 0
        || (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    // The length comes in two 32-bit halves, and the high one is widened before the shift so that
    // no bits are lost: high 1 and low 5 give 4294967301.
    stamp->size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    // FILETIME counts units of 100 ns from 1601, so the value differs in scale and origin from the
    // POSIX one. Stamps are comparable only within one system.
    stamp->written = static_cast<int64_t>(
        static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime);
    // This query returns no volume or file number, so comparing stamps here rests on size and time
    // alone.
    stamp->device = 0;
    stamp->number = 0;
    return true;
}

bool other_than_file_exists(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0;
}

bool dir_exists(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool path_exists(const std::string& path)
{
    // The attributes are those of the name itself, so a link whose target is gone still counts as
    // existing.
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool path_is_link(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::string executable_path()
{
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // When the path does not fit, the call returns the buffer size, so a length that reaches it
    // means a truncated path and is treated as a failure.
    if (length == 0 || length >= buffer.size())
        return "";
    buffer.resize(length);
    return narrow(buffer);
}

std::string current_dir()
{
    // With no buffer the call returns the size including the terminator, later the length without
    // it: for "C:\dir" first 7, then 6.
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0)
        return "";
    std::wstring buffer(length, L'\0');
    DWORD written = GetCurrentDirectoryW(length, buffer.data());
    // A result that reaches the buffer size means the directory changed to a longer one between
    // the two calls, and the buffer was not filled.
    if (written == 0 || written >= length)
        return "";
    buffer.resize(written);
    return narrow(buffer);
}

bool set_current_dir(const std::string& path)
{
    return SetCurrentDirectoryW(widen(path).c_str()) != 0;
}

bool make_dir(const std::string& path)
{
    if (CreateDirectoryW(widen(path).c_str(), nullptr) != 0)
        return true;
    // A file of that name gives the same error code, so dir_exists has to confirm that it is a
    // folder.
    return GetLastError() == ERROR_ALREADY_EXISTS && dir_exists(path);
}

bool make_new_dir(const std::string& path)
{
    if (CreateDirectoryW(widen(path).c_str(), nullptr) != 0)
        return true;
    // CreateDirectoryW does not set errno, which the callers of this function read for the reason.
    fs_win32_set_errno();
    return false;
}

bool remove_file(const std::string& path)
{
    return DeleteFileW(widen(path).c_str()) != 0;
}

bool rename_file(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_COPY_ALLOWED a file is not moved to another volume; that failure reaches
    // the caller as EXDEV.
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0)
        return true;
    fs_win32_set_errno();
    return false;
}

bool rename_new(const std::string& from, const std::string& to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    if (MoveFileExW(widen(from).c_str(), widen(to).c_str(), 0) != 0)
        return true;
    fs_win32_set_errno();
    return false;
}

std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    // The search needs a pattern, not a folder name: "logs" becomes "logs\*". A folder that cannot
    // be searched gives an empty list.
    HANDLE find = FindFirstFileW(widen(path + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileW has already delivered the first entry, so it is handled before the next one
    // is requested.
    do {
        std::string name = narrow(data.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(find, &data) != 0);
    FindClose(find);
    // Sorted after the conversion to UTF-8, so names are ordered by their bytes as in the POSIX
    // version.
    std::sort(names.begin(), names.end());
    return names;
}

InputFile open_input_file(const std::string& path, uint64_t max_size)
{
    InputFile input;
    const std::wstring wide = widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Folders and devices that show in the attributes are refused before anything is opened.
    if (attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        input.error = EINVAL;
        input.status = InputOpen::NotRegular;
        return input;
    }
    // The wide sharing flags let other programs go on writing, renaming or deleting the file while
    // it is read.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The code belongs to whichever call failed: the attribute query, after which no open was
        // tried, or CreateFileW itself.
        const DWORD code = GetLastError();
        fs_win32_set_errno();
        input.error = errno;
        input.status
            = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? InputOpen::Missing : InputOpen::Unreadable;
        return input;
    }
    // A name such as CON or NUL opens a device, not a file on a disk.
    LARGE_INTEGER size {};
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        input.error = EINVAL;
        input.status = InputOpen::NotRegular;
    } else if (GetFileSizeEx(handle, &size) == 0) {
        fs_win32_set_errno();
        input.error = errno;
        input.status = InputOpen::Unreadable;
    } else if (static_cast<uint64_t>(size.QuadPart) > max_size) {
        // As on POSIX, a file of exactly max_size bytes passes and one byte more is refused.
        input.size = static_cast<uint64_t>(size.QuadPart);
        input.error = EFBIG;
        input.status = InputOpen::TooLarge;
    } else {
        // stream_of takes the handle over and closes it itself on failure. This branch therefore
        // returns before the CloseHandle below, which would close it a second time.
        input.file = stream_of(handle, _O_RDONLY | _O_BINARY, "rb");
        if (input.file != nullptr) {
            input.size = static_cast<uint64_t>(size.QuadPart);
            input.status = InputOpen::Opened;
        } else {
            input.error = errno;
            input.status = InputOpen::Unreadable;
        }
        return input;
    }
    CloseHandle(handle);
    return input;
}

std::FILE* create_new_file(const std::string& path)
{
    // CREATE_NEW fails on any name that exists, a link included; the flag keeps a link from being followed.
    HANDLE handle = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fs_win32_set_errno();
        return nullptr;
    }
    // The handle now belongs to stream_of, whether or not it returns a stream.
    return stream_of(handle, _O_WRONLY | _O_BINARY, "wb");
}

std::FILE* open_output_file(const std::string& path, bool append)
{
    const std::wstring wide = widen(path);
    // OPEN_ALWAYS creates a missing file but leaves an existing one's contents alone, so nothing
    // is lost before the checks below. The reparse flag opens a link itself rather than its
    // target, which lets the attribute check see it.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fs_win32_set_errno();
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    int failure = 0;
    // This call also fills info, which the link checks after it read, so it has to stay first. The
    // chain ends with the only step that changes the file: a new handle stands at offset 0, so
    // SetEndOfFile cuts the length to 0, while append moves to the end instead.
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileInformationByHandle(handle, &info) == 0
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        failure = EINVAL;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        failure = ELOOP;
    else if (info.nNumberOfLinks > 1)
        failure = EMLINK; // Fixed: a second name of another file was emptied and filled as if it were the log.
    else if (append ? SetFilePointer(handle, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER
                    : SetEndOfFile(handle) == 0)
        failure = EIO;
    if (failure != 0) {
        // Closed here because stream_of has not taken the handle over yet; errno is set last so
        // that it holds the reason of the refusal.
        CloseHandle(handle);
        errno = failure;
        return nullptr;
    }
    // _O_APPEND makes each write go to the end of the file, wherever the position stands.
    return stream_of(handle, _O_WRONLY | _O_BINARY | (append ? _O_APPEND : 0), append ? "ab" : "wb");
}

char path_separator()
{
    return '\\';
}

bool flush_file_to_disk(std::FILE* file)
{
    // The C library's buffer has to reach the system before _commit writes the system's data to
    // disk.
    return std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
}

#include "platform/fs_common.inc"

} // namespace platform
