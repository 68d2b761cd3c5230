// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Tick.h"

#include <time.h>

namespace garrison {

std::uint32_t tickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The count is built in 64 bits and only its low 32 bits are kept, so 4294967296 ms comes out
    // as 0.
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace garrison
