// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "addondb/DatabaseFile.h"
#include "addondb/PackageOperations.h"
#include "common/LittleEndian.h"
#include "platform/FileSystem.h"
#include "platform/WholeFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace garrison;

namespace {

// This builds a file the way a database file is laid out: a little-endian version, the payload's
// unpacked length, then a zlib stream at level 9. The version and statedLength arguments let a
// test produce bad headers.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t> &payload, std::uint32_t version = 1,
                                 std::optional<std::uint32_t> statedLength = std::nullopt)
{
    std::vector<std::uint8_t> file;
    appendLittleEndian(file, version);
    appendLittleEndian(file, statedLength.value_or(static_cast<std::uint32_t>(payload.size())));
    // compressBound gives the worst-case size. The vector is then cut down to the length that
    // compress2 writes back into length.
    uLongf length = compressBound(payload.size());
    file.resize(8 + length);
    compress2(file.data() + 8, &length, payload.data(), payload.size(), 9);
    file.resize(8 + length);
    return file;
}

// The header a saved file starts with, and its payload as any zlib reader
// inflates it, whatever level it was packed at.
std::vector<std::uint8_t> inflated(const std::optional<std::vector<std::uint8_t>> &file)
{
    if (!file || file->size() < 8) {
        ADD_FAILURE() << "no file, or shorter than its header";
        return {};
    }
    const std::uint8_t *bytes = file->data();
    // The casts on the top byte keep a set high bit from being shifted into the sign of a promoted
    // int.
    const std::uint32_t version =
        bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    const std::uint32_t length = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    EXPECT_EQ(version, 1u);
    // The payload is inflated into exactly the stated length, and uncompress reports the bytes it
    // wrote in size, which must equal that length.
    std::vector<std::uint8_t> payload(length);
    uLongf size = length;
    EXPECT_EQ(uncompress(payload.data(), &size, bytes + 8, static_cast<uLong>(file->size() - 8)), Z_OK);
    EXPECT_EQ(size, length);
    return payload;
}

// Strings are stored with a NUL terminator after their bytes.
void text(std::vector<std::uint8_t> &out, const std::string &value)
{
    out.insert(out.end(), value.begin(), value.end());
    out.push_back(0);
}

// Folder "addons\" holding one file, and the three standard packages, the
// first holding both nodes.
std::vector<std::uint8_t> smallPayload()
{
    std::vector<std::uint8_t> p;
    p.push_back(1);
    text(p, "addons\\");
    appendLittleEndian(p, std::uint16_t{1});
    appendLittleEndian(p, std::int32_t{1});
    appendLittleEndian(p, std::uint16_t{0x12});
    p.push_back(2);
    // On load and save this first name follows the disk's letter case: the re-encode check below
    // writes x.pbo over it.
    text(p, "X.PBO");
    text(p, "x.pbo");
    appendLittleEndian(p, std::uint16_t{1});
    appendLittleEndian(p, std::int32_t{1});
    // On load this flag value comes back as NodeFlag::Core, and the size, CRC and time that follow
    // come back unchanged.
    appendLittleEndian(p, std::uint16_t{0x02});
    appendLittleEndian(p, std::uint32_t{1234});
    appendLittleEndian(p, std::uint32_t{0xCAFE});
    appendLittleEndian(p, std::uint64_t{0x0123456789ABCDEF});
    p.push_back(3);
    p.push_back(3);
    // There are three packages. Each has a name, a 64-bit install date, three strings and a file
    // count.
    appendLittleEndian(p, std::uint32_t{3});
    for (int i = 0; i < 3; ++i) {
        text(p, "stored name");
        appendLittleEndian(p, std::uint64_t{1000u + static_cast<unsigned>(i)});
        text(p, "comment");
        text(p, "");
        text(p, "");
        // Only the first package lists files: two entries, 0 and 1, which name the folder record
        // and the file record.
        appendLittleEndian(p, std::uint32_t{i == 0 ? 2u : 0u});
        if (i == 0) {
            appendLittleEndian(p, std::uint32_t{0});
            appendLittleEndian(p, std::uint32_t{1});
        }
    }
    return p;
}

class DatabaseFileTest : public ::testing::Test, public test::ScannerFixture {
protected:
    void folderWrite(const std::vector<std::uint8_t> &bytes)
    {
        game.write("garrison.dat", {bytes.begin(), bytes.end()});
    }

    // da2 is the temporary file that save writes before dat is replaced, and no da2 is left behind
    // after a successful save.
    std::string dat = game / "garrison.dat";
    std::string da2 = game / "garrison.da2";
};

TEST_F(DatabaseFileTest, EmptyDatabaseSavesItsMinimalPayload)
{
    // save returns true when it wrote nothing and false on success, as the later calls show.
    EXPECT_TRUE(DatabaseFile::save(database, dat, da2)); // no root yet
    EXPECT_FALSE(pathExists(dat));
    database.makeRoot();
    std::vector<std::uint8_t> wanted = {3};
    appendLittleEndian(wanted, std::uint32_t{3});
    for (const auto &package : database.packages()) {
        text(wanted, package.name);
        appendLittleEndian(wanted, package.installDate);
        // These are three empty strings, each only its NUL, followed by a file count of zero.
        wanted.insert(wanted.end(), {0, 0, 0});
        appendLittleEndian(wanted, std::uint32_t{0});
    }
    EXPECT_EQ(DatabaseFile::encodePayload(database), wanted);
    ASSERT_FALSE(DatabaseFile::save(database, dat, da2));
    EXPECT_FALSE(pathExists(da2));
    EXPECT_EQ(inflated(readWholeFile(dat)), wanted);
}

