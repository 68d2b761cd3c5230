// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainController.h"

#include "RecordingMainView.h"

#include "aaserver/OfferedBlockWriter.h"
#include "addondb/DatabaseFile.h"
#include "autoaddon/AutoAddonPeer.h"
#include "central/CentralPeer.h"
#include "gameserver/GameServerPeer.h"
#include "lang/LanguageLoader.h"
#include "monitor/QueryPackets.h"
#include "servers/LinuxSettings.h"
#include "servers/SettingsFile.h"
#include "support/Loopback.h"
#include "support/SilentServer.h"
#include "support/TempFolder.h"
#include "support/UdpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace garrison;
using test::eventually;
using test::RecordingMainView;

namespace {

using Names = std::vector<std::string>;

// Each test gets a temp folder holding a game folder and the settings file that start() writes.
// Auto-Addon is off unless a test turns it on, so most tests do no database scan.
class MainControllerTest : public ::testing::Test {
protected:
    MainControllerTest()
    {
        // An executable and a subfolder are enough for the controller to take this as the game
        // folder. finmod later shows up in setupInputs().
        temp.write("game/FLASHPOINTRESISTANCE.EXE", "");
        temp.write("game/finmod/readme.txt", "");
        settings.options.gameFolder = temp / "game/";
        settings.options.autoAddonEnabled = false;
    }

    // Saves the test's settings first, so a test must set settings and resolve before calling
    // this. The places point to folders that do not exist. pollInterval is kept short for quick
    // polls.
    MainController &start()
    {
        // SettingsFile::save gives a false result when it succeeded.
        EXPECT_FALSE(SettingsFile::save(settings, temp / "garrison.sav"));
        MainStart start;
        start.folder = temp.path();
        start.places = {temp / "noprefix", temp / "nohome"};
        start.pollInterval = 100;
        start.programFolder = programFolder;
        start.resolve = resolve;
        // Reassigning destroys any earlier controller first. That lets a test call start() a
        // second time on the same folder.
        controller = std::make_unique<MainController>(view, language, start);
        EXPECT_TRUE(controller->initialise());
        return *controller;
    }
    // Ticks the timer until the condition holds (or ten seconds passed).
    bool tickUntil(const std::function<bool()> &condition)
    {
        // Each try moves the fake clock 500 ms and ticks: from now = 1000 the first tick sees
        // 1500. The ten-second bound is wall time, not fake time.
        return eventually(
            [&] {
                now += 500;
                controller->tick(now);
                return condition();
            },
            std::chrono::seconds(10));
    }

    // Host names are never asked of DNS here: a dotted address is itself, any name cannot be found.
    static std::optional<std::uint32_t> lookUp(const std::string &host)
    {
        // inet_pton fills s_addr in network byte order. A name like "gone.example" fails to parse
        // and yields nullopt, so "cannot be found" happens without any DNS query.
        in_addr dotted{};
        return inet_pton(AF_INET, host.c_str(), &dotted) == 1 ? std::optional(dotted.s_addr) : std::nullopt;
    }

    // How host names resolve; a test may hold one back.
    HostResolver resolve = lookUp;

    // Static inline, so one table is shared by every test in the fixture.
    static inline const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    test::TempFolder temp;
    Settings settings;
    std::string programFolder = temp / "program/";
    RecordingMainView view;
    std::unique_ptr<MainController> controller;
    // A fake millisecond clock handed to tick(). Twenty ticks of 500 make the "for 10 s" in the
    // no-answer text.
    std::uint32_t now = 1000;
    // Servers a test selects but that never answer: polled on loopback only.
    test::SilentServer first, second;
};

// A game server's port that answers only when the test says, with the bytes the test gives.
class HeldServer {
public:
    // A bare UDP socket bound to the server's address and port. A failed bind is recorded for
    // bound() rather than reported at once.
    HeldServer(std::uint32_t address, std::uint16_t port) : m_socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = address;
        at.sin_port = htons(port);
        m_bound = bind(m_socket, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0;
    }
    ~HeldServer() { close(m_socket); }
    bool bound() const { return m_bound; }
    // Waits for a poll and keeps where it came from.
    bool awaitPoll()
    {
        // Waits up to 30 s. recvfrom keeps the sender's address in m_poller, and answer() replies
        // there, so answer() needs a poll first.
        pollfd readable{m_socket, POLLIN, 0};
        if (poll(&readable, 1, 30000) != 1)
            return false;
        std::uint8_t bytes[2048];
        socklen_t length = sizeof m_poller;
        return recvfrom(m_socket, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr *>(&m_poller), &length) >= 0;
    }
    void answer(const std::vector<std::uint8_t> &bytes) const
    {
        sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&m_poller), sizeof m_poller);
    }
    // The poller has read everything sent to it: its socket's queue in /proc/net/udp is empty.
    bool pollerDrained() const
    {
        // Scans the kernel's UDP table for the poller's local port, written as the table prints
        // it. Port 40000 becomes ":9C40 ".
        std::ifstream table("/proc/net/udp");
        char port[8];
        std::snprintf(port, sizeof port, ":%04X ", ntohs(m_poller.sin_port));
        for (std::string line; std::getline(table, line);) {
            // "sl local_address rem_address st tx_queue:rx_queue ..."
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues;
            fields >> slot >> local >> remote >> state >> queues;
            // Appending a space to the local field anchors the match at the field's end. The rx
            // half of "tx:rx" is all zeros once the controller has read every datagram. A port not
            // found gives false.
            if ((local + " ").find(port) != std::string::npos)
                return queues.substr(queues.find(':') + 1) == "00000000";
        }
        return false;
    }

