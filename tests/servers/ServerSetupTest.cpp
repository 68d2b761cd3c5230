// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/ServerSetup.h"
#include "servers/ModList.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

using Names = std::vector<std::string>;

// networkEntry builds a non-local entry with a fixed address and name, varying only the manual
// mods text.
ServerEntry networkEntry(std::string manualMods)
{
    ServerEntry entry;
    entry.address = "192.0.2.1:2302";
    entry.name = "Club";
    entry.manualMods = std::move(manualMods);
    return entry;
}

// inputs fills only the mod folders found and whether an existing entry is being edited; every
// other input stays at its default.
ServerSetupInputs inputs(Names folders, bool editing = true)
{
    ServerSetupInputs in;
    in.modFolders = std::move(folders);
    in.editing = editing;
    return in;
}

TEST(ServerSetup, ANewEntryOpensAsANetworkServerWithAutomaticMods)
{
    // A new entry starts with automatic selection on and server mods off; auto-detect is off since
    // nothing is being edited, the description field follows local and the network fields its
    // opposite.
    ServerSetup setup(inputs({"finmod"}, false), ServerEntry{});
    EXPECT_FALSE(setup.values().local);
    EXPECT_TRUE(setup.values().automaticModSelection);
    EXPECT_FALSE(setup.values().loadServerMods);
    EXPECT_FALSE(setup.descriptionEnabled());
    EXPECT_FALSE(setup.autoDetectEnabled());
    EXPECT_TRUE(setup.networkFieldsEnabled());
    setup.setLocal(true);
    EXPECT_TRUE(setup.descriptionEnabled());
    EXPECT_FALSE(setup.networkFieldsEnabled());
}

TEST(ServerSetup, ManualModsAreSplitTrimmedAndTakenOutOfTheAvailableOnesIgnoringCase)
{
    // The manual text is split on ";", trimmed and emptied of blank parts; each name removes at
    // most one available folder matching it ignoring case, and the available side is sorted
    // ignoring case, which puts alpha before Zeta.
    ServerSetup setup(inputs({"b", "A", "Zeta", "alpha"}), networkEntry(" a ; ;B;b"));
    EXPECT_EQ(setup.toLoad(), (Names{"a", "B", "b"}));
    // "A" taken by "a", "b" by "B"; the second "b" finds nothing left and is loaded all the same.
    EXPECT_EQ(setup.available(), (Names{"alpha", "Zeta"}));
    EXPECT_EQ(setup.result().manualMods, "a;B;b");
}

TEST(ServerSetup, ListEditingKeepsTheOrderAndTheSortedSide)
{
    ServerSetup setup(inputs({"x", "y", "z", "w"}), networkEntry(""));
    ASSERT_EQ(setup.available(), (Names{"w", "x", "y", "z"}));
    // add takes an index into the available side and returns where the name landed at the end of
    // the to-load list; index 1 is each time the next name after w.
    EXPECT_EQ(setup.add(1), 0); // x
    EXPECT_EQ(setup.add(1), 1); // y
    EXPECT_EQ(setup.add(1), 2); // z
    EXPECT_EQ(setup.toLoad(), (Names{"x", "y", "z"}));
    EXPECT_EQ(setup.result().manualMods, "x;y;z");

    // up, down, add and remove return -1 and change nothing when the index is out of range or the
    // move would pass an end.
    EXPECT_EQ(setup.up(0), -1);   // the first stays
    EXPECT_EQ(setup.down(2), -1); // the last stays
    EXPECT_EQ(setup.add(5), -1);  // nothing there
    EXPECT_EQ(setup.remove(-1), -1);
    EXPECT_EQ(setup.toLoad(), (Names{"x", "y", "z"}));

    // up and down return the mod's new index, 1 in both cases here.
    EXPECT_EQ(setup.up(2), 1);
    EXPECT_EQ(setup.toLoad(), (Names{"x", "z", "y"}));
    EXPECT_EQ(setup.down(0), 1);
    EXPECT_EQ(setup.toLoad(), (Names{"z", "x", "y"}));
    // remove returns where the name re-entered the sorted available side: x lands at 1 after w,
    // then z and y each land at 2.
    EXPECT_EQ(setup.remove(1), 1); // x goes back after w
    EXPECT_EQ(setup.available(), (Names{"w", "x"}));
    EXPECT_EQ(setup.remove(0), 2);
    EXPECT_EQ(setup.remove(0), 2);
    EXPECT_EQ(setup.available(), (Names{"w", "x", "y", "z"}));
    EXPECT_EQ(setup.result().manualMods, "");
}

TEST(ServerSetup, TheTwoModChoicesExcludeEachOther)
{
    ServerSetup setup(inputs({}), networkEntry(""));
    // Turning server mods on turns automatic selection off and the reverse, while turning either
    // off leaves the other alone.
    setup.setLoadServerMods(true);
    EXPECT_FALSE(setup.values().automaticModSelection);
    setup.setAutomaticModSelection(true);
    EXPECT_FALSE(setup.values().loadServerMods);
    setup.setAutomaticModSelection(false);
    EXPECT_FALSE(setup.values().loadServerMods); // unchecking changes nothing else

    auto both = networkEntry("");
    both.loadServerMods = true;
    both.automaticModSelection = true;
    // An entry saved with both on opens with automatic selection cleared, so server mods win.
    EXPECT_FALSE(ServerSetup(inputs({}), both).values().automaticModSelection);
}

