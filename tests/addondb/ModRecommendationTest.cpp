// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScannerFixture.h"

#include "aaserver/OfferedBlockWriter.h"
#include "addondb/CoverSearch.h"
#include "addondb/ModRecommendation.h"
#include "addondb/OfferedBlock.h"

#include "support/CrcForge.h"

#include <gtest/gtest.h>

#include <random>

using namespace garrison;
using test::crcOf;

namespace {

class ModRecommendationTest : public ::testing::Test, public test::ScannerFixture {
protected:
    // mod/AddOns/name.pbo holding "name", and `extra` more add-on files to raise its cost.
    void addon(const std::string &mod, const std::string &name) { file(mod + "/AddOns/" + name + ".pbo", name); }
    // Each filler file's content is the mod name plus its index, so its CRC differs from every
    // named add-on. The files make the folder larger without letting it cover anything.
    void ballast(const std::string &mod, int count)
    {
        for (int i = 0; i < count; ++i)
            file(mod + "/AddOns/ballast" + std::to_string(i) + ".pbo", mod + std::to_string(i));
    }
    // Rescans the game folder and derives the database before each call, so files added since the
    // last call are counted. It then replaces the offered list with one package and returns
    // recommendMods' answer for the given manual list.
    std::string recommend(const std::vector<std::string> &offeredAddons, const std::vector<std::string> &manual = {})
    {
        scan();
        database.derive();
        OfferedContent offer;
        // Only the file list matters here. The URL, size, name, comment and priority are
        // placeholders.
        OfferedEntry entry{"u", 1, "p", "", 9, {}};
        for (const auto &name : offeredAddons)
            entry.files.push_back({"addons\\" + name + ".pbo", static_cast<std::uint32_t>(name.size()), crcOf(name)});
        offer.packages = {entry};
        // Writing and parsing the block fills database.offered() the way a received block does. An
        // EXPECT is used because the helper must still return a string.
        EXPECT_TRUE(parseOfferedBlock(writeOfferedBlock(offer), database.offered()));
        return recommendMods(database, manual);
    }
};

TEST_F(ModRecommendationTest, Examples)
{
    addon("A", "one");
    addon("A", "two");
    // A now holds 12 files and B holds 4, which makes B the cheaper folder for any add-on both
    // have.
    ballast("A", 10);
    addon("B", "one");
    ballast("B", 3);
    addon("C", "three");
    // Lies in the game's own AddOns folder, not in a mod folder.
    file("AddOns/stock_copy.pbo", "stock_copy");
    EXPECT_EQ(recommend({}), "");
    EXPECT_EQ(recommend({"stock_copy"}), "");           // installed in the game's own folder
    EXPECT_EQ(recommend({"three"}), "C");               // only C has it
    EXPECT_EQ(recommend({"one"}), "B");                 // cheaper than A
    EXPECT_EQ(recommend({"one", "two"}), "A");          // A is forced by two and covers one
    // The manual names are matched regardless of case: "a" selects folder A.
    EXPECT_EQ(recommend({"one", "three"}, {"a"}), "C"); // the manual A covers one
    EXPECT_EQ(recommend({"one", "two", "three"}, {"A", "c"}), "");
    // An add-on that no folder holds gives no recommendation.
    EXPECT_EQ(recommend({"missing"}), "");
}

TEST_F(ModRecommendationTest, TwoAddonsInBothFoldersTakeTheCheaper)
{
    for (const auto *mod : {"A", "B"}) {
        addon(mod, "one");
        addon(mod, "two");
    }
    ballast("A", 10);
    ballast("B", 3);
    // B holds 5 files and A holds 12, so B wins.
    EXPECT_EQ(recommend({"one", "two"}), "B");
}

// The search exactly as the original runs it, without cuts.
class PlainSearch {
public:
    // m_inUse holds one flag per candidate, indexed by candidate number.
    explicit PlainSearch(const CoverProblem &p) : m_p(p), m_inUse(p.costs.size()) {}
    std::vector<int> run()
    {
        // With no groups, nothing is visited and the empty best is returned.
        if (!m_p.groups.empty())
            visit(0);
        return m_best;
    }

private:
    // Called once group g is covered. It moves on to the next group, or at the last group records
    // the current pick if it is cheaper. At equal cost it is recorded only if it has fewer
    // candidates. Because the test is strict, the first-found pick wins a full tie, and
    // leastCostCover must break ties the same way.
    void next(std::size_t g)
    {
        if (g + 1 < m_p.groups.size())
            return visit(g + 1);
        if (m_cost < m_bestCost || (m_cost == m_bestCost && m_current.size() < m_best.size())) {
            m_best = m_current;
            m_bestCost = m_cost;
        }
    }
    // Tries each unused candidate of group g in the group's order and undoes cost, pick and flag
    // after each branch. Example: costs {2,1}, groups {{0,1},{1}}. Picking 0 then 1 records {0,1}
    // at cost 3. Picking 1 covers group 1 as well, so the branch that adds nothing records {1} at
    // cost 1.
    void visit(std::size_t g)
    {
        bool covered = false;
        for (const int c : m_p.groups[g]) {
            if (m_inUse[static_cast<std::size_t>(c)]) {
                covered = true;
                continue;
            }
            m_inUse[static_cast<std::size_t>(c)] = true;
            m_current.push_back(c);
            m_cost += m_p.costs[static_cast<std::size_t>(c)];
            next(g);
            m_cost -= m_p.costs[static_cast<std::size_t>(c)];
            m_current.pop_back();
            m_inUse[static_cast<std::size_t>(c)] = false;
        }
        // Taken once, however many members are already in use, so a covered group adds exactly one
        // branch that picks nothing.
        if (covered)
            next(g);
    }
    const CoverProblem &m_p;
    std::vector<bool> m_inUse;
    std::vector<int> m_current, m_best;
    // The best cost starts far above any cost this test can reach: at most 7 candidates at cost 3
    // each.
    std::int64_t m_cost = 0, m_bestCost = 2147483647;
};

TEST(CoverSearch, CutsNeverChangeTheAnswer)
{
    // The fixed seed makes a failing round reproducible from the printed round number.
    std::mt19937 random(20261210);
    for (int round = 0; round < 3000; ++round) {
        CoverProblem problem;
        const int candidates = 1 + static_cast<int>(random() % 7);
        const int groups = 1 + static_cast<int>(random() % 7);
        for (int c = 0; c < candidates; ++c)
            problem.costs.push_back(static_cast<std::int64_t>(random() % 4)); // ties and zero costs on purpose
        for (int g = 0; g < groups; ++g) {
            std::vector<int> members;
            for (int c = 0; c < candidates; ++c) {
                if (random() % 2)
                    members.push_back(c);
            }
            // No group is left empty, so every problem has a cover.
            if (members.empty())
                members.push_back(static_cast<int>(random() % static_cast<unsigned>(candidates)));
            // Shuffling varies the member order. The two searches must still return the same
            // vector, order included.
            std::shuffle(members.begin(), members.end(), random);
            problem.groups.push_back(members);
        }
        ASSERT_EQ(leastCostCover(problem), PlainSearch(problem).run()) << "round " << round;
    }
}

} // namespace
