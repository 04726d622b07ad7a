/*
 * Lays a text out into pages, reveals them character by character as their age grows, and draws
 * them plain or inside a dialogue window. campaign_text runs the source through TextLayout, which
 * fills the pages and, beside each character, the age at which it appears; blank pages are then
 * removed. Callers raise the age with campaign_text_age, and drawing stops at the first character
 * not yet due. The dialogue context picks the line width and page height during layout, so it must
 * be set before a text is loaded. One shared state holds everything, so a new text replaces the
 * current one.
 */
#include "game/campaign/campaign_text.h"

#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_objects.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_screen.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_ui.h"

#include <cstring>

namespace {

// The engine.
CampaignTextState campaignText;

// Layout limits: line widths, lines per page, the last position of a page that may start a line, source bytes.
constexpr uint32_t kDialogueWidth = 192;
constexpr uint32_t kTextLineLimit = 236;
constexpr uint32_t kDialogueLines = 2;
constexpr uint32_t kScreenLines = 7;
constexpr uint32_t kPageFull = 470;
constexpr uint32_t kSourceLimit = 16384;
// Layout stops before it would enter this page, so the last page of the array stays empty.
constexpr uint32_t kLastPage = kCampaignTextPages - 1;
// Control bytes.
constexpr uint8_t kTextArgA = 9;
constexpr uint8_t kTextArgB = 10;
constexpr uint8_t kTextSpeed = 11;
constexpr uint8_t kTextPage = 12;
constexpr uint8_t kTextLine = 13;
constexpr uint8_t kTextPause = 14;
constexpr uint8_t kTextPageAlso = 15;
constexpr uint8_t kTextSpace = 32;
// Speeds: the first, the arguments that set one, the pause.
constexpr uint32_t kStartSpeed = 2;
constexpr uint8_t kSpeedFirst = 16;
constexpr uint8_t kSpeedLast = 25;
constexpr uint32_t kPauseTicks = 10;
// The room the page cursor needs after the last word of a page.
constexpr uint32_t kCursorRoom = 16;
// The typing sound, the colours and the window's geometry.
constexpr uint32_t kTypingSound = 0x10003;
constexpr uint32_t kTextColour = 0xFF101010;
constexpr uint32_t kMarkerColour = 0xFF162221;
constexpr uint32_t kChoiceText = 0xC00002AE;
constexpr int32_t kWindowBottom = 144;
constexpr int32_t kMarginInvader = 8;
constexpr int32_t kMarginPortrait = 56;
constexpr uint32_t kMaxLineChars = 127;

// The extra 1 is the gap after each glyph. Control bytes have no width, which lets the measuring
// loops pass over a stored line break without a special case.
uint32_t text_advance(uint8_t c)
{
    return c >= kTextSpace ? ui_glyphs.Ov000_gGlyphWidths[c] + 1u : 0u;
}

// The page cursor's frame by the page's age: a 46-frame bounce of frames 0, 1, 2, 1.
uint32_t text_cursor_frame(uint32_t age)
{
    // Phases 0..11 give frame 0, 12..17 frame 1, 18..39 frame 2 and 40..45 frame 1 again; age 50
    // is phase 4 and so frame 0.
    const uint32_t phase = age % 46;
    if (phase < 12)
        return 0;
    if (phase >= 18 && phase < 40)
        return 2;
    return 1;
}

// The campaign screen's briefing and terms pages show their rows in the dialogue window.
bool text_window_phase()
{
    const uint32_t phase = campaign_picker().phase;
    return phase == kCampaignPhaseBriefing || phase == kCampaignPhaseTerms;
}

// Any one of the three sources is enough. The answer decides the page shape during layout and
// whether revealed characters make the typing sound.
bool text_dialogue_context()
{
    return text_window_phase() || campaignText.event_open != 0 || campaignText.ending_dialogue_active != 0;
}

// The row the window and the margins use: the event line, which the briefing and terms pages also set to their row.
const CampaignDialogue& text_row()
{
    return campaignText.event_line;
}

// The army that sets the margin.
int32_t text_margin()
{
    // The ending's value is both the switch and the army, so it is tested first and overrides the
    // army of the event line. Outside a dialogue the narrow margin applies.
    if (campaignText.ending_dialogue_active != 0)
        return static_cast<int32_t>(campaignText.ending_dialogue_active) == static_cast<int32_t>(kArmyInvader)
            ? kMarginInvader
            : kMarginPortrait;
    if (text_window_phase() || campaignText.event_open != 0)
        return text_row().army == static_cast<int32_t>(kArmyInvader) ? kMarginInvader : kMarginPortrait;
    return kMarginInvader;
}

// The layout's state while a text is laid out.
class TextLayout {
public:
    // The limits are read once here, so a change of context after the layout does not reflow pages
    // already built.
    TextLayout(const uint8_t* source, uint32_t length)
        : source_(source)
        , length_(length)
    {
        limit_ = text_dialogue_context() ? kDialogueWidth : kTextLineLimit;
        lines_ = text_dialogue_context() ? kDialogueLines : kScreenLines;
    }

