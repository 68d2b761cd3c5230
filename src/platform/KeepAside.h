// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace garrison {

// Renames a file that cannot be read out of the way, to
// "name.unreadable-20261211-091500" beside it, so that it is neither used
// nor written over. The new file name, or nothing when it stays.
std::optional<std::string> keepAside(const std::string &path);

} // namespace garrison
