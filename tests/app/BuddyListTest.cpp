// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BuddyList.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace garrison;

TEST(BuddyList, KeptOneALineAndChangedByName)
{
    const test::TempFolder folder;
    // Holds a comment, a blank line, a padded name ending in CRLF, a Cyrillic name and a name with
    // a 0x01 byte.
    const std::string path =
        folder.write("garrison-buddies.txt", "# my clan\nAlice\n\n  [7th]*  \r\nИван\nbad\x01name\n");
    BuddyList list = BuddyList::load(path);
    EXPECT_EQ(list.names(), (std::vector<std::string>{"Alice", "[7th]*", "Иван"}))
        << "comments, blank lines and control characters left out, spaces trimmed";

    // Duplicates are found ignoring case, also in Cyrillic letters.
    EXPECT_FALSE(list.add("ALICE")) << "there in another letter case";
    EXPECT_FALSE(list.add("иван"));
    // add compares names literally, so the pattern "Ali*" is new even though it would match Alice.
    EXPECT_TRUE(list.add("Ali*")) << "a pattern is a name of its own";
    EXPECT_FALSE(list.remove("Bob"));
    // remove ignores case too.
    EXPECT_TRUE(list.remove("[7TH]*"));
    // save reports false when it succeeds.
    ASSERT_FALSE(list.save(path));
    // Names are saved one per line in list order; the comment line from the loaded file is not
    // kept.
    EXPECT_EQ(folder.read("garrison-buddies.txt"), "Alice\nИван\nAli*\n");
    // A file that does not exist loads as an empty list.
    EXPECT_TRUE(BuddyList::load(folder / "missing.txt").names().empty());

    const struct {
        const char *name;
        const char *refusal;
    } refused[] = {
        {"", "a name is empty"},
        {" Alice", "a name may not start or end with a space"},
        {"#1", "a name may not start with \"#\""},
        {"tab\there", "a name may not hold a control character"},
        {"\xff", "a name is no UTF-8 text"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(BuddyList::refusal(c.name), c.refusal) << c.name;
        EXPECT_FALSE(list.add(c.name)) << c.name;
    }
    // The limit is 100: 100 one-byte characters pass, and 101 are refused.
    EXPECT_FALSE(BuddyList::refusal(std::string(101, 'x')).empty());
    EXPECT_EQ(BuddyList::refusal(std::string(100, 'x')), "");
}

TEST(BuddyList, FriendsAreFoundAmongPlayersInTheirOrder)
{
    const BuddyList list({"ali*", "Иван", "Bob"});
    // Matching ignores case and "*" may match nothing, so "ali*" takes ALI; "Bob" without a star
    // misses Bobby; results keep the players' order.
    EXPECT_EQ(list.friendsAmong({"Zed", "ИВАН", "Alice", "Bobby", "ALI"}),
              (std::vector<std::string>{"ИВАН", "Alice", "ALI"}));
    EXPECT_TRUE(BuddyList().friendsAmong({"Alice"}).empty());
}
