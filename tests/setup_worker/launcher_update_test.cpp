// The updater's core: version tags and their order, the repository and package path rules, the choice of a release
// from the feed's metadata, the manifest, and the journaled install, broken at every file operation.
#include "game/shell/runtime/pinned_values.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "setup_worker/launcher_update.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/zip_writer.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <vector>

namespace launcher_update_test {
namespace {

using setup::UpdateError;
using Json = nlohmann::json;

// Runs `apply` stopped at its `stop`-th step, as a process killed there would stop; answers the step and path it
// stopped at, or "" when it ran to its end.
std::string apply_stopped_at(int stop, const std::function<int()>& apply)
{
    struct Killed { };
    int steps = 0;
    std::string where;
    setup::update_set_step_hook([&](const char* step, const std::string& path) {
        if (++steps == stop) {
            where = std::string(step) + " " + path;
            throw Killed {};
        }
    });
    try {
        apply();
        where.clear();
    } catch (const Killed&) {
    }
    setup::update_set_step_hook(nullptr);
    return where;
}

TEST(LauncherUpdate, TagsParseAndOrder)
{
    for (const char* good : { "v2.74.0", "v0.0.1", "v2.74.0-rc1", "v10.0.12-rc23", "v123456789012345678.0.0" })
        EXPECT_TRUE(setup::update_tag_parse(good).has_value()) << good;
    for (const char* bad : { "", "2.74.0", "v2.74", "v2.74.0.1", "v02.74.0", "v2.074.0", "v2.74.0-rc0", "v2.74.0-rc01",
             "v2.74.0-beta1", "v2.74.0 ", "V2.74.0", "v2.74.0-rc", "v-1.0.0",
             // A number holds at most 18 digits.
             "v1234567890123456789.0.0", "v2.74.0-rc1234567890123456789" })
        EXPECT_FALSE(setup::update_tag_parse(bad).has_value()) << bad;
    // Ascending: candidates before their final release, then patch, minor and major.
    const char* order[]
        = { "v2.73.9", "v2.74.0-rc1", "v2.74.0-rc2", "v2.74.0-rc10", "v2.74.0", "v2.74.1", "v2.75.0", "v3.0.0-rc1" };
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        const auto low = *setup::update_tag_parse(order[i]);
        const auto high = *setup::update_tag_parse(order[i + 1]);
        EXPECT_TRUE(setup::update_tag_after(high, low)) << order[i + 1] << " after " << order[i];
        EXPECT_FALSE(setup::update_tag_after(low, high)) << order[i] << " not after " << order[i + 1];
    }
    const auto same = *setup::update_tag_parse("v2.74.0");
    EXPECT_FALSE(setup::update_tag_after(same, same));
}

TEST(LauncherUpdate, RepositoriesAndPackagePaths)
{
    for (const char* good : { "kest-port/korvath", "a_b/x.y-z" })
        EXPECT_TRUE(setup::update_repository_valid(good)) << good;
    for (const char* bad : { "korvath", "/korvath", "kest/", "kest/.", "kest/..", "a/b/c", "a b/x", "a.b/x", "a/b?" })
        EXPECT_FALSE(setup::update_repository_valid(bad)) << bad;
    const struct {
        const char* path;
        bool allowed;
    } kPaths[] = {
        { "kest_launcher.exe", true },
        { "kest_battle_live.exe", true },
        { "SDL2.dll", true },
        { "README.txt", true },
        { "LICENSE", true },
        { "NOTICE.md", true },
        { "libwinpthread-1.dll", true },
        { "ZLIB1.DLL", true },
        { "third-party-notices/SDL2/LICENSE.txt", true },
        { "third-party-notices/SDL2/copyright", true },
        { "third-party-notices/a/b/c/d/e/f/g/h/i/j/k.txt", true }, // 12 parts
        { "third-party-notices/a/b/c/d/e/f/g/h/i/j/k/l.txt", false }, // 13 parts
        { "other.exe", false },
        { "notes.txt", false },
        { "third-party-notices/tool.exe", false },
        { "third-party-notices/../kest_launcher.exe", false },
        { "third-party-notices/./a.txt", false },
        { "../kest_launcher.exe", false },
        { "/kest_launcher.exe", false },
        { "C:/kest_launcher.exe", false },
        { "third-party-notices\\a.txt", false },
        { "third-party-notices/a.txt.", false },
        { "third-party-notices/a.txt ", false },
        { "third-party-notices/CON.txt", false },
        { "third-party-notices/com1.md", false },
        { "third-party-notices/COM10.md", true },
        { "third-party-notices/COM0.md", false },
        { "third-party-notices/lpt0", false },
        { "third-party-notices/CON .txt", false },
        { "third-party-notices//a.txt", false },
        { "docs/a.txt", false },
        { "a b.dll", false },
        // A library needs a name before its suffix; a notice named only by a suffix is judged by that suffix; only
        // ASCII letters are letters.
        { ".dll", false },
        { "third-party-notices/.exe", false },
        { "third-party-notices/.txt", true },
        { "\xC3\xA9.dll", false },
        { "third-party-notices/caf\xC3\xA9.txt", false },
    };
    for (const auto& c : kPaths)
        EXPECT_EQ(setup::update_path_allowed(c.path), c.allowed) << c.path;
}

setup::UpdateMember file_member(const std::string& name, uint64_t size = 10)
{
    return { name, false, false, 0100000, size };
}

// The members of a complete package.
std::vector<setup::UpdateMember> complete_package()
{
    std::vector<setup::UpdateMember> members;
    members.push_back({ "third-party-notices/", true, false, 040000, 0 });
    for (const char* name : { "kest_launcher.exe", "kest_battle_live.exe", "SDL2.dll", "README.txt", "LICENSE",
             "NOTICE.md", "third-party-notices/SDL2/LICENSE.txt" })
        members.push_back(file_member(name));
    return members;
}

TEST(LauncherUpdate, PackageMembersAreCheckedBeforeAnythingIsWritten)
{
    const struct {
        const char* label;
        setup::UpdateMember member;
        std::string error;
    } kCases[] = {
        { "launcher twice", file_member("KEST_launcher.exe"), "Unsafe or unexpected ZIP member: KEST_launcher.exe" },
        { "parent folder", file_member("third-party-notices/../x.txt"),
            "Unsafe or unexpected ZIP member: third-party-notices/../x.txt" },
        { "absolute", file_member("/kest_launcher.exe"), "Unsafe or unexpected ZIP member: /kest_launcher.exe" },
        { "backslash", file_member("third-party-notices\\a.txt"),
            "Unsafe or unexpected ZIP member: third-party-notices\\a.txt" },
        { "notice program", file_member("third-party-notices/x.exe"),
            "Unsafe or unexpected ZIP member: third-party-notices/x.exe" },
        { "not allow-listed", file_member("setup.bat"), "Unsafe or unexpected ZIP member: setup.bat" },
        { "symbolic link", { "zlib1.dll", false, false, 0120000, 10 }, "Unsafe or unexpected ZIP member: zlib1.dll" },
        { "encrypted", { "zlib1.dll", false, true, 0, 10 }, "Unsafe or unexpected ZIP member: zlib1.dll" },
        { "directory elsewhere", { "docs/", true, false, 040000, 0 }, "Unexpected ZIP directory: docs/" },
        { "too large", file_member("zlib1.dll", 536870912 - 69), "Update archive exceeds size limit" },
    };
    for (const auto& c : kCases) {
        setup::UpdateMemberCheck check;
        for (const setup::UpdateMember& member : complete_package())
            check.check(member);
        try {
            check.check(c.member);
            ADD_FAILURE() << c.label << " was accepted";
        } catch (const UpdateError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.label;
        }
    }
    // Seven files of 10 bytes and one of 512 MiB - 70 reach the limit exactly.
    setup::UpdateMemberCheck fits;
    for (const setup::UpdateMember& member : complete_package())
        fits.check(member);
    EXPECT_TRUE(fits.check(file_member("zlib1.dll", 536870912 - 70)));
    EXPECT_NO_THROW(fits.finish());
    // 4000 members in all are accepted, the 4001st is not.
    setup::UpdateMemberCheck many;
    for (int i = 0; i < 4000; ++i)
        many.check({ "third-party-notices/", true, false, 0, 0 });
    EXPECT_THROW(many.check(file_member("LICENSE")), UpdateError);
    // Without a notice, or without a required file: incomplete.
    for (const char* left_out : { "third-party-notices/SDL2/LICENSE.txt", "SDL2.dll", "NOTICE.md" }) {
        setup::UpdateMemberCheck check;
        for (const setup::UpdateMember& member : complete_package())
            if (member.name != left_out)
                check.check(member);
        try {
            check.finish();
            ADD_FAILURE() << "complete without " << left_out;
        } catch (const UpdateError& error) {
            EXPECT_EQ(std::string(error.what()), "Update is missing required binaries or licence notices");
        }
    }
}

const char* const kRepository = "kest-port/korvath";
const char* const kWebHost = "web.example.test";
const std::string kDigest(64, 'a');

Json stable_release(const std::string& tag)
{
    return Json { { "tag_name", tag }, { "draft", false }, { "prerelease", false },
        { "assets",
            Json::array({ { { "name", "KVTH-Windows-x64.zip" }, { "state", "uploaded" },
                { "browser_download_url",
                    "https://web.example.test/kest-port/korvath/releases/download/" + tag + "/KVTH-Windows-x64.zip" },
                { "digest", "sha256:" + kDigest }, { "size", 1234 } } }) } };
}

TEST(LauncherUpdate, ANewerStableReleaseIsChosen)
{
    const auto release
        = setup::update_select_release(stable_release("v2.75.0").dump(), kWebHost, kRepository, "v2.74.0");
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->tag, "v2.75.0");
    EXPECT_EQ(
        release->url, "https://web.example.test/kest-port/korvath/releases/download/v2.75.0/KVTH-Windows-x64.zip");
    EXPECT_EQ(release->size, 1234u);
    EXPECT_EQ(release->sha256, kDigest);
    // The current tag, or an older one: up to date.
    EXPECT_FALSE(setup::update_select_release(stable_release("v2.74.0").dump(), kWebHost, kRepository, "v2.74.0"));
    EXPECT_FALSE(setup::update_select_release(stable_release("v2.73.5").dump(), kWebHost, kRepository, "v2.74.0"));
    // A current release candidate is updated by its final release.
    EXPECT_TRUE(setup::update_select_release(stable_release("v2.74.0").dump(), kWebHost, kRepository, "v2.74.0-rc2"));
}

