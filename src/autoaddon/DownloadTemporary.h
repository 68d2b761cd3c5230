// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

namespace garrison {

// The temporary file's name for a URL: its last element with the extension
// made ".tmp" (added when there is none); an element that is no plain file
// name gets "download-<index>.tmp".
std::string temporaryName(const std::string &url, std::size_t index);

} // namespace garrison
