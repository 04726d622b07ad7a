#include "game/saves/save_files.h"

#include "game/saves/retail_image.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

// An injected failure: the step and which of its calls fails.
struct SaveFault {
    SaveFileStep step;
    uint32_t occurrence;
};
// A file to keep aside before anything replaces or removes it: its name, what is appended to the name it is kept
// under (".damaged"), and what the line that says so tells of it.
struct SaveAside {
    std::string name;
    const char* suffix;
    std::string why;
};
constexpr uint32_t kSaveFaultSlots = 8;
constexpr uint32_t kSaveFileSteps = 9;
struct SaveFilesState {
    // The injected failures (step None = unused).
    SaveFault save_faults[kSaveFaultSlots] {};
    // Calls of each step since the faults were last cleared.
    uint32_t save_fault_calls[kSaveFileSteps] {};
    // Renames onto an existing file fail (a test's file system whose rename does not replace).
    bool save_renames_keep_target = false;
    // The change on disk after which a test stops the writer as a kill would (0: never), the changes made so far,
    // and whether the stop was reached.
    uint32_t save_stop_after = 0;
    uint32_t save_changes = 0;
    bool save_stopped = false;
    // The retail save text.
    char save_retail_message[kRetailMessageSize] = "";
    // The names that were there but could not be read in this run, in the order they were met; none of them is
    // replaced or removed until the program starts again.
    std::vector<std::string> save_kept;
    // The files to keep aside before they are replaced or removed, not kept aside yet (those read and refused as
    // damaged in this run, and the ".bak" files beside them).
    std::vector<SaveAside> save_aside;
    // The files kept aside in this run, and the names they took.
    std::vector<std::pair<std::string, std::string>> save_moved_aside;
};
SaveFilesState save_files_state;

// True when this call of `step` is the one that a test made fail (errno then says why: a full disk for a write,
// an I/O error otherwise).
bool save_step_fails(SaveFileStep step)
{
    const uint32_t call = ++save_files_state.save_fault_calls[static_cast<uint32_t>(step)];
    for (const SaveFault& fault : save_files_state.save_faults)
        if (fault.step == step && fault.occurrence == call) {
            errno = step == SaveFileStep::Write ? ENOSPC : EIO;
            return true;
        }
    return false;
}

void save_faults_clear()
{
    for (SaveFault& fault : save_files_state.save_faults)
        fault = { SaveFileStep::None, 0 };
    for (uint32_t& calls : save_files_state.save_fault_calls)
        calls = 0;
}

// Counts one change on disk; the stop a test asked for is reached with it.
void save_changed()
{
    if (++save_files_state.save_changes == save_files_state.save_stop_after)
        save_files_state.save_stopped = true;
}

bool save_rename(const std::string& from, const std::string& to)
{
    if (save_files_state.save_stopped || save_step_fails(SaveFileStep::Rename))
        return false;
    if (save_files_state.save_renames_keep_target && platform::file_exists(to)) {
        errno = EEXIST;
        return false;
    }
    if (!platform::rename_file(from, to))
        return false;
    save_changed();
    return true;
}

bool save_remove(const std::string& path)
{
    if (save_files_state.save_stopped || save_step_fails(SaveFileStep::Remove))
        return false;
    if (!platform::remove_file(path))
        return false;
    save_changed();
    return true;
}

// Moves a file to a name that nothing has, as a step of a replacement: an injected fault or a stop makes it fail.
bool save_rename_new(const std::string& from, const std::string& to)
{
    if (save_files_state.save_stopped || save_step_fails(SaveFileStep::Rename))
        return false;
    if (!platform::rename_new(from, to))
        return false;
    save_changed();
    return true;
}

// The most names tried beside a file kept aside (".damaged", ".damaged-2" ...) before its replacement is refused.
constexpr uint32_t kSaveAsideNames = 99;

