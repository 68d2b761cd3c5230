// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/PayloadPacker.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace garrison;

namespace {

// Record-like bytes, longer than zlib's window and its blocks, so that a
// stream packed in pieces differs from the one-call stream if anything
// about the pieces leaks into it.
std::vector<std::uint8_t> samplePayload()
{
    // Each of the 12000 records is a name, a NUL and 14 bytes, so it is 25 to 27 bytes long; that
    // gives well over 300000 bytes.
    std::vector<std::uint8_t> payload;
    // A fixed seed makes every run build the same payload.
    std::uint32_t random = 1985;
    for (int i = 0; i < 12000; ++i) {
        // 977 distinct names recur, and every third record has an upper-case extension.
        const std::string name = "addon" + std::to_string(i % 977) + (i % 3 ? ".pbo" : ".PBO");
        payload.insert(payload.end(), name.begin(), name.end());
        payload.push_back(0);
        for (int b = 0; b < 14; ++b) {
            // Bytes 0 to 5 are fixed and the other eight come from the top byte of a linear
            // congruential step.
            random = random * 1103515245u + 12345u;
            payload.push_back(static_cast<std::uint8_t>(b < 6 ? b : random >> 24));
        }
    }
    return payload;
}

std::vector<std::uint8_t> compress2AtPackersLevel(const std::vector<std::uint8_t> &payload)
{
    // compressBound gives the worst-case size, so compress2 cannot run out of room; length is
    // updated to the real size.
    uLongf length = compressBound(static_cast<uLong>(payload.size()));
    std::vector<std::uint8_t> packed(length);
    // EXPECT rather than ASSERT, since gtest's ASSERT can only return from a void function.
    EXPECT_EQ(
        compress2(packed.data(), &length, payload.data(), static_cast<uLong>(payload.size()), PayloadPacker::kLevel),
        Z_OK);
    packed.resize(length);
    return packed;
}

TEST(PayloadPacker, WhateverWasFedTheStreamIsExactlyTheOneCallStream)
{
    const auto payload = samplePayload();
    // The slices below reach byte 180300, so the payload must be longer than that.
    ASSERT_GT(payload.size(), 200000u);
    const auto expected = compress2AtPackersLevel(payload);
    const auto slice = [&](std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(payload.begin() + static_cast<std::ptrdiff_t>(from),
                                         payload.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // After slice(0, 1000), this piece starts again at byte 0, so it does not continue the
    // payload; its last byte is also flipped.
    auto altered = slice(0, 150000);
    altered.back() ^= 1;
    auto longer = payload;
    longer.push_back(7);
    struct Case {
        const char *what;
        std::vector<std::vector<std::uint8_t>> pieces;
        // The count of bytes the packer is expected to have packed ahead: the length of the prefix
        // fed in, or 0 when the pieces do not match the payload.
        std::size_t packedAhead;
    };
    const std::vector<Case> cases = {
        {"pieces of every size",
         {slice(0, 1), slice(1, 3), slice(3, 40000), slice(40000, 40001), slice(40001, 180000), slice(180000, 180300)},
         180300},
        {"the whole payload", {payload}, payload.size()},
        {"nothing", {}, 0},
        {"a piece the payload does not start with", {slice(0, 1000), altered}, 0},
        {"more than the payload", {longer}, 0},
    };
    for (const auto &c : cases) {
        PayloadPacker packer;
        for (const auto &piece : c.pieces)
            packer.feed(piece);
        // Whatever was fed, pack must give the very same bytes as one compress2 call at kLevel.
        EXPECT_EQ(packer.pack(payload), expected) << c.what;
        EXPECT_EQ(packer.packedAhead(), c.packedAhead) << c.what;
        // Spent: what comes later is packed in one call.
        packer.feed(slice(0, 10));
        EXPECT_EQ(packer.pack(payload), expected) << c.what << ", packed again";
    }
    // Packing in one call must match compress2 as well.
    EXPECT_EQ(PayloadPacker::packAtOnce(payload), expected);
}

} // namespace
