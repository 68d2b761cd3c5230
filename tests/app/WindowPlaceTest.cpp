// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlace.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// A window of 853×600 and the places it was closed at.
TEST(WindowPlace, AWindowOutOfReachComesBackOntoAScreen)
{
    // A screen area is left, top, width, height, as the expected places show. For example, 1920 −
    // 853 = 1067 and 1080 − 600 = 480.
    const std::vector<ScreenArea> one = {{0, 0, 1920, 1080}};
    const std::vector<ScreenArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // "closed" is where the 853×600 window was left, and "opened" is where reachablePlace must put
    // it for the given screens.
    const struct {
        const char *what;
        WindowPlace closed;
        std::vector<ScreenArea> screens;
        WindowPlace opened;
    } cases[] = {
        {"on the screen", {200, 150}, one, {200, 150}},
        {"half off the right edge, its title bar in reach", {1500, 150}, one, {1500, 150}},
        {"85×50 px left in the bottom right corner", {1835, 1030}, one, {1067, 480}},
        {"its title bar above the screen", {200, -300}, one, {200, 0}},
        {"on a second monitor, still there", {2200, 100}, two, {2200, 100}},
        {"on a second monitor since removed", {2200, 100}, one, {1067, 100}},
        {"beyond every screen to the left", {-5000, 300}, two, {0, 300}},
        {"across both monitors, its title bar in reach on the second", {1850, 500}, two, {1850, 500}},
        {"below both monitors, under the second", {2500, 2000}, two, {2347, 424}},
    };
    // In the last case the window goes to the second screen's bottom right corner. That is 1920 +
    // 1280 − 853 = 2347 and 1024 − 600 = 424. A window still reachable where it was keeps its
    // place.
    for (const auto &c : cases)
        EXPECT_EQ(reachablePlace(c.closed, 853, 600, c.screens), c.opened) << c.what;
}

TEST(WindowPlace, LargerThanTheScreenStartsAtItsCornerAndNoScreenChangesNothing)
{
    // The 2000×1200 window cannot fit on 1280×720, so it takes the screen's top left corner. With
    // no screens the place comes back unchanged.
    EXPECT_EQ(reachablePlace({-400, -300}, 2000, 1200, {{0, 0, 1280, 720}}), (WindowPlace{0, 0}));
    EXPECT_EQ(reachablePlace({-400, -300}, 853, 600, {}), (WindowPlace{-400, -300}));
}

} // namespace
