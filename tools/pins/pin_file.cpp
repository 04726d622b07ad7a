#include "tools/pins/pin_file.h"

#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "platform/fs.h"

namespace {

// The prepared files' folder inside a data folder.
constexpr const char* kNativeSubdir = "/build/native";

// Keys of the settings table that are digests of prepared files are the files' names.
bool is_file_key(const std::string& name)
{
    const std::string suffix = ".bin";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

std::string pin_native_dir(const std::string& folder)
{
    std::string inside = folder + kNativeSubdir;
    return platform::dir_exists(inside) ? inside : folder;
}

std::optional<uint64_t> pin_payload_digest(const std::string& path)
{
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return std::nullopt;
    uint8_t magic[kPreparedDataMagicSize];
    bool ok = std::fread(magic, 1, sizeof magic, file) == sizeof magic;
    uint64_t digest = kNativeChecksumBasis;
    uint8_t chunk[65536];
    size_t got;
    while (ok && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        digest = port_native_checksum_update(digest, chunk, got);
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    if (!ok)
        return std::nullopt;
    return digest;
}

int pin_file_write(const std::string& folder, std::FILE* out, std::FILE* err)
{
    std::string native = pin_native_dir(folder);
    std::fprintf(out, "# Pinned values of the prepared files in %s (kest_pins)\n", native.c_str());
    int lines = 0;
    for (const PinnedEntry& entry : port_pin_entries()) {
        std::string path = native + "/" + entry.name;
        if (!is_file_key(entry.name)) {
            std::fprintf(err, "kest_pins: %s is not the digest of a prepared file; not printed\n", entry.name);
            continue;
        }
        if (!platform::file_exists(path)) {
            std::fprintf(err, "kest_pins: %s not found; %s stays unpinned\n", path.c_str(), entry.name);
            continue;
        }
        std::optional<uint64_t> digest = pin_payload_digest(path);
        if (!digest) {
            std::fprintf(err, "kest_pins: %s cannot be read or is shorter than its 4-byte magic\n", path.c_str());
            return -1;
        }
        std::fprintf(out, "%s 0x%016llx\n", entry.name, static_cast<unsigned long long>(*digest));
        ++lines;
    }
    return lines;
}
