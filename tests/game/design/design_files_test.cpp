/*
 * Exercises loading, saving and listing of design maps against real files in a temporary folder. A
 * test puts a kind and a slot into the global design_room, or calls a slot action, and then reads
 * the outcome back from design_room.design_status, the flags beside it, design_slots and the bytes
 * on disk. KEST_DESIGN_DIR points the code at the folder and KEST_SAVE_FORMAT picks between files
 * and the retail save image. Failures of the file system are staged with port_save_file_fault,
 * whose state is global like design_room, so TearDown resets it before the next test. Two tables
 * drive the same fixture through own map versions and through unreadable slot files.
 */
#include "game/design/design_files.h"
#include "game/saves/save_files.h"
#include "platform/fs.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/design_art.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace design_files_test {
namespace {

using design_test::CaseName;
using design_test::doubles;
using design_test::record_code;
using design_test::record_from;

class DesignFilesTest : public design_test::Fixture<> {
protected:
    // The base fixture goes first, and the folder has to exist before KEST_DESIGN_DIR can be given
    // its path.
    void SetUp() override
    {
        design_test::Fixture<>::SetUp();
        dir_ = std::make_unique<kit::TempDir>("design");
        env_ = std::make_unique<kit::ScopedEnv>("KEST_DESIGN_DIR", dir_->path().c_str());
        // No format is set here, since the value "retail" sends new drafts to the save image and
        // the tests that look for files would fail if the caller's environment carried it.
        format_ = std::make_unique<kit::ScopedEnv>("KEST_SAVE_FORMAT", nullptr);
    }
    // Undoes SetUp backwards: the variables are released before the folder they refer to, and the
    // base fixture comes last.
    void TearDown() override
    {
        // Faults and what was noted about unreadable slots outlive a test, so a fault left armed
        // here would hit a save in the next one.
        port_save_files_reset();
        format_.reset();
        env_.reset();
        dir_.reset();
        design_test::Fixture<>::TearDown();
    }
    std::string file(const char* name) const { return *dir_ / name; }
    // design_load takes no arguments and reads the kind and slot from design_room. The result
    // comes back there too, as the status text, design_invalid and the map itself.
    void load(uint32_t kind, uint32_t slot)
    {
        design_room.design_retail = kind;
        design_room.design_slot = slot;
        design_load();
    }
    // Works like load(). It leaves design_dirty and design_invalid as the test set them, because
    // both bear on what a save does or reports.
    void save(uint32_t kind, uint32_t slot)
    {
        design_room.design_retail = kind;
        design_room.design_slot = slot;
        design_save();
    }
    // Files of the folder whose names end in ".tmp".
    int32_t temporaries() const
    {
        int32_t count = 0;
        // The length test must come first: for a name under four characters size() - 4 wraps round
        // and compare() would throw. A file called just ".tmp" is not counted.
        for (const std::string& name : platform::list_dir(dir_->path()))
            count += name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 ? 1 : 0;
        return count;
    }

