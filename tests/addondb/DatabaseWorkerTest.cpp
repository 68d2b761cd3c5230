// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/DatabaseWorker.h"
#include "addondb/PayloadPacker.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"
#include "support/Loopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace garrison;

namespace {

// Tests the background worker that loads a database file into an AddonDatabase, scans the game
// folder that the fixture builds, and derives mod folders from the result. Each test prepares
// files, creates a DatabaseWorker on a database and the path of garrison.dat, and calls start().
// It then waits for done() or calls join() straight away, and reads ready(), notes() and the
// database only after join(). The work folder keeps the database files apart from the game folder,
// so no scan ever lists them.
class DatabaseWorkerTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // Holds garrison.dat, garrison.da2 and any file set aside. gtest builds a new fixture for each
    // test, so each test starts with a new folder.
    test::TempFolder work;
};

TEST_F(DatabaseWorkerTest, LoadsTheFileThenScansAndDerives)
{
    file("OperationFlashpoint.exe", "exe");
    file("@mod/AddOns/m.pbo", "M");
    scan();
    // A package of the user's: only the database file can bring it back.
    FileNode *added = node("@mod\\AddOns\\m.pbo");
    ASSERT_NE(added, nullptr);
    Package mine;
    mine.name = "Mine";
    // Only the child whose pointer matches m.pbo is added, and it is passed as the NodeRef its
    // folder owns rather than the raw pointer.
    for (const auto &child : added->parent->children) {
        if (child.get() == added)
            mine.add(child);
    }
    database.packages().push_back(mine);
    // The test expects save to return false when the write succeeds.
    ASSERT_FALSE(DatabaseFile::save(database, work / "garrison.dat", work / "garrison.da2"));
    // This file is created after the save, so only the worker's scan can add it to the loaded
    // tree.
    file("AddOns/new.pbo", "new since the save");

    // A new database with no packages: "Mine" can only come back from the file the worker loads.
    AddonDatabase loaded(language());
    loaded.setGameFolder(game.path());
    DatabaseWorker worker(loaded, work / "garrison.dat");
    worker.start();
    // Polls until the worker reports that it has finished, then joins the thread before anything
    // is read from the database.
    ASSERT_TRUE(test::eventually([&] { return worker.done(); }));
    worker.join();
    EXPECT_TRUE(worker.ready());
    ASSERT_GE(loaded.packageIndex("Mine"), 0);
    // After loading and reconciling with the scan, the package still holds exactly its one file.
    EXPECT_EQ(loaded.packages()[static_cast<std::size_t>(loaded.packageIndex("Mine"))].files.size(), 1u);
    ASSERT_EQ(loaded.modFolders().size(), 1u);
    // The mod folder can only be there if the worker also derived after scanning.
    EXPECT_EQ(loaded.modFolders()[0]->name(), "@mod\\");
    bool found = false;
    for (const FileNode *each : flatten(*loaded.root()))
        found = found || each->relativePath() == "AddOns\\new.pbo";
    EXPECT_TRUE(found);
}

