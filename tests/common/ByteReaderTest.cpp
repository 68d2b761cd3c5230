// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ByteReader.h"

#include <gtest/gtest.h>

#include <vector>

using namespace garrison;

namespace {

// Builds a byte vector from int literals so a case can write values such as 0xff without narrowing
// errors in a braced list; each int keeps only its low 8 bits.
std::vector<std::uint8_t> bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(ByteReader, ReadsLittleEndianValuesInOrder)
{
    // Values are read little-endian in turn: 34 12 gives 0x1234, 78 56 34 12 gives 0x12345678, and
    // 0xff read as int8 gives -1. All seven bytes are used, so atEnd holds.
    const auto data = bytes({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xff});
    ByteReader reader(data);
    std::uint16_t a = 0;
    std::uint32_t b = 0;
    std::int8_t c = 0;
    EXPECT_TRUE(reader.read(a));
    EXPECT_TRUE(reader.read(b));
    EXPECT_TRUE(reader.read(c));
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(b, 0x12345678u);
    EXPECT_EQ(c, -1);
    EXPECT_TRUE(reader.ok());
    EXPECT_TRUE(reader.atEnd());
}

// Three bytes exist, and the first read takes two. The 4-byte read then finds only 0xcc, so it
// copies that into the low byte and zeroes the other three. The position stops at the size, 3. A
// later read at the end also fails and zeroes its output.
TEST(ByteReader, ReadPastTheEndKeepsPresentBytesZeroesTheRestAndFails)
{
    const auto data = bytes({0xaa, 0xbb, 0xcc});
    ByteReader reader(data);
    std::uint16_t first = 0;
    std::uint32_t second = 0xffffffff;
    EXPECT_TRUE(reader.read(first));
    EXPECT_FALSE(reader.read(second));
    EXPECT_EQ(second, 0xccu);
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.position(), 3u);
    std::uint8_t more = 9;
    EXPECT_FALSE(reader.read(more));
    EXPECT_EQ(more, 0);
}

TEST(ByteReader, AbsoluteReadsTreatMissingBytesAsZero)
{
    const auto data = bytes({1, 2, 3, 4, 5});
    const ByteReader reader(data);
    // at<T> reads from an absolute offset and never moves the position. From offset 3 only 04 05
    // exist, which gives 0x0504. From 5 onward nothing exists, which gives 0.
    EXPECT_EQ(reader.at<std::uint32_t>(0), 0x04030201u);
    EXPECT_EQ(reader.at<std::uint32_t>(3), 0x0504u);
    EXPECT_EQ(reader.at<std::uint32_t>(5), 0u);
    EXPECT_EQ(reader.at<std::uint32_t>(SIZE_MAX - 1), 0u); // no overflow of offset + i
    EXPECT_EQ(reader.position(), 0u);
}

TEST(ByteReader, TextsEndAtTheirNulOrAtTheEndOfTheData)
{
    const std::vector<std::uint8_t> data{'a', 'b', 0, 'c', 'd', 'e'};
    ByteReader reader(data);
    std::string text;
    // The first text stops at the NUL and the reader steps past it. The second finds no NUL before
    // the end, so it returns false, keeps two characters and leaves the reader at the end.
    EXPECT_TRUE(reader.readText(text));
    EXPECT_EQ(text, "ab");
    EXPECT_FALSE(reader.readText(text, 2));
    EXPECT_EQ(text, "cd");
    EXPECT_TRUE(reader.atEnd());

    // textAt also reads from an absolute offset. An offset at or past the size gives an empty
    // text.
    EXPECT_EQ(reader.textAt(0), "ab");
    EXPECT_EQ(reader.textAt(3), "cde");
    EXPECT_EQ(reader.textAt(4, 1), "d");
    EXPECT_EQ(reader.textAt(6), "");
    EXPECT_EQ(reader.textAt(100), "");
}

TEST(ByteReader, ReadBytesAndSeekStayInside)
{
    const auto data = bytes({1, 2, 3});
    ByteReader reader(data);
    // A seek past the size, 3, fails. From position 1, readBytes copies the two bytes that are
    // left, zero-fills the rest of the buffer and reports false.
    EXPECT_FALSE(reader.seek(4));
    EXPECT_TRUE(reader.seek(1));
    std::uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(reader.readBytes(out, sizeof out));
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
}

} // namespace
