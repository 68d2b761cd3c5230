// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/MonitorCycle.h"

#include "monitor/AddonServerText.h"
#include "monitor/GameStates.h"

#include <cstdio>
#include <utility>

namespace garrison {

namespace {

// A scan ending sooner than this shows no progress dialog at all.
constexpr std::uint32_t kScanProgressDelayMs = 2000;
constexpr std::string_view kDedicatedPrefix = "Dedicated server on ";

// Elapsed time as hours, minutes and seconds: 3 723 000 ms is 3723 s, "01:02:03"; hours past 99
// print more digits.
std::string clockText(std::uint32_t milliseconds)
{
    const std::uint32_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

} // namespace

MonitorCycle::MonitorCycle(MonitorDisplay &display, MonitorDecisions &decisions, StatusStore &status,
                           const LanguageTable &language, MemoryStream &offeredList)
    : m_display(display), m_decisions(decisions), m_status(status), m_language(language), m_offeredList(offeredList)
{
}

// Only records the start; watchScan, called from each tick, decides when the dialog shows and when
// the scan is over.
void MonitorCycle::scanStarted(std::uint32_t now)
{
    m_scanRunning = true;
    m_scanStart = now;
}

void MonitorCycle::tick(std::uint32_t now)
{
    // The counter drives the blinking: the caption alternates every tick (500 ms), while the news
    // blink and the alarm go by every fourth tick.
    ++m_tickCounter;
    if (m_downloadsWanted)
        m_display.setManagerCaption(text(m_tickCounter % 2 ? "DSTR_MAIN_MANAGER_FLASH2" : "DSTR_MAIN_MANAGER_FLASH1"));
    else
        m_display.setManagerCaption(text("DSTR_MAIN_MANAGER"));
    showNews();
    watchScan(now);

    std::string shownDescription;
    std::uint32_t gameState = 0;
    {
        // The record is shared with the status side, so it is read and updated only under this
        // lock, display calls included.
        std::lock_guard guard(m_status.lock);
        // Coming after showNews, an upgrade status overrides whatever news text that set.
        if (!m_status.upgradeStatus.empty())
            m_display.setLinkCaption(m_status.upgradeStatus);
        // Not monitoring: no launch, alarm or renaming, and m_listGeneration is not advanced.
        if (!m_monitoring)
            return;
        // The checkboxes are read again each tick, so announce and the end-of-game launch follow
        // the user's current choice.
        m_notify = m_display.notifyChecked();
        m_launch = m_display.launchChecked();
        ServerStatus &record = m_status.record;
        showSilence(record, now);
        // Unknown means no answer yet: only the silence notice is shown.
        if (record.implementation != Implementation::Unknown) {
            showRecord(record, now);
            announce(record);
            m_answerShown = true;
        }
        showAutoAddon();
        // Copies taken under the lock let the launch, alarm and renaming below run after it is
        // released.
        shownDescription = record.shownDescription;
        gameState = record.gameState;
    }

    m_display.enableLaunchBox(gameUnderWay(gameState));
    // The launch fires once: the box is cleared and m_launch dropped, so later ticks of the same
    // ended game only ring the alarm, every fourth tick, i.e. every 2 s.
    if (gameEnded(gameState)) {
        if (m_launch) {
            m_display.clearLaunchBox();
            m_launch = false;
            m_decisions.runPlayNow();
        }
        if (m_tickCounter % 4 == 0 && m_display.alarmChecked())
            m_display.playSound(kAlarmSound);
    }
    renameUnnamedServer(shownDescription);
    // Each tick stamps player rows with a fresh number, so showPlayers can tell rows seen this
    // time from stale ones.
    ++m_listGeneration;
}

// Returns true at once when the answer is already shown; it never launches, rings or hands over
// the package list.
bool MonitorCycle::showFirstAnswer(std::uint32_t now)
{
    if (m_answerShown)
        return true;
    if (!m_monitoring)
        return false;
    {
        std::lock_guard guard(m_status.lock);
        ServerStatus &record = m_status.record;
        if (record.implementation == Implementation::Unknown)
            return false;
        m_notify = m_display.notifyChecked();
        showSilence(record, now);
        showRecord(record, now);
        announce(record);
    }
    // Moves the generation on as tick does, so the next pass over the players starts fresh.
    ++m_listGeneration;
    m_answerShown = true;
    return true;
}

void MonitorCycle::showNews()
{
    NewsAnswer news;
    {
        std::lock_guard guard(m_status.lock);
        // Copied under the lock so the display calls below run without it.
        news = m_status.news;
    }
    // An upgrade offer blinks: the text is off one tick in four.
    m_display.setLinkCaption(news.upgradeAvailable && m_tickCounter % 4 == 0 ? std::string() : news.newsText);
    // The picture starts once in this object's life; later news with another address is not
    // loaded.
    if (m_pictureStarted || news.pictureUrl.empty())
        return;
    m_pictureStarted = true;
    m_display.startNewsPicture(news.pictureUrl);
    // Sets the full text even on a blink tick, so the first showing is not blank.
    m_display.setLinkCaption(news.newsText);
    m_display.showLinkButton(!news.newsText.empty());
}

void MonitorCycle::showSilence(const ServerStatus &record, std::uint32_t now)
{
    if (record.implementation != Implementation::Unknown) {
        // The first answer: its description replaces the notice, even an empty one.
        if (std::exchange(m_silenceShown, false))
            set(MonitorField::Description, record.description);
        m_silentSince.reset();
        return;
    }
    // Silence is timed from the first tick without an answer; setMonitoring and selectionChanged
    // reset it.
    if (!m_silentSince)
        m_silentSince = now;
    // Unsigned subtraction stays right across a wrap of now; 12 500 ms silent shows as 12 seconds.
    const std::uint32_t silent = now - *m_silentSince;
    const auto server = m_decisions.selectedServer();
    if (silent < kSilenceMs || !server)
        return;
    set(MonitorField::Description, text("DSTR_LINUX_NOANSWER_FROM") + server->address +
                                       text("DSTR_LINUX_NOANSWER_FOR") + std::to_string(silent / 1000) +
                                       text("DSTR_LINUX_NOANSWER_SECONDS"));
    m_silenceShown = true;
}

void MonitorCycle::watchScan(std::uint32_t now)
{
    if (!m_scanRunning)
        return;
    // The end is checked before the delay, so a scan ending within 2 s never shows progress;
    // resetting m_scanStart shows it at most once a scan.
    if (m_decisions.scanHasEnded()) {
        m_scanRunning = false;
        m_scanStart.reset();
        m_decisions.scanEnded();
    } else if (m_scanStart && now - *m_scanStart >= kScanProgressDelayMs) {
        m_scanStart.reset();
        m_display.showScanProgress();
    }
}

void MonitorCycle::showRecord(ServerStatus &record, std::uint32_t now)
{
    // The shown* fields hold what is on screen, so description and mission are rewritten only when
    // they change.
    if (record.description != record.shownDescription) {
        set(MonitorField::Description, record.description);
        record.shownDescription = record.description;
    }
    if (record.mission != record.shownMission) {
        set(MonitorField::Mission, record.mission);
        record.shownMission = record.mission;
    }
    // When no case matches, the field keeps its earlier text.
    if (record.gameName == "opflash")
        set(MonitorField::ServerType, text("DSTR_MAIN_SERVERTYPE_OFP"));
    else if (record.gameName == "opflashr")
        set(MonitorField::ServerType, text("DSTR_MAIN_SERVERTYPE_OFPR"));
    else if (!record.gameName.empty())
        set(MonitorField::ServerType, record.gameName);
    else if (record.implementation == Implementation::Vbs1)
        set(MonitorField::ServerType, text("DSTR_MAIN_SERVERTYPE_VBS1"));

    set(MonitorField::LoggedOn,
        std::to_string(record.players) + (record.maxPlayers.empty() ? "" : "/" + record.maxPlayers));
    // "15" also stands for "unknown"; it is a real 15 minutes only right after 16.
    if (record.timeLeft == "15") {
        set(MonitorField::TimeLeft, record.previousTimeLeft == "16" ? "15" : text("DSTR_MAIN_TIMELEFT_NA"));
    } else if (!record.timeLeft.empty()) {
        set(MonitorField::TimeLeft, record.timeLeft);
        // Only values other than 15 are remembered, so after 16 every following 15 still shows as
        // 15 until another value comes.
        record.previousTimeLeft = record.timeLeft;
    }
    set(MonitorField::Map, record.map);
    // param2 is appended even when empty, giving "x, ".
    if (!record.param1.empty())
        set(MonitorField::Param, record.param1 + ", " + record.param2);
    if (record.platform == "win")
        set(MonitorField::Platform, text("DSTR_MAIN_PLATFORM_WINDOWS"));
    else if (record.platform == "linux")
        set(MonitorField::Platform, text("DSTR_MAIN_PLATFORM_LINUX"));
    else if (!record.platform.empty())
        set(MonitorField::Platform, record.platform);
    set(MonitorField::Version, std::to_string(record.version));
    set(MonitorField::RequiredVersion, std::to_string(record.requiredVersion));
    set(MonitorField::Ping, std::to_string(record.ping));
    set(MonitorField::Port, std::to_string(record.port));
    set(MonitorField::Locked, text(record.passwordRequired ? "DSTR_MAIN_PWLOCKED_YES" : "DSTR_MAIN_PWLOCKED_NO"));
    set(MonitorField::Implementation,
        text(record.implementation == Implementation::DirectPlay ? "DSTR_MAIN_IMPLEMENTATION_DPLAY"
                                                                 : "DSTR_MAIN_IMPLEMENTATION_SOCKETS"));
    set(MonitorField::EqualMods,
        text(record.equalModRequired ? "DSTR_MAIN_EQUALMODREQ_YES" : "DSTR_MAIN_EQUALMODREQ_NO"));
    set(MonitorField::Status, gameStateText(record.gameState, m_language));
    showElapsed(record, now);
    showPlayers(record);
}

// announcedState moves on only for a recorded announcement, so an unrecorded state is weighed
// again on later ticks; it moves on even when sound is off.
void MonitorCycle::announce(ServerStatus &record)
{
    if (record.gameState == record.announcedState)
        return;
    const Announcement announcement = announcementFor(record.gameState, record.announcedState);
    if (!announcement.recorded)
        return;
    if (m_notify && announcement.sound) {
        m_display.playSound(announcement.sound);
        m_display.flashCaption();
    }
    record.announcedState = record.gameState;
}

// The clock shows now + elapsedBase - elapsedStart: restarted at 100 000 ms and shown at 190 000
// ms, it reads "00:01:30".
void MonitorCycle::showElapsed(ServerStatus &record, std::uint32_t now)
{
    const auto restart = [&] {
        record.elapsedState = record.gameState;
        record.elapsedKnown = true;
        record.elapsedBase = 0;
        record.elapsedStart = now;
    };
    if (record.elapsedKnown) {
        if (record.gameState != record.elapsedState)
            restart();
        set(MonitorField::Elapsed, clockText(now + record.elapsedBase - record.elapsedStart));
        return;
    }
    set(MonitorField::Elapsed, text("DSTR_MAIN_TIMEELAPSED_NA"));
    // The clock starts at the first change seen after selection.
    if (record.elapsedState == -1)
        record.elapsedState = record.gameState;
    else if (record.gameState != record.elapsedState)
        restart();
}

// Rows are matched by name: new names get a row appended at the end, and every row matched is
// stamped with this tick's generation.
void MonitorCycle::showPlayers(const ServerStatus &record)
{
    for (const auto &player : record.playerList) {
        std::size_t row = 0;
        while (row < m_playerRows.size() && m_playerRows[row].name != player.name)
            ++row;
        if (row == m_playerRows.size()) {
            m_playerRows.push_back({player.name, 0});
            m_display.insertPlayerRow(row, player.name);
        }
        m_display.setPlayerRow(row, player.score, player.deaths);
        m_playerRows[row].generation = m_listGeneration;
    }
    // Unstamped rows are removed from the back, so the indices of rows still to be checked do not
    // shift.
    for (std::size_t row = m_playerRows.size(); row-- > 0;) {
        if (m_playerRows[row].generation != m_listGeneration) {
            m_playerRows.erase(m_playerRows.begin() + static_cast<std::ptrdiff_t>(row));
            m_display.removePlayerRow(row);
        }
    }
}

// Called from tick under the status lock; the list is handed over only when the transfer is
// complete and no scan runs, otherwise a later tick retries.
void MonitorCycle::showAutoAddon()
{
    const ServerStatus &record = m_status.record;
    const bool scanned = m_status.addonDatabaseReady && !m_scanRunning;
    set(MonitorField::AutoAddon, addonServerText(record, scanned, m_language));
    if (record.addonServerState != AddonServerState::Transferring || record.receivedChunks < record.expectedChunks ||
        !m_status.offeredList || m_scanRunning)
        return;
    // A fresh stream, so nothing of an earlier, longer list is left behind it.
    m_offeredList = MemoryStream(m_status.offeredList->size());
    m_offeredList.write(m_status.offeredList->data(), m_status.offeredList->size());
    m_offeredList.seek(0, SeekOrigin::Start);
    // Dropped from the store so the same list is handed over only once.
    m_status.offeredList.reset();
    m_decisions.offeredListArrived();
}

// A selected server whose name is still its address is taken as unnamed; "Dedicated server on Foo"
// renames it "Foo".
void MonitorCycle::renameUnnamedServer(const std::string &shownDescription)
{
    if (shownDescription.empty())
        return;
    const auto selected = m_decisions.selectedServer();
    if (!selected || selected->name != selected->address)
        return;
    m_decisions.renameSelectedServer(shownDescription.starts_with(kDedicatedPrefix)
                                         ? shownDescription.substr(kDedicatedPrefix.size())
                                         : shownDescription);
}

} // namespace garrison
