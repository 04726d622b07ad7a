/*
 * Runs the shop: it lists the catalogue rows that are on offer and not yet owned, lets the player
 * page through them by keys or taps, and sells one after a question. All of it works on the one
 * record `shop`, whose prompt field decides how input is taken: a message or question on show is
 * answered before the list reacts. shop_open must succeed first, since it decodes the art, seeds
 * fresh progress and builds the list that the other functions index. A purchase changes flags and
 * points in memory, saves them, and either rebuilds the list or puts the old values back. Drawing
 * only reads the record.
 */
#include "game/front/shop_screen.h"

#include "game/front/front_assets.h"
#include "game/front/front_dialogue.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/front/shop_catalog.h"
#include "game/saves/game_flag_ranges.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "game/shell/runtime/lz77.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

ShopState shop;

namespace {

constexpr const char* kShopWelcome = "Welcome to Varovu Duvu!";
constexpr const char* kShopBare = "I'm outta everything.\rMy shelves are bare.";
constexpr const char* kShopPoor = "You don't have enough points.";
constexpr const char* kShopThanks = "Thanks for your business!";
constexpr const char* kShopSaveFailed = "Could not save your purchase.";
// The purchase question's two answers, the highlighted one marked.
constexpr const char* kShopAnswerYes = ">Yes    No";
// Yes and No keep their character positions in both strings (1 and 8), so only the mark moves
// between them.
constexpr const char* kShopAnswerNo = " Yes   >No";

constexpr uint32_t kShopLastCategory = 22;

// Layout of the lower screen.
constexpr int32_t kShopPanelLeft = 12;
// The panel covers columns 12 to 219, which makes kShopListRight its last column, inclusive like
// kShopListBottom.
constexpr int32_t kShopPanelWidth = 208;
constexpr int32_t kShopBarLeft = 16;
constexpr int32_t kShopBarWidth = 200;
constexpr int32_t kShopListTop = 40;
// Rows 40 to 135 are 96 pixels, room for six entries of 16 pixels.
constexpr int32_t kShopListBottom = 135;
constexpr int32_t kShopListRight = 219;
constexpr int32_t kShopRowHeight = 16;
constexpr int32_t kShopButtonX = 224;
constexpr int32_t kShopPrevTop = 64;
// The three buttons are drawn 32 pixels high and stacked without gaps, so each top also ends the
// tap area of the button above it.
constexpr int32_t kShopNextTop = 96;
constexpr int32_t kShopBackTop = 128;
constexpr int32_t kShopDialogueY = 144;
constexpr int32_t kShopAnswerTop = 160;
constexpr int32_t kShopYesLeft = 56;
// Taps split here: x 56 to 99 is Yes, 100 and beyond is No. Moving the answer text means moving
// these limits too.
constexpr int32_t kShopNoLeft = 100;
constexpr int32_t kShopTextX = 56;
constexpr int32_t kShopTextY = 152;
constexpr int32_t kShopAnswerX = 64;
constexpr int32_t kShopAnswerY = 168;
constexpr uint32_t kShopPanelWhite = 0xFFF8F8F8u;
constexpr uint32_t kShopRed = 0xFFFF3030u;
constexpr uint32_t kShopBlue = 0xFF5050FFu;
constexpr uint32_t kShopBar = 0xFFEDF0F1u;
constexpr uint32_t kShopBarShade = 0xFFB8C5CDu;
constexpr uint32_t kShopFunds = 0xFF103020u;
constexpr uint32_t kShopInk = 0xFF101010u;
constexpr uint32_t kShopMarkerColours = 0xFFD0A051u;
constexpr uint32_t kShopMarkerMaps = 0xFF5C9DCCu;
constexpr uint32_t kShopMarkerOther = 0xFF6CA269u;
constexpr uint32_t kShopPictureColours = 26;
constexpr uint32_t kShopPictureMaps = 24;
// The shopkeeper: dialogue face 16, and his large portrait's place on the upper screen.
constexpr uint32_t kShopKeeper = 16;
constexpr int32_t kShopPortraitX = 200;
constexpr int32_t kShopPortraitY = 128;
constexpr int32_t kShopUnitScale = 256;
constexpr uint32_t kShopHeading = 0x7d000001;

bool shop_flag(GameFlag flag)
{
    return front_hooks().GameFlag_IsSet(flag) != 0;
}

// The row's category gate.
bool shop_gate(const ShopCatalogRow& row)
{
    // A stand-alone CO row with the same bit, used only to ask whether that CO is unlocked;
    // shop_row_owned reads nothing but kind and bit. The colours of CO 1 (category 22, 200 points)
    // thus appear only once CO 1 itself, sold for 2000 points, is owned.
    const ShopCatalogRow co { 0, 0, 0, 0, kShopKindCo, row.bit };
    switch (row.category) {
    case 0:
    case 10:
    case 13:
    case 21: return shop_flag(kFlagNormalCampaignCleared);
    case 1: return shop_flag(kFlagHardCampaignCleared);
    case 2: return shop_flag(kFlagSurvivalFundsCleared);
    case 3: return shop_flag(kFlagSurvivalTimeCleared);
    case 4: return shop_flag(kFlagSurvivalTurnsCleared);
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return shop_flag(kFlagCombatCleared);
    case 16: return true;
    case 17: return GameFlagRange_AnySet(kFlagShopCategory17Offered) != 0;
    case 18:
    case 20: return shop_flag(kFlagShopCampaignOffered);
    case 19: return shop_row_owned(co) != 0 && shop_flag(kFlagShopColoursOffered);
    case 22: return shop_row_owned(co) != 0;
    default: return false; // 11, 12, 14, 15 and everything above 22
    }
}

// Rounds up: with pages of n rows, n + 1 items give 2n / n = 2 pages. An empty list gives 0, so
// callers must not divide by the result before checking the count.
uint32_t shop_pages()
{
    return (shop.count + kShopPageRows - 1) / kShopPageRows;
}

uint32_t shop_page_entries()
{
    const uint32_t first = kShopPageRows * shop.page;
    // The comparison keeps the unsigned subtraction from wrapping when the page starts at or past
    // the end of the list.
    return shop.count > first ? std::min(kShopPageRows, shop.count - first) : 0;
}

// The list holds catalogue indices, not rows, so the cursor is resolved in two steps. The result
// is null for an empty list or a cursor beyond its end, and callers check for that.
const ShopCatalogRow* shop_selected()
{
    const uint32_t at = kShopPageRows * shop.page + shop.row;
    return shop.count != 0 && at < shop.count ? &shop_catalog[shop.items[at]] : nullptr;
}

void shop_clamp_row()
{
    const uint32_t entries = shop_page_entries();
    // On an empty page entries - 1 would wrap to a huge row number, so the row is left alone.
    if (entries != 0 && shop.row >= entries)
        shop.row = entries - 1;
}

// The points are the first four bytes of the play records, the same bytes that shop_points reads.
// This changes memory only.
void shop_set_points(uint32_t points)
{
    std::memcpy(save_records_state.gPlayRecords, &points, sizeof(points));
}

// The shop's record keeps its contents; shop_open sets the cursor, list and prompt anew on the
// next visit.
void shop_leave()
{
    front_state.screen = FRONT_MAIN_MENU;
    MainMenu_BuildPage6();
    bind_buttons();
}

// Each question starts on Yes, whatever the previous answer was.
void shop_ask()
{
    shop.prompt = kShopPromptQuestion;
    shop.no = 0;
}

int32_t shop_question_keys(uint16_t pressed, uint16_t repeated)
{
    // With two answers, any direction is a toggle, and two directions in one frame still count
    // once. The toggle comes before the A test, so a direction and A together confirm the newly
    // marked answer.
    if ((repeated & (kKeyUp | kKeyDown | kKeyLeft | kKeyRight)) != 0)
        shop.no ^= 1u;
    // B is tested before A, so pressing both declines.
    if ((pressed & kKeyB) != 0) {
        shop.prompt = kShopPromptNone;
    } else if ((pressed & kKeyA) != 0) {
        if (shop.no != 0)
            shop.prompt = kShopPromptNone;
        else
            shop_buy();
    }
    return LAUNCH_NONE;
}

int32_t shop_browse_keys(uint16_t pressed, uint16_t repeated)
{
    // Leaving is handled before the test for an empty list, otherwise a shop with bare shelves
    // could not be left from here.
    if ((pressed & kKeyB) != 0) {
        shop_leave();
        return LAUNCH_NONE;
    }
    if (shop.count == 0)
        return LAUNCH_NONE;
    // The shoulder and face buttons turn one page per press, while Left and Right also repeat when
    // held.
    if ((pressed & (kKeyL | kKeyY)) != 0 || (repeated & kKeyLeft) != 0)
        shop_change_page(-1);
    else if ((pressed & (kKeyR | kKeyX)) != 0 || (repeated & kKeyRight) != 0)
        shop_change_page(1);
    // Counted after the page turn, because the last page may be shorter. With 4 entries, Up from
    // row 0 goes to 3 and Down from row 3 goes to 0.
    const uint32_t entries = shop_page_entries();
    if ((repeated & kKeyUp) != 0)
        shop.row = shop.row == 0 ? entries - 1 : shop.row - 1;
    else if ((repeated & kKeyDown) != 0)
        shop.row = shop.row + 1 >= entries ? 0 : shop.row + 1;
    // Comes last, so the question concerns the row the cursor has reached in this frame.
    if ((pressed & kKeyA) != 0)
        shop_ask();
    return LAUNCH_NONE;
}

// A white panel with a red top and a blue bottom edge, three rows each.
void shop_panel(uint32_t* pixels, int32_t top, int32_t bottom)
{
    // `bottom` is inclusive: a panel from 36 to 139 is 104 rows high, with its blue edge on 137 to
    // 139.
    skin_fill(pixels, kShopPanelLeft, top, kShopPanelWidth, bottom - top + 1, kShopPanelWhite);
    skin_fill(pixels, kShopPanelLeft, top, kShopPanelWidth, 3, kShopRed);
    skin_fill(pixels, kShopPanelLeft, bottom - 2, kShopPanelWidth, 3, kShopBlue);
}

int32_t shop_digits(const char* text)
{
    return static_cast<int32_t>(std::strlen(text));
}

// The purchase question for a price.
void shop_question(char* out, size_t size, uint32_t price)
{
    std::snprintf(out, size, "Buy for %u points?", price);
}

// The text, its carriage return starting a second line 16 rows below.
void shop_say(uint32_t* pixels, const char* text)
{
    // Fixed: the carriage return of the bare shelves' message starts a second line; drawn as one line from x 56, the
    // message would run past the screen's right edge.
    char first[96];
    // The message is copied because the split writes a terminator into it, and the messages are
    // constants. The copy holds 95 characters; anything longer would be cut off.
    std::snprintf(first, sizeof(first), "%s", text);
    char* split = std::strchr(first, '\r');
    if (split != nullptr)
        *split = '\0';
    front_hooks().port_ui_text(pixels, kShopTextX, kShopTextY, first, kShopInk);
    if (split != nullptr)
        front_hooks().port_ui_text(pixels, kShopTextX, kShopTextY + kShopRowHeight, split + 1, kShopInk);
}

void shop_draw_list(uint32_t* pixels)
{
    shop_panel(pixels, 36, 139);
    const uint32_t entries = shop_page_entries();
    // Bars are drawn for the whole page, so a short last page or an empty shop still shows its
    // blank shelves.
    for (uint32_t i = 0; i < kShopPageRows; ++i) {
        const int32_t y = kShopListTop + kShopRowHeight * static_cast<int32_t>(i);
        skin_fill(pixels, kShopBarLeft, y, kShopBarWidth, 14, kShopBar);
        skin_fill(pixels, kShopBarLeft, y + 14, kShopBarWidth, 1, kShopBarShade);
        if (i >= entries)
            continue;
        const ShopCatalogRow& row = shop_catalog[shop.items[kShopPageRows * shop.page + i]];
        const uint32_t marker = row.picture == kShopPictureColours ? kShopMarkerColours
            : row.picture == kShopPictureMaps                      ? kShopMarkerMaps
                                                                   : kShopMarkerOther;
        skin_fill(pixels, 20, y + 3, 6, 10, marker);
        selector_map_name(pixels, 32, y, 145, Text_Get(row.name));
        char price[16];
        std::snprintf(price, sizeof(price), "%u", row.price);
        // Right-aligned at x 208 with 6 pixels a digit: "150" starts at 190 and "5000" at 184.
        clipped_name(pixels, 208 - 6 * shop_digits(price), y, 40, price, kShopInk);
    }
}

void shop_draw_prompt(uint32_t* pixels)
{
    // Without its frame the whole prompt is left out, but the rest of the screen is still drawn.
    if (port_front_draw_dialogue_frame(pixels, kShopDialogueY) != 0)
        return;
    port_front_draw_dialogue_portrait(pixels, kShopKeeper, kShopDialogueY, 0);
    if (shop.prompt == kShopPromptQuestion) {
        // The longest question, with a ten-digit price, takes 27 bytes including the terminator.
        char question[48];
        shop_question(question, sizeof(question), port_front_shop_price());
        shop_say(pixels, question);
        front_hooks().port_ui_text(
            pixels, kShopAnswerX, kShopAnswerY, shop.no == 0 ? kShopAnswerYes : kShopAnswerNo, kShopInk);
    } else {
        shop_say(pixels, shop.message);
    }
}

int shop_draw_lower(uint32_t* pixels)
{
    // The wallpaper goes down first as everything else is painted over it; when it fails, the draw
    // ends with -1.
    if (wallpaper(pixels, 0) != 0)
        return -1;
    skin_window_layer(pixels, shop.layer); // the frame is left out when it cannot be drawn
    shop_panel(pixels, 4, 27);
    selector_map_name(pixels, 16, 7, 48, "FUNDS");
    char points[16];
    std::snprintf(points, sizeof(points), "%u", shop_points());
    const int32_t digits = shop_digits(points);
    // Right-aligned at x 212 like the prices: 1500 points start at 188.
    clipped_name(pixels, 212 - 6 * digits, 7, static_cast<uint32_t>(6 * digits + 8), points, kShopFunds);
    shop_draw_list(pixels);
    char page[24];
    // Pages are shown from 1, and an empty shop shows 0/0.
    std::snprintf(page, sizeof(page), "%u/%u", shop.count != 0 ? shop.page + 1 : 0, shop_pages());
    selector_map_name(pixels, 184, 28, 32, page);
    // The cursor frames rows 38 to 54 for the first entry, starting two pixels above its bar, and
    // is hidden while a prompt has the input.
    if (shop.prompt == kShopPromptNone && shop.count != 0)
        selector_corners(pixels, kShopPanelLeft, 208, 38 + kShopRowHeight * static_cast<int32_t>(shop.row),
            54 + kShopRowHeight * static_cast<int32_t>(shop.row));
    sprite(pixels, kShopButtonX, kShopPrevTop, 32, 32, front_skin.map_tp3 + 512, art_data_02138c68_u8);
    sprite(pixels, kShopButtonX, kShopNextTop, 32, 32, front_skin.map_tp3 + 1024, art_data_02138c68_u8);
    sprite(pixels, kShopButtonX, kShopBackTop, 32, 32, front_art.common_controls + 512, art_data_02138c68_u8);
    // Drawn last so that the dialogue lies on top of the list and buttons.
    if (shop.prompt != kShopPromptNone)
        shop_draw_prompt(pixels);
    return 0;
}

int shop_draw_upper(uint32_t* pixels)
{
    if (wallpaper(pixels, 1) != 0)
        return -1;
    mode_heading(pixels, kShopHeading);
    // These cells are what shop_open decoded, so the upper screen depends on a successful open.
    campaign_cells(pixels, shop.tobbe, sizeof(shop.tobbe), campaign_face_palettes + kShopKeeper * kFrontPaletteBytes,
        power_portrait_oam, sizeof(power_portrait_oam), 0, kShopPortraitX, kShopPortraitY, kShopUnitScale, 0);
    return 0;
}

} // namespace

