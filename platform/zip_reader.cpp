// The ZIP reader over minizip's unzip interface.
#include "platform/zip_reader.h"

#include <minizip/unzip.h>
#include <vector>

#ifdef _WIN32
// windows.h first: iowin32.h uses its types.
#include "platform/win32_text.h"

#include <minizip/iowin32.h>
#include <windows.h>
#endif

namespace platform {

namespace {

constexpr size_t kZipBlock = size_t { 1 } << 20;
constexpr uLong kZipMadeByUnix = 3;
constexpr uLong kZipEncryptedFlag = 1;

std::string zip_error_text(const char* step, int code)
{
    return std::string(step) + " (minizip error " + std::to_string(code) + ")";
}

} // namespace

ZipReader::ZipReader(const std::string& path)
    : archive_(nullptr)
    , started_(false)
    , stated_(0)
{
#ifdef _WIN32
    // The wide file functions, so that any path opens.
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);
    archive_ = unzOpen2_64(win32_wide(path).c_str(), &functions);
#else
    archive_ = unzOpen64(path.c_str());
#endif
    if (archive_ == nullptr)
        error_ = "Cannot open ZIP archive " + path;
}

ZipReader::~ZipReader()
{
    if (archive_ != nullptr)
        unzClose(archive_);
}

// Describes a member in two steps: the first query gives the length of its name, the second fills
// a buffer of that size. A failed move is carried in status, so both queries are skipped and its
// code is reported.
bool ZipReader::next(ZipEntry* entry)
{
    if (archive_ == nullptr)
        return false;
    const int moved = started_ ? unzGoToNextFile(archive_) : unzGoToFirstFile(archive_);
    started_ = true;
    if (moved == UNZ_END_OF_LIST_OF_FILE)
        return false;
    unz_file_info64 info {};
    int status = moved;
    if (status == UNZ_OK)
        status = unzGetCurrentFileInfo64(archive_, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    std::vector<char> name(info.size_filename + 1, '\0');
    if (status == UNZ_OK)
        status = unzGetCurrentFileInfo64(
            archive_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0);
    if (status != UNZ_OK) {
        error_ = zip_error_text("Damaged ZIP directory", status);
        return false;
    }
    entry->name.assign(name.data(), info.size_filename);
    entry->directory = !entry->name.empty() && entry->name.back() == '/';
    entry->encrypted = (info.flag & kZipEncryptedFlag) != 0;
    // The high byte of the version names the system that made the entry, and for Unix the upper
    // half of the external attributes is the file mode. A version of 0x0314 gives 3, and
    // attributes of 0xA1FF0000 give mode 0120777, whose type bits are 0120000, a symbolic link.
    entry->unix_type
        = (info.version >> 8) == kZipMadeByUnix ? static_cast<uint32_t>(info.external_fa >> 16) & 0170000u : 0;
    entry->size = info.uncompressed_size;
    // Kept for read(), which holds the member to this size.
    stated_ = info.uncompressed_size;
    return true;
}

// Works on the member that next() last moved to, so next() must have returned true before.
bool ZipReader::read(const std::function<bool(const uint8_t* bytes, size_t size)>& sink)
{
    error_.clear();
    int status = unzOpenCurrentFile(archive_);
    if (status != UNZ_OK) {
        error_ = zip_error_text("Cannot read ZIP member", status);
        return false;
    }
    static std::vector<uint8_t> block(kZipBlock);
    uint64_t total = 0;
    bool stopped = false;
    while ((status = unzReadCurrentFile(archive_, block.data(), static_cast<unsigned>(block.size()))) > 0) {
        total += static_cast<uint64_t>(status);
        // The total is checked before the sink is called, so a block that goes past the stated
        // size never reaches it. With 100 bytes stated and 120 unpacked, the sink gets nothing of
        // that block.
        if (total > stated_ || !sink(block.data(), static_cast<size_t>(status))) {
            stopped = true;
            break;
        }
    }
    // minizip reports a CRC mismatch only on closing, and only when the member was read to its
    // end, so this result is looked at last.
    const int closed = unzCloseCurrentFile(archive_);
    // Only a stop by the sink leaves here with error() empty. An overrun also sets stopped, but
    // goes on to the size message below.
    if (stopped && total <= stated_)
        return false;
    if (status < 0)
        error_ = zip_error_text("Damaged ZIP member", status);
    else if (total != stated_)
        error_ = "ZIP member size differs from its stated size";
    else if (closed != UNZ_OK)
        error_ = zip_error_text("ZIP member fails its CRC check", closed);
    return error_.empty();
}

} // namespace platform
