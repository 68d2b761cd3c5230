// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamefolder/SearchRoots.h"

#include "platform/DirectoryListing.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace garrison {

namespace {

// Only mounts of these types count as disks. Any other type, such as proc, tmpfs or a network file
// system, is left out.
constexpr std::string_view kDiskFileSystems[] = {"ext2",  "ext3",     "ext4", "xfs",      "btrfs",  "f2fs",
                                                 "jfs",   "reiserfs", "zfs",  "bcachefs", "nilfs2", "ntfs",
                                                 "ntfs3", "fuseblk",  "vfat", "exfat",    "hfsplus"};

// Mount fields write a blank, tab, newline and backslash as octal escapes.
std::string unescaped(const std::string &field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash counts as an escape only when three octal digits follow it, so
        // "/mnt/my\040disk" gives "/mnt/my disk" and a lone backslash stays.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<long>(i) + 1, field.begin() + static_cast<long>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string readSmallFile(const std::string &path)
{
    FileHandle file(path, FileHandle::Mode::ReadExisting);
    // The buffer is zeroed and one byte of it is never read into. A read result of zero or less
    // gives an empty text.
    char buffer[64] = {};
    const auto got = file.read(buffer, sizeof buffer - 1);
    return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

} // namespace

std::vector<std::string> localDiskMounts(std::string_view mounts,
                                         const std::function<bool(const std::string &device)> &removable)
{
    std::vector<std::string> roots;
    std::istringstream lines{std::string(mounts)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> device >> mountPoint >> type))
            continue;
        if (std::find(std::begin(kDiskFileSystems), std::end(kDiskFileSystems), type) == std::end(kDiskFileSystems))
            continue;
        device = unescaped(device);
        // Only device nodes under /dev/ are asked about removability, so a source such as a fuse
        // name is kept without that check.
        if (device.starts_with("/dev/") && removable(device))
            continue;
        mountPoint = unescaped(mountPoint);
        // mountPoint cannot be empty here, because reading the field succeeded, and "/" stays "/".
        if (mountPoint.back() != '/')
            mountPoint += '/';
        // A mount point listed more than once is returned once, at its first place.
        if (std::find(roots.begin(), roots.end(), mountPoint) == roots.end())
            roots.push_back(mountPoint);
    }
    return roots;
}

bool isRemovableDevice(const std::string &device)
{
    const std::string real = realFolder(device);
    if (real.empty())
        return false;
    // The code treats realFolder's result as ending in '/'. The name is the last part with that
    // slash cut off, so /dev/sda1 resolving to /dev/sda1/ gives sda1 and /sys/class/block/sda1.
    const std::string name = real.substr(real.find_last_of('/', real.size() - 2) + 1, std::string::npos);
    std::string block = realFolder("/sys/class/block/" + name.substr(0, name.size() - 1));
    if (block.empty())
        return false;
    // A partition's flag is its disk's.
    if (pathExists(block + "partition"))
        block = realFolder(block + "..");
    // The removable file holds 1 when the kernel marks the disk removable. A file that cannot be
    // read counts as not removable.
    return readSmallFile(block + "removable").starts_with("1");
}

std::string systemMounts()
{
    // proc files tell no size: read to the end.
    std::ifstream in("/proc/self/mounts");
    // A file that cannot be opened gives an empty text.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> gameSearchRoots(const DiscoveryPlaces &places, std::string_view mounts)
{
    std::vector<std::string> roots;
    const auto add = [&](const std::string &folder) {
        const std::string real = realFolder(folder);
        // Roots are compared by their resolved paths, so two links to one folder count once. A
        // folder that does not resolve is dropped.
        if (!real.empty() && std::find(roots.begin(), roots.end(), real) == roots.end())
            roots.push_back(real);
    };
    std::string prefix = places.winePrefix;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    // Drive letters in order; "z:" is the whole system, searched with the disks.
    if (const auto drives = listDirectory(prefix + "dosdevices/")) {
        for (const auto &drive : *drives) {
            // Only folder entries of two characters ending in ':' are taken as drives; every other
            // entry is skipped.
            if (drive.folder && drive.name.size() == 2 && drive.name[1] == ':' && drive.name != "z:" &&
                drive.name != "Z:")
                add(prefix + "dosdevices/" + drive.name);
        }
    }
    for (const auto &library : steamLibraries(places.home))
        add(library);
    for (const auto &mount : localDiskMounts(mounts, isRemovableDevice))
        add(mount);
    return roots;
}

} // namespace garrison
