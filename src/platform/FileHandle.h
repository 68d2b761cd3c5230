// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace garrison {

// An open file that is closed with its owner.
class FileHandle {
public:
    enum class Mode {
        ReadExisting,   // read an existing file; other readers may share it
        ReadRegular,    // as ReadExisting, but only a regular file: never waits on a pipe or a device
        ReadListed,     // as ReadRegular, but its kind is left to the reader (isRegular), which
                        // checks it only when the bytes differ from what a listing said
        CreateTruncate, // create or empty it, for writing
        CreateNew,      // create it for writing; fails when the name exists
        ReadWrite,      // open or create, for reading and writing
        Append,         // as ReadWrite, positioned at the end
        AppendExisting, // append to an existing regular file of one name, never through a link:
                        // a hard link planted in its place would have another file overwritten
    };

    FileHandle() = default;
    FileHandle(const std::string &path, Mode mode);
    ~FileHandle();
    FileHandle(FileHandle &&other) noexcept;
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    bool open(const std::string &path, Mode mode);
    // name in the folder open as folderFd: no lookup of the folder's own path.
    bool openIn(int folderFd, const std::string &name, Mode mode);
    bool isOpen() const { return m_fd >= 0; }
    // Byte counts, or -1 on failure. A write retries until all is written.
    std::int64_t read(void *buffer, std::size_t size);
    std::int64_t write(const void *data, std::size_t size);
    // Reads size bytes at offset, without moving the file's position; fewer
    // at the end of the file.
    std::int64_t readAt(std::uint64_t offset, void *buffer, std::size_t size) const;
    // Appends size bytes of source from offset, in the kernel where it can
    // (no copy through this process); fewer when source ends first.
    std::int64_t copyFrom(const FileHandle &source, std::uint64_t offset, std::size_t size);
    // Takes over an open file descriptor (nothing when fd is negative).
    static FileHandle adopt(int fd);
    // Flushes to the device: a file that replaces another must be on disk first.
    bool sync();
    // Tells the kernel the file is read from start to end: a larger read-ahead.
    void adviseSequential();
    // The size the file has now, or -1; it may change before it is read.
    std::int64_t size() const;
    bool isRegular() const;
    // Takes the file for this process alone, without waiting: false when
    // another holds it. Released when the file closes.
    bool tryLock();
    // Cuts the file to this many bytes; the next write goes at its end.
    bool truncate(std::uint64_t size);
    // Sets the permissions of a regular file; anything else (a device the
    // name leads to) is left as it is. False when a regular file refused.
    bool setPermissions(unsigned mode);
    void close();

private:
    int m_fd = -1;
};

} // namespace garrison
