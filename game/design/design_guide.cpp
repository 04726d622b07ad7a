/*
 * Runs two parts of the Design Room: an introduction that types out its texts page by page, and
 * the name entry with its on-screen keyboard. Both keep their state in design_guide and store
 * start frames rather than counters, so what shows now is worked out from the current frame.
 * design_guide_begin cuts the texts into pages; after that design_guide_visible gives the typed
 * length, design_guide_advance and design_guide_dismiss take the input, and design_guide_step
 * reports the end once. design_name_open copies the draft's name into an edit buffer, which keys
 * and taps change through design_name_activate. The draft changes only in design_name_accept,
 * while OK and Cancel merely open a confirm panel.
 */
#include "game/design/design_guide.h"

#include "game/design/design_files.h"
#include "game/design/design_hooks.h"
#include "game/design/design_model.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_ui.h"

#include <cstring>

// NOLINTNEXTLINE(readability-identifier-naming)
const char design_name_keys[kNameKeys + 1]
    = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!?,.abcdefghijklmnopqrstuvwxyz:/&-0123456789'    ";

DesignGuideState design_guide;

namespace {

// Text codes of the guide's pages.
constexpr uint8_t kGuideArgFirst = 9; // 9..11 take one argument byte
constexpr uint8_t kGuideArgLast = 11;
constexpr uint8_t kGuidePageBreak = 12;
constexpr uint8_t kGuideLineBreak = 13;
constexpr uint8_t kGuidePageBreakB = 15;
constexpr uint8_t kGuideFirstPrintable = 32;
// Leaves one byte of each line for the terminator.
constexpr uint32_t kGuideLineMost = kGuideLineSize - 1;
constexpr uint32_t kGuideTextMost = 1024;
// The guide types one character every two frames.
constexpr uint32_t kGuideFramesPerChar = 2;
// Sounds.
constexpr uint32_t kGuideTypeSound = 0x10003;
constexpr uint32_t kGuideMoveSound = 0x10002;
constexpr uint32_t kGuideKeySound = 0x10006;
constexpr uint32_t kGuideBackSound = 0x10009;
// The name entry's keyboard: 5 rows of 15 keys of 16 x 16 pixels from (6, 40); the buttons on y 120..143.
constexpr uint32_t kNameColumns = 15;
constexpr uint32_t kNameRows = 5;
// The 15 key columns are shared out among three buttons, five columns to each.
constexpr uint32_t kNameButtonColumns = 5;
constexpr int32_t kNameKeysLeft = 6;
constexpr int32_t kNameKeysRight = 245;
constexpr int32_t kNameKeysTop = 40;
constexpr int32_t kNameKeysBottom = 119;
constexpr int32_t kNameKeySize = 16;
constexpr int32_t kNameButtonsTop = 120;
constexpr int32_t kNameButtonsBottom = 143;
// A button's horizontal extent with both ends included, so 12..75 is 64 pixels wide. Taps in the
// gaps between spans hit nothing.
struct NameButtonSpan {
    int32_t left;
    int32_t right;
    uint32_t key;
};
constexpr NameButtonSpan kNameButtonSpans[]
    = { { 12, 75, kNameCancel }, { 92, 155, kNameOk }, { 180, 243, kNameDelete } };
// The widest name in pixels.
constexpr uint32_t kNameWidthMost = 63;
// The opening prompt: nothing in its first frames; it types until this frame.
constexpr uint32_t kNamePromptQuiet = 12;
// Counted from the same start frame as kNamePromptQuiet, not from the end of the quiet frames.
constexpr uint32_t kNamePromptTyped = 56;
// Printable name bytes; others show as '?'.
constexpr uint8_t kNamePrintableFirst = 32;
constexpr uint8_t kNamePrintableLast = 126;
// One past the last real column (14), so it can mark that no column is remembered.
constexpr uint32_t kNameNoColumn = 15;

uint32_t guide_now()
{
    return design_hooks().port_front_frame();
}

void guide_sound(uint32_t id)
{
    design_hooks().port_unit_audio_effect(id);
}

// --- Guide pages ---------------------------------------------------------------------------------------------------

// Where the next character goes: a page (the guide box's two lines) and the line on it.
struct GuideCursor {
    uint32_t page;
    uint32_t line;
};

// Whether the page was touched: a character written to it, or a carriage return that moved to its second line. A
// page break ends only a touched page, and a text ends the page it leaves touched, so the next text starts a new one;
// an untouched page (such as the one after a break) takes what follows.
bool guide_page_touched(const GuideCursor& at)
{
    return at.line != 0 || design_guide.design_guide_text[at.page][0][0] != '\0';
}

// Ends the page: the next characters go to line 0 of the following page.
void guide_end_page(GuideCursor& at)
{
    ++at.page;
    at.line = 0;
}

// Each text starts on a new page: the page the texts before left touched is ended.
void guide_start_text(GuideCursor& at)
{
    if (guide_page_touched(at))
        guide_end_page(at);
}

void guide_add_char(GuideCursor& at, char c)
{
    // Appends at the line's current end. Characters beyond the line's capacity are dropped;
    // nothing wraps to the next line, so the texts must carry their own breaks.
    char* line = design_guide.design_guide_text[at.page][at.line];
    const size_t length = std::strlen(line);
    if (length < kGuideLineMost) {
        line[length] = c;
        line[length + 1] = '\0';
    }
}

// Cuts one text into pages from `at`.
void guide_cut_text(const char* text, GuideCursor& at)
{
    // The page is checked again on each pass because a break inside the loop can move the cursor
    // past the last page, where no character may be written.
    for (uint32_t i = 0; i < kGuideTextMost && text[i] != '\0' && at.page < kGuidePages; ++i) {
        // The unsigned view keeps bytes from 128 up above the printable limit; as a signed char
        // they would be negative and be dropped as control codes.
        const auto code = static_cast<uint8_t>(text[i]);
        if (code >= kGuideArgFirst && code <= kGuideArgLast) {
            // A text that ends right after the code has no argument byte. Stepping over it would
            // skip the terminator and read on behind the text.
            if (text[i + 1] == '\0')
                break;
            // The argument is skipped unread, so an argument of 12 or 13 does not break the page
            // or line.
            ++i;
        } else if (code == kGuidePageBreak || code == kGuidePageBreakB) {
            if (guide_page_touched(at))
                guide_end_page(at);
        } else if (code == kGuideLineBreak) {
            // The first return moves to the second line, the next one ends the page: "AB", return,
            // "CD", return, "EF" gives one page with AB over CD and a second page starting with
            // EF.
            if (at.line == 0)
                at.line = 1;
            else
                guide_end_page(at);
        } else if (code >= kGuideFirstPrintable) {
            guide_add_char(at, static_cast<char>(code));
        }
    }
}

bool guide_line_shows(const char* line)
{
    // Looks for a byte above the space, so empty lines and lines of spaces alone count as blank.
    // The page packing and the name check both rely on this.
    for (; *line != '\0'; ++line)
        if (static_cast<uint8_t>(*line) > ' ')
            return true;
    return false;
}

uint32_t guide_line_length(uint32_t line)
{
    return static_cast<uint32_t>(std::strlen(design_guide.design_guide_text[design_guide.design_guide_page][line]));
}

uint32_t guide_total()
{
    return guide_line_length(0) + guide_line_length(1);
}

// The characters the typing shows now, without voicing them.
uint32_t guide_typed()
{
    const uint32_t total = guide_total();
    // A forced page shows in full whatever its start frame says.
    if (design_guide.design_guide_forced != 0)
        return total;
    const uint32_t now = guide_now();
    // The first page's start lies in the future during the opening delay; without this test the
    // unsigned subtraction below would wrap to a huge count.
    if (now < design_guide.design_guide_frame)
        return 0;
    uint32_t shown = (now - design_guide.design_guide_frame) / kGuideFramesPerChar;
    if (shown > guide_line_length(0) && guide_line_length(1) != 0)
        --shown;
    return shown < total ? shown : total;
}

// --- Name entry ----------------------------------------------------------------------------------------------------

uint32_t name_length()
{
    return static_cast<uint32_t>(std::strlen(design_guide.design_name_edit));
}

uint32_t name_width(const char* name)
{
    return design_hooks().Text_GetPrintWidth(name);
}

void name_delete()
{
    const uint32_t length = name_length();
    if (length > 0)
        design_guide.design_name_edit[length - 1] = '\0';
    // Any message shown goes away even when the name was already empty; the sound also plays in
    // that case.
    design_guide.design_name_message = nullptr;
    guide_sound(kGuideBackSound);
}

// Opens the confirm dialog over the entry (shown at once, the entry stays behind it), "no" selected.
void name_confirm(uint32_t action)
{
    design_room.design_panel = kDesignPanelConfirm;
    design_guide.design_panel_selection = 1;
    design_guide.design_confirm_action = action;
    design_guide.design_confirm_parent = kDesignPanelName;
    design_guide.design_confirm_frame = guide_now();
    design_guide.design_confirm_forced = 0;
    design_guide.design_confirm_spoken = 0;
}

void name_move_to(uint32_t cursor)
{
    if (cursor != design_guide.design_name_cursor) {
        design_guide.design_name_cursor = cursor;
        guide_sound(kGuideMoveSound);
    }
}

// Moves the cursor in a ring: sideways within a row, and vertically through the five key rows and
// the button row. Cursor values from kNameKeys up are the three buttons. A sideways step wins when
// both directions are given.
void name_move(int32_t dx, int32_t dy)
{
    const uint32_t cursor = design_guide.design_name_cursor;
    if (cursor >= kNameKeys) {
        const uint32_t button = cursor - kNameKeys;
        if (dx != 0) {
            // Adding 2 modulo 3 is a step left without going below zero: button 0 goes to button
            // 2.
            name_move_to(kNameKeys + (button + (dx > 0 ? 1u : 2u)) % 3u);
            return;
        }
        // Leaving the buttons returns to the remembered key column; without one, it goes to the
        // first of the five columns above the button, such as column 10 for button 2.
        uint32_t column = design_guide.design_name_column;
        if (column >= kNameNoColumn)
            column = kNameButtonColumns * button;
        // Down wraps round to the top key row, up enters the bottom one.
        name_move_to((dy > 0 ? 0 : (kNameRows - 1) * kNameColumns) + column);
        return;
    }
    const uint32_t row = cursor / kNameColumns;
    const uint32_t column = cursor % kNameColumns;
    if (dx != 0) {
        // Adding 14 modulo 15 steps left, so column 0 wraps to column 14 of the same row.
        const uint32_t next = (column + (dx > 0 ? 1u : kNameColumns - 1u)) % kNameColumns;
        design_guide.design_name_column = next;
        name_move_to(row * kNameColumns + next);
        return;
    }
    // Remembered before the move so that a trip over the wide buttons comes back to the same
    // column.
    design_guide.design_name_column = column;
    if ((dy < 0 && row == 0) || (dy > 0 && row == kNameRows - 1))
        name_move_to(kNameKeys + column / kNameButtonColumns);
    else
        name_move_to((dy > 0 ? row + 1 : row - 1) * kNameColumns + column);
}

// The entry's first frames take nothing; the opening prompt takes only A, Start or a tap. True when the input was
// taken here.
bool name_prompt_input(bool accept)
{
    // Once the prompt is closed, input passes through to the keyboard.
    if (design_guide.design_name_intro == 0)
        return false;
    const uint32_t now = guide_now();
    if (!accept || now < design_guide.design_name_prompt_frame + kNamePromptQuiet)
        return true;
    // A skip takes the prompt to the end of its typing: its start becomes 56 frames before now (the no-data
    // message's skip instead moves its start 44 frames further back).
    if (now < design_guide.design_name_prompt_frame + kNamePromptTyped)
        design_guide.design_name_prompt_frame = now - kNamePromptTyped;
    else
        design_guide.design_name_intro = 0;
    // The press that closes the prompt is used up as well, so it does not also type a key.
    return true;
}

bool name_opening()
{
    return guide_now() < design_guide.design_name_frame + kNameOpenFrames;
}

} // namespace

