// Writers of the prepared effect files (tilefx.bin, capture.bin, objectfx.bin, blastfx.bin, cargo.bin), each with
// plausible invented contents: one-frame animations and one-sprite cell lists, short ROM names, shake patterns
// ended by x = 0x7FFF, and scripts whose bound records hold their expected handheld addresses with a fitting
// opcode and whose other records use opcodes without an address.
#pragma once

#include "game/shell/base/shared_ids.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One 8-byte script record.
struct EffectScriptRecordData {
    uint16_t opcode = 0;
    uint16_t argument = 0;
    uint32_t value = 0;
};

// The kind of a block of an effect file.
enum class EffectBlockForm { Animation, Cells, Name, Shake, Script };

// A record of a script that holds a handheld address, with the opcode the kit writes for it.
struct EffectBoundRecord {
    uint32_t record;
    uint32_t address;
    uint16_t opcode;
};

// One block of an effect file as the kit lays it out.
struct EffectBlockLayout {
    const char* name;
    EffectBlockForm form;
    uint32_t offset;
    uint32_t size;
    std::vector<EffectBoundRecord> bound;
};

// How the sequences of the kit's animation blocks close after their one frame: End frees the sprite so that its
// effect finishes (as a real folder's explosions do), Stop holds it on its frame until its holder ends it.
enum class AnimationClose { End, Stop };

// One of the four script-carrying effect files.
class EffectFileWriter {
public:
    // `file` is "tilefx.bin", "capture.bin", "objectfx.bin" or "blastfx.bin"; the defaults load. `close` says how
    // the animation blocks' sequences close.
    explicit EffectFileWriter(const std::string& file, AnimationClose close = AnimationClose::End);

    const std::string& name() const { return name_; }
    const char* magic() const;
    uint32_t payload_size() const;
    const std::vector<EffectBlockLayout>& layout() const;
    const EffectBlockLayout& block_layout(const std::string& block) const;

    // The bytes of a data block (any form but Script); keep the size.
    Bytes& block(const std::string& name);
    // The records of a script block.
    std::vector<EffectScriptRecordData>& script(const std::string& name);
    EffectScriptRecordData& record(const std::string& script_name, uint32_t index);

    Bytes payload() const;
    // Writes build/native/<name> as a checksummed container.
    bool write(const PreparedFolder& folder) const;

private:
    std::string name_;
    std::vector<Bytes> data_; // per block (data blocks)
    std::vector<std::vector<EffectScriptRecordData>> scripts_; // per block (script blocks)
};

// cargo.bin: four {dx, dy} pairs of i16, by default the neighbours up, right, down and left.
struct CargoWriter {
    CargoWriter();
    int16_t directions[4][2];
    Bytes payload() const;
    // Writes build/native/cargo.bin as a checksummed container.
    bool write(const PreparedFolder& folder) const;
};

inline constexpr char kCargoFileMagic[5] = "KEG1";
// The four script-carrying effect files, in the order the loader chain reads them.
inline constexpr const char* kEffectFileNames[4] = { "tilefx.bin", "capture.bin", "objectfx.bin", "blastfx.bin" };

// Writes the default tilefx.bin, capture.bin, objectfx.bin, blastfx.bin and cargo.bin, their animations closed by
// `close`.
bool write_effect_files(const PreparedFolder& folder, AnimationClose close = AnimationClose::End);

} // namespace kit
