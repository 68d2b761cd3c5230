// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/CentralServer.h"

#include "monitor/QueryPackets.h"
#include "platform/HostLookup.h"
#include "platform/Tick.h"
#include "servers/ServerAddress.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace garrison {

// The rate limits are turned from KiB into bytes once, here; reload() keeps them unchanged.
CentralServer::CentralServer(CentralSettings settings, std::function<void(const std::string &)> log,
                             HostResolver resolve)
    : m_log(std::move(log)), m_resolve(std::move(resolve)), m_settings(std::move(settings)),
      m_answers(*this, m_log,
                AnswerLimits{std::uint64_t{m_settings.rateLimitKib} * 1024,
                             std::uint64_t{m_settings.networkRateLimitKib} * 1024,
                             std::uint64_t{m_settings.totalRateLimitKib} * 1024})
{
}

// The socket stops before the polling groups end.
CentralServer::~CentralServer()
{
    stop();
    stopPolls();
}

// Polls start only after the socket exists, and under m_lock, because browserList() and onTick()
// read m_polled.
bool CentralServer::open()
{
    const auto address = resolveIpv4(m_settings.bind);
    if (!address || !create(m_settings.port, *address)) {
        m_log("cannot listen on " + m_settings.bind + ":" + std::to_string(m_settings.port));
        return false;
    }
    m_answers.reserveRoom();
    std::lock_guard guard(m_lock);
    startPolls();
    return true;
}

// bind, port and the rate limits keep their running values, and everything else comes from the new
// settings. The polls are rebuilt under m_lock, so readers never see a half-built list.
void CentralServer::reload(const CentralSettings &settings)
{
    std::lock_guard guard(m_lock);
    stopPolls();
    const std::string bind = m_settings.bind;
    const std::uint16_t port = m_settings.port;
    const auto limits =
        std::tuple(m_settings.rateLimitKib, m_settings.networkRateLimitKib, m_settings.totalRateLimitKib);
    m_settings = settings;
    m_settings.bind = bind;
    m_settings.port = port;
    if (limits != std::tuple(settings.rateLimitKib, settings.networkRateLimitKib, settings.totalRateLimitKib))
        m_log("the rate limits change at the next start");
    // Changed limits are only logged; the running values are put back here.
    std::tie(m_settings.rateLimitKib, m_settings.networkRateLimitKib, m_settings.totalRateLimitKib) = limits;
    startPolls();
    m_log("reloaded: news \"" + m_settings.news.newsText + "\", " + std::to_string(m_settings.entries.size()) +
          " fixed entries, " + std::to_string(m_polled.size()) + " polled servers");
}

// Called with m_lock held. The first report comes kFirstPollReportMs after the start.
void CentralServer::startPolls()
{
    m_pollsReportedAt = tickCount();
    m_pollsReportGap = kFirstPollReportMs;
    for (const auto &target : m_settings.polled) {
        const ServerAddress split = splitServerAddress(target);
        const auto port = parsePortText(split.portText);
        // A host is looked up only when its port text parses.
        const auto address = port ? m_resolve(split.host) : std::nullopt;
        if (!address) {
            m_log("not polled: " + target + " is no reachable HOST:PORT");
            continue;
        }
        Polled polled;
        polled.target = target;
        polled.address = *address;
        // Port 0 means the default game port.
        polled.port = *port == 0 ? kDefaultGamePort : *port;
        polled.status = std::make_unique<StatusStore>();
        // Asked for its list, an Auto-Addon server shows itself by answering: its
        // announcement is all we need, and a hostile one's list is never fetched.
        polled.status->addonDatabaseReady = true;
        // A group is filled up to kServersPerGroup before a new one is made.
        if (m_groups.empty() || m_groups.back()->size() >= kServersPerGroup)
            m_groups.push_back(std::make_unique<PollingGroup>());
        // A target whose socket fails is dropped, while its group stays.
        if (!m_groups.back()->add(*polled.status, polled.address, polled.port,
                                  AutoAddonClient::Fetch::AnnouncementOnly)) {
            m_log("not polled: " + target + ": no socket");
            continue;
        }
        m_polled.push_back(std::move(polled));
    }
    // Groups start only after every target has been added.
    for (auto &group : m_groups)
        group->start();
}