TEST(LauncherUpdate, RefusedReleasesNameTheirReason)
{
    const std::string kAsset = "Release asset URL, size or SHA-256 is invalid";
    const struct {
        const char* label;
        std::function<void(Json&)> change;
        std::string error;
    } kCases[] = {
        { "draft", [](Json& r) { r["draft"] = true; }, "Not a published stable release" },
        { "pre-release", [](Json& r) { r["prerelease"] = true; }, "Not a published stable release" },
        { "no prerelease field", [](Json& r) { r.erase("prerelease"); }, "Not a published stable release" },
        { "prerelease not a boolean", [](Json& r) { r["prerelease"] = 0; }, "Not a published stable release" },
        { "candidate", [](Json& r) { r["tag_name"] = "v2.75.0-rc1"; }, "Release candidate is not a stable release" },
        { "bad tag", [](Json& r) { r["tag_name"] = "v2.75"; }, "Unsupported version tag: v2.75" },
        { "two packages", [](Json& r) { r["assets"].push_back(r["assets"][0]); },
            "Release must contain exactly one Windows x64 ZIP" },
        { "no package", [](Json& r) { r["assets"][0]["name"] = "KVTH-Linux.zip"; },
            "Release must contain exactly one Windows x64 ZIP" },
        { "not uploaded", [](Json& r) { r["assets"][0]["state"] = "starter"; }, kAsset },
        { "other host",
            [](Json& r) {
                r["assets"][0]["browser_download_url"]
                    = "https://evil.test/kest-port/korvath/releases/download/v2.75.0/KVTH-Windows-x64.zip";
            },
            kAsset },
        { "upper-case digest", [](Json& r) { r["assets"][0]["digest"] = "sha256:" + std::string(64, 'A'); }, kAsset },
        { "short digest", [](Json& r) { r["assets"][0]["digest"] = "sha256:" + std::string(63, 'a'); }, kAsset },
        { "other digest", [](Json& r) { r["assets"][0]["digest"] = "sha512:" + std::string(64, 'a'); }, kAsset },
        { "size 0", [](Json& r) { r["assets"][0]["size"] = 0; }, kAsset },
        { "size past the limit", [](Json& r) { r["assets"][0]["size"] = 536870913; }, kAsset },
        { "size as text", [](Json& r) { r["assets"][0]["size"] = "1234"; }, kAsset },
    };
    for (const auto& c : kCases) {
        Json release = stable_release("v2.75.0");
        c.change(release);
        try {
            setup::update_select_release(release.dump(), kWebHost, kRepository, "v2.74.0");
            ADD_FAILURE() << c.label << " was accepted";
        } catch (const UpdateError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.label;
        }
    }
    EXPECT_THROW(setup::update_select_release("{", kWebHost, kRepository, "v2.74.0"), UpdateError);
    EXPECT_THROW(
        setup::update_select_release(stable_release("v2.75.0").dump(), kWebHost, "bad", "v2.74.0"), UpdateError);
    EXPECT_THROW(
        setup::update_select_release(stable_release("v2.75.0").dump(), kWebHost, kRepository, "2.74"), UpdateError);
}

