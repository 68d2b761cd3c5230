// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/Activation.h"
#include "addondb/DatabaseFile.h"
#include "addondb/InactiveName.h"
#include "addondb/JournalRecovery.h"
#include "addondb/PackageArchive.h"
#include "platform/FileSystem.h"
#include "support/CrcForge.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace garrison;
using test::crcOf;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

using Step = PackageArchive::Step;

// An installation's journal and the start after a crash: the game folder as
// before, the journal gone, the package installable again.
class InstallJournalTest : public ::testing::Test, public test::ScannerFixture {
protected:
    InstallJournalTest()
    {
        file("OperationFlashpoint.exe", "exe");
        file("AddOns/old.pbo", "an old add-on");
        scan();
        // Large enough to be written in several slices each.
        for (int i = 0; i < 3; ++i)
            members.push_back({"tank" + std::to_string(i) + ".pbo", std::string(3 * 1024 * 1024 + i, 'a' + i)});
        members.push_back({"auto-addon.txt", "AUTOADDON_START\nPACKAGE Tanks\nDEACTIVATE addons/old.pbo\n"
                                             "INSTALL *.pbo addons\\\nAUTOADDON_END\n"});
        EXPECT_TRUE(test::writeZip(archive, members));
        EXPECT_FALSE(DatabaseFile::save(database, databasePath));
        EXPECT_TRUE(openChangeJournal(database, databasePath).empty());
    }

    // Every file and folder of the game folder with its size, hidden ones too.
    std::map<std::string, std::uintmax_t> disk() const
    {
        std::map<std::string, std::uintmax_t> entries;
        for (const auto &entry : fs::recursive_directory_iterator(game.path()))
            entries[entry.path().string()] = entry.is_directory() ? 0 : entry.file_size();
        return entries;
    }

