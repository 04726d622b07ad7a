// The least of the flat view's guarded copies that the unit icons need; replaced when the flat tile map view lands.
#include "game/battle_view/map_view_pending.h"

#include "game/battle_view/unit_icons.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/runtime/screen_context.h"

#include <cstring>

namespace {

// Bytes of the background palette a view uses: 16 rows of 16 BGR555 colours.
constexpr uint32_t kViewPaletteBytes = 512;

} // namespace

void Mem_CopyAuto(const void* src, void* dst, uint32_t len)
{
    const uint8_t* area = data_027c0280 != nullptr && data_027c0280->background != nullptr
        ? data_027c0280->background + kViewUnitGraphicsOffset
        : nullptr;
    const uint8_t* target = static_cast<const uint8_t*>(dst);
    if (area == nullptr || target < area || target >= area + kViewUnitGraphicsSize
        || len > static_cast<uint32_t>(area + kViewUnitGraphicsSize - target)) {
        port_task_fault("unregistered unit graphics destination");
        return;
    }
    std::memcpy(dst, src, len);
}

void Palette_Load(const void* src, uint32_t offset, uint32_t len)
{
    if (data_027c0280 == nullptr || data_027c0280->palette == nullptr || offset > kViewPaletteBytes
        || len > kViewPaletteBytes - offset) {
        port_task_fault("invalid map BG view_palette range");
        return;
    }
    if (len != 0)
        std::memcpy(data_027c0280->palette + offset, src, len);
}