uint32_t shop_points()
{
    uint32_t points = 0;
    std::memcpy(&points, save_records_state.gPlayRecords, sizeof(points));
    return points;
}

// Rebuilds the list in catalogue order from the current flags, so it must run after any change of
// ownership. Buying a CO can both remove its row and bring in its colours. Page and row are kept
// where possible and otherwise pulled back to the new end: when the only item of the last page
// goes, the page before it is shown.
void shop_refresh()
{
    shop.count = 0;
    for (uint32_t i = 0; i < kShopCatalogRows; ++i) {
        const ShopCatalogRow& row = shop_catalog[i];
        if (shop_row_owned(row) != 0 || row.category > kShopLastCategory)
            continue;
        if (shop_gate(row))
            shop.items[shop.count++] = i;
    }
    // Handled apart because shop_pages() - 1 would wrap with no pages.
    if (shop.count == 0) {
        shop.row = 0;
        shop.page = 0;
        return;
    }
    if (shop.page >= shop_pages())
        shop.page = shop_pages() - 1;
    shop_clamp_row();
}

void shop_change_page(int32_t step)
{
    if (shop.count == 0)
        return;
    const uint32_t pages = shop_pages();
    // Adding the page count first keeps a step of -1 from going below zero: page 0 of 3 gives (0 +
    // 3 - 1) % 3 = 2. This holds for steps no further back than the page count.
    shop.page = (shop.page + pages + static_cast<uint32_t>(step)) % pages;
    shop_clamp_row();
}

