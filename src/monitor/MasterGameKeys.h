// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace garrison {

// The key each game answers a master's challenge with, as the games carry
// them and the community's masters publish them; empty for a game not known.
std::string_view builtInGameKey(std::string_view game);

} // namespace garrison
