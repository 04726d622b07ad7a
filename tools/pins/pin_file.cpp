#include "tools/pins/pin_file.h"

#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"
#include "game/sound/driver_pack.h"
#include "platform/fs.h"

#include <cstring>

namespace {

// The prepared files' folder inside a data folder.
constexpr const char* kNativeSubdir = "/build/native";

// A pinned file that does not lie in build/native after a 4-byte magic: the sound driver pack, whose digest the
// game takes over everything after its 16-byte header.
struct PinSpecialFile {
    const char* key;
    const char* subdir; // below the data folder
    uint32_t header;
};
constexpr PinSpecialFile kPinSpecialFiles[] = { { kPackPinKey, "/build/native-audio-driver", kPackHeaderBytes } };

// Keys of the settings table that are digests of prepared files are the files' names.
bool is_file_key(const std::string& name)
{
    const std::string suffix = ".bin";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The data folder of `folder`: itself when it holds build/native, else the folder two levels up (its build/native
// was named).
std::string pin_data_dir(const std::string& folder)
{
    return platform::dir_exists(folder + kNativeSubdir) ? folder : folder + "/../..";
}

const PinSpecialFile* pin_special_file(const char* key)
{
    for (const PinSpecialFile& file : kPinSpecialFiles)
        if (std::strcmp(file.key, key) == 0)
            return &file;
    return nullptr;
}

} // namespace

std::string pin_native_dir(const std::string& folder)
{
    std::string inside = folder + kNativeSubdir;
    return platform::dir_exists(inside) ? inside : folder;
}

std::optional<uint64_t> pin_payload_digest(const std::string& path, uint32_t header)
{
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return std::nullopt;
    uint8_t chunk[65536];
    bool ok = header <= sizeof chunk && std::fread(chunk, 1, header, file) == header;
    uint64_t digest = kNativeChecksumBasis;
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
        // The other keys (layouts, play-counter positions, the ROM's digests, the update feed) are no prepared file's
        // digest: a maintainer adds them by hand, as the usage says, so they pass without a line each.
        if (!is_file_key(entry.name))
            continue;
        const PinSpecialFile* special = pin_special_file(entry.name);
        std::string path = special != nullptr ? pin_data_dir(folder) + special->subdir + "/" + entry.name
                                              : native + "/" + entry.name;
        uint32_t header = special != nullptr ? special->header : static_cast<uint32_t>(kPreparedDataMagicSize);
        if (!platform::file_exists(path)) {
            std::fprintf(err, "kest_pins: %s not found; %s stays unpinned\n", path.c_str(), entry.name);
            continue;
        }
        std::optional<uint64_t> digest = pin_payload_digest(path, header);
        if (!digest) {
            std::fprintf(err, "kest_pins: %s cannot be read or is shorter than its %u-byte %s\n", path.c_str(),
                static_cast<unsigned>(header), special != nullptr ? "header" : "magic");
            return -1;
        }
        std::fprintf(out, "%s 0x%016llx\n", entry.name, static_cast<unsigned long long>(*digest));
        ++lines;
    }
    return lines;
}
