// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/GameSpyAnswer.h"
#include "monitor/GameSpyFragments.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace garrison;

namespace {

TEST(GameSpyFragments, JoinsFragmentsInNumberOrderWhateverTheArrival)
{
    GameSpyFragments fragments;
    // The final fragment alone: nothing is joined without fragment 1.
    EXPECT_FALSE(fragments.add("\\mapname\\eden\\final\\\\queryid\\7.2"));
    const auto answer = fragments.add("\\gamename\\opflashr\\queryid\\7.1");
    ASSERT_TRUE(answer);
    // Fragment 1 completes the answer, and the parts are joined by number, not by arrival.
    EXPECT_EQ(*answer, "\\gamename\\opflashr\\queryid\\7.1\\mapname\\eden\\final\\\\queryid\\7.2");
    // Complete answers empty the table: a repeat of the last fragment alone is not enough.
    EXPECT_FALSE(fragments.add("\\mapname\\eden\\final\\\\queryid\\7.2"));
}

TEST(GameSpyFragments, ANewQueryIdDiscardsTheOldFragments)
{
    GameSpyFragments fragments;
    EXPECT_FALSE(fragments.add("\\gamename\\opflash\\queryid\\1.1"));
    // A fragment with id 2 throws away the fragments held for id 1.
    EXPECT_FALSE(fragments.add("\\final\\\\queryid\\2.2")); // id 1 forgotten
    const auto answer = fragments.add("\\gamename\\x\\queryid\\2.1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "\\gamename\\x\\queryid\\2.1\\final\\\\queryid\\2.2");
}

TEST(GameSpyFragments, AMissingMiddleFragmentCountsAsEmptyUntilItArrives)
{
    GameSpyFragments fragments;
    EXPECT_FALSE(fragments.add("\\gamename\\g\\queryid\\8.1"));
    // With fragment 1 and the final fragment 3 present, the answer is given with 2 treated as
    // empty.
    const auto partial = fragments.add("\\platform\\linux\\final\\\\queryid\\8.3");
    ASSERT_TRUE(partial);
    EXPECT_EQ(*partial, "\\gamename\\g\\queryid\\8.1\\platform\\linux\\final\\\\queryid\\8.3");
    // Late, it still completes the answer.
    const auto answer = fragments.add("\\mapname\\eden\\queryid\\8.2");
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, "\\gamename\\g\\queryid\\8.1\\mapname\\eden\\queryid\\8.2"
                       "\\platform\\linux\\final\\\\queryid\\8.3");
    // Complete without a gap, the table starts over.
    EXPECT_FALSE(fragments.add("\\mapname\\eden\\queryid\\8.2"));
}

TEST(GameSpyFragments, LostFirstFragmentIsNeverParsed)
{
    GameSpyFragments fragments;
    // Without fragment 1 no answer is produced, even when the final fragment comes twice.
    EXPECT_FALSE(fragments.add("\\mapname\\eden\\queryid\\3.2"));
    EXPECT_FALSE(fragments.add("\\final\\\\queryid\\3.3"));
    EXPECT_FALSE(fragments.add("\\final\\\\queryid\\3.3"));
}

// Measures the CPU time of the calling thread alone, through CLOCK_THREAD_CPUTIME_ID.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A peer that floods fragments: a number already held keeps its first
// datagram, and nothing is joined until an answer has its start and end,
// so a datagram costs as much with 253 fragments stored as with one. Both
// floods are timed in processor time of this thread, in the same run, so
// a slow or busy machine (or a sanitizer) weighs on both alike.
TEST(GameSpyFragments, AFloodOfFragmentsStaysCheapAndTheFirstCopyWins)
{
    const std::string filler = "\\x\\" + std::string(1350, 'y');
    // Sends 20000 fragments numbered from 2 up to numbers+1 in turn, none of them final, and
    // returns the CPU seconds spent.
    const auto flood = [&](GameSpyFragments &fragments, int numbers) {
        const double started = threadSeconds();
        for (int i = 0; i < 20000; ++i)
            EXPECT_FALSE(fragments.add(filler + "\\queryid\\5." + std::to_string(2 + i % numbers)));
        return threadSeconds() - started;
    };
    GameSpyFragments one;
    EXPECT_FALSE(one.add("\\gamename\\real\\queryid\\5.1"));
    const double oneStored = flood(one, 1);
    GameSpyFragments fragments;
    EXPECT_FALSE(fragments.add("\\gamename\\real\\queryid\\5.1"));
    // A second fragment 1 is ignored, and the first copy, "real", is kept.
    EXPECT_FALSE(fragments.add("\\gamename\\forged\\queryid\\5.1"));
    // Fragments 2 to 254 end up stored.
    const double manyStored = flood(fragments, 253);
    // The flood with many stored numbers may cost at most five times the one-number flood, plus 50
    // ms.
    EXPECT_LT(manyStored, 5 * oneStored + 0.05) << "each datagram joined all the stored ones";
    // Fragment 255, the final one, completes 1 to 255 with no gap.
    const auto answer = fragments.add("\\final\\\\queryid\\5.255");
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->starts_with("\\gamename\\real\\queryid\\5.1\\x\\yyy"));
    EXPECT_FALSE(fragments.lastAnswerHasGap());
    std::cout << "20000 fragments of 1400 bytes: " << manyStored << " s with 253 numbers stored, " << oneStored
              << " s with one\n";
}

