// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NativePath.h"

#include "platform/DirectoryListing.h"

namespace garrison {

namespace {

bool isUnsafeComponent(const std::string &component)
{
    // Such a part would name the current or parent folder, or span more than one level on disk.
    return component == "." || component == ".." || component.find('/') != std::string::npos ||
           component.find('\0') != std::string::npos;
}

} // namespace

std::optional<std::string> nativePath(const std::string &gameFolder, const std::string &relative, FolderNames *names)
{
    std::string path = gameFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    bool folderExists = true;
    std::size_t start = 0;
    while (start < relative.size()) {
        // Parts are separated by "\\": "Data\\maps\\a.pak" gives the folders "Data" and "maps" and
        // then the file "a.pak".
        const auto end = relative.find('\\', start);
        const bool isFolder = end != std::string::npos;
        const std::string component = relative.substr(start, isFolder ? end - start : std::string::npos);
        start = isFolder ? end + 1 : relative.size();
        // Empty parts from a leading, trailing or doubled "\\" are skipped.
        if (component.empty())
            continue;
        if (isUnsafeComponent(component))
            return std::nullopt;
        std::string spelling = component;
        // Once a part is not found, the folders below it cannot exist, so later parts keep the
        // spelling given without being looked up.
        if (folderExists) {
            // The cached listing is used when given; otherwise findEntryIgnoringCase is used. With
            // "data\\Maps\\x.pak" and "Data/maps" on disk, the result is gameFolder +
            // "Data/maps/x.pak".
            if (auto onDisk = names ? names->find(path, component) : findEntryIgnoringCase(path, component))
                spelling = *onDisk;
            else
                folderExists = false;
        }
        path += spelling;
        // Only a part followed by "\\" counts as a folder and gets "/"; the last part stays a
        // plain name.
        if (isFolder)
            path += '/';
    }
    return path;
}

} // namespace garrison
