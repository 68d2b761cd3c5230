// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/FileScanner.h"

#include "addondb/CrcPrefetch.h"
#include "addondb/DatabaseFile.h"
#include "addondb/FileTree.h"
#include "addondb/InactiveName.h"
#include "addondb/PayloadPacker.h"
#include "common/TextCompare.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace garrison {

namespace {

// Longer paths are shown as "..." followed by their last 50 characters.
constexpr std::size_t kProgressLength = 50;
// The progress line is for the eye; refreshing it every entry only costs time.
constexpr std::uint32_t kProgressEvery = 64;

bool existsIgnoringCase(const std::string &folder, const std::string &name)
{
    return findEntryIgnoringCase(folder, name).has_value();
}

} // namespace

// 64-bit FNV-1a over case-folded bytes, so names that FoldedEqual treats as equal always hash
// alike.
std::size_t FileScanner::FoldedHash::operator()(std::string_view name) const
{
    std::size_t hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ foldCase(static_cast<unsigned char>(c))) * 1099511628211ull;
    return hash;
}

bool FileScanner::FoldedEqual::operator()(std::string_view a, std::string_view b) const
{
    return equalsNoCase(a, b);
}

// Each scan takes a new generation; seen() stamps it on every node met, and reconcile() treats
// every node without it as gone. The game folder's own device and inode are recorded first, so a
// link leading back to it is never entered. plan lists everything and queues reads before walk
// consumes those listings. reconcile runs even after a stopped scan.
void FileScanner::scan()
{
    m_generation = m_database.beginScanGeneration();
    m_newFiles.clear();
    m_database.setAborted(false);
    FileNode *root = m_database.root();
    if (!root)
        root = &m_database.makeRoot();
    root->setName(m_database.gameFolder());
    m_realGameFolder = realFolder(m_database.gameFolder());
    m_walkedFolders.clear();
    m_outsideDepth = 0;
    struct stat info {};
    if (stat(m_database.gameFolder().c_str(), &info) == 0)
        m_walkedFolders.emplace(info.st_dev, info.st_ino);
    m_packed = 0;
    m_crcs = std::make_unique<CrcPrefetch>();
    // plan gets its own copy of the set, so walk's m_walkedFolders starts again from the game
    // folder alone and makes the same choices.
    FolderSet planned = m_walkedFolders;
    if (plan(root, m_database.gameFolder(), {}, planned))
        walk(*root, m_database.gameFolder(), {});
    else
        m_database.setAborted(true);
    m_crcs.reset();
    m_listings.clear();
    reconcile();
}

// m_packed survives between calls, so each top-level child is fed once. Feeding stops at the first
// child not stamped this generation.
void FileScanner::feedPacker(const FileNode &root)
{
    for (; m_packed < root.children.size() && root.children[m_packed]->mark == m_generation; ++m_packed)
        m_packer->feed(DatabaseFile::encodeRecord(*root.children[m_packed]));
}

void FileScanner::showProgress(const std::string &path)
{
    m_database.setProgressText(path.size() <= kProgressLength ? path
                                                              : "..." + path.substr(path.size() - kProgressLength));
}

// A listing that plan left behind is moved out and erased, so each one is used once. Otherwise the
// folder is listed now.
bool FileScanner::walk(FileNode &folder, const std::string &nativeFolder, const std::string &relativeFolder)
{
    std::optional<std::vector<EntryInfo>> entries;
    if (const auto listed = m_listings.find(nativeFolder); listed != m_listings.end()) {
        entries = std::move(listed->second);
        m_listings.erase(listed);
    } else {
        entries = listDirectory(nativeFolder);
    }
    if (!entries)
        return true; // this folder only: the scan goes on
    ChildIndex index = indexChildren(folder);
    for (std::size_t at = 0; at < entries->size(); ++at) {
        if (m_packer && relativeFolder.empty())
            feedPacker(folder);
        const EntryInfo &entry = (*entries)[at];
        if (entry.folder && entry.name.starts_with("."))
            continue;
        if (m_database.takeAbortRequest()) {
            m_database.setAborted(true);
            return false;
        }
        // The || skips the increment for folders, so m_visited counts files only. Every folder is
        // shown, plus files number 0, 64, 128 and so on.
        if (entry.folder || m_visited++ % kProgressEvery == 0)
            showProgress(nativeFolder + entry.name);
        // The game reads only regular files; a pipe or a device is never opened.
        if (entry.hidden || entry.special)
            continue;
        if (!entry.folder)
            visitFile(folder, index, nativeFolder, relativeFolder, entry);
        else if (!visitFolder(folder, index, nativeFolder, relativeFolder, entry))
            return false;
    }
    return true;
}

