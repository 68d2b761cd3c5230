// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/InactiveName.h"
#include "addondb/PackageOperations.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"
#include "support/CrcForge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace garrison;
using test::crcOf;
using Names = std::vector<std::string>;

namespace {

// The names of the standard packages, as packagesOf reports them.
const std::string kCore = "<Core files>", kUnknown = "<Unknown files>", kUnknownAddons = "<Unknown addons>";

class FileScannerTest : public ::testing::Test, public test::ScannerFixture {};

TEST_F(FileScannerTest, FirstScanSortsIntoStandardPackages)
{
    // With no content given, file() writes the default content whose CRC is checked below.
    file("OperationFlashpoint.exe");
    file("AddOns/6G30.pbo");
    file("AddOns/x.pbo");
    file("Res/AddOns/y.pbo");
    file("Missions/my.pbo");
    file("MyMod/AddOns/z.pbo");
    file("Flashpoint.cfg");
    file("sub/Flashpoint.cfg");
    file("tmp/a.txt");
    file("Users/me/a.txt");
    file(".hidden");
    file(".git/config");
    scan();

    // Each path, with the standard packages it should be in. An empty list means the scan kept the
    // entry out of every package.
    const struct {
        const char *path;
        Names packages;
    } cases[] = {
        {"OperationFlashpoint.exe", {kCore}},
        {"AddOns\\", {kCore}},
        {"AddOns\\6G30.pbo", {kCore}},
        {"AddOns\\x.pbo", {kUnknownAddons}},
        {"Res\\AddOns\\y.pbo", {kUnknownAddons}},
        {"Missions\\", {kCore}},
        {"Missions\\my.pbo", {kUnknown}},
        {"MyMod\\AddOns\\z.pbo", {kUnknown}},
        {"sub\\Flashpoint.cfg", {kUnknown}},
        {"Flashpoint.cfg", {}},
        {"tmp\\", {}},
        {"Users\\", {}},
        {".hidden", {}},
        {".git\\", {}},
    };
    // The path is streamed with each check, so a failure names the row.
    for (const auto &c : cases)
        EXPECT_EQ(packagesOf(c.path), c.packages) << c.path;
    // An add-on that the stock list lacks is flagged as unknown.
    EXPECT_EQ(node("AddOns\\x.pbo")->flags, NodeFlag::UnknownAddon);
    EXPECT_EQ(node("AddOns\\x.pbo")->crc, crcOf("data"));
    // Being in one standard package gives a count of one.
    EXPECT_EQ(node("AddOns\\x.pbo")->packageCount, 1);
    EXPECT_EQ(node("Flashpoint.cfg"), nullptr);
}

TEST_F(FileScannerTest, InactiveFormsAndDuplicates)
{
    // .pbx, .aab and .aax names are each expected to map back to an inactive node named with .pbo.
    file("addons/a.pbx", "A");
    file("addons/b.pbo.0a1b2c3d.aab", "B");
    file("addons/c.pbo.12345678.aax", "C");
    const auto active = file("addons/d.pbo", "D");
    // A second copy of d.pbo under its inactive name, with the same content and so the same CRC.
    const auto copy = file("addons/" + inactiveName("d.pbo", crcOf("D")), "D");
    // Giving it the active file's time makes name, size, time and CRC all match, so the scan
    // treats it as a duplicate.
    setFileModificationTime(copy, *fileModificationTime(active));
    scan();
    for (const auto *name : {"a.pbo", "b.pbo", "c.pbo"}) {
        const FileNode *n = node(std::string("addons\\") + name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_EQ(n->status, NodeStatus::Inactive) << name;
    }
    // The node is named a.pbo, but diskName keeps the file's real name.
    EXPECT_EQ(node("addons\\a.pbo")->diskName(), "a.pbx");
    EXPECT_EQ(node("addons\\d.pbo")->status, NodeStatus::Present);
    // The copy visited second maps to the same node: it goes.
    EXPECT_TRUE(pathExists(active));
    // Only the inactive copy is deleted. The active file stays.
    EXPECT_FALSE(pathExists(copy));
}

// A copy is deleted only where the active name and this scan's inactive name
// both exist: an old ".pbx" twin and a twin that differs in case stay.
TEST_F(FileScannerTest, TwinsWithoutBothNamesAreKept)
{
    // x.pbx is an old-style inactive twin. Y.PBO and y.pbo differ only in case. In neither pair do
    // both required names exist, so none of the four may be deleted.
    const std::vector<std::string> files = {file("addons/x.pbo", "same"), file("addons/x.pbx", "same"),
                                            file("addons/Y.PBO", "twin"), file("addons/y.pbo", "twin")};
    // The second pass runs against the tree the first pass built, so it checks the rescan path as
    // well.
    for (int pass = 0; pass < 2; ++pass) {
        scan();
        for (const auto &path : files)
            EXPECT_TRUE(pathExists(path)) << path << ", pass " << pass;
    }
}

TEST_F(FileScannerTest, TwoVersionsOfOneSizeAndTimeAreBothKept)
{
    // Both contents are nine bytes, and the time is copied below, so only the CRC tells the two
    // files apart.
    const auto a = file("addons/e.pbo", "version A");
    const auto b = file("addons/" + inactiveName("e.pbo", crcOf("version B")), "version B");
    setFileModificationTime(b, *fileModificationTime(a));
    for (int pass = 0; pass < 2; ++pass) {
        scan();
        EXPECT_EQ(game.read("addons/e.pbo"), "version A") << pass;
        EXPECT_TRUE(pathExists(b)) << "a different file was deleted as a duplicate, pass " << pass;
        // Collects each child's disk name and CRC, then sorts them so the comparison does not
        // depend on the order of the children.
        std::vector<std::pair<std::string, std::uint32_t>> versions;
        for (const auto &child : node("addons\\")->children)
            versions.emplace_back(child->diskName(), child->crc);
        std::sort(versions.begin(), versions.end());
        const std::vector<std::pair<std::string, std::uint32_t>> expected{
            {"e.pbo", crcOf("version A")}, {inactiveName("e.pbo", crcOf("version B")), crcOf("version B")}};
        EXPECT_EQ(versions, expected) << pass;
    }
}

TEST_F(FileScannerTest, LinkedFoldersAreWalkedOnceAndNeverInCircles)
{
    file("AddOns/real.pbo", "R");
    // The link leads back to the game folder. Following it would start the walk again from the
    // top.
    ASSERT_EQ(symlink("..", (game / "AddOns/loop").c_str()), 0);  // back to the game folder
    // A second route to the same AddOns folder, whose files must be listed only once.
    ASSERT_EQ(symlink("../AddOns", (game / "Alias").c_str()), 0); // a second way into it
    // A mod folder kept elsewhere, with a loop of its own and a duplicate the scan would delete.
    test::TempFolder elsewhere;
    const auto active = elsewhere.write("@mod/AddOns/m.pbo", "M");
    const auto copy = elsewhere.write("@mod/AddOns/" + inactiveName("m.pbo", crcOf("M")), "M");
    setFileModificationTime(copy, *fileModificationTime(active));
    ASSERT_EQ(symlink("..", (elsewhere / "@mod/AddOns/up").c_str()), 0);
    // Two links to the same outside folder: only the first one walked, @mod, shows up in the tree.
    ASSERT_EQ(symlink((elsewhere / "@mod").c_str(), (game / "@mod").c_str()), 0);
    ASSERT_EQ(symlink((elsewhere / "@mod").c_str(), (game / "@mod-copy").c_str()), 0);
    scan();

    Names files;
    for (const FileNode *each : flatten(*database.root())) {
        if (!each->isFolder())
            files.push_back(each->relativePath());
    }
    // Each file appears once, under its first path: nothing under loop, Alias or @mod-copy.
    EXPECT_EQ(files, (Names{"@mod\\AddOns\\m.pbo", "AddOns\\real.pbo"}));
    // The duplicate lies outside the game folder, so it is kept even though it would be deleted
    // inside.
    EXPECT_TRUE(pathExists(copy)) << "a file outside the game folder was deleted";
}

// A link to "/" or to a folder above the game, a pipe and a device named like
// add-ons: the scan neither walks the machine nor waits for ever.
TEST_F(FileScannerTest, LinksUpwardsPipesAndDevicesAreLeftAlone)
{
    file("AddOns/real.pbo", "R");
    ASSERT_EQ(symlink("/", (game / "root").c_str()), 0);
    // game.path() ends in a separator, so appending ".." names the folder above the game.
    ASSERT_EQ(symlink((game.path() + "..").c_str(), (game / "parent").c_str()), 0);
    ASSERT_EQ(symlink("/proc/self", (game / "proc").c_str()), 0);
    // A FIFO named like an add-on. Opening it for reading could block.
    ASSERT_EQ(mkfifo((game / "AddOns/pipe.pbo").c_str(), 0600), 0);
    // A device that never ends when read.
    ASSERT_EQ(symlink("/dev/zero", (game / "AddOns/zero.pbo").c_str()), 0);
    scan();
    Names files;
    for (const FileNode *each : flatten(*database.root()))
        files.push_back(each->relativePath());
    // Only the real folder and its file. The links, the pipe and the device leave no node.
    EXPECT_EQ(files, (Names{"AddOns\\", "AddOns\\real.pbo"}));
}

TEST_F(FileScannerTest, RescanRecognisesFilesByNameSizeAndTime)
{
    const auto same = file("addons/same.pbo", "1111");
    const auto touched = file("addons/touched.pbo", "2222");
    const auto grown = file("addons/grown.pbo", "3333");
    scan();
    FileNode *sameNode = node("addons\\same.pbo");
    FileNode *touchedNode = node("addons\\touched.pbo");

    // Same size and time: the contents are not read, so a change that keeps
    // both goes unnoticed (the CRC stays).
    const FileTime sameTime = *fileModificationTime(same);
    // The new content has the same length, and the old time is restored next, so name, size and
    // time all still match.
    file("addons/same.pbo", "9999");
    setFileModificationTime(same, sameTime);
    // Only the time moves forward. The size and name stay the same.
    setFileModificationTime(touched, *fileModificationTime(touched) + 10'000'000);
    // Six bytes instead of four: a new size.
    file("addons/grown.pbo", "333333");
    scan();

    // The same node object is reused, and its CRC is not recomputed.
    EXPECT_EQ(node("addons\\same.pbo"), sameNode);
    EXPECT_EQ(sameNode->crc, crcOf("1111"));
    EXPECT_EQ(node("addons\\touched.pbo"), touchedNode);
    // The touched file keeps its node, which takes the new time.
    EXPECT_EQ(touchedNode->time, *fileModificationTime(touched));
    // A new size is a new node; the old one is gone from its standard package.
    std::vector<FileNode *> grownNodes;
    // Both the old node and the new node are named grown.pbo.
    for (const auto &child : node("addons\\")->children) {
        if (child->name() == "grown.pbo")
            grownNodes.push_back(child.get());
    }
    ASSERT_EQ(grownNodes.size(), 2u);
    // The first node is the one from the first scan. It is now missing and counted in no package.
    EXPECT_EQ(grownNodes[0]->status, NodeStatus::Missing);
    EXPECT_EQ(grownNodes[0]->packageCount, 0);
    EXPECT_EQ(grownNodes[1]->size, 6u);
    EXPECT_EQ(grownNodes[1]->packageCount, 1);
}

TEST_F(FileScannerTest, MovedAddonStaysInItsPackage)
{
    file("addons/x.pbo", "XX");
    scan();
    // The first scan put x.pbo into the unknown add-ons package.
    const NodeRef x = database.packages()[kUnknownAddonsPackage].files.at(0);
    ASSERT_EQ(x->name(), "x.pbo");
    // Moving x.pbo into a package of the user's clears the flag that marked it unknown.
    ASSERT_EQ(newPackage(database, "My addon", "", {{x, kUnknownAddonsPackage}}), PackageNameCheck::Ok);
    EXPECT_EQ(x->flags, 0);

    // The same content at a new path, with the old file deleted: the scan treats this as a move.
    file("MyMod/AddOns/x.pbo", "XX");
    ASSERT_EQ(deleteFile(game / "addons/x.pbo"), FsStatus::Ok);
    scan();
    const Package &mine = database.packages().back();
    ASSERT_EQ(mine.files.size(), 1u);
    // The user's package now points at the file in its new place.
    EXPECT_EQ(mine.files[0]->relativePath(), "MyMod\\AddOns\\x.pbo");
    EXPECT_EQ(mine.files[0]->flags, 0); // taken out of "<Unknown files>"
    EXPECT_EQ(packagesOf("MyMod\\AddOns\\x.pbo"), Names{"My addon"});
    // The old node stays in the tree, marked missing and held by no package.
    EXPECT_EQ(x->status, NodeStatus::Missing);
    EXPECT_EQ(x->packageCount, 0);
}

TEST_F(FileScannerTest, StoppedScanAndUnreadableFiles)
{
    file("addons/x.pbo");
    // A socket lists like a file but cannot be opened for reading.
    const std::string socketPath = game / "addons/socket.pbo";
    // Binding a Unix socket creates a directory entry at socketPath.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    scan();
    // The socket file stays on disk after close, but this scan has already run.
    close(fd);
    EXPECT_NE(node("addons\\x.pbo"), nullptr);
    // The scan skips the entry and does not abort.
    EXPECT_EQ(node("addons\\socket.pbo"), nullptr);
    EXPECT_FALSE(database.aborted());

    // With the abort requested beforehand, the scan stops at once: x.pbo is marked missing and
    // taken out of its package.
    database.requestAbort();
    scan();
    EXPECT_TRUE(database.aborted());
    EXPECT_EQ(node("addons\\x.pbo")->status, NodeStatus::Missing);
    EXPECT_TRUE(packagesOf("addons\\x.pbo").empty());
    // A complete scan clears the aborted state and puts the file back.
    scan(); // the next complete scan finds it again
    EXPECT_EQ(packagesOf("addons\\x.pbo"), Names{kUnknownAddons});
    EXPECT_FALSE(database.aborted());
}

TEST_F(FileScannerTest, DeriveModFoldersAndExecutables)
{
    // contentWithCrc writes content of the given size whose CRC is the given value.
    file("OperationFlashpoint.exe", test::contentWithCrc(3694671, 0xA0FEC027));
    file("FlashpointResistance.exe", test::contentWithCrc(3665999, 0xAC1476E0));
    file("rb.exe", "vbs");
    file("MyMod/AddOns/z.pbo");
    file("@ww2/readme.txt");
    file("addons/x.pbo");
    file("tmp/junk");
    scan();
    database.derive();
    // Executables are reported in fixed slots, with an empty string where no file was matched.
    EXPECT_EQ(database.executables(), (Names{"", "FlashpointResistance.exe", "", "", "OperationFlashpoint.exe"}));
    // rb.exe matches no slot and is kept as the single extra executable.
    EXPECT_EQ(database.extraExecutable(), "rb.exe");
    // These three checks pin the expected result of bestExecutable for the arguments 5, 3 and 0.
    EXPECT_EQ(database.bestExecutable(5), 4);
    EXPECT_EQ(database.bestExecutable(3), 1);
    EXPECT_EQ(database.bestExecutable(0), -1);
    ASSERT_EQ(database.modFolders().size(), 2u);
    // A folder counts as a mod without an AddOns folder. Its add-on folder entry is then null. tmp
    // is not counted.
    EXPECT_EQ(database.modFolders()[0]->name(), "@ww2\\");
    EXPECT_EQ(database.modAddonFolders()[0], nullptr);
    EXPECT_EQ(database.modFolders()[1]->name(), "MyMod\\");
    EXPECT_EQ(database.modAddonFolders()[1]->name(), "AddOns\\");
    // The lower-case addons folder is found as the game's add-ons folder.
    EXPECT_EQ(database.addonsFolder(), node("addons\\"));
}

TEST_F(FileScannerTest, ListingModeNamesFoldersThatAreNotStock)
{
    file("addons/x.pbo");
    file("MyMod/a");
    file("@ww2/b");
    file("tmp/c");
    file(".cache/d");
    file("readme.txt");
    // No scan runs here: listing mode only lists the game folder's folders.
    database.useListing();
    EXPECT_TRUE(database.listingMode());
    // Only the folders that are not stock, in sorted order. The stock addons folder, tmp, .cache
    // and the file readme.txt are all left out.
    EXPECT_EQ(database.extraFolders(), (Names{"@ww2", "MyMod"}));
}

} // namespace
