// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>
#include <memory>

namespace garrison {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

// An open directory listing, closed when it goes.
using DirHandle = std::unique_ptr<DIR, DirCloser>;

} // namespace garrison
