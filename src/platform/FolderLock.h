// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

namespace garrison {

// A lock on a file that stands for a whole working folder: every process
// that reads garrison.dat or changes it and its journal holds it, readers
// shared and writers alone. flock: the kernel drops it when the process
// ends, however it ends, so a crash never leaves the folder locked.
class FolderLock {
public:
    enum class Mode { Shared, Exclusive };

    explicit FolderLock(std::string path) : m_path(std::move(path)) {}
    ~FolderLock() { release(); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Waits up to wait for the lock (taking it in the other mode when this
    // process held it). False when another process kept it all that time,
    // or the file cannot be opened (errno says why).
    bool take(Mode mode, std::chrono::milliseconds wait);
    void release();
    bool held() const { return m_fd >= 0; }
    Mode mode() const { return m_mode; }

    // After take failed: the process that took the lock last, as it wrote
    // itself into the file; 0 when unknown.
    long holder() const { return m_holder; }
    // What a process that gave up waiting says.
    std::string busyText() const;

private:
    bool open();

    std::string m_path;
    int m_fd = -1;
    Mode m_mode = Mode::Shared;
    long m_holder = 0;
};

} // namespace garrison
