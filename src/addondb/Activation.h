// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "addondb/AddonDatabase.h"
#include "addondb/OfferedPackage.h"
#include "platform/FileSystem.h"
#include "platform/FolderRename.h"

#include <string>
#include <vector>

namespace garrison {

// Switching add-on files off and on by renaming them between their name and
// their inactive name. Renames never replace a file: a name taken by a file
// the database does not know blocks the activation and nothing is lost.
// One object is one series: each folder is read once, and the renames of a
// call are journalled together before the first is made.
class Activation {
public:
    explicit Activation(AddonDatabase &database) : m_database(database) {}

    void deactivate(FileNode &node) { deactivateAll({&node}); }
    void activate(FileNode &node) { activateAll({&node}); }
    void deactivatePackage(const Package &package);
    void activatePackage(const Package &package);
    void deactivateAll(const std::vector<FileNode *> &nodes);
    void activateAll(const std::vector<FileNode *> &nodes);

    // Before a launch onto a server: activates the offered files in the mod
    // folders the game will load (the last listed first, then "res\", then
    // the game folder), unless noActivation, and switches off the server's
    // deactivation list in every one of them.
    void activateForServer(const std::string &modList, bool noActivation, const OfferedList &offered);

private:
    struct Move {
        FileNode *node;
        std::string folder; // native, ending in "/"
        std::string from;
        std::string to;
    };

    // The moves of the nodes that can make them, already in the journal; empty when it cannot be written.
    std::vector<Move> planned(const std::vector<FileNode *> &nodes, NodeStatus from);
    FsStatus move(const Move &move) { return renameInFolder(move.folder, move.from, move.to, m_names); }
    std::vector<FileNode *> searchFolders(const std::string &modList) const;

    AddonDatabase &m_database;
    FolderNames m_names;
};

} // namespace garrison
