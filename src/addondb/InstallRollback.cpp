// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/InstallRollback.h"

#include "platform/FileSystem.h"

#include <algorithm>

namespace garrison {

// m_packages is a value member, so it holds a copy of the package list as it was when the rollback
// was created; undo puts that copy back.
InstallRollback::InstallRollback(AddonDatabase &database) : m_database(database), m_packages(database.packages())
{
}

void InstallRollback::touch(FileNode &node)
{
    // Only the first touch of a node saves its state; a later one would save values the
    // installation had already changed.
    if (m_touchedSet.insert(&node).second)
        m_touched.push_back(
            {&node, node.status, node.flags, node.packageCount, node.time, std::string(node.diskName())});
}

void InstallRollback::inserted(FileNode &parent, const NodeRef &node)
{
    m_inserted.emplace_back(&parent, node);
}

void InstallRollback::createdFile(std::string nativePath)
{
    m_files.push_back(std::move(nativePath));
}

void InstallRollback::createdFolder(std::string nativePath)
{
    m_folders.push_back(std::move(nativePath));
}

void InstallRollback::undo()
{
    // Files go before folders so that the folders can become empty.
    for (const auto &path : m_files)
        deleteFile(path);
    // Innermost first; a folder that something else filled meanwhile stays.
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
        removeFolder(*folder);
    // Newest insertion first; each node is removed from its parent's children by NodeRef equality.
    for (auto item = m_inserted.rbegin(); item != m_inserted.rend(); ++item) {
        auto &children = item->first->children;
        children.erase(std::remove(children.begin(), children.end(), item->second), children.end());
    }
    // Each touched node gets back its status, flags, package count, time and disk name.
    for (const auto &state : m_touched) {
        state.node->status = state.status;
        state.node->flags = state.flags;
        state.node->packageCount = state.packageCount;
        state.node->time = state.time;
        state.node->setDiskName(state.diskName);
    }
    m_database.packages() = std::move(m_packages);
    // Clearing the records means a second undo deletes nothing on disk again.
    m_files.clear();
    m_folders.clear();
    m_inserted.clear();
    m_touched.clear();
    m_touchedSet.clear();
}

} // namespace garrison
