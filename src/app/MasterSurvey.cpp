// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MasterSurvey.h"

#include "app/CentralHost.h"
#include "common/GameCodePage.h"
#include "common/WordSplit.h"
#include "monitor/ServerSurvey.h"
#include "monitor/SurveyTargets.h"
#include "servers/ServerAddress.h"

#include <array>
#include <map>

namespace garrison {

namespace {

// Resistance first: most servers run it.
constexpr std::array<const char *, 2> kGames = {"opflashr", "opflash"};
// A port of 0 in an entry stands for this game port, so such an entry is queried on 2303.
constexpr std::uint16_t kDefaultGamePort = 2302;

// The server an entry names, its query port one above the game port.
std::optional<ListedServer> entryServer(const std::string &entry, const HostResolver &resolve)
{
    const ServerAddress split = splitServerAddress(entry);
    const auto port = parsePortText(split.portText);
    // Port 65535 is refused because the query port one above it would not fit in 16 bits and would
    // wrap to 0.
    if (split.host.empty() || !port || *port == 0xFFFF)
        return std::nullopt;
    const auto address = resolve(split.host);
    if (!address)
        return std::nullopt;
    // For example "host:2402" is queried on 2403, and a port of 0 on 2303.
    return ListedServer{*address, static_cast<std::uint16_t>((*port == 0 ? kDefaultGamePort : *port) + 1)};
}

} // namespace

// One name per roster entry, in roster order.
std::vector<std::string> utf8PlayerNames(const SurveyedServer &server)
{
    std::vector<std::string> names;
    for (const auto &player : server.roster)
        names.push_back(gameTextToUtf8(player.name));
    return names;
}

std::optional<std::string> entryServerAddress(const std::string &entry, const HostResolver &resolve)
{
    const auto server = entryServer(entry, resolve);
    return server ? std::optional(listedServerText(server->address, server->gamePort())) : std::nullopt;
}

// Each game's key is looked up once here, so run() can use at() on both games of kGames.
MasterSurvey::MasterSurvey(const LinuxSettings &settings) : m_surveyTime(settings.surveySeconds)
{
    for (const char *game : kGames)
        m_gameKeys[game] = settings.masterKeyFor(game);
    // masterHosts is split on commas and each piece trimmed; empty pieces, as in "a,,b" or a
    // trailing comma, are skipped.
    std::string_view rest = settings.masterHosts;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string text(trimWordSeparators(rest.substr(0, comma)));
        // Without a further comma the whole rest is consumed, which ends the loop.
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
        if (text.empty())
            continue;
        // A piece that does not parse is kept as written for badMasters(); one without a port gets
        // MasterRequest::kDefaultPort.
        const auto master = parseHostAndPort(text, MasterRequest::kDefaultPort);
        if (!master) {
            m_badMasters.push_back(text);
            continue;
        }
        MasterRequest request;
        request.host = master->host;
        request.port = master->port;
        // Each master gets five seconds to answer.
        request.timeout = std::chrono::seconds(5);
        m_masters.push_back(request);
    }
}

MasterSurveyResult MasterSurvey::run(const std::vector<std::string> &favourites, const std::atomic<bool> &cancel,
                                     std::atomic<std::size_t> &done, std::atomic<std::size_t> &total,
                                     const HostResolver &resolve) const
{
    MasterSurveyResult result;
    std::vector<ListedServer> servers;
    std::vector<InternetRow> rows;
    std::map<std::pair<std::uint32_t, std::uint16_t>, std::size_t> seen; // row of each server
    // Rows are keyed by address and query port: the first add of a server decides its resistance
    // and listed flags, and later adds only return the same row. servers and rows grow together,
    // so they share indexes.
    const auto add = [&](const ListedServer &server, bool resistance, bool listed) -> InternetRow & {
        const auto [at, added] = seen.try_emplace({server.address, server.queryPort}, rows.size());
        if (added) {
            servers.push_back(server);
            InternetRow row;
            row.resistance = resistance;
            row.listed = listed;
            rows.push_back(std::move(row));
        }
        return rows[at->second];
    };
    // Games are the outer loop, so a server that both games' masters list keeps the Resistance
    // flag from its first add.
    for (const char *game : kGames) {
        // request is a copy, so setting its game and exchange leaves m_masters unchanged for the
        // next run.
        for (MasterRequest request : m_masters) {
            if (cancel)
                break;
            request.game = game;
            request.gameKey = m_gameKeys.at(game);
            const std::string master = request.host + ":" + std::to_string(request.port);
            // Built as "HOST:PORT GAME", the key the refusals map uses.
            const std::string asked = master + " " + game;
            {
                // The lock is held only around the shared memory, not during the network fetch, so
                // other threads using this object are not held up by a slow master.
                std::lock_guard guard(m_memory->lock);
                if (const auto earlier = m_memory->refusals.find(asked); earlier != m_memory->refusals.end()) {
                    result.failures.push_back(earlier->second + " (" + game + "; not asked again)");
                    continue;
                }
                // The exchange is remembered per master, not per game, so the second game reuses
                // what the first one learned.
                if (const auto known = m_memory->exchanges.find(master); known != m_memory->exchanges.end())
                    request.exchange = known->second;
            }
            const MasterReply reply = fetchMasterList(request);
            // A failed reply's servers are still surveyed below; only replies without a failure
            // count as answered.
            if (reply.failure)
                result.failures.push_back(reply.failure.why() + " (" + game + ")");
            else
                ++result.mastersAnswered;
            {
                std::lock_guard guard(m_memory->lock);
                // A refused master and game pair is skipped with this reason in every later run of
                // this object.
                if (reply.refused)
                    m_memory->refusals[asked] = reply.failure.why();
                if (reply.exchange)
                    m_memory->exchanges[master] = *reply.exchange;
            }
            // Servers that surveyTargets leaves out are reported as one line per master and game.
            const SurveyTargets targets = surveyTargets(reply.servers, reply.master);
            if (const std::string skipped = skippedText(targets.skipped); !skipped.empty())
                result.failures.push_back(request.host + " (" + game + "): " + skipped);
            for (const auto &server : targets.servers)
                add(server, std::string_view(game) == "opflashr", true);
        }
    }
    // The player's own servers are asked wherever they are: they chose them.
    for (const auto &entry : favourites) {
        // A favourite that a master already listed keeps its listed flags and is only marked; any
        // other favourite is added as unlisted, provisionally Resistance.
        if (const auto server = entryServer(entry, resolve))
            add(*server, true, false).favourite = true;
    }
    // total is set before the survey starts, so done counts toward a known end.
    total = servers.size();
    SurveyLimits limits;
    limits.cancel = &cancel;
    limits.deadline = m_surveyTime;
    // The progress callback stores each count into done as servers are asked.
    const auto surveyed = surveyServers(servers, limits, [&](std::size_t count, std::size_t) { done = count; });
    if (const std::string late = unaskedText(surveyed, m_surveyTime); !late.empty())
        result.failures.push_back(late);
    // surveyed[i] is paired with rows[i], the order in which servers was built.
    for (std::size_t i = 0; i < surveyed.size(); ++i) {
        rows[i].server = surveyed[i];
        rows[i].address = listedServerText(surveyed[i].listed.address, surveyed[i].listed.gamePort());
        // A favourite says which game it runs when it answers.
        if (!rows[i].listed && surveyed[i].answered)
            rows[i].resistance = surveyed[i].gameName != "opflash";
    }
    result.rows = std::move(rows);
    return result;
}

} // namespace garrison
