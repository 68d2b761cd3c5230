// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Loopback.h"

#include <atomic>
#include <unistd.h>

namespace garrison::test {

std::uint32_t uniqueLoopbackAddress()
{
    static std::atomic<std::uint32_t> counter{0};
    // Process id times 8 plus a per-process counter, so up to eight addresses per process before
    // reaching the range of the next id.
    const auto n = static_cast<std::uint32_t>(getpid()) * 8 + counter++;
    // b and c each run from 1 to 250: n = 260 gives b = 11, c = 2, so 127.11.2.9.
    const std::uint32_t b = 1 + (n % 250);
    const std::uint32_t c = 1 + ((n / 250) % 250);
    // 127.b.c.9, written in network order.
    return 127u | (b << 8) | (c << 16) | (9u << 24);
}

} // namespace garrison::test
