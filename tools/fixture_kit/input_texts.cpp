/*
 * Turns layout rectangles and input bindings into the settings texts, and writes sample texts as
 * fuzz seeds. BindingsText starts from the defaults, its chained setters replace single values,
 * and text() joins the current state. No value is checked on the way, which lets the seeds hold
 * invalid settings too.
 */
#include "tools/fixture_kit/input_texts.h"

#include "tools/fixture_kit/fuzz_seeds.h"

#include <utility>
#include <vector>

namespace kit {

std::string layout_text(const LayoutRect& upper, const LayoutRect& lower)
{
    std::string text;
    for (int32_t value : { upper.x, upper.y, upper.w, upper.h, lower.x, lower.y, lower.w, lower.h }) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(value);
    }
    return text;
}

LayoutRect default_upper_rect()
{
    return { 256, 80, 256, 192 };
}

LayoutRect default_lower_rect()
{
    return { 256, 272, 256, 192 };
}

// Both arrays are indexed by Bound, so their order must follow the enum: entry 0 binds A to key 29
// and input 0.
BindingsText::BindingsText()
    // Z X P Return, Right Left Up Down, E Q C Y, Tab; A B Back Start, pad right/left/up/down, shoulders, X Y and
    // the right stick press.
    : keys_ { 29, 27, 19, 40, 79, 80, 82, 81, 8, 20, 6, 28, 43 }
    , pads_ { 0, 1, 4, 6, 14, 13, 11, 12, 10, 9, 2, 3, 8 }
{
}

BindingsText& BindingsText::version(int32_t value)
{
    version_ = value;
    return *this;
}

BindingsText& BindingsText::controller(int32_t enabled)
{
    controller_ = enabled;
    return *this;
}

BindingsText& BindingsText::key(Bound function, int32_t scancode)
{
    // at() throws for a value outside the thirteen functions instead of writing past the array.
    keys_.at(static_cast<size_t>(function)) = scancode;
    return *this;
}

BindingsText& BindingsText::pad(Bound function, int32_t input)
{
    pads_.at(static_cast<size_t>(function)) = input;
    return *this;
}

std::string BindingsText::text() const
{
    // Gives 2 + 13 x 2 = 28 numbers; the defaults begin "1,1,29,0,27,1".
    std::string text = std::to_string(version_) + "," + std::to_string(controller_);
    for (size_t i = 0; i < keys_.size(); ++i)
        text += "," + std::to_string(keys_[i]) + "," + std::to_string(pads_[i]);
    return text;
}

int run_fuzz_seed_input_texts_command(int argc, char** argv)
{
    // The variants differ from the defaults in few places: a height of 193 for 192, a ninth
    // number, or key 29 bound to both A and B.
    const std::vector<std::pair<std::string, std::string>> texts = {
        { "layout-default", layout_text(default_upper_rect(), default_lower_rect()) },
        { "layout-wide", layout_text({ 0, 0, 640, 480 }, { 64, 480, 128, 96 }) },
        { "layout-bad-height", layout_text(default_upper_rect(), { 256, 272, 256, 193 }) },
        { "layout-ninth", layout_text(default_upper_rect(), default_lower_rect()) + " 7" },
        { "bindings-default", BindingsText().text() },
        { "bindings-no-pad", BindingsText().controller(0).key(Bound::A, 44).pad(Bound::Swap, 30).text() },
        { "bindings-duplicate", BindingsText().key(Bound::B, 29).text() },
        { "bindings-escape", BindingsText().key(Bound::Start, 41).text() },
    };
    std::vector<FuzzSeed> seeds;
    for (const auto& [name, text] : texts)
        seeds.push_back({ name + ".txt", Bytes(text.begin(), text.end()) });
    return write_fuzz_seeds("fuzz-seed-input-texts", argc, argv, seeds);
}

} // namespace kit
