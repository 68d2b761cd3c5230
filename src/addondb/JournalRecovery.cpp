// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/JournalRecovery.h"

#include "addondb/DatabaseFile.h"
#include "addondb/FileTree.h"
#include "addondb/InactiveName.h"
#include "addondb/PackageOperations.h"
#include "common/TextCompare.h"
#include "platform/FileSystem.h"
#include "platform/KeepAside.h"
#include "platform/NativePath.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace garrison {

namespace {

using Line = std::vector<std::string>;

struct Section {
    Line header; // "install" name date, "uninstall" name date or "activation"
    std::vector<Line> records;
    bool takenBack = false;
};

// A native path the journal may name: below the game folder, without a
// component that could lead out of it.
bool inGameFolder(const std::string &path, const std::string &gameFolder)
{
    if (gameFolder.empty() || path.size() <= gameFolder.size() || path.compare(0, gameFolder.size(), gameFolder) != 0)
        return false;
    std::string_view rest(path);
    rest.remove_prefix(gameFolder.size());
    if (rest.back() == '/')
        rest.remove_suffix(1);
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

std::string_view folderOf(const std::string &path)
{
    return std::string_view(path).substr(0, path.rfind('/') + 1);
}

std::string_view nameOf(const std::string &path)
{
    return std::string_view(path).substr(path.rfind('/') + 1);
}

// Only what Garrison itself writes: a rename between a file's name and its
// inactive name in one folder, a part file beside its final name, a folder.
bool validRecord(const Line &line, const std::string &section, const std::string &gameFolder)
{
    const std::string &kind = line[0];
    if (kind == "folder")
        return section == "install" && line.size() == 2 && inGameFolder(line[1], gameFolder);
    if (line.size() != 3 || !inGameFolder(line[1], gameFolder) || !inGameFolder(line[2], gameFolder) ||
        folderOf(line[1]) != folderOf(line[2]) || nameOf(line[1]).empty() || nameOf(line[2]).empty())
        return false;
    if (kind == "file")
        return section == "install" && nameOf(line[1]) == "." + std::string(nameOf(line[2])) + ".part";
    if (kind == "rename")
        return line[1] != line[2] && equalsNoCase(logicalName(nameOf(line[1])), logicalName(nameOf(line[2])));
    return false;
}

bool validHeader(const Line &header)
{
    if (header[0] == "activation")
        return header.size() == 1;
    const auto digits = [](const std::string &text) {
        return !text.empty() && text.size() <= 20 &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return header.size() == 3 && !header[1].empty() && digits(header[2]);
}

// The sections, or nothing when a line is not one Garrison writes: such a
// journal was planted or damaged, and acting on it could touch anything.
std::optional<std::vector<Section>> readSections(const std::string &path, const std::string &gameFolder)
{
    std::vector<Section> sections;
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    const std::string text(bytes->begin(), bytes->end());
    std::size_t start = 0;
    // A line cut short by the crash has no line feed yet: it never happened.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        Line line = journalFields(text.substr(start, end - start));
        start = end + 1;
        const std::string &kind = line.front();
        if (kind == "install" || kind == "uninstall" || kind == "activation") {
            if (!validHeader(line))
                return std::nullopt;
            sections.push_back({std::move(line), {}, false});
        } else if (sections.empty()) {
            return std::nullopt;
        } else if (kind == "taken back" && line.size() == 1 && sections.back().header[0] == "install") {
            sections.back().takenBack = true;
        } else if (validRecord(line, sections.back().header[0], gameFolder)) {
            sections.back().records.push_back(std::move(line));
        } else {
            return std::nullopt;
        }
    }
    return sections;
}

int packageOf(const AddonDatabase &database, const Line &header)
{
    const auto &packages = database.packages();
    const auto found = std::find_if(packages.begin(), packages.end(), [&](const Package &package) {
        return package.name == header[1] && std::to_string(package.installDate) == header[2];
    });
    return found == packages.end() ? -1 : static_cast<int>(found - packages.begin());
}

std::string diskPath(const AddonDatabase &database, const FileNode &node)
{
    return nativePath(database.gameFolder(),
                      node.isFolder() ? node.relativePath() : node.parentRelativePath().append(node.diskName()))
        .value_or(std::string());
}

// Where the saved database says its files are: the state a rename led to when it was saved.
std::unordered_set<std::string> savedFilePaths(const AddonDatabase &database)
{
    std::unordered_set<std::string> paths;
    if (database.root()) {
        for (const FileNode *node : flatten(*database.root())) {
            if (!node->isFolder())
                paths.insert(diskPath(database, *node));
        }
    }
    return paths;
}

bool renameBack(const std::string &from, const std::string &to)
{
    return pathExists(to) && !pathExists(from) && renameNoReplace(to, from) == FsStatus::Ok;
}

// Takes a section's changes back, last first. True when anything was there to undo.
bool undo(const Section &section)
{
    bool changed = false;
    for (auto record = section.records.rbegin(); record != section.records.rend(); ++record) {
        const Line &line = *record;
        if (line[0] == "rename") {
            changed |= renameBack(line[1], line[2]);
        } else if (line[0] == "file") {
            changed |= deleteFile(line[1]) == FsStatus::Ok;
            changed |= deleteFile(line[2]) == FsStatus::Ok;
        } else {
            // Only when empty: a folder something else filled meanwhile stays.
            changed |= removeFolder(line[1]) == FsStatus::Ok;
        }
    }
    return changed;
}

struct Settled {
    bool undone = false;
    bool completed = false;
};

// A rename the saved database already shows was committed: it is made
// again if the disk lost it; one the database does not show is taken back.
Settled settleRenames(const Section &section, const std::unordered_set<std::string> &saved)
{
    Settled settled;
    for (auto record = section.records.rbegin(); record != section.records.rend(); ++record) {
        const std::string &from = (*record)[1];
        const std::string &to = (*record)[2];
        if (saved.count(to) && !saved.count(from))
            settled.completed |= renameBack(to, from);
        else
            settled.undone |= renameBack(from, to);
    }
    return settled;
}

} // namespace

std::vector<std::string> openChangeJournal(AddonDatabase &database, const std::string &databasePath)
{
    ChangeJournal &journal = database.journal();
    journal.setPath(besideFile(databasePath, kJournalFileName));
    std::vector<std::string> notes;
    if (!pathExists(journal.path()))
        return notes;
    const auto sections = readSections(journal.path(), database.gameFolder());
    if (!sections) {
        const auto aside = keepAside(journal.path());
        notes.push_back(aside ? std::string(kJournalFileName) + " could not be read; it is kept as " + *aside +
                                    " and nothing it lists was touched"
                              : std::string(kJournalFileName) + " could not be read, nor be kept aside");
        return notes;
    }
    bool databaseChanged = false;
    std::optional<std::unordered_set<std::string>> saved;
    for (auto section = sections->rbegin(); section != sections->rend(); ++section) {
        const std::string &kind = section->header[0];
        if (kind == "uninstall") {
            const int package = packageOf(database, section->header);
            if (package < 0)
                continue;
            // What the cut-short uninstallation deleted already is missing, not a failure to delete.
            for (const auto &node : database.packages()[static_cast<std::size_t>(package)].files) {
                const std::string path = diskPath(database, *node);
                if (!path.empty() && !pathExists(path))
                    node->status = NodeStatus::Missing;
            }
            uninstallPackages(database, {static_cast<std::size_t>(package)});
            databaseChanged = true;
            notes.push_back("An uninstallation of \"" + section->header[1] +
                            "\" was interrupted and has been completed");
        } else if (kind == "install") {
            // Saved with the database: the installation was whole.
            if (section->takenBack || packageOf(database, section->header) >= 0)
                continue;
            undo(*section);
            notes.push_back("An installation of \"" + section->header[1] + "\" was interrupted and has been undone");
        } else {
            if (!saved)
                saved = savedFilePaths(database);
            const Settled settled = settleRenames(*section, *saved);
            if (settled.undone)
                notes.push_back("A change of active add-ons was interrupted and has been undone");
            if (settled.completed)
                notes.push_back("A change of active add-ons was saved but cut short on disk; it has been completed");
        }
    }
    std::reverse(notes.begin(), notes.end());
    if (!databaseChanged || DatabaseFile::save(database, databasePath))
        journal.clear();
    return notes;
}

} // namespace garrison
