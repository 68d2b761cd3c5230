// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/PollingGroup.h"

#include "gameserver/GameServerPeer.h"
#include "support/Loopback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace garrison;
using namespace garrison::peers;
using test::eventually;

namespace {

// Several servers on one host, one of them on the port where another's
// Auto-Addon server would answer: each status gets its own server's answers.
TEST(PollingGroup, ServersOnOneHostEachFillTheirOwnStatus)
{
    // All three servers share one loopback address and differ only in port.
    const std::uint32_t host = test::uniqueLoopbackAddress();
    const struct {
        std::uint16_t port;
        const char *name;
        std::size_t players;
    } servers[] = {{2302, "Evening coop", 2}, {2322, "Tank battle", 0}, {2402, "Night CTF", 3}};
    std::vector<std::unique_ptr<GameServerPeer>> peers;
    std::vector<std::unique_ptr<StatusStore>> statuses;
    // 100 is the same fast interval the monitor tests use.
    PollingGroup group(100);
    for (const auto &server : servers) {
        GameServerConfig config;
        config.address = host;
        config.gamePort = server.port;
        config.name = server.name;
        for (std::size_t i = 0; i < server.players; ++i)
            config.players.push_back({"player" + std::to_string(i), "1", "0", 0, -1});
        peers.push_back(std::make_unique<GameServerPeer>(config));
        ASSERT_TRUE(peers.back()->start());
        statuses.push_back(std::make_unique<StatusStore>());
        ASSERT_TRUE(group.add(*statuses.back(), host, server.port, AutoAddonClient::Fetch::AnnouncementOnly));
    }
    ASSERT_TRUE(group.start());
    for (std::size_t i = 0; i < std::size(servers); ++i) {
        // Each store must show its own server's name; on failure the message prints the name it
        // shows instead.
        ASSERT_TRUE(eventually([&] { return statuses[i]->snapshot().description == servers[i].name; }))
            << servers[i].name << ": " << statuses[i]->snapshot().description;
        const ServerStatus record = statuses[i]->snapshot();
        EXPECT_EQ(record.players, servers[i].players) << servers[i].name;
        // At least one answer of either kind was counted for this server.
        EXPECT_GT(record.infoAnswers + record.statusAnswers, 0u) << servers[i].name;
    }
}

} // namespace