private:
    int m_socket;
    bool m_bound = false;
    sockaddr_in m_poller{};
};

ServerEntry networkEntry(const std::string &address, const std::string &name)
{
    ServerEntry entry;
    entry.address = address;
    entry.name = name;
    return entry;
}

TEST_F(MainControllerTest, SelectingAServerShowsItRenamesItAndPlaysOntoIt)
{
    // Each test binds its own loopback address, so port 2302 can be used again and again.
    const auto serverAddress = test::uniqueLoopbackAddress();
    peers::GameServerConfig config;
    config.address = serverAddress;
    config.players = {{"Alice", "5", "1", 0, -1}, {"Bob", "2", "3", 0, -1}};
    config.equalModRequired = 0;
    peers::GameServerPeer server(config);
    ASSERT_TRUE(server.start());
    const std::string address = dottedAddress(serverAddress) + ":2302";
    // The entry is named after its own address. That is what lets the server's answer rename it.
    settings.servers = {networkEntry(address, address)};
    settings.selectedIndex = 0;
    auto &main = start();

    EXPECT_EQ(view.rows, Names{address});
    EXPECT_EQ(view.address, address);
    // An empty password shows as this placeholder, unmasked.
    EXPECT_EQ(view.password, "<no password>");
    EXPECT_FALSE(view.passwordSecret);
    ASSERT_TRUE(tickUntil([&] { return view.players.size() == 2; }));
    EXPECT_EQ(view.fields[MonitorField::Description], "Garrison loopback server");
    EXPECT_EQ(view.fields[MonitorField::Mission], "CTF Eden");
    EXPECT_EQ(view.fields[MonitorField::Map], "eden");
    EXPECT_EQ(view.fields[MonitorField::Status], "Playing");
    // Each player's two string fields are shown joined by a slash.
    EXPECT_EQ(view.players, (std::vector<std::pair<std::string, std::string>>{{"Alice", "5/1"}, {"Bob", "2/3"}}));
    // Named after its address, the entry takes the server's name, in the list and in the file.
    EXPECT_EQ(view.rows, Names{"Garrison loopback server"});
    // The rename is already saved to the file before shutdown.
    EXPECT_EQ(SettingsFile::read(temp / "garrison.sav").settings.servers.at(0).name, "Garrison loopback server");

    main.playNow();
    // The entry's address is split into -connect and -port for the game's command line.
    EXPECT_EQ(view.started,
              "FLASHPOINTRESISTANCE.EXE -nosplash -connect=" + dottedAddress(serverAddress) + " -port=2302");
    EXPECT_EQ(view.actions.back(), "minimised");

    // Another entry, where nothing answers: nothing of the first server shows meanwhile.
    EXPECT_TRUE(main.add(networkEntry(dottedAddress(serverAddress) + ":2999", "silent")));
    // Six ticks, 3 s of fake time, each checked.
    for (int tick = 0; tick < 6; ++tick) {
        main.tick(now += 500);
        for (const auto &[field, text] : view.fields) {
            // Without a database there is no Auto-Addon query, for any server.
            const std::string expected = field == MonitorField::AutoAddon ? "n/a" : "";
            EXPECT_EQ(text, expected) << "field " << static_cast<int>(field) << ", tick " << tick;
        }
        EXPECT_TRUE(view.players.empty());
    }
}

// The switch to an entry with a host name: the last server's answer arrives
// after StopPolling, while the name is still being looked up. It is not the
// new server's: the new entry keeps its name and, never answered, says so.
TEST_F(MainControllerTest, ALateAnswerOfTheLastServerIsNeverTheNewOnes)
{
    const auto oldAddress = test::uniqueLoopbackAddress();
    std::vector<std::uint8_t> lateAnswer;
    {
        peers::GameServerConfig config;
        config.address = oldAddress;
        peers::GameServerPeer server(config);
        ASSERT_TRUE(server.start());
        test::UdpClient client;
        // Records one real answer of the peer. The peer is destroyed at the end of this block so
        // that HeldServer can bind the same port next.
        client.send(oldAddress, 2302, {kSocketsInfoQuery.begin(), kSocketsInfoQuery.end()});
        const auto answer = client.receive();
        ASSERT_TRUE(answer);
        lateAnswer = *answer;
    }
    HeldServer old(oldAddress, 2302);
    ASSERT_TRUE(old.bound());
    std::promise<void> lookUpMayEnd;
    const std::shared_future<void> lookUpEnds = lookUpMayEnd.get_future().share();
    // Lookup of "late.example" blocks until the test allows it. It then resolves to a silent
    // server, so the new entry never gets an answer.
    resolve = [&, lookUpEnds](const std::string &host) -> std::optional<std::uint32_t> {
        if (host != "late.example")
            return lookUp(host);
        lookUpEnds.wait();
        return second.address();
    };
    settings.servers = {networkEntry(dottedAddress(oldAddress) + ":2302", "Old"),
                        networkEntry("late.example:2302", "late.example:2302")};
    settings.selectedIndex = 0;
    auto &main = start();
    // Waits for the controller's first poll, so m_poller holds where the late answer must go.
    ASSERT_TRUE(old.awaitPoll());

    // The switch stops polling the old server and starts the blocked lookup.
    main.select(1);
    old.answer(lateAnswer);
    // The late answer must be read by the controller before the lookup ends, so it arrives in the
    // gap between the switch and the new address.
    ASSERT_TRUE(eventually([&] { return old.pollerDrained(); }));
    lookUpMayEnd.set_value();
    // Fake ticks until the silent server's 10 s have passed.
    ASSERT_TRUE(tickUntil([&] { return view.fields[MonitorField::Description].starts_with("No answer from "); }))
        << view.fields[MonitorField::Description];
    EXPECT_EQ(view.fields[MonitorField::Description], "No answer from late.example:2302 for 10 s");
    EXPECT_EQ(view.fields[MonitorField::Mission], "");
    EXPECT_EQ(view.rows, (Names{"Old", "late.example:2302"}));
    // The name still equals the address. A late answer taken as the new server's would have
    // renamed it.
    EXPECT_EQ(SettingsFile::read(temp / "garrison.sav").settings.servers.at(1).name, "late.example:2302");
}

