// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace garrison {

// The names in folders, each folder read once and then kept up to date by
// the renames made through it: a series of renames in a folder of thousands
// of add-ons looks each name up here instead of reading the folder again.
// Good for one series only; what others change meanwhile is not seen.
class FolderNames {
public:
    // As findEntryIgnoringCase: the name itself, else one that differs only in case.
    std::optional<std::string> find(const std::string &folder, const std::string &name);
    void renamed(const std::string &folder, const std::string &from, const std::string &to);

private:
    // Names by their case-folded form.
    using Names = std::unordered_map<std::string, std::vector<std::string>>;
    Names &listing(const std::string &folder);

    std::unordered_map<std::string, Names> m_folders;
};

} // namespace garrison
