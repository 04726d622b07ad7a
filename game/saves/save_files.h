// Where the game's save files live, which save mode is in force, and the one routine by which a whole save file is
// replaced. The mode and the paths are read from the environment at every call, never cached.
//
// Replacing a file (write_campaign_file): the new bytes go to the name followed by ".tmp", are flushed to the disk
// and closed, then the ".tmp" file is renamed onto the name. Only when that rename fails (a file system whose rename
// does not replace) is the old file moved to ".bak" (an old ".bak" removed first) and the rename tried again; when
// that fails too the old file is moved back. Once the new file is in place any ".bak" is removed. After any failure
// the old file is under its name (or, if even the move back failed, under ".bak"), no ".tmp" file is left, and one
// line naming the file and the reason goes to standard error and the diagnostic log. Every reader of these files
// falls back to the ".bak" file when the name is missing, so there is no moment, a kill included, in which neither
// the old nor the new content can be found. The ".tmp" file is always made new, never opened through a link or over
// what an earlier write left there; a folder at the ".tmp" name is left where it is, and the save fails with a line
// that says to move it away.
//
// Only a file (or a link, read through as the name itself is) at the ".bak" name can hold a save's bytes. A folder, a
// FIFO or a device there (a link to one included) holds none: its readers count it as no save and never open it, the
// save is written under its name, and the replacement never moves the old file onto it nor removes a folder; a link
// there is removed itself, never followed.
//
// A save that is there but cannot be read (no permission, an input error, another program holding it, a folder, a
// FIFO or a device under its own name, a link that leads nowhere) is not taken for a missing one: its reader says so
// once, on standard error and in the log, goes on as without it, and the file is kept as it is: no replacement of
// it (or of the file whose ".bak" it is) goes through in this run. Each start reads it again, so it stays kept until
// it can be read or is moved away; the line says so.
//
// A save that was read but refused as damaged (a size or a marker that is not its format's, a checksum that does not
// hold, a line that does not parse) is treated as absent, as its reader's rules say; but before the first
// replacement or removal in this run that would put something else in its place, it is kept aside beside it, under
// its name followed by ".damaged" (".damaged-2", ".damaged-3" ... when that name is taken; an earlier one is never
// replaced), and one line says so on standard error and in the log, with the reason its reader gave. The ".bak" file
// beside a save that was refused as damaged may hold the last good bytes (a ".bak" beside a file of the name is the
// copy from before the last replacement, left by a kill): it is read too and, where the replacement would remove it,
// kept aside the same way first, under ".damaged" when its reader refuses it as well, else under ".kept". It goes
// aside before the damaged file, so that no stop between the two leaves it in place of a missing name, where the
// next run would take it for the file. Each move aside is said once it is done; one that fails fails the
// replacement, and its line names the file that could not be moved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The three save modes: KEST_SAVE_FORMAT exactly "retail", exactly "native", or anything else (the default).
enum class SaveMode : uint8_t { Default, Native, Retail };
SaveMode port_save_mode();
// 1 in retail mode, else 0.
int port_retail_save_enabled();

// The save files' variables and default names.
inline constexpr const char* kSaveVersusVariable = "KEST_SAVE";
inline constexpr const char* kSaveVersusDefault = "kest-versus.save";
inline constexpr const char* kSaveCampaignVariable = "KEST_CAMPAIGN_SAVE";
inline constexpr const char* kSaveCampaignDefault = "kest-campaign.save";
inline constexpr const char* kSaveRetailVariable = "KEST_RETAIL_SAVE";
inline constexpr const char* kSaveRetailDefault = "kest-retail.sav";
inline constexpr const char* kSaveImportVariable = "KEST_NATIVE_IMPORT";
inline constexpr const char* kSaveImportDefault = "kest-imported.save";
inline constexpr const char* kSaveCountersVariable = "KEST_PLAY_COUNTERS";
inline constexpr const char* kSaveCountersDefault = "kest-play-counters.save";
inline constexpr const char* kSaveVersusSkillsVariable = "KEST_VERSUS_SKILLS";
inline constexpr const char* kSaveVersusSkillsDefault = "kest-versus-skills.save";
inline constexpr const char* kSaveWallpaperVariable = "KEST_WALLPAPER_SAVE";
inline constexpr const char* kSaveWallpaperDefault = "kest-wallpaper.save";

// The value of a save variable, or the default name when it is unset or empty.
std::string port_save_path(const char* variable, const char* fallback);

// A path whose ".tmp" or ".bak" name would need this many characters or more is refused untouched.
inline constexpr size_t kSaveNameLimit = 1100;

