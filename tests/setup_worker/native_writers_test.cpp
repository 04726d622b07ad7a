#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/rom_image.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepare_native_battle_art.h"
#include "setup_worker/prepare_native_campaign.h"
#include "setup_worker/prepare_native_combat.h"
#include "setup_worker/prepare_native_presentation.h"
#include "setup_worker/prepare_native_ui.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/worker_data.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_rom.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace native_writers_test {
namespace {

using kit::Bytes;
using kit::WorkerRom;

uint32_t u32_at(const Bytes& bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

std::string hex_text(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// Runs `write` and answers the text of the error it throws ("" when it throws none).
std::string error_of(const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(LayoutLists, TakeTheLinesOfTheirGrammarAndSkipTheRest)
{
    const setup::SymbolTable symbols = setup::parse_symbols("# comment\r\n"
                                                            "Ov000_Draw kind:function addr:0x022b0100\n"
                                                            "gTextBanks kind:data(byte[392]) addr:0x022F0000\r\n"
                                                            "gWords kind:data(word[4]) addr:0x022f1000\n"
                                                            "gTail kind:data(byte[8]) addr:0x022f2000 extra\n"
                                                            "gLast kind:data(byte[12]) addr:0x022f3000");
    ASSERT_EQ(symbols.by_name.size(), 2u);
    EXPECT_EQ(symbols.require("gTextBanks").address, 0x022F0000u);
    EXPECT_EQ(symbols.require("gTextBanks").size, 392u);
    EXPECT_EQ(symbols.size_at.at(0x022f3000), 12u);
    EXPECT_EQ(error_of([&] { symbols.require("gWords"); }), "The symbol list has no gWords");

    const std::vector<setup::EventGroup> groups
        = setup::parse_event_groups("CALLBACK(Condition, 0x02350560)\n"
                                    "EVENTSCRIPTCOMMAND(data_ov001_023522a0, 0x023522a0, 2)\n"
                                    "// MAPSCRIPT(data_x, 0x1, 1)\n"
                                    "MAPSCRIPT(data_ov001_02360000,0x02360000,1)\r\n"
                                    "EVENTTRIGGER(data_ov001_02361000, 0x02361000, 3x)\n"
                                    "EVENTTRIGGER(data_ov001_02361800, 0x02361800, 0x3)\n"
                                    "EVENTTRIGGER(data_ov001_02362000, 0x02362000, 7)");
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].kind, "EVENTSCRIPTCOMMAND");
    EXPECT_EQ(groups[0].address, 0x023522A0u);
    EXPECT_EQ(groups[0].count, 2u);
    EXPECT_EQ(groups[0].record_size(), 16u);
    EXPECT_EQ(groups[1].record_size(), 28u);
    EXPECT_EQ(groups[2].count, 3u);
    EXPECT_EQ(groups[3].name, "data_ov001_02362000");
    EXPECT_EQ(groups[3].record_size(), 8u);
}

// A writer's inputs from the kit's worker image.
class WriterTest : public ::testing::Test {
protected:
    void TearDown() override { port_pin_reset(); }

    const Bytes& image()
    {
        if (image_.empty())
            image_ = rom_.build();
        return image_;
    }
    native_rom::Overlay overlay(uint32_t id) { return native_rom::read_overlay(image(), id); }
    setup::WorkerData data() const
    {
        setup::WorkerData data;
        data.add(setup::kOverlay0SymbolsPath, symbols_);
        data.add(setup::kCampaignEventListPath, events_);
        data.add(setup::kStartupListPath, startup_);
        data.add(setup::kCpuListPath, cpu_);
        data.add(setup::kDataListPath, data_list_);
        for (const char* kind : { "objectfx", "blastfx", "tilefx", "capture" })
            data.add(setup::effect_list_path(kind), WorkerRom::effect_list_text(kind));
        if (!effect_override_.empty())
            data.add(setup::effect_list_path("capture"), effect_override_);
        return data;
    }
    std::string write_ui()
    {
        return error_of([&] { setup::write_ui(path_, overlay(0), data()); });
    }
    std::string write_maps()
    {
        EXPECT_TRUE(kit::write_file(dir_ / "files/bmap/003", bmap_));
        return error_of(
            [&] { setup::write_maps(path_, overlay(0), native_rom::arm9_regions(image()), dir_ / "files"); });
    }
    std::string write_campaign()
    {
        return error_of([&] { setup::write_campaign(path_, overlay(1), data()); });
    }
    std::string write_credits()
    {
        return error_of([&] { setup::write_credits(path_, overlay(5)); });
    }
    std::string write_startup()
    {
        return error_of([&] { setup::write_startup(path_, native_rom::arm9_regions(image()), data()); });
    }
    std::string write_survival()
    {
        return error_of([&] { setup::write_survival(path_, native_rom::arm9_regions(image()), overlay(0)); });
    }
    Bytes written() const { return kit::read_file(path_); }
    void pin_campaign()
    {
        ASSERT_TRUE(
            port_pin_set("campaign_events.bin", kit::digest_text(kit::fnv1a64(kit::CampaignEvents().payload()))));
    }

    kit::TempDir dir_ { "writers" };
    std::string path_ = dir_ / "build/native/out.bin";
    WorkerRom rom_;
    Bytes image_;
    std::string symbols_ = rom_.symbols_text();
    std::string events_ = WorkerRom::event_list_text();
    std::string startup_ = WorkerRom::startup_list_text();
    std::string cpu_ = WorkerRom::cpu_list_text();
    std::string data_list_ = WorkerRom::data_list_text();
    std::string effect_override_;
    Bytes bmap_ = kit::lz77_compress(kit::MapCatalog().tile_attributes());
};

// Offsets in ui_data.bin of the kit's image: header 16, widths 256, glyphs 256 x 64 = 16,384, 48 bank records of
// 12 = 576, 10 entries of 4, then the blob.
constexpr size_t kUiWidths = 16;
constexpr size_t kUiGlyphs = 272;
constexpr size_t kUiBanks = 16656;
constexpr size_t kUiEntries = 17232;
constexpr size_t kUiBlob = 17272;

TEST_F(WriterTest, UiDataHoldsTheFontAndEveryTextOnce)
{
    ASSERT_EQ(write_ui(), "");
    const Bytes file = written();
    // The blob: a NUL, then Fire Wait Infantry Tank Capture Yes No with their NULs (1 + 5 + 5 + 9 + 5 + 8 + 4 + 3).
    const std::string blob("\0Fire\0Wait\0Infantry\0Tank\0Capture\0Yes\0No\0", 40);
    ASSERT_EQ(file.size(), kUiBlob + 40);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "KEU1");
    EXPECT_EQ(u32_at(file, 4), 48u);
    EXPECT_EQ(u32_at(file, 8), 10u);
    EXPECT_EQ(u32_at(file, 12), 40u);
    EXPECT_EQ(std::string(file.begin() + kUiBlob, file.end()), blob);
    // Widths: glyph g is g % 9 wide.
    EXPECT_EQ(file[kUiWidths + 7], 7);
    EXPECT_EQ(file[kUiWidths + 9], 0);
    // Glyph 1 (width 1): one byte a row, 7 + 13 x row, re-strided to 4-byte rows.
    EXPECT_EQ(Bytes(file.begin() + kUiGlyphs + 64, file.begin() + kUiGlyphs + 72), (Bytes { 7, 0, 0, 0, 20, 0, 0, 0 }));
    // Glyph 7 (width 7): four bytes a row, 49 + 13 x i; its last row holds bytes 60..63 of the packed image.
    EXPECT_EQ(
        Bytes(file.begin() + kUiGlyphs + 7 * 64, file.begin() + kUiGlyphs + 7 * 64 + 4), (Bytes { 49, 62, 75, 88 }));
    EXPECT_EQ(file[kUiGlyphs + 7 * 64 + 63], static_cast<uint8_t>(49 + 13 * 63));
    // Glyph 9 (width 0): 64 zero bytes.
    EXPECT_EQ(Bytes(file.begin() + kUiGlyphs + 9 * 64, file.begin() + kUiGlyphs + 10 * 64), Bytes(64, 0));
    // Bank records {first id, first entry, count}: bank 1 {46 x 0x05000000, 2, 3}, bank 20 {27 x 0x05000000, 5,
    // 3}, bank 47 {0, 8, 2}.
    EXPECT_EQ(u32_at(file, kUiBanks + 12), 0xE6000000u);
    EXPECT_EQ(u32_at(file, kUiBanks + 16), 2u);
    EXPECT_EQ(u32_at(file, kUiBanks + 20), 3u);
    EXPECT_EQ(u32_at(file, kUiBanks + 20 * 12), 0x87000000u);
    EXPECT_EQ(u32_at(file, kUiBanks + 20 * 12 + 4), 5u);
    EXPECT_EQ(u32_at(file, kUiBanks + 47 * 12 + 4), 8u);
    EXPECT_EQ(u32_at(file, kUiBanks + 47 * 12 + 8), 2u);
    // Entries: Fire 1, Wait 6 | Infantry 11, none, Tank 20 | Capture 25, the BSS text 0, Fire again 1 | Yes 33, No 37.
    std::vector<uint32_t> entries;
    for (size_t i = 0; i < 10; ++i)
        entries.push_back(u32_at(file, kUiEntries + 4 * i));
    EXPECT_EQ(entries, (std::vector<uint32_t> { 1, 6, 11, 0xFFFFFFFF, 20, 25, 0, 1, 33, 37 }));
}

TEST_F(WriterTest, ABankPairWithTableZeroEndsTheBankList)
{
    rom_.poke32(0, WorkerRom::kTextBanks + 8 * 2 + 4, 0);
    ASSERT_EQ(write_ui(), "");
    const Bytes file = written();
    // Banks 0 and 1 remain: five entries, blob "\0Fire\0Wait\0Infantry\0Tank\0" of 25 bytes.
    EXPECT_EQ(u32_at(file, 4), 2u);
    EXPECT_EQ(u32_at(file, 8), 5u);
    EXPECT_EQ(u32_at(file, 12), 25u);
    EXPECT_EQ(file.size(), kUiBanks + 2 * 12 + 5 * 4 + 25);
}

struct UiFault {
    const char* name;
    std::function<void(WorkerRom&, std::string&)> damage;
    const char* message;
};

const UiFault kUiFaults[] = {
    { "GlyphWiderThan8", [](WorkerRom& rom, std::string&) { rom.poke(0, WorkerRom::kGlyphWidths + 3, { 9 }); },
        "Glyph width exceeds the original 8-pixel tile" },
    { "GlyphImagePastTheOverlay",
        [](WorkerRom& rom, std::string&) {
            rom.poke32(0, WorkerRom::kGlyphPixels + 4 * 8, WorkerRom::kOverlay0Load + WorkerRom::kOverlay0Size - 8);
        },
        "UI data reference is outside the overlay" },
    { "TextOutsideTheOverlay",
        [](WorkerRom& rom, std::string&) { rom.poke32(0, WorkerRom::kBankTables + 4, 0x02000100); },
        "String address is outside the overlay" },
    { "TextPastTheBss",
        [](WorkerRom& rom, std::string&) {
            rom.poke32(0, WorkerRom::kBankTables, WorkerRom::kOverlay0Load + WorkerRom::kOverlay0Size + 0x800);
        },
        "String address is outside the overlay" },
    { "BankTableNotASymbol",
        [](WorkerRom& rom, std::string&) { rom.poke32(0, WorkerRom::kTextBanks + 4, WorkerRom::kBankTables + 4); },
        "Text bank table at 0x2300704 is not in the symbol list" },
    { "FontSymbolMissing",
        [](WorkerRom&, std::string& symbols) { symbols.erase(symbols.find("Ov000_gGlyphWidths"), 1); },
        "The symbol list has no Ov000_gGlyphWidths" },
    { "TextWithoutItsNul",
        [](WorkerRom& rom, std::string&) {
            const uint32_t end = WorkerRom::kOverlay0Load + WorkerRom::kOverlay0Size;
            rom.poke(0, end - 4, { 'A', 'B', 'C', 'D' });
            rom.poke32(0, WorkerRom::kBankTables, end - 4);
        },
        "String at 0x23503fc has no terminating NUL" },
};

class UiFaultTest : public WriterTest, public ::testing::WithParamInterface<UiFault> { };

TEST_P(UiFaultTest, FailsWithItsMessage)
{
    GetParam().damage(rom_, symbols_);
    EXPECT_EQ(write_ui(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, UiFaultTest, ::testing::ValuesIn(kUiFaults), kest_test::CaseName());

TEST_F(WriterTest, TheMapCatalogueIsTheKitsCatalogue)
{
    ASSERT_EQ(write_maps(), "");
    const Bytes file = written();
    EXPECT_EQ(file.size(), 188009u);
    EXPECT_EQ(file, kit::MapCatalog().file());
}

TEST_F(WriterTest, MapCatalogueFaults)
{
    bmap_ = kit::lz77_compress(kit::pattern_bytes(1023, 5));
    EXPECT_EQ(write_maps(), "bmap/003 decodes to 1023 bytes, expected 1024");
    bmap_ = kit::pattern_bytes(40, 6);
    bmap_[0] = 0x11;
    EXPECT_EQ(write_maps(), "Expected Ganwell LZ77 data");
}

TEST_F(WriterTest, TheCampaignEventsAreTheKitsRecordsInListOrder)
{
    pin_campaign();
    ASSERT_EQ(write_campaign(), "");
    EXPECT_EQ(written().size(), 164300u);
    EXPECT_EQ(written(), kit::CampaignEvents().file());
    EXPECT_TRUE(setup::valid_campaign(path_));
}

TEST_F(WriterTest, CampaignEventFaults)
{
    const kit::CampaignEvents events;
    const kit::CampaignEvents::Group& last = events.groups().back();
    // One byte of a command changed: the digest differs.
    pin_campaign();
    rom_.poke(1, events.command_address(3, 0) + 5, { 0x7E });
    EXPECT_EQ(write_campaign(), "Unexpected KEVO campaign/Survival event data");
    // A group whose records run past overlay 1's file bytes, and one before its load address.
    events_ += "EVENTSCRIPTCOMMAND(data_far, 0x" + hex_text(last.address) + ", 1000)\n";
    EXPECT_EQ(write_campaign(), "Campaign record is outside overlay 1");
    events_ = "MAPSCRIPT(data_low, 0x0234eff0, 1)\n";
    EXPECT_EQ(write_campaign(), "Campaign record is outside overlay 1");
    events_ = "CALLBACK(Only, 0x02350560)\n";
    EXPECT_EQ(write_campaign(), "Campaign event registry is empty");
    // The kit's records with no pinned digest: the step names the key.
    port_pin_reset();
    events_ = WorkerRom::event_list_text();
    rom_ = WorkerRom();
    image_.clear();
    EXPECT_EQ(write_campaign(),
        "The built-in value campaign_events.bin is not pinned in this build as a 64-bit "
        "digest (KEST_PINNED_VALUES), so no data folder can be checked");
}

// Offsets in campaign_credits.bin: the magic, then 394 bytes a page {u32 time, six lines of 65 bytes}.
size_t credit_page(uint32_t page)
{
    return 4 + 394 * static_cast<size_t>(page);
}

TEST_F(WriterTest, CreditPagesKeepTheirLinesClosedUp)
{
    ASSERT_EQ(write_credits(), "");
    const Bytes file = written();
    ASSERT_EQ(file.size(), 11036u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "KEK1");
    // Page 0: a pair of kind 0, then kind 2 "DIRECTOR": the kept line comes first; time 120.
    EXPECT_EQ(u32_at(file, credit_page(0)), 120u);
    EXPECT_EQ(file[credit_page(0) + 4], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[credit_page(0) + 5])), "DIRECTOR");
    EXPECT_EQ(Bytes(file.begin() + credit_page(0) + 5 + 8, file.begin() + credit_page(1)), Bytes(394 - 4 - 1 - 8, 0));
    // Page 1: a line of 63 characters fills its field but its last byte; then kind 3 "NAME 01".
    EXPECT_EQ(file[credit_page(1) + 4], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[credit_page(1) + 5])), std::string(63, 'L'));
    EXPECT_EQ(file[credit_page(1) + 4 + 65], 3);
    // Page 27: time 147, "PAGE 27" and "NAME 27".
    EXPECT_EQ(u32_at(file, credit_page(27)), 147u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[credit_page(27) + 4 + 65 + 1])), "NAME 27");
}