    // Set only between SetUp and TearDown; file() and temporaries() dereference it without a
    // check.
    std::unique_ptr<kit::TempDir> dir_;
    std::unique_ptr<kit::ScopedEnv> env_;
    std::unique_ptr<kit::ScopedEnv> format_;
};

// Slots count from 0 in the code and from 1 in the file names, so slot 2 of kind 1 is "retail-3".
TEST_F(DesignFilesTest, NamesFollowTheKindAndTheSlot)
{
    EXPECT_EQ(design_slot_path(0, 0), file("kest-design-1.map"));
    EXPECT_EQ(design_slot_path(1, 2), file("kest-design-retail-3.map"));
    EXPECT_EQ(design_slot_path(2, 0), file("kest-design-new-1.map"));
    // Hides the fixture's value until the end of the test. An empty folder name means the current
    // folder.
    kit::ScopedEnv empty("KEST_DESIGN_DIR", "");
    EXPECT_EQ(design_slot_path(0, 3), "./kest-design-4.map");
    const std::string deep(1010, 'd');
    // 1010 characters, a slash and the 24 of "kest-design-retail-1.map" make 1035, which is over
    // the limit. The answer is then an empty string and not a shortened path.
    kit::ScopedEnv longName("KEST_DESIGN_DIR", deep.c_str());
    EXPECT_EQ(design_slot_path(1, 0), "") << "a name of 1024 characters or more does not fit";
}

// --- Round trips
// ---------------------------------------------------------------------------------------------------------

TEST_F(DesignFilesTest, TheOwnMapRoundTrips)
{
    for (uint32_t cell = 0; cell < kDesignOwnCells; ++cell) {
        // The remainder keeps each tile within the known brushes, so the load has no reason to
        // refuse the map. Units go on every third cell, which leaves empty cells to compare as
        // well.
        design_room.design_tiles[cell] = static_cast<uint8_t>(cell % kDesignBrushCount);
        design_room.design_roster[cell] = static_cast<uint8_t>(cell % 3 == 0 ? 0x41 : 0);
    }
    design_room.design_dirty = 1;
    save(kDesignKindOwn, 2);
    EXPECT_STREQ(design_room.design_status, "Map saved");
    EXPECT_EQ(design_room.design_dirty, 0u);
    const kit::Bytes bytes = kit::read_file(file("kest-design-3.map"));
    // 393 is 7 characters of signature, the last being the version digit, 2 more bytes, and 192
    // bytes each for the tiles and the roster of a 16 by 12 map.
    ASSERT_EQ(bytes.size(), 393u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "KRXMAP4");
    DesignRoomState before = design_room;
    // Clears the whole state so that whatever matches afterwards can only have come from the file.
    // The expected values are in the copy taken just before.
    std::memset(&design_room, 0, sizeof(design_room));
    load(kDesignKindOwn, 2);
    EXPECT_STREQ(design_room.design_status, "Saved map loaded");
    EXPECT_EQ(std::memcmp(design_room.design_tiles, before.design_tiles, kDesignOwnCells), 0);
    EXPECT_EQ(std::memcmp(design_room.design_roster, before.design_roster, kDesignOwnCells), 0);
    // The save and the load together reset the view once.
    EXPECT_EQ(doubles().view_resets, 1u);
}

TEST_F(DesignFilesTest, BothRecordKindsRoundTrip)
{
    for (uint32_t kind : { kDesignKindRetail, kDesignKindNew }) {
        attach({ ".M.", "~~~" }, kind, 0, 0);
        draft()[kDesignRecordUnits] = 0x41;
        // A copy is needed because draft() is the live buffer, which is cleared and loaded again
        // below.
        const std::vector<uint8_t> saved(draft(), draft() + kDesignRecordSize);
        save(kind, 1);
        EXPECT_STREQ(design_room.design_status, "Map saved");
        // A draft is stored as the bare record, byte for byte, without the signature that an own
        // map starts with.
        EXPECT_EQ(kit::read_file(design_slot_path(kind, 1)), saved);
        std::memset(draft(), 0, kDesignRecordSize);
        load(kind, 1);
        EXPECT_STREQ(design_room.design_status, "Retail draft loaded");
        ASSERT_EQ(design_room.design_retail_map, draft());
        EXPECT_EQ(draft()[kDesignRecordUnits], 0x41);
        // Kind 1 is loaded as written; kind 2 is refitted whole: (2, 0) right of the mountain is shadowed (130),
        // the sea below it has land above (464 + 8).
        EXPECT_EQ(record_code(draft(), 2, 0), kind == kDesignKindRetail ? 1 : 130);
        EXPECT_EQ(record_code(draft(), 1, 1), kind == kDesignKindRetail ? 42 : 472);
    }
}

// --- Own map versions ------------------------------------------------------------------------------------------------

struct VersionCase {
    // Becomes part of the test's name through CaseName.
    const char* name;
    char version;
    uint8_t width;
    uint8_t terrain; // every terrain byte
    int32_t units; // -1: no unit bytes; else every unit byte
    // The value -1, cast to size_t, stands for one byte cut off the end.
    size_t extra; // bytes appended
    // Also decides what else is expected: any text but "Saved map loaded" means a refused load.
    const char* status;
    uint8_t unit_after; // every unit byte after a good load
};

class DesignVersionTest : public DesignFilesTest, public kest_test::TableRow<VersionCase> { };

// Several rows sit on either side of a limit: version 3 takes terrain 5 and refuses 6, version 4
// takes 17 and refuses 18. The version 4 rows with bad units have terrain 0, which is valid, so
// the unit byte alone causes the refusal.
const VersionCase kVersionCases[] = {
    { "version_1_without_units", '1', 16, 5, -1, 0, "Saved map loaded", 0 },
    { "version_1_one_byte_more", '1', 16, 5, -1, 1, "Invalid map file", 0 },
    { "version_2_legacy_unit", '2', 16, 2, 0x13, 0, "Saved map loaded", 0x46 }, // army 1, legacy 3 -> type 6
    { "version_2_legacy_code_7", '2', 16, 2, 0x07, 0, "Invalid map file", 0 },
    { "version_3_terrain_6", '3', 16, 6, 0, 0, "Invalid map file", 0 },
    { "version_3_unit", '3', 16, 5, 0x59, 0, "Saved map loaded", 0x59 },
    { "version_4_terrain_17", '4', 16, 17, 0, 0, "Saved map loaded", 0 },
    { "version_4_terrain_18", '4', 16, 18, 0, 0, "Invalid map file", 0 },
    { "version_4_bit_7", '4', 16, 0, 0x81, 0, "Invalid map file", 0 },
    { "version_4_type_27", '4', 16, 0, 27, 0, "Invalid map file", 0 },
    { "version_5", '5', 16, 0, 0, 0, "Invalid map file", 0 },
    { "width_15", '4', 15, 0, 0, 0, "Invalid map file", 0 },
    { "cut_short", '4', 16, 0, 0, static_cast<size_t>(-1), "Invalid map file", 0 },
};

KEST_TABLE_TEST(DesignVersionTest, ReadsOrRefuses)
{
    const VersionCase& c = table_row();
    const kit::Bytes terrain(kDesignOwnCells, c.terrain);
    // Version 1 files end after the terrain, so a negative value has to give no bytes at all and
    // not 192 zeros.
    const kit::Bytes units = c.units < 0 ? kit::Bytes {} : kit::Bytes(kDesignOwnCells, static_cast<uint8_t>(c.units));
    kit::Bytes bytes = kit::design_own_map_file(c.version, c.width, 12, terrain, units);
    // The marker is checked first, because taken as a count it would ask insert() for the largest
    // possible number of bytes.
    if (c.extra == static_cast<size_t>(-1))
        bytes.pop_back();
    else
        bytes.insert(bytes.end(), c.extra, 0);
    ASSERT_TRUE(kit::write_file(file("kest-design-1.map"), bytes));
    design_room.design_roster[0] = 0x22; // cleared by every load
    load(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, c.status);
    const bool good = std::strcmp(c.status, "Saved map loaded") == 0;
    EXPECT_EQ(design_room.design_invalid, good ? 0u : 1u);
    // A refused map leaves no tiles behind. The rows with terrain 6 and 18 prove it, as there a
    // partly applied file would show a value other than 0.
    EXPECT_EQ(design_room.design_tiles[100], good ? c.terrain : 0);
    EXPECT_EQ(design_room.design_roster[0], c.unit_after);
}

KEST_TABLE(Design, DesignVersionTest, kest_test::table_rows(kVersionCases), CaseName());

// --- Refusals and failures
// ---------------------------------------------------------------------------------------------

TEST_F(DesignFilesTest, ADamagedDraftIsRefusedAndNeverOverwritten)
{
    std::vector<uint8_t> record = record_from({ "..", ".." });
    record[kDesignRecordPlayers] = 5; // a foreign record: five players
    ASSERT_TRUE(kit::write_file(design_slot_path(kDesignKindRetail, 0), record));
    load(kDesignKindRetail, 0);
    EXPECT_STREQ(design_room.design_status, "Invalid retail draft");
    EXPECT_EQ(design_room.design_retail_map, nullptr);
    EXPECT_EQ(design_room.design_invalid, 1u);
    // The refused load left design_invalid at 1 and no map attached. A save in that state has to
    // turn the player away and leave the foreign file's bytes alone.
    save(kDesignKindRetail, 0);
    EXPECT_STREQ(design_room.design_status, "Choose another slot");
    EXPECT_EQ(kit::read_file(design_slot_path(kDesignKindRetail, 0)), record);
    // One byte more is refused as well.
    record[kDesignRecordPlayers] = 2;
    // The player count is back at 2, so the extra length is the only thing left to refuse.
    record.push_back(0);
    ASSERT_TRUE(kit::write_file(design_slot_path(kDesignKindNew, 0), record));
    load(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "Invalid retail draft");
}

TEST_F(DesignFilesTest, ANameThatDoesNotFitCannotBeOpened)
{
    // The folder is never created, and need not be: the path is already too long once the file
    // name is added, so no slot path can be built.
    const std::string deep = *dir_ / std::string(1010, 'd');
    kit::ScopedEnv longName("KEST_DESIGN_DIR", deep.c_str());
    load(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, "Cannot open save slot");
    EXPECT_EQ(design_room.design_invalid, 1u);
    load(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "Cannot open retail draft");
    // The failed loads set this flag. It is cleared, and a draft attached, so that the save gets
    // as far as the path and reports that instead.
    design_room.design_invalid = 0;
    attach({ ".." }, kDesignKindNew, 0, 0);
    save(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "Design save path too long");
}

TEST_F(DesignFilesTest, AFailedWriteKeepsTheOldFile)
{
    const kit::Bytes old = kit::design_own_map_file('4', 16, 12, kit::Bytes(192, 3), kit::Bytes(192, 0));
    ASSERT_TRUE(kit::write_file(file("kest-design-1.map"), old));
    load(kDesignKindOwn, 0);
    // Makes the draft differ from the file, whose tiles are all 3. Otherwise an overwritten file
    // would look the same as a kept one.
    design_room.design_tiles[0] = 4;
    design_room.design_dirty = 1;
    // The number says which call of the step fails, here the first creation of a file.
    port_save_file_fault(SaveFileStep::Create, 1);
    save(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, "Could not write map");
    // Drops the fault and starts the count again, so that the 1 in the next call means the first
    // flush from here on.
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Flush, 1);
    save(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, "Could not save map");
    port_save_file_fault(SaveFileStep::None, 0);
    port_save_file_fault(SaveFileStep::Rename, 1);
    // Faults add up: the first and the second rename both fail in the one save, and the old file
    // must survive that too.
    port_save_file_fault(SaveFileStep::Rename, 2);
    save(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, "Could not save map");
    // The changes are still unsaved after three failures, so the draft must go on saying so.
    EXPECT_EQ(design_room.design_dirty, 1u);
    EXPECT_EQ(kit::read_file(file("kest-design-1.map")), old);
    EXPECT_EQ(temporaries(), 0);
}

