// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/InactiveName.h"
#include "addondb/InstallPlan.h"
#include "addondb/PackageArchive.h"
#include "addondb/PackageOperations.h"
#include "addondb/ZipReader.h"
#include "platform/FileSystem.h"
#include "support/CrcForge.h"
#include "support/ZipWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

using namespace garrison;
using test::crcOf;
using Names = std::vector<std::string>;
using test::writeZip;

namespace {

class PackageArchiveTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // Each test starts with an executable and one stock add-on in the game folder, already
    // scanned.
    PackageArchiveTest()
    {
        file("OperationFlashpoint.exe", "exe");
        file("AddOns/6g30.pbo", "stock");
        scan();
    }
    // Returns whether the install succeeded. It keeps the failure text and package name for later
    // checks. installExisting and the progress counters carry over between calls within one test.
    bool install(const std::string &archive, const OfferedPackage *offered = nullptr)
    {
        PackageArchive package(database, archive);
        package.installExistingFiles(installExisting);
        const bool done = package.install(bytesDone, bytesTotal, offered);
        failure = package.failure();
        name = package.packageName();
        return done;
    }
    // Gives an empty list for an unknown package.
    Names packageFiles(const std::string &packageName)
    {
        Names paths;
        const int index = database.packageIndex(packageName);
        if (index >= 0) {
            for (const auto &node : database.packages()[static_cast<std::size_t>(index)].files)
                paths.push_back(node->relativePath());
        }
        return paths;
    }
    std::string zips(const std::string &zipName) { return archives / zipName; }
    // Returns false when no package has that name.
    bool uninstall(const std::string &packageName)
    {
        const int index = database.packageIndex(packageName);
        return index >= 0 && uninstallPackages(database, {static_cast<std::size_t>(index)}).front();
    }
    // Every node with its status and packages, and every file on disk: what a
    // failed installation must leave as it found it.
    std::vector<std::string> state() const
    {
        std::vector<std::string> lines;
        // Each node line includes status, flags and package count, so any change a failed install
        // leaves behind shows up in the comparison.
        for (const FileNode *each : flatten(*database.root()))
            lines.push_back(each->relativePath() + " " + std::string(each->diskName()) + " " +
                            std::to_string(static_cast<int>(each->status)) + " " + std::to_string(each->flags) + " " +
                            std::to_string(each->packageCount));
        for (const auto &package : database.packages()) {
            lines.push_back("package " + package.name);
            for (const auto &file : package.files)
                lines.push_back("  " + file->relativePath());
        }
        for (const auto &entry : std::filesystem::recursive_directory_iterator(game.path()))
            lines.push_back("disk " + entry.path().string());
        return lines;
    }

    test::TempFolder archives;
    std::atomic<std::uint64_t> bytesDone{0}, bytesTotal{0};
    std::string failure, name;
    // Tests that need copies elsewhere bound instead of written switch this off.
    bool installExisting = true;
};

TEST_F(PackageArchiveTest, DefaultRulesFlattenIntoAddOns)
{
    const std::string archive = zips("My.Addon.zip");
    // The third field false stores a member uncompressed. The directory entry "data/" produces no
    // file of its own.
    ASSERT_TRUE(writeZip(archive, {{"data/", "", false}, {"data/x.pbo", "X", false}, {"readme.txt", "read me"}}));
    ASSERT_TRUE(install(archive)) << failure;
    // Without instructions, the name is the archive's file name minus its last extension.
    EXPECT_EQ(name, "My.Addon");
    EXPECT_EQ(packageFiles("My.Addon"), (Names{"AddOns\\x.pbo", "AddOns\\readme.txt"}));
    EXPECT_EQ(game.read("AddOns/x.pbo"), "X");
    EXPECT_EQ(game.read("AddOns/readme.txt"), "read me");
    EXPECT_EQ(node("AddOns\\x.pbo")->status, NodeStatus::Present);
    EXPECT_EQ(bytesDone.load(), bytesTotal.load());
    // The total is 1 + 7 bytes: "X" and "read me".
    EXPECT_EQ(bytesTotal.load(), 8u);
    // The archive's date, as local time.
    std::tm local{};
    // tm_year counts from 1900, and tm_isdst of -1 lets mktime decide daylight saving.
    local.tm_year = 120;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 4;
    local.tm_isdst = -1;
    const auto moment = std::mktime(&local);
    // ZIP times carry no zone, so the installed modification time must equal the archive time read
    // as local time.
    EXPECT_EQ(timespecFromFileTime(*fileModificationTime(game / "AddOns/x.pbo")).tv_sec, moment);
}