struct CreditFault {
    const char* name;
    std::function<void(WorkerRom&)> damage;
    const char* message;
};

const CreditFault kCreditFaults[] = {
    { "NoTerminator", [](WorkerRom& rom) { rom.poke32(5, WorkerRom::kCreditTable + 4 * 28, 0x0236A500); },
        "Staff credit table has no terminator" },
    { "TextOutsideOverlay5", [](WorkerRom& rom) { rom.poke32(5, WorkerRom::kCreditPages + 52 * 3 + 4, 0x02000000); },
        "Staff credit text is outside overlay 5" },
    { "SixtyFourCharacters", [](WorkerRom& rom) { rom.poke(5, WorkerRom::kCreditTexts + 0x50 * 2 + 63, { 'L' }); },
        "Staff credit exceeds 63 characters" },
    { "PageOutsideOverlay5", [](WorkerRom& rom) { rom.poke32(5, WorkerRom::kCreditTable + 4 * 5, 0x02000000); },
        "ARM9 data at 0x2000000 is outside the supported regions" },
};

class CreditFaultTest : public WriterTest, public ::testing::WithParamInterface<CreditFault> { };

TEST_P(CreditFaultTest, FailsWithItsMessage)
{
    GetParam().damage(rom_);
    EXPECT_EQ(write_credits(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreditFaultTest, ::testing::ValuesIn(kCreditFaults), kest_test::CaseName());

TEST(LayoutLists, StartupScriptsSkipTheBindings)
{
    const std::vector<setup::BootScript> scripts = setup::parse_boot_scripts("BOOT_BIND(0x0202d6a8, Start)\n"
                                                                             "BOOT_SCRIPT(data_1, 0x02151C80, 4)\n"
                                                                             "BOOT_SCRIPT(data_2, 0x0216a848)\n"
                                                                             "BOOT_SCRIPT(gLast, 0x02158fcc, 0x5)");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].name, "data_1");
    EXPECT_EQ(scripts[0].address, 0x02151C80u);
    EXPECT_EQ(scripts[1].count, 5u);
}

