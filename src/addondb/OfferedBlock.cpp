// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/OfferedBlock.h"

#include "addondb/FileTree.h"
#include "common/ByteReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace garrison {

namespace {

// Decodes an Auto-Addon server's offered block through a ByteReader: a header word, the ten server
// texts, a package count, then each package's fields followed by its file tree. Last, the fifth
// text is turned into deactivation entries. A package goes into the list only once read whole, and
// reading stops at the first package that fails.
constexpr std::size_t kMaxTreeDepth = 512;

// One entry list, iteratively so that a hostile block cannot exhaust the stack.
bool readTree(ByteReader &in, FileNode &root)
{
    // The stack's top is the folder new entries go into. An empty name closes it, and a name
    // ending in a backslash opens a new folder inside it. Any other name is a file followed by its
    // size and CRC. The list ends when the root's own closing name empties the stack.
    std::vector<FileNode *> folders = {&root};
    while (!folders.empty()) {
        std::string name;
        if (!in.readText(name))
            return false;
        if (name.empty()) {
            folders.pop_back();
            continue;
        }
        if (name.back() == '\\') {
            auto folder = FileNode::makeFolder(std::move(name));
            insertChild(*folders.back(), folder);
            // Checked after the folder is already linked into the tree but before it is pushed:
            // with the root counted, nesting deeper than kMaxTreeDepth fails the whole package.
            if (folders.size() > kMaxTreeDepth)
                return false;
            folders.push_back(folder.get());
            continue;
        }
        std::uint32_t size = 0, crc = 0;
        if (!in.read(size) || !in.read(crc))
            return false;
        insertChild(*folders.back(), FileNode::makeFile(std::move(name), size, crc, 0));
    }
    return true;
}

bool readPackage(ByteReader &in, OfferedPackage &package)
{
    // Fields are read without checks in between; in.ok() afterwards stands for all of them.
    in.readText(package.url);
    in.read(package.zipSize);
    in.readText(package.name);
    in.readText(package.comment);
    in.readText(package.text3);
    in.readText(package.text4);
    in.read(package.priority);
    if (!in.ok())
        return false;
    package.installDate = currentFileTime();
    package.tree = FileNode::makeFolder({});
    if (!readTree(in, *package.tree))
        return false;
    // files gets every node of the tree, folders included, which summarize counts separately.
    for (FileNode *node : flatten(*package.tree)) {
        // The flat list shares the tree's nodes.
        package.files.push_back(NodeRef(node));
    }
    return true;
}

// Leading decimal digits, as "%u" reads them.
std::uint32_t leadingDecimal(std::string_view text)
{
    // Stops at the first non-digit: "123abc" gives 123, while "" and "x1" give 0.
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// Leading hexadecimal digits, as "%x" reads them (an optional 0x included).
std::uint32_t leadingHex(std::string_view text)
{
    // The size test leaves a bare "0x" alone, which reads as 0 either way: "0x1F" gives 31, "ff"
    // gives 255.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                            ? c - '0'
                                                            : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return value;
}

} // namespace

std::vector<DeactivationEntry> parseDeactivationText(std::string_view text)
{
    std::vector<DeactivationEntry> entries;
    while (true) {
        // Each entry needs three colons: "a/b.pbo:10:ff:" yields name "a\b.pbo", size 10 and CRC
        // 0xff, and any tail with fewer colons is ignored.
        const auto first = text.find(':');
        const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
        const auto third = second == std::string_view::npos ? second : text.find(':', second + 1);
        if (third == std::string_view::npos)
            break;
        DeactivationEntry entry;
        entry.name = std::string(text.substr(0, first));
        std::replace(entry.name.begin(), entry.name.end(), '/', '\\');
        entry.size = leadingDecimal(text.substr(first + 1, second - first - 1));
        entry.crc = leadingHex(text.substr(second + 1, third - second - 1));
        entries.push_back(std::move(entry));
        text.remove_prefix(third + 1);
    }
    return entries;
}

bool parseOfferedBlock(std::span<const std::uint8_t> block, OfferedList &list)
{
    list.packages.clear();
    list.serverTexts = {};
    ByteReader in(block);
    std::uint32_t header = 0, count = 0;
    in.read(header);
    for (auto &text : list.serverTexts)
        in.readText(text);
    in.read(count);
    bool whole = in.ok();
    // count comes from the block, so the loop also ends on the first failed package; the
    // deactivation text is parsed even from a cut block.
    for (std::uint32_t i = 0; whole && i < count; ++i) {
        OfferedPackage package;
        whole = readPackage(in, package);
        if (whole)
            list.packages.push_back(std::move(package));
    }
    list.deactivations = parseDeactivationText(list.serverTexts[4]);
    return whole;
}

} // namespace garrison
