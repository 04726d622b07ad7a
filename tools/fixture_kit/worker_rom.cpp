/*
 * Fills memory blocks with generated contents at fixed handheld addresses, packs them with a file
 * list into a ROM image, and writes the text lists that say where those contents lie. The address
 * tables near the top drive both the constructor and the list functions, which keeps image and
 * lists in agreement. One prototype is filled per process and a default-constructed object copies
 * it; poke(), poke_memory() and file() then change the copy, and build() packs it. The flag
 * modified_ decides whether build() may answer one shared finished image instead. Several payloads
 * are cut up by a running offset, so the order of their tables matters as much as the addresses.
 */
#include "tools/fixture_kit/worker_rom.h"

#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/commanders_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/cpu_writer.h"
#include "tools/fixture_kit/effect_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/map_catalog_writer.h"
#include "tools/fixture_kit/presentation_writer.h"
#include "tools/fixture_kit/startup_writer.h"

#include <cstdio>
#include <stdexcept>

namespace kit {

namespace {

constexpr uint32_t kWorkerGlyphs = 256;
constexpr uint32_t kWorkerGlyphRows = 16;
// Room for four text addresses per bank. The longest bank in bank_texts() has three entries (12
// bytes); a fifth entry would run into the next bank's table.
constexpr uint32_t kWorkerBankTableStride = 16;
// Six pairs of 8 bytes and a 4-byte display time: 6 * 8 + 4 = 52.
constexpr uint32_t kWorkerCreditPageStride = 52;
// The longest credit line, 63 characters on page 1, takes 64 bytes with its ending zero and so
// fits in these 80.
constexpr uint32_t kWorkerCreditTextStride = 0x50;
// Where the catalogue's blocks lie in the handheld's memory.
constexpr uint32_t kWorkerMapHeaders = 0x022DBD28;
constexpr uint32_t kWorkerCoPicks = 0x02167CD0;
// The campaign's mission table: 29 rows of 12 bytes {map id, 0, two u16 values, intro script}, the campaign maps
// 224..251 in order, then a row of zeros; the intro scripts are the campaign's intro command groups.
constexpr uint32_t kWorkerMissions = 0x0215BA04;
constexpr uint32_t kWorkerMissionCount = 28;
// The start-up scripts: name, address and command count, in the order of startup.bin.
struct WorkerBootScript {
    const char* name;
    uint32_t address;
    // Counted in commands, not bytes; the constructor multiplies it by
    // StartupScripts::kRecordSize.
    uint32_t count;
};
// The constructor cuts the payload of StartupScripts in this order, 71 commands in all. Swapping
// two rows, or changing one count, would put the wrong commands at every address that follows.
constexpr WorkerBootScript kWorkerBootScripts[]
    = { { "data_02151c80", 0x02151C80, 4 }, { "data_0216a848", 0x0216A848, 5 }, { "data_0216d724", 0x0216D724, 6 },
          { "data_0216d754", 0x0216D754, 11 }, { "data_02159b44", 0x02159B44, 21 }, { "data_021599d4", 0x021599D4, 2 },
          { "data_02159a3c", 0x02159A3C, 4 }, { "data_02159a24", 0x02159A24, 3 }, { "data_021572c4", 0x021572C4, 4 },
          { "data_021573c0", 0x021573C0, 6 }, { "gSongFadeOutScript", 0x02158FCC, 5 } };
// The computer player's tables: type, name, dimensions, address and size, in the order of cpu.bin.
struct WorkerCpuTable {
    // Type, name and dimensions only go into the text of cpu_list_text(); the placing of the bytes
    // depends on address and size alone.
    const char* type;
    const char* name;
    const char* dims;
    uint32_t address;
    uint32_t size;
};
// The payload holds these tables without gaps, although their addresses have some: data_02161b8c
// ends at 0x0216204E and the next table starts at 0x02162050. Row order and sizes therefore give
// the payload offsets; gTerrainIsProperty, for example, starts at 28 + 28 = 56.
constexpr WorkerCpuTable kWorkerCpuTables[] = { { "u8", "gUnitFitsLander", "[28]", 0x021619CC, 28 },
    { "u8", "gUnitSupplyKind", "[28]", 0x021619E8, 28 }, { "u8", "gTerrainIsProperty", "[32]", 0x02161A04, 32 },
    { "u8", "gTerrainFactoryKind", "[32]", 0x02161A24, 32 }, { "u8", "gTerrainSupplyKind", "[32]", 0x02161A44, 32 },
    { "DomainBits", "data_02161a64", "[]", 0x02161A64, 4 }, { "u8", "gAiTargetGroupType", "[12]", 0x02161B80, 12 },
    { "AiProfileSet", "data_02161b8c", "[42]", 0x02161B8C, 1218 },
    { "AiProfileMods", "gAiProfileMods", "[41]", 0x02162050, 2624 },
    { "AiProfileTemplate", "gAiProfileTemplates", "[34]", 0x02162A90, 11832 } };
constexpr uint32_t kWorkerCargo = 0x022DB6A4;
// The effect files in the order their tables are placed.
constexpr const char* kWorkerEffectKinds[] = { "objectfx", "blastfx", "tilefx", "capture" };

// The address of each block of the four effect files, in kWorkerEffectKinds order, block by block.
std::vector<std::vector<uint32_t>> worker_effect_addresses()
{
    // The constructor and effect_list_text() both take their addresses from here, so a change of
    // block sizes moves the bytes and the listed addresses together.
    std::vector<std::vector<uint32_t>> addresses;
    uint32_t next = WorkerRom::kEffectTables;
    for (const char* kind : kWorkerEffectKinds) {
        addresses.emplace_back();
        for (const EffectBlockLayout& block : EffectFileWriter(std::string(kind) + ".bin").layout()) {
            addresses.back().push_back(next);
            // Rounds each block up to a multiple of 4 so that the next one starts aligned: a block
            // of 10 bytes at 0x02100000 puts its successor at 0x0210000C. The padding belongs to
            // memory only; the listed size stays 10.
            next += (block.size + 3) & ~3u;
        }
    }
    return addresses;
}

// The opening scenes' chunks of overlay 4: name, address and size.
struct WorkerIntroChunk {
    const char* name;
    uint32_t address;
    uint32_t size;
};
// Only data_list_text() reads this table. A chunk has to lie within overlay 4, from 0x022BD000 up
// to 0x022BF000, for its listed address to have bytes behind it.
constexpr WorkerIntroChunk kWorkerIntroChunks[]
    = { { "data_ov004_022bdc84", 0x022BDC84, 16 }, { "data_ov004_022bdc94", 0x022BDC94, 32 },
          { "data_ov004_022be000", 0x022BE000, 100 }, { "data_ov004_022bd100", 0x022BD100, 8 } };

// The Survival budgets (ARM9) and the six map lists (overlay 0) in the order of survival.bin.
constexpr uint32_t kWorkerSurvivalBudgets = 0x02168D04;
// The order is that of the payload, not of memory: sorted by address the six lists lie side by
// side, 24 bytes apart, from 0x022F64CC to 0x022F655C.
constexpr uint32_t kWorkerSurvivalLists[] = { 0x022F64FC, 0x022F652C, 0x022F6514, 0x022F64E4, 0x022F6544, 0x022F64CC };

std::string worker_hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Copies data to a handheld address within a block that is loaded at `load`: with load 0x022B0000,
// address 0x02300000 is offset 0x50000. The block never grows; a write that does not fit whole
// throws before any byte is changed.
void worker_put(Bytes& bytes, uint32_t load, uint32_t address, const Bytes& data)
{
    // The first test must come first, since the unsigned subtraction would wrap for an address
    // below the load address. Data that ends exactly at the end of the block is accepted.
    if (address < load || address - load + data.size() > bytes.size())
        throw std::out_of_range("WorkerRom: " + worker_hex(address) + " is outside the block");
    std::copy(data.begin(), data.end(), bytes.begin() + (address - load));
}

Bytes worker_u32(uint32_t value)
{
    return ByteWriter().u32(value).take();
}

// Adds the ending zero byte, so a text needs one byte more than its length: "Fire" takes 5.
Bytes worker_text(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

} // namespace

std::vector<std::vector<const char*>> WorkerRom::bank_texts()
{
    // The entries cover each way a text address is chosen: an ordinary text, no text, an empty
    // text and a repeated one ("Fire" in banks 0 and 20). The constructor and symbols_text() both
    // use this table, so contents and listed sizes follow it.
    std::vector<std::vector<const char*>> banks(kBanks);
    banks[0] = { "Fire", "Wait" };
    banks[1] = { "Infantry", nullptr, "Tank" };
    banks[20] = { "Capture", "", "Fire" };
    banks[47] = { "Yes", "No" };
    return banks;
}

// Gives the lines expected after a preparation, not all that the image holds: the constructor puts
// a further line of kind 0 before "DIRECTOR" on page 0. Page 2 gives "PAGE 02" of kind 1 and "NAME
// 02" of kind 2.
std::vector<std::pair<uint8_t, std::string>> WorkerRom::credit_lines(uint32_t page)
{
    char number[8];
    std::snprintf(number, sizeof number, "%02u", page);
    if (page == 0)
        return { { 2, "DIRECTOR" } };
    if (page == 1)
        return { { 1, std::string(63, 'L') }, { 3, "NAME 01" } };
    return { { 1, std::string("PAGE ") + number }, { 2, std::string("NAME ") + number } };
}

// Copies the prototype, including its cleared modified_, so an object that is never changed can
// use the shared image in build().
WorkerRom::WorkerRom()
    : WorkerRom(prototype())
{
}

const WorkerRom& WorkerRom::prototype()
{
    // Built once per process: every image starts as a copy of it.
    static const WorkerRom kPrototype { Fresh {} };
    return kPrototype;
}

// NOLINTNEXTLINE(readability-function-size): the image built part by part, each part under its own comment.
WorkerRom::WorkerRom(Fresh)
    : overlay0_(pattern_bytes(kOverlay0Size, 210))
    , overlay2_(pattern_bytes(kOverlay2Size, 212))
    , overlay3_(pattern_bytes(0x2000, 213))
    , overlay4_(pattern_bytes(kOverlay4Size, 214))
    , overlay5_(pattern_bytes(kOverlay5Size, 215))
    , arm9_main_(pattern_bytes(kRomArm9MainSize, 70))
    // The low block reaches past 0x01FFBC44, the end of the unit textures' table.
    , autoload_low_(pattern_bytes(0x4000, 71))
    // The data-memory block reaches past 0x027C01DC, the last cell that the opening scenes read.
    , autoload_high_(pattern_bytes(0x200, 72))
{
    // This assignment replaces the whole file list, so it has to stand before place_art() and
    // before any call of file(); entries added earlier would be lost.
    files_ = { { "bmap/empty", {} }, { "top.bin", pattern_bytes(0x40, 304) } };
    place_art();

    // The map catalogue: its areas, headers and the 8 bytes before them in overlay 0, its CO pick table in the ARM9
    // main block, its tile attributes in bmap/003.
    const CampaignEvents events;
    MapCatalog catalog(events);
    const Bytes payload = catalog.payload();
    // The offset of the next unread payload byte. Each take() cuts the following part and moves it
    // on, so the calls below must keep the payload's own order, and their sizes together must not
    // exceed its length.
    size_t at = 0;
    auto take = [&](size_t size) {
        Bytes part(payload.begin() + static_cast<std::ptrdiff_t>(at),
            payload.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
        return part;
    };
    worker_put(overlay0_, kOverlay0Load, MapCatalog::kAreaAddress, take(MapCatalog::kAreaSize));
    worker_put(overlay0_, kOverlay0Load, MapCatalog::kListAreaAddress, take(MapCatalog::kListAreaSize));
    worker_put(overlay0_, kOverlay0Load, kWorkerMapHeaders, take(MapCatalog::kRowCount * map_row::kSize));
    worker_put(overlay0_, kOverlay0Load, MapCatalog::kSmallTableAddress, take(8));
    worker_put(arm9_main_, kRomArm9Base, kWorkerCoPicks, take(136));
    // Taken here because it is next in the payload, but stored only at the end, packed, as the
    // file bmap/003.
    const Bytes attributes = take(1024);
    ByteWriter missions;
    // Mission 5, for example, gets map 229, then 0, 5 % 4 = 1 and 1 + 5 % 3 = 3, then the address
    // of the intro group five after the first. Each row is four u16 values and one u32, 12 bytes.
    for (uint32_t mission = 0; mission < kWorkerMissionCount; ++mission)
        missions.u16(224 + mission)
            .u16(0)
            .u16(mission % 4)
            .u16(1 + mission % 3)
            .u32(events.command_address(CampaignEvents::kFirstIntroGroup + mission));
    missions.u32(0).u32(0).u32(0);
    worker_put(arm9_main_, kRomArm9Base, kWorkerMissions, missions.take());

    // The start-up scripts, table by table.
    const Bytes scripts = StartupScripts().payload();
    size_t script = 0;
    for (const WorkerBootScript& boot : kWorkerBootScripts) {
        const size_t size = static_cast<size_t>(boot.count) * StartupScripts::kRecordSize;
        worker_put(arm9_main_, kRomArm9Base, boot.address,
            Bytes(scripts.begin() + static_cast<std::ptrdiff_t>(script),
                scripts.begin() + static_cast<std::ptrdiff_t>(script + size)));
        script += size;
    }

    // The Survival tables: 24 bytes of budgets, then six lists of 12 map ids.
    const Bytes survival = SurvivalWriter().payload();
    worker_put(arm9_main_, kRomArm9Base, kWorkerSurvivalBudgets, Bytes(survival.begin(), survival.begin() + 24));
    // A list is 12 ids of 2 bytes, 24 bytes, and the first follows the 24 bytes of budgets: list 2
    // is bytes 72 to 95 of the payload.
    for (size_t list = 0; list < 6; ++list)
        worker_put(overlay0_, kOverlay0Load, kWorkerSurvivalLists[list],
            Bytes(survival.begin() + static_cast<std::ptrdiff_t>(24 + 24 * list),
                survival.begin() + static_cast<std::ptrdiff_t>(48 + 24 * list)));

    // The effect tables, the computer player's tables and the cargo directions.
    const std::vector<std::vector<uint32_t>> effectAddresses = worker_effect_addresses();
    for (size_t file = 0; file < 4; ++file) {
        const EffectFileWriter effects(std::string(kWorkerEffectKinds[file]) + ".bin");
        const Bytes effectPayload = effects.payload();
        for (size_t b = 0; b < effects.layout().size(); ++b) {
            const EffectBlockLayout& block = effects.layout()[b];
            // Source and target are laid out separately: block.offset is the place in the file's
            // payload, while the address comes from the 4-byte aligned layout of
            // worker_effect_addresses().
            worker_put(arm9_main_, kRomArm9Base, effectAddresses[file][b],
                Bytes(effectPayload.begin() + block.offset, effectPayload.begin() + block.offset + block.size));
        }
    }
    const Bytes cpu = CpuWriter().payload();
    size_t cpuAt = 0;
    for (const WorkerCpuTable& table : kWorkerCpuTables) {
        worker_put(arm9_main_, kRomArm9Base, table.address,
            Bytes(cpu.begin() + static_cast<std::ptrdiff_t>(cpuAt),
                cpu.begin() + static_cast<std::ptrdiff_t>(cpuAt + table.size)));
        cpuAt += table.size;
    }
    worker_put(overlay0_, kOverlay0Load, kWorkerCargo, CargoWriter().payload());

    // The commander rules: the CO records, then each data block at its address (ARM9 or overlay 0).
    const CommandersBuilder commanders;
    const Bytes& rules = commanders.payload();
    worker_put(arm9_main_, kRomArm9Base, kCommanderTable,
        Bytes(rules.begin(), rules.begin() + CommandersBuilder::kBlocksOffset));
    for (uint32_t block = 0; block < CommandersBuilder::kBlocks; ++block) {
        const uint32_t address = CommandersBuilder::block_address(block);
        // co_data_list_text() makes the same comparison to name the module. The two must change
        // together, or the list would name a module that does not hold the block's bytes.
        if (address >= kOverlay0Load)
            worker_put(overlay0_, kOverlay0Load, address, commanders.block(block));
        else
            worker_put(arm9_main_, kRomArm9Base, address, commanders.block(block));
    }

    // The Combat presets: "00s", the spawn list address, and bytes 13, 16 (low bits 2; high bits the fire mode,
    // s % 3), 17 (the most enemies at once, s + 1) and 18; stage s has s + 1 spawns of kinds 1..5, stage 5 has 30 (the
    // most a list holds), each list ended by a record of kind 0. The arena takes each stage so made.
    for (uint32_t stage = 0; stage < 6; ++stage) {
        // The lists are 0x100 bytes apart. The longest, 30 records of 6 bytes and the closing
        // record, takes 186 bytes and stays clear of the next.
        const uint32_t list = kCombatSpawnLists + 0x100 * stage;
        Bytes preset = pattern_bytes(20, 220 + stage);
        preset[0] = '0';
        preset[1] = '0';
        preset[2] = static_cast<uint8_t>('0' + stage);
        // The list address goes in low byte first: stage 2 has its list at 0x02365100, so bytes 4
        // to 7 are 00 51 36 02.
        for (uint32_t i = 0; i < 4; ++i)
            preset[4 + i] = static_cast<uint8_t>(list >> (8 * i));
        preset[16] = static_cast<uint8_t>((stage % 3) << 4 | 2);
        preset[17] = static_cast<uint8_t>(stage + 1);
        worker_put(overlay3_, kOverlay3Load, kCombatPresets + 20 * stage, preset);
        const uint32_t spawns = stage == 5 ? 30 : stage + 1;
        ByteWriter records;
        // The kind runs from 1 to 5 and is never 0, which would end the list early. Record 17 of
        // stage 5 becomes 3, 1, 6, 2, 5, 1: the second byte wraps at 16 and the third then goes up
        // by one.
        for (uint32_t r = 0; r < spawns; ++r)
            records.u8(1 + (r + stage) % 5).u8(r % 16).u8(r / 16 + stage).u8(1 + r % 4).u8(r % 6).u8(r % 8);
        records.fill(6, 0);
        worker_put(overlay3_, kOverlay3Load, list, records.take());
    }

    // The font: widths, the glyph address table and the packed rows of (width + 1) / 2 bytes.
    for (uint32_t glyph = 0; glyph < kWorkerGlyphs; ++glyph) {
        const uint32_t width = glyph % 9;
        // A glyph of width 0, such as glyph 9, gets address 0 and no rows. Glyph 17 is 8 wide and
        // lies at 0x02301440; its 4 * 16 = 64 bytes fill its slot exactly, so a greater width
        // would need a larger spacing.
        const uint32_t image = width == 0 ? 0 : kGlyphImages + glyph * 64;
        worker_put(overlay0_, kOverlay0Load, kGlyphWidths + glyph, { static_cast<uint8_t>(width) });
        worker_put(overlay0_, kOverlay0Load, kGlyphPixels + 4 * glyph, worker_u32(image));
        Bytes rows((width + 1) / 2 * kWorkerGlyphRows);
        for (uint32_t i = 0; i < rows.size(); ++i)
            rows[i] = glyph_byte(glyph, i);
        // Without this test the address 0 of an empty glyph would reach worker_put(), which throws
        // for an address below the overlay.
        if (width != 0)
            worker_put(overlay0_, kOverlay0Load, image, rows);
    }

    // The text banks: the pairs {first id, table}, a pair with table 0 after them, the tables and the texts.
    const auto banks = bank_texts();
    // This is 0x02350410, past the stored bytes of overlay 0 and within its BSS. Nothing can be
    // written there, so the empty text only has its address entered in the table.
    const uint32_t bssText = kOverlay0Load + kOverlay0Size + 0x10;
    uint32_t next = kTexts;
    // The address of the first "Fire" once it is placed; 0 means not yet. Bank 0 places it at
    // 0x02305000, and the third entry of bank 20 then gets the same address.
    uint32_t fire = 0;
    // Gives every bank a list, also the empty ones, so that the index of a bank stays its number.
    text_addresses_.resize(kBanks);
    for (uint32_t bank = 0; bank < kBanks; ++bank) {
        const uint32_t table = kBankTables + bank * kWorkerBankTableStride;
        worker_put(
            overlay0_, kOverlay0Load, kTextBanks + 8 * bank, ByteWriter().u32(bank_first_id(bank)).u32(table).take());
        for (size_t entry = 0; entry < banks[bank].size(); ++entry) {
            const char* text = banks[bank][entry];
            uint32_t address = 0;
            if (text != nullptr && *text == '\0') {
                address = bssText;
            } else if (text != nullptr && std::string(text) == "Fire" && fire != 0) {
                address = fire; // the same text twice: one address
            } else if (text != nullptr) {
                address = next;
                worker_put(overlay0_, kOverlay0Load, address, worker_text(text));
                // Each stored text gets a slot of 32 bytes, so it may have at most 31 characters
                // before its ending zero.
                next += 0x20;
                if (std::string(text) == "Fire")
                    fire = address;
            }
            // Recorded for an entry without a text as well (address 0), which keeps entry numbers
            // the same here and in the bank's table.
            text_addresses_[bank].push_back(address);
            worker_put(overlay0_, kOverlay0Load, table + 4 * static_cast<uint32_t>(entry), worker_u32(address));
        }
    }
    worker_put(overlay0_, kOverlay0Load, kTextBanks + 8 * kBanks, ByteWriter().u32(0).u32(0).take());

    // The campaign's record groups at their addresses in overlay 1.
    const Bytes records = events.payload();
    const CampaignEvents::Group& last = events.groups().back();
    // Indexed by a group's kind, as is kKinds in event_list_text(); both arrays must follow the
    // numbering of the kinds.
    const uint32_t sizes[]
        = { CampaignEvents::kMapRecordSize, CampaignEvents::kTriggerSize, CampaignEvents::kCommandSize };
    // The overlay is sized to reach 0x40 bytes past the last group. This relies on no group ending
    // much beyond the last one; worker_put() throws for a group outside the block.
    overlay1_ = pattern_bytes(last.address + last.count * sizes[last.kind] - kOverlay1Load + 0x40, 211);
    size_t from = 0;
    for (const CampaignEvents::Group& group : events.groups()) {
        const size_t size = static_cast<size_t>(group.count) * sizes[group.kind];
        worker_put(overlay1_, kOverlay1Load, group.address,
            Bytes(records.begin() + static_cast<std::ptrdiff_t>(from),
                records.begin() + static_cast<std::ptrdiff_t>(from + size)));
        from += size;
    }

    // The staff credits: the page table with its terminator, the pages of six pairs and a time, the texts.
    uint32_t text = kCreditTexts;
    // Stores one line in the next slot and answers the address of that slot, after moving `text`
    // on. The first call answers 0x0236B000, the second 0x0236B050.
    auto credit_text = [&](const std::string& line) {
        worker_put(overlay5_, kOverlay5Load, text, worker_text(line));
        text += kWorkerCreditTextStride;
        return text - kWorkerCreditTextStride;
    };
    for (uint32_t page = 0; page < kCreditPageCount; ++page) {
        const uint32_t address = kCreditPages + page * kWorkerCreditPageStride;
        worker_put(overlay5_, kOverlay5Load, kCreditTable + 4 * page, worker_u32(address));
        ByteWriter words;
        if (page == 0)
            words.u32(0).u32(credit_text("NOT SHOWN")); // kind 0: the line is dropped
        for (const auto& [kind, line] : credit_lines(page))
            words.u32(kind).u32(credit_text(line));
        // Fills the page up to its six pairs so that the time lands at offset 48. Page 1 has two
        // pairs, 16 bytes, and gets four pairs of zeros.
        while (words.size() < 48)
            words.u32(0).u32(0);
        words.u32(credit_time(page));
        worker_put(overlay5_, kOverlay5Load, address, words.take());
    }
    worker_put(overlay5_, kOverlay5Load, kCreditTable + 4 * kCreditPageCount, worker_u32(0));

    file("bmap/003", lz77_compress(attributes));
    // Has to be the last step, because file() just above sets the flag. Left set, it would be
    // copied into each object and every build() would pack the image again.
    modified_ = false;
}

// Answers 0 for an entry without a text, such as (1, 1), and throws std::out_of_range for a bank
// or entry that does not exist, which includes any entry of an empty bank.
uint32_t WorkerRom::text_address(uint32_t bank, uint32_t entry) const
{
    return text_addresses_.at(bank).at(entry);
}

// Answers the block itself, not a copy, and sets `load` to its load address. Overlay 6 is refused:
// build() generates its bytes, so there is no block to change.
Bytes& WorkerRom::overlay_bytes(uint32_t overlay, uint32_t& load)
{
    switch (overlay) {
    case 0: load = kOverlay0Load; return overlay0_;
    case 1: load = kOverlay1Load; return overlay1_;
    case 2: load = kOverlay2Load; return overlay2_;
    case 3: load = kOverlay3Load; return overlay3_;
    case 4: load = kOverlay4Load; return overlay4_;
    case 5: load = kOverlay5Load; return overlay5_;
    default: throw std::invalid_argument("WorkerRom::poke: overlay " + std::to_string(overlay) + " holds no contents");
    }
}

// Bytes can be replaced but not added: a range that leaves the overlay throws. The flag is set
// first, so even a failed call makes build() pack this object's own contents.
WorkerRom& WorkerRom::poke(uint32_t overlay, uint32_t address, const Bytes& bytes)
{
    modified_ = true;
    uint32_t load = 0;
    Bytes& block = overlay_bytes(overlay, load);
    worker_put(block, load, address, bytes);
    return *this;
}

// Replaces four bytes, not one: at kGlyphWidths it overwrites the widths of glyphs 0 to 3.
WorkerRom& WorkerRom::poke32(uint32_t overlay, uint32_t address, uint32_t value)
{
    return poke(overlay, address, worker_u32(value));
}

// Replaces the contents when the path exists, keeping its place in the list, and otherwise appends
// a new entry. Paths thus stay unique, and build() adds the files in list order.
WorkerRom& WorkerRom::file(const std::string& path, const Bytes& bytes)
{
    modified_ = true;
    for (auto& [name, data] : files_)
        if (name == path) {
            data = bytes;
            return *this;
        }
    files_.emplace_back(path, bytes);
    return *this;
}

WorkerRom& WorkerRom::poke_memory(uint32_t address, const Bytes& bytes)
{
    modified_ = true;
    put_memory(address, bytes);
    return *this;
}

// The pointer leads into files_. A later file() call that adds a path may move the entries and
// make it invalid.
const Bytes* WorkerRom::find_file(const std::string& path) const
{
    for (const auto& [name, data] : files_)
        if (name == path)
            return &data;
    return nullptr;
}

// Finds the block by its first address only; worker_put() checks the end. Overlay 4 loads within
// the range of overlay 0, so 0x022BDC84 means overlay 0 here, and only poke(4, ...) reaches the
// other.
Bytes& WorkerRom::memory_bytes(uint32_t address, uint32_t& load)
{
    const std::pair<uint32_t, Bytes*> blocks[] = { { kRomArm9Base, &arm9_main_ }, { 0x01FF8000, &autoload_low_ },
        { 0x027C0000, &autoload_high_ }, { kOverlay0Load, &overlay0_ } };
    for (const auto& [base, bytes] : blocks)
        if (address >= base && address - base < bytes->size()) {
            load = base;
            return *bytes;
        }
    throw std::out_of_range("WorkerRom: " + worker_hex(address) + " is in no block of the handheld's memory");
}

// Unlike poke_memory() it leaves modified_ alone, so code that changes a finished object through
// it has to set the flag itself.
void WorkerRom::put_memory(uint32_t address, const Bytes& bytes)
{
    uint32_t load = 0;
    Bytes& block = memory_bytes(address, load);
    worker_put(block, load, address, bytes);
}

Bytes WorkerRom::build() const
{
    // An unchanged copy answers a copy of one image packed once per process. The prototype must be
    // excluded: it builds that image through this same function and would otherwise re-enter the
    // static's own initialisation. The flag is never cleared by restoring bytes, so such an object
    // is packed again.
    if (!modified_ && this != &prototype()) {
        static const Bytes kImage = prototype().build();
        return kImage;
    }
    RomImage rom;
    rom.arm9_main(arm9_main_);
    rom.arm7(arm7_);
    rom.autoloads({ { 0x01FF8000, autoload_low_, 0 }, { 0x027C0000, autoload_high_, 0x40 } });
    // Overlays are added in order of id. The last branch serves overlay 6 only: 0x400 + 0x40 * 6 =
    // 0x580 pattern bytes at 0x02260000.
    for (uint32_t id = 0; id <= 6; ++id) {
        if (id == 0)
            rom.overlay({ 0, kOverlay0Load, kOverlay0Bss, overlay0_ });
        else if (id == 1)
            rom.overlay({ 1, kOverlay1Load, 0x100, overlay1_ });
        else if (id == 2)
            rom.overlay({ 2, kOverlay2Load, 0x100, overlay2_ });
        else if (id == 3)
            rom.overlay({ 3, kOverlay3Load, 0x100, overlay3_ });
        else if (id == 4)
            rom.overlay({ 4, kOverlay4Load, 0x100, overlay4_ });
        else if (id == 5)
            rom.overlay({ 5, kOverlay5Load, 0x100, overlay5_ });
        else
            rom.overlay({ id, 0x021A0000 + id * 0x20000, 0x80 * id, pattern_bytes(0x400 + 0x40 * id, 200 + id) });
    }
    for (const auto& [path, data] : files_)
        rom.file(path, data);
    return rom.build();
}

// Sizes are in bytes. The bank list counts 49 pairs, with its closing one, so 392. Bank 1 becomes
// gTextBank_e6000000 with byte[12] at 0x02300710, and banks without texts are listed with byte[0].
std::string WorkerRom::symbols_text() const
{
    std::string text = "# overlay 0 symbols (kest_fixture)\n"
                       "Ov000_DrawText kind:function addr:0x022b0100\n";
    auto line = [&](const std::string& name, uint32_t size, uint32_t address) {
        text += name + " kind:data(byte[" + std::to_string(size) + "]) addr:" + worker_hex(address) + "\n";
    };
    line("Ov000_gGlyphWidths", kWorkerGlyphs, kGlyphWidths);
    line("Ov000_gGlyphPixels", kWorkerGlyphs * 4, kGlyphPixels);
    line("gTextBanks", (kBanks + 1) * 8, kTextBanks);
    const auto banks = bank_texts();
    for (uint32_t bank = 0; bank < kBanks; ++bank) {
        char name[32];
        std::snprintf(name, sizeof name, "gTextBank_%08x", bank_first_id(bank));
        line(name, static_cast<uint32_t>(banks[bank].size() * 4), kBankTables + bank * kWorkerBankTableStride);
    }
    return text;
}

// The groups come from a newly made CampaignEvents, so pokes into overlay 1 do not show in the
// list.
std::string WorkerRom::event_list_text()
{
    static const char* const kKinds[] = { "MAPSCRIPT", "EVENTTRIGGER", "EVENTSCRIPTCOMMAND" };
    std::string text = "// The campaign's record groups (kest_fixture)\n"
                       "CALLBACK(Campaign_Condition, 0x02350560)\n";
    const CampaignEvents events;
    for (const CampaignEvents::Group& group : events.groups()) {
        char line[96];
        std::snprintf(line, sizeof line, "%s(data_ov001_%08x, 0x%08x, %u)\n", kKinds[group.kind], group.address,
            group.address, group.count);
        text += line;
    }
    return text;
}

// Takes the kind without ".bin" and throws std::invalid_argument for a name outside
// kWorkerEffectKinds. The first line of "objectfx" carries the address 0x02100000, since its
// tables are placed first.
std::string WorkerRom::effect_list_text(const std::string& kind)
{
    const std::vector<std::vector<uint32_t>> addresses = worker_effect_addresses();
    for (size_t file = 0; file < 4; ++file) {
        if (kind != kWorkerEffectKinds[file])
            continue;
        std::string text;
        const EffectFileWriter effects(kind + ".bin");
        for (size_t b = 0; b < effects.layout().size(); ++b) {
            char line[96];
            std::snprintf(line, sizeof line, "%s 0x%08x %u\n", effects.layout()[b].name, addresses[file][b],
                effects.layout()[b].size);
            text += line;
        }
        return text;
    }
    throw std::invalid_argument("WorkerRom: no effect list " + kind);
}

std::string WorkerRom::cpu_list_text()
{
    std::string text = "// The computer player's tables (kest_fixture)\n";
    for (const WorkerCpuTable& table : kWorkerCpuTables) {
        char line[128];
        std::snprintf(line, sizeof line, "CPU_DATA(%s, %s, %s, 0x%08x, %u)\n", table.type, table.name, table.dims,
            table.address, table.size);
        text += line;
    }
    return text;
}

std::string WorkerRom::data_list_text()
{
    std::string text = "# module symbol address size type (kest_fixture)\nmain data_02151dac 0x02151dac 0x4c u8\n";
    for (const WorkerIntroChunk& chunk : kWorkerIntroChunks) {
        char line[96];
        // Sizes are written in hexadecimal here, unlike in the CPU and effect lists: the first
        // chunk of 16 bytes appears as 0x10.
        std::snprintf(line, sizeof line, "ov004 %s 0x%08x 0x%x u8\n", chunk.name, chunk.address, chunk.size);
        text += line;
    }
    return text + art_symbol_lines();
}

std::string WorkerRom::co_data_list_text()
{
    std::string text = "// The CO data blocks (kest_fixture)\n";
    for (uint32_t block = 0; block < CommandersBuilder::kBlocks; ++block) {
        const uint32_t address = CommandersBuilder::block_address(block);
        char line[80];
        std::snprintf(line, sizeof line, "CO_DATA(%s, 0x%08x, 0x%x)\n", address >= kOverlay0Load ? "ov000" : "main",
            address, CommandersBuilder::block_length(block));
        text += line;
    }
    return text;
}

std::string WorkerRom::startup_list_text()
{
    std::string text = "// The start-up scripts (kest_fixture)\nBOOT_BIND(0x0202d6a8, Task_StartChild)\n";
    for (const WorkerBootScript& boot : kWorkerBootScripts) {
        char line[80];
        // The last number is the command count, as in the table, so a reader must multiply it by
        // the record size to get bytes.
        std::snprintf(line, sizeof line, "BOOT_SCRIPT(%s, 0x%08x, %u)\n", boot.name, boot.address, boot.count);
        text += line;
    }
    return text;
}

} // namespace kit
