/*
 * Works out where an imported save goes and composes the question, command line and result texts
 * around it. The functions keep no state and open no file: the variable's value, what exists at
 * the destination and the exit status come in as arguments. A non-zero retail flag selects the
 * retail wording and names, and an empty path or command line means refusal.
 */
#include "launcher/launcher_import.h"

#include "launcher/launcher_game.h"

namespace {

constexpr size_t kImportCommandLimit = 552;

bool import_slash(char c)
{
    return c == '/' || c == '\\';
}

// Takes ASCII letters only; the size test comes first so that both indexes are in range.
bool import_drive_letter(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

} // namespace

const char* launcher_import_variable(int32_t retail)
{
    return retail != 0 ? "KEST_RETAIL_SAVE" : "KEST_NATIVE_IMPORT";
}

const char* launcher_import_default_name(int32_t retail)
{
    return retail != 0 ? "kest-retail.sav" : "kest-imported.save";
}

// Sorts the path by its form. With working "C:\Kest", "a.sav" becomes "C:\Kest\a.sav",
// "\saves\a.sav" becomes "C:\saves\a.sav", and "D:\a.sav" stays as it is.
std::string launcher_import_destination(
    const std::optional<std::string>& value, int32_t retail, const std::string& working)
{
    if (working.empty())
        return "";
    // An empty value falls back to the default name, so path[0] below has a character to read.
    const std::string path = value.has_value() && !value->empty() ? *value : launcher_import_default_name(retail);
    if (launcher_utf16_length(path) >= kLauncherPathLimit)
        return "";
    // Must come before the single slash test, which would put a drive in front of a network path.
    if (path.size() >= 2 && import_slash(path[0]) && import_slash(path[1]))
        return path;
    // "D:a.sav" is refused because it depends on the current folder of drive D.
    if (import_drive_letter(path))
        return path.size() >= 3 && import_slash(path[2]) ? path : "";
    if (import_slash(path[0]))
        return import_drive_letter(working) ? working.substr(0, 2) + path : "";
    return launcher_join(working, path);
}

// Cancel is the default only where an existing file would be replaced. The questions are string
// literals, so the result owns nothing.
ImportQuestion launcher_import_question(ImportDestination state, int32_t retail)
{
    switch (state) {
    case ImportDestination::Other:
        return { retail != 0 ? "A retail save exists at the destination. Replace it with the selected save?"
                             : "A previous native import exists at the destination. Replace that import? Native "
                               "progress and drafts are kept.",
            true };
    case ImportDestination::Chosen:
        return { "Use this retail save directly? It is already at the active retail save path and will only be "
                 "validated, not replaced.",
            false };
    case ImportDestination::Absent:
    default:
        return { retail != 0 ? "Import this as your new retail save? No retail save exists at the destination."
                             : "Import this retail save into native format? No previous native import exists at the "
                               "destination.",
            false };
    }
}

std::string launcher_import_confirm_text(const ImportQuestion& question, const std::string& source,
    const std::string& destination, int32_t edited_retail, int32_t committed_retail)
{
    // Compares the flags as yes or no, so two different non-zero values count as the same format.
    const bool same = (edited_retail != 0) == (committed_retail != 0);
    return std::string(question.question) + "\n\nSource: " + source + "\nDestination: " + destination
        + "\n\nSave format: " + (edited_retail != 0 ? "Retail QV" : "Native") + ". "
        + (same ? "The active format will remain unchanged."
                : "This format will become active if the import succeeds.");
}

std::string launcher_import_command_line(const std::string& executable, bool validate, const std::string& staged)
{
    const std::string line
        = "\"" + executable + "\" " + (validate ? "--check-retail-save" : "--import-save") + " \"" + staged + "\"";
    // Quotes, blanks and switch take 19 characters for an import and 25 for a check, leaving 533
    // or 527 for both names. A longer line is dropped whole, not cut.
    return launcher_utf16_length(line) <= kImportCommandLimit ? line : "";
}

std::string launcher_import_failure_text(
    uint32_t status, const std::string& diagnostic, const std::string& destination, const std::string& working)
{
    return "Import failed (exit " + std::to_string(status) + "). Your source save was not modified.\n\n"
        + (diagnostic.empty() ? std::string("The game returned no diagnostic text.") : diagnostic)
        + "\n\nDestination: " + destination + "\n\nSee kest-import.log in:\n" + working;
}

std::string launcher_import_success_text(bool validated, const std::string& destination)
{
    return std::string(validated ? "Retail save verified. No replacement was needed."
                                 : "Retail progress and maps imported successfully.")
        + "\n\nActive save: " + destination;
}