// emplace keeps the first position when a name repeats ignoring case. Children added later are
// appended, so they follow it.
FileScanner::ChildIndex FileScanner::indexChildren(const FileNode &folder)
{
    ChildIndex index;
    for (std::size_t i = 0; i < folder.children.size(); ++i)
        index.emplace(folder.children[i]->name(), i);
    return index;
}

// The scan runs from the first child with this name to the end, and rechecks each name, because
// unrelated children lie in between.
FileNode *FileScanner::findFolder(const FileNode &folder, const ChildIndex &index, std::string_view name)
{
    const auto first = index.find(name);
    if (first == index.end())
        return nullptr;
    for (std::size_t i = first->second; i < folder.children.size(); ++i) {
        if (folder.children[i]->isFolder() && equalsNoCase(folder.children[i]->name(), name))
            return folder.children[i].get();
    }
    return nullptr;
}

bool FileScanner::maySameFile(const FileNode &candidate, std::string_view name, std::uint32_t size)
{
    return equalsNoCase(candidate.name(), name) && !candidate.isFolder() && candidate.size == size;
}

// This mirrors visitFile's unchanged test, so plan queues the files the walk will read. It decides
// on the first candidate with the same name and size.
bool FileScanner::needsRead(const FileNode &folder, const ChildIndex &index, const EntryInfo &entry)
{
    const std::string name = logicalName(entry.name);
    const auto size = static_cast<std::uint32_t>(entry.size);
    const auto first = index.find(name);
    if (first == index.end())
        return true;
    for (std::size_t i = first->second; i < folder.children.size(); ++i) {
        const FileNode &candidate = *folder.children[i];
        if (maySameFile(candidate, name, size))
            return candidate.time != entry.time || candidate.diskName() != entry.name;
    }
    return true;
}

// The recursion takes entries in the same order as walk. The files met before a subfolder are
// queued ahead of it, so the helper reads them in the order the walk asks. When the tree has no
// node for the folder, every non-empty file is queued.
bool FileScanner::plan(const FileNode *folder, const std::string &nativeFolder, const std::string &relativeFolder,
                       FolderSet &entered)
{
    if (m_database.takeAbortRequest())
        return false;
    showProgress(nativeFolder);
    auto entries = listDirectory(nativeFolder);
    if (!entries)
        return true;
    const ChildIndex index = folder ? indexChildren(*folder) : ChildIndex{};
    std::vector<CrcPrefetch::File> files;
    for (const EntryInfo &entry : *entries) {
        if (entry.hidden || entry.special || (entry.folder && entry.name.starts_with(".")))
            continue;
        if (!entry.folder) {
            // Empty ones cost nothing to read here, and pipes and devices must not be opened twice.
            if (entry.size > 0 && !(relativeFolder.empty() && inSkipList(logicalName(entry.name))) &&
                (!folder || needsRead(*folder, index, entry)))
                files.push_back({nativeFolder + entry.name, entry.size});
            continue;
        }
        const std::string name = entry.name + "\\";
        if ((relativeFolder.empty() && inSkipList(name)) || !shouldEnter(nativeFolder, entry, entered))
            continue;
        // The walk reads what stands before a subfolder, then the subfolder.
        m_crcs->add(std::exchange(files, {}));
        if (!plan(folder ? findFolder(*folder, index, name) : nullptr, nativeFolder + entry.name + "/",
                  relativeFolder + name, entered))
            return false;
    }
    m_crcs->add(std::move(files));
    // This is stored only after the subfolders, so a stopped plan leaves this folder's listing
    // out.
    m_listings.emplace(nativeFolder, std::move(*entries));
    return true;
}

