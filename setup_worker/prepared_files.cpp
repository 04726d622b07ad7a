#include "setup_worker/prepared_files.h"

#include "game/shell/runtime/native_data.h"
#include "platform/fs.h"
#include "setup_worker/setup_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace setup {

uint64_t checksum(const std::vector<uint8_t>& bytes)
{
    return port_native_checksum(bytes.data(), bytes.size());
}

void write_blob(const std::string& path, const char* magic, const std::vector<uint8_t>& payload)
{
    const std::vector<uint8_t> file = port_native_container_bytes(magic, payload.data(), payload.size());
    write_whole_file(path, file.data(), file.size());
}

void write_whole_file(const std::string& path, const uint8_t* bytes, size_t size)
{
    const std::string folder = platform::parent_dir(path);
    if (!folder.empty() && !platform::make_dirs(folder))
        throw SetupError("Cannot create folder " + folder + ": " + std::strerror(errno));
    std::FILE* out = platform::open_file(path, "wb");
    if (out == nullptr)
        throw SetupError("Cannot create " + path + ": " + std::strerror(errno));
    const bool written = size == 0 || std::fwrite(bytes, 1, size, out) == size;
    const int error = errno;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed)
        throw SetupError("Cannot write " + path + ": " + std::strerror(written ? errno : error));
}

} // namespace setup
