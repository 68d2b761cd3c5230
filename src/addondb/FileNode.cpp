// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/FileNode.h"

#include "common/SizeText.h"

namespace garrison {

// Only children with more than one reference are touched: another holder, such as a package, keeps
// them alive, so their parent pointer must not go on pointing at this dying folder. A child
// counted once is held only by this vector and goes with it.
FileNode::~FileNode()
{
    for (const NodeRef &child : children) {
        if (child->m_references.load(std::memory_order_acquire) > 1)
            child->parent = nullptr;
    }
}

NodeRef FileNode::makeFolder(std::string_view name)
{
    NodeRef node(new FileNode, NodeRef::Unshared{}); // nobody else has it yet
    node->m_name.assign(name);
    node->flags = NodeFlag::Folder;
    return node;
}

NodeRef FileNode::makeFile(std::string_view name, std::uint32_t size, std::uint32_t crc, FileTime time)
{
    NodeRef node(new FileNode, NodeRef::Unshared{}); // nobody else has it yet
    node->m_name.assign(name);
    node->size = size;
    node->crc = crc;
    node->time = time;
    return node;
}

// A file with no separate disk name keeps its old name as the disk name, so diskName() still gives
// what is on disk after a rename. For example, "a.pbo" renamed to "b.pbo" keeps "a.pbo" on disk,
// and renaming it back to "a.pbo" drops the copy again, because the comparison is exact. Folders
// never keep one.
void FileNode::setName(std::string_view name)
{
    if (!m_diskName && !isFolder())
        m_diskName = std::make_unique<std::string>(m_name.view());
    m_name.assign(name);
    if (isFolder() || (m_diskName && *m_diskName == m_name.view()))
        m_diskName.reset();
}

// The copy is kept only while it differs from the name, so a node's diskName() falls back to the
// name whenever the two agree.
void FileNode::setDiskName(std::string_view diskName)
{
    if (diskName == m_name.view() || isFolder())
        m_diskName.reset();
    else if (m_diskName)
        m_diskName->assign(diskName);
    else
        m_diskName = std::make_unique<std::string>(diskName);
}

// The root gives nothing, so its name, the game folder, never enters the result. Folder names
// already end in "\", so plain appending builds "addons\x.pbo".
std::string FileNode::relativePath() const
{
    if (!parent)
        return {};
    return parent->relativePath().append(m_name.view());
}

// For the root itself, the result is only its own name. For any other node it is the root's name
// followed by relativePath().
std::string FileNode::fullPath() const
{
    const FileNode *root = this;
    while (root->parent)
        root = root->parent;
    return std::string(root->m_name.view()).append(root == this ? std::string() : relativePath());
}

std::string FileNode::parentRelativePath() const
{
    return parent ? parent->relativePath() : std::string();
}

std::string FileNode::parentPath() const
{
    return parent ? parent->fullPath() : std::string();
}

// The loop stops at the root, so the root's name is left out. Inserting at the front puts the
// outermost name first.
std::vector<std::string> FileNode::pathComponents() const
{
    std::vector<std::string> components;
    for (const FileNode *node = this; node->parent; node = node->parent)
        components.insert(components.begin(), std::string(node->m_name.view()));
    return components;
}

std::string FileNode::sizeText(std::string_view unit) const
{
    return garrison::sizeText(size, unit);
}

std::string FileNode::crcText() const
{
    return garrison::crcText(crc);
}

// Present maps to an empty text. The return after the switch covers a value outside the four named
// ones.
const char *FileNode::statusText() const
{
    switch (status) {
    case NodeStatus::Missing:
        return "Missing";
    case NodeStatus::Present:
        return "";
    case NodeStatus::Inactive:
        return "Inactive";
    case NodeStatus::DiffPath:
        return "Diff path";
    }
    return "";
}

} // namespace garrison
