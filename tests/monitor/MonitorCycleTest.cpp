// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MonitorCycle.h"

#include "lang/LanguageLoader.h"

#include <gtest/gtest.h>

#include <map>

using namespace garrison;

namespace {

// Keeps what the window would show and logs the actions.
class RecordingView : public MonitorDisplay, public MonitorDecisions {
public:
    // Only the last text set for each field is kept, so a test sees what the window would show
    // after a tick.
    std::map<MonitorField, std::string> fields;
    std::string managerCaption, linkCaption;
    std::vector<std::string> actions;                      // "sound N", "flash", "play now", "rename X", ...
    std::vector<std::pair<std::string, std::string>> rows; // name, "score/deaths"
    // Inputs the cycle reads back through the checked and scanHasEnded methods. scanEnded_ is what
    // scanHasEnded reports and is distinct from the scanEnded() action.
    bool notify = true, launch = false, alarm = false, launchEnabled = false, scanEnded_ = false;
    // An empty value means no server is selected. renameSelectedServer updates the name, so a
    // later tick sees the new name and does not rename again.
    std::optional<SelectedServer> selected;

    void setFieldText(MonitorField field, const std::string &text) override { fields[field] = text; }
    void setManagerCaption(const std::string &text) override { managerCaption = text; }
    void setLinkCaption(const std::string &text) override { linkCaption = text; }
    void showLinkButton(bool shown) override { actions.push_back(shown ? "link shown" : "link hidden"); }
    void enableLaunchBox(bool enabled) override { launchEnabled = enabled; }
    // Unticking the box here is how the launch test sees that play now runs only once.
    void clearLaunchBox() override { launch = false; }
    bool notifyChecked() const override { return notify; }
    bool launchChecked() const override { return launch; }
    bool alarmChecked() const override { return alarm; }
    void flashCaption() override { actions.push_back("flash"); }
    void playSound(int id) override { actions.push_back("sound " + std::to_string(id)); }
    void runPlayNow() override { actions.push_back("play now"); }
    // The assertion requires the cycle to add each new player as the last row.
    void insertPlayerRow(std::size_t index, const std::string &name) override
    {
        ASSERT_EQ(index, rows.size());
        rows.push_back({name, ""});
    }
    void setPlayerRow(std::size_t index, const std::string &score, const std::string &deaths) override
    {
        // at() throws on a row index that was never inserted.
        rows.at(index).second = score + "/" + deaths;
    }
    // Later rows move up one place, the same way the window's list would shift.
    void removePlayerRow(std::size_t index) override { rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index)); }
    std::optional<SelectedServer> selectedServer() const override { return selected; }
    void renameSelectedServer(const std::string &name) override
    {
        actions.push_back("rename " + name);
        selected->name = name;
    }
    bool scanHasEnded() const override { return scanEnded_; }
    void scanEnded() override { actions.push_back("scan ended"); }
    void showScanProgress() override { actions.push_back("scan progress"); }
    void offeredListArrived() override { actions.push_back("list arrived"); }
    void startNewsPicture(const std::string &url) override { actions.push_back("picture " + url); }

    // Returns the actions so far and leaves an empty list, so each tick's result holds only that
    // tick's calls.
    std::vector<std::string> take() { return std::exchange(actions, {}); }
};

using Actions = std::vector<std::string>;

// The fixture passes the view both as the display and as the source of decisions. status is the
// store the test writes and the cycle reads, and offered receives any handed-over list.
class MonitorCycleTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so view, status and offered exist before cycle is
    // given references to them. The static language table is initialized before any fixture is
    // constructed.
    MonitorCycleTest() : cycle(view, view, status, language, offered)
    {
        // A known implementation counts as an answer. With Unknown, the silent-server text appears
        // instead.
        status.record.implementation = Implementation::Sockets;
        cycle.setMonitoring(true);
    }

    // Runs one tick with the server in state; what the view was asked to do.
    Actions tickIn(std::uint32_t state)
    {
        status.record.gameState = state;
        // The clock advances one tick before each call. The alarm test treats 20 ticks as ten
        // seconds.
        now += MonitorCycle::kTickMs;
        cycle.tick(now);
        return view.take();
    }

    // The expected texts below, such as "Playing" and "Creating", are what this table yields for a
    // path that does not exist.
    static inline const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    RecordingView view;
    StatusStore status;
    MemoryStream offered;
    MonitorCycle cycle;
    std::uint32_t now = 100000;
};

