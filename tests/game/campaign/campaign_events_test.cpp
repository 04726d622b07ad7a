/*
 * Checks how the campaign event file is validated and turned into native records, using a file
 * that the fixture kit generates in a temporary folder. Most tests edit the in-memory model first,
 * then write it or pin its layout, then load, and finally follow native pointers or compare the
 * refusal text on stderr and in the log. The layout pin must be in place before a load or a
 * reference lookup, because it maps file addresses to native records. Loaded state and pins live
 * in the modules rather than in the test objects, so the fixture resets the modules around each of
 * its tests. The last test uses no file and covers the table of bound functions and placeholder
 * objects.
 */
#include "game/campaign/campaign_events.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/pinned_values.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/campaign_events_writer.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/temp_dir.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace campaign_events_test {
namespace {

// GoogleTest appends this to the test's name, so a row's name must be unique in its table and hold
// only letters, digits or underscores.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param)
{
    // The outer param is GoogleTest's wrapper, the inner one the table row.
    return param.param.name;
}

// A prepared folder that KEST_DATA points at, a diagnostic log, and a fresh loader for every test.
class CampaignEventsTest : public ::testing::Test {
protected:
    // The members are built before this runs, so KEST_DATA already names the folder and the log
    // path is usable. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        port_reset_modules();
        ASSERT_EQ(port_diagnostic_open(log_path().c_str()), 0);
    }
    // Runs while the members still exist, so the modules are reset before the folder, the
    // environment value and the model go away.
    void TearDown() override { port_reset_modules(); }

    std::string log_path() const { return dir_ / "kest-debug.log"; }
    // The diagnostic log so far.
    std::string log() const { return kit::read_text(log_path()); }

    // The native record of the first record of layout entry `entry`.
    const EventLayoutEntry& entry(uint32_t index)
    {
        uint32_t count = 0;
        const EventLayoutEntry* table = port_campaign_layout(&count);
        EXPECT_EQ(count, kEventLayoutEntryCount);
        return table[index];
    }
    // Goes from the kit's group number to its layout entry and from there to the entry's native
    // destination. The cast holds only because the kit returns an entry of trigger kind, and the
    // record is added in native record sizes without a check against the group's count.
    const EventTrigger* trigger_of(uint32_t group, uint32_t record = 0)
    {
        return static_cast<const EventTrigger*>(entry(events_.trigger_group_entry(group)).destination) + record;
    }
    // The same path as for triggers, through the command groups. It gives the address where
    // records belong whether or not a file has been loaded, which lets tests compare pointers
    // without reading them.
    const EventCommand* command_of(uint32_t group, uint32_t record = 0)
    {
        return static_cast<const EventCommand*>(entry(events_.command_group_entry(group)).destination) + record;
    }

    // The order of these members matters: the folder is made inside the directory and the
    // environment value is taken from the folder. They are destroyed in reverse order.
    kit::TempDir dir_ { "campaign-events" };
    kit::PreparedFolder folder_ { dir_.path() };
    kit::ScopedEnv data_ { "KEST_DATA", folder_.native_dir().c_str() };
    kit::CampaignEvents events_;
};

// ---- Loading and relocation ------------------------------------------------------------------------------------

