/*
 * Runs the factory and corner art writers on a made-up handheld memory and compares the bytes they
 * write with offsets worked out by hand. BattleArtMemory holds two memory blocks, the data list
 * and a temporary folder; each derived fixture fills them in SetUp. Its write() then adds the
 * inputs that vary, runs the writer and hands back the error text, empty on success. Tests read
 * the result through payload(), which drops the first 16 bytes, so their offsets count from there.
 * A symbol must be in the list before data() is called, since data() uses the list as it is at
 * that moment.
 */
#include "game/shell/runtime/rom_image.h"
#include "setup_worker/art_sources.h"
#include "setup_worker/prepare_native_battle_art.h"
#include "setup_worker/prepare_native_combat.h"
#include "setup_worker/worker_data.h"
#include "tools/fixture_kit/byte_patch.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/lz77_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace battle_art_test {
namespace {

using kit::Bytes;

// With the block sizes below, the ARM9 block reaches up to 0x02170000 and overlay 0 up to
// 0x02350000; an address given by a fixture must fall inside its block.
constexpr uint32_t kArm9Base = 0x02130000;
constexpr uint32_t kOverlay0Base = 0x022C0000;

// Only exceptions derived from std::exception become text; another type passes through and fails
// the test.
std::string battle_error(const std::function<void()>& write)
{
    try {
        write();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// Low byte first. Both at and at + 1 must lie inside the bytes, since operator[] checks nothing.
uint16_t battle_u16(const Bytes& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A handheld memory of the ARM9 block from 0x02130000 and overlay 0 from 0x022C0000, with the data list of the
// symbols placed in it, and the extracted files folder.
class BattleArtMemory : public ::testing::Test {
protected:
    // Places a symbol at an address of the block its module names.
    void symbol(const std::string& module, const std::string& name, uint32_t address, const Bytes& bytes)
    {
        // The ASSERT in put leaves only put itself, so a misplaced symbol still gets its line in
        // the list, while the test is already marked as failed.
        put(module == "ov000" ? overlay0_ : arm9_, module == "ov000" ? kOverlay0Base : kArm9Base, address, bytes);
        char line[128];
        std::snprintf(
            line, sizeof line, "%s %s 0x%08x 0x%zx u8\n", module.c_str(), name.c_str(), address, bytes.size());
        list_ += line;
    }
    void put(Bytes& block, uint32_t base, uint32_t address, const Bytes& bytes)
    {
        // The subtraction is unsigned, so an address below the base wraps to a huge offset and is
        // refused here just like one past the end.
        ASSERT_LE(address - base + bytes.size(), block.size());
        std::copy(bytes.begin(), bytes.end(), block.begin() + (address - base));
    }
    void put32(Bytes& block, uint32_t base, uint32_t address, uint32_t value)
    {
        put(block, base, address, kit::ByteWriter().u32(value).take());
    }
    void file(const std::string& name, const Bytes& bytes)
    {
        ASSERT_TRUE(kit::write_file(dir_ / ("files/" + name), bytes));
    }
    setup::WorkerData data() const
    {
        setup::WorkerData data;
        data.add(setup::kDataListPath, list_);
        return data;
    }
    native_rom::Overlay overlay0() const { return { kOverlay0Base, 0, overlay0_ }; }
    setup::ArtSources sources() const { return setup::ArtSources(dir_ / "files", { { kArm9Base, arm9_ } }, {}); }
    Bytes payload() const
    {
        const Bytes bytes = kit::read_file(path_);
        // A file shorter than 16 bytes gives an empty payload, because begin() + 16 would lie past
        // its end.
        return bytes.size() < 16 ? Bytes {} : Bytes(bytes.begin() + 16, bytes.end());
    }

    kit::TempDir dir_ { "battle-art" };
    // Built from dir_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string path_ = dir_ / "out.bin";
    Bytes arm9_ = kit::pattern_bytes(0x40000, 40);
    Bytes overlay0_ = kit::pattern_bytes(0x90000, 41);
    std::string list_ = "# module symbol address size type\n";
};

// factory.bin's sources: 27 unit types with a picture for army 0 only, show entries, target cards (type 0 without a
// card) and six icon banks with icons 0 (1 x 1, bank 0), 89 (1 x 1, bank 2) and 276 (2 x 1, bank 5).
class FactoryTest : public BattleArtMemory {
protected:
    static constexpr uint32_t kCells = 0x02310000;
    static constexpr uint32_t kNames = 0x02320000;
    static constexpr uint32_t kCards = 0x02300000;

    void SetUp() override
    {
        put(overlay0_, kOverlay0Base, kNames, kit::ByteWriter().text("u0a").u8(0).text("p0a").u8(0).take());
        for (uint32_t type = 0; type < 27; ++type) {
            // An 8-byte list: the count 1, then three values, the first of them the type.
            symbol("ov000", "cells_" + std::to_string(type), kCells + 128 * type,
                kit::ByteWriter().u16(1).u16(type).u16(0).u16(0).take());
            // A row is 60 bytes, three groups of five pointers: cell lists at 0, first names at 20
            // and second names at 40. Armies 1 to 4 have names but a null cell list, and that
            // alone leaves them without a picture.
            const uint32_t row = 0x0234F384 + 60 * type;
            for (uint32_t army = 0; army < 5; ++army) {
                put32(overlay0_, kOverlay0Base, row + 4 * army, army == 0 ? kCells + 128 * type : 0);
                put32(overlay0_, kOverlay0Base, row + 20 + 4 * army, kNames);
                put32(overlay0_, kOverlay0Base, row + 40 + 4 * army, kNames + 4);
            }
            Bytes card = kit::pattern_bytes(10, 50 + type);
            // The pattern may hold a 7 of its own. Turning those into 8 leaves the one at index 4
            // as the only 7, so the card ends after five bytes and the other five must not reach
            // the output.
            std::replace(card.begin(), card.end(), uint8_t { 7 }, uint8_t { 8 });
            card[4] = 7;
            if (type != 0)
                symbol("ov000", "card_" + std::to_string(type), kCards + 64 * type, card);
            put32(overlay0_, kOverlay0Base, 0x022F5D1C + 4 * type, type == 0 ? 0 : kCards + 64 * type);
        }
        kit::ByteWriter shows;
        for (uint32_t type = 0; type < 27; ++type) {
            // An entry is 56 bytes: six zero words, six words pointing at "u0a", then four 16-bit
            // values. The first of these is negative: type 26 gives -27, which reads back as
            // 0xFFE5, or 0xFFFF - 26.
            for (uint32_t word = 0; word < 12; ++word)
                shows.u32(word >= 6 ? kNames : 0);
            shows.u16(static_cast<uint16_t>(-1 - static_cast<int>(type))).u16(100 + type).u16(200 + type).u16(0);
        }
        symbol("ov000", "gUnitShowEntries", 0x02330000, shows.take());
        symbol("ov000", "data_ov000_022da898", 0x022DA898, kit::pattern_bytes(868, 42));
        symbol("main", "data_02139fd0", 0x02139FD0, kit::pattern_bytes(2048, 43));
        symbol("ov000", "data_ov000_022f5cc8", 0x022F5CC8, kit::pattern_bytes(28, 44));
        // Two bytes for each icon, width then height, so 672 bytes describe 336 icons and icon 276
        // starts at byte 552.
        Bytes sizes(672, 0);
        sizes[0] = sizes[1] = 1; // icon 0
        sizes[178] = sizes[179] = 1; // icon 89
        sizes[552] = 2; // icon 276
        sizes[553] = 1;
        icon_sizes_ = sizes;
        for (uint32_t bank = 0; bank < 6; ++bank)
            file("icon/res_icon" + std::to_string(bank) + "_cg_E", kit::pattern_bytes(bank == 5 ? 64 : 32, 60 + bank));
    }
    std::string write()
    {
        // gIconSize is placed here and not in SetUp so that a test can change icon_sizes_ first.
        // Putting the old list back afterwards keeps a second call in the same test from listing
        // the symbol twice.
        const std::string list = list_;
        symbol("ov000", "gIconSize", 0x02340000, icon_sizes_);
        setup::ArtSources art = sources();
        const std::string error = battle_error([&] { setup::write_factory(path_, art, overlay0(), data()); });
        list_ = list;
        return error;
    }

    Bytes icon_sizes_;
};

TEST_F(FactoryTest, SectionsThenTheSelectedIcons)
{
    ASSERT_EQ(write(), "");
    const Bytes out = payload();
    // 36,130 bytes of sections, icon 0 (8 + 32) and icon 276 (8 + 64); icon 89 of bank 2 is not selected.
    ASSERT_EQ(out.size(), 36130u + 40u + 72u);
    // Type 0, army 0: the two names and the cell list {1, 0, 0, 0} zero-filled; army 1 is 192 zero bytes.
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), std::string("u0a\0", 4));
    EXPECT_EQ(std::string(out.begin() + 32, out.begin() + 36), std::string("p0a\0", 4));
    EXPECT_EQ(battle_u16(out, 64), 1u);
    // A unit picture takes 192 bytes: two names of 32 and 128 for the cell list. The 27 x 5
    // pictures end at 25,920, where the move names begin.
    EXPECT_EQ(Bytes(out.begin() + 192, out.begin() + 384), Bytes(192, 0));
    // Move names: word 11, then words 6 to 10, all "u0a"; steps, move and cargo sounds of type 26.
    EXPECT_EQ(std::string(out.begin() + 25920, out.begin() + 25924), std::string("u0a\0", 4));
    // Six names of 32 bytes for 27 types take 5,184 bytes, up to 31,104. Then come three arrays of
    // 27 16-bit values, 54 bytes each, with type 26 at byte 52 of each.
    EXPECT_EQ(battle_u16(out, 31104 + 52), 0xFFFF - 26u);
    EXPECT_EQ(battle_u16(out, 31158 + 52), 126u);
    EXPECT_EQ(battle_u16(out, 31212 + 52), 226u);
    // Target cards at 34,374: type 0 is the single byte 7 then zeros; type 1 its first five bytes.
    EXPECT_EQ(out[34374], 7);
    EXPECT_EQ(Bytes(out.begin() + 34375, out.begin() + 34438), Bytes(63, 0));
    EXPECT_EQ(out[34438 + 4], 7);
    EXPECT_EQ(out[34438 + 5], 0);
    // The icons: {number, width, height, bank} and the bytes.
    const std::vector<uint16_t> first
        = { battle_u16(out, 36130), battle_u16(out, 36132), battle_u16(out, 36134), battle_u16(out, 36136) };
    EXPECT_EQ(first, (std::vector<uint16_t> { 0, 1, 1, 0 }));
    const std::vector<uint16_t> last
        = { battle_u16(out, 36170), battle_u16(out, 36172), battle_u16(out, 36174), battle_u16(out, 36176) };
    EXPECT_EQ(last, (std::vector<uint16_t> { 276, 2, 1, 5 }));
    // Seed 65 is 60 + 5, the one SetUp used for bank 5; the 2 x 1 icon takes that file whole.
    EXPECT_EQ(Bytes(out.begin() + 36178, out.end()), kit::pattern_bytes(64, 65));
}

TEST_F(FactoryTest, DamagedSourcesFailWithTheirMessages)
{
    // Each damage changes overlay 0 or the icon sizes.
    struct Case {
        const char* name;
        std::function<void(Bytes& overlay, Bytes& sizes)> damage;
        const char* error;
    };
    // The count becomes 2 in a list whose 8 bytes hold one cell; the icon becomes 2 x 2, which
    // needs 128 bytes from a bank of 64; the card of type 2 loses its only 7 and so has no end
    // within its 10 bytes.
    const Case cases[] = {
        { "CellCountPastTheList", [](Bytes& overlay, Bytes&) { overlay[kCells + 128 * 3 - kOverlay0Base] = 2; },
            "Invalid factory OAM list" },
        { "IconPastItsBank", [](Bytes&, Bytes& sizes) { sizes[553] = 2; }, "Icon bank dimensions exceed file" },
        { "CardWithoutSeven", [](Bytes& overlay, Bytes&) { overlay[kCards + 64 * 2 + 4 - kOverlay0Base] = 9; },
            "Invalid factory target card" },
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so both sources are put back after each case;
        // otherwise the first damage would still be there for the later ones.
        const Bytes overlay = overlay0_;
        const Bytes sizes = icon_sizes_;
        c.damage(overlay0_, icon_sizes_);
        EXPECT_EQ(write(), c.error) << c.name;
        overlay0_ = overlay;
        icon_sizes_ = sizes;
    }
}

// corner.bin's sources: every symbol at its size, the language picture and bmap/<name> of the damage picture.
class CornerTest : public BattleArtMemory {
protected:
    void SetUp() override
    {
        struct Part {
            const char* symbol;
            uint32_t size;
        };
        static const Part kParts[] = { { "data_ov000_022cea50", 2400 }, { "data_ov000_022cfdec", 6656 },
            { "data_ov000_022d17ec", 6444 }, { "data_02139fd0", 2048 }, { "data_02139248", 32 },
            { "data_02138c68", 32 }, { "data_0214a79c", 8192 }, { "data_0214d19c", 512 }, { "data_0214c79c", 2560 },
            { "data_02166758", 64 }, { "data_02166598", 56 }, { "data_ov000_022cb630", 208 },
            { "gInfoPanelHiddenCargoMark", 384 }, { "data_0216635c", 12 }, { "data_02166308", 6 },
            { "gInfoPanelRestPos", 8 }, { "gInfoPanelWindowLeft", 12 }, { "data_021663f4", 28 }, { "data_02166310", 8 },
            { "data_02166318", 8 }, { "data_02166320", 8 }, { "data_02166338", 8 }, { "data_02166368", 16 },
            { "data_02166348", 8 }, { "data_02166330", 8 }, { "gInfoPanelUnitPictureShape", 8 }, { "data_027c0010", 8 },
            { "data_027c0038", 8 }, { "data_027c0028", 8 }, { "data_027c0048", 8 } };
        // Each symbol gets its own place: overlay 0 ones from 0x022D0000, the others from 0x02140000.
        uint32_t arm9 = 0x02140000;
        // The addresses inside the names are not used: data_ov000_022cfdec lands at 0x022D0960,
        // after the 2,400 bytes of the first symbol. The writer can find these symbols only
        // through the data list.
        uint32_t overlay = 0x022D0000;
        for (const Part& part : kParts) {
            const bool ov0 = std::string(part.symbol).compare(0, 9, "data_ov00") == 0;
            uint32_t& next = ov0 ? overlay : arm9;
            symbol(ov0 ? "ov000" : "main", part.symbol, next, kit::pattern_bytes(part.size, next & 0xFF));
            // Rounds up to a multiple of 4, so the 6-byte symbol moves the next one on by 8, while
            // the list keeps the exact size 6.
            next += (part.size + 3) & ~3u;
        }
        // Written with put, so this name has no line in the data list; it is the "d1" of the
        // bmap/d1 file that write() makes.
        put(arm9_, kArm9Base, 0x02166E08, kit::ByteWriter().text("d1").u8(0).u8(0).take());
    }
    std::string write(const Bytes& language, const Bytes& damage)
    {
        const std::string list = list_;
        symbol("ov000", "data_ov000_022cb4ac", 0x02300000, kit::lz77_compress(language));
        file("bmap/d1", kit::lz77_compress(damage));
        setup::ArtSources art = sources();
        const std::string error = battle_error([&] { setup::write_corner(path_, art, overlay0(), data()); });
        list_ = list;
        return error;
    }
};

TEST_F(CornerTest, PicturesKeepTheirLengthsAndAreZeroFilled)
{
    // A language picture at its limit (2,144 bytes) gets no fill; a damage picture of 100 bytes is filled.
    const Bytes language = kit::pattern_bytes(2144, 70);
    const Bytes damage = kit::pattern_bytes(100, 71);
    ASSERT_EQ(write(language, damage), "");
    const Bytes out = payload();
    // The 29,758 bytes of symbols, then each picture with 4 bytes ahead of its data and room for
    // its limit: 29,758 + 4 + 2,144 + 4 + 21,888 = 53,798.
    ASSERT_EQ(out.size(), 53798u);
    // The arrays and records: 29,758 bytes, the first one data_ov000_022cea50.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 2400), kit::pattern_bytes(2400, 0x00));
    EXPECT_EQ(out[29758] | out[29759] << 8, 2144);
    EXPECT_EQ(Bytes(out.begin() + 29762, out.begin() + 31906), language);
    EXPECT_EQ(out[31906], 100);
    EXPECT_EQ(Bytes(out.begin() + 31910, out.begin() + 32010), damage);
    EXPECT_EQ(Bytes(out.begin() + 32010, out.end()), Bytes(21788, 0));
}

TEST_F(CornerTest, PictureSizesOutsideTheirLimitsFail)
{
    struct Case {
        const char* name;
        size_t language;
        size_t damage;
    };
    // Each case breaks one limit and keeps the other picture at an accepted 100 bytes, so the
    // message can come only from the size under test. The sizes are those before compression.
    const Case cases[]
        = { { "EmptyLanguage", 0, 100 }, { "LanguagePastItsLimit", 2145, 100 }, { "DamagePastItsLimit", 100, 21889 } };
    for (const Case& c : cases)
        EXPECT_EQ(write(kit::pattern_bytes(c.language, 1), kit::pattern_bytes(c.damage, 2)),
            "Invalid corner decompressed graphics size")
            << c.name;
}

} // namespace
} // namespace battle_art_test
