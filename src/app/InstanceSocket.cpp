// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceSocket.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace garrison {

namespace {

// The leading slash lets the name be appended directly to a folder path whose trailing slashes
// have been removed.
constexpr const char *kSocketName = "/GARRISON1222";

// A real folder (no link), owned by this user, closed to everybody else.
bool privateFolder(const std::string &path)
{
    // lstat rather than stat judges a symbolic link as itself, so a link to a private folder fails
    // S_ISDIR. The mask 077 covers the group and other permission bits, and any one of them set
    // rejects the folder.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

std::string withoutTrailingSlashes(std::string path)
{
    // A lone "/" stays as it is; "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::optional<std::string> singleInstanceSocket(const char *runtimeDir, const char *temporaryDir)
{
    if (runtimeDir && runtimeDir[0] == '/' && privateFolder(runtimeDir))
        return withoutTrailingSlashes(runtimeDir) + kSocketName;
    const std::string base = withoutTrailingSlashes(temporaryDir && temporaryDir[0] == '/' ? temporaryDir : "/tmp");
    const std::string folder = base + "/garrison-" + std::to_string(getuid());
    // EEXIST is accepted because an existing folder, whoever made it, is still checked by
    // privateFolder before it is used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!privateFolder(folder))
        return std::nullopt;
    return folder + kSocketName;
}

} // namespace garrison
