// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace garrison {

struct ScreenArea {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct WindowPlace {
    std::int32_t left = 0;
    std::int32_t top = 0;
    bool operator==(const WindowPlace &) const = default;
};

// Where a window of this size, closed at place, opens again: there, when
// its title bar is on a screen with enough of it to grab; otherwise on the
// screen it overlaps most (the first when none), whole where it fits. A
// window closed off the edge, or on a monitor since removed, comes back
// where the player can reach it.
WindowPlace reachablePlace(WindowPlace place, std::int32_t width, std::int32_t height,
                           const std::vector<ScreenArea> &screens);

} // namespace garrison