TEST_F(PackageArchiveTest, InstructionsRedirectAndSecondInstall)
{
    const std::string archive = zips("pack.zip");
    ASSERT_TRUE(writeZip(
        archive, {{"auto-addon.txt", "header\r\nAUTOADDON_START\r\nPACKAGE \"Night Pack\"\r\nINFOURL http://x\r\n"
                                     "INSTALL *.pbo MyMod/AddOns/\r\nINSTALL readme.txt docs\\readme-mine.txt\r\n"
                                     "INSTALLPATH missions/*\r\nAUTOADDON_END\r\ntrailer"},
                  {"pbos/n.pbo", "N"},
                  {"readme.txt", "R"},
                  {"missions/m.sqm", "M"},
                  {"other.txt", "not matched"}}));
    // The .pbo lands in this folder rather than in MyMod/AddOns/.
    database.offered().installRedirect = "Res\\AddOns\\";
    ASSERT_TRUE(install(archive)) << failure;
    // Stock folders (Res\AddOns\, missions\) stay with "<Core files>".
    EXPECT_EQ(packageFiles("Night Pack"),
              (Names{"Res\\AddOns\\n.pbo", "docs\\", "docs\\readme-mine.txt", "missions\\m.sqm"}));
    // The INFOURL value becomes the package comment.
    EXPECT_EQ(database.packages().back().comment, "http://x");
    // A member that no rule matches is not installed.
    EXPECT_FALSE(pathExists(game / "other.txt"));
    EXPECT_EQ(game.read("docs/readme-mine.txt"), "R");

    // Again: every file is there already; nothing is written, "~" names it.
    const FileTime before = *fileModificationTime(game / "Res/AddOns/n.pbo");
    // Moving the time back and checking it stays back proves the second install did not rewrite
    // the file.
    setFileModificationTime(game / "Res/AddOns/n.pbo", before - 10'000'000);
    ASSERT_TRUE(install(archive)) << failure;
    // The same name installed again gets a "~" appended.
    EXPECT_EQ(name, "Night Pack~");
    EXPECT_EQ(*fileModificationTime(game / "Res/AddOns/n.pbo"), before - 10'000'000);
    // The one file now belongs to both packages.
    EXPECT_EQ(node("Res\\AddOns\\n.pbo")->packageCount, 2);
}

TEST_F(PackageArchiveTest, ReplacesAnOlderVersionAndAdoptsUnknownCopies)
{
    file("AddOns/x.pbo", "old version");
    file("AddOns/same.pbo", "same");
    // Rescanning makes both files known before the install.
    scan();
    const std::string archive = zips("new.zip");
    ASSERT_TRUE(writeZip(archive, {{"x.pbo", "new version"}, {"same.pbo", "same"}}));
    ASSERT_TRUE(install(archive)) << failure;
    EXPECT_EQ(game.read("AddOns/x.pbo"), "new version");
    // The old content is kept under an inactive name built from its CRC rather than being
    // overwritten.
    EXPECT_EQ(game.read("AddOns/" + inactiveName("x.pbo", crcOf("old version"))), "old version");
    EXPECT_EQ(packagesOf("AddOns\\same.pbo"), Names{"new"}); // out of "<Unknown addons>"
}

