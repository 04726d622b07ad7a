/*
 * Builds an archive in one pass over the members: each entry is opened, filled and closed before
 * the next. The first failure ends the loop, yet the archive is still closed.
 */
#include "tools/fixture_kit/zip_writer.h"

#include <minizip/zip.h>
#include <zlib.h>

namespace kit {

namespace {

// The high byte names the host system (3 is Unix), the low byte the ZIP version, 20 for 2.0.
constexpr uLong kZipWriterMadeByUnix = (3u << 8) | 20u;
constexpr uLong kZipWriterMadeByFat = 20u;

} // namespace

bool write_zip(const std::string& path, const std::vector<ZipMember>& members)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    bool ok = true;
    for (const ZipMember& member : members) {
        zip_fileinfo info {};
        // The Unix mode sits in the upper 16 bits: 0100644 (0x81A4) becomes 0x81A40000.
        info.external_fa = static_cast<uLong>(member.unix_mode) << 16;
        const bool raw = member.stated_size >= 0;
        ok = zipOpenNewFileInZip4_64(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                 raw ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr,
                 0, member.unix_mode != 0 ? kZipWriterMadeByUnix : kZipWriterMadeByFat, member.encrypted_flag ? 1u : 0u,
                 0)
            == ZIP_OK;
        ok = ok
            && (member.data.empty()
                || zipWriteInFileInZip(zip, member.data.data(), static_cast<unsigned>(member.data.size())) == ZIP_OK);
        if (ok && raw) {
            const uLong crc
                = crc32(0, reinterpret_cast<const Bytef*>(member.data.data()), static_cast<uInt>(member.data.size()));
            // In raw mode minizip takes size and CRC from the caller.
            ok = zipCloseFileInZipRaw64(zip, static_cast<ZPOS64_T>(member.stated_size), crc) == ZIP_OK;
        } else if (ok) {
            ok = zipCloseFileInZip(zip) == ZIP_OK;
        }
        if (!ok)
            break;
    }
    // zipClose comes first so that a false `ok` cannot skip it.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace kit
