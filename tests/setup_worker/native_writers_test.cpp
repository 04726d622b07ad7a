#include "game/shell/runtime/pinned_values.h"
#include "game/shell/runtime/rom_image.h"
#include "setup_worker/art_sources.h"
#include "setup_worker/layout_lists.h"
#include "setup_worker/prepare_native_battle_art.h"
#include "setup_worker/prepare_native_campaign.h"
#include "setup_worker/prepare_native_combat.h"
#include "setup_worker/prepare_native_commanders.h"
#include "setup_worker/prepare_native_presentation.h"
#include "setup_worker/prepare_native_ui.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/worker_data.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/startup_writer.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_rom.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <map>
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
        data.add(setup::kCoDataListPath, co_data_);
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
    std::string co_data_ = WorkerRom::co_data_list_text();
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

class UiFaultTest : public WriterTest, public kest_test::TableRow<UiFault> { };

KEST_TABLE_TEST(UiFaultTest, FailsWithItsMessage)
{
    table_row().damage(rom_, symbols_);
    EXPECT_EQ(write_ui(), table_row().message);
}

KEST_TABLE(Cases, UiFaultTest, kest_test::table_rows(kUiFaults), kest_test::CaseName());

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

class CreditFaultTest : public WriterTest, public kest_test::TableRow<CreditFault> { };

KEST_TABLE_TEST(CreditFaultTest, FailsWithItsMessage)
{
    table_row().damage(rom_);
    EXPECT_EQ(write_credits(), table_row().message);
}

KEST_TABLE(Cases, CreditFaultTest, kest_test::table_rows(kCreditFaults), kest_test::CaseName());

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

TEST(LayoutLists, CommanderAndPresentationLists)
{
    // CO data blocks: module main reads the ARM9 regions, any other module overlay 0; other lines are skipped.
    const std::vector<setup::CoDataBlock> blocks = setup::parse_co_blocks("// blocks\n"
                                                                          "CO_DATA(main, 0x02133c58, 0x7c)\n"
                                                                          "CO_DATA(ov000, 0x022f4498, 0x20)\r\n"
                                                                          "CO_DATA(main, 0x02152610, 8)\n"
                                                                          "CO_DATA(main, 0x02152618)\n");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_FALSE(blocks[0].overlay0);
    EXPECT_EQ(blocks[0].size, 0x7Cu);
    EXPECT_TRUE(blocks[1].overlay0);
    EXPECT_EQ(blocks[1].address, 0x022F4498u);

    // Graphics fields: "#" lines and blank lines are skipped, any other line that does not match fails.
    const std::vector<setup::DataTable> fields
        = setup::parse_graphics_fields("# field address size\n\npower_tiles 0x022cea50 0x960\n");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "power_tiles");
    EXPECT_EQ(fields[0].size, 2400u);
    EXPECT_EQ(error_of([] { setup::parse_graphics_fields("power_tiles 0x022cea50 2400\n"); }),
        "Invalid CO graphics layout line: power_tiles 0x022cea50 2400");

    // Presentation records: element size times every dimension (PortTitleGlyph 520 x 65 = 33,800; u16 6 x 27 x 2 =
    // 324; char 28 x 3 x 32 = 2,688... here 2 x 3 x 4 = 24).
    const std::vector<setup::LayoutRecord> records
        = setup::parse_presentation_layout("// records\n"
                                           "PRESENTATION(PortTitleGlyph, entry_glyphs, [65])\n"
                                           "PRESENTATION(u16, data_ov000_022f5d88, [6][27])\n"
                                           "PRESENTATION(char, names, [2][3][4])\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].size, 33800u);
    EXPECT_EQ(records[1].size, 324u);
    EXPECT_EQ(records[2].name, "names");
    EXPECT_EQ(records[2].size, 24u);
    for (const char* line : { "PRESENTATION(u64, wide, [2])", "PRESENTATION(u8, flat, )", "PRESENTATION(u8, x, [2]3)",
             "PRESENTATION(u32, huge, [65536][65536])" })
        EXPECT_EQ(error_of([&] { setup::parse_presentation_layout(line); }),
            std::string("Invalid presentation layout line: ") + line);
}

