// POSIX implementation of the file system layer.
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
const char* const kSeparators = "/";

bool remove_empty_dir(const std::string& path)
{
    // rmdir refuses a folder that still has entries, so the contents must be gone before this is
    // called.
    return ::rmdir(path.c_str()) == 0;
}

// fopen as it is, for the modes that write.
std::FILE* open_unchecked(const std::string& path, const char* mode)
{
    return std::fopen(path.c_str(), mode);
}

// Flushes a folder's entries to the disk, so that a rename in it survives a power loss; best effort (some file
// systems cannot sync a folder), and errno is kept for the caller.
void flush_dir_of(const std::string& path)
{
    const int saved = errno;
    const size_t cut = path.find_last_of(kSeparators);
    // The folder to flush: "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", where a
    // plain substr would leave an empty name.
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    errno = saved;
}
} // namespace

bool file_exists(const std::string& path)
{
    struct stat info { };
    // stat follows links, so a link to a regular file counts and a dangling link does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool file_stamp(const std::string& path, FileStamp* stamp)
{
    struct stat info { };
    // On failure the caller's stamp is left as it was.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    stamp->size = static_cast<uint64_t>(info.st_size);
    // Seconds and nanoseconds are joined into one count of nanoseconds: 2 s and 5 ns become
    // 2000000005.
    stamp->written = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp->device = static_cast<uint64_t>(info.st_dev);
    stamp->number = static_cast<uint64_t>(info.st_ino);
    return true;
}

bool dir_exists(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool other_than_file_exists(const std::string& path)
{
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool path_exists(const std::string& path)
{
    struct stat info { };
    // lstat looks at the name itself, so a dangling link exists here although file_exists denies
    // it.
    return ::lstat(path.c_str(), &info) == 0;
}

bool path_is_link(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string executable_path()
{
    std::string buffer(PATH_MAX, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "";
    // readlink writes no terminator; the length it returns is what ends the string.
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

std::string current_dir()
{
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return "";
    // getcwd fills only the front of the buffer, so the string is cut at the first NUL.
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

bool set_current_dir(const std::string& path)
{
    return ::chdir(path.c_str()) == 0;
}

bool make_dir(const std::string& path)
{
    if (::mkdir(path.c_str(), 0777) == 0)
        return true;
    // mkdir reports EEXIST for a file of that name too, so only a real directory counts as
    // success.
    return errno == EEXIST && dir_exists(path);
}

bool make_new_dir(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool remove_file(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool rename_file(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // Fixed: a rename is durable only once its folder is flushed; without it a power loss could bring back the old
    // file or lose both.
    flush_dir_of(to);
    return true;
}

bool rename_new(const std::string& from, const std::string& to)
{
    // With RENAME_NOREPLACE the kernel checks the target and renames in one step, failing with
    // EEXIST when the name is taken.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        flush_dir_of(to);
        return true;
    }
    // These two codes can mean that the flag or the call is not supported, so the fallback below
    // is tried. Any other code is a final failure, and its errno stays for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: check first (a rename of a folder onto an empty one would
    // replace it).
    if (path_exists(to)) {
        // No system call has failed at this point, so errno is set by hand to match what renameat2
        // reports.
        errno = EEXIST;
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    flush_dir_of(to);
    return true;
}

std::vector<std::string> list_dir(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir returns entries in no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

InputFile open_input_file(const std::string& path, uint64_t max_size)
{
    InputFile input;
    // Without O_NONBLOCK the open of a FIFO waits for a writer; the flag is taken off again before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        input.error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist at the
        // path and it counts as missing.
        input.status = errno == ENOENT || errno == ENOTDIR ? InputOpen::Missing : InputOpen::Unreadable;
        return input;
    }
    struct stat info { };
    // The checks use the open descriptor rather than the path, so they describe the very file that
    // will be read, even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        input.error = errno;
        input.status = InputOpen::Unreadable;
    } else if (!S_ISREG(info.st_mode)) {
        input.error = EINVAL;
        input.status = InputOpen::NotRegular;
    } else if (static_cast<uint64_t>(info.st_size) > max_size) {
        // A file of exactly max_size bytes is accepted: with a bound of 100, 100 bytes open and
        // 101 are refused. The size is reported along with the refusal.
        input.size = static_cast<uint64_t>(info.st_size);
        input.error = EFBIG;
        input.status = InputOpen::TooLarge;
    } else {
        const int flags = ::fcntl(fd, F_GETFL);
        // fdopen takes over the descriptor only when it succeeds. That path returns at once, while
        // every failure falls through to the close at the end.
        std::FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "rb") : nullptr;
        if (file != nullptr) {
            input.file = file;
            input.size = static_cast<uint64_t>(info.st_size);
            input.status = InputOpen::Opened;
            return input;
        }
        // Taken before the close below, which may change errno.
        input.error = errno;
        input.status = InputOpen::Unreadable;
    }
    ::close(fd);
    return input;
}

std::FILE* create_new_file(const std::string& path)
{
    // O_CREAT with O_EXCL makes the check and the creation one step and fails on any existing
    // name, so an opened descriptor belongs to a file this call made.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        // The empty file was made just above, so it is removed again; close and unlink may both
        // change errno, hence the saved copy.
        const int saved = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = saved;
    }
    return file;
}

std::FILE* open_output_file(const std::string& path, bool append)
{
    // O_TRUNC is absent because it would empty the file before the checks below could refuse it.
    // O_NONBLOCK keeps the open from waiting on a FIFO.
    const int fd = ::open(path.c_str(),
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0), 0666);
    if (fd < 0)
        return nullptr;
    struct stat info { };
    // The first failed check decides the errno. Truncation comes last in the chain, so a refused
    // file keeps its contents.
    int failure = 0;
    if (::fstat(fd, &info) != 0)
        failure = errno;
    else if (!S_ISREG(info.st_mode))
        failure = EINVAL;
    else if (info.st_nlink > 1)
        failure = EMLINK; // Fixed: a second name of another file was emptied and filled as if it were the log.
    else if (!append && ::ftruncate(fd, 0) != 0)
        failure = errno;
    std::FILE* file = nullptr;
    if (failure == 0) {
        // O_NONBLOCK served only the open and is cleared before the stream is made. If any of
        // these steps fails, file stays null and the descriptor is closed below.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
            || (file = ::fdopen(fd, append ? "ab" : "wb")) == nullptr)
            failure = errno;
    }
    if (file == nullptr) {
        ::close(fd);
        // Set after the close, which could otherwise replace the reason.
        errno = failure;
    }
    return file;
}

char path_separator()
{
    return '/';
}

bool flush_file_to_disk(std::FILE* file)
{
    // The order matters: fflush hands the C library's buffer to the kernel, and fsync then writes
    // the kernel's data to disk. Reversed, the buffered bytes would miss the sync.
    return std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
}

#include "platform/fs_common.inc"

} // namespace platform