TEST_F(PackageArchiveTest, WithoutInstallingExistingFilesTheCopyElsewhereIsBound)
{
    file("@mod/AddOns/x.pbo", "shared add-on");
    scan();
    database.derive();
    OfferedPackage offered;
    // The offered package names the scanned @mod copy as its match, so that copy can stand in for
    // the member.
    offered.matches = {node("@mod\\AddOns\\x.pbo")};
    installExisting = false;
    const std::string archive = zips("shared.zip");
    ASSERT_TRUE(writeZip(archive, {{"x.pbo", "shared add-on"}}));
    ASSERT_TRUE(install(archive, &offered)) << failure;
    EXPECT_FALSE(pathExists(game / "AddOns/x.pbo")); // not written again
    EXPECT_EQ(packageFiles("shared"), Names{"@mod\\AddOns\\x.pbo"});
    // Progress still completes even though nothing was written.
    EXPECT_EQ(bytesDone.load(), bytesTotal.load());
}

TEST_F(PackageArchiveTest, InfoZipArchivesInstallToo)
{
    archives.write("src/a/b.pbo", "B");
    archives.write("src/a/c.txt", "C");
    const std::string archive = zips("infozip.zip");
    // Uses the external zip tool, so its own header layout is tested. The folder "a" is flattened
    // into AddOns.
    ASSERT_EQ(std::system(("cd '" + archives.path() + "src' && zip -qr '" + archive + "' a").c_str()), 0);
    ASSERT_TRUE(install(archive)) << failure;
    EXPECT_EQ(packageFiles("infozip"), (Names{"AddOns\\b.pbo", "AddOns\\c.txt"}));
}

TEST_F(PackageArchiveTest, RefusedBeforeAnythingChanges)
{
    const struct {
        const char *name;
        std::vector<test::ZipMember> members;
        const char *why;
    } cases[] = {
        {"climb.zip",
         {{"auto-addon.txt", "AUTOADDON_START\nINSTALLPATH *\nAUTOADDON_END\n"}, {"../evil.pbo", "E"}},
         "outside the game folder"},
        {"absolute.zip",
         {{"auto-addon.txt", "AUTOADDON_START\nINSTALLPATH *\nAUTOADDON_END\n"}, {"/etc/evil", "E"}},
         "outside the game folder"},
        {"parent.zip",
         {{"auto-addon.txt", "AUTOADDON_START\nINSTALL *.pbo ..\\\nAUTOADDON_END\n"}, {"a.pbo", "A"}},
         "malformed"},
        {"short.zip", {{"auto-addon.txt", "AUTOADDON_START\nPACKAGE\nAUTOADDON_END\n"}, {"a.pbo", "A"}}, "malformed"},
        {"noend.zip", {{"auto-addon.txt", "AUTOADDON_START\nPACKAGE x\n"}, {"a.pbo", "A"}}, "malformed"},
        {"nothing.zip",
         {{"auto-addon.txt", "AUTOADDON_START\nIGNORE *\nAUTOADDON_END\n"}, {"a.pbo", "A"}},
         "its auto-addon.txt installs nothing"},
        {"empty.zip", {}, "the archive is empty"},
    };
    // Each archive must be refused with a reason containing `why`, and must add no package.
    for (const auto &c : cases) {
        const std::string archive = zips(c.name);
        ASSERT_TRUE(writeZip(archive, c.members));
        const auto packages = database.packages().size();
        EXPECT_FALSE(install(archive)) << c.name;
        EXPECT_NE(failure.find(c.why), std::string::npos) << c.name << ": " << failure;
        EXPECT_EQ(database.packages().size(), packages) << c.name;
    }
    // The climbing member was not written next to the archives.
    EXPECT_FALSE(pathExists(archives / "evil.pbo"));
    // A missing file and a file that is not a ZIP are refused too.
    EXPECT_FALSE(install(zips("missing.zip")));
    archives.write("text.zip", "not a zip");
    EXPECT_FALSE(install(zips("text.zip")));
}

