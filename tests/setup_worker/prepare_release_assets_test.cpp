#include "game/campaign/campaign_events.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "platform/process.h"
#include "setup_worker/prepare_release_assets.h"
#include "setup_worker/prepare_writers.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/worker_data.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tests/setup_worker/kit_rom_pins.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/intro_data_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/rom_image_writer.h"
#include "tools/fixture_kit/sound_hw_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_kit_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <string>
#include <vector>

namespace prepare_release_assets_test {
namespace {

using kit::Bytes;

constexpr const char* kRefused = "Setup failed: Rename the incomplete kest-data-v15 folder and retry setup.\n";

// The bytes the doubles write for the pinned files.
Bytes double_campaign_events()
{
    return kit::fixed_payload(kCampaignEventsMagic, kit::pattern_bytes(kCampaignEventsPayloadSize, 40));
}

Bytes double_survival()
{
    return kit::fixed_payload(kSurvivalMagic, kit::pattern_bytes(kSurvivalPayloadSize, 41));
}

void double_write(const setup::PrepareContext& context, const std::string& relative, const Bytes& bytes)
{
    ASSERT_TRUE(kit::write_file(context.stage + "/" + relative, bytes)) << relative;
}

// Test doubles of the writers of the prepared files: each writes its files with invented contents.
void double_text_and_maps(const setup::PrepareContext& context)
{
    for (const char* name : { "ui_data.bin", "map_catalog.bin" })
        double_write(context, std::string("build/native/") + name, kit::pattern_bytes(8, 42));
}

void double_graphics(const setup::PrepareContext& context)
{
    for (const char* name :
        { "presentation.bin", "commander_rules.bin", "startup.bin", "combat_arena.bin", "intro_data_v2.bin" })
        double_write(context, std::string("build/native/") + name, kit::pattern_bytes(8, 43));
    double_write(context, "build/native/survival.bin", double_survival());
}

void double_battle_graphics(const setup::PrepareContext& context)
{
    for (const char* name : { "land.bin", "cutscene.bin", "factory.bin", "corner.bin", "field_v3.bin", "cpu.bin",
             "day.bin", "tilefx.bin", "capture.bin", "objectfx.bin", "blastfx.bin", "cargo.bin" })
        double_write(context, std::string("build/native/") + name, kit::pattern_bytes(8, 44));
    double_write(context, "build/native/campaign_events.bin", double_campaign_events());
}

void double_credits(const setup::PrepareContext& context)
{
    double_write(context, "build/native/campaign_credits.bin", kit::pattern_bytes(8, 45));
}

// The pack of the double: the ARM7 program followed by the volume table, as the run handed them over.
void double_sound(const setup::PrepareContext& context, const setup::SoundInputs& inputs)
{
    Bytes pack(inputs.arm7.begin(), inputs.arm7.end());
    pack.insert(pack.end(), inputs.volume_table.begin(), inputs.volume_table.end());
    double_write(context, "build/native-audio-driver/kest.bin", pack);
}

const setup::PrepareWriters kDoubles { double_text_and_maps, double_graphics, double_battle_graphics, double_credits,
    double_sound };

// The run step before which the killing doubles stop the run as a kill would (1..5 before each writer, 6 after the
// last; 0 never): the staging folder is moved to the name of an earlier run's, its lock beside it unheld as a dead
// process leaves it, and the run ends at once.
int kill_step = 0;
constexpr const char* kKilledStaging = ".kest-setup-0badf00d";

void kill_here(const setup::PrepareContext& context, int step)
{
    if (step != kill_step)
        return;
    const std::string staging = platform::parent_dir(context.stage);
    const std::string install = platform::parent_dir(staging);
    ASSERT_TRUE(platform::rename_new(staging, install + "/" + kKilledStaging));
    ASSERT_TRUE(kit::write_file(install + "/" + kKilledStaging + ".lock", Bytes {}));
    throw setup::SetupError("killed");
}

const setup::PrepareWriters kKilling {
    [](const setup::PrepareContext& context) {
        kill_here(context, 1);
        double_text_and_maps(context);
    },
    [](const setup::PrepareContext& context) {
        kill_here(context, 2);
        double_graphics(context);
    },
    [](const setup::PrepareContext& context) {
        kill_here(context, 3);
        double_battle_graphics(context);
    },
    [](const setup::PrepareContext& context) {
        kill_here(context, 4);
        double_credits(context);
    },
    [](const setup::PrepareContext& context, const setup::SoundInputs& inputs) {
        kill_here(context, 5);
        double_sound(context, inputs);
        kill_here(context, 6);
    },
};

// A second worker started on the same install folder while the first prepares (its arguments set by the test), and
// what it answered and printed.
struct SecondRun {
    std::vector<std::string> args;
    const setup::WorkerData* data = nullptr;
    int status = -1;
    std::string out;
    std::string err;
};
SecondRun second_run;

// The first run's writers, which start the second run in the middle of the first.
const setup::PrepareWriters kWithSecondRun { [](const setup::PrepareContext& context) {
                                                std::vector<char*> argv;
                                                for (std::string& arg : second_run.args)
                                                    argv.push_back(arg.data());
                                                testing::internal::CaptureStdout();
                                                testing::internal::CaptureStderr();
                                                second_run.status = setup::worker_main(static_cast<int>(argv.size()),
                                                    argv.data(), *second_run.data, kDoubles);
                                                second_run.err = testing::internal::GetCapturedStderr();
                                                second_run.out = testing::internal::GetCapturedStdout();
                                                double_text_and_maps(context);
                                            },
    double_graphics, double_battle_graphics, double_credits, double_sound };

// The log of a whole run on the kit's image with the doubles.
constexpr const char* kWholeRunLog = "@@KEST_PROGRESS@@ 5 Verifying ROM\r\n"
                                     "Verifying the ROM and extracting game files.\n"
                                     "KEVO verified: 1270 game files extracted\n"
                                     "@@KEST_PROGRESS@@ 25 Preparing original text and maps\r\n"
                                     "Preparing original font, text, and campaign events.\n"
                                     "@@KEST_PROGRESS@@ 32 Preparing graphics and presentation\r\n"
                                     "@@KEST_PROGRESS@@ 45 Preparing battle graphics\r\n"
                                     "@@KEST_PROGRESS@@ 60 Preparing campaign credits\r\n"
                                     "@@KEST_PROGRESS@@ 70 Preparing real-time sound data\r\n"
                                     "@@KEST_PROGRESS@@ 92 Finalising installation\r\n"
                                     "@@KEST_PROGRESS@@ 100 Setup completed\r\n"
                                     "Setup completed.\n";

class WorkerTest : public ::testing::Test {
protected:
    // The kit's image with its worker data and pins ("kest_fixture rom"), written once for the suite; each test has
    // an install folder of its own.
    static void SetUpTestSuite()
    {
        kit_ = new kit::TempDir("worker-kit");
        std::string folder = kit_->path();
        char* argv[] = { folder.data() };
        ASSERT_EQ(kit::run_rom_command(1, argv), 0);
    }
    static void TearDownTestSuite()
    {
        delete kit_;
        kit_ = nullptr;
    }