TEST_F(MainControllerTest, ALocalEntryPollsNothingAndStillPlays)
{
    settings.servers = {networkEntry("", "Single player")};
    // A local entry has no address, so the controller polls nothing.
    settings.servers[0].local = true;
    settings.selectedIndex = 0;
    auto &main = start();
    EXPECT_EQ(view.address, "<local/single player>");
    EXPECT_EQ(view.fields[MonitorField::Description], "Local server");
    EXPECT_FALSE(main.monitoring());
    main.playNow();
    // Without a server, no -connect or -port is added.
    EXPECT_EQ(view.started, "FLASHPOINTRESISTANCE.EXE -nosplash");
}

TEST_F(MainControllerTest, AnAddressThatDoesNotResolveSaysSo)
{
    // Three bad addresses: a port above 65535, a host that cannot be found, and a blank host.
    settings.servers = {networkEntry("192.0.2.1:99999", "bad port"), networkEntry("gone.example", "bad host"),
                        networkEntry("  :2302", "no host")};
    settings.selectedIndex = 0;
    auto &main = start();
    // Port and blank-host errors are found at selection, with no lookup.
    EXPECT_EQ(view.fields[MonitorField::Description],
              "Bad address error: the port must be a number from 1 to 65535, not 99999");
    EXPECT_FALSE(main.monitoring());
    main.select(2);
    EXPECT_EQ(view.fields[MonitorField::Description], "Bad address error: the address names no host");
    main.select(1); // looked up off the UI thread; the answer comes with a tick
    // The lookup is still pending, so the description stays empty until a tick brings its answer.
    EXPECT_EQ(view.fields[MonitorField::Description], "");
    ASSERT_TRUE(eventually(
        [&] {
            now += 500;
            main.tick(now);
            return view.fields[MonitorField::Description] == "Bad address error: the host gone.example cannot be found";
        },
        std::chrono::seconds(60)));
    EXPECT_FALSE(main.monitoring());
}

// A server list of a newer version: said once, and this run never saves over it.
TEST_F(MainControllerTest, AListItCannotReadIsKeptAsItIs)
{
    auto &main = start();
    // Shut down and drop the first controller so the file can be replaced under no running
    // controller.
    main.shutDown(0, 0);
    controller.reset();
    // A 21-byte file the reader rejects as written by a newer format.
    const std::string newer("\0\x0c\0\0\0\x01\0\0\0a later list", 21);
    temp.write("garrison.sav", newer);
    // Cleared so that the notice about the file is the first action recorded.
    view.actions.clear();
    MainStart places;
    places.folder = temp.path();
    places.places = {temp / "noprefix", temp / "nohome"};
    places.programFolder = programFolder;
    controller = std::make_unique<MainController>(view, language, places);
    EXPECT_TRUE(controller->initialise());
    ASSERT_FALSE(view.actions.empty());
    EXPECT_EQ(view.actions.front(),
              "notice garrison.sav cannot be read (it was written by a newer Garrison (format 12; "
              "this one reads 1 to 9)). Garrison works on without saving over it.");
    // Changing the list would normally save. The file must stay byte for byte as written.
    EXPECT_TRUE(controller->add(networkEntry(first.text(), "typed")));
    controller->shutDown(10, 10);
    EXPECT_EQ(temp.read("garrison.sav"), newer);
}

// A data folder nothing can be written to: said once at the start.
TEST_F(MainControllerTest, AFolderThatCannotBeWrittenIsNamed)
{
    MainStart places;
    // No file can be written under /proc.
    places.folder = "/proc/";
    places.places = {temp / "noprefix", temp / "nohome"};
    places.programFolder = programFolder;
    controller = std::make_unique<MainController>(view, language, places);
    controller->initialise();
    // Exactly one notice, however many saves the start attempts.
    const auto notices = std::count_if(view.actions.begin(), view.actions.end(), [](const std::string &action) {
        return action.starts_with("notice The folder /proc/ cannot be written");
    });
    EXPECT_EQ(notices, 1);
    controller->shutDown(0, 0);
}

