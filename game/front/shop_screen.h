// The Varovu Duvu shop (FRONT_SHOP): the catalogue's rows on offer, six a page, bought for the points earned in
// battle. A purchase takes the points, sets the row's ownership in the progress flags and saves at once; a save that
// fails puts the flag block and the points back exactly as they were.
//
// Prompts: 0 browsing, 1 the opening message, 2 the purchase question, 3 the result message.
#pragma once

#include <cstdint>

inline constexpr uint32_t kShopPageRows = 6;

// The sizes of the screen's art.
inline constexpr uint32_t kShopTobbeBytes = 13824;
inline constexpr uint32_t kShopLayerBytes = 2048;

// The prompt over the list: none, the greeting on opening, the purchase question, a purchase's outcome.
enum ShopPrompt : uint32_t {
    kShopPromptNone = 0,
    kShopPromptGreeting = 1,
    kShopPromptQuestion = 2,
    kShopPromptOutcome = 3,
};

// The screen's state, which lives while the shop is open, and its art (one record; port_front_shop_reset assigns a
// default one).
struct ShopState {
    uint32_t items[96] {}; // catalogue rows on offer, in catalogue order
    uint32_t count = 0;
    uint32_t page = 0;
    uint32_t row = 0; // the highlighted entry of the page, 0..5
    uint32_t prompt = 0;
    uint32_t no = 0; // the purchase question: 0 Yes highlighted, 1 No
    const char* message = ""; // the message of the greeting and outcome prompts
    uint32_t assets_ready = 0;
    uint8_t tobbe[kShopTobbeBytes] {};
    uint8_t layer[kShopLayerBytes] {};
};

extern ShopState shop;

// The points: the u32 at the start of the play records.
uint32_t shop_points();
// Rebuilds the rows on offer and brings the page and the row back inside them.
void shop_refresh();
// Turns the page by `step` (+1 or -1) with wrap-around, keeping the row inside the page.
void shop_change_page(int32_t step);
// Buys the highlighted row (see above); sets the prompt and the message.
void shop_buy();
// Opens the shop from the main menu: its art on first use ("Shop resources unavailable" in the log and -1 when it
// cannot be read), the seeding of progress that was never seeded, the list and the welcome message; 0 when open.
int shop_open();

// The screen's branches of the key, tap and drawing dispatchers (`upper` 1 for the upper screen).
int32_t shop_keys();
int32_t shop_click(int32_t x, int32_t y);
int shop_draw(uint32_t* pixels, int upper);

uint32_t port_front_shop_count();
uint32_t port_front_shop_page();
uint32_t port_front_shop_prompt();
// The highlighted row's price, 0 when nothing is on offer.
uint32_t port_front_shop_price();

// Clears the screen's state and art (start of each test).
void port_front_shop_reset();
// Checks the shopkeeper's fixed lines against the game font of the prepared ui data: each line holding a character
// the font cannot show gets one line naming it in the log and on standard error ("Shop: ..."). The number of lines.
uint32_t shop_check_texts();
