// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ManagerModel.h"

#include "aaserver/OfferedBlockWriter.h"
#include "addondb/DatabaseFile.h"
#include "addondb/OfferedBlock.h"
#include "addondb/ScannerFixture.h"
#include "autoaddon/OfferedModel.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>

using namespace garrison;

namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::size_t>;

// Offered entries built with this CRC match the files that file() wrote with the same content.
// Entries given a literal CRC such as 1 or 7 match nothing on disk.
std::uint32_t crcOf(const std::string &content)
{
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(content.data()), static_cast<uInt>(content.size())));
}

// The database, file(), scan(), makePackage(), node(), packagesOf(), language() and game used
// below all come from ScannerFixture.
class ManagerModelTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // Base classes are built before members, so the fixture's database already exists when the
    // model is bound to it.
    ManagerModelTest() : model(database, language()) {}

    // The texts of one column, row by row.
    Names column(std::size_t index) const
    {
        // Reads the model's current rows, so it reflects whichever view or sort was last applied.
        Names texts;
        for (const auto &row : model.rows())
            texts.push_back(row.columns[index]);
        return texts;
    }
    Names buttons() const
    {
        Names captions;
        // Every one of the kButtons slots is read. Slots a view does not use come back as empty
        // captions, as the expectations show.
        for (std::size_t i = 0; i < ManagerModel::kButtons; ++i)
            captions.push_back(model.buttonCaption(i));
        return captions;
    }
    std::size_t rowOf(const std::string &name) const
    {
        for (std::size_t i = 0; i < model.rows().size(); ++i) {
            // Rows are found by their first column, so a name must be unique within the current
            // view.
            if (model.rows()[i].columns[0] == name)
                return i;
        }
        // ADD_FAILURE is non-fatal, so the test goes on, using row 0.
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    void offer(const std::vector<OfferedEntry> &packages)
    {
        // The four server texts are filler; only the packages matter to these tests.
        OfferedContent content;
        content.serverTexts = {"Club", "Coop", "admin@example.org", ""};
        content.packages = packages;
        // The entries are written to a block and parsed back, so they pass through the same format
        // a real list would.
        const auto block = writeOfferedBlock(content);
        ASSERT_TRUE(parseOfferedBlock(block, database.offered()));
        // Evaluation sets each offered package's install status and its flag, just as when a list
        // arrives.
        evaluateArrivedList(database.offered(), database);
    }

    ManagerModel model;
};

TEST_F(ManagerModelTest, TheServerViewShowsEachInstallStatusAndFlashesWhileSomethingIsFlagged)
{
    file("AddOns/have.pbo", "have");
    // The file sits under Res/ while the entry names addons\moved.pbo, which the test expects to
    // read as "Installed path differ".
    file("Res/AddOns/moved.pbo", "moved");
    file("AddOns/part1.pbo", "part1");
    scan();
    database.derive();
    // The fifth field is 7, 7, 4 and 2, and the second expectation below reads these as Required,
    // Required, Recommended and Optional. New's size, 2048 * 1024 = 2097152 bytes, is what later
    // shows as "2.00 MB".
    offer({{"http://x/have.zip", 100, "Have", "", 7, {{"addons\\have.pbo", 4, crcOf("have")}}},
           {"http://x/moved.zip", 100, "Moved", "", 7, {{"addons\\moved.pbo", 5, crcOf("moved")}}},
           {"http://x/part.zip",
            100,
            "Part",
            "",
            4,
            {{"addons\\part1.pbo", 5, crcOf("part1")}, {"addons\\part2.pbo", 5, 1}}},
           {"http://x/new.zip", 2048 * 1024, "New", "", 2, {{"addons\\new.pbo", 3, 7}}}});
    model.show(ManagerTab::Server);
    EXPECT_EQ(column(0), (Names{"Have", "Moved", "Part", "New"}));
    EXPECT_EQ(column(1), (Names{"Required", "Required", "Recommended", "Optional"}));
    EXPECT_EQ(column(2), (Names{"Files installed", "Installed path differ", "Missing files", "No file installed"}));
    EXPECT_EQ(buttons(), (Names{"Flag", "De-flag", "Show files", "", "", ""}));

    // Recommended and missing: flagged when the list arrived.
    ASSERT_TRUE(model.anythingFlagged());
    EXPECT_EQ(model.downloadCaption(0), "Addon packages");
    EXPECT_EQ(model.downloadCaption(1), "Download && Install");
    // Clearing every row shows that the caption and anythingFlagged() depend on the flags alone.
    model.deflag({0, 1, 2, 3});
    EXPECT_FALSE(model.anythingFlagged());
    EXPECT_EQ(model.downloadCaption(0), "Download && Install");
    model.toggleFlags({3});
    EXPECT_TRUE(database.offered().packages[3].flagged);
    // Only New is flagged, so the planned total is its 2097152 bytes, that is 2.00 MB.
    EXPECT_EQ(model.plannedDownloadText(), "2.00 MB to download");
    // With rows 3 and 0 selected, the URL returned is the first selected row's.
    EXPECT_EQ(model.manualDownloadUrl({3, 0}), "http://x/new.zip");

    // Show files: the offered package's own list, read-only: no bind or unbind.
    model.showFiles({2});
    // Show files moves to the Advanced view, and packageChoice -1 means no installed package is
    // chosen.
    EXPECT_EQ(model.view(), ManagerTab::Advanced);
    EXPECT_TRUE(model.readOnlyFiles());
    EXPECT_EQ(model.packageChoice(), -1);
    EXPECT_EQ(column(0), (Names{"addons\\", "part1.pbo", "part2.pbo"}));
    EXPECT_EQ(column(5), (Names{"Part", "Part", "Part"}));
    EXPECT_EQ(buttons(), (Names{"Activate", "Deactivate", "Select child", "Open folder", "", ""}));
    // Choosing a real package ends the read-only listing and adds the binding buttons.
    model.choosePackage(0);
    EXPECT_FALSE(model.readOnlyFiles());
    EXPECT_EQ(buttons(), (Names{"Activate", "Deactivate", "Select child", "Open folder", "Bind to", "Unbind"}));
}

