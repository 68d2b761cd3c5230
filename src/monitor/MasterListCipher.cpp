// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MasterListCipher.h"

#include <array>
#include <bit>
#include <cstdint>

namespace garrison {

namespace {

constexpr std::uint8_t kLengthMask = 0xEC;
constexpr std::size_t kPadding = 6;

// The key stream: a table of 256 words shuffled by the seed, and a walk
// over the leaves of a binary tree 16 levels deep. Each leaf gives a word;
// the frames on the stack are the turns taken on the way down.
class KeyStream {
public:
    explicit KeyStream(std::string_view seed)
    {
        shuffle(seed);
        while (m_step < kLeafStep)
            descend();
    }

    // False once the walk has passed every leaf.
    bool next(std::uint8_t &byte)
    {
        // A block is 16 words, of which only the first 63 bytes are used.
        if (m_used == kBlockBytes) {
            if (!refill())
                return false;
            m_used = 0;
        }
        byte = m_block[m_used++];
        return true;
    }

private:
    static constexpr std::uint32_t kLeafStep = 0x10000;
    static constexpr std::size_t kDepth = 16;
    static constexpr std::size_t kBlockWords = 16;
    static constexpr std::size_t kBlockBytes = 63;

    struct Frame {
        std::uint32_t left = 0, right = 0, step = 0;
    };

    void shuffle(std::string_view seed)
    {
        // Four rounds, each moving one byte of every word, twice over the table.
        for (unsigned round = 0; round < 4; ++round) {
            for (std::size_t i = 0; i < m_table.size(); ++i)
                m_table[i] = (m_table[i] << 8) + static_cast<std::uint32_t>(i);
            std::uint8_t at = static_cast<std::uint8_t>(round);
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t i = 0; i < m_table.size(); ++i) {
                    const std::uint32_t word = m_table[i];
                    at = static_cast<std::uint8_t>(at + word + static_cast<std::uint8_t>(seed[i % seed.size()]));
                    m_table[i] = m_table[at];
                    m_table[at] = word;
                }
            }
        }
        for (std::size_t i = 0; i < m_table.size(); ++i)
            m_table[i] ^= static_cast<std::uint32_t>(i);
    }

    std::uint32_t mix(std::uint32_t word) const { return word ^ m_table[word & 0xFF]; }
    // The two ways a register is stirred between levels.
    std::uint32_t stirLeft(std::uint32_t word) const { return std::rotl(mix(std::rotl(mix(word), 8)), 8); }
    std::uint32_t stirRight(std::uint32_t word) const { return mix(std::rotr(mix(std::rotr(word, 8)), 8)); }

    void descend()
    {
        m_left += m_step;
        m_right += m_left;
        m_left += m_right;
        m_stack[m_depth++] = {m_left, m_right, m_step};
        m_left = stirLeft(m_left);
        m_right = stirRight(m_right);
        m_step <<= 1;
    }

    // The word of the leaf reached, then on to the next leaf: back up one
    // frame and take its other branch.
    bool word(std::uint32_t &out)
    {
        if (m_spent)
            return false;
        while (m_step < kLeafStep)
            descend();
        out = m_left ^ m_right;
        if (m_depth == 0) {
            m_spent = true;
            return true;
        }
        const Frame frame = m_stack[--m_depth];
        m_left = stirRight(~frame.left);
        m_right = stirLeft(frame.right);
        m_step = (frame.step << 1) + 1;
        return true;
    }

    bool refill()
    {
        for (std::size_t i = 0; i < kBlockWords; ++i) {
            std::uint32_t value = 0;
            if (!word(value))
                return false;
            for (std::size_t b = 0; b < 4; ++b)
                m_block[i * 4 + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
        return true;
    }

    std::array<std::uint32_t, 256> m_table{};
    std::array<Frame, kDepth> m_stack{};
    std::size_t m_depth = 0;
    std::uint32_t m_left = 0, m_right = 0, m_step = 1;
    bool m_spent = false;
    std::array<std::uint8_t, kBlockWords * 4> m_block{};
    std::size_t m_used = kBlockBytes;
};

} // namespace

std::optional<std::string> decryptMasterList(std::string_view received, std::string_view gameKey)
{
    if (received.empty())
        return std::nullopt;
    const std::size_t seedSize = static_cast<std::uint8_t>(received[0]) ^ kLengthMask;
    std::string rest(received.substr(1));
    if (seedSize == 0 || rest.size() < seedSize + kPadding)
        return std::nullopt;
    for (std::size_t i = 0; i < gameKey.size() && i < rest.size(); ++i)
        rest[i] = static_cast<char>(rest[i] ^ gameKey[i]);
    KeyStream stream(std::string_view(rest).substr(0, seedSize));
    std::string list = rest.substr(seedSize);
    for (char &c : list) {
        std::uint8_t byte = 0;
        if (!stream.next(byte))
            return std::nullopt;
        c = static_cast<char>(c ^ byte);
    }
    list.resize(list.size() - kPadding);
    return list;
}

} // namespace garrison
