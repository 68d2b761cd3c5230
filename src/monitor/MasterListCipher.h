// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace garrison {

// The list a master sends in the encrypted exchange, in clear: a byte
// giving the length of a seed (XORed with 0xEC), the seed, then the list
// under a key stream grown from the seed, with six bytes of padding at the
// end. The game's key is XORed over the first bytes after the length.
// Nothing when the reply cannot be one: no seed, or fewer than the six
// padding bytes after it, or longer than the key stream reaches.
std::optional<std::string> decryptMasterList(std::string_view received, std::string_view gameKey);

} // namespace garrison
