// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileTime.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

TEST(FileTime, ConvertsFromAndToUnixTime)
{
    // Unix time 0 maps to 116444736000000000 in 100-ns units.
    EXPECT_EQ(fileTimeFromTimespec({0, 0}), 116444736000000000ull);
    // 2001-09-09 01:46:40.1234567 UTC; nanoseconds are cut to 100-ns units.
    const timespec time{1000000000, 123456789};
    const FileTime fileTime = fileTimeFromTimespec(time);
    // 10^9 s times 10^7 adds 10^16 to the epoch value, and 123456789 ns give 1234567 units, so the
    // result is 126444736001234567.
    EXPECT_EQ(fileTime, 126444736001234567ull);
    const timespec back = timespecFromFileTime(fileTime);
    EXPECT_EQ(back.tv_sec, 1000000000);
    // The last two digits, 89, were dropped on the way in, so 123456700 ns come back.
    EXPECT_EQ(back.tv_nsec, 123456700);
    // -11644473601 s is one second before file time 0, so the result stays at 0 instead of
    // wrapping below it.
    EXPECT_EQ(fileTimeFromTimespec({-11644473601, 0}), 0u); // before 1601 clamps
}

TEST(FileTime, SetsAndReadsAFilesModificationTime)
{
    test::TempFolder folder;
    const auto path = folder.write("x.pbo", "data");
    const FileTime wanted = 126444736001234567ull;
    // The file time is written and read back unchanged, down to its 100-ns units.
    ASSERT_TRUE(setFileModificationTime(path, wanted));
    EXPECT_EQ(fileModificationTime(path), wanted);
    EXPECT_FALSE(fileModificationTime(folder / "missing").has_value());
    // Both calls fail on a missing file: one returns no value, the other false.
    EXPECT_FALSE(setFileModificationTime(folder / "missing", wanted));
}

} // namespace
