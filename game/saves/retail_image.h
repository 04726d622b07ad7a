// The size of a handheld save's progress image, which the reader of a retail save fills and its callers allocate.
#pragma once

#include <cstdint>

// Size of a handheld save's progress image.
inline constexpr uint32_t kRetailProgressImageSize = 67476;
