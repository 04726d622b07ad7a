/*
 * Follows a growing log and keeps the newest progress found in it. Each tick reads the bytes past
 * the caller's offset and passes them to a collector that joins them into lines, and each whole
 * line goes to a parser that may replace the stored percent and message. The tracker carries a
 * half-read line between ticks, so tracker and offset belong together and must be reset together.
 * A new tracker must be reset before its first use.
 */
#include "launcher/setup_log.h"

#include "platform/fs.h"

#include <cstdio>
#include <cstring>

namespace {

// The marker that begins a progress line, with its blank.
constexpr const char kSetupMarker[] = "@@KEST_PROGRESS@@ ";
constexpr size_t kSetupMarkerLength = sizeof kSetupMarker - 1;
// Reads per tick and their size.
constexpr int kSetupReadBlocks = 64;
constexpr size_t kSetupBlockSize = 4096;

// Decodes each sequence to its code point, so that overlong forms, surrogates and values above
// 0x10FFFF can be refused. E2 80 A6, for example, gives 2, then 0x80, then 0x2026.
bool setup_valid_utf8(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (bytes[i] != 0) {
        unsigned char c = bytes[i];
        size_t extra = 0;
        uint32_t value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only begin overlong two-byte forms, so starting at C2 spares that length
        // a check below.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= extra; ++k) {
            // The closing NUL is no continuation byte, so a sequence cut short fails here before
            // anything past the end is read.
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (bytes[i + k] & 0x3F);
        }
        if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10FFFF))
            || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

void setup_tracker_reset(SetupTracker* tracker)
{
    std::memset(tracker, 0, sizeof *tracker);
}

bool setup_progress_offer(SetupTracker* tracker, const char* line, size_t length)
{
    if (length < kSetupMarkerLength || std::memcmp(line, kSetupMarker, kSetupMarkerLength) != 0)
        return false;
    size_t at = kSetupMarkerLength;
    if (at >= length || line[at] < '0' || line[at] > '9')
        return false;
    int32_t percent = 0;
    while (at < length && line[at] >= '0' && line[at] <= '9') {
        percent = percent * 10 + (line[at] - '0');
        // Testing after every digit keeps the value at 100 or less before the next multiplication,
        // so a long run of digits cannot overflow.
        if (percent > 100)
            return false;
        ++at;
    }
    if (at >= length || line[at] != ' ')
        return false;
    ++at;
    size_t message_length = length - at;
    if (message_length < 1 || message_length > kSetupMessageLimit)
        return false;
    if (percent < tracker->percent)
        return false;
    // A repeat of the stored pair is not news, but a new message at the same percent is.
    if (percent == tracker->percent && std::strlen(tracker->message) == message_length
        && std::memcmp(tracker->message, line + at, message_length) == 0)
        return false;
    tracker->percent = percent;
    std::memcpy(tracker->message, line + at, message_length);
    tracker->message[message_length] = '\0';
    return true;
}

bool setup_tracker_feed(SetupTracker* tracker, const uint8_t* bytes, size_t count)
{
    bool accepted = false;
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        if (byte == '\n') {
            if (tracker->skipping == 0) {
                size_t length = static_cast<size_t>(tracker->line_length);
                if (length > 0 && tracker->line[length - 1] == '\r')
                    --length;
                // The offer stands left of the || so that it still runs once an earlier line was
                // accepted; swapped, later lines would be lost.
                accepted = setup_progress_offer(tracker, tracker->line, length) || accepted;
            }
            tracker->line_length = 0;
            tracker->skipping = 0;
            continue;
        }
        if (tracker->skipping != 0)
            continue;
        // A NUL drops the line too, since the stored message is measured with strlen. A line of
        // 511 bytes is kept, and a 512th byte starts the skipping.
        if (byte == 0 || tracker->line_length >= kSetupLineLimit) {
            tracker->skipping = 1;
            continue;
        }
        tracker->line[tracker->line_length++] = static_cast<char>(byte);
    }
    return accepted;
}

bool setup_log_follow(const std::string& path, uint64_t* offset, SetupTracker* tracker)
{
    if (path.empty())
        return false;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    bool accepted = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        // A shorter file means the log was begun anew. Without the reset, its low percents would
        // be refused as steps back.
        if (size >= 0 && static_cast<uint64_t>(size) < *offset) {
            setup_tracker_reset(tracker);
            *offset = 0;
        }
    }
    if (std::fseek(file, static_cast<long>(*offset), SEEK_SET) == 0) {
        uint8_t block[kSetupBlockSize];
        // The bound limits one tick to 262144 bytes; the advanced offset leaves the rest to the
        // next tick.
        for (int read = 0; read < kSetupReadBlocks; ++read) {
            size_t got = std::fread(block, 1, sizeof block, file);
            if (got == 0)
                break;
            *offset += got;
            accepted = setup_tracker_feed(tracker, block, got) || accepted;
        }
    }
    std::fclose(file);
    return accepted;
}

std::string setup_phase_text(const SetupTracker& tracker)
{
    if (!setup_valid_utf8(tracker.message))
        return "Preparing game data\xE2\x80\xA6";
    return tracker.message;
}
