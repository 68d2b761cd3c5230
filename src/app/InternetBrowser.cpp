// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InternetBrowser.h"

#include "common/TextCompare.h"
#include "monitor/GameStates.h"

#include <algorithm>
#include <thread>

namespace garrison {

namespace {

// An empty part matches any text, so an empty filter field never hides a row. Each start offset is
// tried in turn: for "Abc" and "BC", offset 0 fails and offset 1 matches.
bool containsNoCase(std::string_view text, std::string_view part)
{
    if (part.empty())
        return true;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (equalsNoCase(text.substr(at, part.size()), part))
            return true;
    }
    return false;
}

// The list toggles are checked first, then servers that gave no answer, then game, room, password
// and the text fields.
bool passes(const InternetRow &row, const InternetFilter &filter)
{
    const SurveyedServer &s = row.server;
    if ((filter.favourites && !row.favourite) || (filter.recent && !row.recent) ||
        (filter.friendsOnline && row.friends.empty()))
        return false;
    // A favourite stays in sight when it is silent: the player looks for it.
    if (!s.answered)
        return row.favourite && filter.search.empty() && filter.mod.empty() && filter.version.empty() &&
               !filter.notEmpty && filter.game == InternetFilter::Game::Any;
    if ((filter.game == InternetFilter::Game::Resistance && !row.resistance) ||
        (filter.game == InternetFilter::Game::Flashpoint && row.resistance))
        return false;
    // A server with maxPlayers 0 is never hidden by notFull: 10/10 is hidden, but 3/0 stays.
    if ((filter.notFull && s.maxPlayers > 0 && s.players >= s.maxPlayers) || (filter.notEmpty && s.players == 0) ||
        (filter.noPassword && s.password))
        return false;
    // The version is matched with its letter case intact, and an empty version matches every
    // server because find of an empty string returns 0. The search text only has to appear in one
    // of name, map, mission or address.
    return s.version.find(filter.version) != std::string::npos && containsNoCase(s.mods, filter.mod) &&
           (containsNoCase(s.name, filter.search) || containsNoCase(s.map, filter.search) ||
            containsNoCase(s.mission, filter.search) || containsNoCase(row.address, filter.search));
}

} // namespace

// What the thread of one refresh shares with the browser; it outlives a browser closed midway.
struct InternetBrowser::Run {
    // Set by the destructor and read by the survey, which is how a browser closed midway stops its
    // run.
    std::atomic<bool> cancel{false};
    // The survey thread writes done and total while progress reads them; being atomic, they need
    // no lock.
    std::atomic<std::size_t> done{0};
    std::atomic<std::size_t> total{0};
    // Guards ended, taken, failures and rows, which the thread fills in one step when the survey
    // returns.
    mutable std::mutex lock;
    bool ended = false;
    // Makes takeEndedRun succeed once per run; without it the rows, already moved out, would be
    // taken again as an empty list.
    bool taken = false;
    std::vector<std::string> failures;
    std::vector<InternetRow> rows;
};

InternetBrowser::InternetBrowser(const LinuxSettings &settings, const LanguageTable &language, PlayerCircle circle,
                                 HostResolver resolve)
    : m_survey(std::make_shared<MasterSurvey>(settings)), m_language(language), m_circle(std::move(circle)),
      m_resolve(std::move(resolve))
{
}

// The thread holds its own shared pointers to the Run and the survey, so it can go on after this
// object is gone.
InternetBrowser::~InternetBrowser()
{
    if (m_run)
        m_run->cancel = true;
}

void InternetBrowser::refresh()
{
    // A run that has ended is replaced by a fresh one; its rows, if not yet taken, are dropped
    // with it.
    if (progress().running)
        return;
    auto run = std::make_shared<Run>();
    m_run = run;
    // Everything is captured by value, so changes to the favourites after this point do not reach
    // this run.
    std::thread([run, survey = m_survey, favourites = m_circle.favourites, resolve = m_resolve] {
        MasterSurveyResult result = survey->run(favourites, run->cancel, run->done, run->total, resolve);
        std::lock_guard guard(run->lock);
        run->rows = std::move(result.rows);
        run->failures = std::move(result.failures);
        run->ended = true;
    }).detach();
}

InternetBrowser::Progress InternetBrowser::progress() const
{
    Progress progress;
    if (!m_run)
        return progress;
    // The failures are only filled when the run ends, so a run still going reports none.
    std::lock_guard guard(m_run->lock);
    progress.running = !m_run->ended;
    progress.done = m_run->done;
    progress.total = m_run->total;
    progress.failures = m_run->failures;
    return progress;
}