TEST_F(ManagerModelTest, PackagesViewRowsAndTheQuestionBeforeHarmfulDeactivations)
{
    // The test expects this name to land in the core package, which the deactivation below relies
    // on.
    file("AddOns/6g30.pbo", "core");
    file("AddOns/mine.pbo", "mine");
    file("Missions/m.pbo", "m");
    scan();
    makePackage("Mine", {"AddOns\\mine.pbo"});
    model.show(ManagerTab::Packages);
    EXPECT_EQ(column(0), (Names{"<Core files>", "<Unknown files>", "<Unknown addons>", "Mine"}));
    EXPECT_EQ(column(3)[3], "1/0");
    EXPECT_EQ(buttons(), (Names{"Activate", "Deactivate", "Edit", "Show files", "Dissolve", "Uninstall"}));

    // The core package asks; the others go at once.
    const auto ask = model.deactivatePackages({rowOf("<Core files>"), rowOf("Mine"), rowOf("<Unknown addons>")});
    EXPECT_EQ(ask, (Rows{kCorePackage}));
    EXPECT_EQ(node("AddOns\\mine.pbo")->status, NodeStatus::Inactive);
    EXPECT_EQ(node("AddOns\\6g30.pbo")->status, NodeStatus::Present);
    EXPECT_EQ(column(1)[rowOf("Mine")], "Inactive");
    // After confirmation, the caller deactivates the returned package by its index.
    model.deactivatePackage(kCorePackage);
    EXPECT_EQ(node("AddOns\\6g30.pbo")->status, NodeStatus::Inactive);
    model.activatePackages({rowOf("<Core files>"), rowOf("Mine")});
    EXPECT_EQ(node("AddOns\\6g30.pbo")->status, NodeStatus::Present);
    EXPECT_EQ(node("AddOns\\mine.pbo")->status, NodeStatus::Present);

    EXPECT_EQ(model.editPackage(3, "", "c"), PackageNameCheck::Empty);
    // Names are compared without regard to case, so this clashes with "<Core files>".
    EXPECT_EQ(model.editPackage(3, "<core FILES>", "c"), PackageNameCheck::Taken);
    EXPECT_EQ(model.editPackage(3, "Tanks", "the comment"), PackageNameCheck::Ok);
    EXPECT_EQ(model.packageName(3), "Tanks");
    EXPECT_EQ(model.packageComment(3), "the comment");

    // Showing files for package 3 selects chooser entry 4. Entry 0 is "<All Packages>", so the
    // chooser index is the package index plus one.
    model.showFiles({rowOf("Tanks")});
    EXPECT_EQ(model.packageChoice(), 4);
    EXPECT_EQ(column(0), Names{"mine.pbo"});
    EXPECT_EQ(model.packageChoices().front(), "<All Packages>");
}

