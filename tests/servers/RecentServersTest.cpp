// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/RecentServers.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace garrison;

// remember puts the server at the front and keeps twenty at most, so after 21 calls the first one,
// port 2301, has gone and 2321 leads.
TEST(RecentServers, TheLatestFirstOnceEachAndTwentyAtMost)
{
    const test::TempFolder folder;
    const std::string path = folder / "garrison-recent.txt";
    EXPECT_TRUE(RecentServers::load(path).empty());
    // Each call returns a Failure that tests false on success.
    for (int i = 1; i <= 21; ++i)
        ASSERT_FALSE(
            RecentServers::remember({"127.0.0.1:" + std::to_string(2300 + i), "Server " + std::to_string(i)}, path));
    auto servers = RecentServers::load(path);
    ASSERT_EQ(servers.size(), 20u);
    EXPECT_EQ(servers.front(), (RecentServer{"127.0.0.1:2321", "Server 21"}));
    EXPECT_EQ(servers.back(), (RecentServer{"127.0.0.1:2302", "Server 2"})) << "the oldest went";

    // Played again: first, not twice; a name with a tab or line break keeps the file's lines.
    ASSERT_FALSE(RecentServers::remember({"127.0.0.1:2310", "Night\tOps\nNow"}, path));
    servers = RecentServers::load(path);
    ASSERT_EQ(servers.size(), 20u);
    EXPECT_EQ(servers.front(), (RecentServer{"127.0.0.1:2310", "Night Ops Now"}));
    EXPECT_EQ(std::count_if(servers.begin(), servers.end(),
                            [](const RecentServer &s) { return s.address == "127.0.0.1:2310"; }),
              1);
    // The raw file shows that layout: address, a tab, the name, a newline, then the next address.
    EXPECT_EQ(folder.read("garrison-recent.txt").substr(0, 30), "127.0.0.1:2310\tNight Ops Now\n1");
}

TEST(RecentServers, AFileEditedByHandIsReadAsFarAsItMakesSense)
{
    const test::TempFolder folder;
    // load skips the blank line, reads an address with no tab as a server with an empty name, and
    // keeps only the first line of an address that repeats.
    const std::string path =
        folder.write("garrison-recent.txt", "127.0.0.1:2302\tOne\n\n127.0.0.1:2304\n127.0.0.1:2302\tAgain\n");
    EXPECT_EQ(RecentServers::load(path),
              (std::vector<RecentServer>{{"127.0.0.1:2302", "One"}, {"127.0.0.1:2304", ""}}));
}