void shop_buy()
{
    const ShopCatalogRow* row = shop_selected();
    // Checked again at the moment of sale, so nothing is charged for a row that is missing,
    // already owned or no longer on offer.
    if (row == nullptr || shop_row_owned(*row) != 0 || !shop_gate(*row))
        return;
    const uint32_t points = shop_points();
    shop.prompt = kShopPromptOutcome;
    // An exact amount is enough: 150 points buy a 150-point row and leave 0. The refusal happens
    // before anything is changed, so there is nothing to undo.
    if (points < row->price) {
        shop.message = kShopPoor;
        return;
    }
    // The whole flag block is copied rather than one bit, since a kind-2 row can set two.
    uint8_t flags[kGameFlagsMidSize];
    std::memcpy(flags, save_records_state.gGameFlagsMid, sizeof(flags));
    shop_row_take(*row);
    shop_set_points(points - row->price);
    // Non-zero means the save succeeded. Only then is the list rebuilt; after a failure it still
    // matches the restored flags.
    if (front_hooks().port_war_progress_save() != 0) {
        shop_refresh();
        shop.message = kShopThanks;
        return;
    }
    // Flags and points go back together, so a failed save neither costs points nor leaves the item
    // owned.
    std::memcpy(save_records_state.gGameFlagsMid, flags, sizeof(flags));
    shop_set_points(points);
    shop.message = kShopSaveFailed;
}

