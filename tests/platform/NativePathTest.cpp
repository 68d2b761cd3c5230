// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativePath.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Each backslash-separated component is matched against the folder's entries ignoring case and
// replaced by the spelling found on disk; the result is the root joined with slashes, and a
// trailing separator in the input stays.
TEST(NativePath, TakesTheSpellingOnDiskForEachExistingComponent)
{
    test::TempFolder folder;
    folder.write("Res/AddOns/Tank.PBO", "x");
    const auto &root = folder.path();
    EXPECT_EQ(nativePath(root, "res\\addons\\tank.pbo"), root + "Res/AddOns/Tank.PBO");
    EXPECT_EQ(nativePath(root, "RES\\addons\\"), root + "Res/AddOns/");
    // Below the first missing component the given spelling stands.
    EXPECT_EQ(nativePath(root, "res\\new\\Sub\\a.pbo"), root + "Res/new/Sub/a.pbo");
    EXPECT_EQ(nativePath(root, ""), root);
    // A doubled backslash gives an empty component, which adds no empty segment to the result.
    EXPECT_EQ(nativePath(root, "res\\\\addons\\"), root + "Res/AddOns/");
}

TEST(NativePath, WorksWithoutTrailingSlashOnTheGameFolder)
{
    test::TempFolder folder;
    folder.write("Res/x", "x");
    std::string root = folder.path();
    // The trailing slash of the temporary folder's path is dropped here, so nativePath has to
    // insert the separator itself.
    root.pop_back();
    EXPECT_EQ(nativePath(root, "res\\x"), root + "/Res/x");
}

TEST(NativePath, RefusesComponentsThatLeaveTheGameFolder)
{
    test::TempFolder folder;
    // Any "." or ".." component, with either separator, makes the result test false, even where
    // ".." would land back inside the folder.
    for (const char *relative : {"..\\etc\\passwd", "addons\\..\\..\\x", ".\\x", "a/..\\x", "addons\\..\\"})
        EXPECT_FALSE(nativePath(folder.path(), relative)) << relative;
}

} // namespace
