// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/ServerAddress.h"
#include "servers/ParameterSplit.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// splitServerAddress cuts at the first colon only, so "a:b:c" keeps "b:c" as the port text, and
// trims spaces around both halves; with no colon the whole text is the host and the port text is
// empty.
TEST(ServerAddress, SplitsAtTheFirstColonAndTrims)
{
    const struct {
        const char *address;
        const char *host;
        const char *port;
    } cases[] = {
        {"192.0.2.1:2302", "192.0.2.1", "2302"},
        {" host.example : 2402 ", "host.example", "2402"},
        {"host", "host", ""},
        {"a:b:c", "a", "b:c"},
        {":2302", "", "2302"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const auto split = splitServerAddress(c.address);
        EXPECT_EQ(split.host, c.host) << c.address;
        EXPECT_EQ(split.portText, c.port) << c.address;
    }
}

TEST(ServerAddress, PortTextMustBeAPort)
{
    // Empty text gives port 0 rather than a failure, while a sign, a letter, anything above 65535
    // or a number too large for 32 bits fails.
    EXPECT_EQ(parsePortText(""), 0);
    EXPECT_EQ(parsePortText("2302"), 2302);
    EXPECT_EQ(parsePortText("65535"), 65535);
    for (const char *bad : {"65536", "-1", "23a", "x", "99999999999"})
        EXPECT_FALSE(parsePortText(bad)) << bad;
}

// Only the first -mod switch, matched in any case, becomes manualMods; later ones stay among the
// startup parameters. A -name switch in any case is wrapped in quotes unless already quoted, and
// runs of spaces collapse to one.
TEST(ParameterSplit, TakesTheFirstModSwitchAndQuotesNames)
{
    const struct {
        const char *text;
        const char *startup;
        const char *mods;
    } cases[] = {
        {"-nomap -mod=abc;def -name=John", "-nomap \"-name=John\"", "abc;def"},
        {"-MOD=x -mod=y", "-mod=y", "x"},
        {"  -nosplash   -world=empty ", "-nosplash -world=empty", ""},
        {"\"-name=John Smith\" -NAME=x", "\"-name=John Smith\" \"-NAME=x\"", ""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        const auto split = splitParameters(std::string_view(c.text));
        EXPECT_EQ(split.startupParameters, c.startup) << c.text;
        EXPECT_EQ(split.manualMods, c.mods) << c.text;
    }
}

} // namespace
