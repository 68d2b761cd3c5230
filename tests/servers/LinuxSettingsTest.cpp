// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/LinuxSettings.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// A missing file loads as the default-constructed settings; in a file, an empty value leaves its
// field at the default, so code_page becomes Windows-1252, while spaces around a value are trimmed
// and a line starting with # is skipped.
TEST(LinuxSettings, DefaultsWithoutAFileOrAValue)
{
    test::TempFolder temp;
    EXPECT_EQ(LinuxSettings::load(temp / "none.conf"), LinuxSettings{});
    temp.write("empty.conf", "runner =\nwine_prefix =   /home/p/.wine-ofp  \n# runner = nothing\ncode_page =\n"
                             "central_host = news.example:48200\nmaster_hosts = m1.example, m2.example:28910\n"
                             "master_key = abcdef\n");
    const LinuxSettings settings = LinuxSettings::load(temp / "empty.conf");
    EXPECT_EQ(settings.runner, "") << "empty: chosen by the game folder";
    EXPECT_EQ(settings.winePrefix, "/home/p/.wine-ofp");
    EXPECT_EQ(settings.codePage, "Windows-1252");
    EXPECT_EQ(settings.centralHost, "news.example:48200");
    EXPECT_EQ(settings.masterHosts, "m1.example, m2.example:28910");
    EXPECT_EQ(settings.masterKey, "abcdef");
    // save returns a Failure that tests false on success; reading the file back must compare
    // equal, so the master hosts and key survive the round trip.
    ASSERT_FALSE(LinuxSettings::save(settings, temp / "empty.conf"));
    EXPECT_EQ(LinuxSettings::load(temp / "empty.conf"), settings) << "the masters are kept";
}

// Each game answers a master with its own key; master_key still stands for
// every game, and master_key_GAME for that one alone.
TEST(LinuxSettings, EachGameHasItsMasterKey)
{
    // Each row is a file text and the keys masterKeyFor must give for two named games and for one
    // with none built in; as the rows show, a non-empty master_key_GAME wins, then master_key,
    // then the game's built-in key, then empty.
    const struct {
        const char *file;
        const char *opflashr;
        const char *opflash;
        const char *other;
    } cases[] = {
        {"", "Y3k7x1", "h28Doi", ""},
        {"master_key = abcdef\n", "abcdef", "abcdef", "abcdef"},
        {"master_key_opflash = zzzzzz\n", "Y3k7x1", "zzzzzz", ""},
        {"master_key = abcdef\nmaster_key_opflashr = rrrrrr\nmaster_key_opflash =\n", "rrrrrr", "abcdef", "abcdef"},
    };
    test::TempFolder temp;
    for (const auto &c : cases) {
        temp.write("keys.conf", c.file);
        const LinuxSettings settings = LinuxSettings::load(temp / "keys.conf");
        EXPECT_EQ(settings.masterKeyFor("opflashr"), c.opflashr) << c.file;
        EXPECT_EQ(settings.masterKeyFor("opflash"), c.opflash) << c.file;
        EXPECT_EQ(settings.masterKeyFor("quake"), c.other) << c.file;
        // Each case is saved and read back, so the per-game keys, an empty master_key_opflash
        // among them, must survive the round trip.
        ASSERT_FALSE(LinuxSettings::save(settings, temp / "keys.conf"));
        EXPECT_EQ(LinuxSettings::load(temp / "keys.conf"), settings) << "saved as read: " << c.file;
    }
    // opflashd also has a built-in key, though no row above names it.
    EXPECT_EQ(LinuxSettings{}.masterKeyFor("opflashd"), "DV24o2") << "the demo";
    LinuxSettings added;
    // gameMasterKeys holds the per-game overrides by game name.
    added.gameMasterKeys["opflash"] = "h28Doi";
    added.gameMasterKeys["opflashr"] = "";
    ASSERT_FALSE(LinuxSettings::save(added, temp / "added.conf"));
    // In a new file the keys are written in name order as "key = value", with central_host, runner
    // and wine_prefix written even when empty; master_key, the master hosts and the download keys
    // at their defaults are left out.
    EXPECT_EQ(temp.read("added.conf"), "central_host = \ncode_page = Windows-1252\nmaster_key_opflash = h28Doi\n"
                                       "runner = \nwine_prefix = \n")
        << "an empty game key is not written";
}