TEST_F(WriterTest, CommanderRulesAreTheKitsRecordsAndBlocksInListOrder)
{
    const native_rom::RegionList arm9 = native_rom::arm9_regions(image());
    auto write = [&] { return error_of([&] { setup::write_commander_rules(path_, arm9, overlay(0), data()); }); };
    ASSERT_EQ(write(), "");
    // "KRX1", 28 records of 544 bytes (15,232) and 135 blocks of 7,384 bytes: 22,620 bytes.
    EXPECT_EQ(written().size(), 22620u);
    EXPECT_EQ(written(), kit::CommandersBuilder().bytes());
    // A block past the end of overlay 0 fails with the region reader's message.
    co_data_ += "CO_DATA(ov000, 0x02350400, 0x20)\n";
    EXPECT_EQ(write(), "ARM9 data at 0x2350400 is outside the supported regions");
}

TEST(PresentationAssembly, RecordsFollowTheLayoutAndEveryOneIsPlaced)
{
    const std::vector<std::pair<std::string, uint32_t>> layout = { { "b", 2 }, { "a", 3 } };
    const setup::ArtRecords records = { { "a", { 1, 2, 3 } }, { "b", { 4, 5 } } };
    EXPECT_EQ(setup::assemble_presentation(records, layout), (setup::ArtBytes { 4, 5, 1, 2, 3 }));
    struct Case {
        const char* name;
        setup::ArtRecords records;
        const char* error;
    };
    const Case cases[] = {
        { "ShortRecord", { { "a", { 1, 2 } }, { "b", { 4, 5 } } }, "a has 2 bytes, expected 3" },
        { "NoSource", { { "a", { 1, 2, 3 } } }, "Presentation record without a source: b" },
        { "LeftOver", { { "a", { 1, 2, 3 } }, { "b", { 4, 5 } }, { "d", {} }, { "c", { 9 } } },
            "Presentation records missing from layout: c, d" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_of([&] { setup::assemble_presentation(c.records, layout); }), c.error) << c.name;
}

TEST(PresentationSources, MapsPalettesAndNameFields)
{
    // Cells 0x0001 and 0xEFFF plus 4096 from byte 2 of a 6-byte record: 00 00 | 01 10 | FF FF.
    EXPECT_EQ(setup::art_map("m", { 0x01, 0x00, 0xFF, 0xEF }, 6, 4096, 2),
        (setup::ArtBytes { 0, 0, 0x01, 0x10, 0xFF, 0xFF }));
    EXPECT_EQ(error_of([] { setup::art_map("m", { 0x00, 0xF0 }, 4, 4096); }), "m map cell overflows 16 bits");
    EXPECT_EQ(error_of([] { setup::art_map("m", { 1, 0, 2, 0 }, 4, 0, 2); }), "m map does not fit");
    EXPECT_EQ(setup::art_palette("p", { 7, 8 }, 4, 1), (setup::ArtBytes { 0, 7, 8, 0 }));

    // Name fields of 4 and 48 bytes: a 3-letter name fits a 4-byte field, 4 letters do not; a prefix counts. Each
    // field reads its whole capacity at the address: a name in the last 3 bytes of a region fails a 4-byte field
    // even with its NUL there, where a 3-byte field holds it. (The region runs on past "abcd" so that every other
    // field read below lies inside it.)
    const kit::Bytes names = kit::ByteWriter().text("abc").u8(0).text("abcd").u8(0).fill(8).text("xy").u8(0).take();
    const native_rom::RegionList regions = { { 0x02000000, names } };
    EXPECT_EQ(error_of([&] { setup::art_name_field(regions, 0x02000011, 4, "", "too long"); }),
        "ARM9 data at 0x2000011 is outside the supported regions");
    EXPECT_EQ(setup::art_name_field(regions, 0x02000011, 3, "", "too long"), (setup::ArtBytes { 'x', 'y', 0 }));
    const char* tooLong = "Retail resource filename exceeds its native field";
    EXPECT_EQ(setup::art_name_field(regions, 0x02000000, 4, "", tooLong), (setup::ArtBytes { 'a', 'b', 'c', 0 }));
    EXPECT_EQ(error_of([&] { setup::art_name_field(regions, 0x02000004, 4, "", tooLong); }), tooLong);
    EXPECT_EQ(setup::art_name_field(regions, 0, 4, "/bmap/", tooLong), setup::ArtBytes(4, 0));
    const setup::ArtBytes prefixed = setup::art_name_field(regions, 0x02000000, 8, "/p/", tooLong);
    EXPECT_EQ(std::string(prefixed.begin(), prefixed.end()), std::string("/p/abc\0\0", 8));
    EXPECT_EQ(error_of([&] { setup::art_name_field(regions, 0x02000004, 7, "/p/", tooLong); }), tooLong);
}

TEST(PresentationSources, DialogueScanKeepsTheLastPictureAcrossRows)
{
    // Commands {opcode, 7 bytes, u16 first, 2 bytes, u32 argument}.
    auto command = [](uint8_t opcode, uint16_t first, uint32_t argument) {
        return kit::ByteWriter().u8(opcode).fill(7, 0).u16(first).u16(0).u32(argument).take();
    };
    kit::Bytes script;
    for (const kit::Bytes& c : { command(25, 0, 100), command(23, 7, 2), command(25, 0, 101), command(50, 3, 0),
             command(71, 0, 40), command(9, 99, 99), command(25, 0, 102), command(57, 8, 0) })
        script.insert(script.end(), c.begin(), c.end());
    const setup::DialogueScan scan = setup::scan_dialogue(script);
    ASSERT_EQ(scan.rows.size(), 3u);
    // Row 0 before any setting: picture 0, song 25, screen 1, army 1.
    EXPECT_EQ(scan.rows[0].picture, 0u);
    EXPECT_EQ(scan.rows[0].song, 25u);
    EXPECT_EQ(scan.rows[0].screen, 1u);
    EXPECT_EQ(scan.rows[0].army, 1u);
    // Row 2: picture 7 and screen 2 from the opcode 23 before row 1, army 3, song 40.
    EXPECT_EQ(scan.rows[2].text, 102u);
    EXPECT_EQ(scan.rows[2].picture, 7u);
    EXPECT_EQ(scan.rows[2].screen, 2u);
    EXPECT_EQ(scan.rows[2].army, 3u);
    EXPECT_EQ(scan.rows[2].song, 40u);
    EXPECT_EQ(scan.song, 40u);
    // Without opcode 71 the song stays 25.
    EXPECT_EQ(setup::scan_dialogue(command(25, 0, 1)).song, 25u);
}

TEST(PresentationSources, MissionScriptsAreCheckedBeforeAnyFileIsRead)
{
    kit::TempDir dir("missions");
    // Mission 0 on map 5 with its intro at 0x02360000 (one text command); map 5's header names the objective script
    // at 0x02360100, which has two text commands, and two players.
    const Bytes missions = kit::ByteWriter().u16(5).u16(0).u16(3).u16(4).u32(0x02360000).fill(336, 0).take();
    Bytes overlay0 = kit::pattern_bytes(0x1000, 12);
    auto command = [](uint8_t opcode, uint32_t argument) {
        return kit::ByteWriter().u8(opcode).fill(7, 0).u16(1).u16(0).u32(argument).take();
    };
    Bytes scripts = kit::pattern_bytes(0x200, 13);
    for (const auto& [at, bytes] : { std::pair { 0x000u, command(25, 10) }, std::pair { 0x100u, command(25, 11) },
             std::pair { 0x110u, command(25, 12) } })
        std::copy(bytes.begin(), bytes.end(), scripts.begin() + at);
    const uint32_t header = 0x022DBD28 + 160 * 5 - 0x022DC000;
    auto write = [&](uint32_t objective, uint8_t players) {
        kit::put_u32le(overlay0, header + 4, objective);
        overlay0[header + 36] = players;
        setup::WorkerData data;
        data.add(setup::kCampaignEventListPath,
            "EVENTSCRIPTCOMMAND(data_ov001_02360000, 0x02360000, 1)\n"
            "EVENTSCRIPTCOMMAND(data_ov001_02360100, 0x02360100, 2)\n");
        const native_rom::Overlay ov0 { 0x022DC000, 0, overlay0 };
        const native_rom::Overlay ov1 { 0x02360000, 0, scripts };
        return error_of([&] {
            setup::write_presentation(dir / "out.bin", dir / "files", { { 0x0215BA04, missions } }, ov0, ov1, data);
        });
    };
    EXPECT_EQ(write(0x02360100, 2), "Campaign objective must have one text command");
    EXPECT_EQ(write(0x02360110, 2), "Campaign script at 0x2360110 is not a listed command group");
    EXPECT_EQ(write(0x02360100, 5), "Campaign map 5 has 5 players, more than its CO bytes hold");
}

TEST(PresentationSources, WallpaperOffsetsFollowTheStreamsInputRoundedUp)
{
    // 886 literals use 4 + 886 + 111 flag bytes = 1,001 input bytes: the map starts at 1,004. Its stream of 5
    // literals uses 4 + 5 + 1 = 10 bytes: the palette at 1,014 rounded up, 1,016.
    kit::Bytes file = kit::Lz77Writer(886).literals(kit::pattern_bytes(886, 5)).take();
    file.resize(1004, 0xEE);
    const kit::Bytes map = kit::Lz77Writer(5).literals("ABCDE").take();
    file.insert(file.end(), map.begin(), map.end());
    const setup::WallpaperOffsets offsets = setup::wallpaper_offsets(file);
    EXPECT_EQ(offsets.map, 1004u);
    EXPECT_EQ(offsets.palette, 1016u);
}

// The payload of a container file written by a battle-art writer (after its 16-byte header).
Bytes battle_payload(const std::string& path)
{
    const Bytes file = kit::read_file(path);
    return file.size() < 16 ? Bytes {} : Bytes(file.begin() + 16, file.end());
}

TEST(BattleArtWriters, LandNamesAndPalettesComeFromTheirAddresses)
{
    kit::TempDir dir("land");
    // Names at 0x02167CB4..0x02167D04 ("n" and the low byte of the address in hex), palettes from 0x02147F40.
    Bytes names = kit::pattern_bytes(0x60, 3);
    for (uint32_t address = 0x02167CB4; address <= 0x02167D04; address += 4) {
        char name[4];
        std::snprintf(name, sizeof name, "%02x", address & 0xFF);
        const Bytes field = kit::ByteWriter().text(std::string("n") + name[0]).u8(name[1]).u8(0).take();
        std::copy(field.begin(), field.end(), names.begin() + (address - 0x02167CB0));
    }
    const Bytes palettes = kit::pattern_bytes(0x180, 4);
    setup::ArtSources sources(dir.path(), { { 0x02167CB0, names }, { 0x02147F40, palettes } }, {});
    const std::string path = dir / "land.bin";
    ASSERT_EQ(error_of([&] { setup::write_land(path, sources); }), "");
    const Bytes payload = battle_payload(path);
    ASSERT_EQ(payload.size(), 544u);
    // Names 0 and 1 both read 0x02167CD8, name 10 reads 0x02167CB4.
    EXPECT_EQ(std::string(payload.begin(), payload.begin() + 10), std::string("/bmap/nd8\0", 10));
    EXPECT_EQ(std::string(payload.begin() + 10, payload.begin() + 20), std::string("/bmap/nd8\0", 10));
    EXPECT_EQ(std::string(payload.begin() + 100, payload.begin() + 110), std::string("/bmap/nb4\0", 10));
    // The fourth palette is the one at 0x02148000 (0xC0 into the block).
    EXPECT_EQ(Bytes(payload.begin() + 448, payload.end()), Bytes(palettes.begin() + 0xC0, palettes.begin() + 0x120));
    // A CO id where a name must be fails as a resource name.
    names[0x02167CD4 - 0x02167CB0] = 5;
    setup::ArtSources damaged(dir.path(), { { 0x02167CB0, names }, { 0x02147F40, palettes } }, {});
    EXPECT_EQ(error_of([&] { setup::write_land(path, damaged); }), "Invalid resource name at 0x2167cd4");
}

TEST(BattleArtWriters, CutsceneTakesScriptsUnitSoundsAndCues)
{
    kit::TempDir dir("cutscene");
    // Overlay 2 from 0x023600E4; the unit records' sound addresses point at 0x0236BC00 + 24 x type.
    const uint32_t load = 0x023600E4;
    Bytes bytes = kit::pattern_bytes(0xBC00 - 0xE4 + 27 * 24, 6);
    for (uint32_t type = 0; type < 27; ++type)
        kit::put_u32le(bytes, 0x0236B170 + 80 * type + 76 - load, 0x0236BC00 + 24 * type);
    auto write = [&](const Bytes& cues) {
        Bytes image = bytes;
        std::copy(cues.begin(), cues.end(), image.begin() + (0x02369784 - load));
        const native_rom::Overlay overlay { load, 0, image };
        return error_of([&] { setup::write_cutscene(dir / "cutscene.bin", overlay); });
    };
    ASSERT_EQ(write({ 3, 1, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9 }), "");
    const Bytes payload = battle_payload(dir / "cutscene.bin");
    // 47,836 script bytes, 27 x 24 = 648 sound bytes, 12 cue bytes: 48,496.
    ASSERT_EQ(payload.size(), 48496u);
    EXPECT_EQ(Bytes(payload.begin() + 47836 + 26 * 24, payload.begin() + 47836 + 27 * 24),
        Bytes(bytes.end() - 24, bytes.end()));
    EXPECT_EQ(payload[48484], 3);
    struct Case {
        const char* name;
        Bytes cues;
    };
    const Case cases[] = { { "FirstByteZero", Bytes(12, 0) }, { "NoZero", Bytes(12, 4) } };
    for (const Case& c : cases)
        EXPECT_EQ(write(c.cues), "Invalid footstep cue sequence") << c.name;
}

TEST(BattleArtWriters, DayMapsAddTheirPaletteAndKeepTheirFirstCells)
{
    kit::TempDir dir("day");
    // pelmar/res_daycall: tiles at 0, maps at 3888 and 6824, fifth-army tiles at 4924, palettes 7692-7851, object
    // tiles at 7852. The allied map has 1,025 cells of value 2 (the last one is dropped), the fifth-army map 1,024 of
    // value 0xEFFF.
    auto place = [](Bytes& file, size_t at, const Bytes& stream) {
        file.resize(std::max(file.size(), at + stream.size()), 0xEE);
        std::copy(stream.begin(), stream.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    };
    auto cells = [](size_t count, uint16_t value) {
        kit::ByteWriter map;
        for (size_t i = 0; i < count; ++i)
            map.u16(value);
        return map.take();
    };
    const Bytes memory = kit::pattern_bytes(16, 9);
    auto write = [&](const Bytes& allied) {
        Bytes file;
        place(file, 0, kit::lz77_compress(Bytes(96, 1)));
        place(file, 3888, kit::lz77_compress(allied));
        place(file, 4924, kit::lz77_compress(Bytes(64, 2)));
        place(file, 6824, kit::lz77_compress(cells(1024, 0xEFFF)));
        place(file, 7692, kit::pattern_bytes(160, 8));
        place(file, 7852, kit::lz77_compress(Bytes(32, 3)));
        EXPECT_TRUE(kit::write_file(dir / "files/pelmar/res_daycall", file));
        setup::ArtSources sources(dir / "files", { { 0x027C0040, memory } }, {});
        return error_of([&] { setup::write_day(dir / "day.bin", sources); });
    };
    ASSERT_EQ(write(cells(1025, 2)), "");
    const Bytes payload = battle_payload(dir / "day.bin");
    // 12 + 4,096 + 4,096 + 160 + 8 + 96 + 64 + 32 = 8,564 bytes.
    ASSERT_EQ(payload.size(), 8564u);
    EXPECT_EQ(u32_at(payload, 0), 96u);
    EXPECT_EQ(u32_at(payload, 4), 64u);
    EXPECT_EQ(u32_at(payload, 8), 32u);
    // Cell 0 and cell 1023: 2 + 4096 = 0x1002; cell 1024 is zero.
    EXPECT_EQ(u32_at(payload, 12), 0x10021002u);
    EXPECT_EQ(u32_at(payload, 12 + 2046), 0x00001002u);
    EXPECT_EQ(u32_at(payload, 12 + 4092), 0u);
    // 0xEFFF + 4096 = 0xFFFF.
    EXPECT_EQ(u32_at(payload, 4108), 0xFFFFFFFFu);
    // The cell record: the 8 bytes at 0x027C0048.
    EXPECT_EQ(Bytes(payload.begin() + 8364, payload.begin() + 8372), Bytes(memory.begin() + 8, memory.end()));
    EXPECT_EQ(write(cells(1023, 2)), "Day map holds fewer than 1024 cells");
    EXPECT_EQ(write(cells(1024, 0xF000)), "Day map cell overflows 16 bits");
}

TEST(BattleArtWriters, FieldArtReadsEachArrayFromItsModule)
{
    kit::TempDir dir("field");
    const Bytes main = kit::pattern_bytes(16, 10);
    const Bytes ov2 = kit::pattern_bytes(16, 11);
    setup::ArtSources sources(dir.path(), { { 0x02100000, main } }, {});
    const std::map<std::string, native_rom::RegionList> overlays = { { "ov002", { { 0x02360000, ov2 } } } };
    auto write = [&](const std::string& list) {
        setup::WorkerData data;
        data.add(setup::kFieldArtListPath, list);
        return error_of([&] { setup::write_field_art(dir / "field.bin", sources, overlays, data); });
    };
    ASSERT_EQ(write("// arrays\n"
                    "FIELD_ART(u16, art_a, [2], main, 0x02100004, 4)\n"
                    "FIELD_ART(u8, art_b, [3], ov002, 0x02360001, 3)\n"
                    "FIELD_ART(u8, art_h, [2], main, 0x0210000A, 0x2)\n"),
        "");
    // A size written with "0x" is hexadecimal, as every number of the lists may be.
    EXPECT_EQ(battle_payload(dir / "field.bin"),
        (Bytes { main[4], main[5], main[6], main[7], ov2[1], ov2[2], ov2[3], main[10], main[11] }));
    EXPECT_EQ(write("FIELD_ART(u8, art_c, [1], ov003, 0x02360000, 1)\n"), "Unsupported field art module ov003");
    for (const char* list : { "// no arrays\n", "FIELD_ART(u8, art_d, [1], main, 0x02100000)\n",
             "FIELD_ART(u8, art_e, [1], main, 0x02100000, 1)\nFIELD_ART(u8, bad name, [1], main, 0x02100000, 1)\n" })
        EXPECT_EQ(write(list), "Missing or invalid field art layout") << list;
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
    // Stage 5 holds 30 spawns, the most a list holds (its end is the 31st record): the last of them fills bytes 174
    // to 179 of the spawn area, and its last six bytes stay zero.
    EXPECT_EQ(file[combat_stage(5) + 4], 30);
    EXPECT_NE(file[combat_stage(5) + 5 + 29 * 6], 0);
    EXPECT_EQ(Bytes(file.begin() + combat_stage(5) + 5 + 30 * 6, file.begin() + combat_stage(6)), Bytes(6, 0));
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
    // 31 spawns with their end in the 32nd record: the list has no end within the 31 records read.
    { "ThirtyOneSpawns", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatSpawnLists + 0x100 * 5 + 6 * 30, { 1 }); },
        "Unterminated Combat spawn list" },
    { "NoSpawn", [](WorkerRom& rom) { rom.poke(3, WorkerRom::kCombatSpawnLists, { 0 }); },
        "Combat spawn list is empty" },
    { "SpawnListOutside", [](WorkerRom& rom) { rom.poke32(3, WorkerRom::kCombatPresets + 4, 0x02000000); },
        "Combat table outside overlay 3" },
};