// A slot file that is there but cannot be opened or read.
enum class SlotUnreadable { NoPermission, OpenFails, ReadFails };
struct UnreadableCase {
    const char* name;
    SlotUnreadable how;
    uint32_t kind;
    const char* reason; // the system's words for it
};
// The reasons are the system's texts for EACCES and EIO, and they are compared word for word in
// the message below.
const UnreadableCase kUnreadable[] = {
    { "OwnMapWithoutPermission", SlotUnreadable::NoPermission, kDesignKindOwn, "Permission denied" },
    { "OwnMapWhoseOpenFails", SlotUnreadable::OpenFails, kDesignKindOwn, "Input/output error" },
    { "DraftWhoseReadFails", SlotUnreadable::ReadFails, kDesignKindNew, "Input/output error" },
};
class DesignUnreadableTest : public DesignFilesTest, public kest_test::TableRow<UnreadableCase> { };

// The slot is listed as empty, as one that does not open; it is said once, it does not load, and no save of this run
// replaces it: the player's map is still there when the game starts again.
KEST_TABLE_TEST(DesignUnreadableTest, IsKeptSaidOnceAndNeverSavedOver)
{
    const UnreadableCase& c = table_row();
    const std::string name = design_slot_path(c.kind, 1);
    // The kept bytes differ from what the test tries to save later: tile 3 against 4 for an own
    // map, two rows against three for a draft.
    const kit::Bytes kept = c.kind == kDesignKindOwn
        ? kit::design_own_map_file('4', 16, 12, kit::Bytes(192, 3), kit::Bytes(192, 0))
        : kit::Bytes(record_from({ "..", ".." }));
    ASSERT_TRUE(kit::write_file(name, kept));
    if (c.how == SlotUnreadable::NoPermission) {
#if defined(_WIN32)
        GTEST_SKIP() << "no permission bits under Windows";
#else
        // Permission bits do not stop root, so the file would open and the case would prove
        // nothing.
        if (::geteuid() == 0)
            GTEST_SKIP() << "root opens a file without permission; the cases of a failing open and read run";
        ASSERT_EQ(::chmod(name.c_str(), 0), 0);
#endif
    }
    // Only the first open or read fails. The refusal of the later save therefore has to come from
    // what was noted about the slot, not from a second failure.
    if (c.how == SlotUnreadable::OpenFails)
        port_save_file_fault(SaveFileStep::Open, 1);
    if (c.how == SlotUnreadable::ReadFails)
        port_save_file_fault(SaveFileStep::Read, 1);
    // Starts after the skips, which return from the test and would leave the capture open, and
    // before the first refresh, which is where the message is expected.
    testing::internal::CaptureStderr();
    design_room.design_retail = c.kind;
    design_refresh_slots();
    EXPECT_EQ(design_slots.present[1], 0u);
    EXPECT_EQ(design_slot_exists(1), 0);
    design_load_action(1);
    EXPECT_STREQ(design_room.design_status, "No readable map in slot");
    if (c.kind == kDesignKindOwn) {
        design_room.design_tiles[0] = 4;
    } else {
        attach({ "..", "..", ".." }, c.kind, 0, 0);
    }
    // Cleared so that the save is turned away for the unreadable file and not for an invalid
    // draft.
    design_room.design_invalid = 0;
    design_save_action(1);
    EXPECT_STREQ(design_room.design_status, "Could not write map");
    // Probes the slot once more inside the capture. The exact comparison below fails if the
    // message is printed a second time.
    design_refresh_slots();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Could not read " + name + " (" + c.reason
            + "); it is kept as it is and not saved over in this run. To save it again, make it readable or move it "
              "away, then start the game again.\n");
#if !defined(_WIN32)
    ::chmod(name.c_str(), 0600);
#endif
    // The mode was given back just above, as the file could not be read for this comparison
    // without it.
    EXPECT_EQ(kit::read_file(name), kept);
    EXPECT_EQ(temporaries(), 0);
}
KEST_TABLE(Design, DesignUnreadableTest, kest_test::table_rows(kUnreadable), CaseName());