int shop_open()
{
    // The art is decoded once and kept for later visits. A failure returns before the front end's
    // screen is changed, and as the ready mark stays unset the next attempt loads again.
    if (shop.assets_ready == 0) {
        FrontFile layer;
        uint64_t consumed = 0;
        bool ok = load_lz77("syogun/00f", shop.tobbe, sizeof(shop.tobbe)) == 0 && layer.read("quillsen/044");
        if (ok) {
            // Cleared first so that a stream shorter than the layer, or an earlier failed attempt,
            // leaves zeros behind instead of old data.
            std::memset(shop.layer, 0, sizeof(shop.layer));
            uint64_t decoded = 0;
            ok = port_lz77(layer.data, layer.size, shop.layer, sizeof(shop.layer), &decoded, &consumed) == 0;
        }
        if (!ok) {
            port_diagnostic("Shop resources unavailable");
            return -1;
        }
        shop.assets_ready = 1;
    }
    // Must precede shop_refresh, which builds the list from the ownership flags that seeding sets.
    if (shop_flags_unseeded() != 0)
        shop_seed_flags();
    shop.no = 0;
    shop.row = 0;
    shop.page = 0;
    shop_refresh();
    shop.prompt = kShopPromptGreeting;
    // Chosen after the refresh, since the greeting depends on whether anything is for sale.
    shop.message = shop.count != 0 ? kShopWelcome : kShopBare;
    front_state.screen = FRONT_SHOP;
    return 0;
}

