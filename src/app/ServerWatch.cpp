// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServerWatch.h"

#include "common/GameCodePage.h"

#include <thread>

namespace garrison {

std::string WatchEvent::text() const
{
    // "12/32" is the player count against the maximum, shared by both kinds of text.
    const std::string count = std::to_string(players) + "/" + std::to_string(maxPlayers);
    return kind == Kind::Buddy ? player + " is on " + server + " (" + count + ")"
                               : server + " has " + count + " players";
}

std::vector<WatchEvent> WatchNews::take(const std::vector<InternetRow> &rows, const WatchTargets &targets)
{
    std::vector<WatchEvent> events;
    // present gathers the (address, buddy) pairs seen in this survey, and answered gathers the
    // servers that replied; together they become m_present at the end.
    std::set<std::pair<std::string, std::string>> present;
    std::set<std::string> answered;
    for (const auto &row : rows) {
        const SurveyedServer &s = row.server;
        // A silent server yields no events and leaves its entry in m_crowded untouched.
        if (!s.answered)
            continue;
        answered.insert(row.address);
        WatchEvent event;
        event.server = gameTextToUtf8(s.name);
        event.address = row.address;
        event.players = s.players;
        event.maxPlayers = s.maxPlayers;
        for (const auto &buddy : targets.buddies.friendsAmong(utf8PlayerNames(s))) {
            present.insert({row.address, buddy});
            // A buddy is news only when the same address and name pair was absent after the
            // previous survey, so a buddy who stays on a server is told once.
            if (!m_present.contains({row.address, buddy})) {
                event.kind = WatchEvent::Kind::Buddy;
                event.player = buddy;
                events.push_back(event);
            }
        }
        // The insert succeeds only when the count is first crossed: with a count of 10, players
        // going 9, 10, 12, 8, 10 give news at the first 10, reset at 8, and news again at the last
        // 10.
        if (!row.favourite || targets.players == 0 || s.players < targets.players) {
            m_crowded.erase(row.address);
        } else if (m_crowded.insert(row.address).second) {
            event.kind = WatchEvent::Kind::Crowd;
            event.player.clear();
            events.push_back(event);
        }
    }
    // Servers that did not answer keep their earlier pairs, so one lost reply does not announce
    // the same buddy again.
    for (const auto &earlier : m_present) {
        if (!answered.contains(earlier.first))
            present.insert(earlier);
    }
    m_present = std::move(present);
    return events;
}

ServerWatch::Shared::Shared(const LinuxSettings &settings, WatchTargets watched, HostResolver resolver)
    : masters(settings), resolve(std::move(resolver)), targets(std::move(watched))
{
}

WatchSurvey ServerWatch::Shared::runSurvey()
{
    std::vector<std::string> favourites;
    {
        // The favourites are copied under the lock so the survey, which may take seconds, runs
        // without holding it.
        const std::lock_guard hold(lock);
        favourites = targets.favourites;
    }
    // These counters exist only because masters.run takes them; their progress is read nowhere
    // here.
    std::atomic<std::size_t> done{0}, total{0};
    MasterSurveyResult result = masters.run(favourites, cancel, done, total, resolve);
    WatchSurvey found;
    found.failures = std::move(result.failures);
    found.mastersAnswered = result.mastersAnswered;
    // A survey cut short says nothing: the servers it did not ask would seem left.
    if (cancel)
        return found;
    // Targets and news may be replaced or read by other threads through setTargets and tick, so
    // take runs under the lock.
    const std::lock_guard hold(lock);
    found.events = news.take(result.rows, targets);
    return found;
}

ServerWatch::ServerWatch(const LinuxSettings &settings, WatchTargets targets, std::chrono::seconds interval,
                         HostResolver resolve)
    : m_shared(std::make_shared<Shared>(settings, std::move(targets), std::move(resolve))), m_interval(interval)
{
}

ServerWatch::~ServerWatch()
{
    // The destructor does not wait: a detached survey holds its own shared_ptr, so Shared lives
    // until that survey ends.
    m_shared->cancel = true;
}

void ServerWatch::setTargets(WatchTargets targets)
{
    const std::lock_guard hold(m_shared->lock);
    m_shared->targets = std::move(targets);
}

WatchSurvey ServerWatch::surveyNow()
{
    return m_shared->runSurvey();
}

bool ServerWatch::tick(std::chrono::steady_clock::time_point now, bool gameRunning)
{
    // No survey starts while the game runs and m_last is not moved, so the next one may start as
    // soon as the game ends.
    if (gameRunning) {
        if (m_shared->running)
            m_shared->cancel = true;
        return false;
    }
    // The first call starts at once because m_last is empty: with 60 seconds, ticks at 0, 30 and
    // 60 start surveys at 0 and 60, the latter only if the first has ended.
    if (m_shared->running || m_interval.count() == 0 || (m_last && now - *m_last < m_interval))
        return false;
    // A cancel left over from a game or an earlier survey must be cleared, or the new survey would
    // stop at once and report nothing.
    m_shared->cancel = false;
    m_shared->running = true;
    m_last = now;
    std::thread([shared = m_shared] {
        const WatchSurvey found = shared->runSurvey();
        {
            const std::lock_guard hold(shared->lock);
            shared->events.insert(shared->events.end(), found.events.begin(), found.events.end());
        }
        // running is cleared only after the events are stored, so the next survey cannot start
        // before this one's news is kept.
        shared->running = false;
    }).detach();
    return true;
}

std::vector<WatchEvent> ServerWatch::takeEvents()
{
    const std::lock_guard hold(m_shared->lock);
    // The collected events are handed over and an empty list is left, so each event is returned
    // once.
    return std::exchange(m_shared->events, {});
}

} // namespace garrison