// readCrc reads the contents at most once per entry and reuses the result for every candidate.
void FileScanner::visitFile(FileNode &folder, ChildIndex &index, const std::string &nativeFolder,
                            const std::string &relativeFolder, const EntryInfo &entry)
{
    const std::string name = logicalName(entry.name);
    // The skip list names top-level entries only.
    if (relativeFolder.empty() && inSkipList(name))
        return;
    const auto size = static_cast<std::uint32_t>(entry.size);
    std::optional<std::uint32_t> crc;
    const auto readCrc = [&] {
        if (!crc)
            crc = m_crcs->crc(nativeFolder + entry.name, entry.size);
        return crc;
    };

    NodeRef node;
    const auto first = index.find(name);
    if (first != index.end()) {
        // Several nodes may share a name ignoring case. A changed file matches the first one with
        // equal size and CRC, whose time is then updated.
        for (std::size_t i = first->second; i < folder.children.size(); ++i) {
            const NodeRef &candidate = folder.children[i];
            if (!maySameFile(*candidate, name, size))
                continue;
            // Only the very file of the last scan may skip the read: two versions
            // of one add-on often share size and time, and the duplicate check
            // below must never take one for the other.
            const bool unchanged = candidate->time == entry.time && candidate->diskName() == entry.name;
            if (!unchanged) {
                const auto contents = readCrc();
                if (!contents)
                    return; // unreadable: left as it was for this scan
                if (*contents != candidate->crc)
                    continue;
                candidate->time = entry.time;
            }
            // A node already stamped this generation was matched by another entry of this folder,
            // so this entry is a second copy of that file on disk.
            if (candidate->mark == m_generation) {
                deleteDuplicate(*candidate, nativeFolder, entry);
                return;
            }
            node = candidate;
            break;
        }
    }
    // A new node goes to the end of the child list. Its index entry is added only if no child with
    // that name was indexed. m_newFiles keeps it for reconcile.
    if (!node) {
        if (!readCrc())
            return;
        node = FileNode::makeFile(name, size, *crc, entry.time);
        insertChild(folder, node);
        index.emplace(node->name(), folder.children.size() - 1);
        m_newFiles.push_back(node);
    }
    seen(node);
    node->setDiskName(entry.name);
    // An entry whose disk name differs from its logical name, ignoring case, is Inactive.
    node->status = equalsNoCase(entry.name, name) ? NodeStatus::Present : NodeStatus::Inactive;
}

// A link is refused when its target cannot be resolved, when it lies at or below the game folder,
// when it lies above the game folder, or when it is a system pseudo folder. After that, any folder
// whose device and inode are already in the set is refused, so each folder is entered at most once
// per set.
bool FileScanner::shouldEnter(const std::string &nativeFolder, const EntryInfo &entry, FolderSet &entered) const
{
    if (entry.link) {
        // Never back into the game folder, nor up to a folder that holds it (such as "/"), nor
        // into the system's pseudo folders: the scan stays with the game's files.
        const std::string target = realFolder(nativeFolder + entry.name);
        if (target.empty() || m_realGameFolder.empty() || target.starts_with(m_realGameFolder) ||
            m_realGameFolder.starts_with(target) || target.starts_with("/proc/") || target.starts_with("/sys/") ||
            target.starts_with("/dev/") || target.starts_with("/run/"))
            return false;
    }
    return entered.emplace(entry.device, entry.inode).second;
}