bool InternetBrowser::takeEndedRun()
{
    if (!m_run)
        return false;
    {
        std::lock_guard guard(m_run->lock);
        if (!m_run->ended || m_run->taken)
            return false;
        // Moving leaves the run's rows empty; the taken flag keeps a later call from moving them
        // again.
        m_rows = std::move(m_run->rows);
        m_run->taken = true;
    }
    // Runs outside the lock, since the marks come only from the browser's own state.
    markRows();
    return true;
}

void InternetBrowser::setBuddies(BuddyList buddies)
{
    m_circle.buddies = std::move(buddies);
    markRows();
}

// Each of the three marks is rebuilt from scratch, so it must run after new rows arrive and after
// any of its inputs change. Recent addresses are matched as exact strings.
void InternetBrowser::markRows()
{
    for (auto &row : m_rows) {
        row.autoAddon = m_autoAddon.contains(row.address);
        row.recent = std::find(m_circle.recent.begin(), m_circle.recent.end(), row.address) != m_circle.recent.end();
        row.friends = m_circle.buddies.friendsAmong(utf8PlayerNames(row.server));
    }
}

void InternetBrowser::markAutoAddon(const std::set<std::string> &addresses)
{
    m_autoAddon = addresses;
    markRows();
}

// Returns indices into rows(), which the next takeEndedRun replaces, so they are only good until
// then.
std::vector<std::size_t> InternetBrowser::visible(const InternetFilter &filter, InternetColumn column,
                                                  bool ascending) const
{
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (passes(m_rows[i], filter))
            order.push_back(i);
    }
    const auto key = [&](const InternetRow &row) -> std::int64_t {
        switch (column) {
        case InternetColumn::Players:
            return row.server.players;
        case InternetColumn::Friends:
            return static_cast<std::int64_t>(row.friends.size());
        case InternetColumn::State:
            return row.server.state;
        case InternetColumn::Ping:
            return row.server.ping;
        default:
            return 0;
        }
    };
    // These columns sort by number: players 9 comes before 10, where the text "10/16" would sort
    // before "9/16".
    const bool numeric = column == InternetColumn::Players || column == InternetColumn::Friends ||
                         column == InternetColumn::State || column == InternetColumn::Ping;
    // Descending order swaps the two rows instead of negating the result, so the comparison stays
    // strict and stable_sort keeps equal rows in m_rows order either way.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const InternetRow &x = ascending ? m_rows[a] : m_rows[b];
        const InternetRow &y = ascending ? m_rows[b] : m_rows[a];
        return numeric ? key(x) < key(y) : compareNoCase(cell(x, column), cell(y, column)) < 0;
    });
    return order;
}

std::string InternetBrowser::cell(const InternetRow &row, InternetColumn column) const
{
    const SurveyedServer &s = row.server;
    // A silent server shows only its name and state, so every other text cell is empty for it.
    if (!s.answered && column != InternetColumn::Name && column != InternetColumn::State)
        return {};
    switch (column) {
    case InternetColumn::Name:
        // A server that sent no name is shown by its address.
        return s.name.empty() ? row.address : s.name;
    case InternetColumn::Friends: {
        std::string names;
        for (const auto &name : row.friends)
            names += (names.empty() ? "" : ", ") + name;
        return names;
    }
    case InternetColumn::Players:
        // For example 3 of 16 players gives "3/16".
        return std::to_string(s.players) + "/" + std::to_string(s.maxPlayers);
    case InternetColumn::Map:
        return s.map;
    case InternetColumn::Mission:
        return s.mission;
    case InternetColumn::State:
        if (!s.answered)
            return row.listed ? "no answer" : "not listed, no answer";
        return row.listed ? gameStateText(s.state, m_language) : gameStateText(s.state, m_language) + ", not listed";
    case InternetColumn::Ping:
        return std::to_string(s.ping);
    case InternetColumn::Version:
        return s.version;
    case InternetColumn::Mods:
        return s.mods;
    case InternetColumn::Password:
        return s.password ? "yes" : "";
    case InternetColumn::AutoAddon:
        return row.autoAddon ? "yes" : "";
    // Count only marks the number of columns and has no cell.
    case InternetColumn::Count:
        break;
    }
    return {};
}

} // namespace garrison