// By install date, newest first, whichever of the two was made first.
TEST_F(ManagerModelTest, TheNewestPackageSortsFirstByDate)
{
    file("AddOns/a.pbo");
    scan();
    makePackage("Old", {});
    makePackage("New", {});
    model.show(ManagerTab::Packages);
    // Both later than the standard packages' date, the time of the scan.
    const FileTime later = currentFileTime() + 10000000;
    // Both orders are tried, so a pass can't come from creation order alone.
    for (const auto &[oldDate, newDate] : {std::pair{later, later + 1}, std::pair{later + 1, later}}) {
        database.packages()[3].installDate = oldDate;
        database.packages()[4].installDate = newDate;
        // Column 4 is the install date, newest first.
        model.sort(4);
        const Names names = column(0);
        const Names newestFirst = oldDate > newDate ? Names{"Old", "New"} : Names{"New", "Old"};
        EXPECT_EQ(Names(names.begin(), names.begin() + 2), newestFirst) << oldDate;
    }
}

TEST_F(ManagerModelTest, TheBindMenuListsTwoHundredPackagesAndNotTheStandardOnes)
{
    file("AddOns/a.pbo");
    scan();
    // 202 user packages plus the three standard ones gives the 205 checked below.
    for (int i = 0; i < 202; ++i)
        makePackage("P" + std::to_string(i), {});
    ASSERT_EQ(database.packages().size(), 205u);
    const auto choices = model.bindChoices();
    // The menu is capped at 200 entries: 3 standard plus 197 user packages, so the last one is
    // P196.
    ASSERT_EQ(choices.size(), 200u);
    EXPECT_EQ(choices[0], (std::pair<std::string, bool>{"<Core files>", false}));
    // The standard entries carry false, which marks them as not choices.
    EXPECT_FALSE(choices[2].second);
    EXPECT_EQ(choices[3], (std::pair<std::string, bool>{"P0", true}));
    EXPECT_EQ(choices[199].first, "P196");

    model.choosePackage(0);
    // Choice 3 is the first user package, P0. Choosing package 0 first lists all files, so a.pbo
    // has a row.
    model.bindTo({rowOf("a.pbo")}, 3);
    EXPECT_EQ(packagesOf("AddOns\\a.pbo"), Names{"P0"});
    // Bound again to the package it is in, and chosen twice: still listed once.
    model.choosePackage(4);
    // A duplicate row and a bind to the package the file already has must leave a single binding.
    model.bindTo({0, 0}, 3);
    EXPECT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(node("AddOns\\a.pbo")->packageCount, 1);
    // Choice 0 is marked false, so binding to it changes nothing.
    model.bindTo({rowOf("a.pbo")}, kCorePackage); // not a choice
    EXPECT_EQ(packagesOf("AddOns\\a.pbo"), Names{"P0"});
    model.unbind({rowOf("a.pbo")});
    // An addon with no package falls back to "<Unknown addons>".
    EXPECT_EQ(packagesOf("AddOns\\a.pbo"), Names{"<Unknown addons>"});
}

TEST_F(ManagerModelTest, AdvancedViewSortsSelectsChildrenAndOpensFolders)
{
    file("AddOns/b.pbo", "bb");
    file("AddOns/A.pbo", "a");
    file("AddOns/sub/c.pbo", "cccc");
    file("dta/x.txt", "xxx");
    scan();
    // Folders are bound as well, which gives the Advanced view a tree to sort.
    makePackage("Mine",
                {"AddOns\\", "AddOns\\sub\\", "AddOns\\b.pbo", "AddOns\\A.pbo", "AddOns\\sub\\c.pbo", "dta\\x.txt"});
    model.choosePackage(4);
    model.sort(0);
    // Name order keeps the tree: folders before their files, and "A.pbo" before "b.pbo" regardless
    // of case.
    EXPECT_EQ(column(0), (Names{"AddOns\\", "sub\\", "A.pbo", "b.pbo", "c.pbo", "x.txt"}));
    model.sort(3);
    EXPECT_EQ(column(0)[0], "c.pbo") << "size, largest first";
    model.sort(2);
    EXPECT_EQ(column(2).front(), "") << "path, the game folder first";
    EXPECT_EQ(column(2).back(), "dta\\");

    model.sort(0);
    EXPECT_EQ(model.childRows({0}), (Rows{1, 2, 3, 4}));
    EXPECT_EQ(model.childRows({1}), (Rows{4}));
    EXPECT_TRUE(model.childRows({2}).empty()) << "a file has no children";
    // A folder opens itself, while a file opens the folder that holds it.
    EXPECT_EQ(model.folderToOpen({1}), game / "AddOns/sub/");
    EXPECT_EQ(model.folderToOpen({5}), game / "dta/");

    // After the name sort, rows 2 and 3 are A.pbo and b.pbo.
    model.deactivateFiles({2, 3});
    EXPECT_EQ(column(0), (Names{"AddOns\\", "sub\\", "A.pbo", "b.pbo", "c.pbo", "x.txt"})) << "still sorted";
    EXPECT_EQ(node("AddOns\\A.pbo")->status, NodeStatus::Inactive);
    EXPECT_EQ(column(1)[rowOf("A.pbo")], "Inactive");
    model.activateFiles({rowOf("A.pbo")});
    EXPECT_EQ(node("AddOns\\A.pbo")->status, NodeStatus::Present);
}