    void run()
    {
        // Control codes are consumed here and leave no byte in the page, except that a line break
        // may store kTextLine. The continue statements inside the switch go on to the next source
        // byte.
        for (uint32_t i = 0; i < length_ && !stopped_; ++i) {
            const uint8_t c = source_[i];
            switch (c) {
            case kTextArgA:
            // Steps over the argument byte, which could otherwise be taken for a character or
            // another code.
            case kTextArgB: ++i; continue;
            case kTextSpeed:
                // Arguments 16..25 set 0..9 ticks per character, so 18 gives 2. Another value
                // leaves the speed alone, but its byte is still skipped.
                if (i + 1 < length_ && source_[i + 1] >= kSpeedFirst && source_[i + 1] <= kSpeedLast)
                    speed_ = source_[i + 1] - kSpeedFirst;
                ++i;
                continue;
            case kTextPage:
            case kTextPageAlso: break_page(); continue;
            case kTextLine:
                // break_line leaves the line width alone unless it also ends the page, so the
                // caller sets it afterwards.
                break_line();
                w_ = 0;
                continue;
            case kTextPause:
                // At speed 0 characters add no delay, and a pause adds none either.
                if (speed_ != 0)
                    t_ += kPauseTicks;
                continue;
            default: break;
            }
            if (c < kTextSpace)
                continue;
            character(i, c);
        }
        // When the layout stopped early, break_page has already ended the final page.
        if (!stopped_)
            terminate();
    }

private:
    void character(uint32_t at, uint8_t c)
    {
        const uint32_t a = text_advance(c);
        if (c == kTextSpace) {
            if (w_ + a <= limit_) {
                w_ += a;
                store(c);
            } else {
                break_line();
                w_ = a; // the space starts the new line unstored
            }
            return;
        }
        // The whole word is measured at its first character, so that it moves to the next line in
        // one piece if it does not fit.
        if (word_start()) {
            uint32_t j = a;
            uint32_t next = at + 1;
            while (next < length_ && source_[next] > kTextSpace)
                j += text_advance(source_[next++]);
            // Spaces after the word are passed over to find out whether a page end or the end of
            // the source follows.
            while (next < length_ && source_[next] == kTextSpace)
                ++next;
            const uint8_t after = next < length_ ? source_[next] : 0;
            // A word already at the start of a line is not moved, since a fresh line would offer
            // no more room.
            if (w_ > 0 && j > 0) {
                // The last word of a page must also leave room for the page cursor, which sits on
                // an 8-pixel grid. With limit 192, a line ending at 177 passes, as 176 + 16 = 192,
                // while one ending at 185 needs 184 + 16 = 200 and is moved down.
                const bool last = after == 0 || after == kTextPage || after == kTextPageAlso;
                const bool fits
                    = last ? w_ + j <= limit_ && ((w_ + j - 1) & ~7u) + kCursorRoom <= limit_ : w_ + j <= limit_;
                if (!fits) {
                    break_line();
                    w_ = 0;
                }
            }
        }
        w_ += a;
        // Reached by a word wider than a whole line, which is split at the character that crosses
        // the limit.
        if (w_ > limit_) {
            break_line();
            w_ = a;
        }
        // A line break above may have ended the last usable page; storing now would overwrite its
        // terminator.
        if (!stopped_)
            store(c);
    }

    bool word_start() const
    {
        // The check looks at stored characters, not source bytes, so a speed or pause code in the
        // middle of a word does not start a new one.
        if (n_ == 0)
            return true;
        const uint8_t previous = campaignText.pages[p_][n_ - 1];
        return previous == kTextSpace || previous == kTextLine;
    }

    void store(uint8_t c)
    {
        // Fixed: a page is only broken at a line break past position 470, so a run of narrow characters could fill
        // more than the page holds; the characters past its end are left out instead of written over the next page.
        if (n_ + 1 >= kCampaignTextPageBytes)
            return;
        // The time is advanced before it is recorded: a page starts at 1, so at speed 2 its
        // characters appear at ages 3, 5, 7 and so on.
        t_ += speed_;
        campaignText.times[p_][n_] = static_cast<uint16_t>(t_);
        campaignText.pages[p_][n_++] = c;
    }