// --- Introduction --------------------------------------------------------------------------------------------------

void design_guide_build(uint32_t texts)
{
    // Clearing first matters: characters are appended at each line's existing end, so old text
    // would otherwise stay in front of the new.
    std::memset(design_guide.design_guide_text, 0, sizeof(design_guide.design_guide_text));
    GuideCursor at { 0, 0 };
    for (uint32_t n = 0; n < texts && at.page < kGuidePages; ++n) {
        const char* text = Text_Get(kDesignTextBase + n);
        if (text == nullptr)
            continue;
        guide_start_text(at);
        if (at.page < kGuidePages)
            guide_cut_text(text, at);
    }
    // Packs the pages that show something to the front, in order. Since kept never exceeds page, a
    // page is copied only onto an earlier slot and the two never overlap.
    uint32_t kept = 0;
    for (uint32_t page = 0; page < kGuidePages; ++page) {
        if (!guide_line_shows(design_guide.design_guide_text[page][0])
            && !guide_line_shows(design_guide.design_guide_text[page][1]))
            continue;
        if (kept != page)
            std::memcpy(design_guide.design_guide_text[kept], design_guide.design_guide_text[page],
                sizeof(design_guide.design_guide_text[page]));
        ++kept;
    }
    // The slots behind the kept pages still hold the text of pages that moved forward or were
    // blank.
    for (uint32_t page = kept; page < kGuidePages; ++page)
        std::memset(design_guide.design_guide_text[page], 0, sizeof(design_guide.design_guide_text[page]));
    // At least one page is reported, so page 0 stays valid even when no text shows anything.
    design_guide.design_guide_count = kept > 0 ? kept : 1;
}

