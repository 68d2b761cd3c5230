// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/PartialDownload.h"

#include "platform/FileSystem.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace garrison;

namespace {

const std::string kUrl = "http://mirror.example/files/pack.zip";
const std::string kValidator = "\"a\"";

FetchResponse whole(std::uint64_t length = 3000, std::string validator = kValidator)
{
    FetchResponse response;
    response.status = 200;
    response.length = length;
    response.validator = std::move(validator);
    return response;
}

// A part of 1000 bytes of a 3000-byte file, kept as a cancel keeps it.
void keepAPart(const test::TempFolder &folder)
{
    auto partial = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->begin(whole(), {}), PartialDownload::Answer::Take);
    ASSERT_TRUE(partial->write(std::string(1000, 'p').data(), 1000));
    partial->keep();
}

// The answer to a request for the rest either goes on exactly where the part
// ends, from the same file, or the part starts again.
TEST(PartialDownload, AnAnswerGoesOnTheRightPartOrStartsItAgain)
{
    const auto part = [](std::uint64_t offset, std::uint64_t length, std::string validator) {
        FetchResponse response;
        response.status = 206;
        response.offset = offset;
        response.length = length;
        response.validator = std::move(validator);
        return response;
    };
    FetchResponse unreadable = part(1000, 3000, kValidator);
    unreadable.rangeUnderstood = false;
    const struct {
        const char *what;
        FetchResponse response;
        PartialDownload::Answer answer;
        std::uint64_t held; // after begin()
    } cases[] = {
        {"the rest", part(1000, 3000, kValidator), PartialDownload::Answer::Take, 1000},
        {"the rest, no validator repeated", part(1000, 3000, ""), PartialDownload::Answer::Take, 1000},
        {"another offset", part(900, 3000, kValidator), PartialDownload::Answer::Mismatch, 0},
        {"an unreadable range", unreadable, PartialDownload::Answer::Mismatch, 0},
        {"another validator", part(1000, 3000, "\"b\""), PartialDownload::Answer::Mismatch, 0},
        {"another length", part(1000, 4000, kValidator), PartialDownload::Answer::Mismatch, 0},
        {"the whole file instead", whole(), PartialDownload::Answer::Take, 0},
    };
    for (const auto &c : cases) {
        test::TempFolder folder;
        keepAPart(folder);
        auto partial = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
        ASSERT_TRUE(partial) << c.what;
        EXPECT_EQ(partial->held(), 1000u) << c.what;
        EXPECT_EQ(partial->resume().from, 1000u) << c.what;
        EXPECT_EQ(partial->resume().validator, kValidator) << c.what;
        EXPECT_EQ(partial->begin(c.response, partial->resume()), c.answer) << c.what;
        EXPECT_EQ(partial->held(), c.held) << c.what;
        EXPECT_EQ(std::filesystem::file_size(folder / "pack.tmp"), c.held) << c.what;
        // The next write lands at the end, after a start again too.
        ASSERT_TRUE(partial->write("n", 1)) << c.what;
        EXPECT_EQ(std::filesystem::file_size(folder / "pack.tmp"), c.held + 1) << c.what;
        EXPECT_EQ(pathExists(folder / "pack.tmp.resume"), c.answer == PartialDownload::Answer::Take) << c.what;
    }
}

// A whole file kept (cancelled before it was installed) asks for its last
// byte again, so that the server still says whether it is the same file.
TEST(PartialDownload, AWholeFileAsksForItsLastByteAgain)
{
    test::TempFolder folder;
    {
        auto partial = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
        ASSERT_TRUE(partial);
        ASSERT_EQ(partial->begin(whole(), {}), PartialDownload::Answer::Take);
        ASSERT_TRUE(partial->write(std::string(3000, 'w').data(), 3000));
        partial->keep();
    }
    auto partial = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->resume().from, 2999u);
    FetchResponse last;
    last.status = 206;
    last.offset = 2999;
    last.length = 3000;
    EXPECT_EQ(partial->begin(last, partial->resume()), PartialDownload::Answer::Take);
    EXPECT_EQ(partial->held(), 2999u);
}

