// The retail save import of the Options page: where the game will keep the save in the chosen format, the
// question and its confirmation text, the game's command line and the texts of each result. The launcher never
// reads or writes save data itself: the game imports (or validates) a copy staged in its folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The variable that names the destination, and the default file name, of a save format (1 retail, 0 native).
const char* launcher_import_variable(int32_t retail);
const char* launcher_import_default_name(int32_t retail);

// The destination before it is made a full path: the variable's value (nullopt or empty: unset) placed by its form,
// relative to `working`. Empty when refused: a value of 260 characters or more, a drive letter and colon without a
// slash after them, a path from the drive's root when `working` has no drive letter, or an empty `working`.
std::string launcher_import_destination(
    const std::optional<std::string>& value, int32_t retail, const std::string& working);

enum class ImportDestination : int32_t { Absent, Other, Chosen };

// The confirmation: its question and whether Cancel is the default button. The chosen file as a native
// destination has no question (it is refused before).
struct ImportQuestion {
    const char* question;
    bool default_cancel;
};
ImportQuestion launcher_import_question(ImportDestination state, int32_t retail);
// The whole confirmation text: the question, both paths, the format and whether it becomes the active one.
std::string launcher_import_confirm_text(const ImportQuestion& question, const std::string& source,
    const std::string& destination, int32_t edited_retail, int32_t committed_retail);

// The game's command line: the program in double quotes, "--import-save" (or "--check-retail-save" to validate the
// active retail save in place) and the staged file's name in double quotes; empty when longer than 552 characters.
std::string launcher_import_command_line(const std::string& executable, bool validate, const std::string& staged);

// The report of a failed run: the exit status, the game's diagnostic text (empty: a fixed note), the destination
// and the folder of kest-import.log.
std::string launcher_import_failure_text(
    uint32_t status, const std::string& diagnostic, const std::string& destination, const std::string& working);
// The report of a successful run.
std::string launcher_import_success_text(bool validated, const std::string& destination);

// The import's log, the prefix of its staged copy and how much of the log a failure shows.
inline constexpr const char* kLauncherImportLog = "kest-import.log";
inline constexpr const char* kLauncherImportPrefix = "kst";
inline constexpr size_t kLauncherImportLogBytes = 639;

// The fixed messages of the import (caption "Import retail save" unless said).
inline constexpr const char* kImportCaption = "Import retail save";
inline constexpr const char* kImportMsgNoGame
    = "Keep kest_battle_live.exe beside the launcher before importing a retail save.";
inline constexpr const char* kImportMsgUnresolved = "Could not resolve the save destination. Check the game folder and "
                                                    "any KEST save-path environment overrides.";
inline constexpr const char* kImportMsgNoAccess
    = "Cannot access the save destination. Check that its parent folder exists, is writable and that the "
      "destination is not a directory.";
inline constexpr const char* kImportMsgNativeSelf
    = "Choose the original retail .sav or .qvv, not the converted native destination.";
inline constexpr const char* kImportMsgChanged
    = "The destination changed during confirmation. Select Import retail save again to review it.";
inline constexpr const char* kImportMsgStageFailed = "Could not stage the save in the game folder.";
inline constexpr const char* kImportMsgFormatUnsaved
    = "The save is ready, but the selected format could not be saved. Use Save changes or select the format again "
      "before playing.";