TEST_F(PackageArchiveTest, CorruptMemberFails)
{
    const std::string archive = zips("corrupt.zip");
    const std::string content(5000, 'z');
    // The large member is stored, so its bytes appear as-is in the file and can be found and
    // changed.
    ASSERT_TRUE(writeZip(archive, {{"good.pbo", "good"}, {"bad.pbo", content, false}}));
    // Change one byte of the stored member's data: its CRC no longer holds.
    std::string bytes = archives.read("corrupt.zip");
    // Any run of 100 'z' lies inside the stored member, so position +50 is still within its data.
    const auto at = bytes.find(std::string(100, 'z'));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 50] = 'y';
    archives.write("corrupt.zip", bytes);
    const auto before = state();
    EXPECT_FALSE(install(archive));
    EXPECT_NE(failure.find("CRC"), std::string::npos) << failure;
    // Taken back whole: the good member that came first is gone again too.
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(pathExists(game / "AddOns/bad.pbo"));
    EXPECT_FALSE(pathExists(game / ("AddOns/" + inactiveName("bad.pbo", crcOf(content)))));
}

TEST_F(PackageArchiveTest, ASecondVersionSpeltInOtherCaseSwitchesTheFirstOff)
{
    const std::string v1 = zips("v1.zip"), v2 = zips("v2.zip");
    ASSERT_TRUE(writeZip(v1, {{"AddOns/x.pbo", "version one"}}));
    ASSERT_TRUE(writeZip(v2, {{"AddOns/X.pbo", "version two"}}));
    ASSERT_TRUE(install(v1)) << failure;
    ASSERT_TRUE(install(v2)) << failure;
    // One active x.pbo whatever its case: the game would see only one of two.
    Names active;
    for (const auto &entry : std::filesystem::directory_iterator(game / "AddOns")) {
        const std::string file = entry.path().filename().string();
        // Exactly five characters means x.pbo or X.pbo. Inactive names are longer and are
        // excluded.
        if (file.size() == 5 && (file[0] == 'x' || file[0] == 'X'))
            active.push_back(file);
    }
    EXPECT_EQ(active, Names{"X.pbo"});
    EXPECT_EQ(game.read("AddOns/X.pbo"), "version two");
    EXPECT_EQ(game.read("AddOns/x.pbo.52c51600.aab"), "version one");
    EXPECT_EQ(node("AddOns\\x.pbo")->status, NodeStatus::Inactive);
    // The first version keeps its own case in its inactive name.
    EXPECT_EQ(node("AddOns\\x.pbo")->diskName(), "x.pbo.52c51600.aab");
    EXPECT_EQ(node("AddOns\\X.pbo")->status, NodeStatus::Present);
}

TEST_F(PackageArchiveTest, EmptyAndDotComponentsMeanTheGameFolder)
{
    const struct {
        const char *instructions;
        const char *redirect;
    } cases[] = {
        {"INSTALL *.pbo /addons/", ""},
        {"INSTALL *.pbo addons//", ""},
        {"INSTALL *.pbo ./addons/", ""},
        {"", "\\AddOns\\"}, // the install folder " "
    };
    int round = 0;
    for (const auto &c : cases) {
        const std::string content = "add-on " + std::to_string(++round);
        const std::string archive = zips("spelling" + std::to_string(round) + ".zip");
        std::vector<test::ZipMember> members = {{"x.pbo", content}};
        // The last case has no instruction file, so the default rules apply together with the
        // redirect.
        if (*c.instructions)
            members.push_back(
                {"auto-addon.txt", std::string("AUTOADDON_START\n") + c.instructions + "\nAUTOADDON_END\n"});
        ASSERT_TRUE(writeZip(archive, members));
        database.offered().installRedirect = c.redirect;
        ASSERT_TRUE(install(archive)) << c.instructions << c.redirect << ": " << failure;
        EXPECT_EQ(packageFiles(name), Names{"AddOns\\x.pbo"}) << c.instructions << c.redirect;
        EXPECT_EQ(game.read("AddOns/x.pbo"), content) << c.instructions << c.redirect;
    }
    // No second, lower-case folder appears beside the existing AddOns.
    EXPECT_FALSE(pathExists(game / "addons"));
}