int32_t shop_keys()
{
    if (gKeypad == nullptr)
        return LAUNCH_NONE;
    const uint16_t pressed = gKeypad->pressed;
    const uint16_t repeated = gKeypad->repeat;
    switch (shop.prompt) {
    case kShopPromptQuestion: return shop_question_keys(pressed, repeated);
    case kShopPromptGreeting:
    case kShopPromptOutcome:
        // With bare shelves B leaves straight from the message; with goods left, A or B just
        // closes it and browsing starts.
        if ((pressed & kKeyB) != 0 && shop.count == 0)
            shop_leave();
        else if ((pressed & (kKeyA | kKeyB)) != 0)
            shop.prompt = kShopPromptNone;
        return LAUNCH_NONE;
    default: return shop_browse_keys(pressed, repeated);
    }
}

int32_t shop_click(int32_t x, int32_t y)
{
    // While the question is open, taps outside the two answers are ignored, so a stray tap neither
    // buys nor cancels.
    if (shop.prompt == kShopPromptQuestion) {
        if (y >= kShopAnswerTop && x >= kShopYesLeft) {
            if (x < kShopNoLeft) {
                shop.no = 0;
                shop_buy();
            } else {
                shop.no = 1;
                shop.prompt = kShopPromptNone;
            }
        }
        return LAUNCH_NONE;
    }
    // A greeting or outcome is closed by a tap anywhere, and that tap does nothing else.
    if (shop.prompt != kShopPromptNone) {
        shop.prompt = kShopPromptNone;
        return LAUNCH_NONE;
    }
    if (x >= kShopButtonX && x < kScreenWidth) {
        if (y >= kShopPrevTop && y < kShopNextTop)
            shop_change_page(-1);
        else if (y >= kShopNextTop && y < kShopBackTop)
            shop_change_page(1);
        else if (y >= kShopBackTop && y < kScreenHeight)
            shop_leave();
        return LAUNCH_NONE;
    }
    if (x < kShopPanelLeft || x > kShopListRight || y < kShopListTop || y > kShopListBottom)
        return LAUNCH_NONE;
    // The bounds test above keeps the difference from being negative: y 73 gives (73 - 40) / 16 =
    // entry 2.
    const uint32_t entry = static_cast<uint32_t>((y - kShopListTop) / kShopRowHeight);
    if (entry >= shop_page_entries())
        return LAUNCH_NONE;
    // The first tap on a row moves the cursor there, and a tap on the row already selected asks to
    // buy it.
    if (entry != shop.row)
        shop.row = entry;
    else
        shop_ask();
    return LAUNCH_NONE;
}