// Saves fail while a folder stands where the temporary file must go ("Is a directory", even for root).
TEST_F(MainControllerTest, AFailedSaveIsToldOnceUntilOneSucceedsAndTheOldFileStays)
{
    // Turned on so there is a database to save at shutdown too.
    settings.options.autoAddonEnabled = true;
    settings.servers = {networkEntry(first.text(false), "a")};
    auto &main = start();
    ASSERT_TRUE(tickUntil([&] { return main.databaseReady(); }));
    // Drops the 7-character "notice " prefix of each notice action.
    const auto notices = [&] {
        Names said;
        for (const auto &action : view.actions) {
            if (action.starts_with("notice "))
                said.push_back(action.substr(7));
        }
        return said;
    };
    const std::string listNotSaved = "The server list and the options were not saved to \"" + (temp / "garrison.sav") +
                                     "\" (Is a directory). The file that was there is left as it was.";

    // Saves write a ".new" file beside the target. A folder of that name makes every settings save
    // fail.
    std::filesystem::create_directory(temp / "garrison.sav.new");
    EXPECT_TRUE(main.add(networkEntry(second.text(false), "b")));
    main.saveSettings();
    // The explicit save fails again but adds no second notice.
    EXPECT_EQ(notices(), Names{listNotSaved}) << "told once, not at every save";
    // The file on disk still has only the first server.
    EXPECT_EQ(SettingsFile::read(temp / "garrison.sav").settings.servers.size(), 1u);

    // With the folder gone the save succeeds and holds both servers. The next failure is then told
    // again.
    std::filesystem::remove(temp / "garrison.sav.new");
    main.saveSettings();
    EXPECT_EQ(SettingsFile::read(temp / "garrison.sav").settings.servers.size(), 2u);
    std::filesystem::create_directory(temp / "garrison.sav.new");
    main.saveSettings();
    EXPECT_EQ(notices(), (Names{listNotSaved, listNotSaved})) << "a new failure after a success is told again";

    std::filesystem::remove(temp / "garrison.sav.new");
    // A folder at garrison.da2 blocks the database's own temporary file, so its save fails at
    // shutdown.
    std::filesystem::create_directory(temp / "garrison.da2");
    main.shutDown(0, 0);
    EXPECT_EQ(notices().back(), "The add-on database was not saved to \"" + (temp / "garrison.dat") +
                                    "\" (Is a directory). The file that was there is left as it was.");
    // The database file was never written, not even partly.
    EXPECT_FALSE(std::filesystem::exists(temp / "garrison.dat")) << "no half-written database";
}

// garrisonsetup failed after the last run: the player hears it at this start, once.
TEST_F(MainControllerTest, AFailedUpgradeIsToldAtTheNextStart)
{
    // The program folder holds a marker with the reason the last upgrade failed.
    temp.write("program/.garrison-swap-failed", "cannot move garrison in place");
    start();
    EXPECT_NE(std::find(view.actions.begin(), view.actions.end(),
                        "notice The last upgrade was not installed: cannot move garrison in place"),
              view.actions.end());
    // The marker is removed once told, so the next start says nothing.
    EXPECT_FALSE(std::filesystem::exists(temp / "program/.garrison-swap-failed"));
}

TEST_F(MainControllerTest, AddEditAndDel)
{
    auto &main = start();
    EXPECT_EQ(view.selectedRow, -1);
    // An empty list leaves Play now, Edit and Delete with nothing to act on.
    EXPECT_FALSE(view.serverActions) << "Play now, Edit and Delete with no server to act on";
    EXPECT_TRUE(view.noServerHelp) << "a first start says how to get a server";

    ServerEntry typed = networkEntry(first.text(), "typed name");
    EXPECT_TRUE(main.add(typed));
    // The typed name is dropped on add; a new network entry is named after its address.
    EXPECT_EQ(view.rows, Names{first.text()}); // a new network entry is named after its address
    EXPECT_EQ(view.selectedRow, 0);
    EXPECT_TRUE(main.monitoring());
    EXPECT_TRUE(view.serverActions);
    EXPECT_FALSE(view.noServerHelp);

    // Rejected: an empty address, a port that is not a number, a local entry with no name, and an
    // edit with no host. The list is unchanged.
    EXPECT_FALSE(main.add(networkEntry("", "no address")));
    EXPECT_FALSE(main.add(networkEntry("192.0.2.1:port", "no port")));
    ServerEntry nameless;
    nameless.local = true;
    EXPECT_FALSE(main.add(nameless));
    EXPECT_FALSE(main.edit(networkEntry(":2302", "no host")));
    EXPECT_EQ(main.settings().servers.size(), 1u);
    EXPECT_EQ(main.settings().servers[0].address, first.text());

    typed.name = "Club";
    typed.password = "pw";
    EXPECT_TRUE(main.edit(typed));
    EXPECT_EQ(view.rows, Names{"Club"}); // an edit keeps the typed name
    EXPECT_EQ(view.password, "pw");
    EXPECT_TRUE(view.passwordSecret) << "shown masked";

    // Set directly on the view so the test can see removal turn it off.
    view.alarm = true;
    main.removeSelected();
    EXPECT_TRUE(view.rows.empty());
    EXPECT_EQ(view.selectedRow, -1);
    EXPECT_TRUE(view.noServerHelp) << "the last one gone";
    EXPECT_EQ(view.address, "");
    EXPECT_EQ(view.password, "");
    EXPECT_FALSE(main.monitoring());
    EXPECT_FALSE(view.serverActions);
    EXPECT_FALSE(view.alarm) << "the alarm stops with the selection";
    for (const auto &[field, text] : view.fields)
        EXPECT_EQ(text, "") << static_cast<int>(field);

    // No entry is selected any more, so the edit adds a new entry, named after its address again.
    EXPECT_TRUE(main.edit(typed)); // without a selection, Edit adds
    EXPECT_EQ(view.rows, Names{first.text()});
}

