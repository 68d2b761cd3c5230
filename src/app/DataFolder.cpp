// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFolder.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace garrison {

bool takeDataFolderSwitch(std::vector<std::string> &words)
{
    const auto before = words.size();
    // Every copy of the switch is removed; comparing the sizes tells whether any was there.
    words.erase(std::remove(words.begin(), words.end(), kDataFolderSwitch), words.end());
    return words.size() != before;
}

std::string desktopDataFolder(const char *xdgDataHome, const char *home)
{
    // XDG base directories must be absolute; a relative value is ignored.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + "/garrison";
    // With HOME unset, the path starts at the filesystem root.
    return std::string(home ? home : "") + "/.local/share/garrison";
}

bool enterFolder(const std::string &folder)
{
    std::error_code error;
    // This also succeeds when the folder already exists. After chdir, relative file names such as
    // the buddy list's default resolve inside the folder.
    std::filesystem::create_directories(folder, error);
    return !error && chdir(folder.c_str()) == 0;
}

} // namespace garrison
