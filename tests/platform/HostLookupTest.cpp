// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HostLookup.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Dotted addresses are themselves; names under "invalid." never resolve and
// are never asked for, so these cases hold on a machine with no resolver.
TEST(HostLookupTest, DottedAddressesAndInvalidNamesNeedNoResolver)
{
    ASSERT_TRUE(resolveIpv4("127.1.2.3").has_value());
    EXPECT_EQ(dottedAddress(*resolveIpv4("127.1.2.3")), "127.1.2.3");
    EXPECT_EQ(dottedAddress(*resolveIpv4("192.0.2.10")), "192.0.2.10");
    for (const char *name : {"", "invalid", "INVALID.", "no-such-host.invalid", "a.b.Invalid", "x.invalid."})
        EXPECT_FALSE(resolveIpv4(name).has_value()) << name;
}

} // namespace