TEST_F(PackageArchiveTest, NamesTooLongForTheGameAreRefused)
{
    const std::string longName = "data/" + std::string(1100, 'n') + ".pbo";
    const std::string archive = zips("long.zip");
    // ok.pbo comes first, so the refusal must come before anything is written.
    ASSERT_TRUE(writeZip(archive, {{"ok.pbo", "fine"}, {longName, "long"}}));
    const auto before = state();
    EXPECT_FALSE(install(archive));
    EXPECT_NE(failure.find("data/nnnn"), std::string::npos) << failure;
    EXPECT_NE(failure.find("259"), std::string::npos) << failure;
    EXPECT_EQ(state(), before);

    // At the limit: 259 characters install, 260 do not (in folders, so no one
    // name passes what the file system takes).
    std::string folders;
    for (const char letter : {'a', 'b', 'c', 'd'})
        folders += std::string(60, letter) + "/";
    // Four folders of 61 characters give 244, plus 11 plus 4, making 259. The limit applies to the
    // member's path in the archive, since the installed name is short.
    const std::string longest = folders + std::string(11, 'n') + ".txt";
    ASSERT_EQ(longest.size(), 259u);
    // This overwrites the same archive, so the package is named "long" again.
    ASSERT_TRUE(writeZip(archive, {{longest, "longest"}}));
    EXPECT_TRUE(install(archive)) << failure;
    EXPECT_EQ(packageFiles("long"), Names{"AddOns\\nnnnnnnnnnn.txt"});
    EXPECT_EQ(game.read("AddOns/nnnnnnnnnnn.txt"), "longest");
    const std::string oneMore = folders + std::string(12, 'n') + ".txt";
    ASSERT_TRUE(writeZip(archive, {{oneMore, "one more"}}));
    EXPECT_FALSE(install(archive));
    EXPECT_FALSE(pathExists(game / "AddOns/nnnnnnnnnnnn.txt"));
}

TEST_F(PackageArchiveTest, AnInstructionFileOfHostileSizeFailsCleanly)
{
    // A real small archive whose auto-addon.txt claims 2 GB in both headers.
    std::string bytes = test::zipBytes({{"auto-addon.txt", "AUTOADDON_START\nAUTOADDON_END\n"}, {"x.pbo", "x"}});
    ASSERT_LT(bytes.size(), 400u);
    // Writes 0x80000000 little-endian, which is 2 GiB.
    const auto claim = [&](std::size_t at) {
        bytes[at] = 0;
        bytes[at + 1] = 0;
        bytes[at + 2] = 0;
        bytes[at + 3] = static_cast<char>(0x80);
    };
    // The first local header is at offset 0 and belongs to auto-addon.txt. In a ZIP local header,
    // the uncompressed size sits at offset 22.
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    claim(22);
    // The first central header is also auto-addon.txt's. There the uncompressed size sits at
    // offset 24.
    const auto central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    claim(central + 24);
    archives.write("huge.zip", bytes);
    // ru_maxrss is a peak, in kilobytes on Linux. Its growth must stay under 16 MiB, so the
    // claimed size is never allocated.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peakBefore = usage.ru_maxrss;
    const auto before = state();
    EXPECT_FALSE(install(zips("huge.zip")));
    EXPECT_NE(failure.find("auto-addon.txt is larger than 64 KiB"), std::string::npos) << failure;
    EXPECT_EQ(state(), before);
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - peakBefore, 16 * 1024) << "kilobytes";
}

TEST_F(PackageArchiveTest, AWriteThatFailsPartWayLeavesNothingBehind)
{
    file("AddOns/old.pbo", "unknown add-on");
    scan();
    const std::string archive = zips("big.zip");
    // small.pbo is written before big.pbo fails, and DEACTIVATE renames old.pbo. All of this must
    // be undone.
    ASSERT_TRUE(writeZip(archive, {{"small.pbo", "small"},
                                   {"Sub/deep/big.pbo", std::string(3 * 1024 * 1024, 'b')},
                                   {"auto-addon.txt", "AUTOADDON_START\nDEACTIVATE addons/old.pbo\n"
                                                      "INSTALLPATH Sub/*\nINSTALL *.pbo addons/\nAUTOADDON_END\n"}}));
    const auto before = state();
    // The file size limit makes the write fail half-way, as a full disk would.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // The 1 MiB cap lets small.pbo through but stops the 3 MiB big.pbo part-way.
    limited.rlim_cur = 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool installed = install(archive);
    // Both the limit and the handler are restored before any check, so later writes are
    // unaffected.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(installed);
    EXPECT_NE(failure.find("cannot be written: File too large"), std::string::npos) << failure;
    EXPECT_EQ(state(), before);
    EXPECT_EQ(game.read("AddOns/old.pbo"), "unknown add-on");
    // The folder created for the failed member is removed too.
    EXPECT_FALSE(pathExists(game / "Sub"));
}

