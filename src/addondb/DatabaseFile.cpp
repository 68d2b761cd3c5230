// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/DatabaseFile.h"

#include "addondb/FileTree.h"
#include "addondb/PayloadPacker.h"
#include "common/ByteReader.h"
#include "common/LittleEndian.h"
#include "common/TextCompare.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"

#include <libdeflate.h>

#include <memory>
#include <unordered_map>

namespace garrison::DatabaseFile {

namespace {

// Written as the first four bytes of the file. Any other value makes load give false.
constexpr std::uint32_t kVersion = 1;
// Type bytes that start each record. kEndOfList closes the current folder's list.
constexpr std::uint8_t kFolderRecord = 1;
constexpr std::uint8_t kFileRecord = 2;
constexpr std::uint8_t kEndOfList = 3;
// Deeper than any path the game can use; a deeper file is not believed.
constexpr std::size_t kMaxDepth = 512;
// zlib never expands data by more than about this factor.
constexpr std::uint64_t kMaxInflation = 1032;

// Appends records in pre-order: a type byte, the name, the disk name for files only, then status,
// package count and flags. A folder continues with its children's records and a closing
// kEndOfList. A file continues with its size, CRC and time.
class PayloadWriter {
public:
    std::vector<std::uint8_t> bytes;
    // Each node's place in pre-order, for the package lists; none when they are not written.
    std::unordered_map<const FileNode *, std::uint32_t> *sequence = nullptr;

    // Zero-terminated, so the reader finds the end of a text by the zero byte.
    void text(std::string_view value)
    {
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0);
    }
    template <typename T>
    void value(T v)
    {
        appendLittleEndian(bytes, v);
    }

    void list(const FileNode &folder)
    {
        for (const auto &child : folder.children)
            record(*child);
        bytes.push_back(kEndOfList);
    }

    void record(const FileNode &node)
    {
        // Numbers follow the order in which records are written, and a node comes before its
        // children. Example: a root holding folder A (with file b) and then file c gives A=0, b=1,
        // c=2. list() does not number the root itself, which matches the decoder's index.
        if (sequence)
            sequence->emplace(&node, static_cast<std::uint32_t>(sequence->size()));
        bytes.push_back(node.isFolder() ? kFolderRecord : kFileRecord);
        text(node.name());
        if (!node.isFolder())
            text(node.diskName());
        value(static_cast<std::uint16_t>(node.status));
        value(node.packageCount);
        value(node.flags);
        if (node.isFolder()) {
            list(node);
            return;
        }
        value(node.size);
        value(node.crc);
        value(node.time);
    }
};

} // namespace

std::vector<std::uint8_t> encodePayload(AddonDatabase &database)
{
    FileNode *root = database.root();
    if (!root)
        return {};
    prune(*root);
    root->setName(database.gameFolder());
    std::unordered_map<const FileNode *, std::uint32_t> sequence;
    PayloadWriter out;
    out.sequence = &sequence;
    out.bytes.reserve(4096);
    out.list(*root);
    // Then the package count, and for each package its name, install date, three texts, a file
    // count and the file numbers.
    out.value(static_cast<std::uint32_t>(database.packages().size()));
    for (const auto &package : database.packages()) {
        out.text(package.name);
        out.value(package.installDate);
        out.text(package.comment);
        out.text(package.text3);
        out.text(package.text4);
        std::vector<std::uint32_t> files;
        for (const auto &node : package.files) {
            // A node outside the tree has no number to be stored under.
            const auto found = sequence.find(node.get());
            if (found != sequence.end())
                files.push_back(found->second);
        }
        out.value(static_cast<std::uint32_t>(files.size()));
        for (const auto number : files)
            out.value(number);
    }
    return std::move(out.bytes);
}

// No sequence is attached, so nothing is numbered here.
std::vector<std::uint8_t> encodeRecord(const FileNode &node)
{
    PayloadWriter out;
    out.record(node);
    return std::move(out.bytes);
}