TEST(LinuxSettings, SavingKeepsCommentsAndKeysOfOtherVersions)
{
    test::TempFolder temp;
    // future_key is not a key load knows; save must keep it and the comment line where they stand.
    temp.write("garrison-linux.conf", "# mine\nwine_prefix = /old\nfuture_key = 1\ncode_page = windows-1251\n");
    LinuxSettings settings;
    settings.runner = "proton run";
    settings.winePrefix = "/new";
    settings.codePage = "Windows-1250";
    // Keys already in the file are rewritten in place on their own lines, so code_page keeps its
    // position but takes the new spelling, and keys the file lacked, here central_host then
    // runner, are appended after them.
    ASSERT_FALSE(LinuxSettings::save(settings, temp / "garrison-linux.conf"));
    EXPECT_EQ(temp.read("garrison-linux.conf"), "# mine\nwine_prefix = /new\nfuture_key = 1\ncode_page = Windows-1250\n"
                                                "central_host = \nrunner = proton run\n");
    EXPECT_EQ(LinuxSettings::load(temp / "garrison-linux.conf"), settings);
    // When the file cannot be written, the Failure tests true and why holds the path followed by
    // the system's error text.
    const Failure failed = LinuxSettings::save(settings, temp / "no/such/folder/garrison-linux.conf");
    ASSERT_TRUE(failed);
    EXPECT_NE(failed.why().find("no/such/folder/garrison-linux.conf: No such file or directory"), std::string::npos)
        << failed.why();
}

// The demo appends a key with ">>": the line that counts is the one a save changes.
TEST(LinuxSettings, ALaterLineOfAKeyCountsAndCommentsAreNoValues)
{
    test::TempFolder temp;
    // runner and central_host each appear twice and load takes the later line; it drops the
    // trailing "# the default" and "# mine" comments yet keeps the # in /p#1.
    temp.write("garrison-linux.conf", "runner = wine # the default\ncentral_host = old:1\n"
                                      "runner = wine64 # mine\ncentral_host = new:2\nwine_prefix = /p#1\n");
    LinuxSettings settings = LinuxSettings::load(temp / "garrison-linux.conf");
    EXPECT_EQ(settings.runner, "wine64");
    EXPECT_EQ(settings.centralHost, "new:2");
    EXPECT_EQ(settings.winePrefix, "/p#1") << "a # inside a value is no comment";
    settings.runner = "proton run";
    // Save changes the later runner line, the one load used, and keeps its trailing comment; the
    // earlier duplicate stays as it was, and code_page, absent from the file, is appended.
    ASSERT_FALSE(LinuxSettings::save(settings, temp / "garrison-linux.conf"));
    EXPECT_EQ(LinuxSettings::load(temp / "garrison-linux.conf"), settings);
    EXPECT_EQ(temp.read("garrison-linux.conf"), "runner = wine # the default\ncentral_host = old:1\n"
                                                "runner = proton run # mine\ncentral_host = new:2\n"
                                                "wine_prefix = /p#1\ncode_page = Windows-1252\n");
}

// The download keys: out of their bounds or not a number is the default;
// a file gets them only when they differ from it.
TEST(LinuxSettings, DownloadKeysAreBoundedAndWrittenOnlyWhenChanged)
{
    test::TempFolder temp;
    // survey defaults to 120 in the struct, so rows that omit it expect that default.
    const struct {
        const char *text;
        int parallel;
        int stall;
        int survey = 120;
    } cases[] = {
        {"parallel_downloads = 5\ndownload_stall_seconds = 90\nsurvey_seconds = 30\n", 5, 90, 30},
        {"parallel_downloads = 0\ndownload_stall_seconds = 4\nsurvey_seconds = 9\n", 3, 30},
        {"parallel_downloads = 9\ndownload_stall_seconds = 3601\nsurvey_seconds = 3601\n", 3, 30},
        {"parallel_downloads = two\ndownload_stall_seconds = 30s\nsurvey_seconds = soon\n", 3, 30},
        {"parallel_downloads = 1 # one line\ndownload_stall_seconds = 3600\nsurvey_seconds = 3600\n", 1, 3600, 3600},
    };
    for (const auto &c : cases) {
        temp.write("garrison-linux.conf", c.text);
        const LinuxSettings settings = LinuxSettings::load(temp / "garrison-linux.conf");
        EXPECT_EQ(settings.parallelDownloads, c.parallel) << c.text;
        EXPECT_EQ(settings.downloadStallSeconds, c.stall) << c.text;
        EXPECT_EQ(settings.surveySeconds, c.survey) << c.text;
    }
    temp.write("garrison-linux.conf", "runner = wine\n");
    LinuxSettings settings = LinuxSettings::load(temp / "garrison-linux.conf");
    ASSERT_FALSE(LinuxSettings::save(settings, temp / "garrison-linux.conf"));
    // Settings still at the download and survey defaults write none of those keys.
    EXPECT_EQ(temp.read("garrison-linux.conf").find("download"), std::string::npos);
    EXPECT_EQ(temp.read("garrison-linux.conf").find("survey"), std::string::npos);
    // Once one differs from its default, it is written as "key = value" and reads back equal.
    settings.parallelDownloads = 2;
    ASSERT_FALSE(LinuxSettings::save(settings, temp / "garrison-linux.conf"));
    EXPECT_EQ(LinuxSettings::load(temp / "garrison-linux.conf"), settings);
    EXPECT_NE(temp.read("garrison-linux.conf").find("parallel_downloads = 2\n"), std::string::npos);
}

} // namespace
