// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderNames.h"

#include "common/TextCompare.h"
#include "platform/DirHandle.h"

#include <algorithm>

namespace garrison {

namespace {

std::string folded(const std::string &name)
{
    // Each byte goes through foldCaseAscii, so names that differ only in ASCII case share one key.
    std::string key = name;
    for (char &c : key)
        c = static_cast<char>(foldCaseAscii(static_cast<unsigned char>(c)));
    return key;
}

} // namespace

FolderNames::Names &FolderNames::listing(const std::string &folder)
{
    const auto known = m_folders.find(folder);
    if (known != m_folders.end())
        return known->second;
    // The entry is made before the folder is read, so a folder that cannot be opened is kept as
    // empty and is not read again.
    Names &names = m_folders[folder];
    const DirHandle dir(opendir(folder.c_str()));
    if (!dir)
        return names;
    while (const dirent *item = readdir(dir.get())) {
        const std::string name = item->d_name;
        if (name != "." && name != "..")
            names[folded(name)].push_back(name);
    }
    return names;
}

std::optional<std::string> FolderNames::find(const std::string &folder, const std::string &name)
{
    const Names &names = listing(folder);
    const auto same = names.find(folded(name));
    // A key can be left with no spellings after renamed took away its last one.
    if (same == names.end() || same->second.empty())
        return std::nullopt;
    const auto &spellings = same->second;
    // The exact spelling wins; otherwise the first spelling stored, in the order the folder listed
    // them, is taken.
    return std::find(spellings.begin(), spellings.end(), name) != spellings.end() ? name : spellings.front();
}

void FolderNames::renamed(const std::string &folder, const std::string &from, const std::string &to)
{
    Names &names = listing(folder);
    // operator[] makes an empty entry when from was never listed; every copy of from is removed.
    auto &old = names[folded(from)];
    old.erase(std::remove(old.begin(), old.end(), from), old.end());
    names[folded(to)].push_back(to);
}

} // namespace garrison
