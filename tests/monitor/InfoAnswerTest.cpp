// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/InfoAnswer.h"
#include "monitor/DatagramKind.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace garrison;

namespace {

// Two different sender addresses. Every classifyDatagram call below passes kInfoServer as the info
// server, so kOther stands for any sender that is not that server.
constexpr std::uint32_t kInfoServer = 0x0500007f;
constexpr std::uint32_t kOther = 0x0600007f;

// Builds a Sockets info answer. It holds a little-endian length word, the description at 28, the
// versions at 284 and 288, the mission at 292, the state at 332, the password bits at 340, the
// player count at 344 and a mark at 352. Every field is written first, and the buffer is then cut
// to length. A field past the cut simply vanishes: length 344 keeps the password byte but loses
// the players.
std::vector<std::uint8_t> socketsAnswer(std::size_t length, const char *markAt352 = "RES")
{
    // Sized to at least 434 bytes so that each write below lands in the buffer even when the
    // requested length is shorter.
    std::vector<std::uint8_t> out(std::max<std::size_t>(length, 434), 0);
    // Low byte first. For 434 that gives 0xB2 then 0x01.
    out[0] = static_cast<std::uint8_t>(length);
    out[1] = static_cast<std::uint8_t>(length >> 8);
    std::strcpy(reinterpret_cast<char *>(&out[28]), "My server");
    out[284] = 199;
    out[288] = 196;
    std::strcpy(reinterpret_cast<char *>(&out[292]), "CTF Eden");
    out[332] = 14;
    out[340] = 0x03; // only bit 0 counts
    out[344] = 7;
    // Copied without its terminator. The parser tells Sockets from VBS1 by these bytes.
    std::memcpy(&out[352], markAt352, std::strlen(markAt352));
    out.resize(length);
    return out;
}

// Builds a DirectPlay info answer. The player field is at 24, the versions at 92 and 96, the
// mission at 100, the state at 140 and a UTF-16 name at 144. The buffer size 144 + 2 * (n + 1)
// leaves room for a zero unit after the name.
std::vector<std::uint8_t> directPlayAnswer(std::uint32_t players, const std::u16string &name)
{
    std::vector<std::uint8_t> out(144 + 2 * (name.size() + 1), 0);
    out[1] = 0x03;
    out[2] = 0xC4;
    out[3] = 0xE2;
    out[16] = 0x80;
    // Copies the count in the host's byte order.
    std::memcpy(&out[24], &players, 4);
    out[92] = 175;
    out[96] = 150;
    std::strcpy(reinterpret_cast<char *>(&out[100]), "Coop");
    out[140] = 9;
    // Each UTF-16 unit is stored low byte first.
    for (std::size_t i = 0; i < name.size(); ++i) {
        out[144 + 2 * i] = static_cast<std::uint8_t>(name[i]);
        out[145 + 2 * i] = static_cast<std::uint8_t>(name[i] >> 8);
    }
    return out;
}

// Cases are checked against the expected kinds. Source port 48124 means the central server
// whatever the sender. A known shape from a sender other than the info server is Foreign. A port
// equal to the Auto-Addon port wins over any shape. Anything unrecognised, empty or shorter than
// the length word also falls to AutoAddon.
TEST(DatagramKind, ClassifiesInTheDocumentedOrder)
{
    const auto sockets = socketsAnswer(434);
    const auto play = directPlayAnswer(3, u"x");
    const std::vector<std::uint8_t> gamespy{'\\', 'a', '\\'};
    const std::vector<std::uint8_t> other{0x12, 0x34, 0x56};
    const std::vector<std::uint8_t> empty;
    // A single byte cannot hold the two-byte length word.
    const std::vector<std::uint8_t> lengthOne{1};
    const struct {
        const std::vector<std::uint8_t> &datagram;
        std::uint32_t from;
        std::uint16_t port;
        std::uint16_t autoAddonPort;
        DatagramKind kind;
    } cases[] = {
        {sockets, kOther, 48124, 0, DatagramKind::CentralServer}, // the central server, from any address
        {sockets, kInfoServer, 48124, 0, DatagramKind::CentralServer},
        {sockets, kOther, 2302, 0, DatagramKind::Foreign},
        {sockets, kInfoServer, 2302, 0, DatagramKind::SocketsInfo},
        {sockets, kInfoServer, 2322, 2322, DatagramKind::AutoAddon}, // from the Auto-Addon port nothing else counts
        {play, kInfoServer, 2302, 0, DatagramKind::DirectPlayInfo},
        {play, kInfoServer, 2342, 2342, DatagramKind::AutoAddon},
        {gamespy, kInfoServer, 2303, 0, DatagramKind::GameSpyFragment},
        {gamespy, kInfoServer, 2303, 2303, DatagramKind::AutoAddon},
        {other, kInfoServer, 2322, 0, DatagramKind::AutoAddon},
        {empty, kInfoServer, 2302, 0, DatagramKind::AutoAddon}, // no length word, no answer
        {lengthOne, kInfoServer, 2302, 0, DatagramKind::AutoAddon},
    };
    // The failure message names size and port so a failing row can be found in the table.
    for (const auto &c : cases) {
        EXPECT_EQ(classifyDatagram(c.datagram, c.from, c.port, kInfoServer, c.autoAddonPort), c.kind)
            << "size " << c.datagram.size() << " port " << c.port;
    }
}

// Texts and numbers below offset 344 parse at every length. Players need more than 344 bytes, and
// the implementation needs more than 352. Once present, only a whole "VBS" mark gives Vbs1. At 353
// only the 'V' survives and the answer reads as Sockets.
TEST(InfoAnswer, SocketsLayoutByLength)
{
    const struct {
        std::size_t length;
        const char *mark;
        bool players;
        std::optional<Implementation> implementation;
    } cases[] = {
        {434, "RES", true, Implementation::Sockets},
        {434, "VBS", true, Implementation::Vbs1},
        {353, "VBS", true, Implementation::Sockets}, // "BS" missing: read as zeros
        {352, "VBS", true, std::nullopt},            // exactly 352: implementation not fixed
        {345, "VBS", true, std::nullopt},
        {344, "VBS", false, std::nullopt}, // exactly 344: players not read
    };
    for (const auto &c : cases) {
        const auto answer = parseSocketsInfoAnswer(socketsAnswer(c.length, c.mark));
        EXPECT_EQ(answer.description, "My server");
        EXPECT_EQ(answer.mission, "CTF Eden");
        EXPECT_EQ(answer.version, 199u);
        EXPECT_EQ(answer.requiredVersion, 196u);
        EXPECT_EQ(answer.gameState, 14u);
        // Byte 340 holds 0x03, whose bit 0 is set.
        EXPECT_TRUE(answer.passwordRequired);
        EXPECT_EQ(answer.players.has_value(), c.players) << c.length;
        if (c.players) {
            EXPECT_EQ(*answer.players, 7u) << c.length;
        }
        EXPECT_EQ(answer.implementation, c.implementation) << c.length;
    }
}

// The description starts at offset 28, so 40 - 28 = 12 bytes remain. With no zero byte among them,
// the text ends at the buffer's end. Every later field lies past the data and reads as zero or
// empty.
TEST(InfoAnswer, ShortAndUnterminatedSocketsAnswersReadAsZeros)
{
    std::vector<std::uint8_t> shortAnswer(40, 'A');
    const auto answer = parseSocketsInfoAnswer(shortAnswer);
    EXPECT_EQ(answer.description, std::string(12, 'A')); // text runs to the datagram's end
    EXPECT_EQ(answer.version, 0u);
    EXPECT_EQ(answer.mission, "");
    EXPECT_FALSE(answer.passwordRequired);
    EXPECT_FALSE(answer.players);
}

// Players are the field minus two, held at zero below 2: 5 gives 3, and 0, 1 or 2 give 0. The
// largest value does not wrap: 0xffffffff gives 0xfffffffd.
TEST(InfoAnswer, DirectPlayPlayersWithoutTheTwoExtraAndAWideName)
{
    const struct {
        std::uint32_t field;
        std::uint32_t players;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {5, 3}, {0xffffffff, 0xfffffffd}};
    for (const auto &c : cases)
        EXPECT_EQ(parseDirectPlayInfoAnswer(directPlayAnswer(c.field, u"S")).players, c.players) << c.field;

    // Traced through the expectation: U+00FC becomes byte 0xFC and U+20AC becomes 0x80. The CJK
    // unit has no single-byte form, so it becomes '?'.
    const auto answer = parseDirectPlayInfoAnswer(directPlayAnswer(4, u"M\u00fcller \u20ac \u4e2d"));
    EXPECT_EQ(answer.description, "M\xfcller \x80 ?"); // Windows-1252, unmappable as "?"
    EXPECT_EQ(answer.mission, "Coop");
    EXPECT_EQ(answer.version, 175u);
    EXPECT_EQ(answer.requiredVersion, 150u);
    EXPECT_EQ(answer.gameState, 9u);
    EXPECT_TRUE(answer.passwordRequired);
    EXPECT_EQ(answer.implementation, Implementation::DirectPlay);
}

TEST(InfoAnswer, DirectPlayNameIsCutAt255BytesAndShortAnswersAreSafe)
{
    // A 400-unit name yields exactly 255 description bytes.
    const auto answer = parseDirectPlayInfoAnswer(directPlayAnswer(3, std::u16string(400, u'n')));
    EXPECT_EQ(answer.description.size(), 255u);
    std::vector<std::uint8_t> cut = directPlayAnswer(3, u"abc");
    cut.resize(147); // half of the second unit is missing
    // Offsets 144 and 145 still hold 'a', and 146 holds only the low byte of 'b'. Only the whole
    // unit is decoded, and no terminator remains.
    EXPECT_EQ(parseDirectPlayInfoAnswer(cut).description, "a");
    // Only the first four header bytes: the player field at 24 is absent and reads as zero.
    const std::vector<std::uint8_t> tiny{0, 3, 0xC4, 0xE2};
    EXPECT_EQ(parseDirectPlayInfoAnswer(tiny).players, 0u);
}

} // namespace