TEST_F(WriterTest, TheStartupScriptsAreTheKitsScriptsInListOrder)
{
    ASSERT_EQ(write_startup(), "");
    // 71 commands of 8 bytes after the magic.
    EXPECT_EQ(written().size(), 572u);
    EXPECT_EQ(written(), kit::StartupScripts().file());
    startup_ += "BOOT_SCRIPT(data_far, 0x0216fff8, 2)\n";
    EXPECT_EQ(write_startup(), "ARM9 data at 0x216fff8 is outside the supported regions");
}

TEST_F(WriterTest, SurvivalTablesPassTheirTestBeforeTheyAreWritten)
{
    const Bytes payload = kit::SurvivalWriter().payload();
    ASSERT_TRUE(port_pin_set("survival.bin", kit::digest_text(kit::fnv1a64(payload))));
    ASSERT_EQ(write_survival(), "");
    Bytes expected { 'K', 'E', 'V', '1' };
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(written().size(), 172u);
    EXPECT_EQ(written(), expected);
    EXPECT_TRUE(setup::valid_survival(path_));

    // One byte of the fifth list (overlay 0 at 0x022F6544) changed: refused, and nothing is written.
    path_ = dir_ / "build/native/other.bin";
    rom_.poke(0, 0x022F6544, { 0x77 });
    image_.clear();
    EXPECT_EQ(write_survival(), "Unexpected KEVO Survival table data");
    EXPECT_TRUE(written().empty());
    port_pin_reset();
    EXPECT_EQ(write_survival(),
        "The built-in value survival.bin is not pinned in this build as a 64-bit digest "
        "(KEST_PINNED_VALUES), so no data folder can be checked");
}

