#include "game/shell/runtime/rom_image.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/rom_image_writer.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace rom_image_test {
namespace {

using kit::Bytes;
using native_rom::RegionList;
using native_rom::RomError;

constexpr const char* kBadLayout = "Unexpected KEVO ARM9 layout";
constexpr const char* kBadOverlay = "Unexpected KEVO overlay format";

// The message of the RomError that `read` throws, "" when it throws none.
std::string rom_error(const std::function<void()>& read)
{
    try {
        read();
    } catch (const RomError& error) {
        return error.what();
    }
    return "";
}

Bytes view_bytes(native_rom::ByteView view)
{
    return Bytes(view.begin(), view.end());
}

// A small ARM9 program: 0xC00 bytes of main block, the module parameters at 0xB00.
kit::RomImage small_rom()
{
    return kit::RomImage().arm9_main(kit::pattern_bytes(0xC00, 5));
}

TEST(RomImage, Arm9RegionsAreTheMainBlockThenEachAutoloadBlock)
{
    const Bytes itcm = kit::pattern_bytes(0x40, 6);
    const Bytes dtcm = kit::pattern_bytes(0x20, 7);
    const kit::RomImage rom = small_rom().autoloads({ { 0x01FF8000, itcm, 0 }, { 0x027C0000, dtcm, 0x40 } });
    const Bytes image = rom.build();
    const RegionList regions = native_rom::arm9_regions(image);
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].base, 0x02000000u);
    EXPECT_EQ(view_bytes(regions[0].bytes), rom.arm9_main_block());
    EXPECT_EQ(regions[1].base, 0x01FF8000u);
    EXPECT_EQ(view_bytes(regions[1].bytes), itcm);
    EXPECT_EQ(regions[2].base, 0x027C0000u);
    EXPECT_EQ(view_bytes(regions[2].bytes), dtcm);
    // The last bytes of the data block, and nothing past it (its BSS is not in the image).
    EXPECT_EQ(view_bytes(native_rom::read_region(regions, 0x027C001C, 4)), Bytes(dtcm.end() - 4, dtcm.end()));
    EXPECT_EQ(rom_error([&] { native_rom::read_region(regions, 0x027C001D, 4); }),
        "ARM9 data at 0x27c001d is outside the supported regions");
}

TEST(RomImage, AReadNeverJoinsTwoRegions)
{
    // Two blocks back to back: 0x02400000..0x0240000F and 0x02400010..0x0240001F.
    const Bytes first = kit::pattern_bytes(16, 8);
    const Bytes second = kit::pattern_bytes(16, 9);
    const Bytes image = small_rom().autoloads({ { 0x02400000, first, 0 }, { 0x02400010, second, 0 } }).build();
    const RegionList regions = native_rom::arm9_regions(image);
    EXPECT_EQ(view_bytes(native_rom::read_region(regions, 0x02400010, 16)), second);
    EXPECT_EQ(rom_error([&] { native_rom::read_region(regions, 0x0240000C, 8); }),
        "ARM9 data at 0x240000c is outside the supported regions");
}

struct LayoutCase {
    const char* name;
    std::function<kit::RomImage()> make;
};

const LayoutCase kLayoutCases[] = {
    { "CompressedProgram", [] { return small_rom().module_param(5, 0x02000200); } },
    { "DataStartBelowTheBase", [] { return small_rom().module_param(2, 0x01FFFFF0); } },
    { "ListStartBeforeTheData", [] { return small_rom().module_param(0, 0x02000100).module_param(2, 0x02000200); } },
    // A list end past the program's end (0xC00 main bytes + 0x500 autoload data + two 12-byte entries).
    { "ListPastTheProgram", [] { return small_rom().module_param(1, 0x02001200); } },
    // The list end 4 bytes early: one entry and a third of another.
    { "ListOfPartEntries", [] { return small_rom().module_param(1, 0x02001114); } },
    // One block of 0x10 bytes whose data would start at the list (0xC10): it runs 4 bytes past the program's 0xC1C.
    { "AutoloadBlockPastTheProgram",
        [] {
            return small_rom()
                .autoloads({ { 0x01FF8000, kit::pattern_bytes(0x10, 1), 0 } })
                .module_param(2, 0x02000C10);
        } },
};

class Arm9LayoutTest : public kest_test::TableTest<LayoutCase> { };

KEST_TABLE_TEST(Arm9LayoutTest, IsRefused)
{
    const Bytes image = table_row().make().build();
    EXPECT_EQ(rom_error([&] { native_rom::arm9_regions(image); }), kBadLayout);
}

KEST_TABLE(RomImage, Arm9LayoutTest, kest_test::table_rows(kLayoutCases), kest_test::CaseName());

