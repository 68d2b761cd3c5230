// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/InstalledCopy.h"
#include "addondb/PackageOperations.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

using namespace garrison;
using Names = std::vector<std::string>;

namespace {

// Each test gets a fresh temporary game folder and a database set to it, because the fixture is
// built anew for every test.
class PackageTest : public ::testing::Test, public test::ScannerFixture {};

TEST_F(PackageTest, StateFromTheFiles)
{
    // Builds a package of 1000-byte files, one per status given, and returns the state that
    // summarize derives from them.
    const auto make = [](std::vector<NodeStatus> statuses) {
        Package package;
        for (const auto status : statuses) {
            auto node = FileNode::makeFile("f", 1000, 0, 0);
            node->status = status;
            package.add(node);
        }
        return summarize(package).state;
    };
    using S = NodeStatus;
    // No files, or only present ones, give Active; only inactive ones give Inactive; present mixed
    // with inactive gives Partial.
    EXPECT_EQ(make({}), PackageState::Active);
    EXPECT_EQ(make({S::Present, S::Present}), PackageState::Active);
    EXPECT_EQ(make({S::Inactive, S::Inactive}), PackageState::Inactive);
    EXPECT_EQ(make({S::Present, S::Inactive}), PackageState::Partial);
    // Missing files alone give NoFiles, while missing files beside others add "missing" to the
    // state the others would give: Present gives Missing, Present with Inactive gives
    // PartialMissing, Inactive gives InactiveMissing.
    EXPECT_EQ(make({S::Missing, S::Missing}), PackageState::NoFiles);
    EXPECT_EQ(make({S::Missing, S::Present}), PackageState::Missing);
    EXPECT_EQ(make({S::Missing, S::Present, S::Inactive}), PackageState::PartialMissing);
    EXPECT_EQ(make({S::Missing, S::Inactive}), PackageState::InactiveMissing);

    Package package;
    package.add(FileNode::makeFolder("a\\"));
    // One byte over 1 MiB, and its packageCount of 1 is what makes summarize count it as shared.
    auto shared = FileNode::makeFile("x", 1048577, 0, 0);
    shared->packageCount = 1;
    package.add(shared);
    const auto summary = summarize(package);
    EXPECT_EQ(summary.folders, 1);
    EXPECT_EQ(summary.files, 1);
    EXPECT_EQ(summary.shared, 1);
    // 1048577 / 1024 is about 1024.001, yet the text reads 1,025 KB, so a part kilobyte rounds up
    // and thousands get a separator.
    EXPECT_EQ(packageSizeText(summary.totalSize, language()), "1,025 KB");
    EXPECT_EQ(packageStateText(PackageState::PartialMissing, language()), "Partial & missing files");
    // The plain Active state shows no text at all.
    EXPECT_EQ(packageStateText(PackageState::Active, language()), "");
    // Only checks that some date text comes out, not its form.
    EXPECT_FALSE(packageDateText(currentFileTime()).empty());
}

TEST_F(PackageTest, NewEditBindUnbindDissolve)
{
    // After the scan, x.pbo lands in "<Unknown addons>" and 6g30.pbo in "<Core files>", as the
    // later checks show.
    file("addons/x.pbo");
    file("addons/6g30.pbo");
    file("Missions/m.pbo");
    scan();
    EXPECT_EQ(newPackage(database, "", "", {}), PackageNameCheck::Empty);
    // The name check ignores letter case: "<CORE FILES>" clashes with "<Core files>".
    EXPECT_EQ(newPackage(database, "<CORE FILES>", "", {}), PackageNameCheck::Taken);
    // makePackage hands back the index of the new package.
    const auto mine = makePackage("Mine", {"addons\\x.pbo", "addons\\6g30.pbo"});
    // Unknown files leave their standard package; core files stay in theirs.
    EXPECT_EQ(packagesOf("addons\\x.pbo"), Names{"Mine"});
    EXPECT_EQ(packagesOf("addons\\6g30.pbo"), (Names{"<Core files>", "Mine"}));
    // Taking the file into a user package leaves its flags at zero.
    EXPECT_EQ(node("addons\\x.pbo")->flags, 0);

    const auto other = makePackage("Other", {"Missions\\m.pbo"});
    // Editing also compares names case-insensitively: "mine" clashes with "Mine".
    EXPECT_EQ(editPackage(database, other, "mine", "c"), PackageNameCheck::Taken);
    EXPECT_EQ(editPackage(database, other, "", "c"), PackageNameCheck::Ok); // an empty name passes
    // The core package cannot be renamed; its name stays unchanged, as the next check confirms.
    EXPECT_EQ(editPackage(database, kCorePackage, "Core", ""), PackageNameCheck::Taken);
    EXPECT_EQ(database.packages()[kCorePackage].name, "<Core files>");

    // Unbinding the last package's hold gives the file back to a standard one;
    // standard packages cannot be unbound from.
    unbindFiles(database, {{ref("addons\\x.pbo"), mine}, {ref("addons\\6g30.pbo"), kCorePackage}});
    EXPECT_EQ(packagesOf("addons\\x.pbo"), Names{"<Unknown addons>"});
    EXPECT_EQ(packagesOf("addons\\6g30.pbo"), (Names{"<Core files>", "Mine"}));

    // Only user packages are dissolved, and their files go back to standard packages; the core
    // package in the list is left as it was.
    dissolvePackages(database, {mine, other, kCorePackage});
    // The three standard packages seen in this test remain.
    EXPECT_EQ(database.packages().size(), 3u);
    EXPECT_EQ(packagesOf("Missions\\m.pbo"), Names{"<Unknown files>"});
    // With Mine gone, only "<Core files>" holds the core file.
    EXPECT_EQ(node("addons\\6g30.pbo")->packageCount, 1);
}

TEST_F(PackageTest, UninstallDeletesOnlyWhatNoOtherPackageHolds)
{
    file("MyMod/AddOns/a.pbo");
    file("MyMod/AddOns/shared.pbo");
    file("MyMod/readme.txt");
    file("Foreign/keep.txt");
    file("Foreign/mine.txt");
    scan();
    // Foreign\keep.txt is left out, so the Foreign folder must survive the uninstall.
    const auto mine =
        makePackage("Mine", {"MyMod\\", "MyMod\\AddOns\\", "MyMod\\AddOns\\a.pbo", "MyMod\\AddOns\\shared.pbo",
                             "MyMod\\readme.txt", "Foreign\\", "Foreign\\mine.txt"});
    // A second hold on shared.pbo is what keeps it on disk.
    makePackage("Other", {"MyMod\\AddOns\\shared.pbo"});
    // One result per package asked for; true here means every delete succeeded.
    ASSERT_EQ(uninstallPackages(database, {mine}), std::vector<bool>{true});

    EXPECT_FALSE(pathExists(game / "MyMod/AddOns/a.pbo"));
    EXPECT_FALSE(pathExists(game / "MyMod/readme.txt"));
    EXPECT_FALSE(pathExists(game / "Foreign/mine.txt"));
    EXPECT_TRUE(pathExists(game / "MyMod/AddOns/shared.pbo"));
    EXPECT_TRUE(pathExists(game / "Foreign/keep.txt"));
    // packageIndex gives -1 for a name no package has.
    EXPECT_EQ(database.packageIndex("Mine"), -1);
    EXPECT_EQ(packagesOf("MyMod\\AddOns\\shared.pbo"), Names{"Other"});
    // Folders that still hold something stay, given to a standard package.
    EXPECT_EQ(packagesOf("Foreign\\"), Names{"<Unknown files>"});
    EXPECT_EQ(packagesOf("MyMod\\AddOns\\"), Names{"<Unknown files>"});
    // The tree loses the nodes of deleted files.
    EXPECT_EQ(node("MyMod\\AddOns\\a.pbo"), nullptr); // pruned
    // A standard package cannot be uninstalled and reports false.
    EXPECT_EQ(uninstallPackages(database, {kCorePackage}), std::vector<bool>{false});
}

TEST_F(PackageTest, UninstallThatCannotDeleteKeepsThePackage)
{
    file("MyMod/a.pbo");
    file("MyMod/b.pbo");
    scan();
    const auto mine = makePackage("Mine", {"MyMod\\a.pbo", "MyMod\\b.pbo"});
    // b.pbo vanished behind our back: its delete fails.
    deleteFile(game / "MyMod/b.pbo");
    // One failed delete makes the whole result false, yet the deletes that succeeded stay done and
    // the package is kept.
    EXPECT_EQ(uninstallPackages(database, {mine}), std::vector<bool>{false});
    EXPECT_FALSE(pathExists(game / "MyMod/a.pbo"));
    ASSERT_NE(database.packageIndex("Mine"), -1);
    // The cast is needed because packageIndex is signed, so that it can return -1.
    EXPECT_EQ(summarize(database.packages()[static_cast<std::size_t>(database.packageIndex("Mine"))]).state,
              PackageState::Missing);
}

TEST_F(PackageTest, FindInstalledCopy)
{
    file("Res/AddOns/x.pbo", "XX");
    file("Missions/m.pbo", "MM");
    file("@mod/AddOns/deep/y.pbo", "YY");
    file("@mod/Missions/z.pbo", "ZZ");
    scan();
    database.derive();
    // A file's size and CRC together identify its content; the path must name a scanned node, as
    // it is dereferenced unchecked.
    const auto id = [&](const std::string &path) {
        const FileNode *n = node(path);
        return std::pair{n->size, n->crc};
    };
    // Each case pairs an offered path, the installed file whose size and CRC are offered, and the
    // path the copy must be found at.
    const struct {
        const char *offered;
        const char *installed;
        const char *as;
    } cases[] = {
        {"addons\\x.pbo", "Res\\AddOns\\x.pbo", "Res\\AddOns\\x.pbo"}, // step 2
        {"@other\\addons\\y.pbo", "@mod\\AddOns\\deep\\y.pbo", "@mod\\AddOns\\deep\\y.pbo"},
        {"MyMod\\Missions\\m.pbo", "Missions\\m.pbo", "Missions\\m.pbo"},      // step 3: MyMod\ dropped
        {"Missions\\z.pbo", "@mod\\Missions\\z.pbo", "@mod\\Missions\\z.pbo"}, // below a mod folder
        {"Missions\\m.pbo", "Missions\\m.pbo", "Missions\\m.pbo"},             // step 1
    };
    // The cases cover a case-insensitive match under any AddOns folder, at any depth, and a match
    // found by dropping leading folders of the offered path.
    for (const auto &c : cases) {
        const auto [size, crc] = id(c.installed);
        const FileNode *found = findInstalledCopy(database, c.offered, size, crc);
        ASSERT_NE(found, nullptr) << c.offered;
        EXPECT_EQ(found->relativePath(), c.as) << c.offered;
    }
    const auto [size, crc] = id("Missions\\m.pbo");
    // A size one byte off finds nothing, so both size and CRC must match.
    EXPECT_EQ(findInstalledCopy(database, "Missions\\m.pbo", size + 1, crc), nullptr);
    EXPECT_EQ(findInstalledCopy(database, "addons\\m.pbo", size, crc), nullptr);
}

} // namespace
