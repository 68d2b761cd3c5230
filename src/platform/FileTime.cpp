// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileTime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace garrison {

namespace {
// The seconds from 1601-01-01 to 1970-01-01, added to turn Unix seconds into FILETIME seconds.
constexpr std::int64_t kEpochDifferenceSeconds = 11644473600;
constexpr std::int64_t kUnitsPerSecond = 10000000;
} // namespace

FileTime fileTimeFromTimespec(const timespec &time)
{
    const std::int64_t seconds = static_cast<std::int64_t>(time.tv_sec) + kEpochDifferenceSeconds;
    // FileTime is unsigned, so a time before 1601 becomes 0 rather than wrapping.
    if (seconds < 0)
        return 0;
    // For example, tv_sec 0 and tv_nsec 250 give 11644473600 * 10000000 + 2; the last 50 ns are
    // dropped.
    return static_cast<FileTime>(seconds) * kUnitsPerSecond + static_cast<FileTime>(time.tv_nsec) / 100;
}

timespec timespecFromFileTime(FileTime time)
{
    timespec result{};
    // The reverse split: whole seconds move back to the Unix epoch and the remainder becomes
    // nanoseconds in steps of 100.
    result.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(time / kUnitsPerSecond) - kEpochDifferenceSeconds);
    result.tv_nsec = static_cast<long>(time % kUnitsPerSecond) * 100;
    return result;
}

std::optional<FileTime> fileModificationTime(const std::string &path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return fileTimeFromTimespec(info.st_mtim);
}

bool setFileModificationTime(const std::string &path, FileTime time)
{
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is, so only the modification time changes; flags 0
    // follows symbolic links.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = timespecFromFileTime(time);
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace garrison
