// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MasterList.h"
#include "monitor/MasterListCipher.h"
#include "monitor/MasterValidate.h"
#include "monitor/SurveyedServer.h"

#include <gtest/gtest.h>

using namespace garrison;
using namespace std::string_literals;

namespace {

constexpr std::uint32_t kOneTwoThreeFour = 0x04030201; // 1.2.3.4 in network order

// Answers worked out by the master peer's own implementation of the cipher.
TEST(MasterValidate, AnswersTheChallengeWithTheGamesKey)
{
    EXPECT_EQ(masterValidate("ABCDEF", "gamespy"), "U5sLZqnk");
    EXPECT_EQ(masterValidate("TXKOAT", "Zm4x2P"), "m31tQRQH");
    EXPECT_EQ(masterValidate("TXKOAT", ""), "") << "no key, no answer";
    // The games' own keys, and a challenge with a backslash in it, as the community's masters send.
    EXPECT_EQ(masterValidate("ABCDEF", "Y3k7x1"), "mMvAfBgK");
    EXPECT_EQ(masterValidate("9{RM\\/", "Y3k7x1"), "cHCbag/i");
    // The encrypted exchange mixes the key in: the community's master's own answer.
    EXPECT_EQ(masterValidate("ABCDEF", "Y3k7x1", MasterExchange::Encrypted), "wfirS2A7");
}

std::string fromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// Encrypted lists as the master peer sends them (its own implementation of
// the cipher): twelve servers, more than one 63-byte block of the key
// stream, under an 8-byte seed; and a seed shorter than the key, so that
// the key's XOR reaches into the list.
TEST(MasterListCipher, DecryptsTheListsOfTheEncryptedExchange)
{
    const auto twelve = decryptMasterList(
        fromHex("e4592249043c646677630264a8479b0a351736249c154095bdc7ec805d709c315446fb20f5a540be30c238709cb8375b3909"
                "9484be652ea811e8f9255fce8052b9c426046c159e4dbe3dd348a67576a537d459c46a126c"),
        "Y3k7x1");
    std::string expected;
    for (int i = 0; i < 12; ++i) { // 198.51.100.(i + 1), port 2303 + 2i
        const int port = 2303 + 2 * i;
        expected +=
            "\xC6\x33\x64"s + static_cast<char>(i + 1) + static_cast<char>(port >> 8) + static_cast<char>(port & 0xFF);
    }
    ASSERT_TRUE(twelve);
    EXPECT_EQ(*twelve, expected);
    std::vector<ListedServer> servers;
    ASSERT_FALSE(parseMasterList(*twelve + "\\final\\", servers));
    EXPECT_EQ(listedServerText(servers.back().address, servers.back().queryPort), "198.51.100.12:2325");

    const auto shortSeed =
        decryptMasterList(fromHex("e8c980fb903f02da8f3be24ef0ccff0940abf13e3c6db48fe0edd508a976"), "h28Doi");
    ASSERT_TRUE(shortSeed);
    EXPECT_EQ(*shortSeed, expected.substr(0, 12) + "\\final\\");
    EXPECT_NE(decryptMasterList(fromHex("e8c980fb903f02da8f3be24ef0ccff0940abf13e3c6db48fe0edd508a976"), "Y3k7x1"),
              shortSeed)
        << "another game's key";
}

// What a hostile or broken master can send: no seed, a seed longer than
// the reply, a reply shorter than its padding, or more than the key stream
// reaches (4,096 blocks of 63 bytes); each is refused, never read past.
TEST(MasterListCipher, RefusesWhatCannotBeAnEncryptedList)
{
    const std::string seed(8, 'x');
    const std::string header = "\xE4"s + seed; // 8 ^ 0xEC
    for (const std::string &reply : {""s, "\xEC"s + std::string(20, 'a'), "\xE5"s + seed, header + "12345",
                                     header + std::string(4096 * 63 + 1, '\0')}) {
        EXPECT_FALSE(decryptMasterList(reply, "Y3k7x1")) << reply.size() << " bytes";
    }
    EXPECT_EQ(decryptMasterList(header + "123456", "Y3k7x1"), "") << "an empty list: only the padding";
    const auto longest = decryptMasterList(header + std::string(4096 * 63, '\0'), "Y3k7x1");
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->size(), 4096u * 63 - 6);
}

