#include "setup_worker/launcher_update.h"

#include "game/shell/runtime/pinned_values.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "platform/zip_reader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <tuple>
#include <vector>

namespace setup {

namespace {

using Json = nlohmann::json;

// The files a package must hold at its root.
const char* const kUpdateRequired[] = { "kest_launcher.exe", "kest_battle_live.exe", "SDL2.dll" };
const char* const kUpdateRootTexts[] = { "README.txt", "LICENSE", "NOTICE.md" };
const char* const kUpdateNoticeSuffixes[] = { "", ".txt", ".md", ".html", ".htm", ".json", ".gplv3", ".gplv2",
    ".lgplv3", ".1", ".xiph", ".0bsd", ".runtime", ".mit", ".bzip2", ".rtf", ".rst" };
constexpr const char* kUpdateNotices = "third-party-notices";
constexpr size_t kUpdateBlock = size_t { 1 } << 20;
constexpr const char* kUpdateAgent = "KVTH-Updater";
constexpr uint32_t kUpdateRequestTimeout = 20;
constexpr int64_t kUpdateDownloadDeadline = 900;
constexpr int kUpdateRedirectLimit = 10;
constexpr uint32_t kUpdateLauncherWait = 30000;
constexpr int kUpdateLockAttempts = 300;
constexpr uint32_t kUpdateLockPause = 100;
constexpr const char* kUpdateCaption = "KEST update";
// The restart mark in the work folder: an install, a rollback or a refusal ended, and the launcher has not been
// started since. It holds the reason of a rollback or a refusal (empty after an install), written through its
// temporary sibling.
constexpr const char* kUpdateRestartMark = "restart.mark";
constexpr const char* kUpdateRestartTemporary = "restart.tmp";
// The work entries that a check clears before it downloads and that an install, a rollback or a refusal clears at
// its end, in the order they go: the journal after the others, the restart mark last.
// The temporaries of the journal's and the manifest's writes are among them: a write killed before its rename leaves
// one behind, which would otherwise stay in the work folder for good.
const char* const kUpdateWorkEntries[] = { "payload", "backup", "release.zip", "replacement.tmp", "journal.tmp",
    "pending.tmp", kUpdateRestartTemporary, "journal.json", kUpdateRestartMark };

UpdateStepHook update_step_hook;
UpdateReadFault update_read_fault;
std::optional<UpdateSurroundings> update_surroundings_set;

const UpdateSurroundings& update_around()
{
    if (!update_surroundings_set)
        update_surroundings_set = update_system_surroundings();
    return *update_surroundings_set;
}

bool update_alnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string update_lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> update_split(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// A decimal number without leading zeros, read from text[*at]; false when there is none.
bool update_number(const std::string& text, size_t* at, uint64_t* value)
{
    const size_t start = *at;
    uint64_t n = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
        if (*at - start >= 18)
            return false;
        n = n * 10 + static_cast<uint64_t>(text[*at] - '0');
        ++*at;
    }
    if (*at == start || (text[start] == '0' && *at - start > 1))
        return false;
    *value = n;
    return true;
}

bool update_sha256_text(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

void update_step(const char* step, const std::string& path)
{
    if (update_step_hook)
        update_step_hook(step, path);
}

// The link rule: a path that exists must be neither a symbolic link nor a reparse point.
void update_no_link(const std::string& path)
{
    if (platform::path_is_link(path))
        throw UpdateError("Refusing symbolic link or reparse point: " + path);
}

// Every part of a package path below the root, and the target itself.
void update_no_link_below(const UpdatePaths& paths, const std::string& folder, const std::string& package_path)
{
    std::string prefix;
    for (const std::string& part : update_split(package_path)) {
        prefix = prefix.empty() ? part : prefix + "/" + part;
        update_no_link(paths.join(folder, prefix));
    }
}

// A manifest or a journal, whose text is never longer than the release metadata may be: a file that is not a
// regular file or is longer is refused before it is read.
std::string update_read_small(const std::string& path)
{
    const platform::InputFile input = platform::open_input_file(path, kUpdateMetadataLimit);
    if (input.status == platform::InputOpen::TooLarge)
        throw UpdateError("File too large: " + path);
    std::FILE* file = input.file;
    if (file == nullptr)
        throw UpdateError("Cannot read " + path);
    std::string text;
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
        if (text.size() > kUpdateMetadataLimit) {
            std::fclose(file);
            throw UpdateError("File too large: " + path);
        }
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        throw UpdateError("Cannot read " + path);
    return text;
}

// Writes `text` through the sibling "<name>.tmp" (flushed to disk) and renames it over `path`.
void update_write_atomic(const std::string& path, const std::string& temporary, const std::string& text)
{
    update_no_link(path);
    update_no_link(temporary);
    std::FILE* file = platform::create_fresh_file(temporary);
    if (file == nullptr)
        throw UpdateError("Cannot write " + temporary);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = platform::flush_file_to_disk(file);
    if (std::fclose(file) != 0 || !written || !flushed || !platform::rename_file(temporary, path)) {
        platform::remove_file(temporary);
        throw UpdateError("Cannot write " + path);
    }
}

// Copies a file of a package's size at most in blocks of 1 MiB into a file made anew, and flushes the copy to disk.
// A source that cannot be opened or read is named after `reading` ("Cannot read ", or "Cannot back up ") with why.
void update_copy(const std::string& from, const std::string& to, const char* reading = "Cannot read ")
{
    update_no_link(from);
    update_no_link(to);
    const platform::InputFile input = platform::open_input_file(from, kUpdateSizeLimit);
    if (input.file == nullptr)
        throw UpdateError(reading + from + ": " + platform::input_open_reason(input, kUpdateSizeLimit));
    std::FILE* in = input.file;
    std::FILE* out = platform::create_fresh_file(to);
    if (out == nullptr) {
        std::fclose(in);
        throw UpdateError("Cannot write " + to);
    }
    static std::vector<char> block(kUpdateBlock);
    // A test's fault fails the read before anything is copied.
    const bool injected = update_read_fault && update_read_fault(from);
    bool ok = !injected;
    size_t count = 0;
    while (ok && (count = std::fread(block.data(), 1, block.size(), in)) > 0)
        ok = std::fwrite(block.data(), 1, count, out) == count;
    const bool read = !injected && std::ferror(in) == 0;
    ok = ok && read && platform::flush_file_to_disk(out);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    if (!read)
        throw UpdateError(reading + from + ": it cannot be read");
    if (!ok)
        throw UpdateError("Cannot copy " + from + " to " + to);
}

// True when the regular file at `path` is longer than any file of a package may be.
bool update_too_large(const std::string& path)
{
    platform::FileStamp stamp;
    return platform::file_stamp(path, &stamp) && stamp.size > kUpdateSizeLimit;
}

// The SHA-256 of a file; "" when nothing is there. A file longer than a package's files may be is not read: it
// matches no digest of one, and "" (which matches none either) is answered.
std::string update_digest(const std::string& path)
{
    update_no_link(path);
    if (!platform::file_exists(path) || update_too_large(path))
        return "";
    return platform::sha256_file_hex(path);
}

// Fixed: a folder (or anything but a file) where the update places a file failed the install at its last rename,
// and the rollback then failed on it ("Cannot remove"): the manifest, journal, backups and payload stayed, the
// launcher was not started, and every later start of the launcher ran the same failing apply. Every target and the
// folders above it are checked before anything is backed up or replaced.
// Fixed: so are links there (a link out of the folder failed the backup outside the rollback, with the same lock-out).
void update_check_targets(const UpdatePaths& paths, const UpdateManifest& manifest)
{
    for (const auto& [path, digest] : manifest.files) {
        const std::vector<std::string> parts = update_split(path);
        std::string prefix;
        for (size_t part = 0; part < parts.size(); ++part) {
            prefix = prefix.empty() ? parts[part] : prefix + "/" + parts[part];
            const std::string at = paths.join(paths.root, prefix);
            update_no_link(at);
            if (!platform::path_exists(at))
                break; // made by the install
            const bool file = part + 1 == parts.size();
            if (file ? !platform::file_exists(at) : !platform::dir_exists(at))
                throw UpdateError("Cannot place " + paths.join(paths.root, path) + ": " + at
                    + (file ? " is not a regular file" : " is not a folder"));
        }
    }
}

void update_make_parents(const std::string& path)
{
    const std::string parent = platform::parent_dir(path);
    if (!parent.empty() && !platform::make_dirs(parent))
        throw UpdateError("Cannot create " + parent);
}

// Copies a file through the scratch file and renames it over `target`.
void update_replace(const UpdatePaths& paths, const std::string& from, const std::string& target, const char* step,
    const std::string& package_path)
{
    const std::string scratch = paths.join(paths.work, "replacement.tmp");
    update_step(step, package_path);
    update_copy(from, scratch);
    update_step("replace", package_path);
    update_make_parents(target);
    if (!platform::rename_file(scratch, target))
        throw UpdateError("Cannot replace " + target);
}

// Writes the restart mark holding `reason` (flushed to disk, renamed over an earlier mark); false when it cannot.
bool update_mark_restart(const UpdatePaths& paths, const std::string& reason)
{
    try {
        update_step("mark", kUpdateRestartMark);
        update_write_atomic(
            paths.join(paths.work, kUpdateRestartMark), paths.join(paths.work, kUpdateRestartTemporary), reason);
        return true;
    } catch (const UpdateError&) {
        return false;
    }
}

// True when the restart mark is there (a regular file, not a link).
bool update_marked(const UpdatePaths& paths)
{
    const std::string mark = paths.join(paths.work, kUpdateRestartMark);
    return !platform::path_is_link(paths.work) && !platform::path_is_link(mark) && platform::file_exists(mark);
}

// The reason of a rollback or a refusal that the restart mark holds; "" when there is none or it cannot be read.
std::string update_marked_reason(const UpdatePaths& paths)
{
    if (!update_marked(paths))
        return "";
    try {
        return update_read_small(paths.join(paths.work, kUpdateRestartMark));
    } catch (const UpdateError&) {
        return "";
    }
}

// Removes what an install leaves in the work folder, ignoring failures. The journal goes last: while it is there
// without a manifest, the next apply knows that an install or a rollback ended and that its work files remain.
// After an install or a rollback (`restart_owed`) the restart mark is there before the journal goes (it is written
// when missing), and the journal stays when the mark cannot be written: one of the two is always there until the
// launcher was started again. Otherwise (a check, run by a launcher that is running) a restart mark is cleared too.
void update_clear_work(const UpdatePaths& paths, bool restart_owed)
{
    for (const char* name : kUpdateWorkEntries) {
        const std::string path = paths.join(paths.work, name);
        const bool journal = std::string(name) == "journal.json";
        if (restart_owed && std::string(name) == kUpdateRestartMark)
            break;
        if (platform::path_is_link(path)
            || (restart_owed && journal && !update_marked(paths) && !update_mark_restart(paths, "")))
            continue;
        update_step("clear", name);
        if (platform::dir_exists(path))
            platform::remove_tree(path);
        else
            platform::remove_file(path);
    }
}

// Removes the manifest. `any_kind`: what is there is refused for not being a regular file (a folder, a link: the
// link itself goes, never what it leads to).
void update_remove_manifest(const UpdatePaths& paths, bool any_kind = false)
{
    const std::string manifest = paths.join(paths.work, "pending.json");
    if (!any_kind)
        update_no_link(manifest);
    update_step("remove", "pending.json");
    if (!(any_kind ? platform::remove_tree(manifest) : platform::remove_file(manifest))
        && (platform::path_exists(manifest) || platform::path_is_link(manifest)))
        throw UpdateError("Cannot remove " + manifest);
    update_step("removed", "pending.json");
}

// Says why an install was rolled back or refused, as the apply's log has it; nothing after an install.
void update_say_failed(const UpdateLog& log, const std::string& reason)
{
    if (!reason.empty() && log)
        log("Update install failed: " + reason);
}

// Ends an install (`reason` empty), a rollback or a refusal (why, as the apply says it): the restart mark with the
// reason goes down first, then the reason goes to the log, before anything is removed. After an install or a rollback
// the manifest goes next and the journal last; a refusal has no journal, so its work files go first and the manifest
// last, and the launcher (which takes a manifest or a journal for an interrupted update) runs the apply again until
// they are gone. Stopped anywhere in between, the next apply finds the manifest with the mark and ends it with the
// mark's reason, or the mark alone and says the reason, clears what is left and starts the launcher. A mark that
// cannot be written does not keep the manifest: it would start the same apply at every start of the launcher.
// Fixed: a refused update removed its manifest before the mark was written, so an apply stopped in between left the
// payload and the next one said "No pending update." and did not start the launcher.
// Fixed: the reason was logged only once everything was cleared. An apply stopped after the last manifest or journal
// had gone left the mark alone, for which the launcher runs no apply and which its next check removes: the reason was
// never said. It is logged once the mark holds it (stopped before, the next apply ends the update afresh; after, with
// the same reason).
void update_finish(const UpdatePaths& paths, const std::string& reason, const UpdateLog& log, bool any_kind = false)
{
    const bool journal = platform::file_exists(paths.join(paths.work, "journal.json"));
    update_mark_restart(paths, reason);
    update_say_failed(log, reason);
    if (!journal)
        update_clear_work(paths, true);
    update_remove_manifest(paths, any_kind);
    if (journal)
        update_clear_work(paths, true);
}

} // namespace

UpdateJournal update_journal_parse(const std::string& text, const UpdateManifest& manifest)
{
    UpdateJournal journal;
    const Json json = Json::parse(text, nullptr, false);
    bool valid = json.is_object() && json.size() == manifest.files.size();
    if (valid)
        for (const auto& [path, value] : json.items()) {
            if (manifest.files.count(path) == 0 || !(value.is_null() || value.is_string())
                || (value.is_string() && !update_sha256_text(value.get<std::string>()))) {
                valid = false;
                break;
            }
            journal[path] = value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
        }
    if (!valid)
        throw UpdateError("Invalid recovery journal");
    return journal;
}

namespace {

void update_rollback(
    const UpdatePaths& paths, const UpdateJournal& previous, const std::string& reason, const UpdateLog& log)
{
    for (const auto& [path, digest] : previous) {
        update_no_link_below(paths, paths.root, path);
        const std::string target = paths.join(paths.root, path);
        if (!digest.has_value()) {
            // Fixed: what is there and not a file is not the install's (it makes files only): it is left, and the
            // rollback does not fail on it.
            if (platform::file_exists(target)) {
                update_step("restore", path);
                if (!platform::remove_file(target))
                    throw UpdateError("Cannot remove " + target);
            }
            continue;
        }
        if (update_digest(target) == *digest)
            continue;
        const std::string backup = paths.join(paths.join(paths.work, "backup"), path);
        if (update_digest(backup) != *digest)
            throw UpdateError("Recovery backup checksum mismatch: " + path);
        update_replace(paths, backup, target, "restore", path);
    }
    update_finish(paths, reason, log);
}

bool update_host_valid(const std::string& host)
{
    return !host.empty() && host.front() != '.' && host.back() != '.' && host.front() != '-'
        && host.find("..") == std::string::npos && std::all_of(host.begin(), host.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
           });
}

// One GET of an address of the feed, following redirects whose targets are accepted hosts too. Answers the final
// HTTP status; a 2xx body goes to `sink`.
uint32_t update_fetch(const UpdateFeed& feed, const std::string& url, const char* accept,
    const platform::HttpsBodySink& sink, bool* stopped)
{
    std::string host;
    std::string target;
    if (!update_url_split(url, feed, &host, &target))
        throw UpdateError("Unexpected update URL");
    for (int redirects = 0;; ++redirects) {
        const platform::HttpsRequest request { host, target, accept, kUpdateAgent, kUpdateRequestTimeout,
            update_around().route };
        const platform::HttpsResponse response = platform::https_get(request, sink);
        if (!response.answered)
            throw UpdateError(response.error);
        const bool redirect = response.status == 301 || response.status == 302 || response.status == 303
            || response.status == 307 || response.status == 308;
        if (!redirect) {
            *stopped = response.stopped;
            return response.status;
        }
        if (redirects == kUpdateRedirectLimit)
            throw UpdateError("Too many update redirects");
        if (!update_url_split(response.location, feed, &host, &target))
            throw UpdateError("Unexpected update redirect");
    }
}

// Downloads the package into `zip` (created new) while hashing it, within the stated size and the deadline.
void update_download(const UpdateFeed& feed, const UpdateRelease& release, const std::string& zip)
{
    update_no_link(zip);
    if (platform::path_exists(zip))
        throw UpdateError("Cannot create " + zip);
    std::FILE* out = platform::create_new_file(zip);
    if (out == nullptr)
        throw UpdateError("Cannot create " + zip);
    platform::Sha256Stream hash;
    uint64_t total = 0;
    bool over = false;
    bool write_failed = false;
    bool stopped = false;
    const int64_t start = update_around().clock();
    uint32_t status = 0;
    try {
        status = update_fetch(
            feed, release.url, "application/octet-stream",
            [&](const uint8_t* bytes, size_t size) {
                total += size;
                if (total > release.size || update_around().clock() - start > kUpdateDownloadDeadline) {
                    over = true;
                    return false;
                }
                if (std::fwrite(bytes, 1, size, out) != size || !hash.update(bytes, size)) {
                    write_failed = true;
                    return false;
                }
                return true;
            },
            &stopped);
    } catch (const UpdateError&) {
        std::fclose(out);
        throw;
    }
    const bool flushed = platform::flush_file_to_disk(out);
    const bool closed = std::fclose(out) == 0;
    if (over || update_around().clock() - start > kUpdateDownloadDeadline)
        throw UpdateError("Download exceeded size or time limit");
    if (write_failed || !flushed || !closed)
        throw UpdateError("Cannot write " + zip);
    if (status != 200)
        throw UpdateError("Update download failed: HTTP " + std::to_string(status));
    if (total != release.size || hash.finish_hex() != release.sha256)
        throw UpdateError("Update SHA-256 or size mismatch");
}

// Unpacks the checked members of the package into W/payload (created new): package path -> SHA-256.
std::map<std::string, std::string> update_unpack(const UpdatePaths& paths, const std::string& zip)
{
    const std::string payload = paths.join(paths.work, "payload");
    update_no_link(payload);
    if (!platform::make_new_dir(payload))
        throw UpdateError("Cannot create " + payload);
    platform::ZipReader reader(zip);
    if (!reader.error().empty())
        throw UpdateError(reader.error());
    UpdateMemberCheck check;
    std::map<std::string, std::string> files;
    platform::ZipEntry entry;
    while (reader.next(&entry)) {
        if (!check.check({ entry.name, entry.directory, entry.encrypted, entry.unix_type, entry.size }))
            continue;
        update_no_link_below(paths, payload, entry.name);
        const std::string target = paths.join(payload, entry.name);
        update_make_parents(target);
        if (platform::path_exists(target))
            throw UpdateError("Cannot create " + target);
        std::FILE* out = platform::create_new_file(target);
        if (out == nullptr)
            throw UpdateError("Cannot create " + target);
        bool write_failed = false;
        const bool read = reader.read([&](const uint8_t* bytes, size_t size) {
            write_failed = std::fwrite(bytes, 1, size, out) != size;
            return !write_failed;
        });
        const bool flushed = platform::flush_file_to_disk(out);
        if (std::fclose(out) != 0 || !flushed || write_failed)
            throw UpdateError("Cannot write " + target);
        if (!read)
            throw UpdateError(reader.error() + ": " + entry.name);
        const std::string digest = platform::sha256_file_hex(target);
        if (digest.empty())
            throw UpdateError("Cannot read " + target);
        files[entry.name] = digest;
    }
    if (!reader.error().empty())
        throw UpdateError(reader.error());
    check.finish();
    for (const char* name : kUpdateRequired) {
        char head[2] = { 0, 0 };
        std::FILE* in = platform::open_file(paths.join(payload, name), "rb");
        const size_t got = in != nullptr ? std::fread(head, 1, 2, in) : 0;
        if (in != nullptr)
            std::fclose(in);
        if (got != 2 || head[0] != 'M' || head[1] != 'Z')
            throw UpdateError(std::string("Not a Windows executable: ") + name);
    }
    return files;
}

// The root given on the command line, made absolute.
std::string update_absolute(const std::string& root)
{
    if (root == ".")
        return platform::current_dir();
    const bool absolute = !root.empty() && (root[0] == '/' || root[0] == '\\' || (root.size() > 1 && root[1] == ':'));
    return absolute ? root : platform::current_dir() + platform::path_separator() + root;
}

// A process id in decimal, without sign or blanks, within 32 bits.
std::optional<uint32_t> update_process_id(const std::string& text)
{
    if (text.empty() || text.size() > 10
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const uint64_t value = std::stoull(text);
    return value <= UINT32_MAX ? std::optional<uint32_t>(static_cast<uint32_t>(value)) : std::nullopt;
}

// True when an apply ended its install or rollback and was stopped before it started the launcher: the restart mark
// is there without a manifest.
bool update_restart_owed(const UpdatePaths& paths)
{
    return !platform::path_exists(paths.join(paths.work, "pending.json")) && update_marked(paths);
}

// The apply mode: waits for the launcher, takes the lock, installs, and starts the launcher again after a change.
int update_apply(const UpdatePaths& paths, uint32_t launcher, const UpdateLog& log)
{
    const platform::ProcessWait waited = update_around().wait(launcher, kUpdateLauncherWait);
    if (waited == platform::ProcessWait::Failed)
        throw UpdateError("Cannot wait for launcher process");
    if (waited == platform::ProcessWait::TimedOut)
        throw UpdateError("Launcher did not exit in time");
    const std::string lock_path = paths.join(paths.root, ".kest-launcher.lock");
    update_no_link(lock_path);
    platform::ExclusiveFile lock;
    // Fixed: a folder (or anything but a file) at the lock's name was waited on for 30 seconds and then taken for a
    // launcher still running. It can never be the lock: the apply fails at once, and each line names the lock file.
    if (platform::other_than_file_exists(lock_path))
        throw UpdateError(
            "Close the launcher and retry the update: " + lock_path + " is not a regular file and cannot be the lock");
    for (int attempt = 1; !lock.open(lock_path); ++attempt) {
        if (attempt == kUpdateLockAttempts)
            throw UpdateError("Close the launcher and retry the update: " + lock_path + " is held by another program");
        update_around().sleep(kUpdateLockPause);
    }
    bool changed = false;
    try {
        const bool ended = update_apply_ended(paths);
        changed = update_install(paths.root, log);
        // Fixed: an apply stopped after its install had removed the journal, before it started the launcher, left
        // nothing behind, and the next apply said "No pending update." and did not start it. The install leaves the
        // restart mark for that window; it goes only once the launcher was started.
        const bool restart_owed = !changed && update_restart_owed(paths);
        log(ended              ? "Work files of an interrupted update removed."
                : changed      ? "Update installed."
                : restart_owed ? "Interrupted update already ended; starting the launcher again."
                               : "No pending update.");
        changed = changed || restart_owed;
    } catch (const UpdateRolledBack&) {
        // The install has logged the reason.
        update_around().message(kUpdateCaption, "Update failed; previous files restored. See kest-update.log.");
        changed = true;
    }
    lock.close();
    if (!changed)
        return 0;
    const std::string launcher_path = paths.join(paths.root, "kest_launcher.exe");
    update_step("start", "kest_launcher.exe");
    if (!update_around().start(launcher_path, paths.root)) {
        log("Could not start " + launcher_path);
        return 0;
    }
    update_step("started", "kest_launcher.exe");
    const std::string mark = paths.join(paths.work, kUpdateRestartMark);
    if (!platform::path_is_link(mark))
        platform::remove_file(mark);
    return 0;
}

} // namespace

std::optional<UpdateTag> update_tag_parse(const std::string& text)
{
    UpdateTag tag { 0, 0, 0, 1, 0 };
    size_t at = 1;
    if (text.empty() || text[0] != 'v' || !update_number(text, &at, &tag.major) || at >= text.size()
        || text[at++] != '.' || !update_number(text, &at, &tag.minor) || at >= text.size() || text[at++] != '.'
        || !update_number(text, &at, &tag.patch))
        return std::nullopt;
    if (at == text.size())
        return tag;
    if (text.compare(at, 3, "-rc") != 0)
        return std::nullopt;
    at += 3;
    if (!update_number(text, &at, &tag.candidate) || tag.candidate < 1 || at != text.size())
        return std::nullopt;
    tag.final_release = 0;
    return tag;
}

bool update_tag_after(const UpdateTag& tag, const UpdateTag& than)
{
    const auto key
        = [](const UpdateTag& t) { return std::tie(t.major, t.minor, t.patch, t.final_release, t.candidate); };
    return key(than) < key(tag);
}

bool update_repository_valid(const std::string& repository)
{
    const size_t slash = repository.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= repository.size())
        return false;
    const std::string owner = repository.substr(0, slash);
    const std::string name = repository.substr(slash + 1);
    const bool owner_ok
        = std::all_of(owner.begin(), owner.end(), [](char c) { return update_alnum(c) || c == '_' || c == '-'; });
    const bool name_ok = std::all_of(
        name.begin(), name.end(), [](char c) { return update_alnum(c) || c == '_' || c == '-' || c == '.'; });
    return owner_ok && name_ok && name != "." && name != "..";
}

bool update_part_safe(const std::string& part)
{
    if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ')
        return false;
    const std::string allowed = "_. ()+-";
    if (!std::all_of(
            part.begin(), part.end(), [&](char c) { return update_alnum(c) || allowed.find(c) != std::string::npos; }))
        return false;
    // Fixed: COM0, LPT0 and "CON .txt" passed; the platform's one check of device names knows them.
    return !platform::reserved_device_name(part);
}

bool update_path_allowed(const std::string& path)
{
    const std::vector<std::string> parts = update_split(path);
    if (!std::all_of(parts.begin(), parts.end(), update_part_safe))
        return false;
    if (parts.size() == 1) {
        for (const char* name : kUpdateRequired)
            if (path == name)
                return true;
        for (const char* name : kUpdateRootTexts)
            if (path == name)
                return true;
        const std::string lower = update_lower(path);
        return lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0
            && std::all_of(path.begin(), path.end(),
                [](char c) { return update_alnum(c) || c == '_' || c == '.' || c == '+' || c == '-'; });
    }
    if (parts[0] != kUpdateNotices || parts.size() > 12)
        return false;
    const std::string last = update_lower(parts.back());
    const size_t dot = last.rfind('.');
    const std::string suffix = dot == std::string::npos ? "" : last.substr(dot);
    return std::any_of(std::begin(kUpdateNoticeSuffixes), std::end(kUpdateNoticeSuffixes),
        [&](const char* allowed) { return suffix == allowed; });
}

bool UpdateMemberCheck::check(const UpdateMember& member)
{
    // Directories count too, so that no package can list members without end.
    if (++count_ > kUpdateMemberLimit)
        throw UpdateError("Update archive exceeds size limit");
    if (member.directory) {
        std::string path = member.name;
        if (!path.empty() && path.back() == '/')
            path.pop_back();
        const std::vector<std::string> parts = update_split(path);
        if (parts.empty() || parts[0] != kUpdateNotices || !std::all_of(parts.begin(), parts.end(), update_part_safe))
            throw UpdateError("Unexpected ZIP directory: " + member.name);
        return false;
    }
    constexpr uint32_t kRegularFile = 0100000;
    const std::string folded = update_lower(member.name);
    if (!update_path_allowed(member.name) || seen_.count(folded) != 0 || member.encrypted
        || (member.unix_type != 0 && member.unix_type != kRegularFile))
        throw UpdateError("Unsafe or unexpected ZIP member: " + member.name);
    seen_[folded] = member.name;
    total_ += member.size;
    if (member.size > kUpdateSizeLimit || total_ > kUpdateSizeLimit)
        throw UpdateError("Update archive exceeds size limit");
    return true;
}

void UpdateMemberCheck::finish() const
{
    bool complete = std::any_of(seen_.begin(), seen_.end(),
        [](const auto& entry) { return entry.second.rfind(std::string(kUpdateNotices) + "/", 0) == 0; });
    for (const char* const* names : { kUpdateRequired, kUpdateRootTexts })
        for (int i = 0; i < 3; ++i)
            complete
                = complete && seen_.count(update_lower(names[i])) != 0 && seen_.at(update_lower(names[i])) == names[i];
    if (!complete)
        throw UpdateError("Update is missing required binaries or licence notices");
}

std::string update_download_url(const std::string& web_host, const std::string& repository, const std::string& tag)
{
    return "https://" + web_host + "/" + repository + "/releases/download/" + tag + "/" + kUpdateAssetName;
}

std::optional<UpdateRelease> update_select_release(
    const std::string& metadata, const std::string& web_host, const std::string& repository, const std::string& current)
{
    if (!update_repository_valid(repository))
        throw UpdateError("Invalid update repository");
    const std::optional<UpdateTag> current_tag = update_tag_parse(current);
    if (!current_tag)
        throw UpdateError("Unsupported version tag: " + current);
    Json release;
    try {
        release = Json::parse(metadata);
    } catch (const Json::exception& error) {
        throw UpdateError(error.what());
    }
    const auto field = [&](const Json& object, const char* key) -> const Json* {
        if (!object.is_object())
            return nullptr;
        auto found = object.find(key);
        return found != object.end() ? &*found : nullptr;
    };
    const Json* draft = field(release, "draft");
    const Json* prerelease = field(release, "prerelease");
    if (draft == nullptr || prerelease == nullptr || *draft != false || *prerelease != false)
        throw UpdateError("Not a published stable release");
    const Json* tag_name = field(release, "tag_name");
    const std::string tag = tag_name != nullptr && tag_name->is_string() ? tag_name->get<std::string>() : "";
    if (tag.find("-rc") != std::string::npos)
        throw UpdateError("Release candidate is not a stable release");
    const std::optional<UpdateTag> parsed = update_tag_parse(tag);
    if (!parsed)
        throw UpdateError("Unsupported version tag: " + tag);
    if (!update_tag_after(*parsed, *current_tag))
        return std::nullopt;
    const Json* assets = field(release, "assets");
    const Json* asset = nullptr;
    int named = 0;
    if (assets != nullptr && assets->is_array())
        for (const Json& candidate : *assets) {
            const Json* name = field(candidate, "name");
            if (name != nullptr && *name == kUpdateAssetName) {
                ++named;
                asset = &candidate;
            }
        }
    if (named != 1)
        throw UpdateError("Release must contain exactly one Windows x64 ZIP");
    const Json* state = field(*asset, "state");
    const Json* url = field(*asset, "browser_download_url");
    const Json* digest = field(*asset, "digest");
    const Json* size = field(*asset, "size");
    const std::string expected_url = update_download_url(web_host, repository, tag);
    const std::string digest_text = digest != nullptr && digest->is_string() ? digest->get<std::string>() : "";
    if (state == nullptr || *state != "uploaded" || url == nullptr || *url != expected_url
        || digest_text.rfind("sha256:", 0) != 0 || !update_sha256_text(digest_text.substr(7)) || size == nullptr
        || !size->is_number_integer() || size->get<int64_t>() <= 0
        || static_cast<uint64_t>(size->get<int64_t>()) > kUpdateSizeLimit)
        throw UpdateError("Release asset URL, size or SHA-256 is invalid");
    return UpdateRelease { tag, expected_url, static_cast<uint64_t>(size->get<int64_t>()), digest_text.substr(7) };
}

std::string update_manifest_text(const UpdateManifest& manifest)
{
    Json files = Json::object();
    for (const auto& [path, digest] : manifest.files)
        files[path] = digest;
    return Json { { "files", files }, { "tag", manifest.tag } }.dump();
}

std::string update_manifest_refusal(const std::string& text, const std::string& name, UpdateManifest* manifest)
{
    *manifest = UpdateManifest {};
    const Json json = Json::parse(text, nullptr, false);
    if (!json.is_object() || json.size() != 2 || !json.contains("files") || !json["files"].is_object()
        || !json.contains("tag") || !json["tag"].is_string())
        return name + " is not a JSON object of files and a tag";
    manifest->tag = json["tag"].get<std::string>();
    // The paths themselves are not repeated: they may hold anything.
    for (const auto& [path, digest] : json["files"].items()) {
        if (!update_path_allowed(path))
            return name + " names a path outside the allowed files";
        if (!digest.is_string() || !update_sha256_text(digest.get<std::string>()))
            return name + " holds a digest that is not a SHA-256";
        manifest->files[path] = digest.get<std::string>();
    }
    for (const char* const* names : { kUpdateRequired, kUpdateRootTexts })
        for (int i = 0; i < 3; ++i)
            if (manifest->files.count(names[i]) == 0)
                return name + " lacks " + names[i];
    return {};
}

UpdateManifest update_manifest_parse(const std::string& text)
{
    UpdateManifest manifest;
    if (!update_manifest_refusal(text, "the manifest", &manifest).empty())
        throw UpdateError("Invalid staged update");
    return manifest;
}

std::string UpdatePaths::join(const std::string& folder, const std::string& package_path) const
{
    std::string path = package_path;
    for (char& c : path)
        if (c == '/')
            c = platform::path_separator();
    return folder + platform::path_separator() + path;
}

UpdatePaths update_paths(const std::string& root)
{
    UpdatePaths paths { root, "" };
    paths.work = paths.join(root, ".kest-update");
    return paths;
}

bool update_apply_ended(const UpdatePaths& paths)
{
    const std::string journal = paths.join(paths.work, "journal.json");
    return !platform::path_exists(paths.join(paths.work, "pending.json")) && !platform::path_is_link(paths.work)
        && !platform::path_is_link(journal) && platform::file_exists(journal);
}

void update_set_step_hook(UpdateStepHook hook)
{
    update_step_hook = std::move(hook);
}

void update_set_read_fault(UpdateReadFault fault)
{
    update_read_fault = std::move(fault);
}

namespace {

// Backs up every installed file that the manifest replaces and writes the journal of their digests (null for a file
// that is not there). Throws naming the file that cannot be backed up.
UpdateJournal update_back_up(const UpdatePaths& paths, const UpdateManifest& manifest)
{
    const std::string backup = paths.join(paths.work, "backup");
    platform::remove_tree(backup);
    UpdateJournal previous;
    Json journal = Json::object();
    for (const auto& [path, digest] : manifest.files) {
        update_no_link_below(paths, paths.root, path);
        const std::string installed = paths.join(paths.root, path);
        if (!platform::file_exists(installed)) {
            previous[path] = std::nullopt;
            journal[path] = nullptr;
            continue;
        }
        const std::string copy = paths.join(backup, path);
        update_step("backup", path);
        update_make_parents(copy);
        update_copy(installed, copy, "Cannot back up ");
        const std::string copied = platform::sha256_file_hex(copy);
        if (copied.empty())
            throw UpdateError("Cannot read " + copy);
        previous[path] = copied;
        journal[path] = copied;
    }
    update_write_atomic(paths.join(paths.work, "journal.json"), paths.join(paths.work, "journal.tmp"), journal.dump());
    return previous;
}

// Why the manifest at `manifest_path` is not a staged update's ("" when it is one, read into `manifest`): a link, a
// folder or anything else but a regular file, a file too large or not readable, or a text that is not a manifest.
std::string update_manifest_read(const std::string& manifest_path, UpdateManifest* manifest)
{
    if (platform::path_is_link(manifest_path))
        return "Refusing symbolic link or reparse point: " + manifest_path;
    if (platform::other_than_file_exists(manifest_path))
        return manifest_path + " is not a regular file";
    try {
        return update_manifest_refusal(update_read_small(manifest_path), manifest_path, manifest);
    } catch (const UpdateError& error) {
        return error.what(); // too large, or not readable
    }
}

} // namespace

bool update_install(const std::string& root, const UpdateLog& log)
{
    const UpdatePaths paths = update_paths(root);
    update_no_link(paths.work);
    const std::string manifest_path = paths.join(paths.work, "pending.json");
    const std::string journal_path = paths.join(paths.work, "journal.json");
    if (!platform::path_exists(manifest_path) && !platform::path_is_link(manifest_path)) {
        // Fixed: an apply killed after it removed the manifest left its journal, backups and payload, and the next
        // apply said "No pending update." and did not start the launcher again. The install, the rollback or the
        // refusal had ended (the manifest goes only then), so the reason of a rollback or a refusal is said again
        // (before anything goes), what remains is removed, and the launcher started.
        const bool ended = update_apply_ended(paths);
        if (!ended && !update_marked(paths))
            return false;
        const std::string reason = update_marked_reason(paths);
        update_say_failed(log, reason);
        update_clear_work(paths, true);
        if (!reason.empty())
            throw UpdateRolledBack(reason);
        return ended;
    }
    update_no_link(journal_path);
    UpdateManifest manifest;
    const std::string refusal = update_manifest_read(manifest_path, &manifest);
    if (!refusal.empty()) {
        // Fixed: a manifest that is not a staged update's (a path out of the folder, a truncated, garbage or huge
        // file) failed every apply with "Invalid staged update" naming nothing, and stayed: the launcher was not
        // started and stayed in recovery. With nothing installed yet it is removed with its work files, said, and
        // the launcher started. Beside a journal (an install that was cut off) it stays: the journal's paths cannot
        // be checked without it, so nothing can be rolled back safely.
        // Fixed: so is a folder, a link or anything else but a file there, which the apply took for no manifest
        // (the payload stayed, the launcher was not started) or failed on.
        if (platform::path_exists(journal_path))
            throw UpdateError("Invalid staged update: " + refusal);
        const std::string reason = "Invalid staged update removed: " + refusal;
        update_finish(paths, reason, log, true);
        throw UpdateRolledBack(reason);
    }
    update_no_link(paths.join(paths.work, "backup"));
    UpdateJournal previous;
    const bool resumed = platform::file_exists(journal_path);
    if (resumed)
        previous = update_journal_parse(update_read_small(journal_path), manifest);
    // The restart mark beside the manifest holds a reason when a rollback or a refusal had been decided (and a
    // rollback's files restored) before the apply was stopped: it is ended as it began, with that reason.
    const std::string decided = update_marked_reason(paths);
    if (!decided.empty()) {
        if (resumed)
            update_rollback(paths, previous, decided, log);
        else
            update_finish(paths, decided, log);
        throw UpdateRolledBack(decided);
    }
    try {
        update_check_targets(paths, manifest);
        // Fixed: an installed file that its backup could not read whole (no permission, a huge sparse file, an input
        // error), or a backup that failed otherwise (the copy, the journal), failed the apply outside the rollback:
        // the update, its payload and a partial backup stayed, the launcher was not started, and every start of it
        // repeated the failing apply. Nothing installed has changed yet: the update is refused as a check of the
        // targets refuses it, naming the file, and the partial backup goes with the other work files.
        if (!resumed)
            previous = update_back_up(paths, manifest);
    } catch (const UpdateError& error) {
        // Refused as a damaged payload is: what an earlier, stopped install changed is rolled back (nothing, on a
        // first try), the update and its work files go, and the launcher is started again.
        if (resumed)
            update_rollback(paths, previous, error.what(), log);
        else
            update_finish(paths, error.what(), log);
        throw UpdateRolledBack(error.what());
    }
    try {
        for (const auto& [path, digest] : manifest.files) {
            update_no_link_below(paths, paths.join(paths.work, "payload"), path);
            const std::string staged = paths.join(paths.join(paths.work, "payload"), path);
            // Fixed: a staged file of any length was hashed (a huge sparse one held the apply for most of an hour,
            // with no line in the log and no launcher); one longer than a package may hold is refused at once.
            if (update_too_large(staged))
                throw UpdateError("Staged file too large: " + path);
            if (update_digest(staged) != digest)
                throw UpdateError("Staged file checksum mismatch: " + path);
        }
        std::vector<std::string> order;
        for (const auto& [path, digest] : manifest.files)
            if (path != "kest_launcher.exe")
                order.push_back(path);
        order.emplace_back("kest_launcher.exe");
        for (const std::string& path : order) {
            update_no_link_below(paths, paths.root, path);
            const std::string target = paths.join(paths.root, path);
            if (update_digest(target) == manifest.files.at(path))
                continue;
            update_replace(paths, paths.join(paths.join(paths.work, "payload"), path), target, "copy", path);
        }
    } catch (const UpdateError& error) {
        update_rollback(paths, previous, error.what(), log);
        throw UpdateRolledBack(error.what());
    }
    update_finish(paths, "", log);
    return true;
}

UpdateFeed update_feed()
{
    const std::optional<std::string> text = port_pin_text(kUpdateHostsKey);
    if (!text)
        throw UpdateError(std::string("Update feed not pinned: ") + kUpdateHostsKey);
    UpdateFeed feed;
    size_t at = 0;
    while (at < text->size()) {
        const size_t start = text->find_first_not_of(" \t", at);
        if (start == std::string::npos)
            break;
        at = std::min(text->find_first_of(" \t", start), text->size());
        feed.hosts.push_back(text->substr(start, at - start));
    }
    if (feed.hosts.size() != 4 || !std::all_of(feed.hosts.begin(), feed.hosts.end(), update_host_valid))
        throw UpdateError(std::string("Invalid pinned value: ") + kUpdateHostsKey);
    feed.api_host = feed.hosts[0];
    feed.web_host = feed.hosts[1];
    return feed;
}

bool update_url_split(const std::string& url, const UpdateFeed& feed, std::string* host, std::string* target)
{
    const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return false;
    const size_t end = url.find_first_of("/?#", scheme.size());
    const std::string named
        = url.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
    if (std::find(feed.hosts.begin(), feed.hosts.end(), named) == feed.hosts.end())
        return false;
    const std::string path = end == std::string::npos ? "/" : url.substr(end);
    if (path[0] != '/' || !std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7f; }))
        return false;
    *host = named;
    *target = path;
    return true;
}