TEST_F(DesignFilesTest, ABackupIsReadAndTheNextSaveRemovesIt)
{
    const kit::Bytes map = kit::design_own_map_file('4', 16, 12, kit::Bytes(192, 2), kit::Bytes(192, 0));
    // Only the backup exists, with no slot file beside it. The load has to fall back to it, and
    // the save then writes the slot file and removes the backup.
    ASSERT_TRUE(kit::write_file(file("kest-design-1.map.bak"), map));
    load(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, "Saved map loaded");
    EXPECT_EQ(design_room.design_tiles[5], 2);
    save(kDesignKindOwn, 0);
    EXPECT_STREQ(design_room.design_status, "Map saved");
    EXPECT_TRUE(platform::file_exists(file("kest-design-1.map")));
    EXPECT_FALSE(platform::file_exists(file("kest-design-1.map.bak")));
}

// A folder or a FIFO at a slot file's ".bak" name, with the slot file missing, holds no map: the slot is empty (nothing
// is said, nothing is kept), the save writes the slot file, and a folder stays where it is.
TEST_F(DesignFilesTest, AFolderOrAFifoAtTheBakNameOfAMissingSlotFileIsAnEmptySlot)
{
#if defined(_WIN32)
    GTEST_SKIP() << "FIFOs are made with POSIX calls";
#else
    for (const bool folder : { true, false }) {
        SCOPED_TRACE(folder ? "folder" : "FIFO");
        // Forgets what the first pass left in the save code, so the FIFO pass starts afresh. It
        // also uses another slot, because the folder of the first pass is still there.
        port_save_files_reset();
        const std::string name = file(folder ? "kest-design-1.map" : "kest-design-2.map");
        const uint32_t slot = folder ? 0 : 1;
        if (folder) {
            ASSERT_TRUE(platform::make_dir(name + ".bak"));
        } else {
            // Opening a FIFO for reading blocks while nobody writes to it, so a probe that simply
            // opened this name would hang the test.
            ASSERT_EQ(::mkfifo((name + ".bak").c_str(), 0600), 0);
        }
        testing::internal::CaptureStderr();
        design_refresh_slots();
        EXPECT_EQ(design_slots.present[slot], 0u);
        load(kDesignKindOwn, slot);
        EXPECT_STREQ(design_room.design_status, "Empty slot");
        design_room.design_tiles[0] = 4;
        design_room.design_invalid = 0;
        save(kDesignKindOwn, slot);
        EXPECT_STREQ(design_room.design_status, "Map saved");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(platform::file_exists(name));
        EXPECT_EQ(platform::dir_exists(name + ".bak"), folder);
        // dir_exists is false for a FIFO whether or not it is there; path_exists tells the two
        // apart. In the second pass it shows that the save removed the FIFO.
        EXPECT_EQ(platform::path_exists(name + ".bak"), folder);
        EXPECT_EQ(temporaries(), 0);
        load(kDesignKindOwn, slot);
        EXPECT_STREQ(design_room.design_status, "Saved map loaded");
        EXPECT_EQ(design_room.design_tiles[0], 4);
    }
#endif
}