// What a damaged file's kept-aside name ends in, and that of the ".bak" file beside a damaged file when it is not
// damaged itself (it may hold the last good bytes).
constexpr const char* kSaveDamagedSuffix = ".damaged";
constexpr const char* kSaveLastGoodSuffix = ".kept";

// Notes a file to keep aside before it is replaced or removed (the first note of a name holds).
void save_note_aside(const std::string& name, const char* suffix, const std::string& why)
{
    auto& aside = save_files_state.save_aside;
    if (std::none_of(aside.begin(), aside.end(), [&name](const SaveAside& known) { return known.name == name; }))
        aside.push_back({ name, suffix, why });
}

// The `n`-th name tried for a file kept aside: its name and the suffix, then "-2", "-3" ... once that is taken.
std::string save_aside_name(const std::string& name, const char* suffix, uint32_t n)
{
    return name + suffix + (n == 1 ? std::string() : "-" + std::to_string(n));
}

// A file that could not be kept aside: its name, the name it was to take and why not (errno).
struct SaveAsideFailure {
    std::string name;
    std::string aside;
    int error = 0;
};

// Keeps the file `name` aside before it is replaced or removed (`removing`), when it was noted so, and says so; true
// when it was kept aside or is not noted (any more). `failed` says which move failed and why. The one routine for
// every name: a save's own, its ".bak" file, damaged or the last good copy.
bool save_keep_aside(const std::string& name, bool removing, SaveAsideFailure* failed)
{
    auto& noted = save_files_state.save_aside;
    const auto entry
        = std::find_if(noted.begin(), noted.end(), [&name](const SaveAside& known) { return known.name == name; });
    if (entry == noted.end())
        return true;
    if (!platform::file_exists(name)) {
        noted.erase(entry); // gone meanwhile: nothing of it to keep
        return true;
    }
    for (uint32_t n = 1; n <= kSaveAsideNames; ++n) {
        const std::string aside = save_aside_name(name, entry->suffix, n);
        if (platform::path_exists(aside) || platform::path_is_link(aside))
            continue;
        errno = 0;
        if (!save_rename_new(name, aside)) {
            if (errno == EEXIST && !save_files_state.save_stopped)
                continue; // taken between the look and the move: the next name
            *failed = { name, aside, errno };
            return false;
        }
        // Fixed: the line was said before the move, so a move that failed (an input error) was said to be done,
        // and the failed save that followed named no file. "Kept" is said of a file once it is kept: the move and
        // its line are one step (a writer stopped as by a kill stops after both). A kill between the two would
        // leave the file unsaid under a name that says what it is; a refused retail start names each whole ".bak"
        // copy kept so beside its save (".bak.kept", ".bak.kept-2" ...), not a ".tmp.kept" file.
        port_report_line(1, "Kept %s as %s before %s it: %s.", name.c_str(), aside.c_str(),
            removing ? "removing" : "saving over", entry->why.c_str());
        save_files_state.save_moved_aside.push_back({ name, aside });
        noted.erase(entry);
        return true;
    }
    *failed = { name, save_aside_name(name, entry->suffix, kSaveAsideNames), EEXIST };
    return false;
}

// True when a folder (not a link to one) is at `name`.
bool save_folder_at(const std::string& name)
{
    return platform::dir_exists(name) && !platform::path_is_link(name);
}

// Clears a save's ".bak" name of what an earlier save left there, as the replacement does once it is stale: a file,
// or a link itself (never what it leads to), is removed; so is a FIFO or a device, which holds no save. A folder is
// left where it is. True when the old file may be moved there: nothing is left, or a file (not a link) that the move
// replaces; else `error` says why not.
bool save_clear_backup(const std::string& backup, int* error)
{
    if (save_folder_at(backup)) {
        *error = EISDIR;
        return false;
    }
    errno = 0;
    if (!platform::path_exists(backup) || save_remove(backup)
        || (platform::file_exists(backup) && !platform::path_is_link(backup)))
        return true;
    *error = errno != 0 ? errno : EIO;
    return false;
}

