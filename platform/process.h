// Processes and exclusive files of the port's OS layer: what the updater needs to wait for the launcher, hold the
// installation's lock, start the launcher again and tell the user of a failure.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A file opened for reading and writing and shared with nobody (Windows: no sharing; elsewhere an exclusive
// advisory lock), created when missing. Closed by the destructor.
class ExclusiveFile {
public:
    ExclusiveFile() = default;
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    // False when the file cannot be opened so (another holder, or no access).
    bool open(const std::string& path);
    void close();
    bool is_open() const { return handle_ != kClosed; }

private:
    static constexpr intptr_t kClosed = -1;
    intptr_t handle_ = kClosed;
};

enum class ProcessWait : int32_t {
    Ended, // the process ended within the time
    NotFound, // no process has that id
    TimedOut,
    Failed, // it could not be opened for waiting
};
// Waits at most `milliseconds` for the process `id` to end.
ProcessWait wait_for_process(uint32_t id, uint32_t milliseconds);

// Starts `program` with no arguments in `folder`, inheriting no handles; false when it could not be started.
bool start_program(const std::string& program, const std::string& folder);

// Shows an error message box (elsewhere than Windows: writes it to standard error).
void show_error_message(const std::string& caption, const std::string& text);

// Sleeps the calling thread.
void sleep_milliseconds(uint32_t milliseconds);

} // namespace platform