// What masters say when they turn a request down: the reason is shown, a
// refusal ends the reply once its text is whole, and OpenSpy's "\fatal\"
// waits for its "\error\" (or the close).
TEST(MasterList, ARefusalEndsTheReplyWithTheMastersReason)
{
    const struct {
        std::string reply;
        bool complete;
        const char *why;
    } cases[] = {
        {"\\error\\Game not supported\\", true, "the master refused: Game not supported"},
        {"\\error\\no such game\\final\\", true, "the master refused: no such game"},
        {"\\error\\Game not", false, "the master refused: Game not"},
        {"\\fatal\\1\\", false, "the master refused: 1"},
        {"\\fatal\\1\\error\\Invalid validate response", false, "the master refused: Invalid validate response"},
        {"\\fatal\\1\\error\\Bad key\\", true, "the master refused: Bad key"},
        {"\\error\\\x1b]0;owned\x07\\", true, "the master refused: ]0;owned"},
        {"\\error\\\\", true, "the master refused the request"},
    };
    std::vector<ListedServer> servers;
    for (const auto &c : cases) {
        EXPECT_EQ(masterListComplete(c.reply), c.complete) << c.reply;
        const Failure failure = parseMasterList(c.reply, servers);
        ASSERT_TRUE(failure) << c.reply;
        EXPECT_EQ(failure.why(), c.why) << c.reply;
    }
}

TEST(MasterList, ReadsBothFormsAndRefusesWhatIsNoList)
{
    std::vector<ListedServer> servers;
    const std::string compact = "\x01\x02\x03\x04\x08\xFF"s + "\x01\x02\x03\x04\x00\x00"s +
                                "\x01\x02\x03\x04\x08\xFF"s + "\x05\x06\x07\x08\x5C\x5C"s + "\\final\\";
    ASSERT_FALSE(parseMasterList(compact, servers));
    ASSERT_EQ(servers.size(), 2u) << "port 0 left out, the same server once";
    EXPECT_EQ(servers[0], (ListedServer{kOneTwoThreeFour, 0x08FF}));
    EXPECT_EQ(servers[0].gamePort(), 0x08FE);
    EXPECT_EQ(listedServerText(servers[1].address, servers[1].queryPort), "5.6.7.8:23644");

    ASSERT_FALSE(parseMasterList("\\ip\\1.2.3.4:2303\\ip\\9.9.9.9:2305\\final\\", servers));
    EXPECT_EQ(servers, (std::vector<ListedServer>{{kOneTwoThreeFour, 2303}, {0x09090909, 2305}}));
    ASSERT_FALSE(parseMasterList("\\final\\", servers));
    EXPECT_TRUE(servers.empty());

    const struct {
        std::string reply;
        const char *why;
    } bad[] = {
        {"", "without a list"},
        {"\x01\x02\x03\x04\x08"s, "ended early"},
        {"\x01\x02\x03\x04\x08\\final\\"s, "not whole servers"},
        {"\\ip\\1.2.3:2303\\final\\", "1.2.3:2303"},
        {"\\ip\\1.2.3.4:99999\\final\\", "1.2.3.4:99999"},
        {"\\ip\\1.2.3.4:2303\\hostname\\x\\final\\", "something other than servers"},
        {"\\error\\no such game\\final\\", "the master refused: no such game"},
    };
    for (const auto &c : bad) {
        const Failure failure = parseMasterList(c.reply, servers);
        ASSERT_TRUE(failure) << c.why;
        EXPECT_NE(failure.why().find(c.why), std::string::npos) << failure.why();
    }
}

