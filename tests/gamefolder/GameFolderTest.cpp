// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamefolder/GameFolder.h"
#include "gamefolder/WineRegistry.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace garrison;

namespace {

// One system.reg text mixes CRLF and LF line ends and includes a comment line, an "#arch" line, a
// "#time" line after a key header, a hex value continued onto the next line by a trailing
// backslash, an "@" default and a str(2) value. A single parse therefore has to get past every
// line form before the lookups below can succeed.
TEST(WineRegistry, ValuesWithWinesEscapes)
{
    const auto registry =
        WineRegistry::parse("WINE REGISTRY Version 2\r\n"
                            ";; All keys relative to REGISTRY\\\\Machine\r\n"
                            "#arch=win64\r\n"
                            "\r\n"
                            "[Software\\\\Wow6432Node\\\\Codemasters\\\\Operation Flashpoint] 1796871141\r\n"
                            "#time=1dd88517a5d01aa\r\n"
                            "\"MAIN\"=\"C:\\\\Games\\\\OFP\"\r\n"
                            "\"Other\"=dword:00000001\r\n"
                            "\"Bin\"=hex:01,02,\\\r\n"
                            "  03\r\n"
                            "\r\n"
                            "[Software\\\\BIS\\\\VBS1] 1796871201\n"
                            "@=\"default\"\n"
                            "\"MAIN\"=str(2):\"D:\\\\Spiele\\\\VBS1 \\\"Test\\\" \\xc4\\x20ac\\\\\"\n"
                            "\"Tab\"=\"a\\tb\\0\"\n");
    // Both the key path and the value name are given in lower case, so a match shows that lookup
    // ignores case in both. The doubled backslashes of the file's key header and value come back
    // single.
    EXPECT_EQ(registry.value("software\\wow6432node\\codemasters\\operation flashpoint", "main"), "C:\\Games\\OFP");
    // The escaped quotes, the trailing escaped backslash and the \x escapes of the str(2) value
    // must all resolve, the \x codes into the UTF-8 bytes of the expected string.
    EXPECT_EQ(registry.value("Software\\BIS\\VBS1", "MAIN"), "D:\\Spiele\\VBS1 \"Test\" \xC3\x84\xE2\x82\xAC\\");
    // An empty value name reads the key's "@" default value.
    EXPECT_EQ(registry.value("Software\\BIS\\VBS1", ""), "default");
    // The expected string is built with an explicit length of 4 so that the NUL produced by the
    // "\0" escape takes part in the comparison; a plain literal would end at it.
    EXPECT_EQ(registry.value("Software\\BIS\\VBS1", "Tab"), std::string("a\tb\0", 4));
    // A dword value gives no string: the result converts to false, just as for a missing value.
    EXPECT_FALSE(registry.value("Software\\Wow6432Node\\Codemasters\\Operation Flashpoint", "Other"));
    // The same key without its Wow6432Node segment is not found, so lookup maps nothing between
    // the two registry views; the path must match as written, case aside.
    EXPECT_FALSE(registry.value("Software\\Codemasters\\Operation Flashpoint", "MAIN"));
}

// A Wine prefix and a home folder with what discovery looks for.
struct Places {
    // Declared before places because places is initialised from this folder's paths, and members
    // are built in declaration order.
    test::TempFolder folder;
    // Both places end in '/', which the tests below compare against literally.
    DiscoveryPlaces places{folder / "prefix/", folder / "home/"};