// Everything is built under a temporary root and moved into the database only once the whole
// payload has decoded. Any earlier return leaves the database as it was.
bool decodePayload(std::span<const std::uint8_t> payload, AddonDatabase &database)
{
    ByteReader in(payload);
    NodeRef root = FileNode::makeFolder(database.gameFolder());
    root->packageCount = FileNode::kRootPackageCount;
    // Nodes by their place in the payload; a node takes some 70 bytes of it.
    std::vector<FileNode *> index;
    index.reserve(payload.size() / 64);
    // Stack of the open folders. The root's closing kEndOfList empties it and ends the tree.
    std::vector<FileNode *> folders = {root.get()};
    while (!folders.empty()) {
        std::uint8_t type = 0;
        if (!in.read(type))
            return false;
        if (type == kEndOfList) {
            folders.pop_back();
            continue;
        }
        std::string_view name, diskName;
        std::uint16_t status = 0, flags = 0;
        std::int32_t count = 0;
        // The reads are not checked one by one. in.ok() is tested once they are all made.
        in.readText(name);
        if (type == kFileRecord)
            in.readText(diskName);
        in.read(status);
        in.read(count);
        in.read(flags);
        NodeRef node;
        if (type == kFileRecord) {
            std::uint32_t size = 0, crc = 0;
            std::uint64_t time = 0;
            in.read(size);
            in.read(crc);
            in.read(time);
            // The disk's letter case wins when the two differ only in case.
            const bool sameName = name == diskName || equalsNoCase(name, diskName);
            node = FileNode::makeFile(sameName ? diskName : name, size, crc, time);
            // The Folder flag is made to agree with the record type, whatever the stored flags
            // say.
            node->flags = static_cast<std::uint16_t>(flags & ~NodeFlag::Folder);
            if (diskName != node->name())
                node->setDiskName(diskName);
        } else {
            node = FileNode::makeFolder(name);
            node->flags = static_cast<std::uint16_t>(flags | NodeFlag::Folder);
        }
        if (!in.ok())
            return false;
        node->status = static_cast<NodeStatus>(status);
        node->packageCount = count;
        index.push_back(node.get());
        // The pointer goes into the index before the node is moved into its folder.
        insertChild(*folders.back(), std::move(node));
        if (type != kFileRecord) {
            // This caps the stack at kMaxDepth + 1 entries, so a payload nested too deeply gives
            // false.
            if (folders.size() > kMaxDepth)
                return false;
            folders.push_back(index.back());
        }
    }

    std::uint32_t packageCount = 0;
    // Fewer packages than the standard ones is taken as damage.
    if (!in.read(packageCount) || packageCount < kStandardPackageCount)
        return false;
    std::vector<Package> packages;
    std::vector<FileNode *> files; // one buffer for every package
    for (std::uint32_t p = 0; p < packageCount; ++p) {
        Package package;
        std::uint32_t fileCount = 0;
        in.readText(package.name);
        in.read(package.installDate);
        in.readText(package.comment);
        in.readText(package.text3);
        in.readText(package.text4);
        // Each file number takes four bytes. A count the rest of the payload cannot hold is
        // refused before looping. Example: with 100 bytes left, a count of 30 would need 120
        // bytes.
        if (!in.read(fileCount) || fileCount > in.remaining() / 4)
            return false;
        files.clear();
        for (std::uint32_t f = 0; f < fileCount; ++f) {
            std::uint32_t number = 0;
            in.read(number);
            if (number >= index.size())
                return false;
            files.push_back(index[number]);
        }
        // Counting a reference writes to the node, and most are no longer in
        // the cache by now: ask for them a little ahead.
        constexpr std::size_t kAhead = 16;
        package.files.reserve(files.size());
        // The prefetch uses a write hint, 16 nodes ahead of the one being counted.
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (f + kAhead < files.size())
                __builtin_prefetch(files[f + kAhead], 1);
            package.files.emplace_back(files[f], NodeRef::Unshared{});
        }
        if (!in.ok())
            return false;
        packages.push_back(std::move(package));
    }

    // The children are reparented, because until now they pointed at the temporary root.
    database.makeRoot().children = std::move(root->children);
    for (const auto &child : database.root()->children)
        child->parent = database.root();
    database.packages() = std::move(packages);
    // These run only once tree and packages are in place.
    database.nameStandardPackages();
    database.findAddonFolders();
    return true;
}

bool load(AddonDatabase &database, const std::string &path)
{
    const auto file = readWholeFile(path);
    // The header is 8 bytes: the version, then the payload length, both 32-bit.
    if (!file || file->size() < 8)
        return false;
    const ByteReader header(*file);
    if (header.at<std::uint32_t>(0) != kVersion)
        return false;
    const std::uint32_t length = header.at<std::uint32_t>(4);
    // A damaged length could ask for a huge buffer. Example: a packed body of 1000 bytes allows at
    // most 1000 × 1032 + 64 = 1,032,064.
    if (length > (file->size() - 8) * kMaxInflation + 64)
        return false;
    // Not cleared first: the unpacker writes every byte that is used.
    const auto payload = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    // The same zlib stream, unpacked by the faster library.
    const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> unpacker(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    std::size_t produced = 0, consumed = 0;
    // If the stream holds less than the stored length, decoding gets only the bytes produced.
    if (!unpacker || libdeflate_zlib_decompress_ex(unpacker.get(), file->data() + 8, file->size() - 8, payload.get(),
                                                   length, &consumed, &produced) != LIBDEFLATE_SUCCESS)
        return false;
    return decodePayload({payload.get(), produced}, database);
}

Failure save(AddonDatabase &database, const std::string &path, const std::string &temporary, PayloadPacker *packer)
{
    const auto payload = encodePayload(database);
    // encodePayload gives empty only when there is no root.
    if (payload.empty())
        return Failure::because(path + ": there is no scanned game folder to save");
    const auto packed = packer ? packer->pack(payload) : PayloadPacker::packAtOnce(payload);
    if (!packed)
        return Failure::because(path + ": the database cannot be compressed");
    std::vector<std::uint8_t> file;
    file.reserve(8 + packed->size());
    appendLittleEndian(file, kVersion);
    // The unpacked size, which load uses to size its buffer.
    appendLittleEndian(file, static_cast<std::uint32_t>(payload.size()));
    file.insert(file.end(), packed->begin(), packed->end());
    // A bare temporary name lives beside the database: the rename stays on its file system.
    const bool bare = temporary.find('/') == std::string::npos;
    if (Failure failed = replaceFile(path, bare ? besideFile(path, temporary) : temporary, file))
        return failed;
    // The file now says what the disk holds: nothing left to undo.
    database.journal().clear();
    return {};
}

} // namespace garrison::DatabaseFile