TEST(GameSpyFragments, DropsDatagramsWithoutAProperQueryId)
{
    const char *bad[] = {
        "",
        "\\gamename\\x\\final\\\\",            // no queryid pair at the end
        "queryid\\1.1",                        // backslash at index 7 but nothing before the key
        "\\gamename\\x\\final\\\\queryid\\11", // no dot
        "\\gamename\\x\\final\\\\queryID\\1.1",
        "\\gamename\\x\\final\\\\queryid\\1.99999999999999999999", // number far beyond any answer
    };
    for (const char *datagram : bad) {
        GameSpyFragments fragments;
        EXPECT_FALSE(fragments.add(datagram)) << datagram;
    }
    GameSpyFragments fragments;
    // The same answer without any flaw is accepted.
    EXPECT_TRUE(fragments.add("\\gamename\\x\\final\\\\queryid\\1.1"));
    // A text ends at its first NUL, so what follows cannot make it an answer.
    const std::string withNul("\\gamename\\x\0\\final\\\\queryid\\1.1", 32);
    EXPECT_FALSE(fragments.add(withNul));
}

TEST(GameSpyAnswer, ReadsKnownKeysWithTheirCaseRules)
{
    ServerStatus record;
    // Keys are matched exactly, except equalModRequired. The lower-case mapname wins over MAPNAME,
    // and Mod is ignored in favour of mod.
    applyGameSpyAnswer("\\gamename\\opflashr\\MAPNAME\\abel\\mapname\\eden\\Mod\\X\\mod\\RES;@WW2\\EQUALMODREQUIRED\\1"
                       "\\timeleft\\15\\param1\\a\\param2\\b\\platform\\linux\\maxplayers\\34\\final\\\\queryid\\1.1",
                       record);
    EXPECT_EQ(record.gameName, "opflashr");
    EXPECT_EQ(record.map, "eden"); // "MAPNAME" is another key
    EXPECT_EQ(record.mod, "RES;@WW2");
    EXPECT_EQ(record.equalModRequired, 1); // matches in any case
    EXPECT_EQ(record.timeLeft, "15");
    EXPECT_EQ(record.param1, "a");
    EXPECT_EQ(record.param2, "b");
    EXPECT_EQ(record.platform, "linux");
    EXPECT_EQ(record.maxPlayers, "32");
}

TEST(GameSpyAnswer, MaxPlayersAndEqualModValues)
{
    const struct {
        const char *value;
        const char *maxPlayers;
        int equalMod;
    } cases[] = {{"34", "32", 34}, {"1", "0", 1}, {"0", "0", 0}, {"", "0", 0}, {"12abc", "10", 12}, {"x", "0", 0}};
    for (const auto &c : cases) {
        ServerStatus record;
        applyGameSpyAnswer(std::string("\\gamename\\g\\maxplayers\\") + c.value + "\\equalModRequired\\" + c.value +
                               "\\final\\\\",
                           record);
        EXPECT_EQ(record.maxPlayers, c.maxPlayers) << c.value;
        EXPECT_EQ(record.equalModRequired, c.equalMod) << c.value;
    }
}

TEST(GameSpyAnswer, PlayersTakeTheNextThreePairsByPosition)
{
    ServerStatus record;
    // An earlier player list is replaced, not appended to.
    record.playerList.push_back({"old", "0", "0"});
    // After each player_N, the next three pairs are taken by position as team, score and deaths,
    // whatever their keys; an entry keeps the name, score and deaths.
    applyGameSpyAnswer("\\gamename\\g\\player_0\\Alice\\team_0\\\\score_0\\5\\deaths_0\\1"
                       "\\player_1\\Bob\\x\\y\\whatever\\7\\z\\2\\final\\\\queryid\\1.1",
                       record);
    ASSERT_EQ(record.playerList.size(), 2u);
    EXPECT_EQ(record.playerList[0], (PlayerEntry{"Alice", "5", "1"}));
    EXPECT_EQ(record.playerList[1], (PlayerEntry{"Bob", "7", "2"}));
}

TEST(GameSpyAnswer, APlayerCutShortIsDroppedAndReadingStops)
{
    ServerStatus record;
    applyGameSpyAnswer("\\gamename\\g\\player_0\\Alice\\team_0\\\\score_0\\5\\deaths_0\\1"
                       "\\player_1\\Bob\\team_1\\\\score_1\\3\\deaths_1",
                       record);
    // Bob's deaths pair has no value, so he is dropped.
    ASSERT_EQ(record.playerList.size(), 1u);
    EXPECT_EQ(record.playerList[0].name, "Alice");
}

TEST(GameSpyAnswer, StopsAtFinalOrAtAnUnclosedTokenAndCutsLongTexts)
{
    ServerStatus record;
    // Nothing after final is read.
    applyGameSpyAnswer("\\gamename\\g\\final\\\\mapname\\eden\\", record);
    EXPECT_EQ(record.map, "");
    // "eden" has no closing backslash, so the pair is not applied.
    applyGameSpyAnswer("\\gamename\\g\\mapname\\eden", record);
    EXPECT_EQ(record.map, "");
    const std::string longValue(1000, 'm');
    applyGameSpyAnswer("\\gamename\\g\\mod\\" + longValue + "\\final\\\\", record);
    // Values are cut to 255 characters, and player names are too.
    EXPECT_EQ(record.mod, std::string(255, 'm'));
    const std::string longName(300, 'n');
    applyGameSpyAnswer("\\gamename\\g\\player_0\\" + longName + "\\team_0\\\\score_0\\1\\deaths_0\\2\\final\\\\",
                       record);
    ASSERT_EQ(record.playerList.size(), 1u);
    EXPECT_EQ(record.playerList[0].name, std::string(255, 'n'));
}

} // namespace
