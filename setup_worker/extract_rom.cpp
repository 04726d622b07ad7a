#include "setup_worker/extract_rom.h"

#include "game/shell/runtime/rom_image.h"
#include "platform/digest.h"
#include "platform/fs.h"
#include "setup_worker/prepared_files.h"
#include "setup_worker/setup_error.h"
#include "setup_worker/worker_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace setup {

namespace {

// The folder of the extracted file system inside the data folder.
constexpr const char* kExtractFolder = "extract/files";
// The expected digest of the supported image.
constexpr const char* kRomDigestFile = "config/KEVO/rom.sha1";

// The first whitespace-separated token of a text.
std::string extract_first_token(const std::string& text)
{
    const char* const kBlanks = " \t\r\n";
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string::npos)
        return "";
    return text.substr(start, text.find_first_of(kBlanks, start) - start);
}

std::string extract_system_error(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::strerror(error);
}

} // namespace

std::vector<uint8_t> read_whole_file(const std::string& path)
{
    std::FILE* in = platform::open_file(path, "rb");
    if (in == nullptr)
        throw SetupError(extract_system_error("Cannot open", path, errno));
    // One read into a buffer of the file's size; a file that grows meanwhile is read on in pieces.
    std::vector<uint8_t> bytes;
    if (std::fseek(in, 0, SEEK_END) == 0) {
        const long size = std::ftell(in);
        if (size > 0)
            bytes.resize(static_cast<size_t>(size));
        std::rewind(in);
    }
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed)
        throw SetupError(extract_system_error("Cannot read", path, error));
    return bytes;
}

std::vector<uint8_t> extract(const std::string& rom_path, const WorkerData& data, const std::string& stage)
{
    std::vector<uint8_t> image = read_whole_file(rom_path);
    const std::string digest = platform::sha1_hex(image.data(), image.size());
    if (digest.empty())
        throw SetupError("The system could not compute the ROM image's SHA-1");
    if (digest != extract_first_token(data.text(kRomDigestFile)))
        throw SetupError("Input does not match the repository KEVO SHA-1");

    const std::string root = stage + "/" + kExtractFolder;
    const std::vector<native_rom::RomFile> files = native_rom::file_table(image);
    for (const native_rom::RomFile& file : files)
        write_whole_file(root + "/" + file.path, file.bytes.data(), file.bytes.size());
    say("KEVO verified: " + std::to_string(files.size()) + " game files extracted");
    return image;
}

} // namespace setup