// Writes a new file through `fill`, flushed to the disk and closed; on any failure the file is removed and
// `error` holds errno of the step that failed. `created` tells whether the file could be created.
bool save_write_new(const std::string& path, const SaveFileFill& fill, bool* created, int* error)
{
    errno = 0;
    std::FILE* file = save_files_state.save_stopped || save_step_fails(SaveFileStep::Create)
        ? nullptr
        : platform::create_fresh_file(path);
    *created = file != nullptr;
    *error = errno;
    if (file == nullptr)
        return false;
    bool ok = !save_step_fails(SaveFileStep::Write) && fill(file);
    ok = ok && !save_step_fails(SaveFileStep::Flush) && platform::flush_file_to_disk(file);
    *error = errno;
    const bool closed = std::fclose(file) == 0;
    if (ok && (save_step_fails(SaveFileStep::Close) || !closed)) {
        ok = false;
        *error = errno;
    }
    if (!ok) {
        save_remove(path);
        return false;
    }
    save_changed();
    return true;
}

// Says that the save (or the removal) of `path` failed because a file could not be kept aside: which file, where it
// was to go and why. It is left where it was. The whole line is said, however long the names.
// Fixed: the line said "cannot keep the damaged file aside" whichever move failed, that of a whole ".bak" file
// included, and named none; it names the file that is still where it was.
void save_report_aside_failure(const char* what, const char* path, const SaveAsideFailure& failed)
{
    port_report_whole("Could not %s %s: cannot keep %s aside as %s (%s).", what, path, failed.name.c_str(),
        failed.aside.c_str(), std::strerror(failed.error != 0 ? failed.error : EIO));
}

// What a failed replacement tells the user, after the file's name.
const char* save_failure_text(SaveReplaceFailure failure)
{
    switch (failure) {
    case SaveReplaceFailure::Create: return "cannot create the .tmp file";
    case SaveReplaceFailure::Write: return "cannot write the .tmp file";
    case SaveReplaceFailure::Backup: return "cannot move the old file to .bak";
    default: return "cannot rename the .tmp file onto it";
    }
}