// A compact list is whole only when whole 6-byte entries stand before
// "\final\": those bytes inside an address are no end, so the reader waits.
TEST(MasterList, ACompactListEndsOnlyAfterWholeEntries)
{
    const std::string entry = "\x01\x02\x03\x04\x08\xFF"s;
    const struct {
        std::string reply;
        bool complete;
    } cases[] = {
        {entry + "\\final\\", true},
        {entry + entry + "\\final\\", true},
        // "\final\" inside the second entry by chance: the rest of the list is still to come.
        {entry + "\x07\\final\\", false},
        {entry + entry + "\x07\x08\\final\\", false},
        {entry, false},
        {"\\ip\\1.2.3.4:2303\\final\\", true},
        {"\\error\\no such game\\final\\", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(masterListComplete(c.reply), c.complete) << c.reply.size() << " bytes";
}

TEST(MasterList, AListLongerThanAnyRealOneIsRefused)
{
    std::string reply;
    for (std::uint32_t i = 0; i <= kMaxListedServers; ++i) {
        reply += std::string(reinterpret_cast<const char *>(&i), 4);
        reply += "\x09\x00"s;
    }
    std::vector<ListedServer> servers;
    EXPECT_FALSE(parseMasterList(reply.substr(0, reply.size() - 6) + "\\final\\", servers));
    EXPECT_EQ(servers.size(), kMaxListedServers);
    const Failure failure = parseMasterList(reply + "\\final\\", servers);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure.why().find("more than 65536"), std::string::npos) << failure.why();
}

TEST(SurveyedServer, TheStatusAnswerFillsARowAndAHostileNameIsCleaned)
{
    SurveyedServer row;
    row.takeStatusAnswer("\\gamename\\opflashr\\gamever\\1.99\\hostname\\Evil\r\n\x1b[31mClub\\mapname\\eden"
                         "\\gametype\\CTF\\numplayers\\2\\maxplayers\\34\\mod\\RES;@WW2\\password\\1\\gstate\\14"
                         "\\player_0\\Ann\\team_0\\\\score_0\\3\\deaths_0\\1\\player_1\\Bob\\team_1\\\\score_1\\0"
                         "\\deaths_1\\0\\mapname\\abel\\final\\\\queryid\\7.2");
    EXPECT_TRUE(row.answered);
    EXPECT_EQ(row.name, "Evil[31mClub");
    EXPECT_EQ(row.gameName, "opflashr");
    EXPECT_EQ(row.map, "eden") << "a key said twice counts the first time";
    EXPECT_EQ(row.mission, "CTF");
    EXPECT_EQ(row.version, "1.99");
    EXPECT_EQ(row.mods, "RES;@WW2");
    EXPECT_EQ(row.players, 2u);
    EXPECT_EQ(row.maxPlayers, 32u) << "as the main window counts";
    EXPECT_EQ(row.state, 14u);
    EXPECT_TRUE(row.password);
    EXPECT_EQ(row.roster, (std::vector<SurveyedPlayer>{{"Ann", 3, 1}, {"Bob", 0, 0}}));
}

TEST(SurveyedServer, PlayersAreJoinedByTheirNumbersWhateverTheOrder)
{
    SurveyedServer row;
    // Fragments joined out of order put a player's score before the name; a number no
    // player has, a field with no number and a hostile count are left alone.
    row.takeStatusAnswer("\\score_1\\12\\deaths_10\\4\\player_10\\Cid\\player_1\\Bob\\deaths_1\\-2\\player_0\\Ann"
                         "\\score_7\\99\\player_x\\Eve\\player_\\Eve\\player_99999999999\\Eve\\score_0\\oops\\final\\");
    EXPECT_EQ(row.roster, (std::vector<SurveyedPlayer>{{"Ann", 0, 0}, {"Bob", 12, -2}, {"Cid", 0, 4}}));
    EXPECT_EQ(row.players, 3u) << "counted without numplayers";
}

} // namespace
