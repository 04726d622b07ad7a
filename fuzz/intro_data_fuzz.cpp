// Fuzzes the intro data file's reader with the request list of the main-program items: a file is accepted with
// every destination filled, or refused with every destination zeroed; nothing is read or written beyond them.
#include "fuzz/fuzz_require.h"
#include "game/intro/intro_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return 0;
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::fclose(file);
        return 0;
    }
    std::rewind(file);
    // Exactly sized destinations, so that a write beyond one meets the address sanitizer.
    std::vector<uint8_t> portrait(76, 0xEE);
    std::vector<uint8_t> first(8, 0xEE);
    std::vector<uint8_t> second(8, 0xEE);
    std::vector<uint8_t> fourth(28, 0xEE);
    const IntroDataRequest requests[] = {
        { 0x02151dac, portrait.size(), portrait.data(), 0 },
        { 0x027c0028, first.size(), first.data(), 0 },
        { 0x027c0040, second.size(), second.data(), 1 },
        { 0x027c01c0, fourth.size(), fourth.data(), 0 },
    };
    const int result = port_intro_data_read(file, requests, 4);
    std::fclose(file);
    fuzz_require(result == 0 || result == 1);
    if (result == 0)
        for (const std::vector<uint8_t>* part : { &portrait, &first, &second, &fourth })
            for (uint8_t byte : *part)
                fuzz_require(byte == 0);
    return 0;
}
