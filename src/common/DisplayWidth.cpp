// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DisplayWidth.h"

#include "common/Utf8Char.h"

#include <array>
#include <utility>

namespace garrison {

namespace {

using Range = std::pair<char32_t, char32_t>;

// Inclusive ranges, checked before kWide, so a point found here counts zero even if a wide range
// also covered it.
constexpr std::array<Range, 14> kZeroWidth = {{
    {0x0300, 0x036F}, // combining diacritical marks
    {0x0483, 0x0489}, // Cyrillic combining marks
    {0x0591, 0x05BD},
    {0x0610, 0x061A},
    {0x064B, 0x065F},
    {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},
    {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, // zero width space, joiners, direction marks
    {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, // variation selectors
    {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},
}};

constexpr std::array<Range, 14> kWide = {{
    {0x1100, 0x115F}, // Hangul Jamo
    {0x2E80, 0x303E}, // CJK radicals, punctuation
    {0x3041, 0x33FF}, // kana, CJK compatibility
    {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, // Yi
    {0xAC00, 0xD7A3}, // Hangul syllables
    {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F},
    {0xFF00, 0xFF60}, // full-width forms
    {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, // pictographs, emoticons
    {0x1F900, 0x1F9FF},
    {0x20000, 0x3FFFD},
}};

// A plain linear scan of inclusive first-last pairs; the order of the entries does not affect the
// result.
template <std::size_t N>
bool within(const std::array<Range, N> &ranges, char32_t c)
{
    for (const auto &[first, last] : ranges) {
        if (c >= first && c <= last)
            return true;
    }
    return false;
}

} // namespace

std::size_t displayWidth(std::string_view utf8)
{
    std::size_t width = 0;
    while (!utf8.empty()) {
        const auto one = firstUtf8Char(utf8);
        // A byte that starts no valid character counts one column, and only that byte is skipped,
        // so decoding resumes at the very next byte.
        if (!one) {
            ++width;
            utf8.remove_prefix(1);
            continue;
        }
        // For example, "Zoe" followed by U+0308 is 3 columns, since the combining mark adds none,
        // and one Han character is 2.
        width += within(kZeroWidth, one->point) ? 0 : within(kWide, one->point) ? 2 : 1;
        utf8.remove_prefix(one->length);
    }
    return width;
}

// Never cuts a text that is too wide. A name of two Han characters is 6 bytes but 4 columns, so
// padding it to 24 adds 20 spaces.
std::string padToWidth(std::string text, std::size_t width)
{
    const std::size_t used = displayWidth(text);
    if (used < width)
        text.append(width - used, ' ');
    return text;
}

} // namespace garrison
