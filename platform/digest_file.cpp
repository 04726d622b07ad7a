// Digests of files, over the streaming digest of each system's library.
#include "platform/digest.h"
#include "platform/fs.h"

#include <vector>

namespace platform {

std::string sha256_file_hex(const std::string& path)
{
    std::FILE* file = open_file(path, "rb");
    if (file == nullptr)
        return "";
    Sha256Stream digest;
    static std::vector<uint8_t> block(size_t { 1 } << 20);
    bool ok = true;
    size_t count = 0;
    while (ok && (count = std::fread(block.data(), 1, block.size(), file)) > 0)
        ok = digest.update(block.data(), count);
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    return ok ? digest.finish_hex() : "";
}

} // namespace platform
