// The driver pack's address probe, which every read of handheld memory by the driver model goes through. Replaced
// when the sound driver pack lands: there the probe covers the pack's data image, and a range outside it is a fatal
// driver error.
#pragma once

#include <cstdint>

// Native pointer to `length` bytes at a handheld address inside the bound image; here nullptr outside it.
uint8_t* kest_probe_qv_address(uint32_t address, uint32_t length);
// Binds `bytes` bytes of memory as the image from handheld address 0x02000000 (nullptr unbinds it).
void port_sound_pending_bind_image(uint8_t* image, uint32_t bytes);