// Packing ahead changes how soon the file is written, never its bytes: not
// after a first scan, and not when the scan changes what it had fed already.
TEST_F(DatabaseWorkerTest, AScanThatPacksAheadSavesTheSameBytes)
{
    file("AddOns/a.pbo", "a");
    file("AddOns/b.pbo", "b");
    file("Campaigns/1985/mission.sqm", "class Mission {};");
    file("OperationFlashpoint.exe", "exe");
    file("@mod/AddOns/m.pbo", "M");
    file("readme.txt", "read me");
    // Scans with the packer fed during the scan, saves once with the packer and once without, and
    // returns how much was packed ahead. The save without the packer is the reference the bytes
    // must match.
    const auto scanAndSave = [&](AddonDatabase &scanned) {
        PayloadPacker packer;
        DatabaseWorker worker(scanned, work / "garrison.dat");
        worker.packAhead(packer);
        worker.start();
        EXPECT_TRUE(test::eventually([&] { return worker.done(); }));
        worker.join();
        EXPECT_FALSE(DatabaseFile::save(scanned, work / "garrison.dat", work / "garrison.da2", &packer));
        EXPECT_FALSE(DatabaseFile::save(scanned, work / "at-once.dat", work / "garrison.da2"));
        EXPECT_EQ(readWholeFile(work / "garrison.dat"), readWholeFile(work / "at-once.dat"));
        return packer.packedAhead();
    };
    // On a first scan some work is done ahead, so the count is above zero.
    EXPECT_GT(scanAndSave(database), 0u);
    // "@mod\" was fed first; its file is gone now, and only the reconciliation says so.
    std::filesystem::remove(game / "@mod/AddOns/m.pbo");
    AddonDatabase rescanned(language());
    rescanned.setGameFolder(game.path());
    // The rescan must pack nothing ahead, yet its save must still match the reference byte for
    // byte.
    EXPECT_EQ(scanAndSave(rescanned), 0u);
    // node() looks in the fixture's database from the first scan, which never saw the removal.
    EXPECT_EQ(node("@mod\\AddOns\\m.pbo")->status, NodeStatus::Present);
    for (const FileNode *each : flatten(*rescanned.root()))
        EXPECT_NE(each->relativePath(), "@mod\\AddOns\\m.pbo");
}

// The scan would save over a damaged database: it is kept aside and the player told.
TEST_F(DatabaseWorkerTest, ADamagedDatabaseIsKeptAside)
{
    file("AddOns/a.pbo", "a");
    // Bytes that the loader cannot read as a database.
    const std::string damaged = "\x01\0\0\0garbage that was the player's packages";
    work.write("garrison.dat", damaged);
    DatabaseWorker worker(database, work / "garrison.dat");
    worker.start();
    // join() blocks until the worker ends, so there is no polling here.
    worker.join();
    ASSERT_EQ(worker.notes().size(), 1u);
    const std::string &note = worker.notes()[0];
    EXPECT_TRUE(note.starts_with("garrison.dat could not be read; it is kept as garrison.dat.unreadable-")) << note;
    // Takes the file name that the note gives for the set-aside copy, so its contents can be
    // compared.
    const std::string aside = note.substr(note.find("garrison.dat.unreadable-"), 39);
    EXPECT_EQ(work.read(aside), damaged);
    // The damaged file was moved aside, and the worker itself writes no new database.
    EXPECT_FALSE(pathExists(work / "garrison.dat")) << "nothing saved yet";
    // The damaged file does not stop the worker from building the tree from the disk.
    EXPECT_NE(node("AddOns\\a.pbo"), nullptr) << "scanned anew";
}

TEST_F(DatabaseWorkerTest, AnAbortInTheMiddleOfTheScanStopsItThere)
{
    file("AddOns/a.pbo", "before");
    file("AddOns/m/in.pbo", "inside");
    file("AddOns/z.pbo", "after");
    // The scan waits where it is about to enter AddOns/m, until we have asked it to stop.
    std::promise<void> reached, asked;
    auto released = asked.get_future();
    // The callback runs on the worker's thread, so waiting on released holds the scan in place.
    database.observeProgress([&](const std::string &text) {
        if (text.ends_with("AddOns/m")) {
            reached.set_value();
            released.wait();
        }
    });
    DatabaseWorker worker(database, work / "garrison.dat");
    worker.start();
    // The 30-second bound makes a scan that never reaches the folder fail instead of hang.
    ASSERT_EQ(reached.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(worker.done());
    // The abort is requested before the scan is released, so the scan sees it as soon as it
    // resumes.
    database.requestAbort();
    asked.set_value();
    worker.join();
    EXPECT_FALSE(worker.ready());
    EXPECT_TRUE(database.aborted());
    std::vector<std::string> seen;
    for (const FileNode *each : flatten(*database.root())) {
        if (!each->isFolder())
            seen.push_back(each->relativePath());
    }
    // a.pbo was scanned before the pause. Neither in.pbo, inside the folder it was about to enter,
    // nor z.pbo, which comes after that folder, made it into the tree.
    EXPECT_EQ(seen, (std::vector<std::string>{"AddOns\\a.pbo"}));
}

} // namespace
