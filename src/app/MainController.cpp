// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainController.h"

#include "addondb/DatabaseFile.h"
#include "addondb/FileTree.h"
#include "addondb/ModRecommendation.h"
#include "addondb/OfferedBlock.h"
#include "addondb/Package.h"
#include "app/BrowserLink.h"
#include "app/SaveProblem.h"
#include "app/ServerListEdit.h"
#include "app/StagedSwap.h"
#include "autoaddon/OfferedModel.h"
#include "common/GameCodePage.h"
#include "common/TextCompare.h"
#include "monitor/ListCache.h"
#include "platform/FileSystem.h"
#include "servers/CommandLineEntry.h"
#include "servers/ModList.h"
#include "servers/RecentServers.h"
#include "servers/ServerAddress.h"
#include "servers/SettingsFile.h"

#include <arpa/inet.h>
#include <utility>

namespace garrison {

namespace {

// Every monitor field that resetForSelection empties when the selection changes; Description is
// then refilled for local entries and bad addresses.
constexpr MonitorField kValueFields[] = {
    MonitorField::Description,     MonitorField::Mission,        MonitorField::ServerType,
    MonitorField::LoggedOn,        MonitorField::TimeLeft,       MonitorField::Map,
    MonitorField::Param,           MonitorField::Platform,       MonitorField::Version,
    MonitorField::RequiredVersion, MonitorField::Ping,           MonitorField::Port,
    MonitorField::Locked,          MonitorField::Implementation, MonitorField::EqualMods,
    MonitorField::Status,          MonitorField::Elapsed,        MonitorField::AutoAddon,
};

std::optional<std::uint32_t> dottedOnly(const std::string &host)
{
    in_addr address{};
    if (inet_pton(AF_INET, host.c_str(), &address) != 1)
        return std::nullopt;
    return address.s_addr;
}

} // namespace

// m_endpoint, m_polled, m_cycle and m_news all share m_status, and m_polled and m_news also work
// through m_endpoint.
MainController::MainController(MainView &view, const LanguageTable &language, MainStart start)
    : m_view(view), m_language(language), m_start(std::move(start)),
      m_endpoint(m_status, m_start.pollInterval, m_start.folder), m_polled(m_endpoint, m_status),
      m_cycle(m_view, *this, m_status, language, m_offeredList), m_database(language, file(DatabaseFile::kFileName)),
      m_news(view, language, m_status, m_endpoint, m_start)
{
}

// The database is stopped before the endpoint, the same order shutDown uses.
MainController::~MainController()
{
    m_database.stop();
    m_endpoint.stop();
}

// Only the network's start decides the result; every other problem is told as a notice and the run
// goes on.
bool MainController::initialise()
{
    m_status.clear();
    m_view.checkNotifyBox();
    // start is skipped when create fails.
    const bool network = m_endpoint.create() && m_endpoint.start();
    auto read = SettingsFile::read(file(SettingsFile::kFileName));
    m_settings = std::move(read.settings);
    // The player's list stays as it is: this run works on the defaults and never saves over it.
    m_settingsWritable = read.problem.empty();
    if (!m_settingsWritable)
        m_view.showNotice(std::string(SettingsFile::kFileName) + " cannot be read (" + read.problem +
                          "). Garrison works on without saving over it.");
    // Said once here; the saves that fail for the same reason say nothing more.
    m_settingsSaveFailed = !folderWritable(m_start.folder.empty() ? "./" : m_start.folder);
    // The database lives in the same folder, so its save failure is counted as already told too.
    m_databaseSaveFailed = m_settingsSaveFailed;
    if (m_settingsSaveFailed)
        m_view.showNotice("The folder " + (m_start.folder.empty() ? std::string("here") : m_start.folder) +
                          " cannot be written: the server list, the options and the add-on database of this run "
                          "will not be saved.");
    forgetOfferedList();
    // An upgrade cut short is undone before anything else, and a failed one told.
    if (const std::string upgrade = recoverInterruptedSwap(m_start.programFolder); !upgrade.empty())
        m_view.showNotice(upgrade);
    m_linux = LinuxSettings::load(file(LinuxSettings::kFileName));
    // The prefix from the Linux settings, when set, overrides the one the start was given.
    if (!m_linux.winePrefix.empty())
        m_start.places.winePrefix = m_linux.winePrefix;
    selectGameCodePage(m_linux.codePage);
    // A negative coordinate means no position was saved.
    if (m_settings.options.windowLeft >= 0 && m_settings.options.windowTop >= 0)
        m_view.moveWindow(m_settings.options.windowLeft, m_settings.options.windowTop);
    // The game folder is settled before the database starts from the options.
    findGameFolder();
    m_database.start(m_settings.options, m_view);
    // The command line goes after the file, so its values win; the selected index is checked after
    // both.
    applyCommandLine(m_start.commandLine, m_settings);
    const auto count = static_cast<std::int32_t>(m_settings.servers.size());
    // An index out of range, for example 5 with 3 servers, selects nothing.
    m_selected = m_settings.selectedIndex >= 0 && m_settings.selectedIndex < count ? m_settings.selectedIndex : -1;
    showServerRows();
    // The status does not wait for the database: only the Auto-Addon list does.
    select(m_selected);
    m_news.start(parseCentralHost(m_linux.centralHost));
    // A negative interval counts as zero minutes.
    m_watch = std::make_unique<ServerWatch>(m_linux, WatchTargets{},
                                            std::chrono::minutes(std::max(m_linux.watchMinutes, 0)), m_start.resolve);
    updateWatchTargets();
    return network;
}

void MainController::updateWatchTargets()
{
    if (!m_watch)
        return;
    WatchTargets targets;
    // The buddies are read from their file on each call, and showServerRows makes that call after
    // every change to the server list.
    targets.buddies = BuddyList::load(file(BuddyList::kFileName));
    for (const auto &entry : m_settings.servers)
        targets.favourites.push_back(entry.address);
    targets.players = static_cast<std::uint32_t>(std::max(m_linux.watchPlayers, 0));
    // Without buddies or a player threshold, tick does not drive the watch.
    m_watchWanted = !targets.buddies.names().empty() || targets.players > 0;
    m_watch->setTargets(std::move(targets));
}

// The browser gets a copy of the lists as they are now; later edits do not reach it.
std::unique_ptr<InternetBrowser> MainController::openInternetBrowser() const
{
    PlayerCircle circle;
    for (const auto &entry : m_settings.servers)
        circle.favourites.push_back(entry.address);
    for (const auto &recent : RecentServers::load(file(RecentServers::kFileName)))
        circle.recent.push_back(recent.address);
    circle.buddies = BuddyList::load(file(BuddyList::kFileName));
    return std::make_unique<InternetBrowser>(m_linux, m_language, std::move(circle), m_start.resolve);
}

std::shared_ptr<std::atomic<bool>> MainController::gameStarted()
{
    // A new flag each game: the last one's end does not clear this one.
    m_gameRunning = std::make_shared<std::atomic<bool>>(true);
    return m_gameRunning;
}

// An existing entry is matched ignoring letter case and just selected; otherwise a new entry with
// automatic mod selection is added, and add selects it.
void MainController::chooseBrowsedServer(const std::string &address)
{
    for (std::size_t i = 0; i < m_settings.servers.size(); ++i) {
        if (equalsNoCase(m_settings.servers[i].address, address)) {
            m_selected = static_cast<int>(i);
            showServerRows();
            select(m_selected);
            return;
        }
    }
    ServerEntry entry;
    entry.address = address;
    entry.automaticModSelection = true;
    add(entry);
}

void MainController::findGameFolder()
{
    if (const auto found = checkGameFolderAtStart(m_settings.options.gameFolder, m_start.places)) {
        m_settings.options.gameFolder = found->folder;
        return;
    }
    // Cleared first, so a cancelled or empty answer leaves no stale folder behind.
    m_settings.options.gameFolder.clear();
    if (auto chosen = m_view.askGameFolder(m_start.places); chosen && !chosen->empty()) {
        // "/games/ofp" becomes "/games/ofp/".
        if (!chosen->ends_with('/'))
            *chosen += '/';
        m_settings.options.gameFolder = *chosen;
    }
}

void MainController::shutDown(std::int32_t windowLeft, std::int32_t windowTop)
{
    // The watch, database and endpoint stop before anything is saved, and the window position goes
    // into the options that saveSettings writes.
    m_watch.reset();
    m_database.stop();
    m_endpoint.stop();
    m_settings.options.windowLeft = windowLeft;
    m_settings.options.windowTop = windowTop;
    saveSettings();
    // A database that never became ready is not saved.
    if (m_database.ready())
        saveDatabase();
    sweepListCaches(m_start.folder.empty() ? "./" : m_start.folder, currentFileTime());
}

void MainController::saveSettings()
{
    // The selection is kept in memory even when the file will not be written.
    m_settings.selectedIndex = m_selected;
    if (!m_settingsWritable)
        return;
    const std::string path = file(SettingsFile::kFileName);
    tellSave(SettingsFile::save(m_settings, path), m_settingsSaveFailed, "DSTR_LINUX_NOTSAVED_SERVERS", path);
}

// One flag per file: the first failure is told, repeats stay silent, a success clears the flag,
// and the next failure is told again.
void MainController::tellSave(const Failure &failure, bool &failing, const char *whatLabel, const std::string &path)
{
    // Told once, until a save of the same file succeeds again.
    if (!failure)
        failing = false;
    else if (!std::exchange(failing, true))
        m_view.showNotice(notSavedText(m_language, whatLabel, path, failure.error()));
}

void MainController::forgetOfferedList()
{
    m_database.forgetOfferedList();
}

void MainController::saveDatabase()
{
    tellSave(m_database.save(), m_databaseSaveFailed, "DSTR_LINUX_NOTSAVED_DATABASE", m_database.file());
}

void MainController::tick(std::uint32_t now)
{
    // A finished lookup is handled first, so polling starts before the cycle's tick.
    if (m_lookup && m_lookup->ended())
        lookupEnded();
    m_news.tick();
    if (m_database.takeScanStart())
        m_cycle.scanStarted(now);
    m_cycle.tick(now);
    // A value only comes back when the waiting list has something new to say.
    if (const auto wanted = m_database.takeUpWaitingList(m_offeredList))
        m_cycle.setDownloadsWanted(*wanted);
    if (m_watch && m_watchWanted) {
        m_watch->tick(std::chrono::steady_clock::now(), *m_gameRunning);
        std::vector<std::string> texts;
        for (const auto &event : m_watch->takeEvents())
            texts.push_back(event.text());
        if (!texts.empty())
            m_view.showWatchNews(texts);
    }
}

// The same lookup check as tick, so a name resolved just now can still give the first answer.
bool MainController::showFirstAnswer(std::uint32_t now)
{
    if (m_lookup && m_lookup->ended())
        lookupEnded();
    return m_cycle.showFirstAnswer(now);
}

void MainController::showServerRows()
{
    std::vector<std::string> names;
    for (const auto &entry : m_settings.servers)
        names.push_back(entry.name);
    m_view.setServerRows(names, m_selected);
    m_view.showNoServerHelp(names.empty());
    // The favourites of the watch follow the server list, so every change to the rows refreshes
    // them.
    updateWatchTargets();
}

void MainController::select(int index)
{
    // Any index out of range becomes -1, which clears the address, the password and the monitor.
    if (index < 0 || static_cast<std::size_t>(index) >= m_settings.servers.size())
        index = -1;
    m_selected = index;
    m_settings.selectedIndex = index;
    m_view.enableServerActions(index >= 0);
    const ServerEntry *entry = index < 0 ? nullptr : &m_settings.servers[static_cast<std::size_t>(index)];
    if (!entry) {
        m_view.setAddressValue({});
        m_view.setPasswordValue({}, false);
    } else {
        // A local entry shows a label instead of its address; the password is shown and flagged
        // secret only when the entry is not local and has one.
        m_view.setAddressValue(entry->local ? m_language.resolve("DSTR_MAIN_LOCALPLAY") : entry->address);
        const bool secret = !entry->local && !entry->password.empty();
        m_view.setPasswordValue(secret ? entry->password : m_language.resolve("DSTR_MAIN_NOPASSWORD"), secret);
    }
    // With no entry left the old server must stop showing too.
    resetForSelection(entry);
    // Local entries are never polled.
    if (!entry || entry->local)
        return;

    if (const std::string problem = addressProblemText(entry->address, m_language); !problem.empty()) {
        showBadAddress(problem);
        return;
    }
    const auto address = splitServerAddress(entry->address);
    // A missing port is passed on as "0".
    const std::string portText = address.portText.empty() ? "0" : address.portText;
    // Dotted addresses are polled at once; a host name starts a lookup task whose end tick or
    // showFirstAnswer picks up through lookupEnded.
    if (const auto dotted = dottedOnly(address.host)) {
        m_resolvedHost = address.host;
        watch(*dotted, portText);
        return;
    }
    m_lookup = std::make_unique<HostLookupTask>(address.host, m_start.resolve);
    m_lookupPort = portText;
    m_view.awaitFirstAnswer();
}

void MainController::resetForSelection(const ServerEntry *entry)
{
    // Dropping the lookup means an answer for the previous selection can never start polling the
    // new one.
    m_lookup.reset();
    m_resolvedHost.clear();
    m_cycle.setDownloadsWanted(false);
    forgetOfferedList();
    // The launch and alarm boxes are only cleared when a server was being polled.
    if (m_polled.polling()) {
        m_cycle.setMonitoring(false);
        m_view.clearLaunchBox();
        m_view.clearAlarmBox();
        m_view.enableLaunchBox(false);
    }
    // An empty password goes with no entry or a local one.
    m_polled.choose(entry ? entry->password : std::string());
    for (const auto field : kValueFields)
        m_view.setFieldText(field, {});
    if (entry && entry->local)
        m_view.setFieldText(MonitorField::Description, m_language.resolve("DSTR_MAIN_SERVERLOCAL"));
    m_view.clearPlayers();
    m_cycle.selectionChanged();
}

void MainController::lookupEnded()
{
    // Moved out first, so m_lookup is already empty when polling starts or the bad address is
    // shown.
    const auto task = std::move(m_lookup);
    if (const auto address = task->address()) {
        m_resolvedHost = task->host();
        watch(*address, m_lookupPort);
    } else {
        showBadAddress(m_language.resolve("DSTR_LINUX_BADADDR_HOST1") + task->host() +
                       m_language.resolve("DSTR_LINUX_BADADDR_HOST2"));
    }
}

void MainController::showBadAddress(const std::string &why)
{
    m_view.setFieldText(MonitorField::Description, m_language.resolve("DSTR_MAIN_BADADDRESS") + why);
}

void MainController::watch(std::uint32_t address, const std::string &portText)
{
    // Remembered with m_resolvedHost, so playNow reuses this lookup.
    m_resolvedAddress = address;
    m_polled.poll(address, *parsePortText(portText));
    m_cycle.setMonitoring(true);
    m_view.awaitFirstAnswer();
}

std::optional<ServerEntry> MainController::selectedEntry() const
{
    if (m_selected < 0)
        return std::nullopt;
    // A copy, not a pointer into the list that later edits may change.
    return m_settings.servers[static_cast<std::size_t>(m_selected)];
}

ServerSetupInputs MainController::setupInputs(bool editing)
{
    ServerSetupInputs inputs;
    inputs.servers = m_settings.servers;
    inputs.editing = editing && m_selected >= 0;
    AddonDatabase &database = m_database.database();
    // In listing mode the listed extra folders stand in for the database's mod folders.
    if (database.listingMode()) {
        inputs.modFolders = database.extraFolders();
    } else if (m_database.ready()) {
        for (const FileNode *folder : database.modFolders()) {
            std::string name(folder->name());
            // A folder name like "X\" is offered as "X".
            if (name.ends_with('\\'))
                name.pop_back();
            inputs.modFolders.push_back(name);
        }
    }
    // Mods are only recommended when a ready database has received a list of offered packages.
    inputs.offeredListReceived = m_database.ready() && !database.offered().packages.empty();
    if (inputs.offeredListReceived)
        inputs.autoDetectedMods = recommendMods(database, {});
    return inputs;
}

bool MainController::add(const ServerEntry &result)
{
    // When addServerEntry refuses the entry, nothing changes and the caller gets false.
    ServerEntry entry = result;
    // The dialog offers no name for a new server: one there came with copy-from.
    if (!entry.local)
        entry.name.clear();
    const auto index = addServerEntry(m_settings, entry);
    if (!index)
        return false;
    m_selected = static_cast<int>(*index);
    showServerRows();
    select(m_selected);
    return true;
}

bool MainController::edit(const ServerEntry &result)
{
    // With nothing selected an edit becomes an add.
    if (m_selected < 0)
        return add(result);
    if (!replaceServerEntry(m_settings, static_cast<std::size_t>(m_selected), result))
        return false;
    showServerRows();
    select(m_selected);
    return true;
}

void MainController::removeSelected()
{
    if (m_selected < 0)
        return;
    m_settings.servers.erase(m_settings.servers.begin() + m_selected);
    // The first remaining row is selected, not the neighbour: removing row 2 of 4 selects row 0.
    m_selected = m_settings.servers.empty() ? -1 : 0;
    showServerRows();
    select(m_selected);
}

void MainController::playNow()
{
    if (m_selected < 0)
        return;
    // The snapshot lives on this frame, so the status pointer below stays valid for the whole
    // launch.
    const ServerStatus status = m_status.snapshot();
    LaunchSituation situation;
    situation.entry = &m_settings.servers[static_cast<std::size_t>(m_selected)];
    situation.options = &m_settings.options;
    situation.status = &status;
    // The database is only passed once ready, while the listed folders are read from it in any
    // case.
    situation.database = m_database.ready() ? &m_database.database() : nullptr;
    situation.databaseReady = m_database.ready();
    situation.listedFolders = m_database.database().extraFolders();
    situation.recentFile = file(RecentServers::kFileName);
    // The selection looked the host up already; the window never waits for a name server.
    situation.resolve = [this](const std::string &host) -> std::optional<std::uint32_t> {
        // If the selection resolved "host.example" earlier, that same string gives the stored
        // address; any other name gives nothing unless it is dotted.
        if (!m_resolvedHost.empty() && host == m_resolvedHost)
            return m_resolvedAddress;
        return dottedOnly(host);
    };
    garrison::playNow(situation, m_view);
}

Configuration MainController::configuration() const
{
    Configuration values;
    const Options &options = m_settings.options;
    values.gamePath = options.gameFolder;
    values.disableAutoAddon = !options.autoAddonEnabled;
    values.keepRunningAfterLaunch = options.keepRunningAfterLaunch;
    values.minimiseToTray = options.minimiseToTray;
    values.noAutomaticActivation = options.noAutomaticActivation;
    values.alwaysNoMap = options.alwaysNoMap;
    // The Linux settings are read again from their file here.
    values.linuxSettings = LinuxSettings::load(file(LinuxSettings::kFileName));
    return values;
}

bool MainController::configure(const Configuration &values)
{
    // These options change in memory only; saveSettings writes them later.
    Options &options = m_settings.options;
    // An emptied path stays empty: the next start looks for the game again.
    options.gameFolder = values.gamePath;
    if (!options.gameFolder.empty() && !options.gameFolder.ends_with('/'))
        options.gameFolder += '/';
    options.autoAddonEnabled = !values.disableAutoAddon;
    // Times are only forgotten when a ready database has a root.
    if (values.resetDatabase && m_database.ready() && m_database.database().root())
        forgetTimes(*m_database.database().root());
    options.keepRunningAfterLaunch = values.keepRunningAfterLaunch;
    options.minimiseToTray = values.minimiseToTray;
    options.noAutomaticActivation = values.noAutomaticActivation;
    options.alwaysNoMap = values.alwaysNoMap;
    // True when the Linux settings were saved.
    return !LinuxSettings::save(values.linuxSettings, file(LinuxSettings::kFileName));
}

ServerEntry *MainController::selectedEntryForManager()
{
    return m_selected < 0 ? nullptr : &m_settings.servers[static_cast<std::size_t>(m_selected)];
}

void MainController::managerClosed(bool installExisting)
{
    // The database is told first, so downloadsWanted below reflects the manager's changes.
    m_database.managerClosed();
    m_settings.options.installExisting = installExisting;
    if (m_database.ready())
        m_cycle.setDownloadsWanted(m_database.downloadsWanted());
    saveSettings();
}

void MainController::alarmToggled(bool checked)
{
    // Only checking the box plays the alarm sound; unchecking is silent.
    if (checked)
        m_view.playSound(MonitorCycle::kAlarmSound);
}

std::vector<std::string> MainController::serverMods()
{
    std::string mods;
    {
        // The mod text is copied under the status lock and split after the lock is released.
        std::lock_guard guard(m_status.lock);
        mods = m_status.record.mod;
    }
    return splitModList(mods);
}

std::optional<SelectedServer> MainController::selectedServer() const
{
    if (m_selected < 0)
        return std::nullopt;
    const auto &entry = m_settings.servers[static_cast<std::size_t>(m_selected)];
    return SelectedServer{entry.name, entry.address};
}

void MainController::renameSelectedServer(const std::string &name)
{
    if (m_selected < 0)
        return;
    m_settings.servers[static_cast<std::size_t>(m_selected)].name = name;
    showServerRows();
    // A rename is saved at once.
    saveSettings();
}

bool MainController::scanHasEnded() const
{
    return m_database.scanHasEnded();
}

void MainController::scanEnded()
{
    // The notes from finishing the scan are shown as notices once the manager is enabled.
    const auto notes = m_database.finishScan();
    {
        std::lock_guard guard(m_status.lock);
        // The database's readiness is published under the same lock that guards the rest of the
        // status.
        m_status.addonDatabaseReady = m_database.ready();
    }
    m_view.enableManager(m_database.ready());
    m_view.closeScanProgress();
    for (const auto &note : notes)
        m_view.showNotice(note);
    // The server has been polled all along; its Auto-Addon list is asked for now.
    if (m_polled.polling())
        m_endpoint.post(AddonListWanted{});
}

} // namespace garrison
