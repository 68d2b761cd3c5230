// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderWatch.h"

#include "support/Loopback.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace garrison;

namespace {

// The deploy admins use: a link to the release, switched atomically.
void switchLink(const std::filesystem::path &link, const std::filesystem::path &to)
{
    const auto temporary = link.string() + ".tmp";
    std::filesystem::create_directory_symlink(to, temporary);
    ASSERT_EQ(std::rename(temporary.c_str(), link.c_str()), 0);
}

void touch(const std::filesystem::path &file)
{
    std::ofstream(file) << "zip";
}

// Waits for a change, as the server's tick does, never past a few seconds.
bool noticed(FolderWatch &watch, std::uint32_t now)
{
    return test::eventually([&] { return watch.changed(now); }, std::chrono::seconds(5));
}

TEST(FolderWatch, ALinkSwitchedToAnotherFolderIsFollowedAtOnce)
{
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "release-a");
    std::filesystem::create_directories(temp / "release-b");
    std::filesystem::create_directory_symlink(temp / "release-a", temp / "zips");
    FolderWatch watch(temp / "zips");
    ASSERT_TRUE(watch.watching());
    std::uint32_t now = 100000;
    watch.changed(now);

    touch(temp / "release-a/a.zip");
    EXPECT_TRUE(noticed(watch, ++now));
    switchLink(temp / "zips", temp / "release-b");
    EXPECT_TRUE(noticed(watch, ++now)) << "the switch itself";
    // Still within the periodic check's pause: only the parent's event can have led it to release-b.
    EXPECT_TRUE(watch.watching());
    touch(temp / "release-a/old.zip");
    EXPECT_FALSE(watch.changed(++now)) << "the old release is no longer watched";
    touch(temp / "release-b/b.zip");
    EXPECT_TRUE(noticed(watch, ++now)) << "the new release is";
}

// A link higher up switched: the parent's events never name the path, the periodic check finds it.
TEST(FolderWatch, AFolderSwitchedHigherUpIsFoundByThePeriodicCheck)
{
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "site-a/zips");
    std::filesystem::create_directories(temp / "site-b/zips");
    std::filesystem::create_directory_symlink(temp / "site-a", temp / "site");
    FolderWatch watch(temp / "site/zips");
    std::uint32_t now = 100000;
    watch.changed(now);
    switchLink(temp / "site", temp / "site-b");
    EXPECT_FALSE(watch.changed(now + 1)) << "nothing it watches said a word";
    now += FolderWatch::kCheckMs + 1;
    EXPECT_TRUE(watch.changed(now));
    touch(temp / "site-b/zips/b.zip");
    EXPECT_TRUE(noticed(watch, now + 1));
}

} // namespace
