// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainView.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace garrison::test {

// Keeps what the window would show; the questions are answered from fields.
class RecordingMainView final : public MainView {
public:
    // Keeps the last text set for each monitor field; a later call for the same field overwrites
    // it.
    std::map<MonitorField, std::string> fields;
    std::vector<std::string> rows;
    // Starts at -2; setServerRows overwrites it with whatever selection it is given.
    int selectedRow = -2;
    std::string address, password;
    bool passwordSecret = false;
    bool noServerHelp = false;
    // A row is pushed with an empty second half by insertPlayerRow and filled in only when
    // setPlayerRow runs for its index.
    std::vector<std::pair<std::string, std::string>> players; // name, "score/deaths"
    // Ordered log of what the window was asked to do, one string per effect, such as "open <link>"
    // or "notice <text>"; tests clear it and compare entries or their prefixes.
    std::vector<std::string> actions;
    int awaits = 0; // times the first answer was awaited
    // The answers for notifyChecked, launchChecked and alarmChecked; checkNotifyBox,
    // clearLaunchBox and clearAlarmBox change them as a click would.
    bool notify = false, launch = false, alarm = false;
    // Returned by askEqualMods; Force unless a test sets another answer.
    EqualModAnswer equalModAnswer = EqualModAnswer::Force;
    // Returned by askGameFolder; empty by default, so the question gets no folder back.
    std::optional<std::string> gameFolderAnswer;
    std::string started; // executable and parameters of the last start

    void setFieldText(MonitorField field, const std::string &text) override { fields[field] = text; }
    std::string managerCaption;
    void setManagerCaption(const std::string &text) override { managerCaption = text; }
    std::string linkCaption;
    bool linkButtonShown = false;
    bool serverActions = true; // as a window opens: enabled
    void setLinkCaption(const std::string &text) override { linkCaption = text; }
    std::string linkTarget;
    void setLinkTarget(const std::string &link) override { linkTarget = link; }
    void showLinkButton(bool shown) override { linkButtonShown = shown; }
    void enableLaunchBox(bool) override {}
    bool notifyChecked() const override { return notify; }
    bool launchChecked() const override { return launch; }
    bool alarmChecked() const override { return alarm; }
    void checkNotifyBox() override { notify = true; }
    // Unchecks the alarm and logs it, so a test sees both the box state and the order of the clear
    // among other actions.
    void clearAlarmBox() override
    {
        alarm = false;
        actions.push_back("alarm cleared");
    }
    void flashCaption() override {}
    void playSound(int id) override { actions.push_back("sound " + std::to_string(id)); }
    // Rows may only be appended: an index other than the current row count fails the test, and
    // since ASSERT_EQ returns from this function, no row is added.
    void insertPlayerRow(std::size_t index, const std::string &name) override
    {
        ASSERT_EQ(index, players.size());
        players.push_back({name, ""});
    }
    // at() throws for an index with no row, so a score for a row that was never inserted cannot
    // pass unseen.
    void setPlayerRow(std::size_t index, const std::string &score, const std::string &deaths) override
    {
        players.at(index).second = score + "/" + deaths;
    }
    // Erasing shifts every later row down by one, so their indexes each drop by one.
    void removePlayerRow(std::size_t index) override { players.erase(players.begin() + static_cast<long>(index)); }
    void clearPlayers() override { players.clear(); }
    void awaitFirstAnswer() override { ++awaits; }
    // Keeps the names and the selection exactly as given, so tests can check both after a list
    // change.
    void setServerRows(const std::vector<std::string> &names, int selected) override
    {
        rows = names;
        selectedRow = selected;
    }
    void showNoServerHelp(bool shown) override { noServerHelp = shown; }
    void setAddressValue(const std::string &text) override { address = text; }
    void setPasswordValue(const std::string &text, bool secret) override
    {
        password = text;
        passwordSecret = secret;
    }
    void enableManager(bool enabled) override { actions.push_back(enabled ? "manager on" : "manager off"); }
    void enableServerActions(bool enabled) override { serverActions = enabled; }
    void showScanProgress() override { actions.push_back("scan progress"); }
    void closeScanProgress() override { actions.push_back("scan progress closed"); }
    void showFirstRun() override { actions.push_back("first run"); }
    void showNotice(const std::string &text) override { actions.push_back("notice " + text); }
    // The discovery places are ignored; the question is logged and the preset answer returned.
    std::optional<std::string> askGameFolder(const DiscoveryPlaces &) override
    {
        actions.push_back("asked for the game folder");
        return gameFolderAnswer;
    }
    void moveWindow(std::int32_t left, std::int32_t top) override
    {
        actions.push_back("moved to " + std::to_string(left) + "," + std::to_string(top));
    }

    // Logged before answering, so tests can tell whether the question was asked at all.
    EqualModAnswer askEqualMods() override
    {
        actions.push_back("equal mods?");
        return equalModAnswer;
    }
    // Missing packages are always answered with Cancel, and a missing mod is always confirmed.
    MissingAnswer askMissingPackages(const std::vector<std::string> &) override { return MissingAnswer::Cancel; }
    bool confirmMissingMod(const std::string &) override { return true; }
    void openManager() override {}
    void clearLaunchAndAlarm() override {}
    void clearLaunchBox() override { launch = false; }
    void showError(const std::string &label) override { actions.push_back("error " + label); }
    // Records the executable and parameters joined by one space, ignores the first argument and
    // reports the start as done.
    bool start(const std::string &, const std::string &executable, const std::string &parameters) override
    {
        started = executable + " " + parameters;
        return true;
    }
    // Logs "minimised" when the window is kept running after a launch, else "closed".
    void launched(bool keepRunning) override { actions.push_back(keepRunning ? "minimised" : "closed"); }
    void settingsChanged() override { actions.push_back("settings changed"); }
    void startNewsPicture(const std::string &url) override { actions.push_back("banner " + url); }
    void openLink(const std::string &link) override { actions.push_back("open " + link); }
    // One "watch" action per text, in the order given.
    void showWatchNews(const std::vector<std::string> &texts) override
    {
        for (const auto &text : texts)
            actions.push_back("watch " + text);
    }
    void upgradeStarted() override { actions.push_back("upgrade started"); }
    // Logs only whether the upgrade was staged; the places are not recorded.
    void upgradeEnded(bool staged, const UpgradePlaces &) override
    {
        actions.push_back(staged ? "upgrade staged" : "upgrade failed");
    }
};

} // namespace garrison::test