// Replaces the file at `path` by exactly `length` bytes; 1 on success, 0 on failure (see above).
[[nodiscard]] int write_campaign_file(const char* path, const uint8_t* data, size_t length);
// The same steps with the content written by `fill` into the open ".tmp" file (true when all of it was written).
// `created` (when not null) tells whether the ".tmp" file could be created, so that a caller can tell a file that
// cannot be made at all from a write, flush, close or rename that failed after it.
using SaveFileFill = std::function<bool(std::FILE* file)>;
[[nodiscard]] int replace_save_file(const char* path, const SaveFileFill& fill, bool* created = nullptr);
// write_campaign_file with `created` as above.
[[nodiscard]] int write_save_file(const char* path, const uint8_t* data, size_t length, bool* created);

// The battle suspend's replacement, by the same routine in another order: the ".tmp" file is written, flushed and
// closed; an existing file is moved to ".bak" (an old ".bak" removed first); the ".tmp" file is renamed onto the
// name; any ".bak" is removed. When the last rename fails the ".bak" is moved back. No ".tmp" file survives a
// failure, which is reported as above. `failure` says which step failed.
// Backup: the old file could not be moved to ".bak", or something that is not moved onto is there (a folder, or
// anything else but a file that could not be removed) where a rename cannot replace the old file. Where it can, the
// ".tmp" file is renamed straight onto the name instead; when that rename fails, the failure is Finish.
// Kept: the file could not be read in this run, or something other than a regular file (a folder, a FIFO, a device,
// a link that leads nowhere) has its name; it is not replaced.
// Aside: a damaged file under the name, or a ".bak" file to keep aside with it (see above), could not be kept aside;
// the line names that file, which is left where it was.
enum class SaveReplaceFailure : uint8_t { None, Name, Create, Write, Backup, Finish, Kept, Aside };
[[nodiscard]] int replace_save_file_backup_first(
    const char* path, const uint8_t* data, size_t length, SaveReplaceFailure* failure);

// What a reader found under a name: a regular file that was read; nothing (no entry); something that is not a
// regular file; a file (or a link that leads nowhere) that could not be opened or read.
enum class SaveRead : uint8_t { Read, Missing, NotAFile, Unreadable };
// Reads at most `count` bytes from the start of the regular file `name` (links followed; a FIFO or a device is not
// waited on). On anything but Read, `bytes` is empty and `reason` (when not null) says why in a few words. Nothing
// is kept or reported: the readers of a user's file use it.
SaveRead save_read_bytes(const std::string& name, size_t count, std::vector<uint8_t>* bytes, std::string* reason);
// save_read_bytes for a file of the game's own: a file that is there but was not read (NotAFile, Unreadable) is
// kept from then on (see above), and said once.
SaveRead read_own_save(const std::string& name, size_t count, std::vector<uint8_t>* bytes);
// The one read of the ".bak" file of the save at `path`, for every reader that takes it in the save's place or looks
// at it beside the save: as read_own_save reads, except that a folder, a FIFO or a device there (see above) is
// Missing, never opened nor kept. One that cannot be read is kept, and stops the save of `path` in this run, unless
// `path` is a file that was read and neither kept nor refused as damaged: beside it the ".bak" file is the older copy.
SaveRead read_own_backup(const std::string& path, size_t count, std::vector<uint8_t>* bytes);
// Reads the save at `path` as read_own_save does or, when nothing has that name, its ".bak" file as read_own_backup
// does. `name_read` (when not null) is set to the name whose bytes were read (`path` when none were).
SaveRead read_own_save_or_backup(
    const std::string& path, size_t count, std::vector<uint8_t>* bytes, std::string* name_read = nullptr);
// Reads at most `limit` + 1 bytes of a save file into `bytes` (one more than any accepted file, so that a reader
// can tell that a file goes on), falling back to the ".bak" file when the name cannot be read. False when
// neither can be read. The name is read as read_own_save reads, the ".bak" file as read_own_backup does.
// `name_read` (when not null) is set to the name whose bytes were read.
bool read_save_file(
    const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* name_read = nullptr);
// The same without the fallback: the name alone, or the ".bak" file alone.
bool read_save_file_only(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);
bool read_backup_file_only(const std::string& path, size_t limit, std::vector<uint8_t>* bytes);
// True when something that may hold the bytes of the save at `path` is at its ".bak" name: a file, or a link that
// does not lead to a folder, a FIFO or a device (see above).
bool save_backup_present(const std::string& path);
// True when anything is under a save's name, or something that may hold its bytes under its ".bak" name (a reader
// then looks, and a writer does not take the save for a new one).
bool save_file_present(const std::string& path);
// True when the save at `path` or its ".bak" file was there but could not be read in this run: it is not replaced
// (nor removed) in this run.
bool save_file_kept(const std::string& path);

