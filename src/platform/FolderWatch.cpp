// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderWatch.h"

#include <cstring>
#include <filesystem>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garrison {

namespace {

constexpr std::uint32_t kContents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ATTRIB;
// The folder itself went: what stands at the path now is another folder, or none.
constexpr std::uint32_t kGone = IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT;
// In the parent: something else now stands at the path's name.
constexpr std::uint32_t kNameTaken = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

} // namespace

FolderWatch::FolderWatch(std::string path) : m_path(std::move(path))
{
    // With a trailing "/" the filename is empty, so the parent is used: "/srv/zips/" gives name
    // "zips" and parent "/srv"; without a parent, "." is watched.
    std::filesystem::path lexical(m_path);
    if (!lexical.has_filename())
        lexical = lexical.parent_path();
    m_name = lexical.filename();
    const std::string parent = lexical.has_parent_path() ? lexical.parent_path().string() : ".";
    m_events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_events >= 0)
        m_parentWatch = inotify_add_watch(m_events, parent.c_str(), kNameTaken | IN_ONLYDIR);
    attach(0);
}

FolderWatch::~FolderWatch()
{
    if (m_events >= 0)
        close(m_events);
}

bool FolderWatch::attach(std::uint32_t now)
{
    // m_lastCheck starts at the attach, so the first moved() test comes kCheckMs later.
    m_lastCheck = now;
    struct stat folder {};
    if (m_events < 0 || stat(m_path.c_str(), &folder) != 0)
        return false;
    m_watch = inotify_add_watch(m_events, m_path.c_str(), kContents | kGone | IN_ONLYDIR);
    // The folder's identity is stored so moved() can tell whether the path later leads to another
    // folder.
    m_device = folder.st_dev;
    m_inode = folder.st_ino;
    return m_watch >= 0;
}

void FolderWatch::detach(std::uint32_t now)
{
    if (m_watch >= 0)
        inotify_rm_watch(m_events, m_watch);
    m_watch = -1;
    // Setting m_lastTry one period back lets the next changed() try to attach at once; unsigned
    // arithmetic makes the wrap harmless.
    m_lastTry = now - kRetryMs;
}

bool FolderWatch::moved() const
{
    struct stat folder {};
    // stat follows links, so a link switched to another folder shows a different device or inode.
    return stat(m_path.c_str(), &folder) != 0 || folder.st_dev != m_device || folder.st_ino != m_inode;
}

bool FolderWatch::changed(std::uint32_t now)
{
    if (m_events < 0)
        return false;
    bool changed = false;
    bool gone = false;
    alignas(inotify_event) char buffer[4096];
    // The descriptor does not block: read returns -1 once the queue is empty, which ends the loop
    // after every waiting event is taken.
    for (long length; (length = read(m_events, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->wd == m_parentWatch) {
                // Parent events for other names are ignored; one for the path's name means another
                // entry may stand there now, so the watch is renewed.
                const bool ours = event->len > 0 && std::strcmp(event->name, m_name.c_str()) == 0;
                changed = changed || ours;
                gone = gone || ours;
            } else if (event->wd == m_watch) {
                changed = true;
                gone = gone || (event->mask & kGone);
            } // else the last word of a folder no longer watched
            // Each event is its header plus len bytes of name, padding included.
            at += static_cast<long>(sizeof(inotify_event) + event->len);
        }
    }
    // The unsigned difference stays right when the millisecond counter wraps.
    if (m_watch >= 0 && !gone && now - m_lastCheck >= kCheckMs) {
        m_lastCheck = now;
        gone = moved();
        changed = changed || gone;
    }
    if (gone && m_watch >= 0)
        detach(now);
    if (m_watch < 0 && now - m_lastTry >= kRetryMs) {
        m_lastTry = now;
        // A successful attach counts as a change, because the folder came (back) into place.
        changed = attach(now) || changed;
    }
    return changed;
}

} // namespace garrison
