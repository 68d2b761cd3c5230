// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/OfferedModel.h"

#include "addondb/InstalledCopy.h"
#include "addondb/OfferedBlock.h"
#include "common/SizeText.h"
#include "common/TextCompare.h"
#include "common/WordSplit.h"

#include <algorithm>

namespace garrison {

namespace {

// Priority thresholds: 4 to 6 is recommended, 7 and above is required.
constexpr std::int32_t kRecommended = 4;
constexpr std::int32_t kRequired = 7;

// Folder names of the file's path, with its own name removed.
std::vector<std::string> foldersOf(const FileNode &file)
{
    auto components = file.pathComponents();
    components.pop_back();
    return components;
}

} // namespace

// Matches each file of the package against the installed copies by path, size and CRC. matches
// runs parallel to files, with nullptr for folders and unmatched files. defaultFolder narrows to
// the leading folders that all files share, compared without case.
void computeInstallStatus(OfferedPackage &package, AddonDatabase &database)
{
    package.allActive = true;
    package.defaultFolder.clear();
    package.matches.assign(package.files.size(), nullptr);
    int total = 0, found = 0, moved = 0;
    bool firstFile = true;
    for (std::size_t i = 0; i < package.files.size(); ++i) {
        FileNode &file = *package.files[i];
        if (file.isFolder())
            continue;
        ++total;
        const std::string path = file.relativePath();
        FileNode *match = findInstalledCopy(database, path, file.size, file.crc);
        package.matches[i] = match;
        file.status = NodeStatus::Missing;
        if (match) {
            ++found;
            file.status = NodeStatus::Present;
            // A copy found under another path still counts as found, but it is marked moved.
            if (!equalsNoCase(match->relativePath(), path)) {
                file.status = NodeStatus::DiffPath;
                ++moved;
            }
            // allActive drops when a matching installed copy is not itself Present.
            if (match->status != NodeStatus::Present)
                package.allActive = false;
        }
        const auto folders = foldersOf(file);
        // The first file seeds the prefix, and later files cut it down. For example, A\B\x then
        // A\C\y leaves [A].
        if (firstFile) {
            package.defaultFolder = folders;
            firstFile = false;
            continue;
        }
        std::size_t common = 0;
        while (common < package.defaultFolder.size() && common < folders.size() &&
               equalsNoCase(package.defaultFolder[common], folders[common]))
            ++common;
        package.defaultFolder.resize(common);
    }
    // All found gives Installed, or PathDiffers if any file moved. At least half found (rounded
    // down) gives MissingFiles. With total 5, found 2 ≥ 2 gives MissingFiles, while found 1 gives
    // NotInstalled. A package with no files counts as Installed.
    if (found == total)
        package.status = moved == 0 ? InstallStatus::Installed : InstallStatus::PathDiffers;
    else if (found >= 1 && found >= total / 2)
        package.status = InstallStatus::MissingFiles;
    else
        package.status = InstallStatus::NotInstalled;
}

void refreshInstallStatus(OfferedList &list, AddonDatabase &database)
{
    for (auto &package : list.packages)
        computeInstallStatus(package, database);
}

// Also flags the packages that are needed and missing.
void evaluateArrivedList(OfferedList &list, AddonDatabase &database)
{
    for (auto &package : list.packages) {
        computeInstallStatus(package, database);
        package.flagged = neededAndMissing(package);
    }
}

void changeFlags(OfferedList &list, const std::vector<std::size_t> &selected, FlagChange change)
{
    for (const auto index : selected) {
        if (index >= list.packages.size())
            continue;
        bool &flag = list.packages[index].flagged;
        // Any change other than Flag or Deflag toggles the flag. Indexes past the list are
        // ignored.
        flag = change == FlagChange::Flag ? true : change == FlagChange::Deflag ? false : !flag;
    }
}

std::uint64_t plannedDownloadSize(const OfferedList &list)
{
    std::uint64_t total = 0;
    for (const auto &package : list.packages) {
        if (package.flagged)
            total += package.zipSize;
    }
    return total;
}

bool anythingFlagged(const OfferedList &list)
{
    return std::any_of(list.packages.begin(), list.packages.end(),
                       [](const OfferedPackage &package) { return package.flagged; });
}

// Dividing by 10485 gives roughly hundredths of a megabyte. Padding to three digits guarantees a
// whole part: 5,242,880 bytes gives 500, shown as "5.00"; 1000 bytes gives 0, padded to "000",
// shown as "0.00".
std::string plannedDownloadText(std::uint64_t bytes, const LanguageTable &language)
{
    const std::uint64_t hundredths = bytes / 10485;
    std::string digits = std::to_string(hundredths);
    while (digits.size() < 3)
        digits.insert(0, "0");
    const std::string whole = groupedNumber(std::stoull(digits.substr(0, digits.size() - 2)));
    return whole + "." + digits.substr(digits.size() - 2) + language.resolve("DSTR_MANAGER_AA_MB") +
           language.resolve("DSTR_MANAGER_AA_TODOWNLOAD");
}

std::string priorityText(std::int32_t priority, const LanguageTable &language)
{
    // Above 10 has no word of its own; it is at least required.
    if (priority >= kRequired)
        return language.resolve("DSTR_MANAGER_AA_REQ");
    if (priority >= kRecommended)
        return language.resolve("DSTR_MANAGER_AA_REC");
    return language.resolve("DSTR_MANAGER_AA_OPT");
}

std::string installStatusText(InstallStatus status, const LanguageTable &language)
{
    switch (status) {
    case InstallStatus::Installed:
        return language.resolve("DSTR_MANAGER_PKI_INST");
    case InstallStatus::PathDiffers:
        return language.resolve("DSTR_MANAGER_PKI_PDIF");
    case InstallStatus::MissingFiles:
        return language.resolve("DSTR_MANAGER_PKI_MIS");
    case InstallStatus::NotInstalled:
        return language.resolve("DSTR_MANAGER_PKI_NOI");
    }
    // Reached only for a value outside the four named statuses.
    return language.resolve("DSTR_MANAGER_PKI_ERR");
}

OfferedRow offeredRow(const OfferedPackage &package, const LanguageTable &language)
{
    OfferedRow row;
    row.name = package.name;
    switch (package.status) {
    case InstallStatus::Installed:
        row.icon = 0;
        break;
    case InstallStatus::PathDiffers:
        row.icon = 8;
        break;
    case InstallStatus::MissingFiles:
        row.icon = 7;
        break;
    case InstallStatus::NotInstalled:
        row.icon = 5;
        break;
    }
    row.priority = priorityText(package.priority, language);
    row.status = installStatusText(package.status, language);
    row.zipSize = sizeText(package.zipSize, language.resolve("DSTR_MANAGER_KB"));
    // Folder components are joined with no separator added between them.
    for (const auto &folder : package.defaultFolder)
        row.defaultTo += folder;
    if (row.defaultTo.empty())
        row.defaultTo = language.resolve("DSTR_MANAGER_AA_ROOT");
    row.action = package.flagged ? language.resolve("DSTR_MANAGER_AA_SELDOWNLOAD") : std::string();
    return row;
}

std::vector<std::string> installFolderChoices(const AddonDatabase &database, const LanguageTable &language)
{
    std::vector<std::string> choices = {language.resolve("DSTR_MANAGER_AA_DEFAULT"),
                                        language.resolve("DSTR_MANAGER_AA_ADDONS"),
                                        language.resolve("DSTR_MANAGER_AA_RES")};
    for (const FileNode *folder : database.modFolders())
        choices.emplace_back(folder->name().substr(0, folder->name().size() - 1));
    return choices;
}

// Maps the folder box text to an install prefix. An empty string means the default, and nullopt
// means the text is refused. Forward slashes become backslashes first. Other text keeps only its
// first element: "MyMod/sub" gives "MyMod\AddOns\".
std::optional<std::string> installRedirectFor(const std::string &boxText, const LanguageTable &language)
{
    std::string text(trimWordSeparators(boxText));
    std::replace(text.begin(), text.end(), '/', '\\');
    if (equalsNoCase(text, language.resolve("DSTR_MANAGER_AA_DEFAULT")))
        return std::string();
    if (equalsNoCase(text, language.resolve("DSTR_MANAGER_AA_ADDONS")))
        return std::string("AddOns\\");
    if (equalsNoCase(text, language.resolve("DSTR_MANAGER_AA_RES")))
        return std::string("Res\\AddOns\\");
    if (text.find_first_of("<>") != std::string::npos || text.starts_with("\\"))
        return std::nullopt;
    return text.substr(0, text.find('\\')) + "\\AddOns\\";
}

bool neededAndMissing(const OfferedPackage &package)
{
    // Needed means at least recommended. Missing means a status whose enum value comes after
    // PathDiffers.
    return package.priority >= kRecommended &&
           static_cast<std::int32_t>(package.status) > static_cast<std::int32_t>(InstallStatus::PathDiffers);
}

bool downloadsWanted(OfferedList &list, AddonDatabase &database)
{
    // Every status first: the Manager shows them all, not only up to the first missing one.
    refreshInstallStatus(list, database);
    return std::any_of(list.packages.begin(), list.packages.end(), neededAndMissing);
}

bool takeUpOfferedList(std::span<const std::uint8_t> block, AddonDatabase &database)
{
    // The old list is cleared first, so a partly parsed block never mixes with it. Whatever was
    // parsed is evaluated even when the block was not whole.
    database.offered() = OfferedList{};
    const bool whole = parseOfferedBlock(block, database.offered());
    evaluateArrivedList(database.offered(), database);
    return whole;
}

} // namespace garrison
