// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace garrison {

// Reads length bytes at offset of an archive; false when they are not all there.
using ArchiveBytes = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// Why the members of a zip of size bytes do not each have bytes of their
// own, or empty. A directory that names one member's data many times (a few
// KB that unpack to gigabytes), or data that runs into the directory, is
// damaged: `unzip -t` refuses it too. An archive whose layout cannot be read
// here is left to the zip reader's own checks.
std::string sharedMemberBytes(const ArchiveBytes &read, std::uint64_t size);

} // namespace garrison