TEST_F(WriterTest, TableContainersAreTheKitsTablesInListOrder)
{
    const native_rom::RegionList arm9 = native_rom::arm9_regions(image());
    struct Effect {
        const char* kind;
        const char* magic;
    };
    for (const Effect& effect :
        { Effect { "objectfx", "KEO1" }, { "blastfx", "KEX1" }, { "tilefx", "KET1" }, { "capture", "KEA1" } }) {
        ASSERT_EQ(error_of([&] { setup::write_effect_file(path_, effect.kind, effect.magic, arm9, data()); }), "");
        EXPECT_EQ(
            written(), kit::container(effect.magic, kit::EffectFileWriter(std::string(effect.kind) + ".bin").payload()))
            << effect.kind;
    }
    // The payload sizes are the sums of the lists: 208, 2,386, 6,574 and 692 bytes; 16 header bytes each.
    EXPECT_EQ(written().size(), 16u + 692u);

    ASSERT_EQ(error_of([&] { setup::write_cargo(path_, overlay(0)); }), "");
    EXPECT_EQ(written(), kit::container("KEG1", kit::CargoWriter().payload()));

    ASSERT_EQ(error_of([&] { setup::write_cpu(path_, arm9, data()); }), "");
    EXPECT_EQ(written().size(), 16u + 15842u);
    EXPECT_EQ(written(), kit::container("KEI1", kit::CpuWriter().payload()));
}