TEST_F(CampaignEventsTest, StandardFileLoadsAndEveryAddressBecomesANativePointer)
{
    // Writing the model also leaves the layout pinned, so a load can follow directly.
    ASSERT_TRUE(events_.write(folder_));
    ASSERT_EQ(port_native_campaign_load(), 1);
    EXPECT_EQ(port_native_campaign_loaded(), 1);

    // A map event record's lists point at the trigger lists they name; an unused list stays null.
    const auto* record
        = static_cast<const MapEventRecord*>(port_native_campaign_reference(events_.map_event_address(190), 1));
    // Fatal, because the lines below read through the pointer.
    ASSERT_NE(record, nullptr);
    // Map event records are numbered from 188 in this file, so number 190 is native record 190 -
    // 188 = 2.
    EXPECT_EQ(record, port_campaign_map_events() + 2);
    EXPECT_EQ(record->lists[0], trigger_of(6));
    EXPECT_EQ(record->lists[1], trigger_of(7));
    // List positions are kept: an unused third list does not move the fourth one up.
    EXPECT_EQ(record->lists[2], nullptr);
    EXPECT_EQ(record->lists[3], trigger_of(8));

    // Trigger records: plain fields copied, bound conditions, start records with and without a script.
    const EventTrigger* list = trigger_of(4);
    EXPECT_EQ(list[0].type, 2);
    EXPECT_EQ(list[0].value, -1);
    EXPECT_EQ(list[0].script, nullptr);
    // The kit varies the condition type by group: for group 4 this is 15 + 4 = 19. Group 10 also
    // gives 19, which the damaged reference cases below rely on.
    EXPECT_EQ(list[1].type, 15 + 4 % 6);
    EXPECT_EQ(list[1].callback, &event_bindings.gEventBindings[13]);
    EXPECT_EQ(list[1].callback->kind, EventBindingKind::Condition);
    EXPECT_EQ(list[2].type, 23);
    EXPECT_EQ(list[2].argument, 4);
    // For group 4 the script is command group 4 * 3 + 2 = 14; the modulo only keeps higher groups
    // within the number of command groups.
    EXPECT_EQ(list[2].script, command_of((4 * 3 + 2) % kit::CampaignEvents::kCommandGroups));
    EXPECT_EQ(list[3].type, 24);
    // A start record without a script is accepted and gets a null pointer, unlike a condition
    // record, whose address must be bound.
    EXPECT_EQ(list[3].script, nullptr);
    // The end marker is the group's last record and is included in its count.
    EXPECT_EQ(list[events_.trigger_count(4) - 1].type, kEventTriggerEnd);

    // Commands: operands carried, values signed and zero-extended, jumps and bindings resolved.
    const EventCommand* script = command_of(9);
    EXPECT_EQ(script[0].opcode, 0x19);
    EXPECT_EQ(script[0].operand16, 0x100);
    EXPECT_EQ(script[0].operand8, 9);
    EXPECT_EQ(script[0].value_c, 0x26000009u);
    EXPECT_EQ(script[0].target, nullptr);
    EXPECT_EQ(script[1].opcode, kEventOpCall);
    EXPECT_EQ(script[1].callback, &event_bindings.gEventBindings[0]);
    EXPECT_EQ(script[2].opcode, kEventOpJumpIf);
    // Jumps may go backwards: this one returns to the first command of its own script.
    EXPECT_EQ(script[2].target, script);
    // A conditional jump resolves two addresses: its address field becomes the target and its
    // value_c becomes the condition's binding row.
    EXPECT_EQ(script[2].condition, &event_bindings.gEventBindings[13]);
    EXPECT_EQ(script[3].opcode, kEventOpWaitEffects);
    // An effect wait gets a binding row like a call does, but the row carries an object instead of
    // a function.
    EXPECT_EQ(script[3].callback->object, &event_placeholders.data_02168140);
    // A jump may leave its script; this one lands on the first command of the next group.
    EXPECT_EQ(script[4].target, command_of(10));
    // Negative operands must keep their sign when widened to the native fields, while value_c is
    // compared as unsigned.
    EXPECT_EQ(script[5].value_a, -1);
    EXPECT_EQ(script[5].value_b, -7);
    EXPECT_EQ(script[5].value_c, 15u);
    EXPECT_EQ(script[events_.command_count(9) - 1].opcode, kEventOpEnd);
}

TEST_F(CampaignEventsTest, ASecondLoadAfterSuccessDoesNotReadTheFileAgain)
{
    ASSERT_TRUE(events_.write(folder_));
    ASSERT_EQ(port_native_campaign_load(), 1);
    // Replaces the good file with an empty one, so a load that read it again would fail.
    ASSERT_TRUE(folder_.write_native("campaign_events.bin", {}));
    EXPECT_EQ(port_native_campaign_load(), 1);
    // Dropping the loaded state forces a real read. The failure that follows proves the empty file
    // is refused, and so that the load before it did not read the file.
    port_native_campaign_reset();
    EXPECT_EQ(port_native_campaign_load(), 0);
}

