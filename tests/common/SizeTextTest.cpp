// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/SizeText.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Bytes are divided by 1024 and rounded up, so 1048577 gives 1,025. The largest 32-bit size gives
// 4,194,304 instead of wrapping to 0.
TEST(SizeText, KilobytesRoundedUpAndGroupedByThousands)
{
    const struct {
        std::uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 KB"},
        {1, "1 KB"},
        {1024, "1 KB"},
        {1048576, "1,024 KB"},
        {1048577, "1,025 KB"},
        {1023999 * 1024ull, "1,023,999 KB"},
        {4294967295ull, "4,194,304 KB"}, // the largest 32-bit size must not wrap to 0
    };
    for (const auto &c : cases)
        EXPECT_EQ(sizeText(c.bytes, " KB"), c.text) << c.bytes;
}

// The unit text is added after grouping exactly as given, even when empty. groupedNumber covers
// the full 64-bit range.
TEST(SizeText, GroupingDoesNotDependOnTheUnit)
{
    EXPECT_EQ(sizeText(1048576, " Kilobytes"), "1,024 Kilobytes");
    EXPECT_EQ(sizeText(1048576, ""), "1,024");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(100000), "100,000");
    EXPECT_EQ(groupedNumber(18446744073709551615ull), "18,446,744,073,709,551,615");
}

// crcText pads with leading zeros to eight lower-case hex digits, even for 0.
TEST(SizeText, CrcIsEightLowerCaseHexDigits)
{
    EXPECT_EQ(crcText(0x1234), "00001234");
    EXPECT_EQ(crcText(0xB32F5E43), "b32f5e43");
    EXPECT_EQ(crcText(0), "00000000");
}

} // namespace
