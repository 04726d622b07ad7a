#include "game/saves/retail_save.h"

#include "game/saves/progress_image.h"
#include "game/saves/retail_image.h"
#include "game/saves/save_files.h"
#include "game/saves/save_records.h"
#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// Play-record bytes 21..23 of a fresh image, and the default Versus set choice of every CO (slot k uses set k - 1).
constexpr uint32_t kFreshSettingsAt = 21;
constexpr uint8_t kFreshSetting = 2;
constexpr uint32_t kDefaultSetChoice = 0xE4;
constexpr uint32_t kSetChoiceShift = 19;
constexpr uint32_t kSetChoiceMask = 0xFFu << kSetChoiceShift;
// A profile's campaign state, whose byte 0 (the mission of the last result) is 28 when there is none.
constexpr uint8_t kNoLastMission = 28;

// After the retail save refused the start, or after a start that found none began a fresh one (or failed to): names
// every whole copy kept beside it, and how to go on from each. The ".bak" file (the copy from before its last save,
// which a stop between the save's steps left there) when the save itself is there, so that the game reads the ".bak"
// file in its place once the save is moved away; and each copy of the ".bak" file that a save kept aside as
// ".bak.kept" (".bak.kept-2" ...) beside a damaged save, which the game reads only under the save's name (a save
// there, a fresh one included, is to be moved away first). Only a copy that the reader takes is named.
void retail_say_whole_copies()
{
    const std::string path = port_save_path(kSaveRetailVariable, kSaveRetailDefault);
    const bool there = platform::path_exists(path);
    const auto whole
        = [](const std::vector<uint8_t>& bytes) { return retail_save_refusal(bytes.data(), bytes.size()).empty(); };
    std::vector<uint8_t> bytes;
    // Fixed: the start refused a damaged retail save and named no copy, though a whole one was beside it.
    if (there && read_own_backup(path, kRetailReadSize, &bytes) == SaveRead::Read && whole(bytes))
        port_report_whole("%s.bak is whole: it holds the copy from before the last save of %s. To go on from that "
                          "copy, move %s away and start the game again; the game then reads %s.bak in its place.",
            path.c_str(), path.c_str(), path.c_str(), path.c_str());
    // Fixed: an import stopped between its two moves (a kill, or a move that failed) left the damaged save beside its
    // whole copy at ".bak.kept", and the start that refused the save named none.
    for (const std::string& kept : save_last_good_copies(path)) {
        if (save_read_bytes(kept, kRetailReadSize, &bytes, nullptr) != SaveRead::Read || !whole(bytes))
            continue;
        const std::string away = there ? "move " + path + " away, " : std::string();
        port_report_whole("%s is whole: it holds an earlier copy of %s, kept aside by a save of it. To go on from "
                          "that copy, %srename %s to %s and start the game again.",
            kept.c_str(), path.c_str(), away.c_str(), kept.c_str(), path.c_str());
    }
}

} // namespace

void play_records_default_set_choices(uint8_t* play)
{
    for (uint32_t co = 0; co < 28; ++co) {
        uint8_t* word = play + kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co;
        byte_cursor::store_u32le(
            word, (byte_cursor::load_u32le(word) & ~kSetChoiceMask) | kDefaultSetChoice << kSetChoiceShift);
    }
}

void retail_image_fresh(uint8_t* image)
{
    std::memset(image, 0, kRetailProgressImageSize);
    std::memcpy(image + kRetailImageFlagBlock, save_records_state.gGameFlagsMid, kGameFlagsMidSize);
    uint8_t* play = image + kRetailImagePlayRecords;
    std::memcpy(play, save_records_state.gPlayRecords, kPlayRecordsSize);
    std::memset(play + kFreshSettingsAt, kFreshSetting, 3);
    play_records_default_set_choices(play);
    for (uint32_t profile = 0; profile < 3; ++profile)
        image_campaign_state(image, profile)[0] = kNoLastMission;
}

RetailImagePtr open_retail_image(bool* existed)
{
    if (existed != nullptr)
        *existed = false;
    RetailImagePtr image(new (std::nothrow) uint8_t[kRetailProgressImageSize]);
    if (!image)
        return nullptr;
    // Fixed: only the name itself was looked for. After a kill that left just the ".bak" file (and a complete
    // ".tmp"), a fresh image was written and its rename removed the ".bak": every campaign clear was lost. The
    // ".bak" file is read when the name is missing, as by every save reader.
    // Fixed: a save that could not be read (a failed open or read, a FIFO, a folder or a link that leads nowhere
    // under the name) counted as none, and a fresh image was written over it. Only a save that is not there at all
    // gives a fresh image; one that cannot be read fails the operation and is kept as it is.
    bool missing = false;
    char message[kRetailMessageSize] = "";
    const int read = retail_save_read_own(image.get(), message, sizeof(message), &missing);
    if (existed != nullptr)
        *existed = !missing;
    if (missing) {
        retail_image_fresh(image.get());
        return image;
    }
    std::memcpy(port_retail_save_message_buffer(), message, sizeof(message));
    return read != 0 ? std::move(image) : nullptr;
}

int write_retail_image(const uint8_t* image)
{
    std::unique_ptr<uint8_t[]> save(new (std::nothrow) uint8_t[kRetailSaveSize + kRetailFooterBytes]);
    if (!save)
        return 0;
    port_retail_save_encode(image, save.get());
    const std::string path = port_save_path(kSaveRetailVariable, kSaveRetailDefault);
    // A save read in the emulator's form is written in it: the image, then the same footer.
    const uint8_t* footer = retail_save_footer(path);
    if (footer != nullptr)
        std::memcpy(save.get() + kRetailSaveSize, footer, kRetailFooterBytes);
    return write_campaign_file(
        path.c_str(), save.get(), kRetailSaveSize + (footer != nullptr ? kRetailFooterBytes : 0));
}

int port_retail_save_prepare()
{
    if (port_save_mode() != SaveMode::Retail)
        return 1;
    bool existed = false;
    RetailImagePtr image = open_retail_image(&existed);
    if (!image) {
        retail_say_whole_copies();
        return 0;
    }
    if (existed)
        return 1;
    const int written = write_retail_image(image.get());
    // Fixed: an import stopped after both of its moves (the whole ".bak" file to ".bak.kept", the damaged save to
    // ".damaged") left no save at the name, and the start began a fresh one without naming the whole copy beside it.
    // It goes on as at a first start and names each one, after the fresh save's write, so that the line says to move
    // that away first when it was written.
    retail_say_whole_copies();
    if (written != 0)
        return 1;
    const std::string path = port_save_path(kSaveRetailVariable, kSaveRetailDefault);
    std::snprintf(port_retail_save_message_buffer(), kRetailMessageSize, "Could not write %s.", path.c_str());
    return 0;
}
