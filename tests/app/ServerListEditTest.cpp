// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerListEdit.h"
#include "support/EnglishTable.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// The password is left at its default.
ServerEntry entryOf(const char *address, const char *name, bool local)
{
    ServerEntry entry;
    entry.address = address;
    entry.name = name;
    entry.local = local;
    return entry;
}

// Every refused entry gives its reason as text, and both adding and replacing return false and
// leave the list and the selection unchanged.
TEST(ServerListEdit, AnEntryNoOneCanAskOrNameIsRefusedWithItsReason)
{
    const struct {
        ServerEntry entry;
        const char *reason;
    } cases[] = {
        {entryOf("", "Named", false), "Bad address error: the address names no host"},
        {entryOf(" \t ", "", false), "Bad address error: the address names no host"},
        {entryOf(":2302", "", false), "Bad address error: the address names no host"},
        {entryOf("192.0.2.1:23o2", "", false),
         "Bad address error: the port must be a number from 1 to 65535, not 23o2"},
        {entryOf("192.0.2.1:65536", "", false),
         "Bad address error: the port must be a number from 1 to 65535, not 65536"},
        {entryOf("192.0.2.1:2302", "", true), "A local game needs a name"},
        {entryOf("", "  ", true), "A local game needs a name"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(entryProblemText(c.entry, test::englishTable()), c.reason) << c.entry.address << "|" << c.entry.name;
        // A fresh one-entry list per case, so a wrongly kept entry would show as a size above 1.
        Settings settings;
        settings.servers.push_back(entryOf("192.0.2.9", "Kept", false));
        settings.selectedIndex = 0;
        EXPECT_FALSE(addServerEntry(settings, c.entry));
        EXPECT_FALSE(replaceServerEntry(settings, 0, c.entry));
        ASSERT_EQ(settings.servers.size(), 1u);
        EXPECT_EQ(settings.servers[0], entryOf("192.0.2.9", "Kept", false));
        EXPECT_EQ(settings.selectedIndex, 0);
    }
}

TEST(ServerListEdit, AKeptEntryIsTrimmedAndANamelessServerIsNamedAfterItsAddress)
{
    Settings settings;
    ServerEntry typed = entryOf(" 192.0.2.1:2302 ", "", false);
    typed.password = " pw ";
    // addServerEntry returns the index of the new entry; the address is trimmed and, with no name
    // given, copied into the name.
    ASSERT_EQ(addServerEntry(settings, typed), 0u);
    EXPECT_EQ(settings.servers[0].address, "192.0.2.1:2302");
    EXPECT_EQ(settings.servers[0].name, "192.0.2.1:2302");
    EXPECT_EQ(settings.servers[0].password, " pw "); // a password is as typed
    EXPECT_EQ(addServerEntry(settings, entryOf("host.example", "\tClub ", false)), 1u);
    EXPECT_EQ(settings.servers[1].name, "Club");
    // Adding an entry also selects it.
    EXPECT_EQ(settings.selectedIndex, 1);
    EXPECT_EQ(addServerEntry(settings, entryOf("", "Training", true)), 2u);
    // A local game keeps its empty address.
    EXPECT_EQ(settings.servers[2].address, "");

    EXPECT_TRUE(replaceServerEntry(settings, 0, entryOf("192.0.2.2:2402 ", "Renamed", false)));
    EXPECT_EQ(settings.servers[0], entryOf("192.0.2.2:2402", "Renamed", false));
    // With three entries, index 3 is out of range: the call returns false and nothing is appended.
    EXPECT_FALSE(replaceServerEntry(settings, 3, entryOf("192.0.2.3", "", false)));
    EXPECT_EQ(settings.servers.size(), 3u);
}

} // namespace