TEST_F(DesignFilesTest, EmptySlotsOfEachKind)
{
    load(kDesignKindOwn, 1);
    EXPECT_STREQ(design_room.design_status, "Empty slot");
    // An empty slot is not an error, unlike a damaged one, so the invalid flag stays clear.
    EXPECT_EQ(design_room.design_invalid, 0u);
    load(kDesignKindRetail, 1);
    EXPECT_STREQ(design_room.design_status, "Empty retail slot");
    EXPECT_EQ(design_room.design_retail_map, nullptr);
    const std::vector<uint8_t> imported = record_from({ "~." });
    // The double is handed a bare pointer, so the vector has to outlive the loads that follow.
    doubles().imported[1] = imported.data();
    load(kDesignKindRetail, 1);
    EXPECT_STREQ(design_room.design_status, "Imported map");
    EXPECT_EQ(design_room.design_retail_map, draft());
    load(kDesignKindNew, 1);
    EXPECT_STREQ(design_room.design_status, "Unsaved changes") << "an empty new-draft slot is generated";
    // The imported record of this slot is 2 cells wide. A width of 30 shows that a new draft is
    // generated and does not pick up the import.
    EXPECT_EQ(draft()[kDesignRecordWidth], 30);
    EXPECT_EQ(design_room.design_retail_map, draft());
}