// Uninstalling from the packages view: the file leaves the disk, the server
// view says so at once, every status after an earlier missing package too,
// and the database file on disk says so before anything else happens.
TEST_F(ManagerModelTest, EachChangeLeavesEveryViewTrueAndIsSavedAtOnce)
{
    file("AddOns/have.pbo", "have");
    file("AddOns/keep.pbo", "keep");
    scan();
    makePackage("Have", {"AddOns\\have.pbo"});
    makePackage("Keep", {"AddOns\\keep.pbo"});
    offer({{"http://x/gone.zip", 100, "Gone", "", 7, {{"addons\\gone.pbo", 4, 1}}},
           {"http://x/have.zip", 100, "Have", "", 7, {{"addons\\have.pbo", 4, crcOf("have")}}}});
    // Giving a save path makes each change write the database to this file.
    const std::string saved = game / "garrison.dat";
    ManagerModel manager(database, language(), saved);
    manager.show(ManagerTab::Server);
    ASSERT_EQ(manager.rows()[1].columns[2], "Files installed");

    manager.show(ManagerTab::Packages);
    // Keys survive the row rebuild that follows a change, unlike row numbers.
    const auto keepKey = manager.keysOf({4});
    ASSERT_EQ(database.packages()[4].name, "Keep");
    EXPECT_EQ(manager.uninstall({3}), std::vector<bool>{true});
    EXPECT_FALSE(std::filesystem::exists(game / "AddOns/have.pbo"));
    // Have was row 3, so once it is uninstalled Keep moves up from row 4 to row 3.
    EXPECT_EQ(manager.rowsOf(keepKey), Rows{3}) << "the selection follows its package";
    EXPECT_EQ(manager.takeSaveProblem(), "");

    manager.show(ManagerTab::Server);
    EXPECT_EQ(manager.rows()[1].columns[2], "No file installed");
    EXPECT_EQ(manager.rows()[1].icon, 5);
    // Marking a missing package Installed checks that downloadsWanted re-evaluates every entry,
    // not just those before Gone.
    database.offered().packages[1].status = InstallStatus::Installed; // as a stale list would have it
    EXPECT_TRUE(downloadsWanted(database.offered(), database));
    EXPECT_EQ(database.offered().packages[1].status, InstallStatus::NotInstalled)
        << "every package is looked at, not only up to the first missing one";

    // Loading into a separate database proves the uninstall was written to disk.
    AddonDatabase reread(language());
    reread.setGameFolder(game.path());
    ASSERT_TRUE(DatabaseFile::load(reread, saved));
    Names packages;
    for (const auto &package : reread.packages())
        packages.push_back(package.name);
    EXPECT_EQ(packages, (Names{"<Core files>", "<Unknown files>", "<Unknown addons>", "Keep"}));
}

TEST_F(ManagerModelTest, ASaveThatFailsIsToldOnceAndTheChangeStillShows)
{
    file("AddOns/mine.pbo", "mine");
    scan();
    makePackage("Mine", {"AddOns\\mine.pbo"});
    // The folder does not exist, so every save to this path fails.
    const std::string saved = game / "no-such-folder/garrison.dat";
    ManagerModel manager(database, language(), saved);
    manager.show(ManagerTab::Packages);
    manager.deactivatePackages({3});
    EXPECT_EQ(manager.rows()[3].columns[1], "Inactive");
    EXPECT_EQ(manager.takeSaveProblem(), "The add-on database was not saved to \"" + saved +
                                             "\" (No such file or directory). The file that was there is left as "
                                             "it was.");
    // Taking the problem clears it, so a second call returns an empty string.
    EXPECT_EQ(manager.takeSaveProblem(), "");
    manager.activatePackages({3});
    EXPECT_EQ(manager.takeSaveProblem(), "") << "told once, not after every command";
    // Flagging writes nothing to disk, so it can raise no save problem.
    manager.flag({});
    EXPECT_EQ(manager.takeSaveProblem(), "") << "flags are not saved";
}

} // namespace
