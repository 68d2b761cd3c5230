// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlace.h"

#include <algorithm>

namespace garrison {

namespace {

// What of the title bar a player needs to see to drag the window back.
constexpr std::int32_t kGrabWidth = 120;
constexpr std::int32_t kTitleHeight = 24;

std::int64_t overlap(std::int32_t start, std::int32_t length, std::int32_t otherStart, std::int32_t otherLength)
{
    const std::int64_t from = std::max<std::int64_t>(start, otherStart);
    const std::int64_t to =
        std::min<std::int64_t>(std::int64_t{start} + length, std::int64_t{otherStart} + otherLength);
    return std::max<std::int64_t>(to - from, 0);
}

} // namespace

WindowPlace reachablePlace(WindowPlace place, std::int32_t width, std::int32_t height,
                           const std::vector<ScreenArea> &screens)
{
    if (screens.empty())
        return place;
    const ScreenArea *best = &screens.front();
    std::int64_t bestReach = -1;
    for (const ScreenArea &screen : screens) {
        const std::int64_t titleShown = overlap(place.left, width, screen.left, screen.width);
        const bool titleOnScreen = place.top >= screen.top && place.top + kTitleHeight <= screen.top + screen.height;
        if (titleOnScreen && titleShown >= std::min(width, kGrabWidth))
            return place;
        // The screen it reaches furthest into, across or down: off the bottom, the one below it.
        const std::int64_t reach = titleShown + overlap(place.top, height, screen.top, screen.height);
        if (reach > bestReach) {
            bestReach = reach;
            best = &screen;
        }
    }
    // Clamped into the screen; a window larger than it starts at its top left corner.
    const auto clamp = [](std::int32_t at, std::int32_t length, std::int32_t start, std::int32_t room) {
        return std::max(start, std::min(at, start + room - length));
    };
    return {clamp(place.left, width, best->left, best->width), clamp(place.top, height, best->top, best->height)};
}

} // namespace garrison
