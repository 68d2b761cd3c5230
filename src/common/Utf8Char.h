// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace garrison {

struct Utf8Char {
    char32_t point = 0;
    std::size_t length = 0; // bytes
};

// The character text starts with; nothing when its first bytes are no
// well-formed UTF-8 (overlong forms, surrogates, beyond U+10FFFF, cut short).
std::optional<Utf8Char> firstUtf8Char(std::string_view text);

} // namespace garrison
