// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileHandle.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace garrison;
using Mode = FileHandle::Mode;

namespace {

std::size_t openDescriptors()
{
    std::size_t count = 0;
    // The iterator holds a descriptor of its own while counting, but it does so in every
    // measurement, so differences stay exact.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Every case starts from "starting". CreateTruncate empties the file first, ReadWrite overwrites
// the first two bytes in place ("xyarting"), and Append writes at the end.
TEST(FileHandle, EachModeOpensAndPositionsAsItSays)
{
    test::TempFolder folder;
    const struct {
        Mode mode;
        const char *write;
        const char *expected;
    } cases[] = {
        {Mode::CreateTruncate, "xy", "xy"},
        {Mode::ReadWrite, "xy", "xyarting"},
        {Mode::Append, "xy", "startingxy"},
    };
    for (const auto &c : cases) {
        const auto path = folder.write("f.txt", "starting");
        {
            // The inner scope closes the handle before the file is read back.
            FileHandle file(path, c.mode);
            ASSERT_TRUE(file.isOpen());
            EXPECT_EQ(file.write(c.write, 2), 2);
        }
        EXPECT_EQ(folder.read("f.txt"), c.expected) << static_cast<int>(c.mode);
    }
}

TEST(FileHandle, CreatingModesMakeAMissingFileReadingModeDoesNot)
{
    test::TempFolder folder;
    // Reading an existing file never creates one.
    EXPECT_FALSE(FileHandle(folder / "none", Mode::ReadExisting).isOpen());
    for (const Mode mode : {Mode::CreateTruncate, Mode::CreateNew, Mode::ReadWrite, Mode::Append}) {
        // Removing first means each mode must create the file itself.
        std::filesystem::remove(folder / "made");
        EXPECT_TRUE(FileHandle(folder / "made", mode).isOpen());
        EXPECT_TRUE(std::filesystem::exists(folder / "made"));
    }
    // Creating a new file never opens, let alone empties, one that is there.
    folder.write("kept", "someone's");
    EXPECT_FALSE(FileHandle(folder / "kept", Mode::CreateNew).isOpen());
    EXPECT_EQ(folder.read("kept"), "someone's");
}

TEST(FileHandle, ReadsAndReportsFailureAsMinusOne)
{
    test::TempFolder folder;
    const auto path = folder.write("f.txt", "hello");
    FileHandle file(path, Mode::ReadExisting);
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer), "hello");
    // At the end of the file read returns 0, which is kept apart from failure (-1).
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);
    EXPECT_EQ(file.write("x", 1), -1); // opened for reading only
    file.close();
    // After close, both read and write fail with -1.
    EXPECT_EQ(file.read(buffer, 1), -1);
    EXPECT_EQ(file.write("x", 1), -1);
}

// The kernel copies into a file opened for writing; it refuses one opened
// for appending, which gets the same bytes through this process.
TEST(FileHandle, CopiesARangeOfAnotherFileOrWhatThereIsOfIt)
{
    test::TempFolder folder;
    // The source is const, so copyFrom and readAt both work through a const handle.
    const FileHandle source(folder.write("source", "0123456789"), Mode::ReadExisting);
    const struct {
        std::uint64_t offset;
        std::size_t size;
        std::int64_t copied;
        const char *expected;
    } cases[] = {
        {3, 4, 4, "head3456"},
        {8, 5, 2, "head89"},
        {20, 5, 0, "head"},
        {0, 10, 10, "head0123456789"},
    };
    for (const Mode mode : {Mode::ReadWrite, Mode::Append}) {
        for (const auto &c : cases) {
            folder.write("copy", "head");
            {
                FileHandle copy(folder / "copy", mode);
                // A ReadWrite handle starts at offset 0, so reading the four bytes of "head" moves
                // it to the end, and the copy lands after them.
                if (mode == Mode::ReadWrite) {
                    std::array<char, 4> skipped{};
                    ASSERT_EQ(copy.read(skipped.data(), skipped.size()), 4);
                }
                EXPECT_EQ(copy.copyFrom(source, c.offset, c.size), c.copied) << c.offset;
            }
            EXPECT_EQ(folder.read("copy"), c.expected) << static_cast<int>(mode) << " from " << c.offset;
        }
    }
    char byte = 0;
    // readAt reads at an explicit offset: byte 9 of "0123456789" is '9'.
    EXPECT_EQ(source.readAt(9, &byte, 1), 1);
    EXPECT_EQ(byte, '9');
    // A default-constructed handle is not open, so copying into it fails with -1.
    EXPECT_EQ(FileHandle().copyFrom(source, 0, 1), -1);
}

TEST(FileHandle, ClosesWhatItOpened)
{
    test::TempFolder folder;
    const auto path = folder.write("f.txt", "x");
    const auto before = openDescriptors();
    {
        FileHandle first(path, Mode::ReadExisting);
        FileHandle second(std::move(first));
        FileHandle third(path, Mode::ReadExisting);
        // Move assignment closes third's own descriptor before taking second's. Moved-from handles
        // hold none, so only one stays open inside the scope.
        third = std::move(second);
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
