// The setup worker's updater: version tags, the repository and package path rules, the choice of a release from
// the feed's metadata, the download and unpacking of the package into a staged update, the staged update's manifest,
// the journaled install with its rollback, and the two modes "--update-check" and "--update-apply". Every failure
// is an UpdateError whose text the log shows after "Update failed: ".
#pragma once

#include "platform/https.h"
#include "platform/process.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace setup {

class UpdateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A version tag "va.b.c" or "va.b.c-rcN": ordered as (a, b, c, final, n), a final release after its candidates.
struct UpdateTag {
    uint64_t major;
    uint64_t minor;
    uint64_t patch;
    uint32_t final_release; // 1 without "-rc"
    uint64_t candidate; // N of "-rcN", 0 for a final release
};
std::optional<UpdateTag> update_tag_parse(const std::string& text);
bool update_tag_after(const UpdateTag& tag, const UpdateTag& than);

// An owner and a name joined by a slash (owner: letters, digits, '_', '-'; name also '.'; the name not "." or "..").
bool update_repository_valid(const std::string& repository);
// A package path's part: letters, digits and "_. ()+-" only, not "." or "..", not ending with '.' or ' ', and no
// reserved device name before its first period.
bool update_part_safe(const std::string& part);
// A package path ("/"-joined parts) the updater may install.
bool update_path_allowed(const std::string& path);

// The package asset's name and the limits of the feed.
inline constexpr const char* kUpdateAssetName = "KVTH-Windows-x64.zip";
inline constexpr uint64_t kUpdateSizeLimit = 536870912;
inline constexpr uint64_t kUpdateMetadataLimit = 2097152;
inline constexpr uint32_t kUpdateMemberLimit = 4000;

// The members of a package, checked one by one in the package's order before anything is written.
struct UpdateMember {
    std::string name; // as the package records it
    bool directory;
    bool encrypted;
    uint32_t unix_type; // the Unix file type bits (mode & 0170000) the package records, 0 when none
    uint64_t size; // stated uncompressed size
};
class UpdateMemberCheck {
public:
    // Throws UpdateError unless the member may be unpacked: "Unexpected ZIP directory: ", "Unsafe or unexpected ZIP
    // member: " (not allow-listed, a repeated path in any letter case, encrypted, not a regular file) or "Update
    // archive exceeds size limit". Answers false for a directory (nothing to write), true for a file.
    bool check(const UpdateMember& member);
    // After the last member: throws unless the required files, the root texts and a notice are all there.
    void finish() const;

private:
    std::map<std::string, std::string> seen_; // folded path -> path
    uint32_t count_ = 0;
    uint64_t total_ = 0;
};

// The release the check installs: its tag, the package's address, stated size and SHA-256.
struct UpdateRelease {
    std::string tag;
    std::string url;
    uint64_t size;
    std::string sha256;
};
// The package's download address for a tag on the web host.
std::string update_download_url(const std::string& web_host, const std::string& repository, const std::string& tag);
// Chooses from the latest release's metadata: nothing when it is not after `current`, else the release to stage.
// Throws UpdateError with the reason of a refused release.
std::optional<UpdateRelease> update_select_release(const std::string& metadata, const std::string& web_host,
    const std::string& repository, const std::string& current);

// The staged update's manifest: package path -> SHA-256, and the tag.
struct UpdateManifest {
    std::string tag;
    std::map<std::string, std::string> files;
};
// The manifest as JSON with sorted keys.
std::string update_manifest_text(const UpdateManifest& manifest);
// Reads a manifest; throws "Invalid staged update" unless it holds the required files and allow-listed paths only.
UpdateManifest update_manifest_parse(const std::string& text);
// Why the manifest text read from `name` is not a staged update's, beginning with `name`; "" when it is one, and
// `manifest` then holds it.
std::string update_manifest_refusal(const std::string& text, const std::string& name, UpdateManifest* manifest);

// The recovery journal of an install (R/.kest-update/journal.json): each file of the manifest -> the SHA-256 of the
// file it replaces, or nothing when the file is new. Reads one; throws "Invalid recovery journal" unless it names
// exactly the manifest's files with a digest or null each.
using UpdateJournal = std::map<std::string, std::optional<std::string>>;
UpdateJournal update_journal_parse(const std::string& text, const UpdateManifest& manifest);

// The folders and files of the installation root R that the updater uses.
struct UpdatePaths {
    std::string root;
    std::string work; // R/.kest-update
    std::string join(const std::string& folder, const std::string& package_path) const;
};
UpdatePaths update_paths(const std::string& root);

