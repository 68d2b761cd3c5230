// SPDX-License-Identifier: GPL-3.0-or-later
#include "gameserver/GameServerPeer.h"

#include "support/Loopback.h"
#include "support/UdpClient.h"

#include <gtest/gtest.h>

#include <string>

using namespace garrison;
using namespace garrison::peers;

namespace {

// The test peer answers each GameSpy query as a real server does, so that
// other clients (server-list sites' tools among them) can read it too.
TEST(GameServerPeer, AnswersEachGameSpyQueryWithItsOwnPart)
{
    GameServerConfig config;
    config.address = test::uniqueLoopbackAddress();
    config.name = "Night Ops";
    config.map = "eden";
    config.mission = "CTF Eden";
    config.maxPlayers = 16;
    config.players = {{"Alice", "4", "1"}};
    config.fragmentSize = 2000;
    GameServerPeer server(config);
    ASSERT_TRUE(server.start());
    test::UdpClient client;
    // Sends a query to port 2303 and returns the answer text, or "(no answer)" so that a missing
    // answer shows in the failure.
    const auto ask = [&](const std::string &query) {
        client.send(config.address, 2303, std::vector<std::uint8_t>(query.begin(), query.end()));
        const auto answer = client.receive();
        return answer ? std::string(answer->begin(), answer->end()) : std::string("(no answer)");
    };

    // Each query gets the next number as its id, N.1, counting from 1 in the order sent, so the
    // order of the table matters.
    const struct {
        const char *query;
        const char *answer;
    } cases[] = {
        {"\\basic\\", "\\gamename\\opflashr\\gamever\\1.99\\groupid\\261\\final\\\\queryid\\1.1"},
        {"\\info\\xserverquery",
         "\\hostname\\Night Ops\\hostport\\2302\\mapname\\eden\\gametype\\CTF Eden\\numplayers\\1\\maxplayers\\16"
         "\\gamemode\\openplaying\\final\\\\queryid\\2.1"},
        {"\\players\\", "\\player_0\\Alice\\team_0\\\\score_0\\4\\deaths_0\\1\\final\\\\queryid\\3.1"},
        {"\\rules\\",
         "\\timeleft\\15\\param1\\\\param2\\\\actver\\199\\reqver\\199\\mod\\RES\\equalModRequired\\1\\password\\0"
         "\\gstate\\14\\impl\\sockets\\platform\\linux\\final\\\\queryid\\4.1"},
        {"\\basic\\\\players\\", "\\gamename\\opflashr\\gamever\\1.99\\groupid\\261\\player_0\\Alice\\team_0\\\\score_0"
                                 "\\4\\deaths_0\\1\\final\\\\queryid\\5.1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ask(c.query), c.answer) << c.query;

    const std::string status = ask("\\status\\");
    std::string same = status;
    // "\\queryid\\6.1" is 12 characters long; the seventh answer must equal the sixth with only
    // that id changed.
    same.replace(same.find("\\queryid\\6.1"), 12, "\\queryid\\7.1");
    EXPECT_EQ(ask("\\status\\xserverquery"), same) << "the same, with its own id";
    EXPECT_NE(status.find("\\gamever\\1.99\\groupid\\261\\hostname\\Night Ops"), std::string::npos) << status;
    EXPECT_NE(status.find("\\platform\\linux\\player_0\\Alice"), std::string::npos) << status;

    client.send(config.address, 2303, {'\\', 'e', 'c', 'h', 'o', '\\', 'x'});
    EXPECT_FALSE(client.receive(300)) << "no part asked, no answer";
    const auto queries = server.receivedQueries();
    // queries[4] is the fifth query, the combined one, recorded as its parts joined by a comma.
    // queries[6] shows the xserverquery form of status recorded the same as plain status.
    EXPECT_EQ(queries[4], "basic,players 2303");
    EXPECT_EQ(queries[6], "status 2303");
    // The echo query, which asks for no known part, is recorded as unknown.
    EXPECT_EQ(queries.back(), "unknown 2303");
}

} // namespace
