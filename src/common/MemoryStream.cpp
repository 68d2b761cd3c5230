// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace garrison {

namespace {
// The first growth step of an empty owning stream.
constexpr std::size_t kFirstGrowth = 256;
}

// A failed allocation leaves capacity 0 instead of throwing; the first write then tries to grow.
MemoryStream::MemoryStream(std::size_t capacity)
    : m_owned(capacity ? new (std::nothrow) std::uint8_t[capacity] : nullptr)
{
    m_data = m_owned.get();
    m_capacity = m_data ? capacity : 0;
}

// Size equals the buffer length and the position is 0, so reads see the whole buffer and writes
// overwrite it from the start.
MemoryStream::MemoryStream(std::span<std::uint8_t> buffer)
    : m_data(buffer.data()), m_size(buffer.size()), m_capacity(buffer.size()), m_fixed(true)
{
}

// Called only with needed beyond m_capacity. The step is the larger of the shortfall and the
// current capacity (256 when empty): capacity 0 needing 10 gives 256, 256 needing 300 gives 512,
// 256 needing 1000 gives 1000. Only m_size bytes are copied; the old owned buffer is freed by the
// assignment.
bool MemoryStream::grow(std::size_t needed)
{
    const std::size_t shortfall = needed - m_capacity;
    const std::size_t step = std::max(shortfall, m_capacity ? m_capacity : kFirstGrowth);
    const std::size_t capacity = m_capacity + step;
    std::unique_ptr<std::uint8_t[]> bigger(new (std::nothrow) std::uint8_t[capacity]);
    if (!bigger)
        return false;
    if (m_size)
        std::memcpy(bigger.get(), m_data, m_size);
    m_owned = std::move(bigger);
    m_data = m_owned.get();
    m_capacity = capacity;
    return true;
}

std::size_t MemoryStream::write(const void *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::size_t count = size;
    if (size > m_capacity - m_position) {
        // A fixed buffer, a position plus size that would overflow, or a failed growth writes only
        // what fits in the current capacity.
        if (m_fixed || size > SIZE_MAX - m_position || !grow(m_position + size))
            count = m_capacity - m_position;
    }
    if (count)
        std::memcpy(m_data + m_position, data, count);
    m_position += count;
    // The size only grows; a write after seeking back overwrites without shrinking.
    m_size = std::max(m_size, m_position);
    return count;
}

std::size_t MemoryStream::read(void *buffer, std::size_t size)
{
    // Reads stop at the size, not the capacity; writes and seeks keep the position at or below the
    // size, so the subtraction cannot wrap.
    const std::size_t count = std::min(size, m_size - m_position);
    if (count)
        std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return count;
}

bool MemoryStream::seek(std::int64_t offset, SeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == SeekOrigin::End)
        base = static_cast<std::int64_t>(m_size);
    const std::int64_t target = base + offset;
    // Seeking beyond the size is refused, so no unwritten gap can appear before data.
    if (target < 0 || target > static_cast<std::int64_t>(m_size))
        return false;
    m_position = static_cast<std::size_t>(target);
    return true;
}

} // namespace garrison