// The same package zipped by every writer players use: installed with the
// exact bytes, or refused with the reason and nothing changed.
TEST_F(PackageArchiveTest, ZipsFromEveryRealWriter)
{
    // The script writes every case archive into the archives folder, along with the source files
    // under src/ that are read below.
    ASSERT_EQ(std::system(("python3 '" GARRISON_WRITER_ZIPS "' '" + archives.path() + "'").c_str()), 0);
    const struct {
        const char *zip;
        const char *refusal; // null: installs
    } cases[] = {
        {"infozip", nullptr},
        {"infozip-zip64", nullptr},
        {"infozip-streamed", nullptr},
        {"7z-deflate", nullptr},
        {"7z-bzip2", nullptr},
        {"7z-lzma", nullptr},
        {"python-bzip2", nullptr},
        {"python-lzma", nullptr},
        {"python-zip64", nullptr},
        {"bsdtar", nullptr},
        {"7z-deflate64", "\"auto-addon.txt\" is packed with Deflate64, which Garrison cannot unpack"},
        {"7z-ppmd", "\"auto-addon.txt\" is packed with PPMd, which Garrison cannot unpack"},
        {"7z-zipcrypto", "\"auto-addon.txt\" is password-protected"},
        {"7z-aes", "\"auto-addon.txt\" is password-protected"},
        {"over-4gib", "\"big.pbo\" is larger than 4 GiB"},
        {"infozip-zip64-damaged", "\"data/tank.pbo\" is damaged in the archive"},
        {"infozip-damaged", "\"data/tank.pbo\" is damaged in the archive"},
        {"python-lzma-damaged", "\"data/tank.pbo\" is damaged in the archive"},
        {"overlap", "the archive is damaged: the members \"bomb0.pbo\" and \"bomb1.pbo\" share their bytes"},
        {"into-directory", "the archive is damaged: the member \"long.pbo\" runs into its list of files"},
    };
    const std::string tank = archives.read("src/data/tank.pbo");
    const std::string readme = archives.read("src/readme.txt");
    for (const auto &c : cases) {
        const auto before = state();
        const bool installed = install(zips(std::string(c.zip) + ".zip"));
        if (c.refusal) {
            EXPECT_FALSE(installed) << c.zip;
            EXPECT_NE(failure.find(c.refusal), std::string::npos) << c.zip << ": " << failure;
            // A refused archive must leave nodes, packages and disk exactly as they were.
            EXPECT_EQ(state(), before) << c.zip;
            continue;
        }
        ASSERT_TRUE(installed) << c.zip << ": " << failure;
        // The rules of auto-addon.txt were followed, whatever the member's spelling.
        Names files = packageFiles(name);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (Names{"AddOns\\tank.pbo", "docs\\", "docs\\readme.txt"})) << c.zip;
        EXPECT_EQ(game.read("AddOns/tank.pbo"), tank) << c.zip;
        EXPECT_EQ(game.read("docs/readme.txt"), readme) << c.zip;
        EXPECT_EQ(node("AddOns\\tank.pbo")->size, tank.size()) << c.zip;
        EXPECT_EQ(node("AddOns\\tank.pbo")->crc, crcOf(tank)) << c.zip;
        EXPECT_EQ(bytesDone.load(), bytesTotal.load()) << c.zip;
        // The next writer's package finds the files there and binds them.
        ASSERT_TRUE(uninstall(name)) << c.zip;
    }
}