TEST_F(WriterTest, TableListFaults)
{
    const native_rom::RegionList arm9 = native_rom::arm9_regions(image());
    auto cpu = [&] { return error_of([&] { setup::write_cpu(path_, arm9, data()); }); };
    // Nine CPU tables, or eleven: the list must hold exactly ten.
    const std::string ten = cpu_;
    cpu_ = ten.substr(0, ten.rfind("CPU_DATA("));
    EXPECT_EQ(cpu(), "Invalid CPU data layout");
    cpu_ = ten + "CPU_DATA(u8, gExtra, [4], 0x021619cc, 4)\n";
    EXPECT_EQ(cpu(), "Invalid CPU data layout");
    // Every line of an effect list is a table.
    effect_override_ = "data_0214a568 0x0214a568 176\n# comment\n";
    EXPECT_EQ(error_of([&] { setup::write_effect_file(path_, "capture", "KEA1", arm9, data()); }),
        "Invalid effect data layout line: # comment");
}

// Stage record s of combat_arena.bin: magic 8, speeds 138, units 120, common 32, then 191 bytes a stage.
size_t combat_stage(uint32_t stage)
{
    return 298 + 191 * static_cast<size_t>(stage);
}

TEST_F(WriterTest, CombatStagesTakeTheirPresetBytesAndSpawnLists)
{
    // Stage 2's preset: byte 13 0x0D, byte 16 0x52 (high bits 5, low bits 2), byte 17 0x11, byte 18 0x12.
    const uint32_t preset = WorkerRom::kCombatPresets + 20 * 2;
    rom_.poke(3, preset + 13, { 0x0D }).poke(3, preset + 16, { 0x52, 0x11, 0x12 });
    ASSERT_EQ(error_of([&] { setup::write_combat(path_, overlay(3)); }), "");
    const Bytes file = written();
    ASSERT_EQ(file.size(), 1444u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "KESTCM02");
    EXPECT_EQ(Bytes(file.begin() + combat_stage(2), file.begin() + combat_stage(2) + 5),
        (Bytes { 0x12, 0x11, 0x05, 0x0D, 3 }));
    // Stage 2's third spawn (kind 1 + (2 + 2) % 5 = 5, x 2, y 2, flags 3, radius 2, group 2), then zeros.
    EXPECT_EQ(Bytes(file.begin() + combat_stage(2) + 5 + 12, file.begin() + combat_stage(2) + 5 + 18),
        (Bytes { 5, 2, 2, 3, 2, 2 }));
    EXPECT_EQ(Bytes(file.begin() + combat_stage(2) + 5 + 18, file.begin() + combat_stage(3)), Bytes(186 - 18, 0));
    // Stage 5 holds 31 spawns, the most the arena reads: its last record fills the stage record's last six bytes.
    EXPECT_EQ(file[combat_stage(5) + 4], 31);
    EXPECT_NE(file[combat_stage(5) + 5 + 30 * 6], 0);
}