// A change between recorded states plays a sound and flashes the caption. A repeated state adds
// nothing. States 0 and 7 are not recorded, so 14 after 0 is no change. Entering 4 sounds, while 4
// to 2 is recorded without a sound.
TEST_F(MonitorCycleTest, AnnouncementsAndTheirSounds)
{
    const struct {
        const char *name;
        std::vector<std::uint32_t> states;
        Actions sounds;
    } cases[] = {
        {"playing then debriefing", {14, 14, 9, 9, 9}, {"sound 139", "flash", "sound 140", "flash"}},
        {"setting up, then briefing silently", {12, 13, 14}, {"sound 138", "flash", "sound 139", "flash"}},
        {"waiting, then briefing rings", {6, 13}, {"sound 137", "flash", "sound 138", "flash"}},
        {"idle and unknown codes are not recorded", {14, 0, 14, 7, 14}, {"sound 139", "flash"}},
        {"editing a mission is recorded silently", {4, 2}, {"sound 135", "flash"}},
    };
    for (const auto &c : cases) {
        // clear() resets the implementation too, so it is set again. The cycle keeps the last
        // recorded state across cases. Each case therefore opens with a state unlike the previous
        // case's last one, so its first tick still sounds.
        status.clear();
        status.record.implementation = Implementation::Sockets;
        Actions heard;
        for (const auto state : c.states) {
            const auto actions = tickIn(state);
            heard.insert(heard.end(), actions.begin(), actions.end());
        }
        EXPECT_EQ(heard, c.sounds) << c.name;
    }
    // State 2, left from the last case, shows as "Creating". Code 7 has no text and shows as the
    // number itself.
    EXPECT_EQ(view.fields[MonitorField::Status], "Creating");
    tickIn(7);
    EXPECT_EQ(view.fields[MonitorField::Status], "7");
}

// A change seen while notify is off is recorded silently. Turning notify on again at 9 finds no
// change, and only the move back to 14 sounds.
TEST_F(MonitorCycleTest, NotifyOffThenOnMissesTheChange)
{
    tickIn(14);
    view.notify = false;
    EXPECT_TRUE(tickIn(9).empty());
    view.notify = true;
    EXPECT_TRUE(tickIn(9).empty());
    EXPECT_EQ(tickIn(14), (Actions{"sound 139", "flash"}));
}

// The launch box is enabled while playing. At the game's end it runs play now once, then is
// unticked and disabled.
TEST_F(MonitorCycleTest, GameEndLaunchesOnceAndTheAlarmRingsEveryTwoSeconds)
{
    view.launch = true;
    tickIn(14);
    EXPECT_TRUE(view.launchEnabled);
    view.notify = false;
    EXPECT_EQ(tickIn(9), Actions{"play now"});
    EXPECT_FALSE(view.launch);
    EXPECT_FALSE(view.launchEnabled);
    EXPECT_TRUE(tickIn(9).empty());

    view.alarm = true;
    int rings = 0;
    // A ring comes only on ticks whose counter is a multiple of 4. Twenty ticks give 5 rings.
    for (int tick = 0; tick < 20; ++tick) { // ten seconds
        const auto actions = tickIn(9);
        rings += static_cast<int>(std::count(actions.begin(), actions.end(), "sound 161"));
        if (!actions.empty()) {
            EXPECT_EQ(cycle.tickCounter() % 4, 0u);
        }
    }
    EXPECT_EQ(rings, 5);
    // Silent while no game has ended (notify is off, so nothing else plays).
    for (const std::uint32_t running : {0u, 12u, 13u, 14u}) {
        for (int tick = 0; tick < 4; ++tick)
            EXPECT_TRUE(tickIn(running).empty()) << running;
    }
}

// Players and the maximum join as "5/30", and the two params join with ", ". "linux" is
// capitalised and "opflashr" gets its long name. Fields never given show "0". Elapsed shows "n/a"
// because no state change has been seen yet. AutoAddon shows "n/a" because the addon database is
// not ready.
TEST_F(MonitorCycleTest, FieldTexts)
{
    ServerStatus &r = status.record;
    r.description = "Dedicated server on Coop Night";
    r.mission = "1-8 Rescue";
    r.players = 5;
    r.maxPlayers = "30";
    r.gameName = "opflashr";
    r.platform = "linux";
    r.param1 = "1";
    r.param2 = "2";
    r.passwordRequired = true;
    r.equalModRequired = 1;
    r.implementation = Implementation::DirectPlay;
    tickIn(14);
    const std::map<MonitorField, std::string> wanted = {
        {MonitorField::Description, "Dedicated server on Coop Night"},
        {MonitorField::Mission, "1-8 Rescue"},
        {MonitorField::ServerType, "Flashpoint Resistance"},
        {MonitorField::LoggedOn, "5/30"},
        {MonitorField::Map, ""},
        {MonitorField::Param, "1, 2"},
        {MonitorField::Platform, "Linux"},
        {MonitorField::Version, "0"},
        {MonitorField::RequiredVersion, "0"},
        {MonitorField::Ping, "0"},
        {MonitorField::Port, "0"},
        {MonitorField::Locked, "Yes"},
        {MonitorField::Implementation, "DirectPlay"},
        {MonitorField::EqualMods, "Yes"},
        {MonitorField::Status, "Playing"},
        {MonitorField::Elapsed, "n/a"},
        {MonitorField::AutoAddon, "n/a"},
    };
    EXPECT_EQ(view.fields, wanted);

    // Other game names and platforms show as they are; VBS1 names itself.
    r.gameName = "";
    // The type field shows VBS1 even with no game name. The implementation field shows Vbs1 as
    // "Sockets".
    r.implementation = Implementation::Vbs1;
    r.platform = "amiga";
    tickIn(14);
    EXPECT_EQ(view.fields[MonitorField::ServerType], "VBS1");
    EXPECT_EQ(view.fields[MonitorField::Platform], "amiga");
    EXPECT_EQ(view.fields[MonitorField::Implementation], "Sockets");
}

