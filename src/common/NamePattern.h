// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace garrison {

// Does the UTF-8 name match the pattern: "*" for any run of characters, "?"
// for one, letters without regard to case (Latin and Cyrillic alike, as the
// game's communities write their names)? A name that is no UTF-8 compares
// byte by byte.
bool matchesNamePattern(std::string_view pattern, std::string_view name);

} // namespace garrison
