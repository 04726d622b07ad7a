// An extracted ROM file tree in a folder, for tests that point KEST_FILES at it:
//     kit::RomTree tree(dir.path());
//     tree.add_lz77("bmap/027", tiles).add_raw("bmap/028", palette);
//     kit::ScopedEnv files("KEST_FILES", tree.root().c_str());
// or held in memory, for a ROM image that embeds the same files (kit::RomTree::in_memory(), then files()).
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <string>
#include <utility>
#include <vector>

namespace kit {

class RomTree {
public:
    // The tree lives in `root` (created when missing); files stay until the folder goes.
    explicit RomTree(std::string root);
    // A tree that writes no folder: files() holds what was added.
    static RomTree in_memory();

    const std::string& root() const { return root_; }
    // root() + "/" + relative
    std::string path(const std::string& relative) const;

    // Writes `raw` compressed as one LZ77 stream (kit::lz77_compress) at `relative`, making its folders.
    RomTree& add_lz77(const std::string& relative, const Bytes& raw);
    // Writes `bytes` as they are (uncompressed files, hand-made or damaged streams).
    RomTree& add_raw(const std::string& relative, const Bytes& bytes);

    // The files of an in-memory tree in the order first added; a file added again keeps its place with its new bytes.
    const std::vector<std::pair<std::string, Bytes>>& files() const { return files_; }

private:
    RomTree() = default;

    std::string root_;
    bool in_memory_ = false;
    std::vector<std::pair<std::string, Bytes>> files_;
};

} // namespace kit
