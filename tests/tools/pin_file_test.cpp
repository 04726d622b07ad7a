#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/sound/driver_pack.h"
#include "platform/fs.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_data.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/pins/pin_file.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pin_file_test {
namespace {

struct PinRun {
    int result;
    std::string out;
    std::string err;
};

// Runs pin_file_write on `folder` with both streams written to files of `dir`.
PinRun run_pins(const kit::TempDir& dir, const std::string& folder)
{
    std::FILE* out = platform::open_file(dir / "pins.txt", "w");
    std::FILE* err = platform::open_file(dir / "err.txt", "w");
    PinRun run { pin_file_write(folder, out, err), "", "" };
    std::fclose(out);
    std::fclose(err);
    run.out = kit::read_text(dir / "pins.txt");
    run.err = kit::read_text(dir / "err.txt");
    return run;
}

// The "NAME VALUE" lines of a pin file, read the way the build reads them (comments and blank lines skipped).
std::map<std::string, std::string> pin_lines(const std::string& text)
{
    std::map<std::string, std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t space = line.find(' ');
        EXPECT_NE(space, std::string::npos) << line;
        if (space != std::string::npos)
            lines[line.substr(0, space)] = line.substr(space + 1);
    }
    return lines;
}

// The fixed-payload files the test folder holds, with their payloads.
struct FixedFile {
    const char* name;
    const char* magic;
    size_t length;
};

const FixedFile kFiles[] = {
    { "presentation.bin", "KTP1", 300 },
    { "survival.bin", "KTV1", 40 },
    { "startup.bin", "KTS1", 0 },
};

class PinFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_pin_reset();
        for (const PinnedEntry& entry : port_pin_entries())
            port_pin_clear(entry.name);
    }
    void TearDown() override
    {
        port_pin_reset();
        port_diagnostic_close();
    }
};