// A member too large to inflate in one call is inflated as a stream: whole,
// it installs with its exact bytes; damaged or cut before its last block,
// it is refused and nothing changes.
TEST_F(PackageArchiveTest, AMemberTooLargeToInflateAtOnce)
{
    // --large writes the large.pbo archives and the reference large.pbo.
    ASSERT_EQ(std::system(("python3 '" GARRISON_WRITER_ZIPS "' '" + archives.path() + "' --large").c_str()), 0);
    for (const char *zip : {"large-damaged", "large-cut"}) {
        const auto before = state();
        EXPECT_FALSE(install(zips(std::string(zip) + ".zip"))) << zip;
        // Both the damaged and the cut archive must give this exact message.
        EXPECT_EQ(failure, "\"large.pbo\" is damaged in the archive (its size or CRC-32 does not match)") << zip;
        EXPECT_EQ(state(), before) << zip;
    }
    ASSERT_TRUE(install(zips("large-infozip.zip"))) << failure;
    // EXPECT_TRUE on == avoids printing the large contents if they differ.
    EXPECT_TRUE(game.read("AddOns/large.pbo") == archives.read("large.pbo"));
    EXPECT_EQ(bytesDone.load(), bytesTotal.load());
}

// A deflate bomb: a few hundred KB packed claim and inflate to 100 MiB,
// far past what is ever unpacked at once. It must come out in small blocks.
TEST(ZipReader, AMemberThatInflatesFarIsStreamedInSmallBlocks)
{
    test::TempFolder temp;
    // 100 MiB of zeros, which deflate to very little.
    const std::string zeros(100u << 20, '\0');
    ASSERT_TRUE(writeZip(temp / "bomb.zip", {{"bomb.pbo", zeros}}));
    ZipReader zip(temp / "bomb.zip");
    ASSERT_TRUE(zip.isOpen()) << zip.failure();
    const ZipReader::Member &member = zip.members().at(0);
    ASSERT_LT(member.compressedSize, 1u << 20);
    std::size_t largest = 0, total = 0;
    // The callback returns true to keep the blocks coming, and only measures them.
    ASSERT_TRUE(zip.unpack(member, [&](std::vector<char> &&block) {
        largest = std::max(largest, block.size());
        total += block.size();
        return true;
    })) << zip.failure();
    EXPECT_EQ(total, zeros.size());
    // No block may exceed 4 MiB.
    EXPECT_LE(largest, 4u << 20) << "the member was held whole";
}

// A stored member of an archive file is copied file to file from where its
// data starts (after a local header whose extra field Info-ZIP makes longer
// than the directory's) and read again for its CRC; others are unpacked.
TEST(ZipReader, AStoredMemberIsFoundInTheFileAndCheckedThere)
{
    test::TempFolder temp;
    std::string content(3u << 20, '\0');
    // A 26-letter pattern shifted every 4096 bytes, so a misplaced read shows up.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    temp.write("stored.pbo", content);
    temp.write("packed.pbo", content);
    // -0 stores stored.pbo and -9 deflates packed.pbo, so the archive holds one member of each
    // kind.
    ASSERT_EQ(
        std::system(("cd '" + temp.path() + "' && zip -q -0 infozip.zip stored.pbo && zip -q -9 infozip.zip packed.pbo")
                        .c_str()),
        0);
    // A stop callback that never asks to stop.
    const auto never = [] {
        return false;
    };
    {
        ZipReader zip(temp / "infozip.zip");
        ASSERT_TRUE(zip.isOpen()) << zip.failure();
        ASSERT_EQ(zip.members().size(), 2u);
        const ZipReader::Member &stored = zip.members()[0];
        ASSERT_TRUE(zip.canCopyStored(stored));
        EXPECT_FALSE(zip.canCopyStored(zip.members()[1])) << "deflated";
        std::string at(64, '\0');
        // dataStart points past the local header, so the member's first bytes can be read directly
        // from there.
        ASSERT_EQ(zip.file().readAt(*stored.dataStart, at.data(), at.size()), 64);
        EXPECT_EQ(at, content.substr(0, 64));
        EXPECT_TRUE(zip.checkStored(stored, never)) << zip.failure();
        // When the callback asks to stop, the check fails.
        EXPECT_FALSE(zip.checkStored(stored, [] { return true; })) << "stopped";
    }
    const std::string bytes = temp.read("infozip.zip");
    EXPECT_FALSE(ZipReader(std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size()))
                     .canCopyStored(ZipReader(temp / "infozip.zip").members()[0]))
        << "an archive in memory has no file to copy from";
    std::string damaged = bytes;
    // The first 4096 bytes of content first occur in the stored member. Flipping one bit 2,000,000
    // bytes further in breaks its CRC.
    damaged[damaged.find(content.substr(0, 4096)) + 2000000] ^= 1;
    temp.write("damaged.zip", damaged);
    ZipReader zip(temp / "damaged.zip");
    ASSERT_TRUE(zip.isOpen()) << zip.failure();
    EXPECT_FALSE(zip.checkStored(zip.members()[0], never));
    EXPECT_EQ(zip.failure(), "\"stored.pbo\" is damaged in the archive (its size or CRC-32 does not match)");
}

