// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileHandle.h"

#include <string>

namespace garrison {

// Opens the files of a folder walk by name in their folder, which stays open
// from one file to the next: each folder's path is looked up once, not once
// a file. Meant for one thread going through files folder by folder.
class FolderCursor {
public:
    FolderCursor() = default;
    ~FolderCursor();
    FolderCursor(const FolderCursor &) = delete;
    FolderCursor &operator=(const FolderCursor &) = delete;

    // The file at path, opened in mode; closed when it cannot be opened.
    FileHandle open(const std::string &path, FileHandle::Mode mode);

private:
    std::string m_folder; // with its trailing slash; the one m_fd is open on
    int m_fd = -1;
};

} // namespace garrison
