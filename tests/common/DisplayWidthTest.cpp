// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DisplayWidth.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

TEST(DisplayWidth, CountsColumnsNotBytes)
{
    const struct {
        const char *text;
        std::size_t columns;
    } cases[] = {
        {"", 0},
        {"Rambo", 5},
        {"J\xC3\xA4ger", 5},                     // Jäger
        {"\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F", 4}, // Вася
        {"Z\xC3\xB3\xC5\x82w", 4},               // Zółw
        {"e\xCC\x81", 1},                        // e and a combining acute
        {"\xE5\xB0\x8F\xE6\x98\x8E", 4},         // two CJK characters
        {"\xEF\xBC\xA1", 2},                     // a full-width A
        {"a\xE2\x80\x8B"
         "b",
         2},             // a zero width space between
        {"\xFF\xC3", 2}, // no UTF-8: a column a byte
        {"\xE2\x82", 2}, // cut short
    };
    for (const auto &c : cases)
        EXPECT_EQ(displayWidth(c.text), c.columns) << c.text;
    EXPECT_EQ(padToWidth("J\xC3\xA4ger", 8), "J\xC3\xA4ger   ");
    EXPECT_EQ(padToWidth("Jaeger", 3), "Jaeger") << "a longer text is kept whole";
}

} // namespace
