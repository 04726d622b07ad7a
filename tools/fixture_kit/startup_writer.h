// A synthetic startup.bin: the magic "KES1" and 71 task-script records of 8 bytes {u16 opcode, u16 argument,
// u32 value} that fill the eleven startup script tables in order (4, 5, 6, 11, 21, 2, 4, 3, 4, 6 and 5 records).
// The standard scripts name a selection of the handheld addresses that the loader binds, and plain values.
//     kit::StartupScripts scripts;
//     scripts.records().pop_back();   // 70 records
//     scripts.write(folder);          // writes it and pins its digest
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <vector>

namespace kit {

class PreparedFolder;

// One record as the file stores it.
struct StartupRecord {
    uint16_t opcode;
    uint16_t argument;
    uint32_t value;
};

class StartupScripts {
public:
    static constexpr char kMagic[5] = "KES1";
    static constexpr uint32_t kRecordCount = 71;
    static constexpr uint32_t kRecordSize = 8;
    // Records of each of the eleven tables, in file order.
    static constexpr uint32_t kTableSizes[11] = { 4, 5, 6, 11, 21, 2, 4, 3, 4, 6, 5 };

    // A few handheld addresses the standard scripts use (the loader binds each of them).
    static constexpr uint32_t kChildScriptStart = 0x0202D6A8; // starts table 5 as a child task
    static constexpr uint32_t kBankLayout = 0x0202F94C; // the standard VRAM bank layout
    static constexpr uint32_t kWipeStart = 0x02005784; // corner wipe start
    static constexpr uint32_t kWipeUpdate = 0x020051C8; // corner wipe update
    static constexpr uint32_t kMissingDrawFrame = 0x0202ECE0; // a placeholder: MainMenu_DrawFrame
    static constexpr uint32_t kTable3 = 0x0216D724; // the third table

    // The standard scripts.
    StartupScripts();

    // The records in file order; change, add or remove some to damage the file.
    std::vector<StartupRecord>& records() { return records_; }
    const std::vector<StartupRecord>& records() const { return records_; }
    // Record `index` of table `table` (0..10).
    StartupRecord& record(uint32_t table, uint32_t index);
    // The position in the file of record `index` of table `table`.
    static uint32_t position(uint32_t table, uint32_t index);

    // The payload (the records) and the file (magic, payload).
    Bytes payload() const;
    Bytes file() const;
    // Writes build/native/startup.bin and pins its digest; false on failure.
    bool write(const PreparedFolder& folder) const;

private:
    std::vector<StartupRecord> records_;
};

// Writes the standard startup scripts into the folder and pins their digest.
bool write_startup(const PreparedFolder& folder);

} // namespace kit