    void SetUp() override
    {
        image_ = kit::read_file(rom_);
        // The kit's worker data folder alone: the worker's own lists, and the kit's files in place of those that
        // only the supported image gives.
        data_ = setup::WorkerData::from_folder(*kit_ / "worker-data");
        // The pins of the doubles' files; the pack's are its size and SHA-256.
        const Bytes pack = expected_pack();
        port_pin_set("kest.bin.size", std::to_string(pack.size()));
        port_pin_set("kest.bin.sha256", platform::sha256_hex(pack.data(), pack.size()));
        const Bytes events = double_campaign_events();
        port_pin_set("campaign_events.bin", kit::digest_text(kit::fnv1a64(Bytes(events.begin() + 4, events.end()))));
        const Bytes survival = double_survival();
        port_pin_set("survival.bin", kit::digest_text(kit::fnv1a64(Bytes(survival.begin() + 4, survival.end()))));
    }
    void TearDown() override { port_pin_reset(); }

    // The ARM7 program of the kit's image and its volume table (the 724 bytes at 0x02151634).
    Bytes expected_pack() const
    {
        Bytes pack(image_.begin() + image_u32(0x30), image_.begin() + image_u32(0x30) + image_u32(0x3C));
        const Bytes volumes = kit::volume_table();
        pack.insert(pack.end(), volumes.begin(), volumes.end());
        return pack;
    }
    uint32_t image_u32(size_t at) const
    {
        return image_[at] | image_[at + 1] << 8 | image_[at + 2] << 16 | static_cast<uint32_t>(image_[at + 3]) << 24;
    }

