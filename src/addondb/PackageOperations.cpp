// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/PackageOperations.h"

#include "addondb/FileTree.h"
#include "common/TextCompare.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <algorithm>

namespace garrison {

namespace {

// True when a package other than except carries the name, compared without regard to case; with
// except null every package counts, so editPackage lets a package keep its own name or change only
// its case while newPackage checks against all.
bool nameTaken(const AddonDatabase &database, const std::string &name, const Package *except)
{
    return std::any_of(database.packages().begin(), database.packages().end(),
                       [&](const Package &package) { return &package != except && equalsNoCase(package.name, name); });
}

// The selected packages that may be changed, as pointers, so removing one
// does not shift the others.
std::vector<Package *> changeable(AddonDatabase &database, const std::vector<std::size_t> &indexes)
{
    // Indexes past the end of the list and standard packages are dropped without a word, so the
    // result can be shorter than indexes.
    std::vector<Package *> selected;
    for (const auto index : indexes) {
        if (index < database.packages().size() && !database.isStandard(index))
            selected.push_back(&database.packages()[index]);
    }
    return selected;
}

// Rebuilds the list from every package whose address is not in gone, keeping their order;
// afterwards the pointers in gone, and the index of any package after the first one removed, no
// longer point where they did.
void removePackages(AddonDatabase &database, const std::vector<Package *> &gone)
{
    auto &packages = database.packages();
    std::vector<Package> kept;
    kept.reserve(packages.size());
    for (auto &package : packages) {
        if (std::find(gone.begin(), gone.end(), &package) == gone.end())
            kept.push_back(std::move(package));
    }
    packages = std::move(kept);
}

// Deletes the marked nodes below folder, deepest first; the count of those
// that are gone (or kept as non-empty folders).
int deleteMarked(AddonDatabase &database, FileNode &folder)
{
    // Children are visited before the folder's own mark is looked at, so a folder's files are
    // deleted before the folder itself is tried.
    int count = 0;
    for (const auto &child : folder.children) {
        if (child->isFolder())
            count += deleteMarked(database, *child);
        if (!child->has(NodeFlag::DeleteMark))
            continue;
        // The mark is cleared whether or not the deletion works, so a node that could not be
        // deleted is left as it was, unmarked and uncounted.
        child->flags &= ~NodeFlag::DeleteMark;
        if (child->isFolder()) {
            auto path = nativePath(database.gameFolder(), child->relativePath());
            if (!path)
                continue;
            // Drops the trailing separator of the folder's path before the folder is removed.
            path->pop_back();
            const FsStatus result = removeFolder(*path);
            if (result == FsStatus::Ok) {
                child->status = NodeStatus::Missing;
                ++count;
            } else if (result == FsStatus::NotEmpty) {
                child->flags |= NodeFlag::KeptFolder;
                ++count;
            }
        } else {
            // Files are deleted under their disk name within the parent folder.
            const auto path = nativePath(database.gameFolder(), child->parentRelativePath().append(child->diskName()));
            if (path && deleteFile(*path) == FsStatus::Ok) {
                child->status = NodeStatus::Missing;
                ++count;
            }
        }
    }
    return count;
}

bool uninstall(AddonDatabase &database, Package &package)
{
    int marked = 0;
    for (const auto &node : package.files) {
        // Only files that this package alone holds, that are present and that are not marked yet
        // are marked; files shared with another package stay.
        if (node->packageCount == 1 && node->status != NodeStatus::Missing && !node->has(NodeFlag::DeleteMark)) {
            node->flags |= NodeFlag::DeleteMark;
            ++marked;
        }
    }
    // Every marked node must be deleted or kept for success; otherwise the package keeps its files
    // and counts, though nodes deleted so far are already Missing.
    if (deleteMarked(database, *database.root()) != marked)
        return false;
    // Each node loses this package's hold; a kept folder that nobody else holds goes to the
    // standard package.
    for (auto node = package.files.rbegin(); node != package.files.rend(); ++node) {
        --(*node)->packageCount;
        if ((*node)->has(NodeFlag::KeptFolder)) {
            (*node)->flags &= ~NodeFlag::KeptFolder;
            database.assignStandardPackage(*node);
        }
    }
    package.files.clear();
    return true;
}

} // namespace

void bindFiles(AddonDatabase &database, const std::vector<ShownFile> &files, std::size_t target)
{
    auto &packages = database.packages();
    // A target past the end of the list changes nothing.
    if (target >= packages.size())
        return;
    // A file is bound only if the package it is shown under really holds it; the target gains a
    // hold on it and it leaves the unknown package.
    for (const auto &[node, shownUnder] : files) {
        // A file is listed once in a package, however often it was chosen.
        if (shownUnder >= packages.size() || !packages[shownUnder].holds(node.get()) ||
            packages[target].holds(node.get()))
            continue;
        packages[target].add(node);
        database.leaveUnknownPackage(*node);
    }
}

void unbindFiles(AddonDatabase &database, const std::vector<ShownFile> &files)
{
    auto &packages = database.packages();
    for (const auto &[node, shownUnder] : files) {
        // Files shown under a standard package are never released; release() is false when the
        // package did not hold the file.
        if (shownUnder >= packages.size() || database.isStandard(shownUnder) ||
            !packages[shownUnder].release(node.get()))
            continue;
        // A file left with no package is taken by the standard package.
        if (node->packageCount == 0)
            database.assignStandardPackage(node);
    }
}

PackageNameCheck newPackage(AddonDatabase &database, const std::string &name, const std::string &comment,
                            const std::vector<ShownFile> &files)
{
    // An empty name is reported before a taken one.
    if (name.empty())
        return PackageNameCheck::Empty;
    if (nameTaken(database, name, nullptr))
        return PackageNameCheck::Taken;
    Package package;
    package.name = name;
    package.comment = comment;
    package.installDate = currentFileTime();
    database.packages().push_back(std::move(package));
    // The new package was appended, so its index is the last one.
    bindFiles(database, files, database.packages().size() - 1);
    return PackageNameCheck::Ok;
}

PackageNameCheck editPackage(AddonDatabase &database, std::size_t package, const std::string &name,
                             const std::string &comment)
{
    // An index past the end or a standard package is answered as Taken.
    if (package >= database.packages().size() || database.isStandard(package))
        return PackageNameCheck::Taken;
    Package &edited = database.packages()[package];
    if (nameTaken(database, name, &edited))
        return PackageNameCheck::Taken;
    edited.name = name;
    edited.comment = comment;
    return PackageNameCheck::Ok;
}

void dissolvePackages(AddonDatabase &database, const std::vector<std::size_t> &packages)
{
    const auto selected = changeable(database, packages);
    for (Package *package : selected) {
        while (!package->files.empty()) {
            // The node is taken by value before its list entry is popped.
            const NodeRef node = package->files.back();
            package->files.pop_back();
            --node->packageCount;
            // A missing file left without a package belongs to none.
            if (node->packageCount == 0 && node->status != NodeStatus::Missing)
                database.assignStandardPackage(node);
        }
    }
    // All packages are removed after the loop, while their pointers are still good.
    removePackages(database, selected);
}

std::vector<bool> uninstallPackages(AddonDatabase &database, const std::vector<std::size_t> &packages)
{
    std::vector<bool> results;
    std::vector<Package *> removed;
    for (const auto index : packages) {
        // Nothing is uninstalled while the database has no file tree.
        const bool allowed = index < database.packages().size() && !database.isStandard(index) && database.root();
        Package *package = allowed ? &database.packages()[index] : nullptr;
        // The journal records the uninstall before any file is deleted; a false from
        // beginUninstall leaves the package untouched.
        const bool done = package && database.journal().beginUninstall(package->name, package->installDate) &&
                          uninstall(database, *package);
        results.push_back(done);
        if (done)
            removed.push_back(package);
    }
    // Removal waits until every index has been used, so the indexes given keep pointing at the
    // packages they named.
    removePackages(database, removed);
    if (database.root())
        prune(*database.root());
    database.findAddonFolders();
    database.derive();
    return results;
}

} // namespace garrison
