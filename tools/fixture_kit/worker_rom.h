// The kit's ROM image for the setup worker's writers: the handheld's memory holds the kit's own prepared contents
// where the worker reads them, so that a preparation of the image yields files the game accepts.
//   - overlay 0 (0x022B0000): the map catalogue's areas and headers (kit::MapCatalog), the font and the text banks
//     at 0x02300000, located by the symbol list symbols_text();
//   - overlay 1 (0x0234F000): the campaign's record groups (kit::CampaignEvents) at their addresses, listed by
//     event_list_text();
//   - overlay 5 (0x02368000): the staff credit pages, their table at 0x0236A418;
//   - the ARM9 main block: the campaign's mission table at 0x0215BA04 (maps 224..251, each with an intro script of
//     kit::CampaignEvents; the objective scripts of the map headers hold one text each);
//   - the ARM9 main block: the catalogue's CO pick table at 0x02167CD0, the eleven start-up scripts
//     (kit::StartupScripts) at the addresses of startup_list_text() and the Survival budgets at 0x02168D04, whose
//     six map lists lie in overlay 0 (kit::SurvivalWriter);
//   - the ARM9 main block: the tables of the four effect files (kit::EffectFileWriter) from 0x02100000, listed by
//     effect_list_text(), and the computer player's tables (kit::CpuWriter) at the addresses of cpu_list_text();
//     overlay 0 the cargo directions (kit::CargoWriter) at 0x022DB6A4;
//   - the commander rules (kit::CommandersBuilder): the 28 CO records at 0x0215360C and the data blocks at the
//     addresses of co_data_list_text(), in the ARM9 main block and overlay 0;
//   - overlay 3 (0x02364000): the Combat tables and six stage presets (stage s with s + 1 spawns, stage 5 with 30),
//     their spawn lists from 0x02364F00, 0x100 bytes apart;
//   - overlay 4 (0x022BD000): four chunks of opening-scene data, listed with one ARM9 entry by data_list_text();
//   - the file bmap/003: the catalogue's tile attribute table, LZ77-packed;
//   - the graphics and battle-art sources (worker_rom_art.cpp): the kit's presentation tables at the addresses the
//     worker reads them from (so that the unit and terrain records bind and the upper-screen sprite lists fit), the
//     portrait, title glyph, effect name and wallpaper tables, the picture files of pelmar/, sys/, icon/ and bmap/
//     with small invented streams at their documented offsets, the corner art and the base kit's field art, the
//     battle scripts of overlay 2 (0x02360000) and the sound archive, ARM7 program and volume table of the kit.
// Tests damage single bytes through poke() before build():
//     kit::WorkerRom rom;
//     rom.poke32(0, kit::WorkerRom::kGlyphWidths, 9);
//     kit::Bytes image = rom.build();
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_image_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class WorkerRom {
public:
    // Overlay load addresses, and their BSS.
    static constexpr uint32_t kOverlay0Load = 0x022B0000;
    static constexpr uint32_t kOverlay0Size = 0xA0400;
    static constexpr uint32_t kOverlay0Bss = 0x800;
    static constexpr uint32_t kOverlay2Load = 0x02360000;
    static constexpr uint32_t kOverlay2Size = 0xC000;
    // Where the kit places the field art arrays (one array of the kit's whole field_v3.bin payload).
    static constexpr uint32_t kFieldArt = 0x02010000;
    static constexpr uint32_t kOverlay1Load = 0x0234F000;
    // The CO records of the commander rules in the ARM9 main block.
    static constexpr uint32_t kCommanderTable = 0x0215360C;
    static constexpr uint32_t kOverlay5Load = 0x02368000;
    static constexpr uint32_t kOverlay5Size = 0x5000;
    // The font and text bank tables in overlay 0.
    static constexpr uint32_t kGlyphWidths = 0x02300000;
    static constexpr uint32_t kGlyphPixels = 0x02300100;
    static constexpr uint32_t kTextBanks = 0x02300500;
    static constexpr uint32_t kBankTables = 0x02300700; // 16 bytes per bank
    static constexpr uint32_t kGlyphImages = 0x02301000; // 64 bytes per glyph
    static constexpr uint32_t kTexts = 0x02305000;
    static constexpr uint32_t kBanks = 48;
    // The staff credits in overlay 5.
    static constexpr uint32_t kCreditTable = 0x0236A418;
    static constexpr uint32_t kCreditPages = 0x0236A500; // 52 bytes per page
    static constexpr uint32_t kCreditTexts = 0x0236B000;
    static constexpr uint32_t kCreditPageCount = 28;

    WorkerRom();

    // The first text id of a bank (bank 0 has the highest) and the glyph widths: glyph g is g % 9 wide.
    static uint32_t bank_first_id(uint32_t bank) { return (kBanks - 1 - bank) * 0x05000000; }
    // The texts of the banks, as the worker must store them: the entries of bank 0, 1, 20 and 47 (other banks are
    // empty); nullptr for an entry without a text (address 0), "" for a text in overlay 0's BSS.
    static std::vector<std::vector<const char*>> bank_texts();
    // The byte that glyph `glyph` holds at `index` of its packed rows.
    static uint8_t glyph_byte(uint32_t glyph, uint32_t index) { return static_cast<uint8_t>(glyph * 7 + index * 13); }
    // The address of the text of entry `entry` of bank `bank`.
    uint32_t text_address(uint32_t bank, uint32_t entry) const;
    // Credit page `page`'s texts as the worker keeps them, and its display time.
    static std::vector<std::pair<uint8_t, std::string>> credit_lines(uint32_t page);
    static uint32_t credit_time(uint32_t page) { return 120 + page; }

    // Overwrites bytes of overlay `overlay` (0, 1, 2, 3, 4 or 5) at a handheld address.
    WorkerRom& poke(uint32_t overlay, uint32_t address, const Bytes& bytes);
    WorkerRom& poke32(uint32_t overlay, uint32_t address, uint32_t value);
    // Replaces a file of the ROM's file system.
    WorkerRom& file(const std::string& path, const Bytes& bytes);
    // The file of the ROM's file system at `path`, or nullptr.
    const Bytes* find_file(const std::string& path) const;
    // Overwrites bytes of the handheld's memory (the ARM9 main block, its two autoload blocks or overlay 0).
    WorkerRom& poke_memory(uint32_t address, const Bytes& bytes);
    // Replaces the field art (one field_v3.bin payload of FieldBuilder::kPayloadSize bytes) at kFieldArt.
    WorkerRom& field_art(const Bytes& payload);

    Bytes build() const;

    // The worker's symbol list of overlay 0 (the font, the bank list and every bank table), and the list of the
    // campaign's record groups.
    std::string symbols_text() const;
    static std::string event_list_text();
    // The list of the CO data blocks.
    static std::string co_data_list_text();
    // The list of the start-up scripts.
    static std::string startup_list_text();
    // The effect list of "objectfx", "blastfx", "tilefx" or "capture", and the CPU list.
    static std::string effect_list_text(const std::string& kind);
    static std::string cpu_list_text();
    // The data list (config/KEVO/data_inc.txt): the opening scenes' chunks and the battle art's data symbols.
    static std::string data_list_text();
    // The field art list (ports/runtime/field_art_layout.inc): one array of the kit's field art.
    static std::string field_list_text();
    static constexpr uint32_t kOverlay3Load = 0x02364000;
    static constexpr uint32_t kCombatPresets = 0x02364E50;
    static constexpr uint32_t kCombatSpawnLists = 0x02364F00;
    static constexpr uint32_t kOverlay4Load = 0x022BD000;
    static constexpr uint32_t kOverlay4Size = 0x2000;
    // Where the kit places the effect tables of the four files, one after another.
    static constexpr uint32_t kEffectTables = 0x02100000;

private:
    struct Fresh { };
    // Builds the contents; WorkerRom() copies the one image built so per process.
    explicit WorkerRom(Fresh);
    static const WorkerRom& prototype();
    Bytes& overlay_bytes(uint32_t overlay, uint32_t& load);
    // The block of the handheld's memory (ARM9 main block, its two autoload blocks, overlay 0) holding `address`.
    Bytes& memory_bytes(uint32_t address, uint32_t& load);
    void put_memory(uint32_t address, const Bytes& bytes);
    // Places the graphics, battle-art and sound sources (worker_rom_art.cpp).
    void place_art();
    // The data list's lines of the battle art's symbols.
    static std::string art_symbol_lines();

    Bytes overlay0_;
    Bytes overlay1_;
    Bytes overlay2_;
    Bytes overlay3_;
    Bytes overlay4_;
    Bytes overlay5_;
    Bytes arm9_main_;
    Bytes autoload_low_; // 0x01FF8000
    Bytes autoload_high_; // 0x027C0000
    Bytes arm7_;
    std::vector<std::pair<std::string, Bytes>> files_;
    std::vector<std::vector<uint32_t>> text_addresses_;
    bool modified_ = true; // poked or given a file since it was built: build() cannot answer the shared image
};

} // namespace kit