    // Runs the worker on the kit's image (or `rom`) with the install folder; answers the status.
    int run(const setup::PrepareWriters& writers = kDoubles) { return run_args({ rom_, install_ }, writers); }
    int run_args(std::vector<std::string> args, const setup::PrepareWriters& writers = kDoubles)
    {
        args.insert(args.begin(), "prepare_release_assets");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        return setup::worker_main(static_cast<int>(argv.size()), argv.data(), data_, writers);
    }
    // Runs the worker as run() does, keeping what it printed on standard output and standard error in out_ and err_.
    int run_captured()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = run();
        err_ = testing::internal::GetCapturedStderr();
        out_ = testing::internal::GetCapturedStdout();
        return status;
    }
    std::string log() const
    {
        const Bytes bytes = kit::read_file(install_ + "/kest-setup.log");
        return std::string(bytes.begin(), bytes.end());
    }
    // The names in the install folder.
    std::vector<std::string> install_names() const { return platform::list_dir(install_); }

    static kit::TempDir* kit_;
    kit::TempDir dir_ { "worker" };
    std::string rom_ = *kit_ / "rom.nds";
    std::string install_ = dir_.path();
    std::string data_folder_ = dir_ / "kest-data-v15";
    Bytes image_;
    setup::WorkerData data_;
    std::string out_;
    std::string err_;
};

kit::TempDir* WorkerTest::kit_ = nullptr;

TEST_F(WorkerTest, PreparesTheDataFolderAndMovesItIntoPlace)
{
    ASSERT_EQ(run_captured(), 0) << log();
    // Everything went into the log.
    EXPECT_EQ(out_, "");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(log(), kWholeRunLog);
    // Nothing but the log, the inputs and the data folder: the staging folder is gone.
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-data-v15", "kest-setup.log" }));
    EXPECT_TRUE(platform::file_exists(data_folder_ + "/ready"));
    EXPECT_EQ(kit::read_file(data_folder_ + "/extract/files/top.bin"), kit::pattern_bytes(0x40, 304));
    EXPECT_TRUE(platform::file_exists(data_folder_ + "/extract/files/bmap/empty"));
    EXPECT_EQ(kit::read_file(data_folder_ + "/build/native-audio-driver/kest.bin"), expected_pack());
    EXPECT_EQ(setup::data_folder_problem(data_folder_), "");
}

// A run killed at any step leaves its staging folder; the next run removes it and prepares the data folder. One case
// per step, so that the test's shards share the runs out; after the first, the install folder holds the log of an
// earlier run (the worker writes its log anew), as a run killed after an earlier one finds it.
class KilledRunTest : public WorkerTest, public kest_test::TableRow<int> { };

KEST_TABLE_TEST(KilledRunTest, TheNextRunRemovesAKilledRunsStagingFolder)
{
    const int step = table_row();
    if (step > 1) {
        const std::string earlier = "Setup completed.\n";
        ASSERT_TRUE(kit::write_file(install_ + "/kest-setup.log", Bytes(earlier.begin(), earlier.end())));
    }
    kill_step = step;
    EXPECT_EQ(run(kKilling), 1);
    kill_step = 0;
    EXPECT_EQ(install_names(),
        (std::vector<std::string> { kKilledStaging, std::string(kKilledStaging) + ".lock", "kest-setup.log" }));
    ASSERT_EQ(run(), 0) << log();
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-data-v15", "kest-setup.log" }));
    ASSERT_TRUE(platform::remove_tree(data_folder_));
}

KEST_TABLE(Steps, KilledRunTest, kest_test::table_range(1, 7),
    [](const ::testing::TestParamInfo<int>& step) { return "KilledAtStep" + std::to_string(step.param); });

// Only the run's own names are cleaned, only real folders and files, and never one whose lock a live run holds.
TEST_F(WorkerTest, OnlyStaleStagingFoldersOfTheRunsOwnNamesAreRemoved)
{
    const auto put = [&](const std::string& name) { ASSERT_TRUE(kit::write_file(install_ + "/" + name, Bytes { 7 })); };
    put(".kest-setup-1234abcd/data/ui_data.bin"); // a live run's, its lock held below
    platform::ExclusiveFile live;
    ASSERT_TRUE(live.open(install_ + "/.kest-setup-1234abcd.lock"));
    put(".kest-setup-keep/file"); // not eight digits
    put(".kest-setup-ABCDEF12/file"); // upper case
    put("kest-setup-12345678/file"); // no dot
    put(".kest-setup-87654321"); // a file of a folder's name
    put(".kest-setup-2468ace0/data/ui_data.bin"); // an earlier run's, its lock gone
    put(".kest-setup-99999999.lock"); // an earlier run's lock without its folder
    std::vector<std::string> kept = { ".kest-setup-1234abcd", ".kest-setup-1234abcd.lock", ".kest-setup-87654321",
        ".kest-setup-ABCDEF12", ".kest-setup-keep", "kest-data-v15", "kest-setup-12345678", "kest-setup.log" };
#ifndef _WIN32
    // A link of a run's name to a folder elsewhere: neither it nor what it points to is touched.
    kit::TempDir outside("worker-outside");
    ASSERT_TRUE(kit::write_file(outside / "keep.bin", Bytes { 1 }));
    ASSERT_EQ(::symlink(outside.path().c_str(), (install_ + "/.kest-setup-0000aaaa").c_str()), 0);
    kept.insert(kept.begin(), ".kest-setup-0000aaaa");
#endif
    ASSERT_EQ(run(), 0) << log();
    EXPECT_EQ(install_names(), kept);
    EXPECT_TRUE(platform::file_exists(install_ + "/.kest-setup-1234abcd/data/ui_data.bin"));
#ifndef _WIN32
    EXPECT_EQ(kit::read_file(outside / "keep.bin"), Bytes { 1 });
#endif
}

TEST_F(WorkerTest, ASecondRunReportsTheFolderAndChangesNothing)
{
    ASSERT_EQ(run(), 0) << log();
    ASSERT_EQ(run(), 0) << log();
    EXPECT_EQ(log(), "@@KEST_PROGRESS@@ 100 Game data is already prepared\r\nGame data is already prepared.\n");
}

// A run that finds the data folder complete still removes what an earlier run killed between its final rename and
// the removal of its staging folder left: that empty staging folder and its lock, held by no one.
TEST_F(WorkerTest, AnAlreadyPreparedRunRemovesAKilledRunsStagingFolder)
{
    ASSERT_EQ(run(), 0) << log();
    ASSERT_TRUE(platform::make_dir(install_ + "/" + kKilledStaging));
    ASSERT_TRUE(kit::write_file(install_ + "/" + kKilledStaging + ".lock", Bytes {}));
    ASSERT_EQ(run(), 0) << log();
    EXPECT_EQ(log(), "@@KEST_PROGRESS@@ 100 Game data is already prepared\r\nGame data is already prepared.\n");
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-data-v15", "kest-setup.log" }));
    EXPECT_EQ(setup::data_folder_problem(data_folder_), "");
}

// A second worker on the same install folder while the first prepares it refuses at once and says why; it writes
// nothing, so the first run's log stays whole. The lock file a killed run left behind (held by no one) blocks no
// run, and no lock stays behind a run.
TEST_F(WorkerTest, ASecondWorkerInTheSameFolderIsRefused)
{
    ASSERT_TRUE(kit::write_file(install_ + "/.kest-setup.lock", Bytes {}));
    second_run = SecondRun {};
    second_run.args = { "prepare_release_assets", rom_, install_ };
    second_run.data = &data_;
    ASSERT_EQ(run(kWithSecondRun), 0) << log();
    EXPECT_EQ(second_run.status, 1);
    EXPECT_EQ(second_run.err, "Another setup is running in " + install_ + "; wait until it ends, then retry.\n");
    EXPECT_EQ(second_run.out, "");
    EXPECT_EQ(log(), kWholeRunLog);
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-data-v15", "kest-setup.log" }));
    EXPECT_EQ(setup::data_folder_problem(data_folder_), "");
    // Once the first has ended, the next run has the folder.
    ASSERT_EQ(run(), 0) << log();
    EXPECT_EQ(log(), "@@KEST_PROGRESS@@ 100 Game data is already prepared\r\nGame data is already prepared.\n");
}

// A ROM argument that is not a regular file of a cartridge image's size at most is refused before anything of it is
// read: a FIFO with no writer is not waited on, a device is not read without end, a folder or an oversized file is
// not taken into memory. The run fails at progress 5 with its message, and the input is left as it was.
struct RomInputCase {
    const char* name;
    std::string (*make)(const std::string& dir); // makes the input below dir, answers its path
    const char* why; // the message's text after "The ROM image <path>"
    void (*unchanged)(const std::string& path);
};

constexpr uint64_t kOneBytePastACartridge = 536870913;
constexpr const char* kNotARegularFile = " is not a regular file; choose the ROM image file itself";

const RomInputCase kRomInputCases[] = {
    { "Folder",
        [](const std::string& dir) {
            EXPECT_TRUE(kit::write_file(dir + "/rom-folder/inside.bin", Bytes { 1 }));
            return dir + "/rom-folder";
        },
        kNotARegularFile,
        [](const std::string& path) {
            EXPECT_EQ(platform::list_dir(path), std::vector<std::string> { "inside.bin" });
            EXPECT_EQ(kit::read_file(path + "/inside.bin"), Bytes { 1 });
        } },
    // One byte past the largest cartridge image (128 KiB << 12 = 536870912 bytes), written sparse: no data is on the
    // disk.
    { "OversizedSparseFile",
        [](const std::string& dir) {
            const std::string path = dir + "/huge.nds";
            EXPECT_TRUE(kit::write_file(path, Bytes {}));
            std::filesystem::resize_file(std::filesystem::path(path), kOneBytePastACartridge);
            return path;
        },
        " has 536870913 bytes, more than a cartridge image holds (536870912)",
        [](const std::string& path) {
            platform::FileStamp stamp;
            ASSERT_TRUE(platform::file_stamp(path, &stamp));
            EXPECT_EQ(stamp.size, kOneBytePastACartridge);
        } },
#ifndef _WIN32
    { "Fifo",
        [](const std::string& dir) {
            const std::string path = dir + "/rom.fifo";
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
            return path;
        },
        kNotARegularFile,
        [](const std::string& path) {
            EXPECT_TRUE(platform::other_than_file_exists(path));
            EXPECT_FALSE(platform::dir_exists(path));
        } },
    { "EndlessDevice", [](const std::string&) { return std::string("/dev/zero"); }, kNotARegularFile,
        [](const std::string& path) { EXPECT_TRUE(platform::other_than_file_exists(path)); } },
#endif
};

class RomInputTest : public WorkerTest, public kest_test::TableRow<RomInputCase> { };

KEST_TABLE_TEST(RomInputTest, IsRefusedBeforeItIsRead)
{
    kit::TempDir inputs("worker-inputs");
    rom_ = table_row().make(inputs.path());
    const std::string failure = "Setup failed: The ROM image " + rom_ + table_row().why + "\n";
    EXPECT_EQ(run_captured(), 1);
    EXPECT_EQ(log(),
        "@@KEST_PROGRESS@@ 5 Verifying ROM\r\n"
        "Verifying the ROM and extracting game files.\n"
            + failure);
    EXPECT_EQ(err_, failure);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-setup.log" }));
    table_row().unchanged(rom_);
}

KEST_TABLE(Worker, RomInputTest, kest_test::table_rows(kRomInputCases), kest_test::CaseName());

// A run that cannot open its log (no install folder, a link, a folder or a FIFO at the log's name) says why on
// standard error, never waits, writes nothing and changes nothing: a link's target keeps its bytes, a folder its
// files, a FIFO stays a FIFO.
struct LogCase {
    const char* name;
    // Prepares the install folder `dir` (or a path below it) and answers the install folder of the run.
    std::string (*make)(const std::string& dir, const std::string& outside);
    // The line on standard error.
    std::string (*said)(const std::string& install);
    void (*unchanged)(const std::string& install, const std::string& outside);
};

std::string log_path_of(const std::string& install)
{
    return install + "/kest-setup.log";
}

const LogCase kLogCases[] = {
    { "InstallFolderMissing", [](const std::string& dir, const std::string&) { return dir + "/missing"; },
        [](const std::string& install) {
            return "Setup failed: The install folder " + install
                + " does not exist. Create it, or name an existing folder as the second argument, and run the setup "
                  "again.";
        },
        [](const std::string& install, const std::string&) { EXPECT_FALSE(platform::path_exists(install)); } },
    { "InstallFolderIsAFile",
        [](const std::string& dir, const std::string&) {
            EXPECT_TRUE(kit::write_file(dir + "/file", Bytes { 'f' }));
            return dir + "/file";
        },
        [](const std::string& install) {
            return "Setup failed: The install folder " + install
                + " is not a folder. Name an existing folder as the second argument and run the setup again.";
        },
        [](const std::string& install, const std::string&) { EXPECT_EQ(kit::read_file(install), Bytes { 'f' }); } },
    { "LogIsAFolder",
        [](const std::string& dir, const std::string&) {
            EXPECT_TRUE(kit::write_file(log_path_of(dir) + "/kept.txt", Bytes { 'k' }));
            return dir;
        },
        [](const std::string& install) {
            return "Cannot open the log " + log_path_of(install) + ": not a regular file";
        },
        [](const std::string& install, const std::string&) {
            EXPECT_EQ(kit::read_file(log_path_of(install) + "/kept.txt"), Bytes { 'k' });
        } },
#ifndef _WIN32
    { "LogIsAFifo",
        [](const std::string& dir, const std::string&) {
            EXPECT_EQ(::mkfifo(log_path_of(dir).c_str(), 0600), 0);
            return dir;
        },
        [](const std::string& install) {
            return "Cannot open the log " + log_path_of(install) + ": not a regular file";
        },
        [](const std::string& install, const std::string&) {
            EXPECT_TRUE(platform::other_than_file_exists(log_path_of(install)));
        } },
    { "LogIsALink",
        [](const std::string& dir, const std::string& outside) {
            EXPECT_TRUE(kit::write_file(outside + "/victim.txt", Bytes { 'v' }));
            EXPECT_EQ(::symlink((outside + "/victim.txt").c_str(), log_path_of(dir).c_str()), 0);
            return dir;
        },
        [](const std::string& install) { return "Refusing symbolic link or reparse point: " + log_path_of(install); },
        [](const std::string& install, const std::string& outside) {
            EXPECT_TRUE(platform::path_is_link(log_path_of(install)));
            EXPECT_EQ(kit::read_file(outside + "/victim.txt"), Bytes { 'v' });
        } },
#endif
};

class LogTest : public WorkerTest, public kest_test::TableRow<LogCase> { };

KEST_TABLE_TEST(LogTest, ARunThatCannotOpenItsLogSaysWhyAndChangesNothing)
{
    kit::TempDir outside("worker-outside");
    install_ = table_row().make(dir_.path(), outside.path());
    const std::vector<std::string> before = platform::list_dir(dir_.path());
    EXPECT_EQ(run_captured(), 1);
    EXPECT_EQ(err_, table_row().said(install_) + "\n");
    EXPECT_EQ(out_, "");
    EXPECT_EQ(platform::list_dir(dir_.path()), before);
    table_row().unchanged(install_, outside.path());
}

KEST_TABLE(Worker, LogTest, kest_test::table_rows(kLogCases), kest_test::CaseName());

// The worker's data files read from a folder are regular files: anything else there is refused, naming it.
TEST(WorkerData, AFolderAtADataFileIsRefused)
{
    kit::TempDir root("worker-data");
    ASSERT_TRUE(kit::write_file(root / "ports/runtime/startup_layout.inc", Bytes { 'x' }));
    ASSERT_TRUE(platform::make_dirs(root / "config/KEVO/rom.sha1"));
    try {
        setup::WorkerData::from_folder(root.path());
        ADD_FAILURE() << "a folder was taken for a data file";
    } catch (const setup::SetupError& error) {
        EXPECT_EQ(std::string(error.what()),
            "The worker's data file " + (root / "config/KEVO/rom.sha1") + " cannot be read: not a regular file");
    }
    ASSERT_TRUE(platform::remove_tree(root / "config"));
    const setup::WorkerData data = setup::WorkerData::from_folder(root.path());
    ASSERT_NE(data.find("ports/runtime/startup_layout.inc"), nullptr);
    EXPECT_EQ(*data.find("ports/runtime/startup_layout.inc"), "x");
    EXPECT_EQ(data.find("config/KEVO/rom.sha1"), nullptr);
}

TEST_F(WorkerTest, AnotherRomImageFailsAtVerifyingAndLeavesNoFolder)
{
    const std::string wanted = platform::sha1_hex(image_.data(), image_.size());
    image_[0x1000] ^= 0x20;
    rom_ = dir_ / "rom.nds";
    ASSERT_TRUE(kit::write_file(rom_, image_));
    EXPECT_EQ(run_captured(), 1);
    // The fixed text, then the file it is about and, in plain words, which image the worker takes.
    const std::string failure = "Setup failed: Input does not match the repository KEVO SHA-1: " + rom_
        + " is not the supported ROM image (this file: " + std::to_string(image_.size()) + " bytes, SHA-1 "
        + platform::sha1_hex(image_.data(), image_.size()) + "; the setup takes only the image whose SHA-1 is " + wanted
        + ")\n";
    EXPECT_EQ(log(),
        "@@KEST_PROGRESS@@ 5 Verifying ROM\r\n"
        "Verifying the ROM and extracting game files.\n"
            + failure);
    // The failure on standard error too, for a run from a terminal; the progress stays in the log.
    EXPECT_EQ(err_, failure);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-setup.log", "rom.nds" }));
}

TEST_F(WorkerTest, AMissingRomImageFailsWithTheSystemsText)
{
    rom_ = dir_ / "absent.nds";
    EXPECT_EQ(run_captured(), 1);
    EXPECT_NE(log().find("Setup failed: Cannot open " + rom_ + ": "), std::string::npos) << log();
    EXPECT_EQ(err_, log().substr(log().find("Setup failed: ")));
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-setup.log" }));
}

// The files of the kit's own prepared folder that the worker must write byte for byte from the kit's image.
Bytes kit_fixed(const char* magic, const Bytes& payload)
{
    return kit::fixed_payload(magic, payload);
}

TEST_F(WorkerTest, TheWorkersWritersPrepareTheKitsImageWhole)
{
    port_pin_reset();
    ASSERT_EQ(kest_test::pin_kit_rom_values(*kit_ / "pinned-values.txt"), "");
    ASSERT_EQ(run(setup::prepare_writers()), 0) << log();
    const std::string text = log();
    // 1,270 files: the kit's tree (top.bin, bmap/empty, bmap/003), the picture, icon and sound files of the art (46),
    // and the 1,224 other files of the kit's prepared folder's ROM tree.
    EXPECT_NE(text.find("KEVO verified: 1270 game files extracted\n"), std::string::npos) << text;
    // The sound pack's summary: the kit's archive gives 299 sequences, 63 archived sequences and the stream.
    EXPECT_NE(text.find("\n363 entries (including staff stream), 2 banks, "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 17), "Setup completed.\n");
    EXPECT_EQ(setup::data_folder_problem(data_folder_), "");

    const std::string native = data_folder_ + "/build/native/";
    const kit::CampaignEvents events;
    struct Same {
        const char* file;
        Bytes bytes;
    };
    const Same same[] = {
        { "map_catalog.bin", kit_fixed("KEM2", kit::MapCatalog(events).payload()) },
        { "campaign_events.bin", kit_fixed("KEC1", events.payload()) },
        { "commander_rules.bin", kit_fixed("KRX1", kit::CommandersBuilder().payload()) },
        { "startup.bin", kit_fixed("KES1", kit::StartupScripts().payload()) },
        { "survival.bin", kit_fixed("KEV1", kit::SurvivalWriter().payload()) },
        { "cpu.bin", kit::container("KEI1", kit::CpuWriter().payload()) },
        { "cargo.bin", kit::container("KEG1", kit::CargoWriter().payload()) },
        // The field art of the kit's prepared folder.
        { "field_v3.bin", kit::container("KEM3", kit::CombatData().files().field_payload()) },
        // The intro data of the kit's prepared folder.
        { "intro_data_v2.bin", kit::intro_runtime_data().bytes() },
    };
    for (const Same& file : same)
        EXPECT_EQ(kit::read_file(native + file.file), file.bytes) << file.file;
    // presentation.bin: "KEP2" and its 682,597 payload bytes.
    EXPECT_EQ(kit::read_file(native + "presentation.bin").size(), 682601u);
    // The battle-art files that hold the kit's tables in part: the corner's 13 arrays and 17 typed records (its
    // first 29,758 bytes; the pictures follow, zero-filled), the cutscene's unit sound records and footstep cues,
    // and the land names, two of each group at one address ("/bmap/t0" twice, then "/bmap/t2" twice).
    const Bytes corner = kit::read_file(native + "corner.bin");
    const kit::CornerBuilder kitCorner = kit::corner_panel_art();
    ASSERT_EQ(corner.size(), 16u + 53798u);
    EXPECT_TRUE(std::equal(kitCorner.payload().begin(), kitCorner.payload().begin() + 29758, corner.begin() + 16));
    const Bytes cutscene = kit::read_file(native + "cutscene.bin");
    const Bytes kitCutscene = kit::CutsceneBuilder().payload();
    ASSERT_EQ(cutscene.size(), 16u + 48496u);
    EXPECT_TRUE(std::equal(kitCutscene.begin() + 47836, kitCutscene.end(), cutscene.begin() + 16 + 47836));
    const Bytes land = kit::read_file(native + "land.bin");
    ASSERT_EQ(land.size(), 16u + 544u);
    EXPECT_EQ(std::string(land.begin() + 16, land.begin() + 56),
        std::string("/bmap/t0\0\0/bmap/t0\0\0/bmap/t2\0\0/bmap/t2\0\0", 40));
}

struct IncompleteCase {
    const char* name;
    void (*damage)(const std::string& folder);
};

const IncompleteCase kIncompleteCases[] = {
    { "ReadyMissing", [](const std::string& folder) { ASSERT_TRUE(platform::remove_file(folder + "/ready")); } },
    { "SurvivalByteChanged",
        [](const std::string& folder) {
            Bytes survival = kit::read_file(folder + "/build/native/survival.bin");
            survival[100] ^= 1;
            ASSERT_TRUE(kit::write_file(folder + "/build/native/survival.bin", survival));
        } },
    { "PackOneByteShort",
        [](const std::string& folder) {
            Bytes pack = kit::read_file(folder + "/build/native-audio-driver/kest.bin");
            pack.pop_back();
            ASSERT_TRUE(kit::write_file(folder + "/build/native-audio-driver/kest.bin", pack));
        } },
    { "PackOneByteLonger",
        [](const std::string& folder) {
            Bytes pack = kit::read_file(folder + "/build/native-audio-driver/kest.bin");
            pack.push_back(0);
            ASSERT_TRUE(kit::write_file(folder + "/build/native-audio-driver/kest.bin", pack));
        } },
    { "LastBattleArtFileMissing",
        [](const std::string& folder) { ASSERT_TRUE(platform::remove_file(folder + "/build/native/cargo.bin")); } },
};

class IncompleteFolderTest : public WorkerTest, public kest_test::TableRow<IncompleteCase> { };

KEST_TABLE_TEST(IncompleteFolderTest, IsRefusedAndLeftAsItIs)
{
    ASSERT_EQ(run(), 0) << log();
    table_row().damage(data_folder_);
    const std::vector<std::string> before = platform::list_dir(data_folder_ + "/build/native");
    EXPECT_EQ(run_captured(), 1);
    EXPECT_EQ(log(), kRefused);
    EXPECT_EQ(err_, kRefused);
    EXPECT_EQ(platform::list_dir(data_folder_ + "/build/native"), before);
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-data-v15", "kest-setup.log" }));
}

KEST_TABLE(Worker, IncompleteFolderTest, kest_test::table_rows(kIncompleteCases), kest_test::CaseName());

TEST_F(WorkerTest, APlainFileNamedLikeTheDataFolderIsRefused)
{
    ASSERT_TRUE(kit::write_file(data_folder_, kit::pattern_bytes(3, 46)));
    EXPECT_EQ(run_captured(), 1);
    EXPECT_EQ(log(), kRefused);
    EXPECT_EQ(err_, kRefused);
    EXPECT_EQ(kit::read_file(data_folder_), kit::pattern_bytes(3, 46));
}

TEST_F(WorkerTest, AnUnpinnedValueNeverPasses)
{
    ASSERT_EQ(run(), 0) << log();
    port_pin_clear("kest.bin.sha256");
    EXPECT_EQ(run_captured(), 1);
    EXPECT_EQ(err_, log());
    EXPECT_EQ(log(),
        "Setup failed: The built-in value kest.bin.sha256 is not pinned in this build (KEST_PINNED_VALUES), so no data "
        "folder can be checked\n");
}

TEST_F(WorkerTest, MissingDataFilesAreEachNamed)
{
    data_ = setup::WorkerData();
    data_.add("config/KEVO/data_inc.txt", "# only this one\n");
    EXPECT_EQ(run_captured(), 1);
    const std::string text = log();
    // The whole message on standard error as well.
    EXPECT_EQ(err_, text);
    EXPECT_EQ(text.rfind("Setup failed: This setup worker was built without data files it needs:\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n  config/KEVO/rom.sha1 (the SHA-1 of the supported ROM image)\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n  ports/runtime/tilefx_data_layout.txt (the tile effect tables)\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("data_inc.txt"), std::string::npos) << text;
    EXPECT_EQ(install_names(), (std::vector<std::string> { "kest-setup.log" }));
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    bool usage_on_stdout; // else on standard error
};

const CommandLineCase kCommandLineCases[] = {
    { "ShortHelp", { "-h" }, 0, true },
    { "LongHelp", { "--help" }, 0, true },
    { "NoArgument", {}, 2, false },
    { "OneArgument", { "rom.nds" }, 2, false },
    { "ThreeArguments", { "rom.nds", ".", "extra" }, 2, false },
};

class CommandLineTest : public WorkerTest, public kest_test::TableRow<CommandLineCase> { };

KEST_TABLE_TEST(CommandLineTest, PrintsTheUsageBeforeAnyLog)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_args(table_row().args), table_row().status);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ((table_row().usage_on_stdout ? out : err).rfind("usage: prepare_release_assets ROM INSTALL\n", 0), 0u);
    EXPECT_EQ(table_row().usage_on_stdout ? err : out, "");
    EXPECT_FALSE(platform::path_exists(install_ + "/kest-setup.log"));
}

KEST_TABLE(Worker, CommandLineTest, kest_test::table_rows(kCommandLineCases), kest_test::CaseName());

} // namespace
} // namespace prepare_release_assets_test
