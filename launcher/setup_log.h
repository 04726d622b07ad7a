// The launcher's reader of the setup worker's log (kest-setup.log): the log is read from where the last read
// stopped, cut into lines, and each progress line "@@KEST_PROGRESS@@ <percent> <message>" that moves the progress
// on becomes the percent and the phase text shown under the progress bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Longest line kept (bytes, without the line feed); a longer line is dropped whole.
constexpr size_t kSetupLineLimit = 511;
// Longest progress message (bytes).
constexpr size_t kSetupMessageLimit = 119;

// The progress reader's state.
struct SetupTracker {
    int32_t percent; // last accepted percent
    char message[kSetupMessageLimit + 1]; // last accepted message, UTF-8, NUL-terminated
    char line[kSetupLineLimit + 1]; // the line being collected
    uint64_t line_length;
    int32_t skipping; // the current line is being dropped up to its line feed
};

// Percent 0, message and line empty, skipping off.
void setup_tracker_reset(SetupTracker* tracker);

// Offers one whole line (without its line feed and carriage return) to the progress parser: answers true and
// takes the percent and message when the line is a progress line with a percent of at most 100, not below the
// last accepted one, and a message of 1..119 bytes, and the percent or the message is new.
bool setup_progress_offer(SetupTracker* tracker, const char* line, size_t length);

// Passes bytes through the line collector; answers true when a progress line was accepted among them. A line
// without its line feed stays in the collector for the next call.
bool setup_tracker_feed(SetupTracker* tracker, const uint8_t* bytes, size_t count);

// One tick of the reader: opens the log at `path`, restarts at offset 0 with a reset tracker when the file is
// now shorter than `*offset`, reads up to 64 blocks of 4096 bytes from `*offset` (advancing it) and feeds them.
// Answers true when a progress line was accepted; a log that cannot be opened answers false and changes nothing.
bool setup_log_follow(const std::string& path, uint64_t* offset, SetupTracker* tracker);

// The phase text of the last accepted message: the message when it is valid UTF-8, else "Preparing game data…".
std::string setup_phase_text(const SetupTracker& tracker);
