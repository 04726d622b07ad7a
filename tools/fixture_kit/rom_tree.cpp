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
    if (!write_file(path(relative), bytes))
        throw std::runtime_error("RomTree: cannot write " + path(relative));
    return *this;
}

} // namespace kit