void design_guide_begin()
{
    const uint32_t now = guide_now();
    design_guide.design_open_frame = now;
    design_guide.design_intro = 1;
    // This is the number of texts to build from, not of pages cut; one text can fill several
    // pages. A player who has seen the introduction gets only the first text.
    design_guide.design_intro_pages = design_introduction_seen() != 0 ? 1 : kGuideIntroTexts;
    design_guide_build(design_guide.design_intro_pages);
    design_guide.design_guide_page = 0;
    design_guide.design_guide_exit = 0;
    design_guide.design_guide_forced = 0;
    design_guide.design_guide_spoken = 0;
    // Typing starts after the delay; until then guide_typed answers 0.
    design_guide.design_guide_frame = now + kGuideStartDelay;
}

// Changes state as well as answering: when the count has grown since the last call it plays one
// typing sound, however many characters were added. Forced or closing pages stay silent, but the
// count is still recorded.
uint32_t design_guide_visible()
{
    const uint32_t shown = guide_typed();
    if (shown > design_guide.design_guide_spoken) {
        if (design_guide.design_guide_forced == 0 && design_guide.design_guide_exit == 0)
            guide_sound(kGuideTypeSound);
        design_guide.design_guide_spoken = shown;
    }
    return shown;
}

// One press does one thing: it completes a page still typing, else turns to the next page, else
// starts the exit on the last page. Input during the opening delay or the exit is ignored.
void design_guide_advance()
{
    const uint32_t now = guide_now();
    if (now < design_guide.design_open_frame + kGuideStartDelay || design_guide.design_guide_exit != 0)
        return;
    if (guide_typed() < guide_total()) {
        design_guide.design_guide_forced = 1;
        return;
    }
    if (design_guide.design_guide_page + 1 < design_guide.design_guide_count) {
        ++design_guide.design_guide_page;
        // Later pages start typing at once, without the opening delay.
        design_guide.design_guide_frame = now;
        design_guide.design_guide_forced = 0;
        design_guide.design_guide_spoken = 0;
        return;
    }
    // The exit frame doubles as a flag: zero means the guide is not closing.
    design_guide.design_guide_exit = now;
}