TEST_F(MonitorCycleTest, TimeLeftFifteenMeansUnknownUnlessAfterSixteen)
{
    // Answers in turn, and what the field shows after each.
    const std::pair<const char *, const char *> steps[] = {
        {"15", "Unknown"}, {"16", "16"}, {"15", "15"}, {"", "15"}, {"3", "3"}, {"15", "Unknown"},
    };
    // "15" reads as Unknown unless the previous answer was 16. An empty answer keeps the last text
    // shown.
    for (const auto &[answer, shown] : steps) {
        status.record.timeLeft = answer;
        tickIn(14);
        EXPECT_EQ(view.fields[MonitorField::TimeLeft], shown) << answer;
    }
}

TEST_F(MonitorCycleTest, ElapsedClock)
{
    tickIn(13);
    EXPECT_EQ(view.fields[MonitorField::Elapsed], "n/a"); // no change seen yet
    // The 13 to 14 change starts the clock. Two ticks per second for 7321 seconds gives 2 h
    // (7200), 2 min (120) and 1 s.
    tickIn(14);                                           // starts now
    for (int tick = 0; tick < 7321 * 2; ++tick)
        tickIn(14);
    EXPECT_EQ(view.fields[MonitorField::Elapsed], "02:02:01");
    // Leaving state 14 restarts the clock from zero.
    tickIn(9);
    EXPECT_EQ(view.fields[MonitorField::Elapsed], "00:00:00");

    // A base from the Auto-Addon server: the mission started 65 s ago.
    status.clear();
    status.record.implementation = Implementation::Sockets;
    status.record.elapsedKnown = true;
    status.record.elapsedState = 14;
    // 65000 ms is shown as 00:01:05 one tick later, so the part below a second is not shown.
    status.record.elapsedBase = 65000;
    status.record.elapsedStart = now;
    tickIn(14);
    EXPECT_EQ(view.fields[MonitorField::Elapsed], "00:01:05");
}

// Bob's row is removed and Dave is added at the end. Carol keeps her row after Alice even though
// the new list names her first, so rows follow first appearance.
TEST_F(MonitorCycleTest, PlayersKeepTheirRows)
{
    status.record.playerList = {{"Alice", "1", "0"}, {"Bob", "2", "1"}, {"Carol", "0", "0"}};
    tickIn(14);
    status.record.playerList = {{"Carol", "3", "0"}, {"Alice", "1", "2"}, {"Dave", "0", "0"}};
    tickIn(14);
    const std::vector<std::pair<std::string, std::string>> wanted = {
        {"Alice", "1/2"}, {"Carol", "3/0"}, {"Dave", "0/0"}};
    EXPECT_EQ(view.rows, wanted);
    status.record.playerList.clear();
    tickIn(14);
    EXPECT_TRUE(view.rows.empty());
}

// Only a server still named by its address takes the description, with a leading "Dedicated server
// on " dropped. A chosen name or an empty description leaves it alone.
TEST_F(MonitorCycleTest, UnnamedServerTakesItsDescription)
{
    const struct {
        std::string name;
        std::string description;
        Actions actions;
    } cases[] = {
        {"192.0.2.1:2302", "Dedicated server on Coop Night", {"rename Coop Night"}},
        {"192.0.2.1:2302", "Coop Night", {"rename Coop Night"}},
        {"My server", "Coop Night", {}},
        {"192.0.2.1:2302", "", {}},
    };
    for (const auto &c : cases) {
        status.clear();
        status.record.implementation = Implementation::Sockets;
        status.record.description = c.description;
        view.selected = SelectedServer{c.name, "192.0.2.1:2302"};
        view.notify = false;
        EXPECT_EQ(tickIn(0), c.actions) << c.name << " / " << c.description;
        EXPECT_TRUE(tickIn(0).empty()); // once renamed, it stays
    }
}