TEST_F(MainControllerTest, TheAlarmBoxPreviewsItsSound)
{
    auto &main = start();
    // Only switching the alarm on previews the sound; switching it off records nothing.
    main.alarmToggled(false);
    main.alarmToggled(true);
    EXPECT_EQ(view.actions, Names{"sound 161"});
}

TEST_F(MainControllerTest, SettingsAndWindowPlaceAreKeptAtShutDown)
{
    settings.servers = {networkEntry(first.text(false), "a"), networkEntry(second.text(false), "b")};
    settings.selectedIndex = 1;
    settings.options.windowLeft = 40;
    settings.options.windowTop = 30;
    auto &main = start();
    // The only start action is moving the window to the saved place.
    EXPECT_EQ(view.actions, Names{"moved to 40,30"});
    main.select(0);
    // The two arguments become the saved window place, and the selection made by select(0) is
    // saved too.
    main.shutDown(120, 80);
    const Settings saved = SettingsFile::read(temp / "garrison.sav").settings;
    EXPECT_EQ(saved.selectedIndex, 0);
    EXPECT_EQ(saved.options.windowLeft, 120);
    EXPECT_EQ(saved.options.windowTop, 80);
    EXPECT_EQ(saved.servers, settings.servers);
}

// The first answer shows as soon as it is here, before any tick and before
// the database is ready; only the Auto-Addon list waits for the database.
TEST_F(MainControllerTest, TheFirstAnswerShowsAtOnceWhileTheDatabaseLoads)
{
    const auto serverAddress = test::uniqueLoopbackAddress();
    peers::GameServerConfig config;
    config.address = serverAddress;
    peers::GameServerPeer server(config);
    ASSERT_TRUE(server.start());
    settings.options.autoAddonEnabled = true;
    settings.servers = {networkEntry(dottedAddress(serverAddress) + ":2302", "Club")};
    settings.selectedIndex = 0;
    auto &main = start();
    EXPECT_TRUE(main.monitoring());
    // One wait per selection: 1 after start, 2 after select(0).
    EXPECT_EQ(view.awaits, 1);
    // Called with no tick. It turns true once an answer has arrived and been shown.
    ASSERT_TRUE(eventually([&] { return main.showFirstAnswer(now); }));
    EXPECT_EQ(view.fields[MonitorField::Description], "Garrison loopback server");
    EXPECT_EQ(view.fields[MonitorField::Status], "Playing");
    // The scan may have ended, but only a tick takes up its end.
    EXPECT_FALSE(main.databaseReady()) << "no tick has taken up the scan's end";
    EXPECT_TRUE(main.showFirstAnswer(now)) << "shown once per selection";

    // Selecting the same index again clears the fields and waits for a first answer anew.
    main.select(0);
    EXPECT_EQ(view.awaits, 2);
    EXPECT_EQ(view.fields[MonitorField::Description], "");
    ASSERT_TRUE(eventually([&] { return main.showFirstAnswer(now); }));
    EXPECT_EQ(view.fields[MonitorField::Description], "Garrison loopback server");
}

TEST_F(MainControllerTest, TheFirstScanSaysSoThenTheDatabaseBecomesReady)
{
    settings.options.autoAddonEnabled = true;
    settings.servers = {networkEntry(first.text(false), "a")};
    settings.selectedIndex = 0;
    auto &main = start();
    // No database file exists yet, so "first run" is the first action.
    EXPECT_EQ(view.actions.front(), "first run");
    EXPECT_TRUE(main.monitoring()) << "the server is polled while the database loads";
    ASSERT_TRUE(tickUntil([&] { return main.databaseReady(); }));
    EXPECT_TRUE(main.monitoring());
    EXPECT_NE(std::find(view.actions.begin(), view.actions.end(), "scan progress closed"), view.actions.end());
    // The mod folders come from the game folder made by the fixture's constructor.
    const auto inputs = main.setupInputs(true);
    EXPECT_EQ(inputs.modFolders, Names{"finmod"});
    main.shutDown(0, 0);
    EXPECT_TRUE(std::filesystem::exists(temp / DatabaseFile::kFileName));

    view.actions.clear();
    // The second start finds the database saved at shutdown, so it does not say "first run".
    start();
    EXPECT_EQ(std::count(view.actions.begin(), view.actions.end(), "first run"), 0);
}