// Only a whole record of the same URL makes a file ours to go on with;
// anything else keeps its name and bytes, and the download takes another.
TEST(PartialDownload, OnlyOurOwnPartIsTakenUp)
{
    const std::string goodRecord =
        "garrison partial download 1\nannounced 3000\nlength 3000\nvalidator \"a\"\nurl " + kUrl + "\n";
    const struct {
        const char *what;
        std::string record;
        std::uint64_t announced;
        const char *takes; // the file the download takes
        std::uint64_t held;
    } cases[] = {
        {"its own", goodRecord, 3000, "pack.tmp", 1000},
        {"no record", "", 3000, "pack-1.tmp", 0},
        {"a record cut short", goodRecord.substr(0, goodRecord.size() - 1), 3000, "pack-1.tmp", 0},
        {"another version's record", "garrison partial download 2\nurl " + kUrl + "\nannounced 3000\n", 3000,
         "pack-1.tmp", 0},
        {"another URL", "garrison partial download 1\nannounced 3000\nurl http://x/pack.zip\n", 3000, "pack-1.tmp", 0},
        // The list now announces another size: the package changed; the part is ours but no use.
        {"another size", goodRecord, 3100, "pack.tmp", 0},
    };
    for (const auto &c : cases) {
        test::TempFolder folder;
        folder.write("pack.tmp", std::string(1000, 'o'));
        if (!c.record.empty())
            folder.write("pack.tmp.resume", c.record);
        auto partial = PartialDownload::claim(folder.path(), kUrl, 0, c.announced);
        ASSERT_TRUE(partial) << c.what;
        EXPECT_EQ(partial->path(), folder / c.takes) << c.what;
        EXPECT_EQ(partial->held(), c.held) << c.what;
        if (std::string(c.takes) != "pack.tmp") {
            EXPECT_EQ(folder.read("pack.tmp"), std::string(1000, 'o')) << c.what;
        }
    }

    // A link, even with a record of ours beside it, leads nowhere we write;
    // nor does a second name of another file (the settings, say).
    for (const bool hard : {false, true}) {
        test::TempFolder folder;
        const std::string elsewhere = folder.write("garrison.sav", "settings");
        if (hard)
            std::filesystem::create_hard_link(elsewhere, folder / "pack.tmp");
        else
            std::filesystem::create_symlink(elsewhere, folder / "pack.tmp");
        folder.write("pack.tmp.resume", goodRecord);
        auto partial = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
        ASSERT_TRUE(partial) << hard;
        EXPECT_EQ(partial->path(), folder / "pack-1.tmp") << hard;
        ASSERT_EQ(partial->begin(whole(), {}), PartialDownload::Answer::Take) << hard;
        ASSERT_TRUE(partial->write("zip bytes", 9)) << hard;
        EXPECT_EQ(folder.read("garrison.sav"), "settings") << hard;
    }
    // And a pipe never makes the claim wait.
    test::TempFolder pipes;
    ASSERT_EQ(mkfifo((pipes / "pack.tmp").c_str(), 0600), 0);
    pipes.write("pack.tmp.resume", goodRecord);
    auto beside = PartialDownload::claim(pipes.path(), kUrl, 0, 3000);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->path(), pipes / "pack-1.tmp");
}

// Two runs never share a part: the second takes another name while the first holds it.
TEST(PartialDownload, APartInUseIsLeftToItsRun)
{
    test::TempFolder folder;
    keepAPart(folder);
    auto first = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->held(), 1000u);
    auto second = PartialDownload::claim(folder.path(), kUrl, 0, 3000);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->path(), folder / "pack-1.tmp");
    EXPECT_EQ(second->held(), 0u);
}

} // namespace