TEST(ServerSetup, TheAutoDetectButtonNeedsAListAnEditAndAnUntouchedAddress)
{
    auto in = inputs({"finmod", "res2", "other"});
    in.offeredListReceived = true;
    in.autoDetectedMods = "res2;FINMOD";
    ServerSetup setup(in, networkEntry("other"));
    EXPECT_TRUE(setup.autoDetectEnabled());
    // useAutoDetected replaces the to-load list with the detected names as written, takes their
    // matches out of available and returns the previously loaded "other" there.
    setup.useAutoDetected();
    EXPECT_EQ(setup.toLoad(), (Names{"res2", "FINMOD"}));
    EXPECT_EQ(setup.available(), (Names{"other"}));

    // Once the address is edited the button stays off, even when the text is set back to the
    // original.
    setup.addressEdited();
    EXPECT_FALSE(setup.autoDetectEnabled());
    setup.setTexts("192.0.2.1:2302", "", "Club", "", ""); // the old text again
    EXPECT_FALSE(setup.autoDetectEnabled());

    in.editing = false;
    EXPECT_FALSE(ServerSetup(in, networkEntry("")).autoDetectEnabled());
    in.editing = true;
    in.offeredListReceived = false;
    EXPECT_FALSE(ServerSetup(in, networkEntry("")).autoDetectEnabled());
}

TEST(ServerSetup, CopyFromOffersTwoHundredEntriesAndTakesEveryValue)
{
    auto in = inputs({"a", "b"});
    for (int i = 0; i < 250; ++i) {
        ServerEntry entry = networkEntry(i == 7 ? "b" : "");
        // Each name is 60 characters plus a number, so a cut made by the menu shows.
        entry.name = std::string(60, 'n') + std::to_string(i);
        entry.local = i == 7;
        entry.executable = "game" + std::to_string(i) + ".exe";
        in.servers.push_back(entry);
    }
    ServerSetup setup(in, networkEntry(""));
    const auto names = setup.copyFromNames();
    // copyFromNames offers only the first 200 servers, each name cut to 50 characters.
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names[0], std::string(50, 'n'));
    // copyFrom takes the local flag, the executable and the manual mods of that entry, rebuilding
    // both mod lists from them.
    setup.copyFrom(7);
    EXPECT_TRUE(setup.values().local);
    EXPECT_EQ(setup.values().executable, "game7.exe");
    EXPECT_EQ(setup.toLoad(), (Names{"b"}));
    EXPECT_EQ(setup.available(), (Names{"a"}));
    EXPECT_FALSE(setup.autoDetectEnabled());
    setup.copyFrom(230); // beyond the menu
    // An index beyond the 200 offered leaves every value as it was.
    EXPECT_EQ(setup.values().executable, "game7.exe");
}

TEST(ServerSetup, OkTrimsTheTextsButNotThePassword)
{
    ServerSetup setup(inputs({}), networkEntry(""));
    // setTexts takes address, password, name, startup parameters and executable, in that order.
    setup.setTexts("  club.example.org:2302 ", " secret ", "\tClub ", " -name=X ", " FLASHPOINTRESISTANCE.EXE ");
    const auto entry = setup.result();
    EXPECT_EQ(entry.address, "club.example.org:2302");
    // result trims every text except the password, whose spaces are kept.
    EXPECT_EQ(entry.password, " secret ");
    EXPECT_EQ(entry.name, "Club");
    EXPECT_EQ(entry.startupParameters, "-name=X");
    EXPECT_EQ(entry.executable, "FLASHPOINTRESISTANCE.EXE");
}

TEST(ServerSetup, AFolderFromTheBrowserIsLoadedOnce)
{
    ServerSetup setup(inputs({"finmod"}), networkEntry(""));
    // addFolder loads a name unless a loaded one matches it ignoring case or it is blank, takes a
    // matching folder off the available side, and accepts a path with a backslash as written.
    EXPECT_TRUE(setup.addFolder("FinMod"));
    EXPECT_FALSE(setup.addFolder("finmod"));
    EXPECT_FALSE(setup.addFolder("  "));
    EXPECT_TRUE(setup.addFolder("mods\\deep"));
    EXPECT_EQ(setup.toLoad(), (Names{"FinMod", "mods\\deep"}));
    EXPECT_TRUE(setup.available().empty());
}

TEST(ModList, SplitAndJoin)
{
    // splitModList drops empty and blank parts, and joinModList puts ";" between names with none
    // at the ends, giving "" for no names.
    EXPECT_EQ(splitModList(""), Names{});
    EXPECT_EQ(splitModList(";;"), Names{});
    EXPECT_EQ(splitModList(" a ; ;B;b"), (Names{"a", "B", "b"}));
    EXPECT_EQ(joinModList({"x", "y", "z"}), "x;y;z");
    EXPECT_EQ(joinModList({}), "");
}

} // namespace
