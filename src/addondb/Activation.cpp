// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/Activation.h"

#include "addondb/FileTree.h"
#include "addondb/InactiveName.h"
#include "common/TextCompare.h"
#include "common/WordSplit.h"
#include "platform/FileSystem.h"
#include "platform/FolderRename.h"
#include "platform/NativePath.h"

#include <unordered_set>

namespace garrison {

// Example: a Present "x.pbo" becomes a Move to inactiveName("x.pbo", crc), and an Inactive one
// becomes a Move back to its name. The journal records the full native paths of both sides.
std::vector<Activation::Move> Activation::planned(const std::vector<FileNode *> &nodes, NodeStatus from)
{
    std::vector<Move> moves;
    std::vector<std::pair<std::string, std::string>> journalled;
    std::unordered_set<const FileNode *> seen;
    for (FileNode *node : nodes) {
        // Folders, nodes not in the wanted status and repeats in the list make no move, so a node
        // listed twice is renamed once.
        if (node->isFolder() || node->status != from || !seen.insert(node).second)
            continue;
        const auto folder = nativePath(m_database.gameFolder(), node->parentRelativePath(), &m_names);
        // A node whose parent path has no native folder gets neither a move nor a journal line.
        if (!folder)
            continue;
        std::string to =
            from == NodeStatus::Present ? inactiveName(node->name(), node->crc) : std::string(node->name());
        moves.push_back({node, *folder, std::string(node->diskName()), std::move(to)});
        journalled.emplace_back(moves.back().folder + moves.back().from, moves.back().folder + moves.back().to);
    }
    // Recorded first: a crash after a rename can still take it back.
    if (!m_database.journal().renames(journalled))
        moves.clear();
    return moves;
}

void Activation::deactivateAll(const std::vector<FileNode *> &nodes)
{
    for (const Move &each : planned(nodes, NodeStatus::Present)) {
        // A failed rename leaves the node's status and disk name as they were.
        if (move(each) != FsStatus::Ok)
            continue;
        each.node->status = NodeStatus::Inactive;
        // The disk name follows the file, so a later activation renames it from its inactive name.
        each.node->setDiskName(each.to);
    }
}

void Activation::activateAll(const std::vector<FileNode *> &nodes)
{
    for (const Move &each : planned(nodes, NodeStatus::Inactive)) {
        FileNode &node = *each.node;
        FsStatus result = move(each);
        // The retry happens only when the name is taken and the node has a parent whose children
        // can be searched.
        if (result == FsStatus::AlreadyExists && node.parent) {
            // Another version holds the name: switch it off if we know it.
            for (const auto &sibling : node.parent->children) {
                // A Present file sibling with the same name, ignoring case, is the other version;
                // its disk name is its name, so switching it off frees that name. Only the first
                // such sibling is tried and only one retry is made. A name held by a file that is
                // not in the tree stays blocked.
                if (sibling.get() == &node || sibling->isFolder() || sibling->status != NodeStatus::Present ||
                    !equalsNoCase(sibling->name(), node.name()))
                    continue;
                // deactivate journals and renames the sibling as a series of its own, before the
                // retry.
                deactivate(*sibling);
                result = move(each);
                break;
            }
        }
        if (result != FsStatus::Ok)
            continue;
        node.status = NodeStatus::Present;
        node.setDiskName(node.name());
    }
}

void Activation::deactivatePackage(const Package &package)
{
    std::vector<FileNode *> nodes;
    // Folder nodes of the package are passed too; planned skips them.
    for (const auto &node : package.files)
        nodes.push_back(node.get());
    deactivateAll(nodes);
}

void Activation::activatePackage(const Package &package)
{
    std::vector<FileNode *> nodes;
    for (const auto &node : package.files)
        nodes.push_back(node.get());
    activateAll(nodes);
}

// Example: "modA; modB" gives modB, modA, then "res\", then the root. Each mod is included only if
// a mod folder of that name exists; names with no such folder are dropped.
std::vector<FileNode *> Activation::searchFolders(const std::string &modList) const
{
    std::vector<FileNode *> folders;
    std::string_view rest = modList;
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        // Separators around a name are trimmed, and empty entries such as those from ";;" are
        // skipped.
        const std::string_view name = trimWordSeparators(rest.substr(0, semicolon));
        rest.remove_prefix(semicolon == std::string_view::npos ? rest.size() : semicolon + 1);
        if (name.empty())
            continue;
        for (FileNode *mod : m_database.modFolders()) {
            // Mod folder names end in a backslash, so one is appended before the case-insensitive
            // comparison.
            if (equalsNoCase(mod->name(), std::string(name) + "\\")) {
                // Inserting at the front puts the last listed mod first.
                folders.insert(folders.begin(), mod);
                break;
            }
        }
    }
    if (m_database.resFolder())
        folders.push_back(m_database.resFolder());
    if (m_database.root())
        folders.push_back(m_database.root());
    return folders;
}

void Activation::activateForServer(const std::string &modList, bool noActivation, const OfferedList &offered)
{
    const auto folders = searchFolders(modList);
    std::vector<FileNode *> toActivate;
    for (const auto &package : offered.packages) {
        for (const auto &file : package.files) {
            if (file->isFolder())
                continue;
            std::string path = file->relativePath();
            const auto components = splitRelativePath(path);
            // A leading mod folder or "res\" of the server's layout is dropped.
            if (components.size() > 1 && !equalsNoCase(components[0], "addons\\") &&
                (equalsNoCase(components[0], "res\\") || !m_database.stock().contains(components[0])))
                path.erase(0, components[0].size());
            // The first folder in search order that holds the file with the same size and CRC
            // wins; the remaining folders are not searched.
            for (FileNode *folder : folders) {
                FileNode *node = findByPathAndIdentity(*folder, path, file->size, file->crc, false);
                if (!node)
                    continue;
                // With noActivation the file is still looked up, but nothing is activated.
                if (!noActivation)
                    toActivate.push_back(node);
                break;
            }
        }
    }
    // Activation runs before the deactivation list is applied, so a file on both lists ends up
    // inactive.
    activateAll(toActivate);
    std::vector<FileNode *> toDeactivate;
    for (const auto &entry : offered.deactivations) {
        for (FileNode *folder : folders) {
            // The entry's name is looked up as a path from each search folder.
            if (FileNode *node = findByPathAndIdentity(*folder, entry.name, entry.size, entry.crc, false))
                toDeactivate.push_back(node);
            // Anywhere below its "addons\": every copy, not only the first.
            if (const FileNode *addons = findChild(*folder, "addons\\", true)) {
                for (FileNode *node : flatten(*addons)) {
                    if (!node->isFolder() && node->size == entry.size && node->crc == entry.crc &&
                        equalsNoCase(node->name(), entry.name))
                        toDeactivate.push_back(node);
                }
            }
        }
    }
    // A node found both by path and below "addons\" is listed twice; planned renames it only once.
    deactivateAll(toDeactivate);
}

} // namespace garrison