    Places()
    {
        std::filesystem::create_directories(folder / "prefix/drive_c");
        std::filesystem::create_directories(folder / "prefix/dosdevices");
        // The drive link is relative to dosdevices, as in a Wine prefix. A registry "C:\..." value
        // then resolves into drive_c inside this temporary tree.
        std::filesystem::create_directory_symlink("../drive_c", folder / "prefix/dosdevices/c:");
        std::filesystem::create_directories(folder / "home");
    }
    // Prepends the header that WineRegistry::parse expects to the given key blocks.
    void registry(const std::string &keys) { folder.write("prefix/system.reg", "WINE REGISTRY Version 2\n" + keys); }
};

TEST(GameFolder, FromTheWineRegistry)
{
    Places p;
    p.folder.write("prefix/drive_c/Games/VBS/RB.exe", "x");
    p.folder.write("prefix/drive_c/Games/Empty/readme.txt", "x");
    // The first key names a folder holding only a readme. The second key, under Wow6432Node, gives
    // the game's path in lower case, while the folders on disk are capitalised.
    p.registry("[Software\\\\Codemasters\\\\Operation Flashpoint] 1\n\"MAIN\"=\"C:\\\\Games\\\\Empty\"\n"
               "[Software\\\\Wow6432Node\\\\BIS\\\\VBS1] 2\n\"MAIN\"=\"c:\\\\games\\\\vbs\"\n");
    // Discovery tries the first key's folder, passes it over because it has no game executable,
    // and takes the second.
    const auto found = discoverGameFolder(p.places);
    ASSERT_TRUE(found);
    // The key's folder without an executable is passed over; the path takes
    // the spelling on disk and its trailing slash.
    EXPECT_EQ(std::filesystem::canonical(found->folder),
              std::filesystem::canonical(p.folder / "prefix/drive_c/Games/VBS"));
    // The trailing slash of the stored path is kept even though the registry value ends without
    // one.
    EXPECT_EQ(found->folder.back(), '/');
    // source names the registry key the folder came from.
    EXPECT_NE(found->source.find("Wow6432Node\\BIS\\VBS1"), std::string::npos);
}

TEST(GameFolder, WindowsPathsOfNativeFolders)
{
    test::TempFolder prefix;
    std::filesystem::create_directories(prefix / "drive_c/Games/OFP");
    std::filesystem::create_directories(prefix / "dosdevices");
    std::filesystem::create_symlink("../drive_c", prefix / "dosdevices/c:");
    // Drive z: is linked to the root so that a native path outside drive_c still has a drive to go
    // through.
    std::filesystem::create_symlink("/", prefix / "dosdevices/z:");
    test::TempFolder noDrives;
    const struct {
        std::string prefix, native, windows;
    } cases[] = {
        // The drive that holds the folder most closely wins over "/".
        {prefix.path(), prefix / "drive_c/Games/OFP/", "C:\\Games\\OFP\\"},
        {prefix.path(), prefix / "drive_c/Games/OFP", "C:\\Games\\OFP"},
        {prefix.path(), "/usr/share/", "Z:\\usr\\share\\"},
        // A prefix without drives: Wine's own "Z:" for "/".
        {noDrives.path(), "/usr/share/", "Z:\\usr\\share\\"},
    };
    // The native path keeps or drops its trailing slash, and the Windows path follows it, as the
    // first two cases show.
    for (const auto &c : cases)
        EXPECT_EQ(windowsFromNativePath(c.prefix, c.native), c.windows) << c.native;
}

TEST(GameFolder, SteamEditionInAnyLibrary)
{
    Places p;
    // libraryfolders.vdf in its nested form: one numbered library whose "path" field points
    // outside the Steam tree, with an "apps" map alongside.
    p.folder.write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                   "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + p.folder / "games" +
                       "\"\n\t\t\"apps\"\t{ \"65790\" \"123\" }\n\t}\n}\n");
    p.folder.write("games/steamapps/common/ARMA Cold War Assault/ColdWarAssault.exe", "x");
    // The Steam folder that holds the vdf is listed first, then each library the file names, and
    // every entry gets a trailing slash.
    const auto libraries = steamLibraries(p.places.home);
    EXPECT_EQ(libraries, (std::vector<std::string>{p.folder / "home/.local/share/Steam/", p.folder / "games/"}));
    const auto found = discoverGameFolder(p.places);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, p.folder / "games/steamapps/common/ARMA Cold War Assault/");
    // The discovered folder passes the same check that start-up applies to a stored folder.
    EXPECT_TRUE(isGameFolder(found->folder));

    // The older flat form: a numbered key holds the library path directly, and the non-numeric
    // TimeNextStatsReport key is not taken for a library.
    p.folder.write("home/.steam/steam/steamapps/libraryfolders.vdf",
                   "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n\t\"1\"\t\"/old/library\"\n}\n");
    EXPECT_EQ(steamLibraries(p.places.home)[1], "/old/library/");
}

TEST(GameFolder, CheckAtStartAndWhatStartsAfter)
{
    Places p;
    // Neither the prefix nor home has anything to find, so the result is empty.
    EXPECT_FALSE(discoverGameFolder(p.places)); // nothing anywhere: the user is asked
    p.folder.write("ofp/FlashpointResistance.exe", "x");
    // A stored folder that still holds a game executable is kept as is, and its source is the
    // settings file's name.
    EXPECT_EQ(checkGameFolderAtStart(p.folder / "ofp", p.places)->source, "garrison.sav");
    // A stored folder that lost its game is dropped, and discovery runs.
    p.folder.write("prefix/drive_c/OFP/operationflashpoint.exe", "x");
    p.registry("[Software\\\\Codemasters\\\\Operation Flashpoint] 1\n\"MAIN\"=\"C:\\\\OFP\\\\\"\n");
    // Removing the only executable makes the stored folder fail the check, so the registry key
    // written just above is what start-up falls back to.
    std::filesystem::remove(p.folder / "ofp/FlashpointResistance.exe");
    const auto found = checkGameFolderAtStart(p.folder / "ofp", p.places);
    ASSERT_TRUE(found);
    EXPECT_NE(found->source, "garrison.sav");

    // Per these four cases: an empty folder gives Nothing whatever the flags; a false first flag
    // gives Listing; with the first flag true, the third flag chooses between FirstScan (false)
    // and Scan (true).
    EXPECT_EQ(decideAddonStart(true, "/g/", false), AddonStart::FirstScan);
    EXPECT_EQ(decideAddonStart(true, "/g/", true), AddonStart::Scan);
    EXPECT_EQ(decideAddonStart(false, "/g/", false), AddonStart::Listing);
    EXPECT_EQ(decideAddonStart(true, "", false), AddonStart::Nothing);
}

} // namespace
