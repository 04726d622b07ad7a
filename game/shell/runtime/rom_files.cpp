#include "game/shell/runtime/rom_files.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/lz77.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A file decoded by File_UnpackKept: its full path (the data folder's included), the capacity it was decoded into,
// the file's stamp when it was read, and the bytes the decoding wrote.
struct KeptFile {
    std::string full;
    uint64_t capacity = 0;
    platform::FileStamp stamp;
    std::vector<uint8_t> decoded;
};

constexpr uint32_t kKeptFileSlots = 32;

// The file layer's state, cleared by port_file_clear_regions.
struct RomFilesState {
    // Registered destinations, appended in order.
    FileDestination regions[kFileDestinationCount] = {};
    // Destinations in use (0..128).
    uint32_t region_count = 0;
    // The current ROM directory, NUL-terminated, no leading slash.
    char directory[kAssetDirectorySize] = {};
    // The kept files (replaced in turn once all are used) and the next to replace.
    std::vector<KeptFile> kept_files;
    uint32_t kept_next = 0;
};
RomFilesState rom_files;

// Runs of port_file_clear_regions; moves on at every reset too, never back to 0, so no reset clears it.
struct RomFilesClearsState {
    uint32_t clear_count = 0;
};
RomFilesClearsState rom_files_clears;

KeptFile* kept_file(const std::string& full, uint64_t capacity)
{
    for (KeptFile& kept : rom_files.kept_files)
        if (kept.capacity == capacity && kept.full == full)
            return &kept;
    return nullptr;
}

// Closes a file when the read leaves, also when a guarded fault unwinds through it.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Gives a temporary buffer back to the heap it came from.
struct HeapRelease {
    void operator()(uint8_t* buffer) const { port_memory_heap().release(buffer); }
};
using HeapBuffer = std::unique_ptr<uint8_t, HeapRelease>;

// True for a path that may leave the tree or name a drive or a Windows separator.
bool escapes_tree(const char* path)
{
    return std::strstr(path, "..") != nullptr || std::strchr(path, ':') != nullptr
        || std::strchr(path, '\\') != nullptr;
}

// The registered capacity of `destination`, 0 when it is not registered.
uint64_t capacity_of(const void* destination)
{
    for (uint32_t i = 0; i < rom_files.region_count; ++i)
        if (rom_files.regions[i].pointer == destination)
            return rom_files.regions[i].capacity;
    return 0;
}

// The length of an open file, found by seeking to its end; -1 when a seek fails.
int64_t file_length(std::FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long length = std::ftell(file);
    if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return static_cast<int64_t>(length);
}

} // namespace

void port_file_clear_regions()
{
    ++rom_files_clears.clear_count;
    rom_files = RomFilesState {};
}
KEST_MODULE_RESET(Runtime, port_file_clear_regions)

uint32_t port_file_clear_count()
{
    return rom_files_clears.clear_count;
}

void port_file_register(void* pointer, uint64_t capacity)
{
    for (uint32_t i = 0; i < rom_files.region_count; ++i) {
        if (rom_files.regions[i].pointer == pointer) {
            rom_files.regions[i].capacity = capacity;
            return;
        }
    }
    if (rom_files.region_count >= kFileDestinationCount) {
        port_task_fault("native file destination registry full");
        return;
    }
    rom_files.regions[rom_files.region_count++] = FileDestination { pointer, capacity };
}

int FS_ChangeDir(const char* path)
{
    if (path == nullptr || escapes_tree(path)) {
        port_task_fault("invalid asset directory");
        return 0;
    }
    while (*path == '/')
        ++path;
    const size_t length = std::strlen(path);
    if (length >= kAssetDirectorySize) {
        port_task_fault("asset directory too long");
        return 0;
    }
    std::memcpy(rom_files.directory, path, length + 1);
    return 1;
}