TEST_F(MainControllerTest, ANeededPackageTheServerOffersMakesTheManagerFlash)
{
    const auto serverAddress = test::uniqueLoopbackAddress();
    peers::GameServerConfig game;
    game.address = serverAddress;
    peers::GameServerPeer server(game);
    ASSERT_TRUE(server.start());
    OfferedContent offer;
    offer.serverTexts = {"Club", "", "", ""};
    // One offered package. The installer must ask for it because installExisting is off.
    offer.packages = {{"http://127.0.0.1/tanks.zip", 1000, "Tanks", "", 7, {{"addons\\tanks.pbo", 5, 0x12345678}}}};
    const auto block = writeOfferedBlock(offer);
    peers::AutoAddonConfig addon;
    addon.address = serverAddress;
    // The Auto-Addon server's password matches the entry's, so the offer can be read.
    addon.password = "pw";
    addon.list.assign(block.begin(), block.end());
    peers::AutoAddonPeer addonServer(addon);
    ASSERT_TRUE(addonServer.start());

    settings.options.autoAddonEnabled = true;
    ServerEntry entry = networkEntry(dottedAddress(serverAddress) + ":2302", "Club");
    entry.password = "pw";
    settings.servers = {entry};
    settings.selectedIndex = 0;
    settings.options.installExisting = false;
    auto &main = start();
    // The Manager works on the offered list: one that comes meanwhile waits for it to close.
    main.managerOpening();
    ASSERT_TRUE(tickUntil([&] { return main.databaseReady(); }));
    ASSERT_TRUE(tickUntil([&] { return view.fields[MonitorField::AutoAddon] == "Yes"; }));
    // More ticks show that the list stays held back while the Manager is open.
    for (int i = 0; i < 3; ++i)
        main.tick(now += 500);
    EXPECT_TRUE(main.database().offered().packages.empty());
    main.managerClosed(main.installExisting());
    // Once the Manager closes, the held list is taken in and the caption alternates between
    // "Download" and "Addons".
    ASSERT_TRUE(tickUntil([&] { return view.managerCaption == "Download"; }));
    ASSERT_EQ(main.database().offered().packages.size(), 1u);
    EXPECT_EQ(main.database().offered().packages[0].name, "Tanks");
    EXPECT_TRUE(tickUntil([&] { return view.managerCaption == "Addons"; })) << "it flashes";

    // The player's "Install existing files" is kept when the Manager closes.
    EXPECT_FALSE(main.installExisting());
    main.managerOpening();
    // Closing with true saves installExisting to the settings file.
    main.managerClosed(true);
    EXPECT_TRUE(SettingsFile::read(temp / "garrison.sav").settings.options.installExisting);

    main.select(0); // a new selection forgets the list until it comes again
    EXPECT_TRUE(main.database().offered().packages.empty());
}

// The player reads the first-run message for a minute; the scan's progress
// still waits its two seconds, counted from the first tick after it.
TEST_F(MainControllerTest, TheScanProgressWaitsTwoSecondsOfTheScanItself)
{
    settings.options.autoAddonEnabled = true;
    // An add-on file gives the scan something to report progress on.
    temp.write("game/AddOns/a.pbo", "a");
    // The fixture's start() is not used, because the progress observer must be installed before
    // initialise().
    ASSERT_FALSE(SettingsFile::save(settings, temp / "garrison.sav"));
    MainStart places;
    places.folder = temp.path();
    places.places = {temp / "noprefix", temp / "nohome"};
    places.programFolder = programFolder;
    controller = std::make_unique<MainController>(view, language, places);
    std::promise<void> release;
    auto released = release.get_future().share();
    // The observer blocks the scan's thread until release, so the scan keeps running for as long
    // as the test needs.
    controller->database().observeProgress([released](const std::string &) { released.wait(); });
    controller->initialise();
    // A jump of 60 s of fake time, as if the player read the first-run message. None of it counts
    // towards the two seconds.
    now += 60000;
    const auto progressShown = [&] {
        return std::find(view.actions.begin(), view.actions.end(), "scan progress") != view.actions.end();
    };
    // Ticks at t0 to t0+1500 show nothing. The fifth tick, at t0+2000, is two seconds after the
    // first and shows the progress.
    for (int tick = 0; tick < 4; ++tick) {
        controller->tick(now += 500);
        EXPECT_FALSE(progressShown()) << "tick " << tick;
    }
    controller->tick(now += 500);
    EXPECT_TRUE(progressShown());
    // The scan must be released, or its thread stays blocked on the future.
    release.set_value();
    ASSERT_TRUE(tickUntil([&] { return controller->databaseReady(); }));
}

TEST_F(MainControllerTest, WithoutAGameFolderThePlayerIsAsked)
{
    settings.options.gameFolder = temp / "gone/";
    // Answered without a trailing slash; the stored folder gets one.
    view.gameFolderAnswer = temp / "game";
    auto &main = start();
    EXPECT_EQ(view.actions, Names{"asked for the game folder"});
    EXPECT_EQ(main.options().gameFolder, temp / "game/");
}

