// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace garrison {

// Reads length bytes at offset of an archive; false when they are not all there.
using ArchiveBytes = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

struct ZipLayout {
    // Why the members do not each have bytes of their own, or empty. A
    // directory that names one member's data many times (a few KB that
    // unpack to gigabytes), or data that runs into the directory, is
    // damaged: `unzip -t` refuses it too.
    std::string damage;
    // Where each member's data starts, in the order of the directory; empty
    // when the layout cannot be read here (the zip reader's own checks judge it).
    std::vector<std::uint64_t> dataStarts;
};

// The layout of a zip of size bytes.
ZipLayout readZipLayout(const ArchiveBytes &read, std::uint64_t size);

} // namespace garrison
