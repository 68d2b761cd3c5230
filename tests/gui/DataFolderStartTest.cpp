// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/GuiTestSupport.h"
#include "support/TempFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

using namespace garrison;

namespace {

// Started from the desktop menu in an empty home, then ended by the session.
TEST(DataFolderStart, TheMenuEntryWorksInTheDataFolderAndTheSessionsEndSavesThere)
{
    // Everything the program writes lands inside this temporary tree, so the checks at the end can
    // walk it whole.
    test::TempFolder temp;
    std::filesystem::create_directories(temp / "home");
    std::filesystem::create_directories(temp / "started-here");
    // The working directory is a separate empty folder, so any file written relative to it shows
    // up in the is_empty check below.
    QProcess garrison;
    garrison.setWorkingDirectory(QString::fromStdString(temp / "started-here"));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(temp / "home"));
    environment.remove("XDG_DATA_HOME");
    // Without WINEPREFIX, discovery cannot reach a real prefix on the machine running the tests.
    environment.remove("WINEPREFIX");
    environment.insert("TMPDIR", QString::fromStdString(temp.path())); // its single-instance socket
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    garrison.setProcessEnvironment(environment);
    garrison.start(GARRISON_BINARY, {"--data-folder"});
    ASSERT_TRUE(garrison.waitForStarted(5000));
    const std::string data = temp / "home/.local/share/garrison";
    // The data folder appearing shows that start-up has run far enough to be ended meanwhile.
    ASSERT_TRUE(test::waitFor([&] { return std::filesystem::exists(data); }));

    // No game anywhere: it asks where the game is; the session ends meanwhile.
    kill(static_cast<pid_t>(garrison.processId()), SIGTERM);
    // SIGTERM is expected to end the program normally with exit code 0, not by the signal itself.
    ASSERT_TRUE(garrison.waitForFinished(10000));
    EXPECT_EQ(garrison.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(garrison.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(data + "/garrison.sav"));
    EXPECT_TRUE(std::filesystem::is_empty(temp / "started-here"));
    // Any file whose name starts with "garrison." must sit directly in the data folder, wherever
    // else the program might have written it.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(temp.path())) {
        if (entry.path().filename().string().starts_with("garrison.")) {
            EXPECT_EQ(entry.path().parent_path(), data) << entry.path();
        }
    }
}

} // namespace
