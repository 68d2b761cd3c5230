// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/PackageArchive.h"

#include "addondb/Activation.h"
#include "addondb/FileTree.h"
#include "addondb/InactiveName.h"
#include "addondb/UnpackPipeline.h"
#include "common/TextCompare.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/NativePath.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <unordered_set>

namespace garrison {

namespace {

// Installs a zip archive as a new package in the game folder. install opens the zip, builds the
// plan, checks it against the offer and the free space, then runs installAll under an
// InstallRollback. installAll first changes only the tree: it collects writes in m_writes, folders
// to make in m_newFolders and nodes to switch on in m_toActivate. Then it writes the journal,
// makes the folders, unpacks each member into a hidden partial file renamed into place, and
// finally switches files off and on. Any failure undoes the rollback and marks the journal entry
// taken back.
constexpr std::size_t kWriteSlice = 1024 * 1024;

// Reads errno when called, so it must come right after the failing call, before anything else can
// change it.
std::string systemError()
{
    return std::error_code(errno, std::generic_category()).message();
}

// What the list offered that the zip does not hold, by name, size and
// CRC-32 (the install folder the player chose may move it): a mirror or a
// cache that serves another zip under the same name and validator.
std::string differsFromOffer(const InstallPlan &plan, const OfferedPackage &offered)
{
    // Keys are "size:crc:name" with the name case-folded; the first offered file whose key no
    // planned file has is reported, and an empty result means every offered file is in the zip.
    const auto key = [](std::string_view name, std::uint32_t size, std::uint32_t crc) {
        std::string text = std::to_string(size) + ":" + std::to_string(crc) + ":";
        for (const char c : name)
            text += static_cast<char>(foldCase(static_cast<unsigned char>(c)));
        return text;
    };
    std::unordered_set<std::string> held;
    for (const auto &planned : plan.files)
        held.insert(
            key(std::string_view(planned.target).substr(planned.target.rfind('\\') + 1), planned.size, planned.crc));
    for (const auto &file : offered.files) {
        if (file->isFolder() || held.count(key(file->name(), file->size, file->crc)))
            continue;
        const std::string path = file->parent ? file->relativePath() : std::string(file->name());
        return "the zip is not the one the server's list offers: it holds no \"" + path + "\" of " +
               std::to_string(file->size) + " bytes with CRC-32 " + file->crcText();
    }
    return {};
}

// Splits at every backslash: "AddOns\x\y.pbo" gives {"AddOns","x","y.pbo"}, and a trailing
// backslash leaves an empty last part.
std::vector<std::string> splitTarget(const std::string &target)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = target.find('\\', start);
        parts.push_back(target.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

// "a.pbo" becomes ".a.pbo.part", a hidden name beside the final one that writeJournal records and
// writeFile renames from.
std::string partialName(const std::string &diskName)
{
    return "." + diskName + ".part";
}

PackageArchive::PackageArchive(AddonDatabase &database, std::string archivePath, std::string shownName)
    : m_database(database), m_archivePath(std::move(archivePath)),
      m_shownName(shownName.empty() ? m_archivePath : std::move(shownName))
{
}

PackageArchive::~PackageArchive() = default;

bool PackageArchive::fail(std::string reason)
{
    m_failure = std::move(reason);
    return false;
}

// The sum covers every planned file, including ones later found installed, so it can overstate the
// need; when statvfs fails the install is not blocked.
bool PackageArchive::fitsOnDisk(const InstallPlan &plan)
{
    std::uint64_t written = 0;
    for (const auto &file : plan.files)
        written += file.size;
    struct statvfs space {};
    if (statvfs(m_database.gameFolder().c_str(), &space) != 0)
        return true;
    // A disk filled to the last byte breaks the saves of everything on it, ours first.
    const std::uint64_t disk = static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize;
    // The margin is 1% of the disk, at most 100 MiB: a 5 GiB disk keeps about 51 MiB free, any
    // disk from 10 GiB up keeps 100 MiB.
    const std::uint64_t margin = std::min<std::uint64_t>(disk / 100, 100ull * 1024 * 1024);
    const std::uint64_t available = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    // Tested in two steps so available - margin never wraps below zero; the MB shown is rounded
    // up.
    if (available < margin || available - margin < written)
        return fail("not enough free space in the game folder for " + std::to_string(written / 1048576 + 1) + " MB (" +
                    std::to_string(margin / 1048576) + " MB are kept free)");
    return true;
}

// Walks from the root down the given folder names, ignoring case. A folder the package holds is
// entered as is. A missing one is created and logged in the rollback; an existing one is touched
// and taken from the unknown package. New or Missing folders become Present, and their native
// path, cut of its trailing separator, is queued for createFolders, parents before children. Stock
// folders are flagged Core and join the core package instead of this one. Gives null when no
// native path can be formed.
FileNode *PackageArchive::folderFor(const std::vector<std::string> &folders, std::size_t package)
{
    auto &packages = m_database.packages();
    FileNode *current = m_database.root();
    for (const auto &name : folders) {
        const std::string folderName = name + "\\";
        NodeRef node;
        for (const auto &child : current->children) {
            if (child->isFolder() && equalsNoCase(child->name(), folderName)) {
                node = child;
                break;
            }
        }
        if (node && packages[package].holds(node.get())) {
            current = node.get();
            continue;
        }
        const bool created = !node;
        if (created) {
            node = FileNode::makeFolder(folderName);
            insertChild(*current, node);
            m_rollback->inserted(*current, node);
            if (m_database.stock().contains(node->relativePath())) {
                node->flags |= NodeFlag::Core;
                packages[kCorePackage].add(node);
            }
        } else {
            m_rollback->touch(*node);
            m_database.leaveUnknownPackage(*node);
        }
        if (created || node->status == NodeStatus::Missing) {
            node->status = NodeStatus::Present;
            // The spelling on disk, ignoring case: never "addons/" beside "AddOns/".
            const auto path = nativePath(m_database.gameFolder(), node->relativePath(), &m_names);
            if (!path)
                return nullptr;
            m_newFolders.push_back(path->substr(0, path->size() - 1));
        }
        if (!node->has(NodeFlag::Core))
            packages[package].add(node);
        current = node.get();
    }
    return current;
}

// The file is written under its inactive name and marked Inactive, so it stays off until
// activateAll runs at the very end. m_names resolves the native folder and tells whether that name
// is taken there.
bool PackageArchive::prepareWrite(const PlannedFile &file, FileNode &node)
{
    node.setDiskName(inactiveName(node.name(), node.crc));
    node.status = NodeStatus::Inactive;
    const auto folder = nativePath(m_database.gameFolder(), node.parentRelativePath(), &m_names);
    if (!folder)
        return fail("\"" + file.target + "\" cannot be written in the game folder");
    // Never over a file that is there already, whatever the case of its name.
    if (m_names.find(*folder, std::string(node.diskName())))
        return fail("\"" + *folder + std::string(node.diskName()) +
                    "\" exists already and is not in the add-on database");
    m_writes.push_back({file.member, &node, *folder});
    return true;
}

// A same-named file of equal size and CRC in the target folder is reused. If the package holds it
// already it only counts as done; otherwise it leaves the unknown package and is rewritten only
// when Missing. Failing that, with an offer given and m_installExisting off, an installed match
// recorded for the offer is reused wherever it sits. Otherwise a new node is made and written.
// Each node that is reused or newly made joins the package and the activation list.
bool PackageArchive::prepareFile(const PlannedFile &file, std::size_t package, std::atomic<std::uint64_t> &bytesDone,
                                 const OfferedPackage *offered)
{
    auto parts = splitTarget(file.target);
    const std::string fileName = parts.back();
    parts.pop_back();
    FileNode *folder = folderFor(parts, package);
    if (!folder)
        return fail("a folder for \"" + file.member->name + "\" cannot be created");

    auto &packages = m_database.packages();
    NodeRef node;
    for (const auto &child : folder->children) {
        if (!child->isFolder() && child->size == file.size && child->crc == file.crc &&
            equalsNoCase(child->name(), fileName)) {
            node = child;
            break;
        }
    }
    if (node) {
        if (packages[package].holds(node.get())) {
            bytesDone += file.size;
            return true;
        }
        m_rollback->touch(*node);
        m_database.leaveUnknownPackage(*node);
        if (node->status == NodeStatus::Missing) {
            if (!prepareWrite(file, *node))
                return false;
        } else {
            bytesDone += file.size;
        }
    } else if (offered && !m_installExisting) {
        for (FileNode *match : offered->matches) {
            if (match && !match->isFolder() && match->crc == file.crc && match->size == file.size &&
                equalsNoCase(match->name(), fileName)) {
                // The NodeRef that owns match is found among its parent's children; a match
                // without a parent leaves node null and falls through to a new file.
                node = match->parent ? *std::find_if(match->parent->children.begin(), match->parent->children.end(),
                                                     [&](const NodeRef &child) { return child.get() == match; })
                                     : nullptr;
                break;
            }
        }
        if (node) {
            m_rollback->touch(*node);
            bytesDone += file.size;
        }
    }
    if (!node) {
        node = FileNode::makeFile(fileName, file.size, file.crc, 0);
        insertChild(*folder, node);
        m_rollback->inserted(*folder, node);
        if (m_database.stock().contains(node->relativePath())) {
            node->flags |= NodeFlag::Core;
            packages[kCorePackage].add(node);
        }
        if (!prepareWrite(file, *node))
            return false;
    }
    packages[package].add(node);
    m_toActivate.push_back(node.get());
    return true;
}

// A folder that exists already is accepted but not logged, so the rollback removes only folders
// made here.
bool PackageArchive::createFolders()
{
    for (const auto &folder : m_newFolders) {
        const FsStatus made = createFolder(folder);
        if (made == FsStatus::Ok)
            m_rollback->createdFolder(folder);
        else if (made != FsStatus::AlreadyExists)
            return fail("\"" + folder + "\" cannot be created: " + systemError());
    }
    return true;
}

void PackageArchive::step(Step reached) const
{
    if (m_onStep)
        m_onStep(reached);
}

// Records the new folders and each write's partial and final path before the first byte reaches
// the disk. A crash midway thus leaves a record of what was under way. A journal that cannot be
// written stops the install before any folder or file is made.
bool PackageArchive::writeJournal(const std::string &package, FileTime installDate)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto &write : m_writes) {
        const std::string diskName(write.node->diskName());
        files.emplace_back(write.folder + partialName(diskName), write.folder + diskName);
    }
    ChangeJournal &journal = m_database.journal();
    if (!journal.beginInstall(package, installDate, m_newFolders, files))
        return fail("the journal \"" + journal.path() + "\" cannot be written: " + systemError());
    step(Step::JournalWritten);
    return true;
}

bool PackageArchive::copyPiece(const FileHandle &source, std::uint64_t start, std::uint64_t size, FileHandle &file,
                               const Write &write, std::uint64_t &written, std::atomic<std::uint64_t> &bytesDone)
{
    // Copies a stored byte range of the archive straight into the file in kWriteSlice slices; a
    // negative count is an error, a short one means the member is shorter than stated.
    for (std::uint64_t at = 0; at < size; at += kWriteSlice) {
        const std::size_t slice = static_cast<std::size_t>(std::min<std::uint64_t>(kWriteSlice, size - at));
        const std::int64_t copied = file.copyFrom(source, start + at, slice);
        if (copied < 0)
            return fail("\"" + write.folder + std::string(write.node->diskName()) +
                        "\" cannot be written: " + systemError());
        if (copied != static_cast<std::int64_t>(slice))
            return fail("\"" + write.member->name + "\" did not unpack to its size");
        written += slice;
        bytesDone += slice;
        // FilePartWritten fires only while the member is unfinished; the final slice leaves
        // FileWritten to writeFile.
        if (written < write.member->size)
            step(Step::FilePartWritten);
    }
    return true;
}

bool PackageArchive::writeFile(UnpackPipeline &pipeline, const Write &write, std::atomic<std::uint64_t> &bytesDone)
{
    const std::string diskName(write.node->diskName());
    const std::string partial = write.folder + partialName(diskName);
    const std::string path = write.folder + diskName;
    // CreateNew refuses a partial file that exists already, and the partial is logged for the
    // rollback right after it is made.
    FileHandle file(partial, FileHandle::Mode::CreateNew);
    if (!file.isOpen())
        return fail("\"" + partial + "\" cannot be created: " + systemError());
    m_rollback->createdFile(partial);
    std::uint64_t written = 0;
    while (true) {
        // Each call reads pieces up to an end mark, so the writes must stay in the order their
        // members were given to the pipeline in installAll.
        UnpackPipeline::Piece piece = pipeline.next();
        if (piece.end && !piece.ok)
            return fail(piece.failure);
        if (piece.end)
            break;
        if (piece.copySize > 0) {
            if (!copyPiece(pipeline.source(), piece.copyStart, piece.copySize, file, write, written, bytesDone))
                return false;
            continue;
        }
        // In slices: the progress bar moves through a large member too.
        for (std::size_t at = 0; at < piece.data.size(); at += kWriteSlice) {
            const std::size_t size = std::min(kWriteSlice, piece.data.size() - at);
            if (file.write(piece.data.data() + at, size) != static_cast<std::int64_t>(size))
                return fail("\"" + path + "\" cannot be written: " + systemError());
            written += size;
            bytesDone += size;
            if (written < write.member->size)
                step(Step::FilePartWritten);
        }
    }
    file.close();
    // The reader checked size and CRC of what it handed over; this checks that all of it went to the file.
    if (written != write.member->size)
        return fail("\"" + write.member->name + "\" did not unpack to its size");
    // The member's time is taken in whole seconds and set on the partial file before the rename.
    write.node->time = fileTimeFromTimespec({write.member->time, 0});
    setFileModificationTime(partial, write.node->time);
    // Only once the rename succeeds is the final path logged for the rollback.
    if (renameNoReplace(partial, path) != FsStatus::Ok)
        return fail("\"" + path + "\" cannot be created: " + systemError());
    m_rollback->createdFile(path);
    step(Step::FileWritten);
    return true;
}

bool PackageArchive::installAll(const InstallPlan &plan, ZipReader &zip, std::atomic<std::uint64_t> &bytesDone,
                                const OfferedPackage *offered)
{
    // The package is appended before any file is prepared, since prepareFile refers to it by
    // index. A taken name gets "~" appended until it is unique ignoring case: with "Foo" and
    // "foo~" installed, "Foo" becomes "Foo~~".
    Package package;
    package.installDate = currentFileTime();
    package.comment = plan.instructions.infoUrl;
    package.name = plan.packageName;
    auto &packages = m_database.packages();
    while (std::any_of(packages.begin(), packages.end(),
                       [&](const Package &other) { return equalsNoCase(other.name, package.name); }))
        package.name += "~";
    m_packageName = package.name;
    packages.push_back(std::move(package));
    const std::size_t index = packages.size() - 1;
    const FileTime installDate = packages.back().installDate;

    // The tree first, then the disk: what will be written is known before
    // the first byte is.
    for (const auto &file : plan.files) {
        if (!prepareFile(file, index, bytesDone, offered))
            return false;
    }
    if (!writeJournal(m_packageName, installDate) || !createFolders())
        return false;
    std::vector<const ZipReader::Member *> members;
    for (const auto &write : m_writes)
        members.push_back(write.member);
    {
        UnpackPipeline pipeline(zip, members);
        for (const auto &write : m_writes) {
            if (!writeFile(pipeline, write, bytesDone))
                return false;
        }
    }
    // Ignored members count as done.
    bytesDone = plan.totalBytes;

    // Renames come last, once nothing can fail any more: a failed
    // installation has then switched nothing off or on.
    Activation activation(m_database);
    std::vector<FileNode *> toDeactivate;
    // Deactivations are looked up by path among present nodes; paths not found and Core files are
    // skipped.
    for (const auto &path : plan.instructions.deactivations) {
        FileNode *node = findPresentByPath(*m_database.root(), path);
        if (node && !node->has(NodeFlag::Core))
            toDeactivate.push_back(node);
    }
    activation.deactivateAll(toDeactivate);
    activation.activateAll(m_toActivate);
    step(Step::Activated);
    return true;
}

bool PackageArchive::install(std::atomic<std::uint64_t> &bytesDone, std::atomic<std::uint64_t> &bytesTotal,
                             const OfferedPackage *offered)
{
    // Progress starts at zero on every call, and the tree must have been scanned before anything
    // is planned.
    bytesDone = 0;
    if (!m_database.root())
        return fail("the add-on database has not been scanned");
    // No allocation may end the program: a hostile archive fails like any other.
    try {
        ZipReader zip(m_archivePath);
        const InstallPlan plan = planInstall(zip, m_archivePath, m_database.offered().installRedirect, m_shownName);
        // Set before the refusal check, so the plan's name is kept even when the plan is refused.
        m_packageName = plan.packageName;
        if (plan.refused())
            return fail(plan.failure);
        if (offered) {
            if (const std::string differs = differsFromOffer(plan, *offered); !differs.empty())
                return fail(differs);
        }
        if (!fitsOnDisk(plan))
            return false;
        bytesTotal = plan.totalBytes;
        InstallRollback rollback(m_database);
        // m_rollback points at this local object only for the rest of this block and is cleared on
        // each exit below, so the prepare and write steps only work inside it.
        m_rollback = &rollback;
        bool done = false;
        try {
            done = installAll(plan, zip, bytesDone, offered);
        } catch (const std::bad_alloc &) {
            fail("there is not enough memory to install it");
        }
        // The tree and disk are undone first, then the journal learns the install was taken back;
        // on success the journal entry is closed instead.
        if (!done) {
            rollback.undo();
            m_database.journal().installTakenBack();
        } else {
            m_database.journal().endInstall();
        }
        m_rollback = nullptr;
        return done;
    } catch (const std::bad_alloc &) {
        m_rollback = nullptr;
        return fail("there is not enough memory to install it");
    }
}

} // namespace garrison
