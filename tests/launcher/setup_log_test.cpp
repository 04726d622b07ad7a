/*
 * Checks how progress lines of the setup log turn into a percent and a message. Most tests feed
 * bytes straight to a SetupTracker, to see which lines count, how split lines join and what
 * happens to invalid UTF-8; the last one follows a real file that grows and is then replaced.
 * Within a test one tracker carries its state from call to call, so each expected value depends on
 * the lines before it.
 */
#include "launcher/setup_log.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace setup_log_test {
namespace {

// Passes the string's own length, so a NUL byte inside it reaches the tracker as data.
bool feed(SetupTracker* tracker, const std::string& bytes)
{
    return setup_tracker_feed(tracker, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// It is 18 bytes long with its blank, which the offset sums below count on. It must stay above
// kLines, which is built from it in order of definition.
const std::string kMark = "@@KEST_PROGRESS@@ ";

// The percent and message are the tracker's state after the line, so a refused line expects the
// earlier 20 and "Reading".
struct LineCase {
    const char* name;
    std::string line;
    bool accepted;
    int32_t percent;
    // Null stands for 119 times 'm', which the test builds itself.
    const char* message;
};
// Each line is offered after "@@KEST_PROGRESS@@ 20 Reading" was accepted.
const LineCase kLines[] = {
    { "HigherPercent", kMark + "35 Extracting files", true, 35, "Extracting files" },
    { "SamePercentNewMessage", kMark + "20 Checking", true, 20, "Checking" },
    { "SamePercentSameMessage", kMark + "20 Reading", false, 20, "Reading" },
    { "LowerPercent", kMark + "19 Back", false, 20, "Reading" },
    { "Percent100", kMark + "100 Done", true, 100, "Done" },
    { "Percent101", kMark + "101 Too far", false, 20, "Reading" },
    { "LongNumberAbove100", kMark + "0000101 x", false, 20, "Reading" },
    { "LeadingZerosUpTo100", kMark + "0042 Zeros", true, 42, "Zeros" },
    { "NoMessage", kMark + "50", false, 20, "Reading" },
    { "BlankButNoMessage", kMark + "50 ", false, 20, "Reading" },
    { "BlankBeforeTheDigits", kMark + " 50 Late", false, 20, "Reading" },
    { "SecondBlankStartsTheMessage", kMark + "50  Spaced", true, 50, " Spaced" },
    { "MessageOf119Bytes", kMark + "60 " + std::string(119, 'm'), true, 60, nullptr },
    { "MessageOf120Bytes", kMark + "60 " + std::string(120, 'm'), false, 20, "Reading" },
    { "MarkerWithoutBlank", "@@KEST_PROGRESS@@60 x", false, 20, "Reading" },
    { "OtherText", "Reading the ROM image", false, 20, "Reading" },
    { "CarriageReturnIsRemoved", kMark + "70 Windows line\r", true, 70, "Windows line" },
};
class ProgressLines : public kest_test::TableTest<LineCase> { };
KEST_TABLE_TEST(ProgressLines, AreAcceptedOnlyWhenTheyMoveTheProgressOn)
{
    const LineCase& c = table_row();
    SetupTracker tracker;
    setup_tracker_reset(&tracker);
    ASSERT_TRUE(feed(&tracker, kMark + "20 Reading\n"));
    EXPECT_EQ(feed(&tracker, c.line + "\n"), c.accepted);
    EXPECT_EQ(tracker.percent, c.percent);
    EXPECT_EQ(std::string(tracker.message), c.message != nullptr ? c.message : std::string(119, 'm'));
}
KEST_TABLE(SetupLog, ProgressLines, kest_test::table_rows(kLines), kest_test::CaseName());

// A line is judged only when its newline arrives, so the first two pieces return false. Together
// the three make "15 Split line".
TEST(SetupLogLines, SplitLinesAreReadWholeAndLongLinesDroppedWhole)
{
    SetupTracker tracker;
    setup_tracker_reset(&tracker);
    EXPECT_FALSE(feed(&tracker, kMark + "1"));
    EXPECT_FALSE(feed(&tracker, "5 Split li"));
    EXPECT_TRUE(feed(&tracker, "ne\r\n"));
    EXPECT_EQ(tracker.percent, 15);
    EXPECT_STREQ(tracker.message, "Split line");
    // A 600-byte line that starts like a progress line is dropped without touching the line after it.
    EXPECT_TRUE(feed(&tracker, kMark + "90 " + std::string(579, 'x') + "\n" + kMark + "30 After\n"));
    // The true result came from the second line. Had the 90 been stored, 30 would have been
    // refused as a step back.
    EXPECT_EQ(tracker.percent, 30);
    EXPECT_STREQ(tracker.message, "After");
    // A NUL byte drops its line too.
    EXPECT_FALSE(feed(&tracker, kMark + std::string("40 N\0UL\n", 8)));
    EXPECT_EQ(tracker.percent, 30);
}

// Both lines are accepted as progress and only the text to show differs. C3 needs a continuation
// byte after it, which 28 hex is not, so the second message gives way to the general text.
TEST(SetupLogLines, PhaseTextRefusesInvalidUtf8)
{
    SetupTracker tracker;
    setup_tracker_reset(&tracker);
    ASSERT_TRUE(feed(&tracker, kMark + "10 Caf\xC3\xA9\n"));
    EXPECT_EQ(setup_phase_text(tracker), "Caf\xC3\xA9");
    ASSERT_TRUE(feed(&tracker, kMark + "11 Bad \xC3\x28\n"));
    EXPECT_EQ(setup_phase_text(tracker), "Preparing game data\xE2\x80\xA6");
}

// Mode "wb" starts the file afresh and "ab" adds to it; both are binary, so the offsets match the
// string lengths.
void append(const std::string& path, const std::string& text, const char* mode)
{
    std::FILE* file = platform::open_file(path, mode);
    // A failure here ends only this helper, and the calling test goes on.
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

TEST(SetupLogFollow, ReadsOnFromTheOffsetAndRestartsOnAShorterLog)
{
    kit::TempDir dir("setup-log");
    const std::string path = dir / "kest-setup.log";
    SetupTracker tracker;
    setup_tracker_reset(&tracker);
    uint64_t offset = 0;
    EXPECT_FALSE(setup_log_follow(path, &offset, &tracker)); // not there yet
    append(path, "Setup started\r\n" + kMark + "5 Verifying the ROM image\r\n" + kMark + "2", "wb");
    EXPECT_TRUE(setup_log_follow(path, &offset, &tracker));
    EXPECT_EQ(tracker.percent, 5);
    // The offset includes the unfinished last line, so the tracker must keep its "2" until the
    // next read adds "5 Extracting" and makes it 25.
    EXPECT_EQ(offset, 15u + 18 + 27 + 18 + 1);
    append(path, "5 Extracting\r\n", "ab");
    EXPECT_TRUE(setup_log_follow(path, &offset, &tracker));
    EXPECT_EQ(tracker.percent, 25);
    EXPECT_FALSE(setup_log_follow(path, &offset, &tracker));
    // A new run replaced the log: it is shorter than the offset, so the reader starts again from 0.
    append(path, kMark + "3 Again\n", "wb");
    EXPECT_TRUE(setup_log_follow(path, &offset, &tracker));
    // 3 is below the 25 reached before, so the restart must have reset the tracker too.
    EXPECT_EQ(tracker.percent, 3);
    EXPECT_STREQ(tracker.message, "Again");
    EXPECT_EQ(offset, 26u);
}

} // namespace
} // namespace setup_log_test