// The one replacement of a save file (see the header). `backup_first`: an existing file is moved to ".bak" before
// the ".tmp" file is renamed (the suspend's order); otherwise the ".tmp" file is renamed straight onto the name and
// only when that fails is the old file moved aside. A failure is reported once, naming the file and the reason.
SaveReplaceFailure save_replace(const char* path, const SaveFileFill& fill, bool backup_first, bool* created)
{
    *created = false;
    SaveReplaceFailure failure = SaveReplaceFailure::None;
    int error = 0;
    bool temporary_taken = false; // a folder (or what could not be removed) is at the ".tmp" name
    SaveAsideFailure aside_failed; // the file that could not be kept aside
    if (path == nullptr || path[0] == '\0' || std::strlen(path) + 4 >= kSaveNameLimit) {
        failure = SaveReplaceFailure::Name;
    } else if (save_file_kept(path)) {
        // Fixed: a save that could not be read was taken for a missing one and saved over with what the game held
        // instead (defaults). Its reader has said why it is kept; the write fails without touching the disk.
        failure = SaveReplaceFailure::Kept;
    } else if (platform::path_exists(path) && !platform::file_exists(path)) {
        // Fixed: a FIFO, a device or a link that leads nowhere under a save's name was replaced by the save (a folder
        // failed only at the last rename). What is there is not a save and is left alone.
        failure = SaveReplaceFailure::Kept;
        // The line says what the player can do: the next save after it is moved away goes through. The whole line
        // is said, however long the name.
        port_report_whole(
            "Could not save %s: something other than a regular file has its name; it is left as it is. Move it away "
            "to save there.",
            path);
    } else {
        const std::string target = path;
        const std::string temporary = target + ".tmp";
        const std::string backup = target + ".bak";
        // A ".bak" file beside a file of the name is removed once the new file is in place; one in place of a
        // missing name stands for the file, and the new file takes its place.
        const bool backup_removed = platform::path_exists(target);
        if (!save_keep_aside(temporary, false, &aside_failed)) {
            // Fixed: a file noted to keep at the ".tmp" name (the user's save, imported from there) was cleared by
            // the new file made there, so a write that then failed or was stopped lost it. It goes aside first.
            failure = SaveReplaceFailure::Aside;
        } else if (!save_write_new(temporary, fill, created, &error)) {
            failure = *created ? SaveReplaceFailure::Write : SaveReplaceFailure::Create;
            // Fixed: a folder at the ".tmp" name stopped every save of the name, at every run, and the line gave
            // only the system's reason. It is left where it is (it may hold the player's own files), and the line
            // says what to do, as for what is under the name itself.
            temporary_taken = failure == SaveReplaceFailure::Create && !save_files_state.save_stopped
                && platform::other_than_file_exists(temporary) && !platform::path_is_link(temporary);
        } else if (!save_keep_aside(backup, backup_removed, &aside_failed)
            || !save_keep_aside(target, false, &aside_failed)) {
            // Fixed: a save that its reader refused as damaged (and took for none) was replaced by the next save,
            // so a byte gone wrong lost all of it. It is kept aside first, once, and said; so is the ".bak" file
            // beside it, which may hold the last good bytes.
            // Fixed: the ".bak" file goes aside before the damaged file. Kept aside after it, a stop between the two
            // left the ".bak" in place of the missing name: the next run read it as the file, and its save replaced
            // it and removed it unnamed.
            failure = SaveReplaceFailure::Aside;
            save_remove(temporary);
        } else if (!backup_first && save_rename(temporary, target)) {
            failure = SaveReplaceFailure::None;
        } else {
            error = errno;
            bool moved = false;
            bool renamed = false;
            if (!backup_first && !platform::file_exists(target)) {
                // The rename onto a name that nothing has failed: there is no old file to move aside.
                failure = SaveReplaceFailure::Finish;
            } else if (platform::file_exists(target)) {
                // Fixed: a ".bak" beside a file of the name is stale (only complete files ever get the name); it is
                // removed first, so that where a rename cannot replace its target (Windows while another program
                // holds the file) the old file can still be moved aside. A leftover ".bak" blocked every later
                // save there.
                // Fixed: whatever could not be removed was moved onto, a FIFO or a device included. The old file
                // goes to ".bak" only when a stale file or nothing is there; a folder (never removed) or anything
                // else still there fails the save with the old file under its name.
                if (!save_clear_backup(backup, &error)) {
                    // Fixed: the suspend's order moves the old file aside first, so a folder at ".bak" (or what could
                    // not be removed there) failed every later suspend of its kind. Where the old file cannot go to
                    // ".bak", the new file is renamed straight onto the name, which replaces the old one in a single
                    // step where the system can; where it cannot, the old file stays under its name.
                    failure = SaveReplaceFailure::Backup;
                    if (backup_first) {
                        errno = 0;
                        renamed = save_rename(temporary, target);
                        // Fixed: a straight rename that failed for a reason of its own (an input error) was reported
                        // as the entry at ".bak" ("Is a directory"). Where the system could have replaced the old
                        // file, the rename's own error stopped the save; only where it cannot replace (the old file
                        // had to go to ".bak") does the entry there.
                        if (renamed)
                            failure = SaveReplaceFailure::None;
                        else if (errno != EEXIST && !save_files_state.save_stopped) {
                            failure = SaveReplaceFailure::Finish;
                            error = errno;
                        }
                    }
                } else {
                    moved = save_rename(target, backup);
                    if (!moved) {
                        error = errno;
                        failure = SaveReplaceFailure::Backup;
                    }
                }
            }
            if (failure == SaveReplaceFailure::None && !renamed && !save_rename(temporary, target)) {
                error = errno;
                failure = SaveReplaceFailure::Finish;
                if (moved)
                    save_rename(backup, target);
            }
            if (failure != SaveReplaceFailure::None)
                save_remove(temporary);
        }
        // Fixed: any ".bak" goes once the new file is in place, also one that a kill between the two renames of an
        // earlier save left beside a missing name (it stayed for good, and a later reader could take it). A folder
        // there stays.
        int ignored = 0;
        if (failure == SaveReplaceFailure::None)
            (void)save_clear_backup(backup, &ignored);
    }
    // Fixed: a save that could not be written (a full disk, an I/O error) said nothing; the reason now goes to
    // standard error and the diagnostic log, once per failed save. A writer stopped as by a kill says nothing.
    if (failure == SaveReplaceFailure::Name) // the reason first: a line is cut after 255 characters
        port_report_line(1, "Could not save a file whose name is empty or too long: %s", path != nullptr ? path : "");
    else if (temporary_taken)
        port_report_whole("Could not save %s: %s has the name %s.tmp, where the new file is written first; it is left "
                          "as it is. Move it away to save there.",
            path, save_folder_at(std::string(path) + ".tmp") ? "a folder" : "something other than a regular file",
            path);
    else if (failure == SaveReplaceFailure::Aside && !save_files_state.save_stopped)
        save_report_aside_failure("save", path, aside_failed);
    else if (failure != SaveReplaceFailure::None && failure != SaveReplaceFailure::Kept
        && !save_files_state.save_stopped)
        port_report_line(1, "Could not save %s: %s (%s).", path != nullptr ? path : "", save_failure_text(failure),
            std::strerror(error != 0 ? error : EIO));
    return failure;
}

