// Test set-up that writes kit art over loaded presentation records and puts the records' previous bytes back.
#pragma once

#include "game/shell/data/native_presentation.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace presentation_overlay {

// Writes each record of `records` (name and bytes, the record's own size) over the loaded table of that name, and
// restores the previous bytes on restore().
class Overlay {
public:
    void apply(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& records)
    {
        for (const auto& [name, bytes] : records) {
            const PresentationRecord* record = port_presentation_record(name.c_str());
            ASSERT_NE(record, nullptr) << name;
            ASSERT_EQ(record->size, bytes.size()) << name;
            saved_.emplace_back(record, std::vector<uint8_t>(record->table, record->table + record->size));
            std::memcpy(record->table, bytes.data(), bytes.size());
        }
    }
    void restore()
    {
        for (const auto& [record, bytes] : saved_)
            std::memcpy(record->table, bytes.data(), bytes.size());
        saved_.clear();
    }

private:
    std::vector<std::pair<const PresentationRecord*, std::vector<uint8_t>>> saved_;
};

} // namespace presentation_overlay