TEST_F(CampaignEventsTest, EffectWaitsMayNameEitherPlaceholderObject)
{
    // Command 3 of a kit script is the effect wait. Group 20 switches to the second wait opcode
    // while group 21 keeps the first, so both opcodes and both objects are covered.
    events_.command(20, 3).opcode = kEventOpWaitEffectsAlso;
    events_.command(20, 3).address = kit::kEventPlaceholderAddress;
    events_.command(21, 3).address = kit::kEventPlaceholderAddress2;
    ASSERT_TRUE(events_.write(folder_));
    ASSERT_EQ(port_native_campaign_load(), 1);
    EXPECT_EQ(command_of(20, 3)->callback->object, &event_placeholders.data_02157480);
    // A placeholder row has an object and no function, so it must not be called.
    EXPECT_EQ(command_of(20, 3)->callback->function, nullptr);
    EXPECT_EQ(command_of(21, 3)->callback->object, &event_placeholders.data_02168140);
}

// ---- References before loading ---------------------------------------------------------------------------------

TEST_F(CampaignEventsTest, ReferencesReadTheLayoutAloneAndNameOnlyRecordStartsOfTheirKind)
{
    // Only the layout is needed here: a reference is computed from the address table, and the
    // records behind it may still be unfilled.
    ASSERT_TRUE(events_.pin_layout()); // no file written
    const uint32_t third = events_.command_address(5, 2);
    auto* command = static_cast<uint8_t*>(port_native_campaign_reference(third, 0));
    ASSERT_NE(command, nullptr);
    // Commands take 16 bytes in the file but 32 natively, so the third one lies 2 * 32 = 64 bytes
    // into its group. The byte pointers make the comparison count bytes.
    EXPECT_EQ(command, static_cast<uint8_t*>(entry(events_.command_group_entry(5)).destination) + 64);

    // The last map event record: 251 - 188 = 63.
    EXPECT_EQ(port_native_campaign_reference(events_.map_event_address(251), 1), port_campaign_map_events() + 63);
    // The second argument picks the kind: 0 finds commands and 1 finds map event records. A
    // trigger address is valid in the layout but is found under neither.
    EXPECT_EQ(port_native_campaign_reference(events_.trigger_address(3), 0), nullptr);
    EXPECT_EQ(port_native_campaign_reference(events_.trigger_address(3), 1), nullptr);
    EXPECT_EQ(port_native_campaign_reference(events_.map_event_address(200), 0), nullptr);
    // Eight bytes into a 16-byte command. An address inside a record is refused rather than
    // rounded down to its start.
    EXPECT_EQ(port_native_campaign_reference(third + 8, 0), nullptr);
    EXPECT_EQ(port_native_campaign_reference(events_.map_event_address(200) + 4, 1), nullptr);
    EXPECT_EQ(port_native_campaign_reference(events_.groups().front().address - 16, 0), nullptr);
    const kit::CampaignEvents::Group& last = events_.groups().back();
    // The address just past the last record is already outside, so a group's end is exclusive.
    EXPECT_EQ(port_native_campaign_reference(last.address + last.count * 16, 0), nullptr);
    EXPECT_EQ(port_native_campaign_reference(0, 0), nullptr);
}

TEST_F(CampaignEventsTest, WithoutAPinnedLayoutNothingResolvesAndTheFileIsRefused)
{
    ASSERT_TRUE(events_.write(folder_));
    // Must come after the write, which pins the layout itself.
    ASSERT_TRUE(port_pin_clear(kCampaignEventsLayoutKey));
    EXPECT_EQ(port_native_campaign_reference(events_.map_event_address(200), 1), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_campaign_load(), 0);
    // The reason reaches the console too, not only the log.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Campaign events: layout table not pinned; no campaign event address can be bound\n");
    EXPECT_NE(log().find("layout table not pinned"), std::string::npos) << log();
}

