// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/SelfUpgrade.h"
#include "gamefolder/GameFolder.h"
#include "launch/GameLaunch.h"
#include "monitor/MonitorDisplay.h"

#include <optional>
#include <string>
#include <vector>

namespace garrison {

// What the main window shows and asks. The controller decides; the window
// shows and forwards. Launch questions come through LaunchView, and what the
// monitor cycle shows goes to the window directly, through MonitorDisplay.
class MainView : public LaunchView, public MonitorDisplay {
public:
    // Both bases ask for it; the window's one box answers both.
    void clearLaunchBox() override = 0;
    // Where the news link and the banner lead, for their tool tips.
    virtual void setLinkTarget(const std::string &link) = 0;
    virtual void checkNotifyBox() = 0;
    virtual void clearAlarmBox() = 0;
    virtual void clearPlayers() = 0;
    // A server is being polled: showFirstAnswer() is worth calling often until it shows.
    virtual void awaitFirstAnswer() = 0;

    // The server selection box: its rows and the selected one (-1: none).
    virtual void setServerRows(const std::vector<std::string> &names, int selected) = 0;
    // With no server in the list, what a new player can do to get one.
    virtual void showNoServerHelp(bool shown) = 0;
    virtual void setAddressValue(const std::string &text) = 0;
    // secret: a password, shown masked until the player asks to see it.
    virtual void setPasswordValue(const std::string &text, bool secret) = 0;

    // The Manager opens once the database is ready.
    virtual void enableManager(bool enabled) = 0;
    // Play now, Edit and Delete act on the chosen server: without one they do nothing.
    virtual void enableServerActions(bool enabled) = 0;
    virtual void closeScanProgress() = 0;
    // The first-run message box; returns when the player closed it.
    virtual void showFirstRun() = 0;
    // A message the player reads once, such as a crash's change undone.
    virtual void showNotice(const std::string &text) = 0;
    // Where the game is, when neither the settings nor discovery know.
    virtual std::optional<std::string> askGameFolder(const DiscoveryPlaces &places) = 0;
    virtual void moveWindow(std::int32_t left, std::int32_t top) = 0;

    // The watch's news ("Alice is on Night Ops (12/32)"), each told once, on the desktop.
    virtual void showWatchNews(const std::vector<std::string> &texts) = 0;
    // A web link, in the player's browser.
    virtual void openLink(const std::string &link) = 0;
    // An upgrade runs: the window takes no input until it has ended.
    virtual void upgradeStarted() = 0;
    // staged: the new files wait in places.staging() for the setup program,
    // which the window starts before it closes; else the window is usable again.
    virtual void upgradeEnded(bool staged, const UpgradePlaces &places) = 0;
};

} // namespace garrison