// Starts the exit from whatever page is showing, skipping the rest, under the same opening delay
// as design_guide_advance.
void design_guide_dismiss()
{
    const uint32_t now = guide_now();
    if (now >= design_guide.design_open_frame + kGuideStartDelay && design_guide.design_guide_exit == 0)
        design_guide.design_guide_exit = now;
}

// Answers 1 a single time, when the exit frames have run out. Clearing design_intro makes later
// calls answer 0 until the guide begins again.
int design_guide_step()
{
    if (design_guide.design_intro == 0 || design_guide.design_guide_exit == 0
        || guide_now() < design_guide.design_guide_exit + kGuideExitFrames)
        return 0;
    design_guide.design_intro = 0;
    return 1;
}

// --- Name entry ----------------------------------------------------------------------------------------------------

void design_name_open()
{
    const uint8_t* draft = design_room.design_retail_map;
    std::memset(design_guide.design_name_edit, 0, sizeof(design_guide.design_name_edit));
    // Copies up to the first zero byte or kNameLength bytes; without a draft the entry opens
    // empty.
    for (uint32_t i = 0; draft != nullptr && i < kNameLength && draft[kDesignRecordName + i] != 0; ++i) {
        const uint8_t byte = draft[kDesignRecordName + i];
        design_guide.design_name_edit[i]
            = byte >= kNamePrintableFirst && byte <= kNamePrintableLast ? static_cast<char>(byte) : '?';
    }
    const uint32_t now = guide_now();
    design_guide.design_name_cursor = 0;
    design_guide.design_name_column = 0;
    design_guide.design_name_message = nullptr;
    design_guide.design_name_intro = 1;
    design_guide.design_name_frame = now;
    // The prompt's clock starts only when the opening frames are over, so its quiet and typing
    // frames are counted from there.
    design_guide.design_name_prompt_frame = now + kNameOpenFrames;
    design_room.design_panel = kDesignPanelName;
}

