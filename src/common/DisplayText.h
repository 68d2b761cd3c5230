// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace garrison {

bool isValidUtf8(std::string_view text);
// A language text for a UTF-8 terminal or window: a translation saved as
// UTF-8 stays as it is, anything else is in the game's code page.
std::string displayText(std::string_view text);
// A peer's UTF-8 text for a terminal: control characters (C0, DEL and C1)
// could clear the screen, retitle the window or forge a line, so a line
// break or tab becomes a space and the rest are left out.
std::string terminalText(std::string_view text);

} // namespace garrison