TEST_F(MainControllerTest, NewsFromTheCentralServerAndItsLinks)
{
    peers::CentralConfig config;
    config.address = test::uniqueLoopbackAddress();
    config.port = 48200;
    config.pictureUrl = "http://127.0.0.1/banner.gif";
    config.newsText = "Garrison 1.23 is out";
    config.link = "http://127.0.0.1:1/garrison123.OZP"; // nothing listens there
    peers::CentralPeer central(config);
    ASSERT_TRUE(central.start());
    LinuxSettings linuxSettings;
    linuxSettings.centralHost = dottedAddress(config.address) + ":48200";
    ASSERT_FALSE(LinuxSettings::save(linuxSettings, temp / LinuxSettings::kFileName));
    temp.write("program/garrison", "the installed program");
    // The setup is an executable shell script that does nothing. The test expects the upgrade to
    // fail and the installed program to stay as it was.
    temp.write("program/garrisonsetup", "#!/bin/sh\n");
    std::filesystem::permissions(temp / "program/garrisonsetup", std::filesystem::perms::owner_all);

    // Two passes: a writable program folder, then a folder that does not exist, as for a system
    // install.
    for (const bool writable : {true, false}) {
        // A fresh view for each pass, so captions and actions do not carry over.
        view = RecordingMainView{};
        programFolder = temp / (writable ? "program/" : "system-folder/");
        auto &main = start();
        ASSERT_TRUE(tickUntil([&] { return view.linkButtonShown; }));
        EXPECT_EQ(std::count(view.actions.begin(), view.actions.end(), "banner " + config.pictureUrl), 1);
        // An upgrade offer blinks: three ticks shown, one blank.
        std::string captions;
        // The blink has a period of four ticks, three shown and one blank. Eight ticks may start
        // at any phase, so each of the four rotations is accepted.
        for (int i = 0; i < 8; ++i) {
            main.tick(now += 500);
            captions += view.linkCaption.empty() ? '-' : 'x';
        }
        EXPECT_TRUE(captions == "xxx-xxx-" || captions == "xx-xxx-x" || captions == "x-xxx-xx" ||
                    captions == "-xxx-xxx")
            << captions;

        view.actions.clear();
        // Both clicks open the same link.
        main.bannerClicked();
        main.linkClicked();
        if (writable) {
            // In a writable folder the link click starts the upgrade rather than opening the
            // browser.
            EXPECT_EQ(view.actions, (Names{"open " + config.link, "upgrade started"}));
            ASSERT_TRUE(tickUntil([&] { return view.actions.back() == "upgrade failed"; }));
            EXPECT_TRUE(view.linkCaption.starts_with("Upgrade failed: ")) << view.linkCaption;
            EXPECT_EQ(temp.read("program/garrison"), "the installed program");
            // The failed download leaves no file behind.
            EXPECT_FALSE(std::filesystem::exists(temp / "garrison.ozp"));
        } else {
            // Installed by the system: the browser gets the link and the status says why.
            EXPECT_EQ(view.actions, (Names{"open " + config.link, "open " + config.link}));
            main.tick(now += 500);
            EXPECT_EQ(view.linkCaption,
                      "Garrison cannot replace its own files here: the upgrade opens in your browser");
        }
        // The offer is taken: the caption no longer blinks.
        for (int i = 0; i < 4; ++i) {
            main.tick(now += 500);
            EXPECT_FALSE(view.linkCaption.empty());
        }
        // Destroyed before the next pass, so each pass makes its own news request.
        controller.reset();
    }
    // One news request per start.
    EXPECT_EQ(central.receivedRequests(), (Names{"news", "news"}));
}

// What a hostile central server sends as its link: never handed to the
// desktop's opener, refused with a notice naming it; the tool tip names the target.
TEST_F(MainControllerTest, ANewsLinkOpensOnlyAsAWebPage)
{
    // Only http and https with a host and no spaces or line breaks are opened. The scheme is
    // matched regardless of case.
    const struct {
        std::string link;
        bool opened;
    } cases[] = {
        {"https://example.org/news", true},      {"HTTP://example.org/", true},
        {"file:///etc/passwd", false},           {"/usr/bin/xterm", false},
        {"smb://host/share/run.desktop", false}, {"steam://run/65790", false},
        {"garrison-helper://x", false},          {"http:///etc/passwd", false},
        {"http://example.org/a b", false},       {"http://example.org/\nfile:///etc/passwd", false},
    };
    for (const auto &c : cases) {
        peers::CentralConfig config;
        config.address = test::uniqueLoopbackAddress();
        config.port = 48200;
        config.newsText = "News";
        config.link = c.link;
        peers::CentralPeer central(config);
        ASSERT_TRUE(central.start());
        LinuxSettings linuxSettings;
        linuxSettings.centralHost = dottedAddress(config.address) + ":48200";
        ASSERT_FALSE(LinuxSettings::save(linuxSettings, temp / LinuxSettings::kFileName));
        view = RecordingMainView{};
        auto &main = start();
        // Waits until the news has arrived and the tool tip names this link.
        ASSERT_TRUE(tickUntil([&] { return view.linkTarget == c.link; })) << c.link;
        view.actions.clear();
        main.linkClicked();
        main.bannerClicked();
        // Both clicks must give the same action, so the banner is refused just like the link.
        const std::string said = c.opened ? "open " + c.link
                                          : "notice Garrison opens only http and https links. This one is not "
                                            "opened: " +
                                                c.link;
        EXPECT_EQ(view.actions, (Names{said, said})) << c.link;
        controller.reset();
    }
}