TEST_F(DesignFilesTest, WithoutTheCellTableNoDraftIsAttached)
{
    kit::TempDir empty("design-files");
    // Points the game's files at an empty folder, so the cell table cannot be found. No draft may
    // be attached without it.
    kit::ScopedEnv files("KEST_FILES", empty.path().c_str());
    load(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "Terrain table unavailable");
    EXPECT_EQ(design_room.design_retail_map, nullptr);
}

// --- Retail save mode ------------------------------------------------------------------------------------------------

TEST_F(DesignFilesTest, RetailModeStoresNewDraftsInTheSaveImage)
{
    // Overrides the unset format of SetUp until the test ends.
    kit::ScopedEnv retail("KEST_SAVE_FORMAT", "retail");
    load(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "New retail draft");
    save(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "Map saved to retail file");
    ASSERT_EQ(doubles().stored.size(), 1u);
    EXPECT_EQ(doubles().stored[0][kDesignRecordWidth], 30);
    EXPECT_FALSE(platform::file_exists(design_slot_path(kDesignKindNew, 0))) << "no file is written";
    // Makes the double for the save image report a failure from here on. The dirty flag is set
    // again by hand so that a failed save which clears it would be noticed.
    doubles().store_answer = 0;
    design_room.design_dirty = 1;
    save(kDesignKindNew, 0);
    EXPECT_STREQ(design_room.design_status, "Could not save retail map");
    EXPECT_EQ(design_room.design_dirty, 1u);
    // The retail kind goes through the save image as well in this mode, and so reports the same
    // failure.
    attach({ ".." }, kDesignKindRetail, 0, 0);
    save(kDesignKindRetail, 0);
    EXPECT_STREQ(design_room.design_status, "Could not save retail map");
}

