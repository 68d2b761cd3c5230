// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ServedList.h"

#include "common/LittleEndian.h"

#include <zlib.h>

#include <algorithm>

namespace garrison {

namespace {

std::uint32_t crcOf(std::span<const std::uint8_t> bytes)
{
    // Seeding with crc32(0, nullptr, 0) gives the standard CRC-32 of the bytes.
    return static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

} // namespace

ServedList::ServedList(std::span<const std::uint8_t> block, std::size_t chunkData, std::uint64_t listId)
{
    // The uncompressed size in front, then the zlib stream.
    std::vector<std::uint8_t> packed;
    appendLittleEndian(packed, static_cast<std::uint32_t>(block.size()));
    // compressBound is the most that compress can write, so the buffer never runs short. The
    // second resize trims it to the length actually written.
    uLongf length = compressBound(static_cast<uLong>(block.size()));
    packed.resize(4 + length);
    compress(packed.data() + 4, &length, block.data(), static_cast<uLong>(block.size()));
    packed.resize(4 + length);
    // The derived id puts the block's CRC in the high 32 bits and its size in the low 32, then
    // XORs it with a fixed constant. Contents that differ in CRC or size get another id.
    m_id = listId != 0
               ? listId
               : (std::uint64_t{crcOf(block)} << 32 | static_cast<std::uint32_t>(block.size())) ^ 0x5A17000000000000ull;
    // A chunkData of 0 is taken as 1, so the loop always moves forward.
    const std::size_t step = std::max<std::size_t>(1, chunkData);
    for (std::size_t offset = 0, number = 0; offset < packed.size(); offset += step, ++number) {
        std::vector<std::uint8_t> chunk;
        // Each chunk is a 16-bit number, up to step bytes of packed data, then the CRC of both.
        // For example, 2500 packed bytes at 1024 per chunk give chunks 0, 1 and 2, holding 1024,
        // 1024 and 452 data bytes.
        appendLittleEndian(chunk, static_cast<std::uint16_t>(number));
        chunk.insert(chunk.end(), packed.begin() + static_cast<std::ptrdiff_t>(offset),
                     packed.begin() + static_cast<std::ptrdiff_t>(std::min(packed.size(), offset + step)));
        appendLittleEndian(chunk, crcOf(chunk));
        // m_bytes counts the numbers and CRCs as well as the data.
        m_bytes += chunk.size();
        m_chunks.push_back(std::move(chunk));
    }
}

} // namespace garrison
