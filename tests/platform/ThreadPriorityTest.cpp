// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace garrison;

TEST(ThreadPriority, LowersOnlyTheCallingThread)
{
    // gettid gives this thread's id, and getpriority with PRIO_PROCESS on a thread id reads that
    // one thread's nice value on Linux, which lets the test see a per-thread change.
    const int mainBefore = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    int workerAfter = -100;
    bool lowered = false;
    std::thread worker([&] {
        lowered = lowerCurrentThreadPriority();
        workerAfter = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    });
    worker.join();
    EXPECT_TRUE(lowered);
    // Nice 10, or where the suite already runs when that is lower still.
    EXPECT_EQ(workerAfter, std::max(mainBefore, 10));
    // The main thread's nice value, read again after the worker has ended, must be unchanged.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mainBefore);
}
