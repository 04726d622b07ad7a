/*
 * Loads the intro's files into a cache and copies, unpacks or fills data in the intro's own
 * buffers. Names go through the cache; small ids go to the commander palettes and picture files.
 * Copies, fills and unpacking first ask intro_capacity how many bytes remain in the known region
 * that holds the destination. On failure a text goes to the intro fault and the call returns
 * early. The clock functions count frames from a stored start, and closing frees the cache, which
 * ends the life of pointers obtained from it.
 */
#include "game/intro/intro_services.h"

#include "game/intro/intro_binding.h"
#include "game/intro/intro_errors.h"
#include "game/intro/intro_state.h"
#include "game/intro/intro_tasks.h"
#include "game/intro/intro_video.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_presentation_tables.h"
#include "game/shell/runtime/lz77.h"
#include "game/shell/runtime/rom_files.h"
#include "platform/fs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

// Holds the two work buffers that intro_capacity accepts as destinations; the module reset zeroes
// them, a plain close does not.
IntroServicesState intro_services;

namespace {

// A name value this small is an id, not a pointer.
constexpr uintptr_t kServiceKeyLimit = 4096;
// Ids of commander pictures and palettes, the commanders.
constexpr uint32_t kServiceCoIdLimit = 0x10000;
// An id is one of these bases plus the commander's number: 0x1005 is the picture of commander 5,
// 0x2005 the palette of the same commander.
constexpr uint32_t kServiceCoPicture = 0x1000;
constexpr uint32_t kServiceCoPalette = 0x2000;
constexpr uint32_t kServiceCoCount = 28;
constexpr uint32_t kServiceCoPaletteBytes = 32;
constexpr uint64_t kServiceCoFileMaxBytes = 65536;
// Paths stay below this many characters.
constexpr size_t kServicePathLimit = 1024;
// Bytes of a commander's row of body file names and of palettes.
constexpr uint32_t kServiceBodyRowBytes = sizeof(co_info_body_files) / kServiceCoCount;
// A row can be longer than the 32 bytes copied from it; co_copy takes only the row's first
// palette.
constexpr uint32_t kServicePaletteRowBytes = sizeof(port_co_mood_palettes) / kServiceCoCount;
// Bytes of a map entry; map rows are 32 entries.
constexpr uint32_t kServiceEntryBytes = 2;
constexpr int32_t kServiceMapWidth = 32;

// One cached resource.
struct ServiceResource {
    // Holds the terminator too: names of this length or longer are refused before a slot is
    // filled, so the stored name is not cut short and later lookups match it.
    char name[kIntroResourceNameBytes];
    // Owned by the slot. Slots are not evicted or moved between loads, so a pointer handed out
    // stays good until the close.
    std::unique_ptr<uint8_t[]> data;
    uint64_t size;
};
// The resource cache and the clock, emptied by the close.
struct ServiceCacheState {
    ServiceResource service_cache[kIntroResourceSlots] = {};
    uint32_t service_cache_count = 0;
    // The frame count at which the intro clock started.
    uint32_t service_clock_start = 0;
};
// Slots below the count are filled and have data of at least one byte; lookups stop at the count.
ServiceCacheState service_state;

// The native regions a destination may lie in.
struct ServiceRegion {
    const uint8_t* start;
    uint64_t size;
};

// Tests the half-open range, so start + size is already outside. std::less is used because it
// gives a total order even for pointers into unrelated objects, where the built-in < promises
// none.
bool service_inside(const uint8_t* p, const uint8_t* start, uint64_t size)
{
    const std::less<const uint8_t*> before;
    return !before(p, start) && before(p, start + size);
}

// The cached resource holding `p`, or null.
const ServiceResource* service_resource_of(const uint8_t* p)
{
    for (uint32_t i = 0; i < service_state.service_cache_count; ++i)
        if (service_inside(p, service_state.service_cache[i].data.get(), service_state.service_cache[i].size))
            return &service_state.service_cache[i];
    return nullptr;
}

// Accepts a source only if it lies in a cached resource, because the cache supplies the length
// that bounds the decoder's reading. The source may point past the resource's start.
void service_unpack(const uint8_t* data, uint8_t* dst)
{
    const ServiceResource* resource = service_resource_of(data);
    const uint64_t room = intro_capacity(dst);
    if (resource == nullptr || room == 0) {
        port_fault_keep(intro_fault(), "Invalid intro compressed resource or destination");
        return;
    }
    // Only the bytes from `data` to the end of the file count: 4 bytes into a 1,000-byte resource
    // leaves 996.
    const uint64_t left = resource->size - static_cast<uint64_t>(data - resource->data.get());
    uint64_t written = 0;
    uint64_t consumed = 0;
    if (port_lz77(data, left, dst, room, &written, &consumed) != 0)
        port_fault_keep(intro_fault(), "Invalid intro compressed resource or destination");
}

// Reads commander n's picture from "syogun/<file>" and decodes it into `dst`, zero-filling the rest.
void service_co_picture(uint32_t n, uint8_t* dst)
{
    // `n` must be below kServiceCoCount, which co_copy checks before the call. A file name may
    // fill its whole row without a terminator, hence strnlen; an empty row is a fault.
    const char* row = reinterpret_cast<const char*>(co_info_body_files + n * kServiceBodyRowBytes);
    const std::string file(row, strnlen(row, kServiceBodyRowBytes));
    if (file.empty()) {
        port_fault_keep(intro_fault(), "Intro CO picture kind");
        return;
    }
    const std::string path = port_files_root() + "/syogun/" + file;
    if (path.size() >= kServicePathLimit) {
        port_fault_keep(intro_fault(), "Intro CO path");
        return;
    }
    std::FILE* handle = platform::open_file(path, "rb");
    if (handle == nullptr) {
        port_fault_keep(intro_fault(), "Missing intro CO picture");
        return;
    }
    std::fseek(handle, 0, SEEK_END);
    const long size = std::ftell(handle);
    std::fseek(handle, 0, SEEK_SET);
    // The lower bound also catches the -1 that ftell returns on failure, before the value is cast
    // to an unsigned size.
    if (size < 1 || static_cast<uint64_t>(size) > kServiceCoFileMaxBytes) {
        std::fclose(handle);
        port_fault_keep(intro_fault(), "Intro CO picture size");
        return;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (bytes == nullptr) {
        std::fclose(handle);
        port_fault_keep(intro_fault(), "Intro CO allocation");
        return;
    }
    const size_t got = std::fread(bytes.get(), 1, static_cast<size_t>(size), handle);
    std::fclose(handle);
    uint64_t written = 0;
    uint64_t consumed = 0;
    // The destination must have room for a whole picture even if this one decodes to less, since
    // the fill below writes up to that full size.
    if (got != static_cast<size_t>(size) || intro_capacity(dst) < kIntroCoPictureBytes
        || port_lz77(bytes.get(), got, dst, kIntroCoPictureBytes, &written, &consumed) != 0) {
        port_fault_keep(intro_fault(), "Intro CO compressed picture");
        return;
    }
    // Clears what a shorter picture leaves over, so that no pixels of an earlier picture remain in
    // the buffer.
    std::fill(dst + written, dst + kIntroCoPictureBytes, uint8_t { 0 });
}

} // namespace

// Returns the bytes from `p` to the end of the region that holds it, or 0 if no region does: 16
// bytes into a 256-byte region gives 240. The count stops at that region's end even if another
// lies right behind it, so a write may not run from one buffer into the next. A new destination
// buffer has to be listed here before the copy functions accept it.
uint64_t intro_capacity(const void* p)
{
    const auto* at = static_cast<const uint8_t*>(p);
    const ServiceRegion regions[] = {
        { reinterpret_cast<const uint8_t*>(&intro_state), sizeof(intro_state) },
        { intro_services.intro_bg3_buffer, sizeof(intro_services.intro_bg3_buffer) },
        { intro_services.intro_block_buffer, sizeof(intro_services.intro_block_buffer) },
        { intro_video.intro_bg[0], sizeof(intro_video.intro_bg[0]) },
        { intro_video.intro_bg[1], sizeof(intro_video.intro_bg[1]) },
        { intro_video.intro_obj[0], sizeof(intro_video.intro_obj[0]) },
        { intro_video.intro_obj[1], sizeof(intro_video.intro_obj[1]) },
        { intro_video.intro_pal[0], sizeof(intro_video.intro_pal[0]) },
        { intro_video.intro_pal[1], sizeof(intro_video.intro_pal[1]) },
        { intro_binding_state.B_data_02177b08, sizeof(intro_binding_state.B_data_02177b08) },
        { intro_binding_state.B_data_02178b08, sizeof(intro_binding_state.B_data_02178b08) },
        { intro_binding_state.B_data_02179b08, sizeof(intro_binding_state.B_data_02179b08) },
        { intro_binding_state.B_data_0217ab08, sizeof(intro_binding_state.B_data_0217ab08) },
    };
    for (const ServiceRegion& region : regions)
        if (service_inside(at, region.start, region.size))
            return region.size - static_cast<uint64_t>(at - region.start);
    for (const auto& map : intro_video.intro_maps)
        if (service_inside(at, map, kIntroMapBytes))
            return kIntroMapBytes - static_cast<uint64_t>(at - map);
    return 0;
}

// Returns the resource's bytes, still owned by the cache, or null after a fault. `size` may be
// null and is written only on success.
const uint8_t* B_Ov004_GetResourceData(const char* name, uint64_t* size)
{
    if (reinterpret_cast<uintptr_t>(name) < kServiceKeyLimit) {
        port_fault_keep(intro_fault(), "Invalid intro resource key");
        return nullptr;
    }
    // The lookup comes before the capacity check, so names already loaded still work when the
    // table is full, and a hit reads no file.
    for (uint32_t i = 0; i < service_state.service_cache_count; ++i)
        if (std::strcmp(service_state.service_cache[i].name, name) == 0) {
            if (size != nullptr)
                *size = service_state.service_cache[i].size;
            return service_state.service_cache[i].data.get();
        }
    if (service_state.service_cache_count >= kIntroResourceSlots || std::strlen(name) >= kIntroResourceNameBytes) {
        port_fault_keep(intro_fault(), "Intro resource table capacity");
        return nullptr;
    }
    // The name's prefix picks the folder: nine characters are compared, so any name that starts
    // with "res_wall_" comes from the first one.
    const char* folder = std::strncmp(name, "res_wall_", 9) == 0 ? "pelmar" : "quillsen";
    const std::string path = port_files_root() + "/" + folder + "/" + name;
    if (path.size() >= kServicePathLimit) {
        port_fault_keep(intro_fault(), "Intro resource path too long");
        return nullptr;
    }
    std::FILE* handle = platform::open_file(path, "rb");
    if (handle == nullptr) {
        // This text replaces any earlier one: it names what is missing.
        port_fault_clear(intro_fault());
        port_fault_keep(intro_fault(), "Missing intro resource %.80s", name);
        return nullptr;
    }
    std::fseek(handle, 0, SEEK_END);
    const long length = std::ftell(handle);
    std::fseek(handle, 0, SEEK_SET);
    if (length < 1 || static_cast<uint64_t>(length) > kIntroResourceMaxBytes) {
        std::fclose(handle);
        port_fault_keep(intro_fault(), "Invalid intro resource length");
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[static_cast<size_t>(length)]);
    if (data == nullptr) {
        std::fclose(handle);
        port_fault_keep(intro_fault(), "Intro resource allocation");
        return nullptr;
    }
    const size_t got = std::fread(data.get(), 1, static_cast<size_t>(length), handle);
    std::fclose(handle);
    if (got != static_cast<size_t>(length)) {
        port_fault_keep(intro_fault(), "Intro resource short read");
        return nullptr;
    }
    // A slot is taken only after the whole file has been read, so a failed load uses up no slot
    // and a later call tries the file again.
    ServiceResource& entry = service_state.service_cache[service_state.service_cache_count++];
    std::snprintf(entry.name, sizeof(entry.name), "%s", name);
    entry.data = std::move(data);
    entry.size = static_cast<uint64_t>(length);
    if (size != nullptr)
        *size = entry.size;
    return entry.data.get();
}

// Values below 0x10000 are commander ids; anything else is taken as the address of a resource
// name.
void B_Ov004_CopyResource(uintptr_t name_or_id, void* dst)
{
    if (name_or_id < kServiceCoIdLimit) {
        co_copy(static_cast<uint32_t>(name_or_id), dst);
        return;
    }
    uint64_t size = 0;
    const uint8_t* data = B_Ov004_GetResourceData(reinterpret_cast<const char*>(name_or_id), &size);
    if (data == nullptr)
        return;
    // The whole resource must fit; nothing is copied in part.
    if (intro_capacity(dst) < size) {
        port_fault_keep(intro_fault(), "Intro copy outside native buffer");
        return;
    }
    std::memcpy(dst, data, size);
}

// `data` must come from B_Ov004_GetResourceData, at its start or further in; other memory ends in
// a fault.
void B_Data_Unpack(const void* data, void* dst)
{
    service_unpack(static_cast<const uint8_t*>(data), static_cast<uint8_t*>(dst));
}

void B_Ov004_UnpackResource(const char* name, void* dst)
{
    const uint8_t* data = B_Ov004_GetResourceData(name);
    if (data != nullptr)
        B_Data_Unpack(data, dst);
}

// The low 12 bits give the commander, the bits above them the kind. 0x201B is the palette of
// commander 27, the last one; 0x201C gives 28 and is refused.
void co_copy(uint32_t id, void* dst)
{
    const uint32_t n = id & 0xFFFu;
    if (n >= kServiceCoCount) {
        port_fault_keep(intro_fault(), "Intro CO resource id");
        return;
    }
    auto* out = static_cast<uint8_t*>(dst);
    if (id >= kServiceCoPalette && id < kServiceCoPalette + 0x1000) {
        if (intro_capacity(out) < kServiceCoPaletteBytes) {
            port_fault_keep(intro_fault(), "Intro copy outside native buffer");
            return;
        }
        std::memcpy(out, port_co_mood_palettes + n * kServicePaletteRowBytes, kServiceCoPaletteBytes);
        return;
    }
    if (id >= kServiceCoPicture && id < kServiceCoPicture + 0x1000) {
        service_co_picture(n, out);
        return;
    }
    port_fault_keep(intro_fault(), "Intro CO picture kind");
}

// `length` is in bytes, and memmove allows source and destination to overlap, as when data is
// shifted within one buffer.
void B_Mem_Copy32(const void* src, void* dst, uint32_t length)
{
    if (intro_capacity(dst) < length) {
        port_fault_keep(intro_fault(), "Intro copy outside native buffer");
        return;
    }
    std::memmove(dst, src, length);
}

// Fills with any word, not just zero, lowest byte first: 0x11223344 is stored as 44 33 22 11. Only
// whole words are written, so a length of 10 fills 8 bytes.
void B_Mem_Zero32(uint32_t value, void* dst, uint32_t length)
{
    if (intro_capacity(dst) < length) {
        port_fault_keep(intro_fault(), "Intro clear outside native buffer");
        return;
    }
    auto* out = static_cast<uint8_t*>(dst);
    for (uint32_t word = 0; word < length / 4; ++word)
        for (uint32_t b = 0; b < 4; ++b)
            out[word * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
}

void B_TileMap_AddToEntries(void* map, uint32_t length, int32_t add)
{
    // Just the low 16 bits of the length count, so 0x10000 becomes 0 and changes nothing.
    length &= 0xFFFFu;
    if (intro_capacity(map) < length) {
        port_fault_keep(intro_fault(), "Intro map range");
        return;
    }
    auto* entries = static_cast<uint8_t*>(map);
    for (uint32_t i = 0; i + 1 < length; i += kServiceEntryBytes) {
        // The sum is cut to 16 bits and a carry moves into the high byte: 0x12FF plus 1 becomes
        // 0x1300. The add therefore reaches all bits of the entry, not a tile number alone.
        const auto entry = static_cast<uint16_t>((entries[i] | entries[i + 1] << 8) + add);
        entries[i] = static_cast<uint8_t>(entry);
        entries[i + 1] = static_cast<uint8_t>(entry >> 8);
    }
}

// Position and size are in map entries. The entry at x 3, y 2 starts at byte (2 * 32 + 3) * 2 =
// 134. A width or height of zero or less writes nothing.
void B_Bg_FillRect(void* map, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value)
{
    auto* entries = static_cast<uint8_t*>(map);
    for (int32_t row = y; row < y + height; ++row)
        for (int32_t column = x; column < x + width; ++column) {
            uint8_t* at = entries + static_cast<int64_t>(row * kServiceMapWidth + column) * kServiceEntryBytes;
            // Checked per entry, so a rectangle that leaves the buffer keeps the entries written
            // before the fault.
            if (row < 0 || column < 0 || intro_capacity(at) < kServiceEntryBytes) {
                port_fault_keep(intro_fault(), "Intro map rectangle range");
                return;
            }
            at[0] = static_cast<uint8_t>(value);
            at[1] = static_cast<uint8_t>(value >> 8);
        }
}

// Restarts the count but leaves the event area alone; B_Ov004_ResetClock clears that as well.
void B_Ov004_StartClock(void* state)
{
    service_state.service_clock_start = intro_tasks.intro_ticks;
    static_cast<IntroState*>(state)->elapsed = 0;
}

// Clearing the event area along with the clock lets the next scene's events start from zeroed
// state.
void B_Ov004_ResetClock(void* state)
{
    B_Ov004_StartClock(state);
    std::memset(static_cast<IntroState*>(state)->events, 0, kIntroSceneAreaBytes);
}

// `elapsed` changes only when this is called: with a start at tick 100, a call at tick 130 sets it
// to 30.
void B_Ov004_UpdateElapsedFrames(void* state)
{
    static_cast<IntroState*>(state)->elapsed
        = static_cast<int32_t>(intro_tasks.intro_ticks - service_state.service_clock_start);
}

// Derived from the intro's tick count, not from real time, so it stands still between ticks. One
// tick gives 8,727 and 60 give 523,655. The product is formed in 64 bits because it would pass 32
// bits from tick 129 on, and dividing last keeps the rounding from adding up.
uint64_t B_OS_GetTick()
{
    return uint64_t { intro_tasks.intro_ticks } * 33513982u / 3840u;
}

// Frees the cached files, after which a name is read from disk again. A second call finds a count
// of zero and does no harm.
void port_intro_services_close()
{
    for (uint32_t i = 0; i < service_state.service_cache_count; ++i) {
        service_state.service_cache[i].data.reset();
        service_state.service_cache[i].name[0] = '\0';
        service_state.service_cache[i].size = 0;
    }
    service_state.service_cache_count = 0;
    service_state.service_clock_start = 0;
}

namespace {

// Goes further than the close by also zeroing the two work buffers.
void port_intro_services_reset()
{
    port_intro_services_close();
    std::memset(intro_services.intro_bg3_buffer, 0, sizeof(intro_services.intro_bg3_buffer));
    std::memset(intro_services.intro_block_buffer, 0, sizeof(intro_services.intro_block_buffer));
}

} // namespace

KEST_MODULE_RESET(Subsystem, port_intro_services_reset)