int shop_draw(uint32_t* pixels, int upper)
{
    return upper != 0 ? shop_draw_upper(pixels) : shop_draw_lower(pixels);
}

uint32_t port_front_shop_count()
{
    return shop.count;
}

uint32_t port_front_shop_page()
{
    return shop.page;
}

uint32_t port_front_shop_prompt()
{
    return shop.prompt;
}

// Gives 0 when nothing is selected, so the question text can be built without a check of its own.
uint32_t port_front_shop_price()
{
    const ShopCatalogRow* row = shop_selected();
    return row != nullptr ? row->price : 0;
}

uint32_t shop_check_texts()
{
    char question[48];
    // Built by the same function as the real question, so the check covers its wording and the
    // digits of any price.
    shop_question(question, sizeof(question), 1234567890u); // every digit
    uint32_t lines = 0;
    const char* const texts[]
        = { kShopWelcome, kShopBare, kShopPoor, kShopThanks, kShopSaveFailed, question, kShopAnswerYes, kShopAnswerNo };
    for (const char* text : texts) {
        if (const uint8_t missing = port_font_missing_glyph(text); missing != 0) {
            port_report_line(
                1, "Shop: \"%s\" has character 0x%02x, which the font of ui_data.bin cannot show", text, missing);
            ++lines;
        }
    }
    // The number of texts with a character the font lacks; 0 means that every one of them can be
    // shown.
    return lines;
}

// Drops the decoded art's ready mark along with the list and cursor, so the shop has to be opened
// again before use.
void port_front_shop_reset()
{
    shop = ShopState {};
}

KEST_MODULE_RESET(Subsystem, port_front_shop_reset)
