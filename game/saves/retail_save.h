// The retail save as a whole: opening it as a decoded progress image (or a fresh one built from the game when the
// file does not exist), writing a decoded image back as a fresh save, and the start-up check of retail mode.
#pragma once

#include <cstdint>
#include <memory>

// A decoded progress image of kRetailProgressImageSize bytes.
using RetailImagePtr = std::unique_ptr<uint8_t[]>;

// The retail save decoded; a fresh image from the game when the file does not exist; nothing when it exists but
// cannot be read (the retail save text says why) or memory runs out. `existed` tells which.
RetailImagePtr open_retail_image(bool* existed = nullptr);
// Fills an image from the game: the flag block and the play records (bytes 21..23 set to 2, every CO's Versus
// set choice to the default), each profile's last mission byte 28.
void retail_image_fresh(uint8_t* image);
// Gives every CO of a play-records block the default Versus set choice (slot k uses set k - 1).
void play_records_default_set_choices(uint8_t* play);
// Encodes the image and writes it to the retail save path; 1 on success.
[[nodiscard]] int write_retail_image(const uint8_t* image);
// 0 only in retail mode when the retail save exists but cannot be read, or does not exist and cannot be created.
[[nodiscard]] int port_retail_save_prepare();
