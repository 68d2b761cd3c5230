// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace garrison {

// How many terminal columns a UTF-8 text takes: combining marks and
// zero-width characters none, East Asian wide characters two, the rest one
// (a byte that is no UTF-8 one too), so that tables line up whatever the
// players' names are written in.
std::size_t displayWidth(std::string_view utf8);

// text followed by spaces up to width columns; as it is when already wider.
std::string padToWidth(std::string text, std::size_t width);

} // namespace garrison