    void break_line()
    {
        // In a dialogue of two lines the first break stores a line byte and the second turns the
        // page.
        ++k_;
        if (k_ >= lines_ || n_ > kPageFull) {
            break_page();
            return;
        }
        // The break takes the time the next character will get at the current speed, without
        // advancing the clock, so it costs no typing time of its own.
        campaignText.times[p_][n_] = static_cast<uint16_t>(t_ + speed_);
        campaignText.pages[p_][n_++] = kTextLine;
    }

    void terminate() { campaignText.pages[p_][n_] = 0; }

    void break_page()
    {
        terminate();
        // Out of pages: the rest of the source is dropped, and the position stays on the page just
        // ended.
        if (p_ + 1 >= kLastPage) {
            stopped_ = true;
            return;
        }
        ++p_;
        n_ = 0;
        k_ = 0;
        // The clock restarts because the reader's age also returns to 0 on every page turn. The
        // speed is not reset and carries over to the new page.
        t_ = 1;
        w_ = 0;
    }

    const uint8_t* source_;
    uint32_t length_;
    uint32_t limit_ = 0;
    uint32_t lines_ = 0;
    uint32_t p_ = 0;
    uint32_t n_ = 0;
    uint32_t w_ = 0;
    uint32_t k_ = 0;
    uint32_t t_ = 1;
    uint32_t speed_ = kStartSpeed;
    bool stopped_ = false;
};

// A page holding just spaces and line breaks counts as blank.
bool text_page_has_characters(uint32_t page)
{
    for (uint32_t i = 0; i < kCampaignTextPageBytes && campaignText.pages[page][i] != 0; ++i)
        if (campaignText.pages[page][i] > kTextSpace)
            return true;
    return false;
}

uint32_t text_page_length(uint32_t page)
{
    uint32_t length = 0;
    while (length < kCampaignTextPageBytes && campaignText.pages[page][length] != 0)
        ++length;
    return length;
}

// Counts from the start of the page and stops at the first character not yet due. With times 3, 5
// and 7, age 5 reveals two characters.
uint32_t text_revealed_at(uint32_t age)
{
    const uint32_t page = campaignText.page;
    const uint32_t length = text_page_length(page);
    uint32_t count = 0;
    while (count < length && campaignText.times[page][count] <= age)
        ++count;
    return count;
}

void port_campaign_text_reset()
{
    std::memset(&campaignText, 0, sizeof(campaignText));
    // The page count is kept at 1 or more, even before a text is loaded; position and army get the
    // same defaults as when an event closes.
    campaignText.page_count = 1;
    campaignText.event_position = 1;
    campaignText.event_army = 1;
}

} // namespace

const CampaignTextState& port_campaign_text()
{
    return campaignText;
}

void campaign_text(uint32_t text_id)
{
    std::memset(campaignText.pages, 0, sizeof(campaignText.pages));
    std::memset(campaignText.times, 0, sizeof(campaignText.times));
    const char* text = Text_Get(text_id);
    // A missing text skips the layout and ends as a single blank page.
    if (text != nullptr) {
        const auto* source = reinterpret_cast<const uint8_t*>(text);
        const uint32_t length = static_cast<uint32_t>(strnlen(text, kSourceLimit));
        TextLayout(source, length).run();
    }
    // Pages without a character above the space are dropped, the others moved up in order.
    uint32_t kept = 0;
    for (uint32_t page = 0; page < kCampaignTextPages; ++page) {
        if (!text_page_has_characters(page))
            continue;
        if (kept != page) {
            std::memcpy(campaignText.pages[kept], campaignText.pages[page], kCampaignTextPageBytes);
            std::memcpy(campaignText.times[kept], campaignText.times[page], sizeof(campaignText.times[page]));
        }
        ++kept;
    }
    // Pages that moved up are still present at their old places, so everything past the kept ones
    // is cleared.
    for (uint32_t page = kept; page < kCampaignTextPages; ++page) {
        std::memset(campaignText.pages[page], 0, kCampaignTextPageBytes);
        std::memset(campaignText.times[page], 0, sizeof(campaignText.times[page]));
    }
    // With one empty page, campaign_text_turn finds nothing left to type or turn and reports the
    // end at once.
    campaignText.page_count = kept == 0 ? 1 : kept;
    campaignText.page = 0;
    campaignText.age = 0;
}