UpdateSurroundings update_system_surroundings()
{
    UpdateSurroundings surroundings;
    surroundings.clock = [] {
        return static_cast<int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    surroundings.sleep = platform::sleep_milliseconds;
    surroundings.message = platform::show_error_message;
    surroundings.start = platform::start_program;
    surroundings.wait = platform::wait_for_process;
    return surroundings;
}

void update_set_surroundings(const UpdateSurroundings& surroundings)
{
    update_surroundings_set = surroundings;
}

std::map<std::string, std::string> update_unpack_package(const std::string& root, const std::string& zip)
{
    const UpdatePaths paths = update_paths(root);
    update_no_link(paths.work);
    return update_unpack(paths, zip);
}

int update_check(const std::string& root, const std::string& repository, const std::string& current)
{
    if (!update_repository_valid(repository))
        throw UpdateError("Invalid update repository");
    if (!update_tag_parse(current))
        throw UpdateError("Unsupported version tag: " + current);
    const UpdateFeed feed = update_feed();
    const UpdatePaths paths = update_paths(root);
    update_no_link(paths.work);
    if (!platform::dir_exists(paths.work) && !platform::make_dir(paths.work))
        throw UpdateError("Cannot create " + paths.work);
    const std::string manifest_path = paths.join(paths.work, "pending.json");
    update_no_link(manifest_path);
    // Fixed: a folder (or anything but a file) there was taken for no staged update: the check downloaded and
    // unpacked the release, failed to write the manifest over it and left the payload, at every check. Whatever is
    // there is the apply's to take or refuse.
    if (platform::path_exists(manifest_path))
        return 10;
    for (const char* name : kUpdateWorkEntries)
        update_no_link(paths.join(paths.work, name));
    update_clear_work(paths, false);
    // A restart mark that stayed would give the apply of the update staged now the reason of an earlier one.
    if (platform::path_exists(paths.join(paths.work, kUpdateRestartMark)))
        throw UpdateError("Cannot remove " + paths.join(paths.work, kUpdateRestartMark));

    std::string metadata;
    bool too_large = false;
    bool stopped = false;
    const uint32_t status = update_fetch(
        feed, "https://" + feed.api_host + "/repos/" + repository + "/releases/latest", "application/vnd.github+json",
        [&](const uint8_t* bytes, size_t size) {
            metadata.append(reinterpret_cast<const char*>(bytes), size);
            too_large = metadata.size() > kUpdateMetadataLimit;
            return !too_large;
        },
        &stopped);
    if (too_large)
        throw UpdateError("Release metadata too large");
    if (status == 404)
        return 2;
    if (status != 200)
        throw UpdateError("Release query failed: HTTP " + std::to_string(status));
    const std::optional<UpdateRelease> release = update_select_release(metadata, feed.web_host, repository, current);
    if (!release)
        return 0;
    const std::string zip = paths.join(paths.work, "release.zip");
    update_download(feed, *release, zip);
    const std::map<std::string, std::string> files = update_unpack(paths, zip);
    update_write_atomic(manifest_path, paths.join(paths.work, "pending.tmp"),
        update_manifest_text(UpdateManifest { release->tag, files }));
    platform::remove_file(zip);
    return 10;
}

int update_main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string root = argc > 2 ? update_absolute(argv[2]) : "";
    if (root.empty() || !platform::dir_exists(root)) {
        std::fprintf(stderr, "Update failed: installation root not found\n");
        return 1;
    }
    const UpdatePaths paths = update_paths(root);
    const std::string log_path = paths.join(root, "kest-update.log");
    const UpdateLog log = [&](const std::string& line) {
        std::FILE* file = platform::open_output_file(log_path, true);
        if (file == nullptr)
            return;
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    };
    const bool check_mode = mode == "--update-check";
    try {
        // The log falls under the link rule too: a link there fails the run before anything else (the log's own
        // open never writes through it, so the failure line is dropped as any failure to log is).
        update_no_link(log_path);
        if (check_mode && argc == 5) {
            log("Checking " + std::string(argv[3]) + " from " + argv[4] + ".");
            const int result = update_check(root, argv[3], argv[4]);
            log(result == 0       ? "Already up to date."
                    : result == 2 ? "No accessible stable GitHub release."
                                  : "Verified update staged.");
            return result;
        }
        const std::optional<uint32_t> launcher = argc == 4 ? update_process_id(argv[3]) : std::nullopt;
        if (mode != "--update-apply" || !launcher)
            throw UpdateError("Invalid updater mode");
        return update_apply(paths, *launcher, log);
    } catch (const std::exception& error) {
        log(std::string("Update failed: ") + error.what());
        const std::string manifest = paths.join(paths.work, "pending.json");
        if (check_mode && !platform::path_exists(manifest) && !platform::path_is_link(paths.work))
            update_clear_work(paths, false);
        if (!check_mode)
            update_around().message(
                kUpdateCaption, "Update could not finish. Reopen the launcher to retry; see kest-update.log.");
        return 1;
    }
}

} // namespace setup
