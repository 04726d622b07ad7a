// ZIP packages for the updater's tests, written with minizip's writer (the library the updater reads them with).
// Each member states what a test needs: its Unix type, an encryption flag, or a stated size other than its data's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct ZipMember {
    std::string name; // a directory's ends with '/'
    std::string data; // a symbolic link's target for a link
    uint32_t unix_mode = 0100644; // recorded as made on Unix; 0: made on FAT, no Unix type
    bool encrypted_flag = false; // only the flag: the data stays plain
    int64_t stated_size = -1; // >= 0: stored as it is, stating this uncompressed size instead of the data's
};

// Writes a ZIP archive of `members` in their order (deflated unless a stated size is given); false on failure.
bool write_zip(const std::string& path, const std::vector<ZipMember>& members);

} // namespace kit
