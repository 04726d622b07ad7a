// Redirection of the process's standard output and standard error of the port's OS layer.
#pragma once

#include <cstdio>

namespace platform {

// Sends standard output and standard error (the C streams and the descriptors below them, so that whatever the
// process prints lands there) into an open file for the lifetime of the object, then back where they went before.
class StdStreamsRedirect {
public:
    explicit StdStreamsRedirect(std::FILE* target);
    ~StdStreamsRedirect();
    StdStreamsRedirect(const StdStreamsRedirect&) = delete;
    StdStreamsRedirect& operator=(const StdStreamsRedirect&) = delete;

    // False when the redirection failed (the streams then go where they went before).
    bool active() const { return active_; }

private:
    void restore();

    bool active_ = false; // whether both streams go into the file
    int saved_out_ = -1; // descriptor of the previous standard output, -1 when there was none
    int saved_err_ = -1; // descriptor of the previous standard error, -1 when there was none
};

} // namespace platform
