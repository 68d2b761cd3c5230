// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "platform/StatEntry.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace garrison {

// The name keeps only what follows its last "/" (with none, rfind's npos plus one wraps to 0 and
// the whole name stays), and it goes after the path's last "/"; a path without "/" gives the bare
// name, so it lands in the current folder.
std::string besideFile(const std::string &path, const std::string &name)
{
    const auto slash = path.rfind('/');
    const std::string last = name.substr(name.rfind('/') + 1);
    return slash == std::string::npos ? last : path.substr(0, slash + 1) + last;
}

bool folderWritable(const std::string &folder)
{
    // A "/" is added only when the folder does not already end in one; an empty folder makes the
    // probe a name in the current folder.
    std::string probe = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + ".garrison-probe-XXXXXX";
    // mkstemp replaces the six X's and creates the file exclusively, so an existing file is never
    // opened or touched.
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return false;
    // Closed and unlinked right away, so a successful probe leaves nothing in the folder.
    close(fd);
    unlink(probe.c_str());
    return true;
}

std::string realFolder(const std::string &path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return {};
    std::string folder = resolved;
    // On success realpath gives a non-empty result, and the root "/" already ends in "/", so it is
    // not doubled.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

namespace {

FsStatus statusFromErrno(int error)
{
    switch (error) {
    case EEXIST:
        return FsStatus::AlreadyExists;
    case ENOTEMPTY:
        return FsStatus::NotEmpty;
    case ENOENT:
    // A part of the path that is not a folder means the entry cannot be there, so it reads as not
    // found.
    case ENOTDIR:
        return FsStatus::NotFound;
    default:
        return FsStatus::Failed;
    }
}

// For file systems without RENAME_NOREPLACE: a hard link fails atomically
// when the name is taken; folders can only be checked first.
FsStatus renameWithoutNoReplaceFlag(const std::string &from, const std::string &to)
{
    struct stat info {};
    if (lstat(from.c_str(), &info) != 0)
        return statusFromErrno(errno);
    if (!S_ISDIR(info.st_mode)) {
        // link fails with EEXIST when the target name is taken, so the check and the new name
        // happen in one step.
        if (link(from.c_str(), to.c_str()) != 0)
            return statusFromErrno(errno);
        // The error is kept before the cleanup unlink can change errno; removing the new link
        // leaves the file under its old name only.
        if (unlink(from.c_str()) != 0) {
            const int error = errno;
            unlink(to.c_str());
            return statusFromErrno(error);
        }
        return FsStatus::Ok;
    }
    // The result only tells whether any entry, even a dangling link, stands at the target; info is
    // reused and its contents are not read.
    if (lstat(to.c_str(), &info) == 0)
        return FsStatus::AlreadyExists;
    return ::rename(from.c_str(), to.c_str()) == 0 ? FsStatus::Ok : statusFromErrno(errno);
}

} // namespace

FsStatus renameNoReplace(const std::string &from, const std::string &to)
{
    // EINVAL means the file system does not take RENAME_NOREPLACE, and ENOSYS means the kernel
    // lacks renameat2; both fall back, while other errors are final.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return FsStatus::Ok;
    if (errno == EINVAL || errno == ENOSYS)
        return renameWithoutNoReplaceFlag(from, to);
    return statusFromErrno(errno);
}

FsStatus deleteFile(const std::string &path)
{
    return unlink(path.c_str()) == 0 ? FsStatus::Ok : statusFromErrno(errno);
}

FsStatus removeFolder(const std::string &path)
{
    if (rmdir(path.c_str()) == 0)
        return FsStatus::Ok;
    // Some file systems say EEXIST for a folder that is not empty.
    return errno == EEXIST ? FsStatus::NotEmpty : statusFromErrno(errno);
}

FsStatus createFolder(const std::string &path)
{
    // The process umask still trims 0777.
    return mkdir(path.c_str(), 0777) == 0 ? FsStatus::Ok : statusFromErrno(errno);
}

bool isSymbolicLink(const std::string &path)
{
    std::string entry = path;
    // Trailing slashes are stripped but a lone "/" stays: "lnk//" becomes "lnk", so lstat sees the
    // link itself.
    while (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    struct stat info {};
    return lstat(entry.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool pathExists(const std::string &path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

std::optional<EntryInfo> entryInfo(const std::string &path)
{
    struct stat info {};
    // stat describes a link's target; when that fails, as for a dangling link, lstat describes the
    // link itself.
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    // The search starts before the last character so that one trailing "/" is skipped: "a/b/"
    // (size 4) searches from 2, finds 1, and gives "b/", trimmed to "b" below.
    const auto slash = path.find_last_of('/', path.size() > 1 ? path.size() - 2 : 0);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!name.empty() && name.back() == '/')
        name.pop_back();
    return entryFromStat(std::move(name), info);
}

} // namespace garrison
