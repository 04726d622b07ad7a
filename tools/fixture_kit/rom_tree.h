// An extracted ROM file tree in a folder, for tests that point KEST_FILES at it:
//     kit::RomTree tree(dir.path());
//     tree.add_lz77("bmap/027", tiles).add_raw("bmap/028", palette);
//     kit::ScopedEnv files("KEST_FILES", tree.root().c_str());
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <string>

namespace kit {

class RomTree {
public:
    // The tree lives in `root` (created when missing); files stay until the folder goes.
    explicit RomTree(std::string root);

    const std::string& root() const { return root_; }
    // root() + "/" + relative
    std::string path(const std::string& relative) const;

    // Writes `raw` compressed as one LZ77 stream (kit::lz77_compress) at `relative`, making its folders.
    RomTree& add_lz77(const std::string& relative, const Bytes& raw);
    // Writes `bytes` as they are (uncompressed files, hand-made or damaged streams).
    RomTree& add_raw(const std::string& relative, const Bytes& bytes);

private:
    std::string root_;
};

} // namespace kit