// reload() calls this under m_lock; the destructor calls it after stop().
void CentralServer::stopPolls()
{
    // The groups write into the statuses: they end first.
    m_groups.clear();
    m_polled.clear();
}

void CentralServer::onTick()
{
    const std::uint32_t now = tickCount();
    // The answer limiter ticks outside m_lock.
    m_answers.tick(now);
    std::lock_guard guard(m_lock);
    for (auto &polled : m_polled) {
        std::lock_guard statusGuard(polled.status->lock);
        const ServerStatus &record = polled.status->record;
        const std::uint32_t answers = record.infoAnswers + record.statusAnswers;
        // A change in the sum of info and status answers marks the moment of the last answer.
        if (answers != polled.answers) {
            polled.answers = answers;
            polled.lastAnswer = now;
        }
    }
    reportPolls(now);
}

void CentralServer::reportPolls(std::uint32_t now)
{
    if (m_polled.empty() || now - m_pollsReportedAt < m_pollsReportGap)
        return;
    m_pollsReportedAt = now;
    // After the first report, reports come once every MinuteTally period.
    m_pollsReportGap = MinuteTally::kPeriodMs;
    std::size_t answering = 0;
    for (const auto &polled : m_polled)
        answering += polled.answers > 0 && now - polled.lastAnswer <= kSilentMs ? 1 : 0;
    m_log("polling " + std::to_string(m_polled.size()) + " game servers: " + std::to_string(answering) + " answering");
}

// The fixed entries come first, then each polled server that answered recently and whose state
// shows an Auto-Addon server (transferring, or refusing the password).
std::vector<BrowserEntry> CentralServer::browserList()
{
    std::lock_guard guard(m_lock);
    std::vector<BrowserEntry> entries = m_settings.entries;
    const std::uint32_t now = tickCount();
    for (auto &polled : m_polled) {
        std::lock_guard statusGuard(polled.status->lock);
        const ServerStatus &record = polled.status->record;
        const std::uint32_t answers = polled.answers;
        const bool runsAutoAddon = record.addonServerState == AddonServerState::Transferring ||
                                   record.addonServerState == AddonServerState::PasswordRefused;
        if (answers == 0 || now - polled.lastAnswer > kSilentMs || !runsAutoAddon)
            continue;
        BrowserEntry entry;
        entry.address = polled.address;
        entry.port = polled.port;
        // Player counts above 255 are capped at 255.
        entry.players = static_cast<std::uint8_t>(std::min<std::uint32_t>(record.players, 255));
        entry.flags = record.gameName == "opflashr" ? 1 : 0;
        entry.name = browserName(record.description.empty() ? polled.target : record.description);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Handles one datagram per call; anything that is neither request is only counted.
void CentralServer::onRead(int)
{
    std::array<std::uint8_t, kMaxDatagramBytes> buffer;
    const auto received = receiveInto(buffer);
    if (!received)
        return;
    const auto [datagram, address, port] = *received;
    const std::uint32_t now = tickCount();
    const std::string client = dottedAddress(address) + ":" + std::to_string(port);
    // The news is copied under m_lock and sent outside it.
    if (const auto session = newsRequestSession(datagram)) {
        NewsContent news;
        {
            std::lock_guard guard(m_lock);
            news = m_settings.news;
        }
        m_answers.note(client + " news");
        m_answers.send(address, port, {newsAnswer(*session, news)}, now);
    } else if (const auto cookie = browserRequestCookie(datagram)) {
        // browserList() takes m_lock itself, so it runs before the lock below is taken.
        const auto entries = browserList();
        std::size_t perDatagram = 0;
        {
            std::lock_guard guard(m_lock);
            perDatagram = m_settings.entriesPerDatagram;
        }
        const auto answers = browserAnswers(*cookie, entries, perDatagram);
        m_answers.note(client + " browser list: " + std::to_string(entries.size()) + " servers in " +
                       std::to_string(answers.size()) + " datagrams");
        m_answers.send(address, port, answers, now);
    } else {
        m_answers.count("unknown datagrams");
    }
}

} // namespace garrison