struct CombatFault {
    const char* name;
    std::function<void(WorkerRom&)> damage;
    const char* message;
};

const CombatFault kCombatFaults[] = {
    { "PresetOfAnotherStage", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatPresets + 20 * 3 + 2, { '4' }); },
        "Unexpected solo Combat preset" },
    { "PresetNotSolo", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatPresets + 20 * 1 + 16, { 0x03 }); },
        "Unexpected solo Combat preset" },
    { "SpawnKindSix", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatSpawnLists + 0x100 * 4 + 6 * 2, { 6 }); },
        "Unsupported Combat spawn kind" },
    { "ThirtyTwoSpawns", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatSpawnLists + 0x100 * 5 + 6 * 31, { 1 }); },
        "Unterminated Combat spawn list" },
    { "NoSpawn", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatSpawnLists, { 0 }); },
        "Combat spawn list is empty" },
    { "SpawnListOutside", [](WorkerRom& rom) { rom.poke32(3, WorkerRom::kCombatPresets + 4, 0x02000000); },
        "Combat table outside overlay 3" },
};

class CombatFaultTest : public WriterTest, public ::testing::WithParamInterface<CombatFault> { };

TEST_P(CombatFaultTest, FailsWithItsMessageAndWritesNothing)
{
    GetParam().damage(rom_);
    EXPECT_EQ(error_of([&] { setup::write_combat(path_, overlay(3)); }), GetParam().message);
    EXPECT_TRUE(written().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CombatFaultTest, ::testing::ValuesIn(kCombatFaults), kest_test::CaseName());

TEST_F(WriterTest, IntroChunksAreSortedByAddress)
{
    const native_rom::RegionList arm9 = native_rom::arm9_regions(image());
    auto intro = [&] { return error_of([&] { setup::write_intro(path_, overlay(4), data(), arm9); }); };
    ASSERT_EQ(intro(), "");
    const Bytes file = written();
    // Four overlay 4 chunks (16 + 32 + 100 + 8 bytes) and four ARM9 cells (76 + 8 + 8 + 28): 8 + 8 x 8 + 276.
    ASSERT_EQ(file.size(), 348u);
    EXPECT_EQ(u32_at(file, 4), 8u);
    std::vector<uint32_t> addresses;
    for (size_t at = 8; at < file.size(); at += 8 + u32_at(file, at + 4))
        addresses.push_back(u32_at(file, at));
    EXPECT_EQ(addresses,
        (std::vector<uint32_t> {
            0x02151DAC, 0x022BD100, 0x022BDC84, 0x022BDC94, 0x022BE000, 0x027C0028, 0x027C0040, 0x027C01C0 }));
    EXPECT_EQ(u32_at(file, 12), 76u);

    data_list_ += "ov004 data_ov004_far 0x022befc0 0x80 u8\n";
    EXPECT_EQ(intro(), "OV004 data outside initialized overlay: data_ov004_far");
    data_list_ = "ov004 data_ov004_empty 0x022bd200 0x0 u8\n";
    EXPECT_EQ(intro(), "OV004 data outside initialized overlay: data_ov004_empty");
    data_list_ = "# none\nmain data_02151dac 0x02151dac 0x4c u8\n";
    EXPECT_EQ(intro(), "No declared OV004 data found");
}

// The transcribed lists of the repository's default data folder: their totals are those of the prepared files.
TEST(DefaultWorkerData, ListsHoldTheDocumentedTables)
{
    const setup::WorkerData data = setup::WorkerData::from_folder(KEST_DEFAULT_WORKER_DATA);
    struct Total {
        const char* kind;
        size_t tables;
        uint32_t bytes;
    };
    for (const Total& total :
        { Total { "objectfx", 3, 208 }, { "blastfx", 15, 2386 }, { "tilefx", 47, 6574 }, { "capture", 20, 692 } }) {
        const std::vector<setup::DataTable> tables
            = setup::parse_effect_tables(data.text(setup::effect_list_path(total.kind)));
        uint32_t bytes = 0;
        for (const setup::DataTable& table : tables)
            bytes += table.size;
        EXPECT_EQ(tables.size(), total.tables) << total.kind;
        EXPECT_EQ(bytes, total.bytes) << total.kind;
    }
    const std::vector<setup::DataTable> cpu = setup::parse_cpu_tables(data.text(setup::kCpuListPath));
    uint32_t cpuBytes = 0;
    for (const setup::DataTable& table : cpu)
        cpuBytes += table.size;
    EXPECT_EQ(cpu.size(), 10u);
    EXPECT_EQ(cpuBytes, 15842u);
    // Eleven start-up scripts of 71 commands in all; the first one 4 commands at 0x02151C80.
    const std::vector<setup::BootScript> scripts = setup::parse_boot_scripts(data.text(setup::kStartupListPath));
    uint32_t commands = 0;
    for (const setup::BootScript& script : scripts)
        commands += script.count;
    ASSERT_EQ(scripts.size(), 11u);
    EXPECT_EQ(commands, 71u);
    EXPECT_EQ(scripts[0].address, 0x02151C80u);
    EXPECT_EQ(scripts[10].name, "gSongFadeOutScript");
}

} // namespace
} // namespace native_writers_test