// --- Slot lists and actions
// -------------------------------------------------------------------------------------------

TEST_F(DesignFilesTest, TheSlotListProbesEverySlot)
{
    const kit::Bytes map = kit::design_own_map_file('4', 16, 12, kit::Bytes(192, 0), kit::Bytes(192, 0));
    ASSERT_TRUE(kit::write_file(file("kest-design-1.map"), map));
    // A backup without its slot file counts as a map, so slot 3 is listed as present and valid.
    ASSERT_TRUE(kit::write_file(file("kest-design-4.map.bak"), map));
    design_room.design_retail = kDesignKindOwn;
    design_refresh_slots();
    EXPECT_EQ(design_slots.present[0], 1u);
    EXPECT_EQ(design_slots.present[1], 0u);
    EXPECT_EQ(design_slots.present[3], 1u);
    EXPECT_EQ(design_slots.valid[3], 1u);
    // Record kinds: a file that is there but damaged is present and not valid; slot 4 does not exist.
    std::vector<uint8_t> record = record_from({ "..", ".." });
    ASSERT_TRUE(kit::write_file(design_slot_path(kDesignKindNew, 0), record));
    // The width byte no longer fits the two-column record, which makes the file damaged while its
    // length stays right.
    record[kDesignRecordWidth] = 31;
    ASSERT_TRUE(kit::write_file(design_slot_path(kDesignKindNew, 2), record));
    design_room.design_retail = kDesignKindNew;
    design_refresh_slots();
    EXPECT_EQ(design_slots.valid[0], 1u);
    EXPECT_EQ(design_slots.records[0][kDesignRecordWidth], 2);
    EXPECT_EQ(design_slots.present[2], 1u);
    EXPECT_EQ(design_slots.valid[2], 0u);
    // This entry was 1 for the own maps a moment ago. The refresh has to clear it, as nothing of
    // the previous kind may remain in the list.
    EXPECT_EQ(design_slots.present[3], 0u);
    EXPECT_EQ(design_introduction_seen(), 1);
}

