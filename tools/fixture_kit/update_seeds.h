// Seeds of the updater's fuzz targets: the release metadata, staged manifest and recovery journal JSON
// (update_json_fuzz) and the downloaded package (update_package_fuzz), with the feed values the targets judge them
// against.
#pragma once

#include <string>
#include <vector>

namespace kit {

// The feed's web host, the repository and the installed version the fuzz target checks release metadata with.
inline constexpr const char* kUpdateFuzzWebHost = "web.example.test";
inline constexpr const char* kUpdateFuzzRepository = "kest-port/korvath";
inline constexpr const char* kUpdateFuzzCurrent = "v1.2.0";
// The package paths of the manifest a fuzzed journal is read against: the required files and one notice.
std::vector<std::string> update_fuzz_manifest_paths();

// kest_fixture fuzz-seed-update-json DIR: a newer stable release's metadata, a release candidate's, an older
// release's and one with two packages; a staged manifest and one with an unsafe path; journals of replaced and new
// files and one naming a file outside the manifest.
int run_fuzz_seed_update_json_command(int argc, char** argv);
// kest_fixture fuzz-seed-update-package DIR: a complete package, and packages with a notice folder entry, a repeated
// path in other letters, a symbolic link, an encrypted member, a member whose stated size is not its data's and a
// path outside the package.
int run_fuzz_seed_update_package_command(int argc, char** argv);

} // namespace kit