// An installation and a staged update of it, in a temporary root.
class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup::update_set_step_hook(nullptr);
        setup::update_set_read_fault(nullptr);
        ASSERT_TRUE(platform::remove_tree(dir_.path()));
        ASSERT_TRUE(platform::make_dir(dir_.path()));
        // Old files; the update changes all but LICENSE, adds a notice and leaves the old extra DLL alone.
        old_ = { { "kest_launcher.exe", "MZ old launcher" }, { "kest_battle_live.exe", "MZ old game" },
            { "SDL2.dll", "MZ old sdl" }, { "README.txt", "old readme" }, { "LICENSE", "licence" },
            { "NOTICE.md", "old notice" } };
        new_ = { { "kest_launcher.exe", "MZ new launcher" }, { "kest_battle_live.exe", "MZ new game" },
            { "SDL2.dll", "MZ new sdl" }, { "README.txt", "new readme" }, { "LICENSE", "licence" },
            { "NOTICE.md", "new notice" }, { "third-party-notices/SDL2/LICENSE.txt", "zlib licence" } };
        for (const auto& [path, text] : old_)
            put(dir_.path() + "/" + path, text);
        put(dir_.path() + "/extra.dll", "MZ extra");
        stage(new_);
    }
    void TearDown() override
    {
        setup::update_set_step_hook(nullptr);
        setup::update_set_read_fault(nullptr);
        setup::update_set_surroundings(setup::update_system_surroundings());
    }
    // Surroundings that record the programs the updater starts (and, when given, its message boxes) instead of
    // starting them, never sleep, and find no launcher to wait for; TearDown puts the system's back.
    static void record_surroundings(std::vector<std::string>* started, std::vector<std::string>* messages = nullptr)
    {
        setup::UpdateSurroundings around = setup::update_system_surroundings();
        around.sleep = [](uint32_t) {};
        around.message = [messages](const std::string&, const std::string& text) {
            if (messages != nullptr)
                messages->push_back(text);
        };
        around.start = [started](const std::string& program, const std::string&) {
            // Recorded with '/' between its parts, whatever separator the system's paths take.
            std::string path = program;
            std::replace(path.begin(), path.end(), '\\', '/');
            started->push_back(path);
            return true;
        };
        around.wait = [](uint32_t, uint32_t) { return platform::ProcessWait::NotFound; };
        // A check's requests go to a closed port of this machine, should one be made.
        static const platform::HttpsTestRoute kNowhere { "", 1 };
        around.route = &kNowhere;
        setup::update_set_surroundings(around);
    }

    // Runs the apply mode as the launcher starts it.
    int apply() const
    {
        std::vector<std::string> arguments = { "worker", "--update-apply", dir_.path(), "4242" };
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        return setup::update_main(static_cast<int>(argv.size()), argv.data());
    }
    // The last line of the updater's log, with its line feed.
    std::string last_line() const
    {
        const kit::Bytes bytes = kit::read_file(dir_.path() + "/kest-update.log");
        const std::string text(bytes.begin(), bytes.end());
        return text.empty() ? text : text.substr(text.rfind('\n', text.size() - 2) + 1);
    }
    static void put(const std::string& path, const std::string& text)
    {
        ASSERT_TRUE(platform::make_dirs(platform::parent_dir(path)));
        ASSERT_TRUE(kit::write_file(path, kit::Bytes(text.begin(), text.end())));
    }
    static std::string digest(const std::string& text)
    {
        return platform::sha256_hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    void stage(const std::map<std::string, std::string>& files)
    {
        setup::UpdateManifest manifest { "v2.75.0", {} };
        for (const auto& [path, text] : files) {
            put(dir_.path() + "/.kest-update/payload/" + path, text);
            manifest.files[path] = digest(text);
        }
        put(dir_.path() + "/.kest-update/pending.json", setup::update_manifest_text(manifest));
    }
    // The installation holds exactly `files` (plus extra.dll) and nothing is pending.
    void expect_installation(const std::map<std::string, std::string>& files, const std::string& label)
    {
        for (const auto& [path, text] : new_) {
            const kit::Bytes bytes = kit::read_file(dir_.path() + "/" + path);
            const auto wanted = files.find(path);
            if (wanted == files.end())
                EXPECT_FALSE(platform::path_exists(dir_.path() + "/" + path)) << label << ": " << path;
            else
                EXPECT_EQ(std::string(bytes.begin(), bytes.end()), wanted->second) << label << ": " << path;
        }
        EXPECT_TRUE(platform::file_exists(dir_.path() + "/extra.dll")) << label;
        for (const char* name : { "pending.json", "journal.json", "payload", "backup", "replacement.tmp" })
            EXPECT_FALSE(platform::path_exists(dir_.path() + "/.kest-update/" + name)) << label << ": " << name;
    }

    kit::TempDir dir_ { "update-install" };
    std::map<std::string, std::string> old_;
    std::map<std::string, std::string> new_;
};

TEST_F(UpdateInstall, InstallsEveryChangedFileWithTheLauncherLast)
{
    EXPECT_EQ(setup::update_manifest_text({ "v9.0.0", { { "b", "2" }, { "a", "1" } } }),
        R"({"files":{"a":"1","b":"2"},"tag":"v9.0.0"})");
    std::vector<std::string> replaced;
    setup::update_set_step_hook([&](const char* step, const std::string& path) {
        if (std::string(step) == "replace")
            replaced.push_back(path);
    });
    EXPECT_TRUE(setup::update_install(dir_.path()));
    // LICENSE already carries the new digest and is skipped.
    EXPECT_EQ(replaced,
        (std::vector<std::string> { "NOTICE.md", "README.txt", "SDL2.dll", "kest_battle_live.exe",
            "third-party-notices/SDL2/LICENSE.txt", "kest_launcher.exe" }));
    expect_installation(new_, "installed");
    EXPECT_FALSE(setup::update_install(dir_.path())); // nothing pending
}

// A failure at any file operation of the install restores the old installation and removes the update.
TEST_F(UpdateInstall, AFailureAtAnyStepRollsBack)
{
    for (int breaking = 1;; ++breaking) {
        SetUp();
        int steps = 0;
        std::string broken;
        setup::update_set_step_hook([&](const char* step, const std::string& path) {
            // The manifest's removal, the restart mark and the clearing of the work entries ignore failures; a
            // kill there is the next test's.
            const std::string name = step;
            if (++steps == breaking && name != "remove" && name != "removed" && name != "restore" && name != "clear") {
                broken = std::string(step) + " " + path;
                throw UpdateError("injected at " + broken);
            }
        });
        bool installed = false;
        try {
            installed = setup::update_install(dir_.path());
        } catch (const setup::UpdateRolledBack& error) {
            EXPECT_EQ(std::string(error.what()), "injected at " + broken);
            std::map<std::string, std::string> old = old_;
            expect_installation(old, "rolled back after " + broken);
        } catch (const UpdateError& error) {
            // A backup's failure too is refused before anything is replaced: none fails outside the rollback.
            ADD_FAILURE() << "not rolled back after " << broken << ": " << error.what();
        }
        if (installed) {
            expect_installation(new_, "no failure");
            EXPECT_GT(breaking, 10);
            break;
        }
    }
}

// An install cut off at any file operation (the process ends there) is completed by the next one.
TEST_F(UpdateInstall, AnInterruptedInstallIsCompletedNextTime)
{
    struct Interrupted { };
    for (int breaking = 1;; ++breaking) {
        SetUp();
        int steps = 0;
        setup::update_set_step_hook([&](const char*, const std::string&) {
            if (++steps == breaking)
                throw Interrupted {};
        });
        bool finished = false;
        try {
            finished = setup::update_install(dir_.path());
        } catch (const Interrupted&) {
            setup::update_set_step_hook(nullptr);
            EXPECT_TRUE(setup::update_install(dir_.path()));
        }
        expect_installation(new_, "cut at step " + std::to_string(breaking));
        if (finished)
            break;
    }
}

// The steps around the manifest: an apply cut off just after it removed pending.json, or while it cleared its work
// entries, is finished by the next (which removes what is left and answers true, so that the launcher starts again).
TEST_F(UpdateInstall, AnApplyCutOffAroundTheManifestIsFinishedNextTime)
{
    struct Interrupted { };
    std::vector<std::string> cuts;
    for (const char* wanted : { "remove pending.json", "removed pending.json", "clear payload", "clear backup",
             "clear release.zip", "clear replacement.tmp", "clear journal.json" }) {
        SetUp();
        setup::update_set_step_hook([&](const char* step, const std::string& path) {
            if (std::string(step) + " " + path == wanted)
                throw Interrupted {};
        });
        EXPECT_THROW(setup::update_install(dir_.path()), Interrupted) << wanted;
        setup::update_set_step_hook(nullptr);
        const bool manifest = platform::file_exists(dir_.path() + "/.kest-update/pending.json");
        EXPECT_EQ(setup::update_apply_ended(setup::update_paths(dir_.path())), !manifest) << wanted;
        EXPECT_TRUE(setup::update_install(dir_.path())) << wanted;
        expect_installation(new_, std::string("cut at ") + wanted);
        EXPECT_FALSE(setup::update_install(dir_.path())) << wanted << ": nothing pending afterwards";
    }
}

// A rollback cut off at any step after the failure that started it: the next apply either finishes the install
// (cut while restoring) or, the files restored, says the rollback's reason again and removes what is left.
TEST_F(UpdateInstall, AnInterruptedRollbackIsFinishedNextTime)
{
    struct Interrupted { };
    for (int cut = 1;; ++cut) {
        SetUp();
        int after_failure = 0;
        bool failed = false;
        // The launcher goes last, so every other changed file is restored after this failure.
        setup::update_set_step_hook([&](const char* step, const std::string& path) {
            if (!failed && std::string(step) == "replace" && path == "kest_launcher.exe") {
                failed = true;
                throw UpdateError("injected");
            }
            if (failed && ++after_failure == cut)
                throw Interrupted {};
        });
        bool interrupted = false;
        try {
            setup::update_install(dir_.path());
        } catch (const Interrupted&) {
            interrupted = true;
        } catch (const UpdateError&) {
        }
        setup::update_set_step_hook(nullptr);
        if (!interrupted) {
            expect_installation(old_, "rolled back whole");
            EXPECT_GT(cut, 10);
            break;
        }
        // Once the files are restored, the restart mark holds the reason: the rollback is ended as it began.
        const bool restored = platform::file_exists(dir_.path() + "/.kest-update/restart.mark");
        if (restored) {
            try {
                setup::update_install(dir_.path());
                ADD_FAILURE() << "cut " << cut << ": the rollback's reason was not said";
            } catch (const setup::UpdateRolledBack& error) {
                EXPECT_EQ(std::string(error.what()), "injected") << "cut " << cut;
            }
        } else {
            EXPECT_TRUE(platform::file_exists(dir_.path() + "/.kest-update/pending.json")) << "cut " << cut;
            EXPECT_TRUE(setup::update_install(dir_.path())) << "cut " << cut;
        }
        expect_installation(restored ? old_ : new_, "rollback cut at step " + std::to_string(cut));
    }
}