namespace {

// The answer of a decoding that wrote `written` bytes: raised to the next multiple of 16. The decoded size is at
// most 24 bits wide, so rounding up cannot wrap.
uint32_t unpacked_size(uint64_t written)
{
    return static_cast<uint32_t>((written + 15) & ~uint64_t { 15 });
}

// File_UnpackTo, keeping what the file decoded to when `keep` is set: a later read of the same full path into the
// same capacity before the next clearing, while the file's stamp is the same, copies the kept output instead of
// reading and decoding the file again.
uint32_t unpack_to(void* destination, const char* path, bool keep)
{
    const std::string root = port_files_root();
    if (path == nullptr || escapes_tree(path)) {
        port_diagnostic("File_UnpackTo: path \"%s\" leaves the ROM file tree", path != nullptr ? path : "(null)");
        port_task_fault("invalid asset path");
        return 0;
    }
    const uint64_t capacity = capacity_of(destination);
    if (capacity == 0) {
        port_diagnostic("File_UnpackTo: %s: destination %p is not registered", path, destination);
        port_task_fault("unregistered native file destination");
        return 0;
    }
    const std::string full = path[0] == '/' ? root + "/" + (path + 1) : root + "/" + rom_files.directory + "/" + path;
    if (full.size() >= kAssetPathLimit) {
        port_task_fault("asset path too long");
        return 0;
    }
    // The stamp is taken before the file is opened, so that a writing in between shows at the next reading.
    platform::FileStamp stamp;
    const bool stamped = keep && platform::file_stamp(full, &stamp);
    if (const KeptFile* kept = stamped ? kept_file(full, capacity) : nullptr; kept != nullptr && kept->stamp == stamp) {
        std::memcpy(destination, kept->decoded.data(), kept->decoded.size());
        return unpacked_size(kept->decoded.size());
    }
    FileHandle file(platform::open_file(full, "rb"));
    if (file == nullptr) {
        port_diagnostic("File_UnpackTo: could not open %s", full.c_str());
        port_task_fault("asset file could not be opened");
        return 0;
    }
    const int64_t length = file_length(file.get());
    if (length < static_cast<int64_t>(kAssetMinLength) || length > static_cast<int64_t>(kAssetMaxLength)) {
        port_diagnostic("File_UnpackTo: %s: length %lld not in %llu..%llu", full.c_str(),
            static_cast<long long>(length), static_cast<unsigned long long>(kAssetMinLength),
            static_cast<unsigned long long>(kAssetMaxLength));
        port_task_fault("invalid asset length");
        return 0;
    }
    const auto size = static_cast<size_t>(length);
    HeapBuffer buffer(static_cast<uint8_t*>(port_memory_heap().allocate(size)));
    if (buffer == nullptr || std::fread(buffer.get(), 1, size, file.get()) != size) {
        port_diagnostic(
            "File_UnpackTo: %s: could not read %llu bytes", full.c_str(), static_cast<unsigned long long>(size));
        port_task_fault("asset read failed");
        return 0;
    }
    file.reset();
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(buffer.get(), static_cast<uint64_t>(length), static_cast<uint8_t*>(destination), capacity, &written,
            &consumed)
        != 0) {
        port_diagnostic("File_UnpackTo: %s: decoder refused the file (%llu of %lld bytes read, %llu of %llu written)",
            full.c_str(), static_cast<unsigned long long>(consumed), static_cast<long long>(length),
            static_cast<unsigned long long>(written), static_cast<unsigned long long>(capacity));
        port_task_fault("unsupported or invalid compressed asset");
        return 0;
    }
    if (stamped) {
        KeptFile* kept = kept_file(full, capacity);
        if (kept == nullptr) {
            if (rom_files.kept_files.size() < kKeptFileSlots)
                rom_files.kept_files.emplace_back();
            kept = &rom_files.kept_files[rom_files.kept_next];
            rom_files.kept_next = (rom_files.kept_next + 1) % kKeptFileSlots;
            kept->full = full;
            kept->capacity = capacity;
        }
        kept->stamp = stamp;
        const auto* output = static_cast<const uint8_t*>(destination);
        kept->decoded.assign(output, output + written);
    }
    return unpacked_size(written);
}

} // namespace

uint32_t File_UnpackTo(void* destination, const char* path)
{
    return unpack_to(destination, path, false);
}

uint32_t File_UnpackKept(void* destination, const char* path)
{
    return unpack_to(destination, path, true);
}

std::string port_files_root()
{
    // Fixed: an empty KEST_FILES was taken as the tree's root, so its files were looked for at the system's root
    // ("/bmap/027"); an empty value counts as unset, as KEST_DATA's and the save variables' do.
    const std::string root = platform::env_get("KEST_FILES").value_or("");
    return root.empty() ? "extract/files" : root;
}

const char* port_file_directory()
{
    return rom_files.directory;
}