// Called before each file operation of the install ("backup", "copy", "replace", "remove", "restore", "mark",
// "clear") with the package path or work entry, after the manifest's removal ("removed"), and around the
// apply's start of the launcher ("start" before it, "started" after it, with "kest_launcher.exe"); tests make it
// throw to break the install or the apply at that point.
using UpdateStepHook = std::function<void(const char* step, const std::string& path)>;
void update_set_step_hook(UpdateStepHook hook);
// Asked with the file's path at each read of a file that the install copies (an installed file into its backup, a
// staged or backed-up one into the scratch file); tests answer true to make that read fail as an input error would.
using UpdateReadFault = std::function<bool(const std::string& path)>;
void update_set_read_fault(UpdateReadFault fault);

// A line for the updater's log (kest-update.log).
using UpdateLog = std::function<void(const std::string& line)>;

// The journaled install of the staged update (R/.kest-update/pending.json): false when nothing is pending, true
// when installed. Once the install, a rollback or a refusal has ended, it leaves the restart mark
// (R/.kest-update/restart.mark, holding the reason of a rollback or a refusal) before the manifest goes; the apply
// removes the mark after it started the launcher, and starts the launcher when it finds the mark without a manifest
// (an apply stopped in between), saying the reason again. A check removes a mark left behind. A manifest that is not
// a staged update's (not a regular file, not readable, not a manifest), a target that cannot take its file or an
// installed file that cannot be backed up refuses the update before anything is replaced; a failure while verifying
// or replacing restores the previous files; both throw UpdateRolledBack once the update and its work files are gone.
// The reason goes to `log` ("Update install failed: " and the reason) as soon as the mark holds it, before anything
// is removed, so that the log says why however the apply is stopped afterwards. When the rollback itself fails, the
// manifest stays and its error propagates.
class UpdateRolledBack : public UpdateError {
public:
    using UpdateError::UpdateError;
};
bool update_install(const std::string& root, const UpdateLog& log = {});
// True when an apply ended its install or rollback and was stopped before its work files were gone: the journal
// is there without the manifest. update_install then removes them and answers true (or, after a rollback, throws
// UpdateRolledBack with its reason), so that the launcher is started again.
bool update_apply_ended(const UpdatePaths& paths);

// The release feed's accepted hosts: the keys "update.hosts" (four host names separated by blanks: the API host, the
// web host and the two asset-download hosts) and "update.repository" of the settings table of pinned values. Only a
// maintainer has the real values: while either is not pinned, the updater refuses to check.
inline constexpr const char* kUpdateHostsKey = "update.hosts";
inline constexpr const char* kUpdateRepositoryKey = "update.repository";
struct UpdateFeed {
    std::string api_host;
    std::string web_host;
    std::vector<std::string> hosts; // all four
};
// Throws "Update feed not pinned: update.hosts" or "Invalid pinned value: update.hosts" (four lower-case host
// names of letters, digits, '-' and '.').
UpdateFeed update_feed();
// Splits an address into its host and its path: true only for "https://" and one of the accepted hosts exactly
// (no port, no user part), followed by nothing or a path of printable characters beginning with '/'.
bool update_url_split(const std::string& url, const UpdateFeed& feed, std::string* host, std::string* target);

// What the updater takes from its surroundings; tests replace them (a test route and certificate authority for the
// feed, a clock they move, no sleeping, a record of the messages and of the launcher's start).
struct UpdateSurroundings {
    const platform::HttpsTestRoute* route = nullptr;
    std::function<int64_t()> clock; // seconds, for the download's deadline
    std::function<void(uint32_t milliseconds)> sleep;
    std::function<void(const std::string& caption, const std::string& text)> message;
    std::function<bool(const std::string& program, const std::string& folder)> start;
    std::function<platform::ProcessWait(uint32_t id, uint32_t milliseconds)> wait;
};
// The system's own (the default); a test's set replaces them until it is set back.
UpdateSurroundings update_system_surroundings();
void update_set_surroundings(const UpdateSurroundings& surroundings);

// Unpacks the package `zip` into R/.kest-update/payload (created new), every member checked before it is written:
// package path -> SHA-256 of the written file. Throws UpdateError.
std::map<std::string, std::string> update_unpack_package(const std::string& root, const std::string& zip);

// The check (R, repository, current tag): 0 up to date, 2 no release, 10 an update is staged; throws UpdateError.
int update_check(const std::string& root, const std::string& repository, const std::string& current);

// The updater's entry, argv[1] being "--update-check" or "--update-apply": the exit status (0, 2, 10 or 1).
int update_main(int argc, char** argv);

} // namespace setup
