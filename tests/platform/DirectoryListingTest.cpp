// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DirectoryListing.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

TEST(DirectoryListing, ListsEntriesSortedIgnoringCaseWithTheirDetails)
{
    test::TempFolder folder;
    folder.write("b.pbo", "bb");
    folder.write("A.pbo", "a");
    folder.write("c.PBO", "");
    folder.write(".cache", "1234");
    folder.write("AddOns/x.pbo", "x");
    // Comparing without case puts ".cache" first and "A.pbo" before "AddOns", since '.' sorts
    // before 'd'. The subfolder appears as one folder entry, not as its file.
    const auto entries = listDirectory(folder.path());
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto &entry : *entries)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{".cache", "A.pbo", "AddOns", "b.pbo", "c.PBO"}));
    // Entry 0 is ".cache", hidden for its leading dot; its size is its 4 bytes.
    EXPECT_TRUE((*entries)[0].hidden);
    EXPECT_EQ((*entries)[0].size, 4u);
    EXPECT_TRUE((*entries)[2].folder);
    EXPECT_FALSE((*entries)[2].hidden);
    EXPECT_EQ((*entries)[3].size, 2u);
}

TEST(DirectoryListing, MissingFolderIsNotAnEmptyOne)
{
    test::TempFolder folder;
    // A missing folder yields no listing at all, while an existing empty folder yields an empty
    // one.
    EXPECT_FALSE(listDirectory(folder / "none"));
    const auto empty = listDirectory(folder.path());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(DirectoryListing, FindsAnEntryIgnoringCaseAndPrefersTheExactSpelling)
{
    test::TempFolder folder;
    folder.write("AddOns/x.pbo", "x");
    // Returns the name as spelled on disk for any case of the query. A partial name such as
    // "addon" finds nothing.
    EXPECT_EQ(findEntryIgnoringCase(folder.path(), "addons"), "AddOns");
    EXPECT_EQ(findEntryIgnoringCase(folder.path(), "ADDONS"), "AddOns");
    EXPECT_FALSE(findEntryIgnoringCase(folder.path(), "addon"));
    folder.write("addons/y.pbo", "y");
    // Once both spellings exist, an exact match wins over a case-insensitive one.
    EXPECT_EQ(findEntryIgnoringCase(folder.path(), "addons"), "addons");
    EXPECT_EQ(findEntryIgnoringCase(folder.path(), "AddOns"), "AddOns");
    EXPECT_FALSE(findEntryIgnoringCase(folder / "none", "x"));
}

} // namespace
