// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeepAside.h"

#include "platform/FileSystem.h"

#include <ctime>

namespace garrison {

namespace {

std::string timeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r, so the stamp is in local time and no static buffer is shared.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

std::optional<std::string> keepAside(const std::string &path)
{
    const std::string aside = path + ".unreadable-" + timeStamp();
    // renameNoReplace makes a second attempt in the same second fail instead of writing over the
    // first kept file.
    if (renameNoReplace(path, aside) != FsStatus::Ok)
        return std::nullopt;
    // Only the file name is returned; without a "/" in the path, npos plus one is 0 and the whole
    // name stays.
    return aside.substr(aside.rfind('/') + 1);
}

} // namespace garrison