// A server that never answers says so after ten seconds, counting on; its
// first answer puts its own description back, an empty one too.
TEST_F(MonitorCycleTest, ASilentServerSaysSoUntilItAnswers)
{
    status.record.implementation = Implementation::Unknown;
    view.selected = SelectedServer{"Club", "127.0.0.1:2999"};
    // Choosing a server starts the silence count. Twenty ticks pass quietly, and the 21st shows 10
    // s. After that the count rises by one second every two ticks.
    cycle.selectionChanged();
    for (int tick = 0; tick < 20; ++tick) {
        tickIn(0);
        EXPECT_EQ(view.fields[MonitorField::Description], "") << "tick " << tick;
    }
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::Description], "No answer from 127.0.0.1:2999 for 10 s");
    tickIn(0);
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::Description], "No answer from 127.0.0.1:2999 for 11 s");

    status.record.implementation = Implementation::Sockets;
    // An answer puts the server's own description back, here an empty one.
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::Description], "");

    // Chosen anew: the count starts again.
    status.record.implementation = Implementation::Unknown;
    cycle.selectionChanged();
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::Description], "");
}

// The field shows "n/a" until the addon database is ready and while a scan runs. The progress
// action fires once during the scan.
TEST_F(MonitorCycleTest, AutoAddonFieldAndHandOver)
{
    view.notify = false;
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::AutoAddon], "n/a");
    status.addonDatabaseReady = true;
    cycle.scanStarted(now);
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::AutoAddon], "n/a"); // the scan runs
    EXPECT_EQ(tickIn(0), Actions{});
    EXPECT_EQ(tickIn(0), Actions{});
    EXPECT_EQ(tickIn(0), Actions{"scan progress"}); // two seconds into the scan, once
    EXPECT_EQ(tickIn(0), Actions{});

    status.record.addonServerState = AddonServerState::Transferring;
    status.record.expectedChunks = 2;
    status.record.receivedChunks = 2;
    status.offeredList = std::vector<std::uint8_t>{'a', 'b', 'c'};
    // A finished transfer is held until the view reports the scan ended. It is then handed over:
    // the store's list moves into offered, rewound to position 0, and the store is emptied.
    EXPECT_EQ(tickIn(0), Actions{}); // not before the scan has ended
    view.scanEnded_ = true;
    EXPECT_EQ(tickIn(0), (Actions{"scan ended", "list arrived"}));
    EXPECT_EQ(view.fields[MonitorField::AutoAddon], "Yes");
    EXPECT_FALSE(status.offeredList);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered.position(), 0u);
    EXPECT_EQ(tickIn(0), Actions{});

    // NotAnswered shows as "Querying".
    status.record.addonServerState = AddonServerState::NotAnswered;
    tickIn(0);
    EXPECT_EQ(view.fields[MonitorField::AutoAddon], "Querying");
}

TEST_F(MonitorCycleTest, CaptionsBlink)
{
    // With downloads wanted, the manager caption alternates between Download and Addons each tick.
    // Without them, it settles on "Manager".
    cycle.setMonitoring(false);
    cycle.setDownloadsWanted(true);
    std::vector<std::string> captions;
    for (int tick = 0; tick < 2; ++tick) {
        tickIn(0);
        captions.push_back(view.managerCaption);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Download", "Addons"}));
    cycle.setDownloadsWanted(false);
    tickIn(0);
    EXPECT_EQ(view.managerCaption, "Manager");

    status.news = {"http://x/banner.gif", "Upgrade now", "http://x/g.ozp", true};
    // The news picture is started once and the link shown. The link caption is then blank on one
    // tick in four, until upgrade progress takes its place.
    EXPECT_EQ(tickIn(0), (Actions{"picture http://x/banner.gif", "link shown"}));
    std::string link;
    for (int tick = 0; tick < 4; ++tick) {
        tickIn(0);
        link += view.linkCaption.empty() ? "_" : "T";
    }
    EXPECT_EQ(std::count(link.begin(), link.end(), '_'), 1);
    // While the upgrade downloads, its progress replaces the news.
    status.upgradeStatus = "40% downloaded";
    tickIn(0);
    EXPECT_EQ(view.linkCaption, "40% downloaded");
}

TEST_F(MonitorCycleTest, NewsWithoutTextHidesTheLink)
{
    // News without text hides the link. The sound follows because notify is on by default and 14
    // is the first state seen.
    status.news = {"http://x/banner.gif", "", "", false};
    EXPECT_EQ(tickIn(14), (Actions{"picture http://x/banner.gif", "link hidden", "sound 139", "flash"}));
    EXPECT_EQ(tickIn(14), Actions{});
}

} // namespace
