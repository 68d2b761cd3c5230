// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/ServerAddress.h"

namespace garrison {

namespace {

// Space, tab, CR, LF, VT and FF are trimmed from both ends. A text of only these gives an empty
// view.
std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

} // namespace

ServerAddress splitServerAddress(std::string_view address)
{
    // The cut is at the first colon, so "h:1:2" gives the port text "1:2", which parsePortText
    // rejects.
    const auto colon = address.find(':');
    if (colon == std::string_view::npos)
        return {std::string(trimmed(address)), {}};
    return {std::string(trimmed(address.substr(0, colon))), std::string(trimmed(address.substr(colon + 1)))};
}

std::optional<std::uint16_t> parsePortText(std::string_view text)
{
    if (text.empty())
        return 0;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // The limit is checked after each digit, so the value stays within 32 bits. For "65536",
        // the last digit gives 65536, which is nullopt. Signs and blanks are no digits.
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 65535)
            return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace garrison
