// SPDX-License-Identifier: GPL-3.0-or-later
#include "aaserver/AddonServer.h"

#include "aaserver/ServerRequest.h"
#include "monitor/QueryPackets.h"
#include "platform/HostLookup.h"
#include "platform/Tick.h"
#include "servers/ServerAddress.h"

#include <array>

namespace garrison {

namespace {

// Copying a zip in takes a while: the list is rebuilt once the folder has been quiet this long.
constexpr std::uint32_t kQuietMs = 500;

// Dotted address and port, used in log lines.
std::string clientText(std::uint32_t address, std::uint16_t port)
{
    return dottedAddress(address) + ":" + std::to_string(port);
}

std::string hexId(std::uint64_t id)
{
    // Sixteen zero-padded hex digits plus the NUL: id 255 prints as 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return text;
}

} // namespace

// Limits are configured in KiB and handed on in bytes; the 64-bit widening lets any uint32 KiB
// value be multiplied by 1024 without overflow.
AddonServer::AddonServer(AaServerConfig config, std::function<void(const std::string &)> log)
    : m_config(std::move(config)), m_log(std::move(log)),
      m_answers(*this, m_log,
                AnswerLimits{std::uint64_t{m_config.rateLimitKib} * 1024,
                             std::uint64_t{m_config.networkRateLimitKib} * 1024,
                             std::uint64_t{m_config.totalRateLimitKib} * 1024})
{
}

AddonServer::~AddonServer()
{
    // The builder's callback calls take on this server, so the builder is released explicitly here
    // rather than left to member destruction.
    stop();
    m_builder.reset();
    if (m_game)
        m_game->stop();
}

bool AddonServer::open()
{
    const ServerAddress game = splitServerAddress(m_config.game);
    const auto gamePort = parsePortText(game.portText);
    if (!gamePort) {
        m_log("the game server's port is no port: " + m_config.game);
        return false;
    }
    // A parsed game port of 0 falls back to kDefaultGamePort, and an unset listen port becomes
    // that port + 20: game port 2302 gives 2322.
    const std::uint16_t port = *gamePort == 0 ? kDefaultGamePort : *gamePort;
    if (m_config.port == 0)
        m_config.port = static_cast<std::uint16_t>(port + 20);
    const auto bindAddress = resolveIpv4(m_config.bind);
    // A failed bind-address lookup and a failed socket both make open fail with the same message.
    if (!bindAddress || !create(m_config.port, *bindAddress)) {
        m_log("cannot listen on " + m_config.bind + ":" + std::to_string(m_config.port));
        return false;
    }
    m_answers.reserveRoom();
    // The game server is optional: with no host, or a host that cannot be resolved, no monitor is
    // made.
    if (!game.host.empty()) {
        if (const auto address = resolveIpv4(game.host)) {
            m_game = std::make_unique<MonitorEndpoint>(m_gameStatus);
            // The target and polling are posted only when the monitor was created and started;
            // otherwise m_game exists but is never started on a target.
            if (m_game->create() && m_game->start()) {
                m_game->post(SetTarget{*address, port});
                m_game->post(StartPolling{});
            }
        } else {
            m_log("the game server " + game.host + " cannot be resolved: clients get no game time");
        }
    }
    // The watch is made even when the folder is missing, and onTick logs when watching stops or
    // resumes.
    m_watch = std::make_unique<FolderWatch>(m_config.catalogue.zipsFolder);
    if (!m_watch->watching())
        m_log("the zips folder " + m_config.catalogue.zipsFolder +
              " is not there or cannot be watched: looking for it every second");
    // Each finished catalogue is handed to take; until take stores a list, list requests are only
    // counted.
    m_builder = std::make_unique<ListBuilder>(m_config.catalogue,
                                              [this](Catalogue &&catalogue) { take(std::move(catalogue)); });
    m_builder->request();
    return true;
}

std::uint64_t AddonServer::listId() const
{
    std::lock_guard guard(m_listLock);
    // 0 means no list has been made yet.
    return m_list ? m_list->id() : 0;
}

void AddonServer::rescan()
{
    if (m_builder)
        m_builder->request();
}

void AddonServer::take(Catalogue &&catalogue)
{
    // A folder swapped out or unreadable for a moment: clients keep the list they know.
    if (!catalogue.folderRead) {
        m_log("the zips folder " + m_config.catalogue.zipsFolder +
              " cannot be read: still serving the last list, trying again when it is back");
        return;
    }
    // Only problems the previous build did not have are logged, so a zip that is left out stays
    // quiet on later rescans; a problem that clears and then returns is logged again.
    std::set<std::string> problems(catalogue.problems.begin(), catalogue.problems.end());
    for (const auto &problem : catalogue.problems) {
        if (!m_problems.count(problem))
            m_log("left out " + problem);
    }
    m_problems = std::move(problems);
    // The block is built before the lock is taken; only the id comparison and the swap hold
    // m_listLock.
    auto list = std::make_unique<ServedList>(writeOfferedBlock(catalogue.content));
    std::lock_guard guard(m_listLock);
    // A rebuilt list with the same id keeps the current one and logs nothing.
    if (m_list && m_list->id() == list->id())
        return;
    m_log("serving " + std::to_string(catalogue.zips.size()) + " packages as list " + hexId(list->id()) + " (" +
          std::to_string(list->chunkCount()) + " chunks)");
    m_list = std::move(list);
}

void AddonServer::onRead(int)
{
    std::array<std::uint8_t, kMaxDatagramBytes> buffer;
    const auto received = receiveInto(buffer);
    if (!received)
        return;
    const auto [datagram, address, port] = *received;
    const std::uint32_t now = tickCount();
    const ServerRequest request = parseServerRequest(datagram);
    const std::string client = clientText(address, port);
    // The lock is held through the whole answer, so take cannot swap m_list while chunks are being
    // gathered; every chunk in one answer comes from one list.
    std::lock_guard guard(m_listLock);
    switch (request.kind) {
    case ServerRequest::Kind::List:
        // The guess limit is checked before the password, so an address over its limit gets no
        // reply even with the right password.
        if (!m_guesses.mayTry(address, now)) {
            m_answers.count("list requests ignored after too many wrong passwords");
        } else if (request.password != m_config.password) {
            m_guesses.wrong(address);
            m_answers.count("wrong passwords");
            m_answers.note(client + " list request: wrong password");
            m_answers.send(address, port, {passwordRefusal()}, now);
        } else if (!m_list) {
            m_answers.count("list requests before the first list was made");
        } else {
            // A correct password admits this address and port; only admitted clients are answered
            // for send-list and re-requests.
            m_sessions.admit(address, port, now);
            m_answers.note(client + " list request");
            m_answers.send(address, port, {listAnnouncement(m_list->chunkCount(), m_list->id(), elapsedAndState())},
                           now);
        }
        return;
    case ServerRequest::Kind::SendList:
        // Only to who proved the password: anyone else may be a spoofer's victim.
        if (!m_list || !m_sessions.admitted(address, port, now)) {
            m_answers.count("send-list requests without a list request");
            return;
        }
        m_answers.note(client + " send-list: " + std::to_string(m_list->chunkCount()) + " chunks");
        {
            std::vector<std::vector<std::uint8_t>> chunks;
            // Chunks go out as one batch through m_answers, which was built with the per-address,
            // per-network and total limits.
            for (std::size_t number = 0; number < m_list->chunkCount(); ++number)
                chunks.push_back(m_list->chunk(number));
            m_answers.send(address, port, chunks, now);
        }
        return;
    case ServerRequest::Kind::ReRequest:
        if (!m_list || !m_sessions.admitted(address, port, now)) {
            m_answers.count("re-requests without a list request");
            return;
        }
        m_answers.note(client + " re-request of chunk " + std::to_string(request.chunk));
        // A chunk number past the list is noted in the log but gets no answer.
        if (request.chunk < m_list->chunkCount())
            m_answers.send(address, port, {m_list->chunk(request.chunk)}, now);
        return;
    case ServerRequest::Kind::Unknown:
        m_answers.count("unknown datagrams");
        return;
    }
}

void AddonServer::onTick()
{
    const std::uint32_t now = tickCount();
    if (m_watch) {
        // The state is sampled before changed() so that any change in watching made by that call
        // can be logged below.
        const bool watching = m_watch->watching();
        if (m_watch->changed(now)) {
            // Each change restarts the quiet period: changes at 0 and 300 ms give a rescan at the
            // first tick from 800 ms on.
            m_changed = true;
            m_changedAt = now;
        }
        if (watching != m_watch->watching())
            m_log(m_watch->watching() ? "watching the zips folder " + m_config.catalogue.zipsFolder + " again"
                                      : "the zips folder " + m_config.catalogue.zipsFolder +
                                            " was moved or deleted: looking for it every second");
    }
    // Unsigned subtraction keeps the comparison correct across tick counter wraparound.
    if (m_changed && now - m_changedAt >= kQuietMs) {
        m_changed = false;
        rescan();
    }
    m_answers.tick(now);
    trackGameState();
}

void AddonServer::trackGameState()
{
    std::lock_guard guard(m_gameStatus.lock);
    // Until the monitor has had an info answer, the state is unknown and m_gameState stays empty.
    if (m_gameStatus.record.infoAnswers == 0)
        return;
    const std::uint32_t state = m_gameStatus.record.gameState;
    // Only a new state resets m_stateSince, so the elapsed time counts from the last change rather
    // than from the last poll.
    if (!m_gameState || *m_gameState != state) {
        m_gameState = state;
        m_stateSince = tickCount();
    }
}

std::optional<std::pair<std::uint32_t, std::uint16_t>> AddonServer::elapsedAndState() const
{
    if (!m_gameState)
        return std::nullopt;
    // Milliseconds since the state last changed, with the state cut to 16 bits; empty before any
    // info answer.
    return std::pair(tickCount() - m_stateSince, static_cast<std::uint16_t>(*m_gameState));
}

} // namespace garrison