    // Installs in a child process that is killed with SIGKILL at the
    // occurrence-th time it reaches step.
    void installKilledAt(Step step, int occurrence)
    {
        const pid_t child = fork();
        if (child == 0) {
            int reached = 0;
            PackageArchive package(database, archive);
            package.onStep([&](Step now) {
                if (now == step && ++reached == occurrence)
                    raise(SIGKILL);
            });
            std::atomic<std::uint64_t> done{0}, total{0};
            package.install(done, total, nullptr);
            _exit(3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the step was never reached";
    }

    // A new start: the database file loaded, the journal dealt with, the game folder scanned.
    std::vector<std::string> restart(AddonDatabase &restarted) const
    {
        restarted.setGameFolder(game.path());
        EXPECT_TRUE(DatabaseFile::load(restarted, databasePath));
        auto notes = openChangeJournal(restarted, databasePath);
        FileScanner(restarted).scan();
        return notes;
    }

    test::TempFolder work;
    std::string databasePath = work / "garrison.dat";
    std::string journalPath = work / "garrison.journal";
    std::string archive = work / "tanks.zip";
    std::vector<test::ZipMember> members;
};

TEST_F(InstallJournalTest, AnInstallationKilledAnywhereIsUndoneAtTheNextStart)
{
    const struct {
        const char *where;
        Step step;
        int occurrence;
    } points[] = {
        {"after the journal is written", Step::JournalWritten, 1},
        {"in the middle of a file", Step::FilePartWritten, 4},
        {"between files", Step::FileWritten, 2},
        {"after the last rename, before the database is saved", Step::Activated, 1},
    };
    const auto before = disk();
    for (const auto &point : points) {
        installKilledAt(point.step, point.occurrence);
        ASSERT_TRUE(pathExists(journalPath)) << point.where;
        // No file under a name of its own is ever shorter than its member.
        for (const auto &member : members) {
            const std::string crcName = inactiveName(member.name, crcOf(member.content));
            for (const std::string &name : {member.name, crcName}) {
                if (pathExists(game / ("AddOns/" + name))) {
                    EXPECT_EQ(fs::file_size(game / ("AddOns/" + name)), member.content.size())
                        << point.where << ": " << name;
                }
            }
        }

        AddonDatabase restarted(language());
        EXPECT_EQ(restart(restarted), Names{"An installation of \"Tanks\" was interrupted and has been undone"})
            << point.where;
        EXPECT_EQ(disk(), before) << point.where;
        EXPECT_FALSE(pathExists(journalPath)) << point.where;
        EXPECT_EQ(restarted.packageIndex("Tanks"), -1) << point.where;
        AddonDatabase again(language());
        EXPECT_TRUE(restart(again).empty()) << point.where << ": said only once";
    }

    // Then it installs as if the first attempts never happened.
    AddonDatabase restarted(language());
    restart(restarted);
    PackageArchive package(restarted, archive);
    std::atomic<std::uint64_t> done{0}, total{0};
    ASSERT_TRUE(package.install(done, total, nullptr)) << package.failure();
    EXPECT_EQ(package.packageName(), "Tanks");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(game.read("AddOns/" + members[static_cast<std::size_t>(i)].name),
                  members[static_cast<std::size_t>(i)].content);
    EXPECT_EQ(game.read("AddOns/" + inactiveName("old.pbo", crcOf("an old add-on"))), "an old add-on");
    ASSERT_FALSE(DatabaseFile::save(restarted, databasePath));
    EXPECT_FALSE(pathExists(journalPath)) << "the save ends the journal";
}

TEST_F(InstallJournalTest, ActivationAndUninstallationCutShort)
{
    std::atomic<std::uint64_t> done{0}, total{0};
    ASSERT_TRUE(PackageArchive(database, archive).install(done, total, nullptr));
    ASSERT_FALSE(DatabaseFile::save(database, databasePath));
    const auto installed = disk();

    // Switched off, then the crash: one rename recorded but not yet done.
    const auto tanks = static_cast<std::size_t>(database.packageIndex("Tanks"));
    Activation(database).deactivatePackage(database.packages()[tanks]);
    ASSERT_NE(disk(), installed);
    database.journal().renames({{game / "AddOns/never.pbo", game / "AddOns/never.pbo.00000000.aab"}});
    {
        AddonDatabase restarted(language());
        EXPECT_EQ(restart(restarted), Names{"A change of active add-ons was interrupted and has been undone"});
        EXPECT_EQ(disk(), installed);
        EXPECT_FALSE(pathExists(journalPath));
    }

    // Uninstalled, then the crash after the first file was deleted.
    const Package &package = database.packages()[tanks];
    ASSERT_TRUE(database.journal().beginUninstall(package.name, package.installDate));
    ASSERT_EQ(deleteFile(game / "AddOns/tank0.pbo"), FsStatus::Ok);
    {
        AddonDatabase restarted(language());
        EXPECT_EQ(restart(restarted), Names{"An uninstallation of \"Tanks\" was interrupted and has been completed"});
        EXPECT_EQ(restarted.packageIndex("Tanks"), -1);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(pathExists(game / ("AddOns/tank" + std::to_string(i) + ".pbo"))) << i;
        EXPECT_FALSE(pathExists(journalPath));
    }
    AddonDatabase saved(language());
    saved.setGameFolder(game.path());
    ASSERT_TRUE(DatabaseFile::load(saved, databasePath));
    EXPECT_EQ(saved.packageIndex("Tanks"), -1) << "the completed uninstallation was saved";
}

// Killed after the database was saved but before the journal went: the
// saved database is the truth, and its renames stay as they are.
TEST_F(InstallJournalTest, AnActivationAlreadySavedIsKept)
{
    std::atomic<std::uint64_t> done{0}, total{0};
    ASSERT_TRUE(PackageArchive(database, archive).install(done, total, nullptr));
    ASSERT_FALSE(DatabaseFile::save(database, databasePath));
    const auto tanks = static_cast<std::size_t>(database.packageIndex("Tanks"));
    Activation(database).deactivatePackage(database.packages()[tanks]);
    const std::string journal = work.read("garrison.journal");
    ASSERT_NE(journal.find("rename\t"), std::string::npos);
    ASSERT_FALSE(DatabaseFile::save(database, databasePath));
    const auto switchedOff = disk();
    work.write("garrison.journal", journal);

    AddonDatabase restarted(language());
    EXPECT_EQ(restart(restarted), Names{});
    EXPECT_EQ(disk(), switchedOff);
    EXPECT_FALSE(pathExists(journalPath));
    for (const auto &node : restarted.packages()[static_cast<std::size_t>(restarted.packageIndex("Tanks"))].files)
        EXPECT_EQ(node->status, NodeStatus::Inactive) << node->relativePath();
}

// Killed after the database was saved but before the journal went: the
// saved database holds the package, so the next start keeps it, its files
// and the database as they are.
TEST_F(InstallJournalTest, AnInstallationAlreadySavedIsKept)
{
    PackageArchive package(database, archive);
    std::atomic<std::uint64_t> done{0}, total{0};
    ASSERT_TRUE(package.install(done, total, nullptr)) << package.failure();
    const std::string journal = work.read("garrison.journal");
    ASSERT_NE(journal.find("install"), std::string::npos);
    ASSERT_FALSE(DatabaseFile::save(database, databasePath));
    const auto installed = disk();
    const std::string saved = work.read("garrison.dat");
    work.write("garrison.journal", journal);

    AddonDatabase restarted(language());
    EXPECT_EQ(restart(restarted), Names{});
    EXPECT_EQ(disk(), installed);
    EXPECT_NE(restarted.packageIndex("Tanks"), -1);
    EXPECT_FALSE(pathExists(journalPath));
    EXPECT_EQ(work.read("garrison.dat"), saved);
}

// An installation that failed was taken back there and then: the next
// start finds nothing to undo and says nothing.
TEST_F(InstallJournalTest, AFailedInstallationLeavesNothingForTheNextStart)
{
    const std::string content(5000, 'z');
    const std::string broken = work / "broken.zip";
    ASSERT_TRUE(test::writeZip(broken, {{"good.pbo", "good"}, {"bad.pbo", content, false}}));
    std::string bytes = work.read("broken.zip");
    const auto at = bytes.find(std::string(100, 'z'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'y'; // its CRC no longer holds
    work.write("broken.zip", bytes);
    const auto before = disk();
    PackageArchive package(database, broken);
    std::atomic<std::uint64_t> done{0}, total{0};
    ASSERT_FALSE(package.install(done, total, nullptr));

    AddonDatabase restarted(language());
    EXPECT_EQ(restart(restarted), Names{});
    EXPECT_EQ(disk(), before);
    EXPECT_FALSE(pathExists(journalPath));
}

// A journal Garrison did not write (planted, or damaged) is never acted
// on: it is kept aside and nothing it names is touched, in the game folder or out of it.
TEST_F(InstallJournalTest, AJournalGarrisonNeverWroteIsKeptAsideUntouched)
{
    const std::string outside = work.write("outside.txt", "not Garrison's");
    const std::string old = game / "AddOns/old.pbo";
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"a header without its fields", "install\n"},
        {"a date that is no number", "install\tTanks\tyesterday\n"},
        {"a rename out of the game folder", "activation\nrename\t" + outside + "\t" + old + "\n"},
        {"a part file out of the game folder", "install\tX\t1\nfile\t" + outside + "\t" + old + "\n"},
        {"a folder climbing out", "install\tX\t1\nfolder\t" + game.path() + "AddOns/../../escape\n"},
        {"a rename to another name", "activation\nrename\t" + old + "\t" + game.path() + "AddOns/new.pbo\n"},
        {"a part file of another name", "install\tX\t1\nfile\t" + old + "\t" + game.path() + "AddOns/x.pbo\n"},
        {"a line of no kind", "activation\nmove\t" + old + "\n"},
        {"a record before any section", "rename\t" + old + "\t" + old + ".00000000.aab\n"},
    };
    const auto before = disk();
    for (const auto &c : cases) {
        work.write("garrison.journal", c.text);
        AddonDatabase restarted(language());
        const auto notes = restart(restarted);
        ASSERT_EQ(notes.size(), 1u) << c.what;
        EXPECT_TRUE(notes[0].starts_with("garrison.journal could not be read; it is kept as "
                                         "garrison.journal.unreadable-"))
            << c.what << ": " << notes[0];
        EXPECT_TRUE(notes[0].ends_with(" and nothing it lists was touched")) << c.what;
        EXPECT_EQ(disk(), before) << c.what;
        EXPECT_EQ(work.read("outside.txt"), "not Garrison's") << c.what;
        EXPECT_FALSE(pathExists(journalPath)) << c.what;
        // Kept for whoever wants to look; removed here so that the next case's name is free.
        for (const auto &entry : fs::directory_iterator(work.path())) {
            if (entry.path().filename().string().starts_with("garrison.journal.unreadable-")) {
                EXPECT_EQ(work.read(entry.path().filename().string()), c.text) << c.what;
                fs::remove(entry.path());
            }
        }
    }
}

} // namespace
