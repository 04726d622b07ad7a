#include "setup_worker/launcher_update.h"

#include "platform/digest.h"
#include "platform/fs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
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

UpdateStepHook update_step_hook;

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

std::string update_read_small(const std::string& path)
{
    std::FILE* file = platform::open_file(path, "rb");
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
    std::FILE* file = platform::open_file(temporary, "wb");
    if (file == nullptr)
        throw UpdateError("Cannot write " + temporary);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = platform::flush_file_to_disk(file);
    if (std::fclose(file) != 0 || !written || !flushed || !platform::rename_file(temporary, path)) {
        platform::remove_file(temporary);
        throw UpdateError("Cannot write " + path);
    }
}

// Copies a file in blocks of 1 MiB and flushes the copy to disk.
void update_copy(const std::string& from, const std::string& to)
{
    update_no_link(from);
    update_no_link(to);
    std::FILE* in = platform::open_file(from, "rb");
    if (in == nullptr)
        throw UpdateError("Cannot read " + from);
    std::FILE* out = platform::open_file(to, "wb");
    if (out == nullptr) {
        std::fclose(in);
        throw UpdateError("Cannot write " + to);
    }
    static std::vector<char> block(kUpdateBlock);
    bool ok = true;
    size_t count = 0;
    while (ok && (count = std::fread(block.data(), 1, block.size(), in)) > 0)
        ok = std::fwrite(block.data(), 1, count, out) == count;
    ok = ok && std::ferror(in) == 0 && platform::flush_file_to_disk(out);
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        throw UpdateError("Cannot copy " + from + " to " + to);
}

std::string update_digest(const std::string& path)
{
    update_no_link(path);
    if (!platform::file_exists(path))
        return "";
    return platform::sha256_file_hex(path);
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

// Removes what an install leaves in the work folder, ignoring failures.
void update_clear_work(const UpdatePaths& paths)
{
    for (const char* name : { "payload", "backup", "journal.json", "release.zip", "replacement.tmp" }) {
        const std::string path = paths.join(paths.work, name);
        if (platform::path_is_link(path))
            continue;
        if (platform::dir_exists(path))
            platform::remove_tree(path);
        else
            platform::remove_file(path);
    }
}

void update_remove_manifest(const UpdatePaths& paths)
{
    const std::string manifest = paths.join(paths.work, "pending.json");
    update_no_link(manifest);
    update_step("remove", "pending.json");
    if (!platform::remove_file(manifest) && platform::path_exists(manifest))
        throw UpdateError("Cannot remove " + manifest);
}

using UpdateJournal = std::map<std::string, std::optional<std::string>>;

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

void update_rollback(const UpdatePaths& paths, const UpdateJournal& previous)
{
    for (const auto& [path, digest] : previous) {
        update_no_link_below(paths, paths.root, path);
        const std::string target = paths.join(paths.root, path);
        if (!digest.has_value()) {
            if (platform::path_exists(target)) {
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
    update_remove_manifest(paths);
    update_clear_work(paths);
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
    std::string stem = part.substr(0, part.find('.'));
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return false;
    return !((stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem.size() == 4 && stem[3] >= '1'
        && stem[3] <= '9');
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

UpdateManifest update_manifest_parse(const std::string& text)
{
    UpdateManifest manifest;
    const Json json = Json::parse(text, nullptr, false);
    bool valid = json.is_object() && json.size() == 2 && json.contains("files") && json["files"].is_object()
        && json.contains("tag") && json["tag"].is_string();
    if (valid) {
        manifest.tag = json["tag"].get<std::string>();
        for (const auto& [path, digest] : json["files"].items()) {
            if (!update_path_allowed(path) || !digest.is_string() || !update_sha256_text(digest.get<std::string>())) {
                valid = false;
                break;
            }
            manifest.files[path] = digest.get<std::string>();
        }
    }
    for (const char* const* names : { kUpdateRequired, kUpdateRootTexts })
        for (int i = 0; valid && i < 3; ++i)
            valid = manifest.files.count(names[i]) != 0;
    if (!valid)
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

void update_set_step_hook(UpdateStepHook hook)
{
    update_step_hook = std::move(hook);
}

bool update_install(const std::string& root)
{
    const UpdatePaths paths = update_paths(root);
    update_no_link(paths.work);
    const std::string manifest_path = paths.join(paths.work, "pending.json");
    update_no_link(manifest_path);
    if (!platform::file_exists(manifest_path))
        return false;
    const UpdateManifest manifest = update_manifest_parse(update_read_small(manifest_path));
    const std::string journal_path = paths.join(paths.work, "journal.json");
    const std::string backup = paths.join(paths.work, "backup");
    update_no_link(journal_path);
    update_no_link(backup);
    UpdateJournal previous;
    if (platform::file_exists(journal_path)) {
        previous = update_journal_parse(update_read_small(journal_path), manifest);
    } else {
        platform::remove_tree(backup);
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
            update_copy(installed, copy);
            const std::string copied = platform::sha256_file_hex(copy);
            if (copied.empty())
                throw UpdateError("Cannot read " + copy);
            previous[path] = copied;
            journal[path] = copied;
        }
        update_write_atomic(journal_path, paths.join(paths.work, "journal.tmp"), journal.dump());
    }
    try {
        for (const auto& [path, digest] : manifest.files) {
            update_no_link_below(paths, paths.join(paths.work, "payload"), path);
            if (update_digest(paths.join(paths.join(paths.work, "payload"), path)) != digest)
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
        update_rollback(paths, previous);
        throw UpdateRolledBack(error.what());
    }
    update_remove_manifest(paths);
    update_clear_work(paths);
    return true;
}

} // namespace setup
