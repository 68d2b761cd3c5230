// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/CoverSearch.h"

namespace garrison {

namespace {

// Searches depth-first, one group per level in group order. m_inUse marks the candidates on the
// current branch, and each branch undoes its own changes to m_inUse, m_current and m_cost on the
// way back.
class Search {
public:
    explicit Search(const CoverProblem &problem) : m_problem(problem), m_inUse(problem.costs.size(), false) {}

    std::vector<int> run()
    {
        // With no groups, the empty set is returned. A group with no candidates never reaches
        // next(), so no cover is ever found and the result is also empty.
        if (!m_problem.groups.empty())
            visit(0);
        return m_best;
    }

private:
    // Adding a candidate never lowers the cost nor the count, so a branch at
    // or past the best can only tie or lose, and ties keep the first found.
    bool hopeless() const
    {
        // Example: with a best of cost 5 and 2 candidates, a branch at cost 5 holding 2 candidates
        // is cut, because it could at most tie, and ties keep the first set found.
        return m_found && (m_cost > m_bestCost || (m_cost == m_bestCost && m_current.size() >= m_best.size()));
    }

    void next(std::size_t group)
    {
        if (group + 1 < m_problem.groups.size()) {
            visit(group + 1);
        } else if (!m_found || m_cost < m_bestCost || (m_cost == m_bestCost && m_current.size() < m_best.size())) {
            m_found = true;
            m_best = m_current;
            m_bestCost = m_cost;
        }
    }

    void visit(std::size_t group)
    {
        if (hopeless())
            return;
        bool covered = false;
        for (const int candidate : m_problem.groups[group]) {
            // A candidate already picked for an earlier group covers this one, so it is not added
            // twice. It only enables the skip branch below.
            if (m_inUse[static_cast<std::size_t>(candidate)]) {
                covered = true;
                continue;
            }
            m_inUse[static_cast<std::size_t>(candidate)] = true;
            m_current.push_back(candidate);
            m_cost += m_problem.costs[static_cast<std::size_t>(candidate)];
            next(group);
            m_cost -= m_problem.costs[static_cast<std::size_t>(candidate)];
            m_current.pop_back();
            m_inUse[static_cast<std::size_t>(candidate)] = false;
        }
        // Skipping comes after every new candidate has been tried, which gives the search order
        // that ties are settled by.
        if (covered)
            next(group);
    }

    const CoverProblem &m_problem;
    std::vector<bool> m_inUse;
    std::vector<int> m_current;
    std::int64_t m_cost = 0;
    std::vector<int> m_best;
    std::int64_t m_bestCost = 0;
    bool m_found = false;
};

} // namespace

std::vector<int> leastCostCover(const CoverProblem &problem)
{
    return Search(problem).run();
}

} // namespace garrison