// True when `path` is a file that was neither kept as unreadable nor refused as damaged: every reader reads the name
// before its ".bak" file, so a ".bak" file beside it is the older copy that a stop between a save's steps left.
bool save_beside_whole(const std::string& path)
{
    const std::vector<SaveAside>& noted = save_files_state.save_aside;
    return platform::file_exists(path) && !save_file_kept(path)
        && std::none_of(noted.begin(), noted.end(), [&path](const SaveAside& known) { return known.name == path; });
}

// Keeps a name that was there but could not be read, `save` itself or its ".bak" file, and says so the first time:
// what is kept, that `save` is not saved in this run, and what the player can do about it.
void save_keep(const std::string& name, const std::string& reason, SaveRead read, const std::string& save)
{
    std::vector<std::string>& kept = save_files_state.save_kept;
    if (std::find(kept.begin(), kept.end(), name) != kept.end())
        return;
    kept.push_back(name);
    // Fixed: the line said the file was kept "until the game starts again", which is not so while it stays as it
    // is (each start reads it again and keeps it again), and a kept ".bak" file stopped the save of its name
    // unsaid. The line names the save that is not saved and says what ends it. The whole line is said, however long
    // the names.
    const char* remedy = read == SaveRead::NotAFile ? "move it away" : "make it readable or move it away";
    if (name == save)
        port_report_whole("Could not read %s (%s); it is kept as it is and not saved over in this run. To save it "
                          "again, %s, then start the game again.",
            name.c_str(), reason.c_str(), remedy);
    else
        port_report_whole("Could not read %s (%s), which may hold the last copy of %s; it is kept as it is and %s is "
                          "not saved in this run. To save it again, %s, then start the game again.",
            name.c_str(), reason.c_str(), save.c_str(), save.c_str(), remedy);
}

} // namespace

bool remove_save_file(const std::string& path)
{
    SaveAsideFailure failed;
    if (!save_keep_aside(path, true, &failed)) {
        if (!save_files_state.save_stopped)
            save_report_aside_failure("remove", path.c_str(), failed);
        return false;
    }
    return !platform::path_exists(path) || save_remove(path);
}

void save_file_damaged(const std::string& name, const std::string& reason)
{
    save_note_aside(name, kSaveDamagedSuffix, "it is damaged (" + reason + ")");
}