void campaign_text_age(uint32_t age)
{
    // Both counts are taken before the age changes; the difference is the run of characters that
    // appear now, and each one from the space upwards triggers the typing sound once.
    const uint32_t before = text_revealed_at(campaignText.age);
    const uint32_t after = text_revealed_at(age);
    campaignText.age = age;
    if (!text_dialogue_context())
        return;
    for (uint32_t i = before; i < after; ++i)
        if (campaignText.pages[campaignText.page][i] > 31)
            campaign_hooks().port_unit_audio_effect(kTypingSound);
}

uint32_t campaign_text_revealed()
{
    return text_revealed_at(campaignText.age);
}

void campaign_draw_text(uint32_t* screen, int32_t y, uint32_t colour)
{
    const uint8_t* page = campaignText.pages[campaignText.page];
    const uint32_t revealed = campaign_text_revealed();
    char line[kMaxLineChars + 1];
    uint32_t used = 0;
    int32_t row = 0;
    // The loop runs one step past the revealed characters so that the last, possibly unfinished,
    // line is also drawn. That step does not read the page.
    for (uint32_t i = 0; i <= revealed; ++i) {
        if (i == revealed || page[i] == kTextLine) {
            line[used] = '\0';
            campaign_hooks().port_ui_text(screen, text_margin(), y + 16 * row, line, colour);
            used = 0;
            ++row;
            continue;
        }
        // Characters beyond 127 on a line are left out, which keeps room for the terminator.
        if (used < kMaxLineChars)
            line[used++] = static_cast<char>(page[i]);
    }
}

// The text must not be null. A pause byte counts only outside an argument: 9, 0x14, 'A' gives
// false because 0x14 belongs to code 9, whereas 'A', 0x14 gives true.
bool campaign_text_pauses(const char* text)
{
    constexpr uint8_t kPauseByte = 0x14;
    constexpr uint8_t kArgumentFirst = 9;
    constexpr uint8_t kArgumentLast = 11;
    // A code with its argument byte at the very end counts, as does a code whose argument byte is missing.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    bool after_code = false;
    for (uint32_t i = 0; bytes[i] != 0; ++i) {
        after_code = false;
        if (bytes[i] == kPauseByte)
            return true;
        if (bytes[i] >= kArgumentFirst && bytes[i] <= kArgumentLast) {
            after_code = true;
            // Without this stop, the skip below would step over the terminator and read on past
            // the text.
            if (bytes[i + 1] == 0)
                break;
            ++i;
        }
    }
    return after_code;
}

// The sum includes the gap after the last glyph; a null text gives 0.
int32_t campaign_text_width(const char* text)
{
    int32_t width = 0;
    for (const char* c = text; c != nullptr && *c != 0; ++c)
        width += static_cast<int32_t>(text_advance(static_cast<uint8_t>(*c)));
    return width;
}

// Works from the complete page, not the revealed part, and keeps the width of its last line only.
// For a width of 50 without the final gap, an army other than the invader gets end_x 50 + 56 = 106
// and x 48 + 64 = 112.
void campaign_dialogue_cursor(int32_t* x, int32_t* y, int32_t* end_x)
{
    const uint8_t* page = campaignText.pages[campaignText.page];
    int32_t width = 0;
    int32_t lines = 0;
    for (uint32_t i = 0; i < kCampaignTextPageBytes && page[i] != 0; ++i) {
        if (page[i] == kTextLine) {
            ++lines;
            width = 0;
        } else {
            width += static_cast<int32_t>(text_advance(page[i]));
        }
    }
    if (width != 0)
        --width;
    const bool invader = text_row().army == static_cast<int32_t>(kArmyInvader);
    *end_x = width + (invader ? kMarginInvader : kMarginPortrait);
    *x = 8 * (width / 8) + (invader ? 16 : 64);
    *y = (text_row().screen != 0 ? 160 : 16) + 16 * lines;
}

