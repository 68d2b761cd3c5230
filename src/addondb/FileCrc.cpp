// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/FileCrc.h"

#include "addondb/Crc32.h"
#include "platform/FileHandle.h"
#include "platform/FolderCursor.h"

#include <memory>
#include <utility>

namespace garrison {

namespace {

// Large blocks mean few system calls; one buffer per thread, never cleared,
// as filling it with zeros for every small file would cost more than its read.
constexpr std::size_t kBlockSize = 1 << 20;

unsigned char *threadBlock()
{
    thread_local const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockSize]);
    return block.get();
}

} // namespace

std::optional<std::uint32_t> fileCrc(FolderCursor &folders, const std::string &path, std::uint64_t listedSize)
{
    FileHandle file = folders.open(path, FileHandle::Mode::ReadListed);
    if (!file.isOpen())
        return std::nullopt;
    // A larger read-ahead pays only when the file takes more than one read.
    if (listedSize > kBlockSize)
        file.adviseSequential();
    unsigned char *block = threadBlock();
    std::uint32_t crc = 0;
    std::uint64_t done = 0;
    // A pipe or a device put in the file's place since it was listed: the
    // bytes tell first, an endless device included, so a file as listed
    // costs no check of its kind.
    bool checked = false;
    const auto regular = [&] {
        return std::exchange(checked, true) || file.isRegular();
    };
    while (true) {
        const std::int64_t count = file.read(block, kBlockSize);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        crc = updateCrc32(crc, block, static_cast<std::size_t>(count));
        done += static_cast<std::uint64_t>(count);
        if (static_cast<std::size_t>(count) < kBlockSize && done == listedSize)
            break;
        if (done > listedSize && !regular())
            return std::nullopt;
    }
    if (done != listedSize && !regular())
        return std::nullopt;
    return crc;
}

} // namespace garrison