namespace {

// save_backup_beside_damaged, beside a save that `state` describes ("damaged", or "blank" for one that holds nothing).
void save_look_beside(const std::string& path, size_t limit, const SaveDamage& damage, const char* state)
{
    // Fixed: the ".bak" file beside a damaged save was never read, and the replacement that kept the damaged file
    // aside removed it unnamed, though it may be the last good copy (the one before the last replacement, which a
    // kill left). It is kept aside as well: as damaged when it is, else as the last good copy. It is read as every
    // ".bak" file is (read_own_backup): one that cannot be read is kept, and the save is not replaced; a folder, a
    // FIFO or a device there holds no save and is left to the replacement, as a ".bak" beside a whole save is; so is
    // a ".bak" file that holds nothing.
    const std::string backup = path + ".bak";
    std::vector<uint8_t> bytes;
    if (read_own_backup(path, limit + 1, &bytes) != SaveRead::Read)
        return;
    const std::string reason = damage(bytes.data(), bytes.size());
    if (reason == kSaveHoldsNothing)
        return;
    if (!reason.empty())
        save_file_damaged(backup, reason);
    else
        save_note_aside(backup, kSaveLastGoodSuffix,
            "it may hold the last good copy of " + path + ", which is " + std::string(state));
}

} // namespace

void save_backup_beside_damaged(const std::string& path, size_t limit, const SaveDamage& damage)
{
    save_look_beside(path, limit, damage, "damaged");
}

SaveCheck read_checked_save(const std::string& path, size_t limit, const SaveDamage& damage,
    std::vector<uint8_t>* bytes, std::string* name_read, std::string* refusal)
{
    std::string name;
    if (!read_save_file(path, limit, bytes, &name))
        return SaveCheck::Unread;
    if (name_read != nullptr)
        *name_read = name;
    const std::string reason = save_check_read(path, name, limit, damage, *bytes);
    if (refusal != nullptr)
        *refusal = reason;
    return reason.empty() ? SaveCheck::Accepted : SaveCheck::Refused;
}

std::string save_check_read(const std::string& path, const std::string& name, size_t limit, const SaveDamage& damage,
    const std::vector<uint8_t>& bytes)
{
    std::string reason = damage(bytes.data(), bytes.size());
    if (reason.empty())
        return reason;
    // Fixed: a blank save memory (as a new emulator file holds) was kept aside as damaged, though it holds nothing
    // to keep; it is replaced unsaid. A ".bak" file beside it is looked at as beside a damaged save.
    const bool blank = reason == kSaveHoldsNothing;
    if (!blank)
        save_file_damaged(name, reason);
    if (name == path)
        save_look_beside(path, limit, damage, blank ? "blank" : "damaged");
    return reason;
}

void save_file_keep_aside(const std::string& name, const std::string& why)
{
    save_note_aside(name, kSaveLastGoodSuffix, why);
}

std::string save_kept_aside_as(const std::string& name)
{
    const auto& moved = save_files_state.save_moved_aside;
    const auto found = std::find_if(moved.rbegin(), moved.rend(),
        [&name](const std::pair<std::string, std::string>& m) { return m.first == name; });
    return found != moved.rend() ? found->second : std::string();
}

std::vector<std::string> save_last_good_copies(const std::string& path)
{
    std::vector<std::string> names;
    for (uint32_t n = 1; n <= kSaveAsideNames; ++n) {
        std::string name = save_aside_name(path + ".bak", kSaveLastGoodSuffix, n);
        if (platform::file_exists(name))
            names.push_back(std::move(name));
    }
    return names;
}

std::string save_size_reason(size_t found, size_t expected)
{
    if (found > expected)
        return "longer than " + std::to_string(expected) + (expected == 1 ? " byte" : " bytes");
    return std::to_string(found) + " bytes where " + std::to_string(expected) + " are expected";
}

SaveMode port_save_mode()
{
    const std::optional<std::string> format = platform::env_get("KEST_SAVE_FORMAT");
    if (format && *format == "retail")
        return SaveMode::Retail;
    if (format && *format == "native")
        return SaveMode::Native;
    return SaveMode::Default;
}

