// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderCursor.h"

#include <fcntl.h>
#include <unistd.h>

namespace garrison {

FolderCursor::~FolderCursor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileHandle FolderCursor::open(const std::string &path, FileHandle::Mode mode)
{
    FileHandle file;
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        file.open(path, mode);
        return file;
    }
    const std::string_view folder(path.data(), slash + 1);
    if (m_fd < 0 || folder != m_folder) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_folder = folder;
        // Only a place to open names in: needs the right to search the folder, as the full path did, not to read it.
        m_fd = ::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    if (m_fd >= 0)
        file.openIn(m_fd, path.substr(slash + 1), mode);
    return file;
}

} // namespace garrison
