// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/ClientSessions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <iostream>

using namespace garrison;

namespace {

// 10.N.N.HOST as a network-order address: network (below 65536) picks the /24.
std::uint32_t at(std::uint32_t network, std::uint32_t host)
{
    return htonl(0x0A000000u | (network & 0xFFFF) << 8 | host);
}

// Only the address and port that gave the password pass, and only for a minute.
TEST(ClientSessions, OnlyTheVeryAddressAndPortPassForAMinute)
{
    ClientSessions sessions;
    const std::uint32_t client = htonl(0xC6336407); // 198.51.100.7
    sessions.admit(client, 2302, 1000);
    const struct {
        const char *what;
        std::uint32_t address;
        std::uint16_t port;
        std::uint32_t now;
        bool passes;
    } cases[] = {
        {"the same pair", client, 2302, 1000, true},
        {"the same pair a moment before the minute ends", client, 2302, 1000 + ClientSessions::kLifetimeMs - 1, true},
        {"another port", client, 2303, 1000, false},
        {"another address of its /24", htonl(0xC6336408), 2302, 1000, false},
        {"an address differing in its first byte only", htonl(0xC7336407), 2302, 1000, false},
        {"an address differing in its last byte only", htonl(0xC6336487), 2302, 1000, false},
        {"an address differing in its second byte only", htonl(0xC6346407), 2302, 1000, false},
        {"the same pair after a minute", client, 2302, 1000 + ClientSessions::kLifetimeMs, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sessions.admitted(c.address, c.port, c.now), c.passes) << c.what;
}

TEST(ClientSessions, ASourceThatAsksTooOftenEvictsOnlyItsOwn)
{
    struct Case {
        const char *what;
        std::uint32_t address; // of each flooding request
        bool newPort;          // each from a port of its own
        bool newAddress;       // each from an address of its own in the flooder's /24
    };
    const Case cases[] = {
        {"many ports of one address", at(1, 1), true, false},
        {"many addresses of one /24", at(1, 1), false, true},
        {"one port again and again", at(1, 1), false, false},
    };
    for (const auto &c : cases) {
        ClientSessions sessions;
        sessions.admit(at(2, 7), 2302, 0);   // an honest player elsewhere
        sessions.admit(at(1, 200), 2302, 0); // one in the flooder's /24
        for (std::uint32_t i = 0; i < 10000; ++i)
            sessions.admit(c.newAddress ? at(1, i % 250) : c.address,
                           static_cast<std::uint16_t>(c.newPort ? 1024 + i : 3000), 10 + i % 100);
        EXPECT_TRUE(sessions.admitted(at(2, 7), 2302, 200)) << c.what;
        EXPECT_LE(sessions.size(), 1 + ClientSessions::kPerNetwork) << c.what;
    }
}

TEST(ClientSessions, TheOldestOfTheGroupOrOfAllMakesRoom)
{
    ClientSessions sessions;
    for (std::uint16_t port = 1; port <= ClientSessions::kPerAddress; ++port)
        sessions.admit(at(3, 1), port, port);
    sessions.admit(at(3, 1), 1, 50); // asked again: now the youngest of its address
    sessions.admit(at(3, 1), 99, 60);
    EXPECT_TRUE(sessions.admitted(at(3, 1), 1, 70));
    EXPECT_FALSE(sessions.admitted(at(3, 1), 2, 70)) << "the address's oldest went";
    EXPECT_TRUE(sessions.admitted(at(3, 1), 3, 70));
    EXPECT_TRUE(sessions.admitted(at(3, 1), 99, 70));

    // A full table of honest players, one each: a new one displaces the oldest of all.
    ClientSessions full;
    for (std::uint32_t i = 0; i < ClientSessions::kMaxClients; ++i)
        full.admit(at(10 + i / 32, i % 32), 2302, 1000 + i);
    full.admit(at(5000, 1), 2302, 20000);
    EXPECT_EQ(full.size(), ClientSessions::kMaxClients);
    EXPECT_FALSE(full.admitted(at(10, 0), 2302, 20000));
    EXPECT_TRUE(full.admitted(at(10, 1), 2302, 20000));
    EXPECT_TRUE(full.admitted(at(5000, 1), 2302, 20000));

    // A minute after its list request a session is over, and its room is free again.
    EXPECT_FALSE(full.admitted(at(5000, 1), 2302, 20000 + ClientSessions::kLifetimeMs));
    full.admit(at(5001, 1), 2302, 20000 + ClientSessions::kLifetimeMs);
    EXPECT_EQ(full.size(), 1u);
}

// With the table full, a request costs about what it costs with one session:
// a walk through the whole table per request made it some fifty times dearer.
TEST(ClientSessions, AFullTableStaysCheap)
{
    constexpr std::uint32_t kRequests = 100000;
    const auto timed = [](ClientSessions &sessions, auto address) {
        const auto started = std::chrono::steady_clock::now();
        for (std::uint32_t i = 0; i < kRequests; ++i)
            sessions.admit(address(i), 2302, 10000);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    ClientSessions one;
    const double alone = timed(one, [](std::uint32_t) { return at(1, 1); });
    ClientSessions full;
    for (std::uint32_t i = 0; i < ClientSessions::kMaxClients; ++i)
        full.admit(at(10 + i / 32, i % 32), 2302, i);
    const double crowded = timed(full, [](std::uint32_t i) { return at(1000 + i / 32, i % 32); });
    EXPECT_EQ(full.size(), ClientSessions::kMaxClients);
    EXPECT_LT(crowded, 8 * alone);
    std::cout << kRequests << " list requests: " << alone << " s with one session, " << crowded
              << " s into a full table\n";
}

} // namespace