// An apply stopped at any step (the process ends there), the launcher's start included, is finished by the next
// apply: the update is installed, the next apply starts the launcher in every case (also when the stop came after
// the journal was gone), and the work folder is left empty; a third apply has nothing to do.
TEST_F(UpdateInstall, AnApplyStoppedAtAnyStepHasTheNextStartTheLauncher)
{
    std::vector<std::string> started;
    record_surroundings(&started);
    const std::string launcher = dir_.path() + "/kest_launcher.exe";
    const std::string work = dir_.path() + "/.kest-update";
    std::vector<std::string> stops;
    for (int stop = 1;; ++stop) {
        SetUp();
        started.clear();
        const std::string where = apply_stopped_at(stop, [this] { return apply(); });
        if (where.empty()) {
            expect_installation(new_, "whole apply");
            EXPECT_EQ(started, std::vector<std::string> { launcher });
            EXPECT_EQ(last_line(), "Update installed.\n");
            EXPECT_TRUE(platform::list_dir(work).empty());
            break;
        }
        stops.push_back(where);
        // Started once already when stopped right after the start.
        const size_t before = where == "started kest_launcher.exe" ? 1 : 0;
        EXPECT_EQ(started.size(), before) << where;
        const bool manifest = platform::file_exists(work + "/pending.json");
        const bool journal = platform::file_exists(work + "/journal.json");
        EXPECT_EQ(apply(), 0) << where;
        EXPECT_EQ(started.size(), before + 1) << where;
        EXPECT_EQ(started.back(), launcher) << where;
        EXPECT_EQ(last_line(),
            manifest      ? "Update installed.\n"
                : journal ? "Work files of an interrupted update removed.\n"
                          : "Interrupted update already ended; starting the launcher again.\n")
            << where;
        expect_installation(new_, "stopped at " + where);
        EXPECT_TRUE(platform::list_dir(work).empty()) << where;
        EXPECT_EQ(apply(), 0) << where;
        EXPECT_EQ(started.size(), before + 1) << where;
        EXPECT_EQ(last_line(), "No pending update.\n") << where;
    }
    // The stops include the window between the journal's removal and the launcher's start.
    for (const char* window : { "clear journal.json", "start kest_launcher.exe", "started kest_launcher.exe" })
        EXPECT_NE(std::find(stops.begin(), stops.end(), window), stops.end()) << window;
}

