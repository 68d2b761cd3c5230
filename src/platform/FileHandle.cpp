// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileHandle.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace garrison {

namespace {

int openFlags(FileHandle::Mode mode)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer. openIn then rejects anything
    // but a regular file for ReadRegular and AppendExisting.
    switch (mode) {
    case FileHandle::Mode::ReadExisting:
        return O_RDONLY;
    case FileHandle::Mode::ReadRegular:
    case FileHandle::Mode::ReadListed:
        return O_RDONLY | O_NONBLOCK;
    case FileHandle::Mode::CreateTruncate:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case FileHandle::Mode::CreateNew:
        return O_WRONLY | O_CREAT | O_EXCL;
    case FileHandle::Mode::ReadWrite:
        return O_RDWR | O_CREAT;
    case FileHandle::Mode::Append:
        return O_RDWR | O_CREAT | O_APPEND;
    case FileHandle::Mode::AppendExisting:
        return O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK;
    }
    return O_RDONLY;
}

} // namespace

FileHandle::FileHandle(const std::string &path, Mode mode)
{
    open(path, mode);
}

FileHandle::~FileHandle()
{
    close();
}

// The source is left at -1, so its destructor closes nothing.
FileHandle::FileHandle(FileHandle &&other) noexcept : m_fd(std::exchange(other.m_fd, -1))
{
}

FileHandle &FileHandle::operator=(FileHandle &&other) noexcept
{
    // Without this check, a self-move would close the descriptor and then take back the -1.
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool FileHandle::open(const std::string &path, Mode mode)
{
    return openIn(AT_FDCWD, path, mode);
}

bool FileHandle::openIn(int folderFd, const std::string &name, Mode mode)
{
    // Reopening releases the old descriptor, and with it any flock held on it.
    close();
    // 0666 is reduced by the umask and used only when the file is created.
    m_fd = ::openat(folderFd, name.c_str(), openFlags(mode) | O_CLOEXEC, 0666);
    // Opened without waiting, then checked: a pipe or a device named like an add-on is no add-on.
    if (m_fd >= 0 && (mode == Mode::ReadRegular || mode == Mode::AppendExisting) && !isRegular()) {
        close();
        // errno is set after close, so the caller sees the reason for the refusal rather than
        // close's result.
        errno = EINVAL;
    }
    struct stat info {};
    // A file with more than one name is refused with EMLINK. A failed fstat is refused too.
    if (m_fd >= 0 && mode == Mode::AppendExisting && (fstat(m_fd, &info) != 0 || info.st_nlink != 1)) {
        close();
        errno = EMLINK;
    }
    return m_fd >= 0;
}

bool FileHandle::isRegular() const
{
    struct stat info {};
    return m_fd >= 0 && fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool FileHandle::tryLock()
{
    // Exclusive and non-blocking: false at once when another open file description holds the lock.
    return m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

bool FileHandle::truncate(std::uint64_t size)
{
    // Writes go on from the new end, whether or not the file appends.
    return m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(size)) == 0 &&
           lseek(m_fd, static_cast<off_t>(size), SEEK_SET) >= 0;
}

bool FileHandle::setPermissions(unsigned mode)
{
    struct stat info {};
    if (m_fd < 0 || fstat(m_fd, &info) != 0)
        return false;
    // Anything that is not a regular file counts as success without any change.
    return !S_ISREG(info.st_mode) || fchmod(m_fd, static_cast<mode_t>(mode)) == 0;
}

std::int64_t FileHandle::read(void *buffer, std::size_t size)
{
    if (m_fd < 0)
        return -1;
    ssize_t count;
    // Retries only on EINTR. The result may be short, and 0 means end of file.
    do
        count = ::read(m_fd, buffer, size);
    while (count < 0 && errno == EINTR);
    return count;
}

void FileHandle::adviseSequential()
{
    if (m_fd >= 0)
        posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

std::int64_t FileHandle::write(const void *data, std::size_t size)
{
    if (m_fd < 0)
        return -1;
    const auto *bytes = static_cast<const char *>(data);
    std::size_t done = 0;
    while (done < size) {
        // Each short write continues from where the last one stopped, until size bytes are written
        // or an error other than EINTR occurs.
        const ssize_t count = ::write(m_fd, bytes + done, size - done);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileHandle::readAt(std::uint64_t offset, void *buffer, std::size_t size) const
{
    if (m_fd < 0)
        return -1;
    std::size_t done = 0;
    // pread is repeated at offset + done, so the file position is untouched. A count of 0 ends the
    // loop early at end of file.
    while (done < size) {
        const ssize_t count =
            pread(m_fd, static_cast<char *>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return -1;
        if (count == 0)
            break;
        done += static_cast<std::size_t>(count);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t FileHandle::copyFrom(const FileHandle &source, std::uint64_t offset, std::size_t size)
{
    if (m_fd < 0 || source.m_fd < 0)
        return -1;
    std::size_t done = 0;
    auto from = static_cast<off_t>(offset);
    while (done < size) {
        // The kernel advances from in the source. A null destination offset writes at this file's
        // position and moves it forward.
        const ssize_t count = copy_file_range(source.m_fd, &from, m_fd, nullptr, size - done, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break; // another file system, or a kernel without it: copied below
        // The source ended; what was copied so far is the result.
        if (count == 0)
            return static_cast<std::int64_t>(done);
        done += static_cast<std::size_t>(count);
    }
    // The buffer holds at most 1 MiB, or less when less remains.
    std::vector<char> block(std::min<std::size_t>(size - done, 1 << 20));
    while (done < size) {
        const std::int64_t got = source.readAt(offset + done, block.data(), std::min(block.size(), size - done));
        // A write that fails is reported as -1.
        if (got < 0 || (got > 0 && write(block.data(), static_cast<std::size_t>(got)) != got))
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

FileHandle FileHandle::adopt(int fd)
{
    FileHandle handle;
    // Any negative fd becomes -1, so isOpen and close treat it as closed.
    handle.m_fd = fd < 0 ? -1 : fd;
    return handle;
}

std::int64_t FileHandle::size() const
{
    struct stat info {};
    return m_fd >= 0 && fstat(m_fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool FileHandle::sync()
{
    return m_fd >= 0 && fsync(m_fd) == 0;
}

void FileHandle::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Reset so a second close, or the destructor, does not close a number that may since have
        // been reused.
        m_fd = -1;
    }
}

} // namespace garrison
