// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace garrison {

class FolderCursor;

// CRC-32 (zlib's) of a file's contents; nothing when it cannot be read or is
// no regular file. listedSize is the size the folder listing gave: a read
// that comes up short right there is the end of a regular file, which saves
// every file's last, empty read, and its kind is checked only when the bytes
// differ from the listing. A file that changed size since is still read to
// its end. The file is opened through folders, one thread's own.
std::optional<std::uint32_t> fileCrc(FolderCursor &folders, const std::string &path, std::uint64_t listedSize);

} // namespace garrison