TEST(RomImage, AnOverlayIsItsFileBytesAndItsBssIsUnreadable)
{
    const Bytes code = kit::pattern_bytes(0x100, 10);
    const Bytes image = small_rom()
                            .overlay({ 0, 0x021A0000, 0x40, kit::pattern_bytes(0x20, 11) })
                            .overlay({ 3, 0x021C0000, 0x80, code })
                            .build();
    const native_rom::Overlay overlay = native_rom::read_overlay(image, 3);
    EXPECT_EQ(overlay.load_address, 0x021C0000u);
    EXPECT_EQ(overlay.bss_size, 0x80u);
    EXPECT_EQ(view_bytes(overlay.bytes), code);
    const RegionList regions = overlay.regions();
    EXPECT_EQ(view_bytes(native_rom::read_region(regions, 0x021C00FC, 4)), Bytes(code.end() - 4, code.end()));
    // 0x021C0100 is the first byte of the BSS.
    EXPECT_EQ(rom_error([&] { native_rom::read_region(regions, 0x021C0100, 1); }),
        "ARM9 data at 0x21c0100 is outside the supported regions");
}

TEST(RomImage, OverlayErrors)
{
    const Bytes code = kit::pattern_bytes(0x40, 12);
    const Bytes compressed = small_rom().overlay({ 1, 0x021A0000, 0, code, 0x01000040 }).build();
    EXPECT_EQ(rom_error([&] { native_rom::read_overlay(compressed, 1); }), kBadOverlay);
    const Bytes longer = small_rom().overlay({ 1, 0x021A0000, 0, code, 0, 4 }).build();
    EXPECT_EQ(rom_error([&] { native_rom::read_overlay(longer, 1); }), kBadOverlay);
    EXPECT_EQ(rom_error([&] { native_rom::read_overlay(longer, 9); }), "Missing KEVO overlay 9");
}

// Regions built in memory: names at 0x02100000 and a block that ends inside a name at 0x02200000.
struct NameCase {
    const char* name;
    uint32_t address;
    std::string want; // the field's characters before the NULs, or the error
    bool fails;
};

const NameCase kNameCases[] = {
    // "ABCDEFG" is capacity - 1 = 7 characters and its NUL is the field's last byte.
    { "CapacityLessOne", 0x02100000, "ABCDEFG", false },
    // "HIJKLMNO" fills all 8 bytes: no NUL within the field.
    { "WholeCapacity", 0x02100008, "Invalid resource name at 0x2100008", true },
    { "ShortNameAndCharacters", 0x02100011, "a_1.-Z", false },
    { "EmptyName", 0x02100010, "Invalid resource name at 0x2100010", true },
    { "OtherCharacter", 0x02100018, "Invalid resource name at 0x2100018", true },
    // The block ends after "PQ": the name has no NUL in the region.
    { "CutByTheRegionEnd", 0x02200000, "Invalid resource name at 0x2200000", true },
    { "OutsideEveryRegion", 0x02300000, "Resource name outside initialized data: 0x2300000", true },
    { "AddressZero", 0, "", false },
};

class FixedNameTest : public kest_test::TableTest<NameCase> { };

KEST_TABLE_TEST(FixedNameTest, ReadsTheField)
{
    const std::string names = std::string("ABCDEFG\0HIJKLMNO\0a_1.-Z\0a b\0", 28);
    const std::string cut = "PQ";
    const RegionList regions = {
        { 0x02100000, native_rom::ByteView(reinterpret_cast<const uint8_t*>(names.data()), names.size()) },
        { 0x02200000, native_rom::ByteView(reinterpret_cast<const uint8_t*>(cut.data()), cut.size()) },
    };
    const NameCase& c = table_row();
    if (c.fails) {
        EXPECT_EQ(rom_error([&] { native_rom::fixed_name(regions, c.address, 8); }), c.want);
        return;
    }
    Bytes want(c.want.begin(), c.want.end());
    want.resize(8, 0);
    EXPECT_EQ(native_rom::fixed_name(regions, c.address, 8), want);
}

KEST_TABLE(RomImage, FixedNameTest, kest_test::table_rows(kNameCases), kest_test::CaseName());

TEST(RomImage, FileTableWalksNestedFoldersInTableOrder)
{
    const Bytes deep = kit::pattern_bytes(8, 13);
    const Bytes top = kit::pattern_bytes(5, 14);
    const Bytes image = small_rom()
                            .overlay({ 0, 0x021A0000, 0, kit::pattern_bytes(0x20, 15) })
                            .file("a/b/deep.bin", deep)
                            .file("a/empty", {})
                            .file("top", top)
                            .build();
    const std::vector<native_rom::RomFile> files = native_rom::file_table(image);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "a/b/deep.bin");
    EXPECT_EQ(view_bytes(files[0].bytes), deep);
    EXPECT_EQ(files[1].path, "a/empty");
    EXPECT_TRUE(files[1].bytes.empty());
    EXPECT_EQ(files[2].path, "top");
    EXPECT_EQ(view_bytes(files[2].bytes), top);
}

} // namespace
} // namespace rom_image_test
