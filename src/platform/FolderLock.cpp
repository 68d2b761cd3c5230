// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace garrison {

namespace {

// The pid in a fixed width at the start of the file: every holder writes it
// whole with one pwrite, so concurrent readers never leave a mix of two.
constexpr int kPidWidth = 11;

} // namespace

bool FolderLock::open()
{
    if (m_fd >= 0)
        return true;
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    return m_fd >= 0;
}

bool FolderLock::take(Mode mode, std::chrono::milliseconds wait)
{
    if (!open())
        return false;
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    const auto until = std::chrono::steady_clock::now() + wait;
    while (flock(m_fd, operation) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            release();
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            // The holder is read before the file closes: holder() keeps the answer.
            char text[kPidWidth + 1] = {};
            if (pread(m_fd, text, kPidWidth, 0) > 0)
                m_holder = std::strtol(text, nullptr, 10);
            release();
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_mode = mode;
    char text[kPidWidth + 2];
    std::snprintf(text, sizeof text, "%*ld\n", kPidWidth, static_cast<long>(getpid()));
    // Without the note the lock still holds; only a waiting process's message lacks the pid.
    [[maybe_unused]] const auto written = pwrite(m_fd, text, kPidWidth + 1, 0);
    return true;
}

void FolderLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::string FolderLock::busyText() const
{
    return m_holder > 0 ? "Another Garrison (pid " + std::to_string(m_holder) + ") is using this folder"
                        : "Another Garrison is using this folder";
}

} // namespace garrison