// Says that the save file `name` was read and refused as damaged, for `reason` (a few words): it is kept aside before
// it is replaced or removed (see above).
void save_file_damaged(const std::string& name, const std::string& reason);
// What a reader finds wrong with a save's bytes: the reason it refuses them as damaged, "" when it accepts them, or
// kSaveHoldsNothing for bytes that hold no save at all (a blank save memory, as a new emulator file holds): those are
// not damaged and not kept aside, nor said, but the ".bak" file beside them is looked at as beside a damaged save.
using SaveDamage = std::function<std::string(const uint8_t* bytes, size_t length)>;
inline constexpr const char* kSaveHoldsNothing = "it holds nothing";
// For a reader that refused the save at `path` itself as damaged and does not read its ".bak" file in its place: the
// ".bak" file (when there is one) is read as read_own_backup reads (at most `limit` + 1 bytes) and kept aside before
// it is removed or saved over, as a damaged file is (see above): under ".damaged" when `damage` refuses it, else
// under ".kept", as the last good copy. A folder, a FIFO or a device there holds no save and is left as any ".bak"
// beside a whole save is.
void save_backup_beside_damaged(const std::string& path, size_t limit, const SaveDamage& damage);
// Notes the file `name` to keep aside, under its name followed by ".kept" (".kept-2" ... when that is taken), before
// anything replaces or removes it, as the last good copy beside a damaged save is; the line says so with `why`. A
// save's ".bak" file goes aside once the new file is written, its ".tmp" file before the new file is made there.
void save_file_keep_aside(const std::string& name, const std::string& why);
// The name that the file `name` took when it was kept aside in this run, or "" when it was not.
std::string save_kept_aside_as(const std::string& name);
// The whole copies that may have been kept aside beside the save at `path`: the files ".bak.kept", ".bak.kept-2" ...
// that are there, in that order.
std::vector<std::string> save_last_good_copies(const std::string& path);
// How a checked read went: bytes read and accepted, read and refused as damaged, or none read.
enum class SaveCheck : uint8_t { Accepted, Refused, Unread };
// Reads a save as read_save_file does (the ".bak" file when the name cannot be read) and checks its bytes with
// `damage`. Refused bytes are named as damaged (save_file_damaged); when they were the name's own, the ".bak" file
// beside it is looked at as save_backup_beside_damaged says. `name_read` and `refusal` (when not null) are set to
// the name whose bytes were read and to the reason they were refused ("" when accepted).
SaveCheck read_checked_save(const std::string& path, size_t limit, const SaveDamage& damage,
    std::vector<uint8_t>* bytes, std::string* name_read = nullptr, std::string* refusal = nullptr);
// The check of read_checked_save, for a reader that read the save at `path` (or, as `name`, its ".bak" file) by
// rules of its own: the reason `damage` gives for `bytes` ("" when accepted); refused bytes are named as damaged,
// and when they were the name's own, the ".bak" file beside it is looked at as save_backup_beside_damaged says.
std::string save_check_read(const std::string& path, const std::string& name, size_t limit, const SaveDamage& damage,
    const std::vector<uint8_t>& bytes);
// The reason for a file of `found` bytes where a format has exactly `expected` (a reader that asks for one byte more
// than it accepts sees `expected` + 1 for any longer file).
std::string save_size_reason(size_t found, size_t expected);

// Removes a save file as a replacement removes its ".bak" file: an injected fault or a stop makes it fail. False
// when the file could not be removed.
[[nodiscard]] bool remove_save_file(const std::string& path);

// The steps of a replacement, and of a read of a save, at which a test can make the file system fail: Open counts
// the files that opened, Read their reads.
enum class SaveFileStep : uint8_t { None, Create, Write, Flush, Close, Rename, Remove, Open, Read };
// Makes the `occurrence`-th call of `step` (counted from the last clearing) fail; several may be set.
// SaveFileStep::None clears them all and restarts the counts.
void port_save_file_fault(SaveFileStep step, uint32_t occurrence);
// Makes a rename onto an existing file fail, as on a file system whose rename does not replace.
void port_save_file_renames_keep_target(bool keep);
// Stops every replacement, as a kill would, right after its `change`-th change on disk counted from this call (the
// ".tmp" file written and closed, then each rename and each removal; a move aside with the line that says so):
// nothing after it touches the disk and the write fails without a report. 0 lifts the stop.
void port_save_file_stop_after(uint32_t change);
// True once the stop was reached.
bool port_save_file_stopped();

// The retail save text: written by the reader of the retail save, the profile loader and the save installer.
char* port_retail_save_message_buffer();
const char* port_retail_save_message();

// Forgets the injected faults, the stop, the kept and the damaged files and the retail save text (start of each test).
void port_save_files_reset();