#ifndef _WIN32
// A link at the updater's log fails the apply before anything is installed, and nothing is written through it.
TEST_F(UpdateInstall, ALinkAtTheLogFailsTheApplyAndIsNeverWrittenThrough)
{
    std::vector<std::string> started;
    std::vector<std::string> messages;
    record_surroundings(&started, &messages);
    kit::TempDir outside("update-outside");
    put(outside.path() + "/victim.txt", "victim");
    ASSERT_EQ(::symlink((outside.path() + "/victim.txt").c_str(), (dir_.path() + "/kest-update.log").c_str()), 0);

    std::vector<std::string> arguments = { "worker", "--update-apply", dir_.path(), "4242" };
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    EXPECT_EQ(setup::update_main(static_cast<int>(argv.size()), argv.data()), 1);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(messages,
        std::vector<std::string> { "Update could not finish. Reopen the launcher to retry; see kest-update.log." });
    EXPECT_TRUE(platform::file_exists(dir_.path() + "/.kest-update/pending.json"));
    for (const auto& [path, text] : old_) {
        const kit::Bytes bytes = kit::read_file(dir_.path() + "/" + path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << path;
    }
    const kit::Bytes victim = kit::read_file(outside.path() + "/victim.txt");
    EXPECT_EQ(std::string(victim.begin(), victim.end()), "victim");
    EXPECT_TRUE(platform::path_is_link(dir_.path() + "/kest-update.log"));
}
#endif

TEST_F(UpdateInstall, ADamagedStagedFileOrJournalIsRefused)
{
    put(dir_.path() + "/.kest-update/payload/SDL2.dll", "MZ tampered");
    try {
        setup::update_install(dir_.path());
        ADD_FAILURE() << "a tampered file was installed";
    } catch (const setup::UpdateRolledBack& error) {
        EXPECT_EQ(std::string(error.what()), "Staged file checksum mismatch: SDL2.dll");
    }
    expect_installation(old_, "tampered");

    stage(new_);
    put(dir_.path() + "/.kest-update/journal.json", R"({"LICENSE":null})");
    try {
        setup::update_install(dir_.path());
        ADD_FAILURE() << "a foreign journal was used";
    } catch (const UpdateError& error) {
        EXPECT_EQ(std::string(error.what()), "Invalid recovery journal");
    }
    EXPECT_TRUE(platform::file_exists(dir_.path() + "/.kest-update/pending.json"));

    for (const char* manifest : { "{}", R"({"files":{"../x.dll":"aa"},"tag":"v1.0.0"})", "not json" }) {
        put(dir_.path() + "/.kest-update/pending.json", manifest);
        EXPECT_THROW(setup::update_install(dir_.path()), UpdateError) << manifest;
    }
}

// A staged file longer than a package may hold is refused at once, before it is read, as a damaged one is: the
// update is rolled back, said, and the launcher started.
TEST_F(UpdateInstall, AStagedFileTooLargeIsRefusedAtOnce)
{
    std::vector<std::string> started;
    std::vector<std::string> messages;
    record_surroundings(&started, &messages);
    std::filesystem::resize_file(
        std::filesystem::path(dir_.path() + "/.kest-update/payload/SDL2.dll"), setup::kUpdateSizeLimit + 1);
    EXPECT_EQ(apply(), 0);
    EXPECT_EQ(last_line(), "Update install failed: Staged file too large: SDL2.dll\n");
    EXPECT_EQ(messages, std::vector<std::string> { "Update failed; previous files restored. See kest-update.log." });
    EXPECT_EQ(started, std::vector<std::string> { dir_.path() + "/kest_launcher.exe" });
    expect_installation(old_, "refused");
    EXPECT_EQ(apply(), 0);
    EXPECT_EQ(last_line(), "No pending update.\n");
    EXPECT_EQ(started.size(), 1u);
}

// Something that cannot take a file where the update places one (a folder at a new file's name, a file where a
// folder of it goes): the update is refused before anything is replaced, naming the path, and dropped; the launcher
// starts, and starts again next time without the same failing apply.
struct BlockedCase {
    const char* name;
    const char* blocked; // what is in the way, below the root
    bool folder; // a folder there (else a file)
    const char* why;
};
const BlockedCase kBlocked[] = {
    { "FolderAtANewFile", "third-party-notices/SDL2/LICENSE.txt", true, "is not a regular file" },
    { "FileAtAFolder", "third-party-notices", false, "is not a folder" },
};
class UpdateBlocked : public UpdateInstall, public kest_test::TableRow<BlockedCase> { };

KEST_TABLE_TEST(UpdateBlocked, IsRefusedBeforeAnythingIsReplaced)
{
    const BlockedCase& c = table_row();
    std::vector<std::string> started;
    std::vector<std::string> messages;
    record_surroundings(&started, &messages);
    const std::string in_the_way = dir_.path() + "/" + c.blocked;
    const std::string kept = c.folder ? in_the_way + "/mine.txt" : in_the_way;
    put(kept, "the player's own");
    std::vector<std::string> replaced;
    setup::update_set_step_hook([&](const char* step, const std::string& path) {
        if (std::string(step) == "replace" || std::string(step) == "backup")
            replaced.push_back(path);
    });
    EXPECT_EQ(apply(), 0);
    // Paths as the updater joins them: the root, then the package path with the system's separator.
    const auto native = [&](std::string path) {
        std::replace(path.begin(), path.end(), '/', platform::path_separator());
        return dir_.path() + platform::path_separator() + path;
    };
    EXPECT_EQ(last_line(),
        "Update install failed: Cannot place " + native("third-party-notices/SDL2/LICENSE.txt") + ": "
            + native(c.blocked) + " " + c.why + "\n");
    EXPECT_TRUE(replaced.empty());
    EXPECT_EQ(messages, std::vector<std::string> { "Update failed; previous files restored. See kest-update.log." });
    EXPECT_EQ(started, std::vector<std::string> { dir_.path() + "/kest_launcher.exe" });
    for (const auto& [path, text] : old_) {
        const kit::Bytes bytes = kit::read_file(dir_.path() + "/" + path);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << path;
    }
    const kit::Bytes mine = kit::read_file(kept);
    EXPECT_EQ(std::string(mine.begin(), mine.end()), "the player's own");
    EXPECT_TRUE(platform::list_dir(dir_.path() + "/.kest-update").empty());
    EXPECT_EQ(apply(), 0);
    EXPECT_EQ(last_line(), "No pending update.\n");
    EXPECT_EQ(started.size(), 1u);
}
KEST_TABLE(Update, UpdateBlocked, kest_test::table_rows(kBlocked), kest_test::CaseName());

// What a refused apply leaves: the launcher started once, the refusal said once (its log line and the message box),
// every installed file as it was but `changed` (checked by the case), the work folder empty; the next apply has
// nothing to do and does not start the launcher again.
class UpdateRefused : public UpdateInstall {
protected:
    void expect_refused(const std::string& line, const std::string& changed)
    {
        EXPECT_EQ(apply(), 0);
        EXPECT_EQ(last_line(), "Update install failed: " + line + "\n");
        EXPECT_EQ(
            messages_, std::vector<std::string> { "Update failed; previous files restored. See kest-update.log." });
        EXPECT_EQ(started_, std::vector<std::string> { dir_.path() + "/kest_launcher.exe" });
        for (const auto& [path, text] : old_) {
            if (path == changed)
                continue;
            const kit::Bytes bytes = kit::read_file(dir_.path() + "/" + path);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << path;
        }
        if (changed != "third-party-notices") { // else the link leads to a folder of the case's own
            EXPECT_FALSE(platform::path_exists(dir_.path() + "/third-party-notices/SDL2/LICENSE.txt"));
        }
        EXPECT_TRUE(platform::list_dir(dir_.path() + "/.kest-update").empty());
        EXPECT_EQ(apply(), 0);
        EXPECT_EQ(last_line(), "No pending update.\n");
        EXPECT_EQ(started_.size(), 1u);
    }
    // A path below the root as the updater joins it: the package path with the system's separator.
    std::string native(std::string path) const
    {
        std::replace(path.begin(), path.end(), '/', platform::path_separator());
        return dir_.path() + platform::path_separator() + path;
    }
    // Every read of the installed file at the package path `path` fails from now on (until SetUp), as a failing
    // disk would make it fail.
    void fail_reads_of(const std::string& path) const
    {
        setup::update_set_read_fault([installed = native(path)](const std::string& read) { return read == installed; });
    }

    std::vector<std::string> started_;
    std::vector<std::string> messages_;
};

// An installed file that its backup cannot read whole (a huge sparse file, no permission, an input error, also when
// the file grows past the limit or its reads start failing only at its backup) or a link to a file or a folder out
// of the installation: the update is refused before anything is replaced, naming the file, and nothing is written
// through the link. A link is refused before anything is backed up; the other files are refused by their backup, and
// the partial backup (the files before it in the manifest's order) goes with the other work files.
struct UnreadableCase {
    const char* name;
    const char* path; // the installed path in question, below the root
    bool posix; // made with POSIX calls
    const char* why; // after "Cannot back up PATH: "; nullptr: refused by the link rule
    const char* at = nullptr; // the step of the apply at which the file fails (else it is made so before)
};
const UnreadableCase kUnreadable[] = {
    { "HugeSparseFile", "SDL2.dll", false, "larger than 536870912 bytes" },
    { "NoPermission", "SDL2.dll", true, "Permission denied" },
    { "InputError", "SDL2.dll", false, "it cannot be read" },
    { "InputErrorAtTheBackup", "SDL2.dll", false, "it cannot be read", "backup" },
    { "GrownHugeAtTheBackup", "SDL2.dll", false, "larger than 536870912 bytes", "backup" },
    { "LinkToAFileOutside", "SDL2.dll", true, nullptr },
    { "LinkToAFolderOutside", "third-party-notices", true, nullptr },
};
class UpdateUnreadable : public UpdateRefused, public kest_test::TableRow<UnreadableCase> { };
// The huge sparse file: 1 TiB (the Windows build's C library refuses that length: one byte over the limit there).
#ifdef _WIN32
constexpr uint64_t kHugeFile = setup::kUpdateSizeLimit + 1;
#else
constexpr uint64_t kHugeFile = uint64_t { 1 } << 40;
#endif

KEST_TABLE_TEST(UpdateUnreadable, IsRefusedNamingTheFileAndTheLauncherStarts)
{
    const UnreadableCase& c = table_row();
#ifdef _WIN32
    if (c.posix)
        GTEST_SKIP() << "made with POSIX calls";
#else
    if (std::string(c.name) == "NoPermission" && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads a file of mode 000";
#endif
    record_surroundings(&started_, &messages_);
    const std::string at = dir_.path() + "/" + c.path;
    const std::string outside = dir_.path() + "-outside";
    ASSERT_TRUE(platform::remove_tree(outside));
    ASSERT_TRUE(platform::make_dir(outside));
    put(outside + "/theirs.dll", "MZ theirs");
    put(outside + "/SDL2/LICENSE.txt", "theirs");
    const std::string name(c.name);
    const bool huge = std::string(c.why == nullptr ? "" : c.why).rfind("larger", 0) == 0;
    if (name == "HugeSparseFile") {
        std::filesystem::resize_file(std::filesystem::path(at), kHugeFile);
    }
    if (name == "InputError") {
        fail_reads_of(c.path);
    }
    std::vector<std::string> backed_up;
    std::vector<std::string> replaced;
    setup::update_set_step_hook([&](const char* step, const std::string& path) {
        if (std::string(step) == "backup")
            backed_up.push_back(path);
        if (std::string(step) == "replace")
            replaced.push_back(path);
        if (c.at == nullptr || std::string(step) != c.at || path != c.path)
            return;
        // The installed file grows past the limit, or its reads start failing.
        if (huge)
            std::filesystem::resize_file(std::filesystem::path(at), kHugeFile);
        else
            fail_reads_of(c.path);
    });
#ifndef _WIN32
    if (name == "NoPermission") {
        ASSERT_EQ(::chmod(at.c_str(), 0), 0);
    }
    if (name == "LinkToAFileOutside") {
        ASSERT_TRUE(platform::remove_file(at));
        ASSERT_EQ(::symlink((outside + "/theirs.dll").c_str(), at.c_str()), 0);
    }
    if (name == "LinkToAFolderOutside") {
        ASSERT_EQ(::symlink(outside.c_str(), at.c_str()), 0);
    }
#endif
    const std::string line = c.why == nullptr ? "Refusing symbolic link or reparse point: " + native(c.path)
                                              : "Cannot back up " + native(c.path) + ": " + c.why;
    expect_refused(line, c.path);
    EXPECT_TRUE(replaced.empty());
    // Its backup was begun after those of the files before it in the manifest's order; a link was refused first.
    const std::vector<std::string> up_to_it = { "LICENSE", "NOTICE.md", "README.txt", "SDL2.dll" };
    EXPECT_EQ(backed_up, c.why != nullptr ? up_to_it : std::vector<std::string> {});
#ifndef _WIN32
    if (name == "NoPermission") {
        ASSERT_EQ(::chmod(at.c_str(), 0644), 0);
    }
#endif
    if (huge) {
        platform::FileStamp stamp;
        ASSERT_TRUE(platform::file_stamp(at, &stamp));
        EXPECT_EQ(stamp.size, kHugeFile);
    } else if (c.why != nullptr) {
        const kit::Bytes bytes = kit::read_file(at);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "MZ old sdl");
    } else {
        EXPECT_TRUE(platform::path_is_link(at));
    }
    const kit::Bytes theirs = kit::read_file(outside + "/theirs.dll");
    EXPECT_EQ(std::string(theirs.begin(), theirs.end()), "MZ theirs");
    EXPECT_FALSE(platform::path_exists(outside + "/SDL2/LICENSE.txt.tmp"));
    const kit::Bytes notice = kit::read_file(outside + "/SDL2/LICENSE.txt");
    EXPECT_EQ(std::string(notice.begin(), notice.end()), "theirs");
    platform::remove_tree(outside);
}
KEST_TABLE(Update, UpdateUnreadable, kest_test::table_rows(kUnreadable), kest_test::CaseName());

// The temporaries that a journal's or a manifest's write killed before its rename leaves behind are work files too: a
// refusal clears them with the rest.
TEST_F(UpdateRefused, TheTemporariesOfAKilledWriteAreClearedWithTheRest)
{
    record_surroundings(&started_, &messages_);
    const std::string work = dir_.path() + "/.kest-update";
    put(work + "/journal.tmp", "{\"SDL2.dll\":");
    put(work + "/pending.tmp", "{\"files\":");
    put(work + "/pending.json", "not json");
    expect_refused("Invalid staged update removed: " + native(".kest-update/pending.json")
            + " is not a JSON object of files and a tag",
        "");
}

// A manifest that is not a staged update's (a path out of the installation, an absolute one or one with a backslash;
// a truncated, garbage or huge file; a folder, a link to a valid manifest out of the installation, a FIFO): a check
// answers that an update is staged, and the apply removes it with its work files, names the manifest with the reason,
// changes nothing installed, writes or removes nothing through a link, and starts the launcher.
enum class ManifestEntry { File, Folder, Link, Fifo };
struct InvalidManifestCase {
    const char* name;
    std::string (*text)(const std::string& valid); // from the valid manifest's text
    const char* before; // the refusal: `before`, the manifest's path, `after`
    const char* after;
    ManifestEntry entry = ManifestEntry::File; // what is at the manifest's name
};
std::string with_path(const std::string& valid, const char* path)
{
    nlohmann::json json = nlohmann::json::parse(valid);
    json["files"][path] = std::string(64, 'a');
    return json.dump();
}
std::string unchanged(const std::string& valid)
{
    return valid;
}
const InvalidManifestCase kInvalidManifests[] = {
    { "ParentFolder", [](const std::string& valid) { return with_path(valid, "../x.dll"); }, "",
        " names a path outside the allowed files" },
    { "AbsolutePath", [](const std::string& valid) { return with_path(valid, "/x.dll"); }, "",
        " names a path outside the allowed files" },
    { "Backslash", [](const std::string& valid) { return with_path(valid, "third-party-notices\\x.txt"); }, "",
        " names a path outside the allowed files" },
    { "Truncated", [](const std::string& valid) { return valid.substr(0, valid.size() / 2); }, "",
        " is not a JSON object of files and a tag" },
    { "Garbage", [](const std::string&) { return std::string("\x01\xfe garbage {[\"", 14); }, "",
        " is not a JSON object of files and a tag" },
    { "Huge", [](const std::string& valid) { return valid + std::string(setup::kUpdateMetadataLimit, ' '); },
        "File too large: ", "" },
    { "Folder", unchanged, "", " is not a regular file", ManifestEntry::Folder },
    { "LinkToAValidManifestOutside", unchanged, "Refusing symbolic link or reparse point: ", "", ManifestEntry::Link },
    { "Fifo", unchanged, "", " is not a regular file", ManifestEntry::Fifo },
};
class UpdateInvalidManifest : public UpdateRefused, public kest_test::TableRow<InvalidManifestCase> { };

KEST_TABLE_TEST(UpdateInvalidManifest, IsRemovedSaidAndTheLauncherStarts)
{
    const InvalidManifestCase& c = table_row();
#ifdef _WIN32
    if (c.entry == ManifestEntry::Link || c.entry == ManifestEntry::Fifo)
        GTEST_SKIP() << "made with POSIX calls";
#endif
    record_surroundings(&started_, &messages_);
    const std::string manifest = dir_.path() + "/.kest-update/pending.json";
    const kit::Bytes valid = kit::read_file(manifest);
    const std::string text = c.text(std::string(valid.begin(), valid.end()));
    const std::string outside = dir_.path() + "-outside";
    ASSERT_TRUE(platform::remove_tree(outside));
    if (c.entry == ManifestEntry::File) {
        put(manifest, text);
    } else {
        ASSERT_TRUE(platform::remove_file(manifest));
    }
    if (c.entry == ManifestEntry::Folder) {
        put(manifest + "/pending.json", text);
    }
#ifndef _WIN32
    if (c.entry == ManifestEntry::Link) {
        put(outside + "/pending.json", text);
        ASSERT_EQ(::symlink((outside + "/pending.json").c_str(), manifest.c_str()), 0);
    }
    if (c.entry == ManifestEntry::Fifo) {
        ASSERT_EQ(::mkfifo(manifest.c_str(), 0600), 0);
    }
#endif
    // A check leaves whatever is there to the apply (the link rule fails it at a link), without a request.
    if (c.entry != ManifestEntry::Link) {
        port_pin_set(setup::kUpdateHostsKey, "api.feed.test web.feed.test objects.feed.test media.feed.test");
        try {
            EXPECT_EQ(setup::update_check(dir_.path(), "kest-port/korvath", "v2.74.0"), 10);
        } catch (const UpdateError& error) {
            ADD_FAILURE() << "the check failed: " << error.what();
        }
        port_pin_reset();
        EXPECT_TRUE(platform::path_exists(dir_.path() + "/.kest-update/payload/SDL2.dll"));
    }
    const std::string named = native(".kest-update/pending.json");
    expect_refused("Invalid staged update removed: " + std::string(c.before) + named + c.after, "");
    if (c.entry == ManifestEntry::Link) {
        const kit::Bytes kept = kit::read_file(outside + "/pending.json");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
    }
    platform::remove_tree(outside);
}
KEST_TABLE(Update, UpdateInvalidManifest, kest_test::table_rows(kInvalidManifests), kest_test::CaseName());

// A refused or rolled-back update whose apply is stopped at any step (the process ends there), the clearing of its
// work files and the launcher's start included. While a manifest or a journal is left as a file, the launcher takes
// it for an interrupted update and runs the apply again: that apply says the reason (again, when the stopped one had
// said it), clears every work file and starts the launcher, nothing installed has changed, and a third apply has
// nothing to do. Once neither is left, the launcher runs no apply: the log already says why, and its next check
// removes the restart mark left behind without a word (a folder at the manifest's name is answered as a staged
// update, and the apply follows).
enum class Refusal { InvalidManifest, FolderAtTheManifest, TargetBlocked, BackupFails, DamagedPayload };
struct StoppedRefusalCase {
    const char* name;
    Refusal refusal;
};
// The damaged payload is rolled back, with a journal; the others are refused before the backup ends.
const StoppedRefusalCase kStoppedRefusals[] = {
    { "InvalidManifest", Refusal::InvalidManifest },
    { "FolderAtTheManifest", Refusal::FolderAtTheManifest },
    { "TargetBlocked", Refusal::TargetBlocked },
    { "BackupFails", Refusal::BackupFails },
    { "DamagedPayload", Refusal::DamagedPayload },
};
class UpdateStoppedRefusal : public UpdateRefused, public kest_test::TableRow<StoppedRefusalCase> {
protected:
    // How many lines of the log are `line`.
    size_t log_lines(const std::string& line) const
    {
        const kit::Bytes bytes = kit::read_file(dir_.path() + "/kest-update.log");
        const std::string text = "\n" + std::string(bytes.begin(), bytes.end());
        size_t count = 0;
        for (size_t at = text.find("\n" + line + "\n"); at != std::string::npos;
             at = text.find("\n" + line + "\n", at + 1))
            ++count;
        return count;
    }
    // The launcher's check, as its schedule or its user starts one: false when it answers that an update is staged;
    // true when it went on to the feed, whose request fails (nothing answers; record_surroundings routes it), as long
    // as that request is its only failure.
    bool check_went_on(const std::string& where) const
    {
        port_pin_set(setup::kUpdateHostsKey, "api.feed.test web.feed.test objects.feed.test media.feed.test");
        bool went_on = false;
        try {
            const int result = setup::update_check(dir_.path(), "kest-port/korvath", "v2.74.0");
            EXPECT_EQ(result, 10) << where;
        } catch (const UpdateError& error) {
            went_on = true;
            EXPECT_EQ(std::string(error.what()).find(".kest-update"), std::string::npos)
                << where << ": " << error.what();
        }
        port_pin_reset();
        return went_on;
    }
};

KEST_TABLE_TEST(UpdateStoppedRefusal, HasTheNextApplySayWhyClearAndStartTheLauncher)
{
    const StoppedRefusalCase& c = table_row();
    record_surroundings(&started_, &messages_);
    const std::string work = dir_.path() + "/.kest-update";
    const std::string notice = "third-party-notices/SDL2/LICENSE.txt";
    const std::string manifest = native(".kest-update/pending.json");
    std::string reason;
    switch (c.refusal) {
    case Refusal::InvalidManifest:
        reason = "Invalid staged update removed: " + manifest + " is not a JSON object of files and a tag";
        break;
    case Refusal::FolderAtTheManifest:
        reason = "Invalid staged update removed: " + manifest + " is not a regular file";
        break;
    case Refusal::TargetBlocked:
        reason = "Cannot place " + native(notice) + ": " + native(notice) + " is not a regular file";
        break;
    case Refusal::BackupFails: reason = "Cannot back up " + native("SDL2.dll") + ": it cannot be read"; break;
    case Refusal::DamagedPayload: reason = "Staged file checksum mismatch: SDL2.dll"; break;
    }
    const std::string failed = "Update install failed: " + reason;
    const auto prepare = [&] {
        if (c.refusal == Refusal::InvalidManifest) {
            put(work + "/pending.json", "not json");
        } else if (c.refusal == Refusal::FolderAtTheManifest) {
            ASSERT_TRUE(platform::remove_file(work + "/pending.json"));
            ASSERT_TRUE(platform::make_dir(work + "/pending.json"));
        } else if (c.refusal == Refusal::TargetBlocked) {
            put(dir_.path() + "/" + notice + "/mine.txt", "the player's own");
        } else if (c.refusal == Refusal::DamagedPayload) {
            put(work + "/payload/SDL2.dll", "MZ damaged sdl");
        } else if (c.refusal == Refusal::BackupFails) {
            fail_reads_of("SDL2.dll"); // at its backup, in every apply
        }
    };
    std::vector<std::string> stops;
    for (int stop = 1;; ++stop) {
        SetUp();
        prepare();
        started_.clear();
        messages_.clear();
        const std::string where = apply_stopped_at(stop, [this] { return apply(); });
        if (where.empty()) {
            EXPECT_EQ(last_line(), failed + "\n");
            EXPECT_EQ(log_lines(failed), 1u);
            EXPECT_EQ(started_, std::vector<std::string> { dir_.path() + "/kest_launcher.exe" });
            EXPECT_TRUE(platform::list_dir(work).empty());
            break;
        }
        stops.push_back(where);
        // Started once already when stopped right after the start.
        const size_t before = where == "started kest_launcher.exe" ? 1 : 0;
        EXPECT_EQ(started_.size(), before) << where;
        // What the launcher takes for an interrupted update: a manifest or a journal as a file.
        const bool interrupted
            = platform::file_exists(work + "/pending.json") || platform::file_exists(work + "/journal.json");
        // Work files left are those of an interrupted update, so that the launcher runs the apply again; a folder
        // at the manifest's name never was one.
        if (c.refusal != Refusal::FolderAtTheManifest
            && (platform::path_exists(work + "/payload") || platform::path_exists(work + "/backup"))) {
            EXPECT_TRUE(interrupted) << where;
        }
        const size_t said = log_lines(failed);
        // Neither is there: the launcher runs no apply, and the log must say why already. A check answers that an
        // update is staged only while a folder is at the manifest's name, and the apply follows.
        if (!interrupted && check_went_on(where)) {
            EXPECT_EQ(said, 1u) << where << ": the log does not say why";
            EXPECT_TRUE(platform::list_dir(work).empty()) << where;
            EXPECT_EQ(started_.size(), before) << where;
            EXPECT_EQ(apply(), 0) << where;
            EXPECT_EQ(last_line(), "No pending update.\n") << where;
            EXPECT_EQ(started_.size(), before) << where;
            EXPECT_EQ(log_lines(failed), 1u) << where;
            continue;
        }
        EXPECT_EQ(apply(), 0) << where;
        EXPECT_EQ(last_line(), failed + "\n") << where;
        EXPECT_EQ(log_lines(failed), said + 1) << where;
        ASSERT_FALSE(messages_.empty()) << where;
        EXPECT_EQ(messages_.back(), "Update failed; previous files restored. See kest-update.log.") << where;
        ASSERT_EQ(started_.size(), before + 1) << where;
        EXPECT_EQ(started_.back(), dir_.path() + "/kest_launcher.exe") << where;
        EXPECT_TRUE(platform::list_dir(work).empty()) << where;
        for (const auto& [path, text] : old_) {
            const kit::Bytes bytes = kit::read_file(dir_.path() + "/" + path);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << where << ": " << path;
        }
        EXPECT_EQ(apply(), 0) << where;
        EXPECT_EQ(last_line(), "No pending update.\n") << where;
        EXPECT_EQ(started_.size(), before + 1) << where;
    }
    // The stops include every step of the clearing, from the mark before the manifest goes to the launcher's start.
    for (const char* step : { "mark restart.mark", "remove pending.json", "removed pending.json", "clear payload",
             "clear backup", "clear journal.json", "start kest_launcher.exe", "started kest_launcher.exe" })
        EXPECT_NE(std::find(stops.begin(), stops.end(), step), stops.end()) << step;
}
KEST_TABLE(Update, UpdateStoppedRefusal, kest_test::table_rows(kStoppedRefusals), kest_test::CaseName());

// A folder at the lock's name can never be the lock: the apply fails at once, naming it, without waiting.
TEST_F(UpdateInstall, AFolderAtTheLockFailsAtOnceNamingIt)
{
    std::vector<std::string> started;
    std::vector<std::string> messages;
    setup::UpdateSurroundings around = setup::update_system_surroundings();
    uint32_t pauses = 0;
    around.sleep = [&pauses](uint32_t) { ++pauses; };
    around.message = [&messages](const std::string&, const std::string& text) { messages.push_back(text); };
    around.start = [&started](const std::string& program, const std::string&) {
        started.push_back(program);
        return true;
    };
    around.wait = [](uint32_t, uint32_t) { return platform::ProcessWait::NotFound; };
    setup::update_set_surroundings(around);
    const std::string lock = dir_.path() + platform::path_separator() + ".kest-launcher.lock";
    ASSERT_TRUE(platform::make_dir(lock));
    EXPECT_EQ(apply(), 1);
    EXPECT_EQ(pauses, 0u);
    EXPECT_EQ(last_line(),
        "Update failed: Close the launcher and retry the update: " + lock
            + " is not a regular file and cannot be the lock\n");
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(platform::dir_exists(lock));
}

// A lock that another program holds through every attempt: the line names the lock.
TEST_F(UpdateInstall, AHeldLockIsNamed)
{
    setup::UpdateSurroundings around = setup::update_system_surroundings();
    uint32_t pauses = 0;
    around.sleep = [&pauses](uint32_t) { ++pauses; };
    around.message = [](const std::string&, const std::string&) {};
    around.start = [](const std::string&, const std::string&) { return true; };
    around.wait = [](uint32_t, uint32_t) { return platform::ProcessWait::NotFound; };
    setup::update_set_surroundings(around);
    const std::string lock = dir_.path() + platform::path_separator() + ".kest-launcher.lock";
    platform::ExclusiveFile held;
    ASSERT_TRUE(held.open(lock));
    EXPECT_EQ(apply(), 1);
    EXPECT_EQ(pauses, 299u);
    EXPECT_EQ(last_line(),
        "Update failed: Close the launcher and retry the update: " + lock + " is held by another program\n");
}

// Addresses of the feed and its redirects: https, an accepted host exactly, then a printable path.
TEST(LauncherUpdate, OnlyTheFeedsHostsAreAccepted)
{
    port_pin_reset();
    EXPECT_THROW(setup::update_feed(), UpdateError); // not pinned
    port_pin_set(setup::kUpdateHostsKey, "api.feed.test  web.feed.test objects.feed.test media.feed.test");
    const setup::UpdateFeed feed = setup::update_feed();
    EXPECT_EQ(feed.api_host, "api.feed.test");
    EXPECT_EQ(feed.web_host, "web.feed.test");
    const struct {
        const char* url;
        const char* target; // nullptr: refused
    } kUrls[] = {
        { "https://objects.feed.test/blob/1?sig=a%2Fb", "/blob/1?sig=a%2Fb" },
        { "https://media.feed.test", "/" },
        { "http://objects.feed.test/blob", nullptr },
        { "https://objects.feed.test:443/blob", nullptr },
        { "https://user@objects.feed.test/blob", nullptr },
        { "https://objects.feed.test.evil.test/blob", nullptr },
        { "https://OBJECTS.feed.test/blob", nullptr },
        { "https://objects.feed.test?x=1", nullptr },
        { "https://objects.feed.test/a b", nullptr },
        { "https://objects.feed.test/a\r\nX: y", nullptr },
    };
    for (const auto& u : kUrls) {
        std::string host;
        std::string target;
        EXPECT_EQ(setup::update_url_split(u.url, feed, &host, &target), u.target != nullptr) << u.url;
        if (u.target != nullptr) {
            EXPECT_EQ(target, u.target) << u.url;
        }
    }
    for (const char* bad : { "api.feed.test web.feed.test objects.feed.test",
             "api.feed.test web.feed.test objects.feed.test Media.feed.test", "a b c d:443" }) {
        port_pin_set(setup::kUpdateHostsKey, bad);
        EXPECT_THROW(setup::update_feed(), UpdateError) << bad;
    }
    port_pin_reset();
}

// The system's HTTPS client (WinHTTP under Wine, libcurl on Linux) reports a failed connection with its own text
// and passes no body on; the loopback port 443 has no server that could prove itself as 127.0.0.1.
TEST(LauncherUpdate, TheHttpsClientReportsAServerThatCannotBeReached)
{
    bool body = false;
    const platform::HttpsResponse response = platform::https_get(
        { "127.0.0.1", "/repos/kest-port/korvath/releases/latest", "application/vnd.github+json", "KVTH-Updater", 5 },
        [&](const uint8_t*, size_t) {
            body = true;
            return true;
        });
    EXPECT_FALSE(response.answered);
    EXPECT_FALSE(response.error.empty());
    EXPECT_FALSE(body);
}

// Packages as the ZIP library reads them: every member checked in the package's order before it is written.
TEST(LauncherUpdate, PackagesAreUnpackedOnlyWhenEveryMemberIsSafe)
{
    const std::vector<kit::ZipMember> good
        = { { "kest_launcher.exe", "MZ launcher" }, { "kest_battle_live.exe", "MZ game", 0 }, { "SDL2.dll", "MZ sdl" },
              { "README.txt", "readme" }, { "LICENSE", "licence" }, { "NOTICE.md", "notice" },
              { "third-party-notices/", "", 040755 }, { "third-party-notices/SDL2/LICENSE.txt", "zlib licence" } };
    const std::string kUnsafe = "Unsafe or unexpected ZIP member: ";
    const struct {
        const char* label;
        std::vector<kit::ZipMember> extra; // added after the good members
        const char* left_out; // a good member left out
        std::string error;
    } kCases[] = {
        { "symbolic link", { { "zlib1.dll", "SDL2.dll", 0120777 } }, nullptr, kUnsafe + "zlib1.dll" },
        { "encrypted", { { "zlib1.dll", "MZ zlib", 0100644, true } }, nullptr, kUnsafe + "zlib1.dll" },
        { "launcher again in capitals", { { "KEST_LAUNCHER.EXE", "MZ other" } }, nullptr,
            kUnsafe + "KEST_LAUNCHER.EXE" },
        { "directory as a file type", { { "third-party-notices/a.txt", "", 040755 } }, nullptr,
            kUnsafe + "third-party-notices/a.txt" },
        // 7 bytes stored, 3 stated: the library yields 3 bytes whose CRC is not the 7 bytes' one.
        { "stated size smaller", { { "zlib1.dll", "MZ zlib", 0100644, false, 3 } }, nullptr,
            "ZIP member fails its CRC check (minizip error -105): zlib1.dll" },
        { "stated size larger", { { "zlib1.dll", "MZ zlib", 0100644, false, 100 } }, nullptr,
            "ZIP member size differs from its stated size: zlib1.dll" },
        { "no notice", {}, "third-party-notices/SDL2/LICENSE.txt",
            "Update is missing required binaries or licence notices" },
        { "game not a program", { { "kest_battle_live.exe", "PE game" } }, "kest_battle_live.exe",
            "Not a Windows executable: kest_battle_live.exe" },
    };
    for (const auto& c : kCases) {
        kit::TempDir root("update-unpack");
        std::vector<kit::ZipMember> members;
        for (const kit::ZipMember& member : good)
            if (c.left_out == nullptr || member.name != c.left_out)
                members.push_back(member);
        members.insert(members.end(), c.extra.begin(), c.extra.end());
        ASSERT_TRUE(kit::write_zip(root / "package.zip", members)) << c.label;
        ASSERT_TRUE(platform::make_dir(root / ".kest-update"));
        try {
            setup::update_unpack_package(root.path(), root / "package.zip");
            ADD_FAILURE() << c.label << " was unpacked";
        } catch (const UpdateError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.label;
        }
    }

    kit::TempDir root("update-unpack");
    ASSERT_TRUE(kit::write_zip(root / "package.zip", good));
    ASSERT_TRUE(platform::make_dir(root / ".kest-update"));
    const std::map<std::string, std::string> files = setup::update_unpack_package(root.path(), root / "package.zip");
    std::map<std::string, std::string> wanted;
    for (const kit::ZipMember& member : good)
        if (!member.data.empty())
            wanted[member.name]
                = platform::sha256_hex(reinterpret_cast<const uint8_t*>(member.data.data()), member.data.size());
    EXPECT_EQ(files, wanted);
    const kit::Bytes notice = kit::read_file(root / ".kest-update/payload/third-party-notices/SDL2/LICENSE.txt");
    EXPECT_EQ(std::string(notice.begin(), notice.end()), "zlib licence");
    // The payload folder is made new: a second unpack into it is refused.
    EXPECT_THROW(setup::update_unpack_package(root.path(), root / "package.zip"), UpdateError);
    const std::string not_zip = "not a package";
    kit::write_file(root / "not.zip", kit::Bytes(not_zip.begin(), not_zip.end()));
    platform::remove_tree(root / ".kest-update/payload");
    EXPECT_THROW(setup::update_unpack_package(root.path(), root / "not.zip"), UpdateError);
}

} // namespace
} // namespace launcher_update_test
