/*
 * Builds in-memory seed inputs for the two updater fuzz targets and hands each set to
 * write_fuzz_seeds, whose result becomes the command's exit code. One list of package members
 * feeds both commands: its names become the keys of the manifest and journal seeds, and its full
 * entries the zip archives. A member added there therefore changes the seeds of both targets.
 * Nearly every irregular seed is a regular one with a single change, so that it exercises one rule
 * at a time.
 */
#include "tools/fixture_kit/update_seeds.h"

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/zip_writer.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace kit {

namespace {

using Json = nlohmann::json;

// The package's asset name.
constexpr const char* kAssetName = "KVTH-Windows-x64.zip";

// A digest of 64 lower-case hexadecimal digits.
std::string digest_text(char digit)
{
    return std::string(64, digit);
}

Json release_metadata(const std::string& tag)
{
    // Host and repository come from the constants the fuzz target checks against; a literal here
    // could drift from them and make the regular seeds fail too.
    const std::string url = std::string("https://") + kUpdateFuzzWebHost + "/" + kUpdateFuzzRepository
        + "/releases/download/" + tag + "/" + kAssetName;
    // Both flags stay false for every tag, so the v1.3.0-rc2 seed is marked as a candidate by its
    // tag alone.
    return Json { { "tag_name", tag }, { "draft", false }, { "prerelease", false },
        { "assets",
            Json::array({ { { "name", kAssetName }, { "state", "uploaded" }, { "browser_download_url", url },
                { "digest", "sha256:" + digest_text('5') }, { "size", 123456 } } }) } };
}

FuzzSeed json_seed(const char* name, const Json& json)
{
    const std::string text = json.dump();
    return { name, Bytes(text.begin(), text.end()) };
}

// The members of a complete package: the required programs (beginning with "MZ"), the root texts and a notice.
std::vector<ZipMember> package_members()
{
    return {
        { "kest_launcher.exe", "MZ launcher" },
        { "kest_battle_live.exe", "MZ game" },
        { "SDL2.dll", "MZ library" },
        { "README.txt", "Read me." },
        { "LICENSE", "Licence." },
        { "NOTICE.md", "Notice." },
        { "third-party-notices/zlib.txt", "zlib notice" },
    };
}

} // namespace

std::vector<std::string> update_fuzz_manifest_paths()
{
    std::vector<std::string> paths;
    for (const ZipMember& member : package_members())
        paths.push_back(member.name);
    return paths;
}

int run_fuzz_seed_update_json_command(int argc, char** argv)
{
    Json files = Json::object();
    for (const std::string& path : update_fuzz_manifest_paths())
        files[path] = digest_text('a');
    Json unsafe = files;
    unsafe["../escape.dll"] = digest_text('b');
    Json journal = Json::object();
    Json outside = Json::object();
    for (const std::string& path : update_fuzz_manifest_paths()) {
        // Only the notice path contains a slash, so it gets null (a new file) and the six root
        // files get a digest (replaced files).
        journal[path] = path.find('/') != std::string::npos ? Json(nullptr) : Json(digest_text('c'));
        outside[path] = nullptr;
    }
    // One path leaves and one enters, so the journal still has seven entries and differs from the
    // manifest by name, not by count.
    outside.erase("LICENSE");
    outside["extra.dll"] = nullptr;
    Json two = release_metadata("v1.3.0");
    two["assets"].push_back(two["assets"][0]);
    return write_fuzz_seeds("fuzz-seed-update-json", argc, argv,
        {
            json_seed("release-newer", release_metadata("v1.3.0")),
            json_seed("release-candidate", release_metadata("v1.3.0-rc2")),
            json_seed("release-older", release_metadata("v1.1.9")),
            json_seed("release-two-packages", two),
            json_seed("manifest", Json { { "files", files }, { "tag", "v1.3.0" } }),
            json_seed("manifest-unsafe", Json { { "files", unsafe }, { "tag", "v1.3.0" } }),
            json_seed("journal", journal),
            json_seed("journal-outside", outside),
        });
}

int run_fuzz_seed_update_package_command(int argc, char** argv)
{
    struct Package {
        const char* name;
        std::vector<ZipMember> members;
    };
    std::vector<Package> packages = { { "complete.zip", package_members() } };
    // Each call starts from a fresh complete package and appends one member, giving eight with the
    // odd one last.
    const auto with = [](const ZipMember& member) {
        std::vector<ZipMember> members = package_members();
        members.push_back(member);
        return members;
    };
    ZipMember link { "third-party-notices/link.txt", "README.txt" };
    // Octal 0120000 is the Unix symbolic link type and 0777 the permissions; the member's data is
    // the link's target path.
    link.unix_mode = 0120777;
    ZipMember encrypted { "extra.dll", "MZ" };
    encrypted.encrypted_flag = true;
    ZipMember stated { "other.dll", "MZ other" };
    // The data "MZ other" is 8 bytes long, so a stated 3 disagrees with it.
    stated.stated_size = 3;
    ZipMember fat { "fat.dll", "MZ fat" };
    fat.unix_mode = 0;
    packages.push_back({ "notice-folder.zip", with({ "third-party-notices/", "" }) });
    packages.push_back({ "repeated-path.zip", with({ "readme.TXT", "again" }) });
    packages.push_back({ "link.zip", with(link) });
    packages.push_back({ "encrypted.zip", with(encrypted) });
    packages.push_back({ "stated-size.zip", with(stated) });
    packages.push_back({ "no-unix-type.zip", with(fat) });
    packages.push_back({ "outside.zip", with({ "../outside.dll", "MZ" }) });
    const TempDir dir("update_package_seeds");
    std::vector<FuzzSeed> seeds;
    for (const Package& package : packages) {
        const std::string path = dir / package.name;
        // A failure here returns before write_fuzz_seeds runs, so no partial seed set is written.
        if (!write_zip(path, package.members)) {
            std::fprintf(stderr, "kest_fixture: cannot write %s\n", path.c_str());
            return 1;
        }
        seeds.push_back({ package.name, read_file(path) });
    }
    return write_fuzz_seeds("fuzz-seed-update-package", argc, argv, seeds);
}

} // namespace kit
