// The launcher's update schedule: which launcher can update, the updater's command lines, when an automatic check
// is due, what a check request does in each state, and the texts of the check's results.
#include "game/shell/runtime/pinned_values.h"
#include "launcher/launcher_update_schedule.h"

#include <gtest/gtest.h>
#include <string>

namespace launcher_update_schedule_test {
namespace {

TEST(LauncherUpdateSchedule, OnlyAReleaseLauncherOfItsOwnNameUpdates)
{
    const LauncherUpdatePaths paths = launcher_update_paths("D:\\Games\\Korvath", "KEST_Launcher.EXE", true);
    EXPECT_EQ(paths.update_dir, "D:\\Games\\Korvath\\.kest-update");
    EXPECT_EQ(paths.update_worker, "D:\\Games\\Korvath\\.kest-update\\worker.exe");
    EXPECT_EQ(paths.update_ini, "D:\\Games\\Korvath\\.kest-update.ini");
    EXPECT_EQ(paths.manifest, "D:\\Games\\Korvath\\.kest-update\\pending.json");
    EXPECT_EQ(paths.journal, "D:\\Games\\Korvath\\.kest-update\\journal.json");
    EXPECT_EQ(paths.lock, "D:\\Games\\Korvath\\.kest-launcher.lock");
    EXPECT_TRUE(launcher_update_paths("D:\\Games", "launcher.exe", true).lock.empty());
    EXPECT_TRUE(launcher_update_paths("D:\\Games", "kest_launcher.exe", false).lock.empty());
    // 211 + 48 = 259 characters fit; 212 do not.
    EXPECT_FALSE(launcher_update_paths("D:\\" + std::string(208, 'a'), "kest_launcher.exe", true).lock.empty());
    EXPECT_TRUE(launcher_update_paths("D:\\" + std::string(209, 'a'), "kest_launcher.exe", true).lock.empty());
}

TEST(LauncherUpdateSchedule, CommandLines)
{
    EXPECT_EQ(launcher_update_check_command("D:\\g\\.kest-update\\worker.exe", "kest-port/korvath", "v2.74.0"),
        "\"D:\\g\\.kest-update\\worker.exe\" --update-check . kest-port/korvath v2.74.0");
    EXPECT_EQ(launcher_update_apply_command("D:\\g\\.kest-update\\worker.exe", 4242),
        "\"D:\\g\\.kest-update\\worker.exe\" --update-apply . 4242");
    // 2 quotes + " --update-apply . " (18) + "7" = 21 characters around the worker: 1015 fit in 1036, 1016 do not.
    EXPECT_EQ(launcher_update_apply_command(std::string(1015, 'w'), 7).size(), 1036u);
    EXPECT_EQ(launcher_update_apply_command(std::string(1016, 'w'), 7), "");
}

TEST(LauncherUpdateSchedule, AnAutomaticCheckRunsOnceIn24Hours)
{
    const int64_t now = 1800000000;
    const struct {
        int64_t now;
        int64_t last;
        bool due;
    } kCases[] = {
        { now, now - 86399, false },
        { now, now - 86400, true },
        { now, now, false },
        { now, now + 1, true }, // in the future
        { now, 0, true },
        { now, -5, true },
        { 0, 0, false }, // the clock reads 0
        { -1, -100000, false },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(launcher_update_due(c.now, c.last), c.due) << c.now << " after " << c.last;
    EXPECT_EQ(launcher_last_attempt("1800000000"), 1800000000);
    EXPECT_EQ(launcher_last_attempt("17x"), 17);
    EXPECT_EQ(launcher_last_attempt("x"), 0);
    EXPECT_EQ(launcher_last_attempt("-20"), -20);
    EXPECT_EQ(launcher_last_attempt(std::string(31, '0') + "12"), 1); // only 32 characters are read
}

TEST(LauncherUpdateSchedule, RequestsByState)
{
    const int64_t now = 1800000000;
    const int64_t due = now - 86400;
    const int64_t recent = now - 60;
    using R = UpdateRequest;
    const struct {
        UpdateRequestState state; // manual, busy, pending, enabled, editing, edits_differ, now, last
        UpdateRequest request;
    } kCases[] = {
        { { true, true, false, true, false, false, now, due }, R::ShowBusy },
        { { false, true, false, true, false, false, now, due }, R::Nothing },
        { { false, false, true, true, false, false, now, recent }, R::Apply }, // pending: apply whatever the clock
        { { true, false, true, true, true, true, now, recent }, R::Apply },
        { { false, false, true, true, true, false, now, recent }, R::Nothing }, // the Options pages are open
        { { false, false, true, false, false, false, now, recent }, R::Apply }, // recovery without updates enabled
        { { true, false, false, false, false, false, now, due }, R::Nothing }, // updates not possible
        { { true, false, false, true, true, true, now, due }, R::RefuseEdits },
        { { true, false, false, true, true, false, now, recent }, R::Check }, // a manual check ignores the clock
        { { false, false, false, true, true, false, now, due }, R::Nothing },
        { { false, false, false, true, false, false, now, recent }, R::Nothing },
        { { false, false, false, true, false, false, now, due }, R::Check },
        { { false, false, false, true, false, false, 0, due }, R::Nothing },
    };
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(launcher_update_request(kCases[i].state), kCases[i].request) << "case " << i;
}

TEST(LauncherUpdateSchedule, ResultTexts)
{
    EXPECT_STREQ(launcher_update_result_text(0), "You are up to date.");
    EXPECT_STREQ(launcher_update_result_text(2), "No accessible stable release yet.");
    EXPECT_STREQ(launcher_update_result_text(10), "Installing verified update\xE2\x80\xA6");
    EXPECT_STREQ(launcher_update_result_text(1), "Update check failed \xE2\x80\x94 see kest-update.log");
    EXPECT_STREQ(launcher_update_result_text(3221225477u), "Update check failed \xE2\x80\x94 see kest-update.log");
}

// The repository and the project page come from pinned values only a maintainer has; unpinned, updates are off and
// say why.
TEST(LauncherUpdateSchedule, TheFeedComesFromPinnedValues)
{
    port_pin_reset();
    port_pin_clear("update.repository");
    port_pin_clear("update.hosts");
    EXPECT_FALSE(launcher_update_repository().has_value());
    EXPECT_EQ(launcher_project_page(), "");
    EXPECT_EQ(launcher_update_off_text(true), "Updates not configured: update.repository is not pinned");
    EXPECT_EQ(launcher_update_off_text(false), "Updates not configured");
    port_pin_set("update.repository", "kest-port/korvath");
    EXPECT_EQ(launcher_update_repository(), "kest-port/korvath");
    EXPECT_EQ(launcher_project_page(), ""); // hosts not pinned
    EXPECT_EQ(launcher_update_off_text(true), "Updates not configured");
    port_pin_set("update.hosts", "api.feed.test web.feed.test objects.feed.test media.feed.test");
    EXPECT_EQ(launcher_project_page(), "https://web.feed.test/kest-port/korvath");
    // A value that would break the command line is not used.
    port_pin_set("update.repository", "kest-port/korvath v9.9.9");
    EXPECT_FALSE(launcher_update_repository().has_value());
    port_pin_reset();
}

} // namespace
} // namespace launcher_update_schedule_test
