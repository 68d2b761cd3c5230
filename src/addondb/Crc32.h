// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace garrison {

// CRC-32 as zlib's crc32 computes it, continuing from crc. Long blocks fold
// 256 bytes per step with AVX-512 carry-less multiplication where the
// processor has it, several times the speed of the 16-byte steps otherwise.
std::uint32_t updateCrc32(std::uint32_t crc, const void *data, std::size_t size);

} // namespace garrison
