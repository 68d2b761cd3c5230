// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/CommandLineEntry.h"

#include <gtest/gtest.h>

using namespace garrison;
using Words = std::vector<std::string>;

namespace {

// The first call finds no entry for the host and appends one named after its address; the second,
// with the host in other case, matches that entry, selects it, and overwrites password, parameters
// and mods from the new words.
TEST(CommandLineEntry, CreatesAnEntryThenFindsItAgainInAnyCase)
{
    Settings settings;
    ServerEntry other;
    other.address = "other:1";
    other.name = "Other";
    settings.servers.push_back(other);
    ASSERT_TRUE(applyCommandLine(
        Words{"-connect=host.example", "-port=2302", "-password=secret", "-nosplash", "-name=Bob"}, settings));
    ASSERT_EQ(settings.servers.size(), 2u);
    const ServerEntry &entry = settings.servers[1];
    EXPECT_EQ(entry.address, "host.example:2302");
    EXPECT_EQ(entry.name, "host.example:2302");
    EXPECT_EQ(entry.password, "secret");
    EXPECT_EQ(entry.startupParameters, "\"-name=Bob\"");
    EXPECT_EQ(entry.manualMods, "");
    // selectedIndex is set to the entry that was created or found.
    EXPECT_EQ(settings.selectedIndex, 1);

    settings.selectedIndex = 0;
    ASSERT_TRUE(
        applyCommandLine(Words{"-CONNECT=HOST.example", "-Port=2302", "-NOSPLASH", "-nomap", "-mod=@a;@b"}, settings));
    ASSERT_EQ(settings.servers.size(), 2u);
    EXPECT_EQ(settings.selectedIndex, 1);
    EXPECT_EQ(settings.servers[1].address, "host.example:2302"); // kept as first written
    EXPECT_EQ(settings.servers[1].password, "");                 // no password given this time
    EXPECT_EQ(settings.servers[1].startupParameters, "-nomap");
    EXPECT_EQ(settings.servers[1].manualMods, "@a;@b");
}

TEST(CommandLineEntry, WithoutAHostOrWithABadPortNothingChanges)
{
    // A missing or blank host, or a port with a letter or above 65535, makes applyCommandLine
    // return false with servers and selectedIndex left untouched.
    for (const Words &words :
         {Words{"-port=2302", "-nomap"}, Words{"-connect=", "-port=2302"}, Words{"-connect= ", "-nomap"},
          Words{"-connect=192.0.2.1", "-port=23o2"}, Words{"-connect=192.0.2.1", "-port=65536"}}) {
        Settings settings;
        settings.selectedIndex = 4;
        EXPECT_FALSE(applyCommandLine(words, settings)) << words[0] << " " << words[1];
        EXPECT_TRUE(settings.servers.empty());
        EXPECT_EQ(settings.selectedIndex, 4);
    }
}

TEST(CommandLineEntry, AHostWithoutAPortKeepsTheColon)
{
    Settings settings;
    // Without -port the address still ends in a colon.
    ASSERT_TRUE(applyCommandLine(Words{"-connect=192.0.2.1"}, settings));
    EXPECT_EQ(settings.servers.at(0).address, "192.0.2.1:");
}

} // namespace
