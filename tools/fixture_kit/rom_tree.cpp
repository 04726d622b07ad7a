/*
 * Stores the files of an extracted ROM tree either in a folder on disk or in a list in memory;
 * both adding methods end in add_raw(), which picks the place and throws when a disk write fails.
 */
#include "tools/fixture_kit/rom_tree.h"

#include "platform/fs.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <stdexcept>
#include <utility>

namespace kit {

RomTree::RomTree(std::string root)
    : root_(std::move(root))
{
    if (!platform::make_dirs(root_))
        throw std::runtime_error("RomTree: cannot create " + root_);
}

RomTree RomTree::in_memory()
{
    // The private default constructor is used because the public one would create a folder.
    RomTree tree;
    tree.in_memory_ = true;
    return tree;
}

std::string RomTree::path(const std::string& relative) const
{
    return root_ + "/" + relative;
}

RomTree& RomTree::add_lz77(const std::string& relative, const Bytes& raw)
{
    return add_raw(relative, lz77_compress(raw));
}

RomTree& RomTree::add_raw(const std::string& relative, const Bytes& bytes)
{
    if (in_memory_) {
        for (auto& [name, data] : files_)
            if (name == relative) {
                // Replacing the bytes in place keeps the file's first position in files().
                data = bytes;
                return *this;
            }
        files_.emplace_back(relative, bytes);
        return *this;
    }
    if (!write_file(path(relative), bytes))
        throw std::runtime_error("RomTree: cannot write " + path(relative));
    return *this;
}

} // namespace kit