// A member Garrison cannot unpack is refused by the plan, before anything
// is written, with the plan's own reason. Made with the tools players use.
TEST(InstallPlan, AMemberThatCannotBeUnpackedIsRefusedByThePlan)
{
    test::TempFolder temp;
    temp.write("a.pbo", std::string(4000, 'a'));
    const struct {
        const char *zip;
        const char *command;
        const char *refusal;
    } cases[] = {
        {"locked.zip", "zip -q -P secret locked.zip a.pbo", "\"a.pbo\" is password-protected"},
        {"ppmd.zip", "7z a -tzip -mm=PPMd locked.zip a.pbo > /dev/null && mv locked.zip ppmd.zip",
         "\"a.pbo\" is packed with PPMd, which Garrison cannot unpack"},
    };
    for (const auto &c : cases) {
        // Needs the zip and 7z tools. The PPMd archive is written as locked.zip and then renamed.
        ASSERT_EQ(std::system(("cd '" + temp.path() + "' && " + c.command).c_str()), 0) << c.command;
        ZipReader zip(temp / c.zip);
        ASSERT_TRUE(zip.isOpen()) << c.zip << ": " << zip.failure();
        const InstallPlan plan = planInstall(zip, temp / c.zip, "", c.zip);
        EXPECT_EQ(plan.failure, c.refusal) << c.zip;
        // A refused plan lists no files.
        EXPECT_TRUE(plan.files.empty()) << c.zip;
    }
}

TEST(InstallInstructions, PatternsAndNames)
{
    const struct {
        const char *pattern, *path;
        bool matches;
    } cases[] = {
        {"*.pbo", "data\\X.PBO", true},
        {"*.pbo", "x.pbo.bak", false},
        {"?.pbo", "a.pbo", true},
        {"?.pbo", "ab.pbo", false},
        {"*", "", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"", "", true},
        {"**a", "bba", true},
    };
    // Matching ignores case and covers the whole path. "?" stands for exactly one character, and
    // "*" for any run of characters, including none.
    for (const auto &c : cases)
        EXPECT_EQ(matchesPattern(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
    EXPECT_EQ(defaultPackageName("C:\\dl\\my.pack.zip"), "my.pack");
    // Only the folder and the last extension are removed, so a name that starts with a dot keeps
    // it.
    EXPECT_EQ(defaultPackageName("/tmp/.hidden"), ".hidden");
    EXPECT_EQ(defaultPackageName("noext"), "noext");
    // The unknown "bogus line" and the extra word after the folder are ignored. The folder's slash
    // becomes a backslash.
    const auto quoted = parseInstallInstructions("AUTOADDON_START\nINSTALL \"my file.pbo\"\"\" \"a b/\" extra\n"
                                                 "bogus line\nDEACTIVATE addons/old.pbo\nAUTOADDON_END");
    ASSERT_TRUE(quoted);
    ASSERT_EQ(quoted->rules.size(), 2u);
    EXPECT_EQ(quoted->rules[1].pattern, "my file.pbo");
    EXPECT_EQ(quoted->rules[1].folder, "a b\\");
    EXPECT_EQ(quoted->deactivations, Names{"addons\\old.pbo"});
    // A text without markers still parses and yields three rules.
    EXPECT_EQ(parseInstallInstructions("no markers")->rules.size(), 3u);
}

} // namespace
