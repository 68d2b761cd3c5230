// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderLock.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace garrison;
using namespace std::chrono_literals;
using LockMode = FolderLock::Mode;

namespace {

// Each FolderLock opens the file anew, so two in one process contend as two processes would.
TEST(FolderLock, ReadersShareAWriterIsAloneAndTheWaitingOneHearsWho)
{
    test::TempFolder folder;
    const std::string path = folder / "garrison.lock";
    FolderLock writer(path), reader(path), second(path);
    ASSERT_TRUE(writer.take(LockMode::Exclusive, 0ms));
    EXPECT_FALSE(reader.take(LockMode::Shared, 100ms));
    EXPECT_FALSE(reader.held());
    EXPECT_EQ(reader.holder(), getpid());
    EXPECT_EQ(reader.busyText(), "Another Garrison (pid " + std::to_string(getpid()) + ") is using this folder");

    writer.release();
    EXPECT_TRUE(reader.take(LockMode::Shared, 0ms));
    EXPECT_TRUE(second.take(LockMode::Shared, 0ms));
    EXPECT_FALSE(writer.take(LockMode::Exclusive, 100ms));

    // A writer that waits gets the folder as soon as the last reader lets go.
    reader.release();
    std::thread lateReader([&] {
        std::this_thread::sleep_for(200ms);
        second.release();
    });
    EXPECT_TRUE(writer.take(LockMode::Exclusive, 10s));
    lateReader.join();
}

// However a holder ends, even killed, the kernel lets go of its lock.
TEST(FolderLock, AKilledHolderLeavesTheFolderFree)
{
    test::TempFolder folder;
    const std::string path = folder / "garrison.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        FolderLock held(path);
        const char answer = held.take(LockMode::Exclusive, 0ms) ? 'y' : 'n';
        [[maybe_unused]] const auto written = write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    FolderLock waiting(path);
    EXPECT_FALSE(waiting.take(LockMode::Shared, 100ms));
    EXPECT_EQ(waiting.holder(), child);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(waiting.take(LockMode::Exclusive, 0ms));
}

// A link planted in the lock's place is not followed.
TEST(FolderLock, NeverThroughALink)
{
    test::TempFolder folder;
    const std::string target = folder.write("elsewhere", "kept");
    ASSERT_EQ(symlink(target.c_str(), (folder / "garrison.lock").c_str()), 0);
    FolderLock lock(folder / "garrison.lock");
    EXPECT_FALSE(lock.take(LockMode::Exclusive, 0ms));
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(folder.read("elsewhere"), "kept");
}

} // namespace
