// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Utf8Char.h"

#include <cstdint>

namespace garrison {

std::optional<Utf8Char> firstUtf8Char(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80)
        return Utf8Char{lead, 1};
    // Leads 0xC0 and 0xC1 could only start overlong forms and 0xF5 and up would exceed U+10FFFF,
    // so they fall to the else below, as do continuation bytes 0x80 to 0xBF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut short gives nothing.
    if (text.size() < length)
        return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: D0 90 gives 0x10, then 0x10 << 6 | 0x10 = 0x410.
        point = point << 6 | (next & 0x3F);
    }
    // The least code point each length may carry, which rejects overlong forms: E0 80 80 decodes
    // to 0, below 0x800.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    return Utf8Char{point, length};
}

} // namespace garrison