TEST_F(MainControllerTest, BrowserListsTheCentralServersEntriesAndTakesOne)
{
    // With no central host there is no browser at all.
    EXPECT_EQ(start().openBrowser(), nullptr) << "no central server is set";
    controller.reset();

    peers::CentralConfig config;
    config.address = test::uniqueLoopbackAddress();
    const test::SilentServer coopServer(2302), ctiServer(2402);
    const BrowserEntry coop{coopServer.address(), 2302, 7, 1, "Evening coop"};
    const BrowserEntry cti{ctiServer.address(), 2402, 0, 0, "CTI"};
    // The coop entry is sent twice. The two rows expected below show it listed once.
    config.entries = {coop, cti, coop};
    peers::CentralPeer central(config);
    ASSERT_TRUE(central.start());
    LinuxSettings linuxSettings;
    linuxSettings.centralHost = dottedAddress(config.address);
    ASSERT_FALSE(LinuxSettings::save(linuxSettings, temp / LinuxSettings::kFileName));
    // CTI is already in the player's list under its own name.
    settings.servers = {networkEntry(ctiServer.text(), "Known CTI")};
    auto &main = start();

    const auto browser = main.openBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(eventually([&] {
        browser->poll();
        return browser->rows(true, true).size() == 2;
    }));
    EXPECT_EQ(browser->state(), AddonBrowser::State::Asked);
    const auto row = [](const BrowserRow &r) {
        return r.name + "|" + r.players + "|" + r.address;
    };
    EXPECT_EQ(row(browser->rows(true, true)[0]), "Evening coop|7|" + coopServer.text());
    EXPECT_EQ(row(browser->rows(true, true)[1]), "CTI|0|" + ctiServer.text());
    // The two flags narrow the rows: with the first false only CTI remains, and with both false
    // nothing does.
    EXPECT_EQ(browser->rows(false, true).size(), 1u);
    EXPECT_EQ(browser->rows(false, true)[0].name, "CTI");
    EXPECT_TRUE(browser->rows(false, false).empty());

    // An address already listed is selected, a new one added.
    main.chooseBrowsedServer(ctiServer.text());
    EXPECT_EQ(view.rows, Names{"Known CTI"});
    EXPECT_EQ(main.selectedIndex(), 0);
    // The coop address is new, so it is added, named after its address, and selected.
    main.chooseBrowsedServer(coopServer.text());
    EXPECT_EQ(view.rows, (Names{"Known CTI", coopServer.text()}));
    EXPECT_EQ(main.selectedIndex(), 1);
    EXPECT_EQ(view.address, coopServer.text());
}

TEST_F(MainControllerTest, AnUnknownCentralHostIsSaid)
{
    LinuxSettings linuxSettings;
    linuxSettings.centralHost = "gone.example";
    ASSERT_FALSE(LinuxSettings::save(linuxSettings, temp / LinuxSettings::kFileName));
    const auto browser = start().openBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(eventually([&] {
        browser->poll();
        // Waits until the browser is done resolving the unknown host, whatever the result.
        return browser->state() != AddonBrowser::State::Resolving;
    }));
    EXPECT_EQ(browser->state(), AddonBrowser::State::HostUnknown);
}

// The watch asks the player's own servers too, tells of a buddy on the
// desktop, and asks nothing while the game Garrison started runs.
TEST_F(MainControllerTest, TheWatchTellsOfABuddyAndWaitsForTheGameToEnd)
{
    peers::GameServerConfig config;
    config.address = test::uniqueLoopbackAddress();
    config.gamePort = 2502;
    config.name = "Night Ops";
    config.players = {{"Ann", "3", "1", 0, -1}, {"Zed", "0", "0", 0, -1}};
    peers::GameServerPeer game(config);
    ASSERT_TRUE(game.start());
    ServerEntry entry;
    entry.address = dottedAddress(config.address) + ":2502";
    entry.name = "Mine";
    settings.servers = {entry};
    // Watch every minute. The buddy "ann" matches the player "Ann" regardless of case.
    temp.write("garrison-linux.conf", "watch_minutes = 1\n");
    temp.write("garrison-buddies.txt", "ann\n");
    MainController &c = start();
    // gameStarted() returns a flag that is true while the game runs. The watch asks nothing until
    // the test clears it.
    const auto running = c.gameStarted();
    // Four ticks, 2 s of fake time, in which no query may reach the server.
    for (int i = 0; i < 4; ++i)
        c.tick(now += 500);
    EXPECT_TRUE(game.receivedQueries().empty()) << "nothing asked while the game runs";
    *running = false;
    const std::string news = "watch Ann is on Night Ops (2/32)";
    ASSERT_TRUE(tickUntil([&] { return std::count(view.actions.begin(), view.actions.end(), news) == 1; }));
    // Further ticks find Ann still there, yet the watch does not announce her again.
    for (int i = 0; i < 4; ++i)
        c.tick(now += 500);
    EXPECT_EQ(std::count(view.actions.begin(), view.actions.end(), news), 1) << "said once";
}

} // namespace
