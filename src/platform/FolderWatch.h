// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace garrison {

// Tells when anything in a folder changes, and keeps watching its path when
// the folder is moved away, deleted or swapped for another, or does not
// exist yet: an admin who swaps a whole folder in expects it to be noticed.
// The path's name is watched in its parent folder too, so a link switched
// to another release (ln -s new tmp; mv tmp zips) is followed at once, and
// where the path is checked every kCheckMs.
class FolderWatch {
public:
    static constexpr std::uint32_t kRetryMs = 1000;
    static constexpr std::uint32_t kCheckMs = 5000;

    explicit FolderWatch(std::string path);
    ~FolderWatch();
    FolderWatch(const FolderWatch &) = delete;
    FolderWatch &operator=(const FolderWatch &) = delete;

    // True when something changed since the last call, or the folder came
    // (back) into its place. Never blocks; call it often.
    bool changed(std::uint32_t now);
    // False while no folder is there to watch (it is looked for again every kRetryMs).
    bool watching() const { return m_watch >= 0; }

private:
    bool attach(std::uint32_t now);
    void detach(std::uint32_t now);
    // The folder the path leads to now is not the one watched.
    bool moved() const;

    std::string m_path;
    std::string m_name; // the path's last part, as its parent's events name it
    int m_events = -1;
    int m_watch = -1;
    int m_parentWatch = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::uint32_t m_lastTry = 0;
    std::uint32_t m_lastCheck = 0;
};

} // namespace garrison
