// The retail save import's portable rules: where the destination lies for each form of the save-path variables,
// the question and confirmation text per destination state, the game's command line and the result texts.
#include "launcher/launcher_import.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace launcher_import_test {
namespace {

// The variable's value is passed in as an optional, so a row sets it without touching the
// environment, and a refusal shows as an empty string. Unset falls back to a file name picked by
// the retail flag in the working folder; a relative value is joined to that folder and a full path
// comes back unchanged.
TEST(LauncherImport, TheDestinationFollowsTheVariablesForm)
{
    // Slashes are kept as written: "/imports/qv.save" only gets the working folder's "D:" put in
    // front. "E:qv.sav" is refused because Windows would resolve it against the current folder of
    // drive E, not the game folder. In the length rows a value of 259 characters is taken although
    // the joined path has 3 + 259 = 262, and 260 is refused; "D:\" already ends in a backslash, so
    // none is added.
    const struct {
        std::optional<std::string> value;
        int32_t retail;
        const char* working;
        std::string destination; // "" when refused
    } kCases[] = {
        { std::nullopt, 1, "D:\\Games\\Korvath", "D:\\Games\\Korvath\\kest-retail.sav" },
        { std::nullopt, 0, "D:\\Games\\Korvath", "D:\\Games\\Korvath\\kest-imported.save" },
        { std::string(), 1, "D:\\Games\\Korvath", "D:\\Games\\Korvath\\kest-retail.sav" }, // empty reads as unset
        { std::string("saves\\qv.sav"), 1, "D:\\Games\\Korvath", "D:\\Games\\Korvath\\saves\\qv.sav" },
        { std::string("E:\\qv.sav"), 1, "D:\\Games\\Korvath", "E:\\qv.sav" },
        { std::string("e:/qv.sav"), 1, "D:\\Games\\Korvath", "e:/qv.sav" },
        { std::string("\\\\server\\share\\qv.sav"), 1, "D:\\Games\\Korvath", "\\\\server\\share\\qv.sav" },
        { std::string("//server/share/qv.sav"), 1, "D:\\Games\\Korvath", "//server/share/qv.sav" },
        // One backslash: on the game folder's drive.
        { std::string("\\imports\\qv.save"), 0, "D:\\Games\\Korvath", "D:\\imports\\qv.save" },
        { std::string("/imports/qv.save"), 0, "D:\\Games\\Korvath", "D:/imports/qv.save" },
        { std::string("\\imports\\qv.save"), 0, "\\\\server\\games", "" }, // no drive to put it on
        { std::string("E:qv.sav"), 1, "D:\\Games\\Korvath", "" }, // drive-relative
        { std::string("E:"), 1, "D:\\Games\\Korvath", "" },
        { std::string(259, 'a'), 1, "D:\\", std::string("D:\\") + std::string(259, 'a') },
        { std::string(260, 'a'), 1, "D:\\", "" },
        { std::nullopt, 1, "", "" },
    };
    // The streamed text names the failing row; "<unset>" keeps a missing value apart from an empty
    // one, which prints as nothing.
    for (const auto& c : kCases)
        EXPECT_EQ(launcher_import_destination(c.value, c.retail, c.working), c.destination)
            << (c.value ? *c.value : "<unset>");
    // The flag that picks the default file name above also picks the variable, so a caller has to
    // use the same flag for both.
    EXPECT_STREQ(launcher_import_variable(1), "KEST_RETAIL_SAVE");
    EXPECT_STREQ(launcher_import_variable(0), "KEST_NATIVE_IMPORT");
}

// Cancel is the default just where accepting would replace an existing file (Other), so a stray
// Enter cannot overwrite a save.
TEST(LauncherImport, TheQuestionAndItsDefaultFollowTheDestination)
{
    const struct {
        ImportDestination state;
        int32_t retail;
        const char* question;
        bool default_cancel;
    } kCases[] = {
        { ImportDestination::Other, 1, "A retail save exists at the destination. Replace it with the selected save?",
            true },
        { ImportDestination::Other, 0,
            "A previous native import exists at the destination. Replace that import? Native progress and drafts "
            "are kept.",
            true },
        { ImportDestination::Chosen, 1,
            "Use this retail save directly? It is already at the active retail save path and will only be "
            "validated, not replaced.",
            false },
        { ImportDestination::Absent, 1,
            "Import this as your new retail save? No retail save exists at the destination.", false },
        { ImportDestination::Absent, 0,
            "Import this retail save into native format? No previous native import exists at the destination.", false },
    };
    for (const auto& c : kCases) {
        const ImportQuestion question = launcher_import_question(c.state, c.retail);
        // Compared as C strings, because EXPECT_EQ on two char pointers would compare addresses,
        // not the text.
        EXPECT_STREQ(question.question, c.question);
        EXPECT_EQ(question.default_cancel, c.default_cancel);
    }
    const ImportQuestion absent = launcher_import_question(ImportDestination::Absent, 0);
    // Apart from the paths, the two calls differ only in the fourth argument: 0 gives "Native" and
    // a format that becomes active, 1 gives "Retail QV" and an unchanged one, while the fifth
    // stays 1.
    EXPECT_EQ(launcher_import_confirm_text(absent, "C:\\in\\a.sav", "D:\\g\\kest-imported.save", 0, 1),
        "Import this retail save into native format? No previous native import exists at the destination.\n\n"
        "Source: C:\\in\\a.sav\nDestination: D:\\g\\kest-imported.save\n\nSave format: Native. This format will "
        "become active if the import succeeds.");
    // The native question is reused with format 1 and still appears word for word: the text is not
    // matched to the format, so a caller must pass a question made for the same one.
    EXPECT_EQ(launcher_import_confirm_text(absent, "a", "b", 1, 1),
        std::string(absent.question)
            + "\n\nSource: a\nDestination: b\n\nSave format: Retail QV. The active format "
              "will remain unchanged.");
}

TEST(LauncherImport, CommandLinesAndResultTexts)
{
    // The flag selects the switch: false imports, true only checks, which suits a save already at
    // its destination. Both paths are quoted so that blanks in them do not split an argument.
    EXPECT_EQ(launcher_import_command_line("D:\\g\\kest_battle_live.exe", false, "kst1A2B.tmp"),
        "\"D:\\g\\kest_battle_live.exe\" --import-save \"kst1A2B.tmp\"");
    EXPECT_EQ(launcher_import_command_line("D:\\g\\kest_battle_live.exe", true, "kst1A2B.tmp"),
        "\"D:\\g\\kest_battle_live.exe\" --check-retail-save \"kst1A2B.tmp\"");
    // 2 quotes + blank + 19 + blank + 2 quotes + 11 = 36 characters around the program's path: 516 fit in 552,
    // 517 do not.
    EXPECT_EQ(launcher_import_command_line(std::string(516, 'x'), true, "kst1A2B.tmp").size(), 552u);
    // A line over the limit comes back empty, not cut, since cutting would lose the end of the
    // quoted file name; callers have to test for empty before starting the game.
    EXPECT_EQ(launcher_import_command_line(std::string(517, 'x'), true, "kst1A2B.tmp"), "");
    // Empty diagnostic text is replaced by a sentence, so the message never shows a blank gap
    // there.
    EXPECT_EQ(launcher_import_failure_text(3, "", "D:\\g\\kest-retail.sav", "D:\\g"),
        "Import failed (exit 3). Your source save was not modified.\n\nThe game returned no diagnostic text.\n\n"
        "Destination: D:\\g\\kest-retail.sav\n\nSee kest-import.log in:\nD:\\g");
    // The exit code is printed unsigned: 4294967295 is 2^32 - 1, which a signed 32-bit reading
    // would show as -1.
    EXPECT_EQ(launcher_import_failure_text(4294967295u, "bad header", "x", "y"),
        "Import failed (exit 4294967295). Your source save was not modified.\n\nbad header\n\nDestination: x\n\n"
        "See kest-import.log in:\ny");
    // True stands for the check-only run, whose text must not claim that anything was imported;
    // false gives the import wording.
    EXPECT_EQ(launcher_import_success_text(true, "D:\\g\\kest-retail.sav"),
        "Retail save verified. No replacement was needed.\n\nActive save: D:\\g\\kest-retail.sav");
    EXPECT_EQ(
        launcher_import_success_text(false, "x"), "Retail progress and maps imported successfully.\n\nActive save: x");
}

} // namespace
} // namespace launcher_import_test