// m_outsideDepth goes up for each link crossed and back down after the walk, so nested links add
// up and sibling folders are unaffected.
bool FileScanner::visitFolder(FileNode &folder, ChildIndex &index, const std::string &nativeFolder,
                              const std::string &relativeFolder, const EntryInfo &entry)
{
    const std::string name = entry.name + "\\";
    if (relativeFolder.empty() && inSkipList(name))
        return true;
    if (!shouldEnter(nativeFolder, entry, m_walkedFolders))
        return true;
    NodeRef node(findFolder(folder, index, name));
    if (!node) {
        node = FileNode::makeFolder(name);
        insertChild(folder, node);
        index.emplace(node->name(), folder.children.size() - 1);
    }
    seen(node);
    node->status = NodeStatus::Present;
    // Below a link out of the game folder the files are someone else's: nothing is deleted there.
    const bool leaves = entry.link;
    m_outsideDepth += leaves;
    const bool walked = walk(*node, nativeFolder + entry.name + "/", relativeFolder + name);
    m_outsideDepth -= leaves;
    return walked;
}

// The standard-package flags are cleared before the assignment, so a node never carries two of
// them.
void FileScanner::seen(const NodeRef &node)
{
    node->mark = m_generation;
    // New, or dropped by an earlier stopped scan of this run: no package holds
    // it, so a standard one takes it (again).
    if (node->packageCount == 0) {
        node->flags &= ~NodeFlag::StandardPackages;
        m_database.assignStandardPackage(node);
    }
}

// A file is deleted only when the folder holds both the plain name and the inactive name, ignoring
// case, and never below an outside link. The entry deleted is the one met second.
void FileScanner::deleteDuplicate(const FileNode &node, const std::string &nativeFolder, const EntryInfo &entry)
{
    if (m_outsideDepth > 0)
        return;
    const std::string inactive = inactiveName(node.name(), node.crc);
    if (equalsNoCase(node.name(), inactive))
        return;
    if (existsIgnoringCase(nativeFolder, std::string(node.name())) && existsIgnoringCase(nativeFolder, inactive))
        deleteFile(nativeFolder + entry.name);
}

// Both loops run backwards, so erasing an entry does not shift the ones still to be visited.
void FileScanner::reconcile()
{
    m_database.stock().release();
    auto &packages = m_database.packages();
    const auto unseen = [&](const NodeRef &node) {
        return node->mark != m_generation;
    };

    // In a standard package, a file not seen this scan becomes Missing and leaves the package.
    for (std::size_t standard = 0; standard < kStandardPackageCount && standard < packages.size(); ++standard) {
        auto &files = packages[standard].files;
        for (std::size_t i = files.size(); i-- > 0;) {
            if (!unseen(files[i]))
                continue;
            files[i]->status = NodeStatus::Missing;
            --files[i]->packageCount;
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // An add-on package keeps a missing file, marked Missing, unless a new node with the same CRC,
    // size and name (ignoring case) appeared; that node then takes the old one's place, and the
    // package counts move with it.
    for (std::size_t p = kStandardPackageCount; p < packages.size(); ++p) {
        auto &files = packages[p].files;
        for (std::size_t i = files.size(); i-- > 0;) {
            const NodeRef old = files[i];
            if (!unseen(old))
                continue;
            old->status = NodeStatus::Missing;
            // An add-on file that moved: the new node of the same file takes its place.
            const auto moved = std::find_if(m_newFiles.begin(), m_newFiles.end(), [&](const NodeRef &node) {
                return node->crc == old->crc && node->size == old->size && equalsNoCase(node->name(), old->name());
            });
            if (moved == m_newFiles.end())
                continue;
            const NodeRef replacement = *moved;
            files[i] = replacement;
            --old->packageCount;
            ++replacement->packageCount;
            m_database.leaveUnknownPackage(*replacement);
            // The replacement stays available while the old node still belongs to other packages,
            // so their entries move to it too. It is withdrawn once the old node has no holder
            // left, or only one with the Core flag.
            if (old->packageCount == 0 || (old->packageCount == 1 && old->has(NodeFlag::Core)))
                m_newFiles.erase(moved);
        }
    }
    m_database.findAddonFolders();
    m_newFiles.clear();
}

} // namespace garrison