int port_retail_save_enabled()
{
    return port_save_mode() == SaveMode::Retail ? 1 : 0;
}

std::string port_save_path(const char* variable, const char* fallback)
{
    const std::optional<std::string> value = platform::env_get(variable);
    return value && !value->empty() ? *value : std::string(fallback);
}

int write_campaign_file(const char* path, const uint8_t* data, size_t length)
{
    return write_save_file(path, data, length, nullptr);
}

int write_save_file(const char* path, const uint8_t* data, size_t length, bool* created)
{
    if (created != nullptr)
        *created = false;
    if (data == nullptr && length > 0)
        return 0;
    return replace_save_file(
        path, [data, length](std::FILE* file) { return length == 0 || std::fwrite(data, 1, length, file) == length; },
        created);
}

int replace_save_file(const char* path, const SaveFileFill& fill, bool* created)
{
    bool made = false;
    const SaveReplaceFailure failure = save_replace(path, fill, false, &made);
    if (created != nullptr)
        *created = made;
    return failure == SaveReplaceFailure::None ? 1 : 0;
}

int replace_save_file_backup_first(const char* path, const uint8_t* data, size_t length, SaveReplaceFailure* failure)
{
    bool made = false;
    *failure = save_replace(
        path, [data, length](std::FILE* file) { return std::fwrite(data, 1, length, file) == length; }, true, &made);
    return *failure == SaveReplaceFailure::None ? 1 : 0;
}

SaveRead save_read_bytes(const std::string& name, size_t count, std::vector<uint8_t>* bytes, std::string* reason)
{
    bytes->clear();
    std::string why;
    SaveRead result = SaveRead::Read;
    // Fixed: a FIFO or a device under a save's name blocked the reader for good; only a regular file is read, and
    // the open never waits.
    constexpr uint64_t kAnyLength = std::numeric_limits<uint64_t>::max();
    const platform::InputFile input = platform::open_input_file(name, kAnyLength);
    if (input.status == platform::InputOpen::Missing && !platform::path_is_link(name)) {
        result = SaveRead::Missing;
        why = platform::input_open_reason(input, kAnyLength);
    } else if (input.status == platform::InputOpen::Missing) {
        result = SaveRead::Unreadable;
        why = "a link that leads nowhere";
    } else if (input.status != platform::InputOpen::Opened) {
        result = input.status == platform::InputOpen::NotRegular ? SaveRead::NotAFile : SaveRead::Unreadable;
        why = platform::input_open_reason(input, kAnyLength);
    } else if (save_step_fails(SaveFileStep::Open)) {
        std::fclose(input.file);
        result = SaveRead::Unreadable;
        why = std::strerror(EIO);
    } else {
        bytes->resize(count);
        errno = 0;
        const size_t length = std::fread(bytes->data(), 1, bytes->size(), input.file);
        const int error = errno;
        const bool injected = save_step_fails(SaveFileStep::Read);
        const bool failed = injected || std::ferror(input.file) != 0;
        std::fclose(input.file);
        bytes->resize(length);
        if (failed) {
            bytes->clear();
            result = SaveRead::Unreadable;
            why = std::strerror(!injected && error != 0 ? error : EIO);
        }
    }
    if (reason != nullptr)
        *reason = why;
    return result;
}

SaveRead read_own_save(const std::string& name, size_t count, std::vector<uint8_t>* bytes)
{
    std::string reason;
    const SaveRead result = save_read_bytes(name, count, bytes, &reason);
    if (result == SaveRead::NotAFile || result == SaveRead::Unreadable)
        save_keep(name, reason, result, name);
    return result;
}