void design_name_keys_input(uint32_t pressed, uint32_t repeated)
{
    if (name_opening() || name_prompt_input((pressed & (kKeyA | kKeyStart)) != 0))
        return;
    // When several buttons are pressed together, B comes before Start and Start before A;
    // directions count only when none of them is pressed.
    if ((pressed & kKeyB) != 0) {
        name_delete();
        return;
    }
    if ((pressed & kKeyStart) != 0) {
        design_name_activate(kNameOk);
        return;
    }
    if ((pressed & kKeyA) != 0) {
        design_name_activate(design_guide.design_name_cursor);
        return;
    }
    // Directions use the repeated keys, unlike the buttons above. Right beats left and down beats
    // up if both are set.
    const int32_t dx = (repeated & kKeyRight) != 0 ? 1 : ((repeated & kKeyLeft) != 0 ? -1 : 0);
    const int32_t dy = (repeated & kKeyDown) != 0 ? 1 : ((repeated & kKeyUp) != 0 ? -1 : 0);
    if (dx != 0 || dy != 0)
        name_move(dx, dy);
}

void design_name_tap(int32_t x, int32_t y)
{
    if (name_opening() || name_prompt_input(true))
        return;
    if (x >= kNameKeysLeft && x <= kNameKeysRight && y >= kNameKeysTop && y <= kNameKeysBottom) {
        // The bounds above span exactly 240 by 80 pixels, so the division gives columns 0..14 and
        // rows 0..4: x 245 gives 239 / 16 = 14.
        const auto column = static_cast<uint32_t>((x - kNameKeysLeft) / kNameKeySize);
        const auto row = static_cast<uint32_t>((y - kNameKeysTop) / kNameKeySize);
        design_guide.design_name_cursor = row * kNameColumns + column;
        design_guide.design_name_column = column;
        design_name_activate(design_guide.design_name_cursor);
        return;
    }
    if (y < kNameButtonsTop || y > kNameButtonsBottom)
        return;
    // The spans do not overlap, so a tap activates at most one button. Unlike a tap on a key, it
    // leaves the cursor where it was.
    for (const NameButtonSpan& span : kNameButtonSpans)
        if (x >= span.left && x <= span.right)
            design_name_activate(span.key);
}

void design_name_activate(uint32_t key)
{
    if (key < kNameKeys) {
        const uint32_t length = name_length();
        // Room for a full name, one more character and the terminator, because the trial name is
        // measured before the length test can refuse it.
        char longer[kNameLength + 2] = {};
        std::memcpy(longer, design_guide.design_name_edit, length);
        longer[length] = design_name_keys[key];
        // The name is limited in characters and in pixels; on refusal the edited name stays as it
        // was and no key sound plays.
        if (length >= kNameLength || name_width(longer) > kNameWidthMost) {
            design_guide.design_name_message = kNameFull;
            return;
        }
        design_guide.design_name_edit[length] = design_name_keys[key];
        design_guide.design_name_message = nullptr;
        guide_sound(kGuideKeySound);
    } else if (key == kNameDelete) {
        name_delete();
    } else if (key == kNameOk) {
        if (!guide_line_shows(design_guide.design_name_edit)) { // empty, or spaces only
            design_guide.design_name_message = kNameEmpty;
        } else if (name_width(design_guide.design_name_edit) > kNameWidthMost) {
            design_guide.design_name_message = kNameTooWide;
        } else {
            name_confirm(kConfirmNameAccept);
        }
    } else if (key == kNameCancel) {
        name_confirm(kConfirmNameCancel);
    }
}

// Writes the edited name into the draft and marks the map unsaved; does nothing without a draft.
// It makes no checks of its own and relies on those made before the confirm dialog opened.
void design_name_accept()
{
    uint8_t* draft = design_room.design_retail_map;
    if (draft == nullptr)
        return;
    // Clears the whole field first, so no bytes of a longer old name remain behind a shorter new
    // one.
    std::memset(draft + kDesignRecordName, 0, kDesignRecordNameSize);
    const uint32_t length = name_length();
    std::memcpy(draft + kDesignRecordName, design_guide.design_name_edit, length);
    draft[kDesignRecordName + length] = 0;
    design_room.design_dirty = 1;
    design_room.design_status = kDesignUnsaved;
}

void design_guide_reset()
{
    design_guide = DesignGuideState {};
}

KEST_MODULE_RESET(Subsystem, design_guide_reset)
