// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DatabaseKeeper.h"

#include "RecordingMainView.h"

#include "aaserver/OfferedBlockWriter.h"
#include "addondb/DatabaseFile.h"
#include "lang/LanguageLoader.h"
#include "support/Loopback.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace garrison;

namespace {

const LanguageTable &language()
{
    static const LanguageTable table = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    return table;
}

// Serializes one offered package, named after the argument with one addons file, into a stream the
// way a server block would be.
MemoryStream offeredList(const std::string &package)
{
    OfferedContent content;
    content.packages = {{"http://x/" + package + ".zip", 10, package, "", 7, {{"addons\\" + package + ".pbo", 3, 1}}}};
    MemoryStream stream;
    const auto block = writeOfferedBlock(content);
    stream.write(block.data(), block.size());
    return stream;
}

// The database part alone: a first scan, then a list that waits while the Manager works.
TEST(DatabaseKeeper, AListThatArrivesWhileTheManagerIsOpenWaitsForItsClose)
{
    test::TempFolder temp;
    temp.write("game/OperationFlashpoint.exe", "exe");
    temp.write("game/AddOns/old.pbo", "old");
    test::RecordingMainView view;
    DatabaseKeeper keeper(language(), temp / "garrison.dat");
    Options options;
    options.gameFolder = temp.path() + "/game/";
    keeper.start(options, view);
    // Without garrison.dat the view is told of a first run.
    EXPECT_EQ(view.actions, std::vector<std::string>{"first run"}) << "no garrison.dat yet";
    ASSERT_TRUE(keeper.scanRunning());
    // takeScanStart reports the start only once.
    EXPECT_TRUE(keeper.takeScanStart());
    EXPECT_FALSE(keeper.takeScanStart()) << "once";
    // The scan runs in the background; 20 seconds leaves room for slow machines.
    ASSERT_TRUE(test::eventually([&] { return keeper.scanHasEnded(); }, std::chrono::seconds(20)));
    // finishScan must come before the keeper is ready.
    keeper.finishScan();
    ASSERT_TRUE(keeper.ready());
    EXPECT_FALSE(std::filesystem::exists(temp / "garrison.dat")) << "the scan alone writes nothing";
    // save returns a Failure that is false on success, and only save creates the file.
    EXPECT_FALSE(keeper.save());
    EXPECT_TRUE(std::filesystem::exists(temp / "garrison.dat"));

    const MemoryStream list = offeredList("tanks");
    keeper.managerOpening();
    keeper.listArrived();
    // While the Manager is open the list waits, and takeUpWaitingList gives an empty result.
    EXPECT_FALSE(keeper.takeUpWaitingList(list)) << "the Manager works on the old list";
    EXPECT_TRUE(keeper.database().offered().packages.empty());
    keeper.managerClosed();
    // The result holds whether a required package is missing.
    const auto wanted = keeper.takeUpWaitingList(list);
    ASSERT_TRUE(wanted);
    EXPECT_TRUE(*wanted) << "tanks is required and missing";
    ASSERT_EQ(keeper.database().offered().packages.size(), 1u);
    EXPECT_FALSE(keeper.takeUpWaitingList(list)) << "taken once";

    // Forgetting the list empties the offered packages.
    keeper.forgetOfferedList();
    EXPECT_TRUE(keeper.database().offered().packages.empty());
}

TEST(DatabaseKeeper, AFailedSaveNamesTheFileAndItsReason)
{
    test::TempFolder temp;
    // A folder in the file's place makes the save fail.
    std::filesystem::create_directories(temp / "garrison.dat");
    DatabaseKeeper keeper(language(), temp / "garrison.dat");
    keeper.database().setGameFolder(temp.path() + "/");
    // makeRoot gives the database a tree to save.
    keeper.database().makeRoot();
    const Failure failure = keeper.save();
    ASSERT_TRUE(failure);
    // rfind at position 0 tests that the reason starts with the file's path; the error code is
    // nonzero.
    EXPECT_EQ(failure.why().rfind(temp / "garrison.dat", 0), 0u) << failure.why();
    EXPECT_NE(failure.error(), 0);
}

} // namespace