// ---- Damaged layout tables -------------------------------------------------------------------------------------

struct LayoutCase {
    const char* name;
    // Edits the text in place, starting from the valid layout.
    std::function<void(std::string&)> damage; // of the layout text
    const char* reason; // in the diagnostic log
};

// Works on its own copy and returns it unchanged when the searched text is absent; the layout test
// catches such a case by requiring that the text differs.
std::string replace_first(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Entries are ADDRESS:COUNT:KIND, separated by commas, and each row breaks one rule. The added
// entry has a very high address, so the order still holds and only the number of entries is wrong.
// Putting that address first makes the second entry the one that descends. Raising one trigger
// group from 6 to 7 records keeps 207 groups but moves their total from 1143 to 1144.
const LayoutCase kLayoutCases[] = {
    { "OneEntryMissing", [](std::string& t) { t = t.substr(0, t.rfind(',')); },
        "layout table has 807 entries, expected 808" },
    { "OneEntryMore", [](std::string& t) { t += ",0x7ffff000:1:2"; }, "more than 808 entries" },
    { "KindOutOfRange", [](std::string& t) { t = replace_first(t, ":1:0", ":1:3"); }, "kind 3 not in 0..2" },
    { "MapGroupOfTwoRecords", [](std::string& t) { t = replace_first(t, ":1:0", ":2:0"); }, "holds 2 records, not 1" },
    { "NotANumber", [](std::string& t) { t = replace_first(t, "0x", "0xZ"); }, "is not ADDRESS:COUNT:KIND" },
    { "AddressesDescend", [](std::string& t) { t = "0x7ffff000:1:0," + t.substr(t.find(',') + 1); },
        "below the entry before it" },
    { "TriggerTotalOff", [](std::string& t) { t = replace_first(t, ":6:1", ":7:1"); },
        "with 1144 records of kind 1, expected 207 with 1143" },
};

// Joins the fixture with the current table row, so a row's test gets a fresh model, folder and
// log.
class CampaignLayoutTest : public CampaignEventsTest, public kest_test::TableRow<LayoutCase> { };

KEST_TABLE_TEST(CampaignLayoutTest, IsRefusedWithItsReasonAndResolvesNothing)
{
    ASSERT_TRUE(events_.write(folder_));
    std::string text = events_.layout_text();
    table_row().damage(text);
    // Guards against a row whose search text no longer occurs in the layout, which would otherwise
    // test an intact table.
    ASSERT_NE(text, events_.layout_text());
    // Replaces the valid layout that the write pinned; the file itself stays intact.
    ASSERT_TRUE(port_pin_set(kCampaignEventsLayoutKey, text));
    // One bad entry refuses the whole table, so even an address the damage did not touch resolves
    // to nothing. This is asked before the capture starts, so the captured text comes from the
    // load alone.
    EXPECT_EQ(port_native_campaign_reference(events_.map_event_address(188), 1), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_campaign_load(), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(log().find(table_row().reason), std::string::npos) << log();
    EXPECT_NE(errors.find(table_row().reason), std::string::npos) << errors;
    // The first newline must also be the last character. An empty text would pass too, since both
    // sides become npos, but the check above already requires the reason to be present.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors; // one line
}

KEST_TABLE(Layout, CampaignLayoutTest, kest_test::table_rows(kLayoutCases), CaseName<LayoutCase>);

// ---- Damaged files ---------------------------------------------------------------------------------------------

struct FileCase {
    const char* name;
    std::function<kit::Bytes(const kit::CampaignEvents&)> bytes; // the whole file
    const char* why; // the check that refuses it, with the values found and expected
};

// The file is a 4-byte magic followed by the payload, and the size check counts the payload alone:
// 4 + 164296 = 164300 bytes in all. One more byte therefore reports 164297, and a file cut to its
// magic reports 0. Changing file[3] keeps the size right, so only the magic can be refused.
const FileCase kFileCases[] = {
    { "OneByteMore",
        [](const kit::CampaignEvents& e) {
            kit::Bytes file = e.file();
            file.push_back(0);
            return file;
        },
        "payload of 164297 bytes, expected 164296" },
    { "OneByteLess",
        [](const kit::CampaignEvents& e) {
            kit::Bytes file = e.file();
            file.pop_back();
            return file;
        },
        "payload of 164295 bytes, expected 164296" },
    { "WrongMagic",
        [](const kit::CampaignEvents& e) {
            kit::Bytes file = e.file();
            file[3] = '2';
            return file;
        },
        "magic \"KEC2\", expected \"KEC1\"" },
    { "OnlyTheMagic",
        [](const kit::CampaignEvents& e) {
            kit::Bytes file = e.file();
            file.resize(4);
            return file;
        },
        "payload of 0 bytes, expected 164296" },
};

class CampaignFileTest : public CampaignEventsTest, public kest_test::TableRow<FileCase> { };

KEST_TABLE_TEST(CampaignFileTest, IsRefusedAndLeftUnloaded)
{
    // Pins the layout without writing the model, so that the row's bytes are the only event file
    // in the folder and a refusal cannot come from the layout.
    ASSERT_TRUE(events_.pin_layout());
    ASSERT_TRUE(folder_.write_native("campaign_events.bin", table_row().bytes(events_)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_campaign_load(), 0);
    EXPECT_EQ(port_native_campaign_loaded(), 0);
    const std::string line = std::string("Campaign events: campaign_events.bin refused: ") + table_row().why;
    // The complete output must be this one line, which also shows that the first failed check ends
    // the load.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line + "\n");
    EXPECT_NE(log().find(line), std::string::npos) << log();
}

KEST_TABLE(File, CampaignFileTest, kest_test::table_rows(kFileCases), CaseName<FileCase>);

TEST_F(CampaignEventsTest, ADigestOtherThanThePinnedOneIsRefusedAndAnUnpinnedOneSkipped)
{
    ASSERT_TRUE(events_.write(folder_));
    // The digest covers the payload without the magic. Flipping its lowest bit gives a well-formed
    // value that is certain to differ.
    ASSERT_TRUE(port_pin_set(kCampaignEventsFile, kit::digest_text(kit::fnv1a64(events_.payload()) ^ 1)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_campaign_load(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Campaign events: campaign_events.bin refused: digest " + kit::digest_text(kit::fnv1a64(events_.payload()))
            + ", pinned " + kit::digest_text(kit::fnv1a64(events_.payload()) ^ 1) + "\n");
    // Without a pin the same file loads, and the skipped comparison is noted in the log.
    ASSERT_TRUE(port_pin_clear(kCampaignEventsFile));
    EXPECT_EQ(port_native_campaign_load(), 1);
    EXPECT_NE(log().find("campaign_events.bin digest not pinned"), std::string::npos) << log();
}

TEST_F(CampaignEventsTest, AMissingFileIsRefused)
{
    // With the layout pinned, the missing file is the only reason left for the refusal.
    ASSERT_TRUE(events_.pin_layout());
    EXPECT_EQ(port_native_campaign_load(), 0);
}

// ---- Damaged references ----------------------------------------------------------------------------------------

struct ReferenceCase {
    const char* name;
    // Changes the model before it is written, so the size, magic and layout stay valid and the
    // load gets as far as resolving addresses.
    std::function<void(kit::CampaignEvents&)> damage;
    const char* reason; // in the diagnostic log
};

// The rows rely on the kit's fixed record order. In trigger group 10, record 1 is a condition of
// type 19 and record 2 starts a script. In command group 30, command 1 is a call (0x00), 2 a
// conditional jump (0x1E), 3 an effect wait (0x55) and 4 a plain jump (0x3F). An address must suit
// its use as well as exist: a placeholder is fine for a wait but not for a call or a condition,
// and an action cannot serve as a condition.
const ReferenceCase kReferenceCases[] = {
    { "ConditionTriggerWithoutAddress", [](kit::CampaignEvents& e) { e.trigger(10, 1).address = 0; },
        "type 19 names 0x00000000, which is no bound function" },
    { "ConditionTriggerOnAPlaceholder",
        [](kit::CampaignEvents& e) { e.trigger(10, 1).address = kit::kEventPlaceholderAddress; },
        "type 19 names 0x02157480, which is no bound function" },
    { "ConditionTriggerOnAnUnknownAddress", [](kit::CampaignEvents& e) { e.trigger(10, 1).address = 0x02350564; },
        "type 19 names 0x02350564, which is no bound function" },
    { "StartIntoTheMiddleOfACommand",
        [](kit::CampaignEvents& e) { e.trigger(10, 2).address = e.command_address(3, 1) + 8; },
        "which begins no command" },
    { "StartOnATrigger", [](kit::CampaignEvents& e) { e.trigger(10, 2).address = e.trigger_address(11); },
        "which begins no command" },
    { "MapListOnACommand", [](kit::CampaignEvents& e) { e.map_list(200, 2) = e.command_address(4); }, "list 2 names" },
    { "MapListIntoATrigger", [](kit::CampaignEvents& e) { e.map_list(200, 0) = e.trigger_address(4) + 4; },
        "which begins no trigger record" },
    { "JumpIntoTheMiddleOfACommand",
        [](kit::CampaignEvents& e) { e.command(30, 4).address = e.command_address(31) + 4; }, "opcode 0x3F names" },
    { "ConditionCommandWithoutCondition", [](kit::CampaignEvents& e) { e.command(30, 2).value_c = 0; },
        "opcode 0x1E names condition 0x00000000" },
    { "ConditionCommandOnAnAction", [](kit::CampaignEvents& e) { e.command(30, 2).value_c = 0x02003F8D; },
        "opcode 0x1E names condition 0x02003f8d" },
    { "CallOfAnUnknownFunction", [](kit::CampaignEvents& e) { e.command(30, 1).address = 0x02000000; },
        "opcode 0x00 names 0x02000000, which has no binding" },
    { "CallOfAPlaceholder", [](kit::CampaignEvents& e) { e.command(30, 1).address = kit::kEventPlaceholderAddress; },
        "opcode 0x00 names 0x02157480, which has no binding" },
    { "EffectWaitOnAnUnknownAddress", [](kit::CampaignEvents& e) { e.command(30, 3).address = 0x02157481; },
        "opcode 0x55 names 0x02157481, which has no binding" },
    { "LastListWithoutEnd",
        [](kit::CampaignEvents& e) {
            // No trigger group follows the last one, so no later end record can close its list
            // once its own is overwritten.
            uint32_t last = kit::CampaignEvents::kTriggerGroups - 1;
            e.trigger(last, e.trigger_count(last) - 1).type = 2;
        },
        "starts a list that no type-26 record ends" },
    { "LastScriptWithoutEnd",
        [](kit::CampaignEvents& e) {
            // The last script likewise has no script after it. Opcode 0x23 replaces its end
            // command and is neither an end nor a jump.
            uint32_t last = kit::CampaignEvents::kCommandGroups - 1;
            e.command(last, e.command_count(last) - 1).opcode = 0x23;
        },
        "starts a script that no end or jump command ends" },
};

class CampaignReferenceTest : public CampaignEventsTest, public kest_test::TableRow<ReferenceCase> { };

KEST_TABLE_TEST(CampaignReferenceTest, IsRefusedWithItsReason)
{
    // Must precede the write, which turns the model into the file's bytes.
    table_row().damage(events_);
    ASSERT_TRUE(events_.write(folder_));
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_campaign_load(), 0);
    // One bad reference leaves the whole file unloaded, not just the record that holds it.
    EXPECT_EQ(port_native_campaign_loaded(), 0);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(log().find(table_row().reason), std::string::npos) << log();
    EXPECT_NE(errors.find(table_row().reason), std::string::npos) << errors;
}

KEST_TABLE(References, CampaignReferenceTest, kest_test::table_rows(kReferenceCases), CaseName<ReferenceCase>);

// Success is remembered but failure is not: after a refusal, a corrected file loads without a
// module reset in between.
TEST_F(CampaignEventsTest, ARefusedFileIsReadAgainByTheNextLoad)
{
    events_.trigger(10, 1).address = 0;
    ASSERT_TRUE(events_.write(folder_));
    ASSERT_EQ(port_native_campaign_load(), 0);
    events_.trigger(10, 1).address = kit::kEventValueAddress;
    ASSERT_TRUE(events_.write(folder_));
    ASSERT_EQ(port_native_campaign_load(), 1);
    // The corrected address belongs to binding row 52, so the pointer comes from the second file.
    EXPECT_EQ(trigger_of(10, 1)->callback, &event_bindings.gEventBindings[52]);
}

TEST_F(CampaignEventsTest, APayloadInMemoryIsRelocatedOnlyAtItsExactSize)
{
    ASSERT_TRUE(events_.pin_layout());
    // The relocation takes the payload without the magic, and no file is written in this test.
    kit::Bytes bytes = events_.payload();
    bytes.push_back(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(port_native_campaign_relocate(bytes.data(), bytes.size()), 0);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("payload of 164297 bytes, expected 164296"), std::string::npos);
    EXPECT_EQ(port_native_campaign_loaded(), 0);
    // Removing the extra byte restores the exact size, and the same buffer is then accepted.
    bytes.pop_back();
    ASSERT_EQ(port_native_campaign_relocate(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(trigger_of(0, 1)->callback, &event_bindings.gEventBindings[13]); // the kit's bound condition, row 13
}

// ---- Bindings table --------------------------------------------------------------------------------------------

int answer_seven()
{
    return 7;
}

// Uses no fixture, since the table needs neither a file nor a layout. It changes shared rows and
// so removes its functions again before checking the rest of the table.
TEST(CampaignBindings, FunctionsAreInstalledByRowAndPlaceholdersNeverTakeOne)
{
    // Nothing is installed in this layer's tests: every row is without a function.
    for (uint32_t i = 0; i < kEventBindingCount; ++i)
        EXPECT_EQ(event_bindings.gEventBindings[i].function, nullptr) << i;
    // One function for each row, placeholders included, because the installer matches them by row
    // index.
    EventCallback functions[kEventBindingCount];
    for (EventCallback& function : functions)
        function = answer_seven;
    port_campaign_event_functions_install(functions);
    EXPECT_EQ(event_bindings.gEventBindings[8].function(), 7);
    EXPECT_EQ(event_bindings.gEventBindings[11].function, nullptr) << "a placeholder row keeps its object alone";
    // A null array takes out all installed functions, which returns row 8 to its starting state.
    port_campaign_event_functions_install(nullptr);
    EXPECT_EQ(event_bindings.gEventBindings[8].function, nullptr);

    uint32_t placeholders = 0;
    for (uint32_t i = 0; i < kEventBindingCount; ++i) {
        const EventBinding& row = event_bindings.gEventBindings[i];
        EXPECT_NE(row.address, 0u) << i;
        if (i > 0) {
            // Strictly rising addresses also rule out duplicates. Row 0 has no row before it,
            // hence the condition.
            EXPECT_LT(event_bindings.gEventBindings[i - 1].address, row.address) << i;
        }
        // Holds both ways: a placeholder must have an object, and any other row must have none.
        EXPECT_EQ(row.kind == EventBindingKind::Placeholder, row.object != nullptr) << i;
        placeholders += row.kind == EventBindingKind::Placeholder;
    }
    EXPECT_EQ(placeholders, 2u);
    // One extra row with address 0 follows the counted ones, so this index is still inside the
    // array. Counted rows may not use address 0, which keeps the end recognisable.
    EXPECT_EQ(event_bindings.gEventBindings[kEventBindingCount].address, 0u);
}

} // namespace
} // namespace campaign_events_test
