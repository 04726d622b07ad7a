// POSIX implementation of the process services.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace platform {

ExclusiveFile::~ExclusiveFile()
{
    close();
}

bool ExclusiveFile::open(const std::string& path)
{
    close();
    // O_CLOEXEC keeps a program started later from holding the lock through an inherited
    // descriptor, and O_NOFOLLOW refuses a path whose last part is a symbolic link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    // LOCK_NB makes this fail at once instead of waiting while another holder has the file.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void ExclusiveFile::close()
{
    if (handle_ != kClosed)
        ::close(static_cast<int>(handle_));
    handle_ = kClosed;
}

ProcessWait wait_for_process(uint32_t id, uint32_t milliseconds)
{
    // Signal 0 delivers nothing and only checks the process. EPERM means that it exists but
    // belongs to someone else, so it counts as alive.
    const auto alive = [id]() { return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM; };
    // Id 0 is turned away before kill, where it would mean the caller's own process group.
    if (id == 0 || !alive())
        return id != 0 && errno == ESRCH ? ProcessWait::NotFound : ProcessWait::Failed;
    for (uint32_t waited = 0; waited < milliseconds; waited += 100) {
        sleep_milliseconds(100);
        if (!alive())
            return ProcessWait::Ended;
    }
    return ProcessWait::TimedOut;
}

bool start_program(const std::string& program, const std::string& folder)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        closefrom(3);
        if (chdir(folder.c_str()) == 0) {
            char* const arguments[] = { const_cast<char*>(program.c_str()), nullptr };
            execv(program.c_str(), arguments);
        }
        // _exit skips the exit handlers and the stdio buffers copied from the parent, whose
        // pending output would otherwise be written twice.
        _exit(127);
    }
    return true;
}

void show_error_message(const std::string& caption, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void sleep_milliseconds(uint32_t milliseconds)
{
    timespec time { static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L };
    // nanosleep writes the remaining time back into the same variable, so a sleep cut short by a
    // signal continues instead of starting over.
    while (nanosleep(&time, &time) != 0 && errno == EINTR) { }
}

} // namespace platform
