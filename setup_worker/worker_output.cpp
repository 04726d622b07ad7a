#include "setup_worker/worker_output.h"

#include <cstdio>
#include <stdexcept>

namespace setup {

namespace {

// The longest message of a progress line, so that a whole line stays under 512 bytes.
constexpr size_t kProgressMessageLimit = 119;

} // namespace

void say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void emit_progress(int percent, const std::string& message)
{
    if (percent < 0 || percent > 100 || message.empty() || message.size() > kProgressMessageLimit)
        throw std::invalid_argument("progress line out of range: " + message);
    std::fprintf(stdout, "%s%d %s\r\n", kProgressPrefix, percent, message.c_str());
    std::fflush(stdout);
}

} // namespace setup
