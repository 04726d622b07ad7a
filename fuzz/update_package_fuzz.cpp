// Fuzzes the updater's reading of a downloaded package: the input is the package (a ZIP archive, put in a temporary
// file for the reader), whose members are checked one by one as the unpack checks them and, when allowed, read to
// their end, then the whole package is checked for its required files. Any bytes end in the package being accepted
// or refused with an UpdateError; an allowed member has an allowed path and, when read whole, exactly its stated
// size.
#include "fuzz/fuzz_require.h"
#include "platform/fs.h"
#include "platform/zip_reader.h"
#include "setup_worker/launcher_update.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/temp_dir.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The folder of the package file, made once.
const std::string& package_path()
{
    static const kit::TempDir folder("update_package_fuzz");
    static const std::string path = folder / "release.zip";
    return path;
}

void read_package(const std::string& path)
{
    platform::ZipReader reader(path);
    if (!reader.error().empty())
        return;
    setup::UpdateMemberCheck check;
    platform::ZipEntry entry;
    while (reader.next(&entry)) {
        if (!check.check({ entry.name, entry.directory, entry.encrypted, entry.unix_type, entry.size }))
            continue;
        fuzz_require(!entry.directory && !entry.encrypted && setup::update_path_allowed(entry.name));
        fuzz_require(entry.size <= setup::kUpdateSizeLimit);
        uint64_t total = 0;
        const bool read = reader.read([&](const uint8_t*, size_t size) {
            total += size;
            return true;
        });
        if (!read)
            throw setup::UpdateError(reader.error() + ": " + entry.name);
        fuzz_require(total == entry.size);
    }
    if (!reader.error().empty())
        throw setup::UpdateError(reader.error());
    check.finish();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = package_path();
    // A new file each time: truncating one that holds data makes some file systems write it out first.
    platform::remove_file(path);
    fuzz_require(kit::write_file(path, kit::Bytes(data, data + size)));
    try {
        read_package(path);
    } catch (const setup::UpdateError&) {
        return 0;
    }
    return 0;
}