TEST_F(DesignFilesTest, IntroductionIsSeenOnlyWithARecordLayoutMap)
{
    // The folder is empty and nothing is imported yet. An imported record alone is then enough to
    // change the answer.
    EXPECT_EQ(design_introduction_seen(), 0);
    const std::vector<uint8_t> imported = record_from({ "~." });
    doubles().imported[2] = imported.data();
    EXPECT_EQ(design_introduction_seen(), 1);
}

TEST_F(DesignFilesTest, TheLoadActionKeepsTheDraftWhenTheSlotCannotBeLoaded)
{
    // The cursor starts at x = 1, so the last check can tell a restored position from one reset to
    // 0.
    attach({ ".M" }, kDesignKindNew, 1, 0);
    design_room.design_slot = 0;
    design_room.design_dirty = 1;
    design_refresh_slots();
    design_load_action(1);
    EXPECT_STREQ(design_room.design_status, "No readable map in slot");
    // The slot is listed as valid, then damaged before the load: everything is put back.
    ASSERT_TRUE(kit::write_file(design_slot_path(kDesignKindNew, 1), record_from({ "~~" })));
    design_refresh_slots();
    ASSERT_EQ(design_slots.valid[1], 1u);
    std::vector<uint8_t> damaged = record_from({ "~~" });
    damaged[kDesignRecordPlayers] = 1;
    // There is no refresh after this write. The list still calls the slot valid, so the action
    // goes ahead and fails only in the load itself, when the draft is already at stake.
    ASSERT_TRUE(kit::write_file(design_slot_path(kDesignKindNew, 1), damaged));
    design_load_action(1);
    EXPECT_STREQ(design_room.design_status, "Could not load map; draft retained");
    EXPECT_EQ(design_room.design_slot, 0u);
    EXPECT_EQ(design_room.design_dirty, 1u);
    // A refused load sets this flag; it has to be taken back along with the slot, or the retained
    // draft could not be saved.
    EXPECT_EQ(design_room.design_invalid, 0u);
    EXPECT_EQ(design_room.design_retail_map, draft());
    // 32 is the code of the mountain in the attached draft. The file holds only sea, so the
    // draft's own cells are back.
    EXPECT_EQ(record_code(draft(), 1, 0), 32);
    EXPECT_EQ(design_room.design_x, 1);
}

TEST_F(DesignFilesTest, TheSaveActionPutsTheSlotBackOnFailure)
{
    attach({ ".." }, kDesignKindRetail, 0, 0);
    design_room.design_slot = 0;
    design_room.design_dirty = 1;
    design_save_action(2);
    EXPECT_STREQ(design_room.design_status, "Map saved");
    EXPECT_EQ(design_room.design_slot, 2u);
    EXPECT_EQ(design_room.design_dirty, 0u);
    design_room.design_slot = 0;
    design_room.design_dirty = 1;
    port_save_file_fault(SaveFileStep::None, 0); // counts the steps from here
    // The successful save above already went through its own file steps. Without the fresh count,
    // 1 would not mean the creation in the next save.
    port_save_file_fault(SaveFileStep::Create, 1);
    design_save_action(1);
    EXPECT_STREQ(design_room.design_status, "Could not write map");
    // Back to the slot held before the action, not the 1 it tried, so the draft does not claim a
    // slot that it was never written to.
    EXPECT_EQ(design_room.design_slot, 0u);
    EXPECT_EQ(design_room.design_dirty, 1u);
}

} // namespace
} // namespace design_files_test
