// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/SettingsFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace garrison;

namespace {

// Builds a settings file by hand, field by field.
struct Bytes {
    // The encoded bytes, in the order the builder calls were made.
    std::vector<std::uint8_t> data;
    Bytes &byte(std::uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    // Little-endian, least significant byte first: 9 becomes 09 00 00 00, and 0xFFFFFFFF becomes
    // four FF bytes.
    Bytes &u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Each text ends with a zero byte, so an empty string takes exactly one byte.
    Bytes &text(const std::string &t)
    {
        data.insert(data.end(), t.begin(), t.end());
        data.push_back(0);
        return *this;
    }
};

// Fills every options field and two unlike entries, so a round trip shows any field that the
// encoder or decoder drops.
Settings fullSettings()
{
    Settings s;
    // The first entry gives each text a value; the second leaves them empty, so both kinds of text
    // go through the codec.
    s.servers.push_back(
        {"192.0.2.1:2302", "pw", "First", "-nomap", "@a;@b", "@c", false, true, "FLASHPOINTBETA.EXE", true});
    s.servers.push_back({"host", "", "", "", "", "", true, false, "", false});
    // Points at the second entry, so the selected index is a value other than 0 or -1.
    s.selectedIndex = 1;
    s.options.gameFolder = "/games/ofp\\";
    s.options.installExisting = false;
    s.options.autoAddonEnabled = false;
    s.options.keepRunningAfterLaunch = false;
    s.options.minimiseToTray = false;
    s.options.noAutomaticActivation = true;
    for (std::size_t i = 0; i < s.options.executables.size(); ++i)
        s.options.executables[i] = "exe" + std::to_string(i);
    s.options.windowLeft = 120;
    // A negative value checks that the signed position survives the four-byte field, where -40 is
    // stored as 0xFFFFFFD8.
    s.options.windowTop = -40;
    s.options.alwaysNoMap = true;
    return s;
}

// The version 9 layout: a zero byte, the version, the entry count, then each entry, then the
// selected index, the game folder, five option bytes, ten executable texts, the window left and
// top, and the no-map byte.
TEST(SettingsFile, WritesVersionNineByteForByte)
{
    Settings s;
    ServerEntry entry;
    entry.address = "a";
    entry.name = "n";
    s.servers.push_back(entry);
    s.options.gameFolder = "g\\";
    Bytes expected;
    // Leading zero byte, format version 9, one entry.
    expected.byte(0).u32(9).u32(1);
    // The entry: address "a", an empty password, name "n", three empty texts, the flags 1 and 0,
    // an empty text and a final 0 flag.
    expected.text("a").text("").text("n").text("").text("").text("").byte(1).byte(0).text("").byte(0);
    // No entry is selected, so the index -1 is written as 0xFFFFFFFF; after the folder come four
    // options that are on by default and one that is off.
    expected.u32(0xFFFFFFFF).text("g\\").byte(1).byte(1).byte(1).byte(1).byte(0);
    for (int i = 0; i < 10; ++i)
        expected.text("");
    // Window left and top of -1 each, then the always-no-map byte of 0.
    expected.u32(0xFFFFFFFF).u32(0xFFFFFFFF).byte(0);
    EXPECT_EQ(SettingsFile::encode(s), expected.data);
}

TEST(SettingsFile, EveryFieldSurvivesARoundTrip)
{
    const Settings s = fullSettings();
    EXPECT_EQ(SettingsFile::decode(SettingsFile::encode(s)), s);
    // Settings with no entries must also come back equal, with selectedIndex still -1.
    const Settings empty;
    const Settings back = SettingsFile::decode(SettingsFile::encode(empty));
    EXPECT_TRUE(back.servers.empty());
    EXPECT_EQ(back.selectedIndex, -1);
    EXPECT_EQ(back, empty);
}

TEST(SettingsFile, VersionThreeTakesManualModsOutOfTheStartupParameters)
{
    Bytes file;
    // A version 3 entry has four texts and one selection byte; the -mod= argument inside the
    // startup parameters is expected to move into manualMods.
    file.byte(0).u32(3).u32(1).text("1.2.3.4:2302").text("").text("Name").text("-nomap -mod=abc;def -name=John");
    file.byte(0); // automatic mod selection
    // Selected index 0, the game folder, then the installExisting byte.
    file.u32(0).text("C:\\OFP\\").byte(0);
    const Settings s = SettingsFile::decode(file.data);
    ASSERT_EQ(s.servers.size(), 1u);
    EXPECT_EQ(s.servers[0].manualMods, "abc;def");
    EXPECT_EQ(s.servers[0].startupParameters, "-nomap \"-name=John\"");
    EXPECT_FALSE(s.servers[0].automaticModSelection);
    EXPECT_EQ(s.selectedIndex, 0);
    EXPECT_EQ(s.options.gameFolder, "C:\\OFP\\");
    EXPECT_FALSE(s.options.installExisting);
    EXPECT_TRUE(s.options.autoAddonEnabled); // not in version 3: default
}

TEST(SettingsFile, OlderVersionsReadOnlyTheirFields)
{
    // Version 2 stores the automatic mod selection but reads it as true.
    Bytes v2;
    // Version 2 entry: four texts and the selection byte 0, then selected index 5 and the folder.
    v2.byte(0).u32(2).u32(1).text("a").text("").text("a").text("-x").byte(0).u32(5).text("f\\");
    Settings s = SettingsFile::decode(v2.data);
    ASSERT_EQ(s.servers.size(), 1u);
    EXPECT_TRUE(s.servers[0].automaticModSelection);
    EXPECT_EQ(s.selectedIndex, 5);
    EXPECT_EQ(s.options.gameFolder, "f\\");

    // Version 1 has neither the selection byte nor later options.
    Bytes v1;
    // Version 1 has no selection byte; "-mod=m" in the parameters becomes the manual mods "m".
    v1.byte(0).u32(1).u32(1).text("a").text("p").text("n").text("-mod=m").u32(0).text("f\\");
    s = SettingsFile::decode(v1.data);
    EXPECT_EQ(s.servers.at(0).manualMods, "m");
    EXPECT_EQ(s.servers[0].password, "p");
    EXPECT_EQ(s.options.gameFolder, "f\\");

    // Version 7: executables but no window position or no-map flag.
    Bytes v7;
    // No entries, index -1, the folder, then five option bytes, where the second (auto-addon) is 0
    // and the fifth (no automatic activation) is 1.
    v7.byte(0).u32(7).u32(0).u32(0xFFFFFFFF).text("f\\").byte(1).byte(0).byte(1).byte(1).byte(1);
    for (int i = 0; i < 10; ++i)
        v7.text("e" + std::to_string(i));
    v7.u32(50).u32(60).byte(1); // bytes a version 7 file does not have are not read
    s = SettingsFile::decode(v7.data);
    EXPECT_FALSE(s.options.autoAddonEnabled);
    EXPECT_TRUE(s.options.noAutomaticActivation);
    EXPECT_EQ(s.options.executables[9], "e9");
    // The 50 that follows in the data is not taken as the window left, which keeps -1.
    EXPECT_EQ(s.options.windowLeft, -1);
    EXPECT_FALSE(s.options.alwaysNoMap);
}

TEST(SettingsFile, FilesItMustNotReadGiveTheDefaults)
{
    // Each case must decode to plain default Settings, with nothing partly kept.
    const Bytes cases[] = {
        Bytes{}.byte(1).u32(9).u32(0),            // first byte not 0
        Bytes{}.byte(0).u32(10).u32(1).text("a"), // a newer version
        Bytes{}, Bytes{}.byte(0).byte(9),         // version cut short
    };
    for (const auto &c : cases)
        EXPECT_EQ(SettingsFile::decode(c.data), Settings{});
}

TEST(SettingsFile, ATruncatedFileKeepsWhatWasReadAndDefaultsTheRest)
{
    const Settings full = fullSettings();
    const auto bytes = SettingsFile::encode(full);
    // Every proper prefix of the full file, from empty up to one byte short.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const Settings s = SettingsFile::decode(std::span(bytes.data(), length));
        // The last byte (always no map) is never there, so it keeps its default.
        EXPECT_FALSE(s.options.alwaysNoMap) << length;
        // A partly read entry never adds more entries than the file declared.
        EXPECT_LE(s.servers.size(), 2u);
    }
    // Cut inside the second entry's address (9 bytes of header, 62 of the
    // first entry): the first entry is whole, the second has what arrived.
    const Settings cut = SettingsFile::decode(std::span(bytes.data(), 9 + 62 + 3));
    ASSERT_EQ(cut.servers.size(), 2u);
    EXPECT_EQ(cut.servers[0], full.servers[0]);
    EXPECT_EQ(cut.servers[1].address, "hos");
    // Fields of the cut entry that were never reached keep their defaults, and so do the options
    // and the selected index after it.
    EXPECT_TRUE(cut.servers[1].automaticModSelection);
    EXPECT_TRUE(cut.options.autoAddonEnabled);
    EXPECT_EQ(cut.selectedIndex, -1);
}

TEST(SettingsFile, AHugeEntryCountEndsWithTheData)
{
    Bytes file;
    // The count claims 0xFFFFFFFF entries, but the data holds only the six texts of one; decoding
    // stops there with that single entry kept.
    file.byte(0).u32(9).u32(0xFFFFFFFF).text("a").text("").text("a").text("").text("").text("");
    const Settings s = SettingsFile::decode(file.data);
    EXPECT_EQ(s.servers.size(), 1u);
}

TEST(SettingsFile, SaveReplacesTheFileAndLeavesNoTemporary)
{
    test::TempFolder folder;
    const auto path = folder / "garrison.sav";
    folder.write("garrison.sav", "old");
    // save returns a Failure that tests false when the save worked.
    ASSERT_FALSE(SettingsFile::save(fullSettings(), path));
    EXPECT_EQ(SettingsFile::read(path).settings, fullSettings());
    // The ".new" file beside the target is the temporary one, and it must be gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    // A missing file reads as the default settings.
    EXPECT_EQ(SettingsFile::read(folder / "missing.sav").settings, Settings{});
}

// The list holds passwords: a save never makes it readable by others, and a
// list kept elsewhere through a link stays there.
TEST(SettingsFile, SaveKeepsPermissionsAndLinks)
{
    namespace fs = std::filesystem;
    test::TempFolder folder;
    const auto path = folder / "garrison.sav";
    ASSERT_FALSE(SettingsFile::save(fullSettings(), path));
    // A newly created list may be read and written by its owner only.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write) << "a new list";
    // With group read added by hand, the next save must keep exactly those bits.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_FALSE(SettingsFile::save(fullSettings(), path));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const auto kept = folder / "dotfiles/garrison.sav";
    folder.write("dotfiles/garrison.sav", "");
    fs::remove(path);
    // The list path becomes a link to the kept file, so the save has to write through the link and
    // not replace it.
    fs::create_symlink(kept, path);
    ASSERT_FALSE(SettingsFile::save(fullSettings(), path));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(SettingsFile::read(kept).settings, fullSettings());
    // The temporary is checked for beside the link's target, where the save writes.
    EXPECT_FALSE(fs::exists(folder / "dotfiles/garrison.sav.new"));
}

// What cannot be read is said, and nothing of it is taken for a list.
TEST(SettingsFile, AListThisProgramCannotReadIsNamedNotEmptied)
{
    test::TempFolder folder;
    // Each case pairs the file's bytes with the problem text read must give; an empty file gives
    // no problem, like a missing one.
    const struct {
        std::string bytes;
        const char *problem;
    } cases[] = {
        {std::string("\x01\x09\0\0\0", 5), "it is no Garrison server list"},
        {std::string("\0\x0c\0\0\0\x01\0\0\0", 9),
         "it was written by a newer Garrison (format 12; this one reads 1 to 9)"},
        {"", ""},
    };
    for (const auto &c : cases) {
        folder.write("garrison.sav", c.bytes);
        const auto read = SettingsFile::read(folder / "garrison.sav");
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.settings, Settings{});
    }
    EXPECT_EQ(SettingsFile::read(folder / "missing.sav").problem, "");
    // Reading a folder reports the system's error text.
    EXPECT_EQ(SettingsFile::read(folder.path()).problem, "Is a directory");
}