class CombatFaultTest : public WriterTest, public kest_test::TableRow<CombatFault> { };

KEST_TABLE_TEST(CombatFaultTest, FailsWithItsMessageAndWritesNothing)
{
    table_row().damage(rom_);
    EXPECT_EQ(error_of([&] { setup::write_combat(path_, overlay(3)); }), table_row().message);
    EXPECT_TRUE(written().empty());
}

KEST_TABLE(Cases, CombatFaultTest, kest_test::table_rows(kCombatFaults), kest_test::CaseName());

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

    // The presentation list: 195 records, 682,597 bytes, the glyphs 33,800 bytes at 208,608.
    const std::vector<setup::LayoutRecord> records
        = setup::parse_presentation_layout(data.text("ports/runtime/presentation_layout.inc"));
    uint32_t at = 0;
    uint32_t glyphs = 0;
    for (const setup::LayoutRecord& record : records) {
        if (record.name == "entry_glyphs")
            glyphs = at;
        at += record.size;
    }
    EXPECT_EQ(records.size(), 195u);
    EXPECT_EQ(at, 682597u);
    EXPECT_EQ(glyphs, 208608u);
    EXPECT_EQ(records.back().name, "port_co_faces");
    // The CO data list: 135 blocks of 7,384 bytes, 14 of them in overlay 0; the graphics list: 47 fields.
    const std::vector<setup::CoDataBlock> blocks = setup::parse_co_blocks(data.text(setup::kCoDataListPath));
    uint32_t blockBytes = 0;
    size_t overlay = 0;
    for (const setup::CoDataBlock& block : blocks) {
        blockBytes += block.size;
        overlay += block.overlay0 ? 1 : 0;
    }
    EXPECT_EQ(blocks.size(), 135u);
    EXPECT_EQ(blockBytes, 7384u);
    EXPECT_EQ(overlay, 14u);
    const std::vector<setup::DataTable> fields = setup::parse_graphics_fields(data.text(setup::kCoGraphicsListPath));
    ASSERT_EQ(fields.size(), 47u);
    EXPECT_EQ(fields.front().name, "power_tiles");
    EXPECT_EQ(fields.back().name, "port_co_faces");
    EXPECT_EQ(fields.back().size, 6912u);
    // The field art list needs the supported image's own program: it is absent, and the run names it.
    EXPECT_EQ(data.find("ports/runtime/field_art_layout.inc"), nullptr);
}

} // namespace
} // namespace native_writers_test
