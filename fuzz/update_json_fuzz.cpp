// Fuzzes the updater's three readers of JSON: the feed's release metadata (the choice of a release), the staged
// update's manifest (pending.json) and the install's recovery journal (journal.json, read against a manifest of the
// required files and one notice). Every input is given to all three. Each either refuses it with an UpdateError or
// accepts it: a chosen release is the package of the web host's download address with a size of 1..512 MiB and a
// SHA-256 in lower-case hexadecimal; an accepted manifest holds the required files and allowed paths only and
// reads back the same from its own text; an accepted journal names exactly the manifest's files.
#include "fuzz/fuzz_require.h"
#include "setup_worker/launcher_update.h"
#include "tools/fixture_kit/update_seeds.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// The feed's web host, the repository and the installed version the metadata is judged against (the seeds' own).
constexpr const char* kWebHost = kit::kUpdateFuzzWebHost;
constexpr const char* kRepository = kit::kUpdateFuzzRepository;
constexpr const char* kCurrent = kit::kUpdateFuzzCurrent;

bool lower_hex_digest(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// The manifest a journal is read against: every required file and one notice, as the seeds' journals name them.
const setup::UpdateManifest& journal_manifest()
{
    static const setup::UpdateManifest manifest = [] {
        setup::UpdateManifest made;
        made.tag = "v1.3.0";
        for (const std::string& path : kit::update_fuzz_manifest_paths())
            made.files[path] = std::string(64, 'a');
        return made;
    }();
    return manifest;
}

void fuzz_release(const std::string& text)
{
    std::optional<setup::UpdateRelease> release;
    try {
        release = setup::update_select_release(text, kWebHost, kRepository, kCurrent);
    } catch (const setup::UpdateError&) {
        return;
    }
    if (!release)
        return;
    fuzz_require(release->url == setup::update_download_url(kWebHost, kRepository, release->tag));
    fuzz_require(release->size >= 1 && release->size <= setup::kUpdateSizeLimit);
    fuzz_require(lower_hex_digest(release->sha256));
    const std::optional<setup::UpdateTag> tag = setup::update_tag_parse(release->tag);
    fuzz_require(tag && tag->final_release == 1 && setup::update_tag_after(*tag, *setup::update_tag_parse(kCurrent)));
}

void fuzz_manifest(const std::string& text)
{
    setup::UpdateManifest manifest;
    try {
        manifest = setup::update_manifest_parse(text);
    } catch (const setup::UpdateError&) {
        return;
    }
    for (const auto& [path, digest] : manifest.files)
        fuzz_require(setup::update_path_allowed(path) && lower_hex_digest(digest));
    const setup::UpdateManifest again = setup::update_manifest_parse(setup::update_manifest_text(manifest));
    fuzz_require(again.tag == manifest.tag && again.files == manifest.files);
}

void fuzz_journal(const std::string& text)
{
    const setup::UpdateManifest& manifest = journal_manifest();
    setup::UpdateJournal journal;
    try {
        journal = setup::update_journal_parse(text, manifest);
    } catch (const setup::UpdateError&) {
        return;
    }
    fuzz_require(journal.size() == manifest.files.size());
    for (const auto& [path, digest] : journal)
        fuzz_require(manifest.files.count(path) == 1 && (!digest || lower_hex_digest(*digest)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz_release(text);
    fuzz_manifest(text);
    fuzz_journal(text);
    return 0;
}