TEST(SettingsFile, AFailedSaveLeavesTheOldFileWhole)
{
    test::TempFolder folder;
    const auto path = folder / "garrison.sav";
    ASSERT_FALSE(SettingsFile::save(fullSettings(), path));
    // The temporary name is taken by a folder: the new file cannot be written.
    std::filesystem::create_directory(path + ".new");
    Settings other;
    other.options.gameFolder = "other\\";
    // This save fails (true) because the temporary cannot be created, and the earlier list must
    // read back unchanged.
    EXPECT_TRUE(SettingsFile::save(other, path));
    EXPECT_EQ(SettingsFile::read(path).settings, fullSettings());
    // When the parent folder is missing, the failure's text names the path followed by the system
    // error.
    const Failure failed = SettingsFile::save(other, folder / "no/such/folder/garrison.sav");
    ASSERT_TRUE(failed);
    EXPECT_NE(failed.why().find("no/such/folder/garrison.sav: No such file or directory"), std::string::npos)
        << failed.why();
}

TEST(SettingsFile, SaveFailsOnAFullDevice)
{
    // /dev/full accepts an open but refuses every write with a full-device error.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    test::TempFolder folder;
    // A symbolic link as the temporary name sends the write to the full device.
    std::filesystem::create_symlink("/dev/full", folder / "garrison.sav.new");
    folder.write("garrison.sav", "old list");
    // The write of the new data fails, so the save reports failure and the old list keeps its
    // bytes.
    EXPECT_TRUE(SettingsFile::save(fullSettings(), folder / "garrison.sav"));
    EXPECT_EQ(folder.read("garrison.sav"), "old list");
}

} // namespace