SaveRead read_own_backup(const std::string& path, size_t count, std::vector<uint8_t>* bytes)
{
    // Fixed: a folder, a FIFO or a device at the ".bak" name of a missing save was kept as a file that cannot be
    // read, which refused every save of the name, at every start, though it holds no save bytes. It counts as no
    // save and is never opened; the save is written under its name, and a folder stays where it is.
    bytes->clear();
    const std::string backup = path + ".bak";
    if (!save_backup_present(path))
        return SaveRead::Missing;
    std::string reason;
    SaveRead result = save_read_bytes(backup, count, bytes, &reason);
    if (result == SaveRead::NotAFile) // put there since the look above
        result = SaveRead::Missing;
    // Fixed: a ".bak" file that cannot be read beside a whole save (which a query looks at beside it) was kept as
    // the last copy of that save, which refused every save of it, and the line said so untruly. Beside a file that
    // was read and not refused it is the older copy, which the next save removes.
    if (result == SaveRead::Unreadable && !save_beside_whole(path))
        save_keep(backup, reason, result, path);
    return result;
}

SaveRead read_own_save_or_backup(
    const std::string& path, size_t count, std::vector<uint8_t>* bytes, std::string* name_read)
{
    SaveRead result = read_own_save(path, count, bytes);
    const bool backup = result == SaveRead::Missing;
    if (backup)
        result = read_own_backup(path, count, bytes);
    if (name_read != nullptr)
        *name_read = backup && result == SaveRead::Read ? path + ".bak" : path;
    return result;
}

bool read_save_file_only(const std::string& path, size_t limit, std::vector<uint8_t>* bytes)
{
    return read_own_save(path, limit + 1, bytes) == SaveRead::Read;
}

bool read_backup_file_only(const std::string& path, size_t limit, std::vector<uint8_t>* bytes)
{
    return read_own_backup(path, limit + 1, bytes) == SaveRead::Read;
}

bool read_save_file(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* name_read)
{
    const bool own = read_save_file_only(path, limit, bytes);
    if (!own && !read_backup_file_only(path, limit, bytes))
        return false;
    if (name_read != nullptr)
        *name_read = own ? path : path + ".bak";
    return true;
}

bool save_backup_present(const std::string& path)
{
    // A link that leads nowhere is there: it may stand for a save on a drive that is not there now, so it is read,
    // and kept as one that cannot be read, as it is under the save's own name.
    const std::string backup = path + ".bak";
    return platform::path_exists(backup) && !platform::other_than_file_exists(backup);
}

bool save_file_present(const std::string& path)
{
    // Fixed: only regular files counted, so a save under a FIFO, a folder or a link that leads nowhere was taken for
    // none and a fresh one written in its place.
    // Fixed: a folder, a FIFO or a device at the ".bak" name counted as a save, so that a missing native import
    // file beside one was neither read nor made fresh (every game-wide save failed), and a missing suspend hid the
    // battle record of the native import file. The ".bak" name counts as its readers take it.
    return platform::path_exists(path) || save_backup_present(path);
}

bool save_file_kept(const std::string& path)
{
    const std::vector<std::string>& kept = save_files_state.save_kept;
    return std::find(kept.begin(), kept.end(), path) != kept.end()
        || std::find(kept.begin(), kept.end(), path + ".bak") != kept.end();
}

void port_save_file_fault(SaveFileStep step, uint32_t occurrence)
{
    if (step == SaveFileStep::None || occurrence == 0) {
        save_faults_clear();
        return;
    }
    for (SaveFault& fault : save_files_state.save_faults)
        if (fault.step == SaveFileStep::None) {
            fault = { step, occurrence };
            return;
        }
}

void port_save_file_renames_keep_target(bool keep)
{
    save_files_state.save_renames_keep_target = keep;
}

void port_save_file_stop_after(uint32_t change)
{
    save_files_state.save_stop_after = change;
    save_files_state.save_changes = 0;
    save_files_state.save_stopped = false;
}

bool port_save_file_stopped()
{
    return save_files_state.save_stopped;
}

char* port_retail_save_message_buffer()
{
    return save_files_state.save_retail_message;
}

const char* port_retail_save_message()
{
    return save_files_state.save_retail_message;
}

void port_save_files_reset()
{
    save_files_state = SaveFilesState {};
}
KEST_MODULE_RESET(Subsystem, port_save_files_reset)
