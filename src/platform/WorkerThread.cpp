// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkerThread.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace garrison {

// The counter starts at 0. Non-blocking means that reading an unset counter returns at once. If
// eventfd fails, m_queueEvent is -1.
WorkerThreadBase::WorkerThreadBase() : m_queueEvent(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

WorkerThreadBase::~WorkerThreadBase()
{
    // A subclass should have stopped the thread already; ending it here keeps
    // a forgotten stop from tearing down the process.
    if (m_thread.joinable()) {
        // postStop cannot be used here, since the subclass's override is gone once the base
        // destructor runs; only the flag is set, so run() must check stopRequested() for this join
        // to end.
        requestStop();
        m_thread.join();
    }
    if (m_queueEvent >= 0)
        close(m_queueEvent);
}

bool WorkerThreadBase::start()
{
    if (m_thread.joinable())
        return false;
    // The flag and m_ended are reset so that a thread that ended and was joined can start again.
    m_stopFlag = false;
    {
        std::lock_guard lock(m_endLock);
        m_ended = false;
    }
    // The thread uses this object, so it must be joined by stop, waitForEnd or the destructor
    // before the object goes away.
    m_thread = std::thread(&WorkerThreadBase::threadBody, this);
    return true;
}

void WorkerThreadBase::threadBody()
{
    run();
    std::lock_guard lock(m_endLock);
    // m_ended is set under the lock and announced, so waitForEnd can see the end before joining.
    m_ended = true;
    m_endSignal.notify_all();
}

void WorkerThreadBase::signalQueueEvent()
{
    const std::uint64_t one = 1;
    // Each write adds 1 to the eventfd counter, so several signals before a wait add up and one
    // read clears them all.
    [[maybe_unused]] const auto written = write(m_queueEvent, &one, sizeof one);
}

void WorkerThreadBase::waitForQueueEvent()
{
    pollfd wait{m_queueEvent, POLLIN, 0};
    // If poll fails, for example because a signal interrupted it, nothing is consumed; take() then
    // looks at the queue again.
    if (poll(&wait, 1, -1) > 0)
        consumeQueueEvent();
}

void WorkerThreadBase::consumeQueueEvent()
{
    std::uint64_t count = 0;
    // The read resets the counter to 0; on a counter that is already 0 it returns at once with
    // EAGAIN.
    [[maybe_unused]] const auto read = ::read(m_queueEvent, &count, sizeof count);
}

bool WorkerThreadBase::waitForEnd(std::chrono::milliseconds timeout)
{
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock lock(m_endLock);
        // The predicate covers a notify that came before this wait began, as well as spurious
        // wake-ups.
        if (!m_endSignal.wait_for(lock, timeout, [this] { return m_ended; }))
            return false;
    }
    m_thread.join();
    return true;
}

void WorkerThreadBase::stop()
{
    if (!m_thread.joinable())
        return;
    // The stop goes into the queue behind everything posted so far, and join then waits for run()
    // to return.
    postStop();
    m_thread.join();
}

bool WorkerThreadBase::isRunning() const
{
    std::lock_guard lock(m_endLock);
    // A thread that is joinable but has ended has returned from run() and is not yet joined.
    return m_thread.joinable() && !m_ended;
}

} // namespace garrison