TEST_F(PinFileTest, PrintedFileRoundTripsThroughTheSettingsTable)
{
    kit::TempDir dir("pins");
    kit::PreparedFolder folder(dir / "root");
    for (size_t i = 0; i < std::size(kFiles); ++i)
        ASSERT_TRUE(folder.write_fixed(
            kFiles[i].name, kFiles[i].magic, kit::pattern_bytes(kFiles[i].length, static_cast<uint32_t>(i + 40))));
    ASSERT_TRUE(folder.write_native("ui_data.bin", kit::pattern_bytes(9)));

    // The data folder and its build/native give the same file.
    PinRun run = run_pins(dir, folder.data_dir());
    EXPECT_EQ(run.result, 3);
    EXPECT_EQ(run_pins(dir, folder.native_dir()).out, run.out);
    EXPECT_NE(run.err.find("commander_rules.bin stays unpinned"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("survival.bin"), std::string::npos) << run.err;
    // Only the missing files are named: the keys that are no file's digest pass without a line.
    EXPECT_EQ(run.err.find("campaign_events.layout"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not printed"), std::string::npos) << run.err;

    std::map<std::string, std::string> lines = pin_lines(run.out);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        SCOPED_TRACE(kFiles[i].name);
        uint64_t want = kit::fnv1a64(kit::pattern_bytes(kFiles[i].length, static_cast<uint32_t>(i + 40)));
        EXPECT_EQ(lines[kFiles[i].name], kit::digest_text(want));
        ASSERT_TRUE(port_pin_set(kFiles[i].name, lines[kFiles[i].name]));
        EXPECT_EQ(port_pin_digest(kFiles[i].name), std::optional<uint64_t>(want));
    }
    EXPECT_FALSE(port_pin_digest("commander_rules.bin").has_value());

    // The pinned values accept the files as written and refuse a changed payload.
    kit::ScopedEnv env("KEST_DATA", folder.native_dir().c_str());
    kit::Bytes buffer(40);
    EXPECT_EQ(
        port_native_fixed_read("survival.bin", "KTV1", buffer.data(), 40, "survival.bin"), FixedPayloadStatus::Ok);
    kit::Bytes changed = kit::pattern_bytes(40, 41);
    changed[39] ^= 1;
    ASSERT_TRUE(folder.write_fixed("survival.bin", "KTV1", changed));
    EXPECT_EQ(port_native_fixed_read("survival.bin", "KTV1", buffer.data(), 40, "survival.bin"),
        FixedPayloadStatus::BadDigest);
}

TEST_F(PinFileTest, AgreesWithTheKitsPinning)
{
    kit::TempDir dir("pins");
    kit::PreparedFolder folder(dir / "root");
    ASSERT_TRUE(folder.write_fixed("map_catalog.bin", "KTM1", kit::pattern_bytes(77, 5)));
    ASSERT_TRUE(folder.pin_fixed("map_catalog.bin"));
    std::optional<std::string> kitPin = port_pin_text("map_catalog.bin");
    ASSERT_TRUE(kitPin.has_value());
    PinRun run = run_pins(dir, folder.data_dir());
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(pin_lines(run.out)["map_catalog.bin"], *kitPin);
}

TEST_F(PinFileTest, FileShorterThanItsMagicFailsTheRun)
{
    kit::TempDir dir("pins");
    kit::PreparedFolder folder(dir / "root");
    ASSERT_TRUE(folder.write_native("campaign_events.bin", kit::Bytes { 'K', 'E', 'C' }));
    PinRun run = run_pins(dir, folder.data_dir());
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(pin_lines(run.out).size(), 0u);
    EXPECT_NE(
        run.err.find(folder.native_path("campaign_events.bin") + " cannot be read or is shorter than its 4-byte magic"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(pin_payload_digest(folder.native_path("campaign_events.bin")).has_value());
    EXPECT_FALSE(pin_payload_digest(folder.native_path("none.bin")).has_value());
}

// The whole folder `kest_fixture prepared-folder` writes, pinned with the tool's output: every pinned file as
// written passes its digest check, and one changed byte in the part a digest covers (the last payload byte of a
// fixed-payload file, the last data byte of the sound driver pack) is refused.
TEST_F(PinFileTest, PinnedKitFolderRefusesEveryDamagedFile)
{
    kit::TempDir dir("pins");
    std::string root = dir / "root";
    char* argv[] = { root.data() };
    testing::internal::CaptureStdout();
    ASSERT_EQ(kit::run_prepared_folder_command(1, argv), 0);
    testing::internal::GetCapturedStdout();
    kit::PreparedFolder folder(root);
    port_pin_reset();
    for (const PinnedEntry& entry : port_pin_entries())
        port_pin_clear(entry.name);

    PinRun run = run_pins(dir, folder.data_dir());
    ASSERT_GT(run.result, 0) << run.err;
    std::map<std::string, std::string> lines = pin_lines(run.out);
    // The kit's own pin file gives the same value for every file the tool pinned, the sound pack's included.
    std::map<std::string, std::string> kit_lines = pin_lines(kit::read_text(root + "/pinned-values.txt"));
    ASSERT_EQ(lines.count(kPackPinKey), 1u) << run.out;
    for (const auto& [name, value] : lines) {
        EXPECT_EQ(kit_lines[name], value) << name;
        ASSERT_TRUE(port_pin_set(name.c_str(), value)) << name;
    }
    kit::ScopedEnv env("KEST_DATA", folder.native_dir().c_str());

    for (const auto& [name, value] : lines) {
        SCOPED_TRACE(name);
        const bool pack = name == kPackPinKey;
        const std::string path = pack ? folder.audio_driver_path() : folder.native_path(name);
        const kit::Bytes intact = kit::read_file(path);
        ASSERT_GT(intact.size(), pack ? kPackHeaderBytes : 4u);
        const std::string file = name; // a lambda names a copy: clang 14 cannot capture a structured binding
        auto accepted = [&]() {
            if (pack)
                return kest_driver_open(path.c_str()) == 1;
            const std::string magic(intact.begin(), intact.begin() + 4);
            std::vector<uint8_t> buffer(intact.size() - 4);
            return port_native_fixed_read(file.c_str(), magic.c_str(), buffer.data(), buffer.size(), file.c_str())
                == FixedPayloadStatus::Ok;
        };
        EXPECT_TRUE(accepted());
        kit::Bytes damaged = intact;
        damaged.back() ^= 0x01;
        ASSERT_TRUE(kit::write_file(path, damaged));
        EXPECT_FALSE(accepted());
        if (pack) {
            EXPECT_NE(std::string(kest_driver_failure()).find("is not the pinned one"), std::string::npos)
                << kest_driver_failure();
        }
        ASSERT_TRUE(kit::write_file(path, intact));
        EXPECT_TRUE(accepted());
    }
    kest_driver_close();
}

} // namespace
} // namespace pin_file_test