int campaign_dialogue(uint32_t* screen)
{
    const CampaignDialogue& row = text_row();
    const int32_t y0 = row.screen != 0 ? kWindowBottom : 0;
    campaign_hooks().port_front_draw_dialogue_frame(screen, y0);
    // A failed portrait ends the drawing with the frame already on the screen and no text.
    if (campaign_hooks().port_front_draw_dialogue_portrait(
            screen, row.picture, y0, row.army == static_cast<int32_t>(kArmyInvader) ? 1 : 0)
        < 0)
        return -1;
    campaign_draw_text(screen, y0 + 8, kTextColour);
    // Neither the choice nor the page cursor is shown while the page is still typing.
    if (campaign_text_revealed() < text_page_length(campaignText.page))
        return 0;
    // Only the finale question can have a choice; a negative value falls through to the normal
    // page cursor.
    const int32_t choice = row.text_id == kFinaleQuestionText ? port_campaign_finale_choice(0) : -1;
    if (choice >= 0) {
        const int32_t x = row.army == static_cast<int32_t>(kArmyInvader) ? 16 : 64;
        const char* text = Text_Get(kChoiceText);
        campaign_hooks().port_ui_text(screen, x, y0 + 24, text != nullptr ? text : "", kTextColour);
        // The choice line takes the place of the second text row, 16 below the first, and the
        // marker moves 32 pixels per choice.
        campaign_hooks().port_ui_text(screen, x + 32 * choice, y0 + 24, ">", kMarkerColour);
        return 0;
    }
    int32_t x = 0;
    int32_t y = 0;
    int32_t end_x = 0;
    campaign_dialogue_cursor(&x, &y, &end_x);
    campaign_hooks().port_front_draw_dialogue_cursor(screen, x, y, text_cursor_frame(campaignText.age));
    return 0;
}

// These values are copied into the line by the next port_front_event_text, so this call has to
// come first; a line already open keeps its own.
void port_front_event_context(int32_t position, int32_t army)
{
    campaignText.event_position = position;
    campaignText.event_army = army;
}

void port_front_event_text(uint32_t picture, uint32_t text_id)
{
    // The event is marked open before the text is laid out; otherwise the layout could choose the
    // wide page of seven lines instead of the dialogue's two.
    campaignText.event_open = 1;
    campaignText.event_line
        = CampaignDialogue { picture, text_id, campaignText.event_position, campaignText.event_army };
    campaign_text(text_id);
}

int port_front_event_input(uint32_t keys)
{
    // Each call is one tick of typing, whether or not a key is down. The finale question sees the
    // keys before key A can turn the page, and the result is 1 once A is pressed on a last page
    // that is fully shown.
    campaign_text_age(campaignText.age + 1);
    if (campaignText.event_line.text_id == kFinaleQuestionText)
        port_campaign_finale_choice(keys);
    if ((keys & HandheldKeys::kKeyA) == 0)
        return 0;
    return campaign_text_turn();
}

// Leaves event_open as it is, so the caller's phase must already be briefing or terms for the row
// to get the dialogue layout.
void campaign_text_row(const CampaignDialogue& row)
{
    campaignText.event_line = row;
    campaign_text(row.text_id);
}

int campaign_text_turn()
{
    const uint32_t page = campaignText.page;
    const uint32_t length = text_page_length(page);
    if (campaign_text_revealed() < length) {
        // The first press only completes the page: if its last character is due at 41, the age
        // jumps to 43. Fewer revealed than stored means the length is at least 1, so the index is
        // valid.
        campaign_text_age(static_cast<uint32_t>(campaignText.times[page][length - 1]) + 2);
        return 0;
    }
    if (page + 1 < campaignText.page_count) {
        ++campaignText.page;
        campaignText.age = 0;
        return 0;
    }
    return 1;
}

int port_front_event_draw(uint32_t* pixels)
{
    return campaignText.event_open != 0 ? campaign_dialogue(pixels) : 0;
}

void port_front_event_close()
{
    // The line and its pages stay in place; closing stops the drawing and restores the default
    // context for the next event.
    campaignText.event_open = 0;
    campaignText.event_position = 1;
    campaignText.event_army = 1;
}

void port_front_event_layout(int32_t* text_x, int32_t* end_x, int32_t* cursor_x, int32_t* cursor_y, uint32_t* pages)
{
    *text_x = text_row().army == static_cast<int32_t>(kArmyInvader) ? kMarginInvader : kMarginPortrait;
    campaign_dialogue_cursor(cursor_x, cursor_y, end_x);
    *pages = campaignText.page_count;
}

// A nonzero army switches the ending's dialogue context on, and 0 switches it off. Call it before
// loading the text it applies to.
void port_campaign_ending_dialogue(uint32_t army)
{
    campaignText.ending_dialogue_active = army;
}

// Turns the page even if it is still typing, unlike campaign_text_turn; on the last page nothing
// changes.
void campaign_text_next_page()
{
    if (campaignText.page + 1 < campaignText.page_count) {
        campaignText.page += 1;
        campaignText.age = 0;
    }
}

KEST_MODULE_RESET(Subsystem, port_campaign_text_reset)
