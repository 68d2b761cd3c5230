// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFolder.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace garrison;

namespace {

TEST(DataFolder, TheSwitchChoosesTheUsersDataFolder)
{
    // Every "--data-folder" is removed and the other words keep their order.
    std::vector<std::string> words{"--data-folder", "-connect=192.0.2.1", "--data-folder"};
    // Returns true when at least one switch was removed; the second call below finds none and
    // returns false.
    EXPECT_TRUE(takeDataFolderSwitch(words));
    EXPECT_EQ(words, std::vector<std::string>{"-connect=192.0.2.1"});
    EXPECT_FALSE(takeDataFolderSwitch(words));

    // An absolute first argument gets "/garrison" appended; a null, empty or relative one falls
    // back to home/.local/share/garrison.
    EXPECT_EQ(desktopDataFolder("/data", "/home/p"), "/data/garrison");
    EXPECT_EQ(desktopDataFolder(nullptr, "/home/p"), "/home/p/.local/share/garrison");
    EXPECT_EQ(desktopDataFolder("", "/home/p"), "/home/p/.local/share/garrison");
    EXPECT_EQ(desktopDataFolder("relative", "/home/p"), "/home/p/.local/share/garrison");
}

TEST(DataFolder, EnteringMakesTheFolderAndWorksThere)
{
    test::TempFolder temp;
    const auto before = std::filesystem::current_path();
    // Missing parent folders are created, and the process moves into the folder.
    ASSERT_TRUE(enterFolder(temp / "home/.local/share/garrison"));
    // canonical resolves any links in the temporary path before the comparison.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temp / "home/.local/share/garrison"));
    // Restores the working folder so that later tests are not affected.
    std::filesystem::current_path(before);
    temp.write("file", "");
    // Fails when a part of the path is a regular file.
    EXPECT_FALSE(enterFolder(temp / "file/garrison"));
}

} // namespace