TEST_F(DatabaseFileTest, LoadTakesTheStoredValuesAndTheDiskLetterCase)
{
    folderWrite(packed(smallPayload()));
    ASSERT_TRUE(DatabaseFile::load(database, dat));
    const FileNode *x = node("addons\\x.pbo");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->name(), "x.pbo");
    EXPECT_EQ(x->size, 1234u);
    EXPECT_EQ(x->crc, 0xCAFEu);
    EXPECT_EQ(x->time, 0x0123456789ABCDEFu);
    EXPECT_EQ(x->flags, NodeFlag::Core);
    // The root's name comes from the game folder that was set, not from the file.
    EXPECT_EQ(database.root()->name(), game.path());
    EXPECT_EQ(database.packages()[0].name, "<Core files>"); // stored names are replaced
    EXPECT_EQ(database.packages()[1].installDate, 1001u);
    EXPECT_EQ(database.packages()[0].files.size(), 2u);
    EXPECT_EQ(database.addonsFolder(), node("addons\\"));

    // Saved again: the same payload but for the name's case.
    auto again = smallPayload();
    const std::string upper = "X.PBO";
    // The only X.PBO in the payload is the file's first name.
    auto at = std::search(again.begin(), again.end(), upper.begin(), upper.end());
    std::copy_n("x.pbo", 5, at);
    for (int i = 0; i < 3; ++i) {
        const std::string stored = "stored name";
        at = std::search(again.begin(), again.end(), stored.begin(), stored.end());
        const std::string name = database.packages()[static_cast<std::size_t>(i)].name;
        // erase returns the position where the removed text began, so insert puts the current
        // package name exactly where the stored name was.
        at = again.erase(at, at + static_cast<std::ptrdiff_t>(stored.size()));
        again.insert(at, name.begin(), name.end());
    }
    EXPECT_EQ(DatabaseFile::encodePayload(database), again);
}

TEST_F(DatabaseFileTest, ScanSaveLoadRoundTrip)
{
    file("addons/x.pbo", "x");
    file("MyMod/AddOns/y.pbx", "y");
    file("Missions/m.pbo", "m");
    scan();
    std::vector<ShownFile> files;
    for (const auto &n : database.packages()[kUnknownAddonsPackage].files)
        files.push_back({n, kUnknownAddonsPackage});
    // The new package takes every file in the unknown-addons package, so the round trip also
    // covers files that moved between packages.
    ASSERT_EQ(newPackage(database, "Mine", "http://example.org", files), PackageNameCheck::Ok);
    const auto before = DatabaseFile::encodePayload(database);
    ASSERT_FALSE(DatabaseFile::save(database, dat, da2));

    // A second database pointed at the same game folder loads the file. Re-encoding it must give
    // the same bytes as before.
    test::ScannerFixture other;
    other.database.setGameFolder(game.path());
    ASSERT_TRUE(DatabaseFile::load(other.database, dat));
    EXPECT_EQ(DatabaseFile::encodePayload(other.database), before);
    EXPECT_EQ(other.database.packages().back().comment, "http://example.org");
}

TEST_F(DatabaseFileTest, MalformedFilesChangeNothing)
{
    const auto good = smallPayload();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases;
    // Every prefix of the payload is tried, from empty up to one byte short.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        cases.push_back(
            {"cut at " + std::to_string(cut), packed({good.begin(), good.begin() + static_cast<long>(cut)})});
    auto beyond = good;
    beyond[beyond.size() - 4] = 2; // the second file-list entry names record 2 of 0..1
    cases.push_back({"sequence number beyond the records", packed(beyond)});
    auto fewer = good;
    const std::vector<std::uint8_t> three = {3, 0, 0, 0};
    // The first 3,0,0,0 is the package count, because no earlier field contains those bytes.
    auto count = std::search(fewer.begin(), fewer.end(), three.begin(), three.end());
    *count = 2;
    cases.push_back({"two packages", packed(fewer)});
    cases.push_back({"version 2", packed(good, 2)});
    cases.push_back({"stated length too small", packed(good, 1, 10)});
    cases.push_back({"stated length beyond what zlib makes", packed(good, 1, 0xFFFFFFF0)});
    cases.push_back({"not zlib", {1, 0, 0, 0, 10, 0, 0, 0, 'g', 'a', 'r', 'b', 'a', 'g', 'e'}});
    cases.push_back({"header only", {1, 0, 0, 0}});
    auto whole = packed(good);
    cases.push_back({"packed data cut short", {whole.begin(), whole.end() - 6}});
    whole.back() ^= 0x5a; // the checksum at the stream's end
    cases.push_back({"checksum wrong", whole});

    database.makeRoot();
    const FileNode *root = database.root();
    // A failed load must leave the root node and the package list as they were, which is checked
    // for each case.
    for (const auto &[name, bytes] : cases) {
        folderWrite(bytes);
        EXPECT_FALSE(DatabaseFile::load(database, dat)) << name;
        EXPECT_EQ(database.root(), root) << name;
        EXPECT_EQ(database.packages().size(), 3u) << name;
    }
    // A missing file is also a plain failure.
    EXPECT_FALSE(DatabaseFile::load(database, game / "missing.dat"));
}

TEST_F(DatabaseFileTest, SaveNeverLeavesNoDatabase)
{
    database.makeRoot();
    ASSERT_FALSE(DatabaseFile::save(database, dat, da2));
    const auto first = readWholeFile(dat);
    // A temporary that cannot be written (its name is taken by a folder):
    // the old database stays as it was.
    ASSERT_EQ(createFolder(da2), FsStatus::Ok);
    file("addons/x.pbo");
    scan();
    EXPECT_TRUE(DatabaseFile::save(database, dat, da2));
    // The failed save left the old file byte for byte, even though the database has changed since.
    EXPECT_EQ(readWholeFile(dat), first);
}

} // namespace
