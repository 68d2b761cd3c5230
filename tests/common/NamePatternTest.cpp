// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/NamePattern.h"

#include <gtest/gtest.h>

using namespace garrison;

// In a pattern, '*' matches any run, even an empty one, and '?' matches one character, whether
// that is a two-byte UTF-8 sequence or a lone byte that is no UTF-8. Letter case is ignored for
// Latin and Cyrillic letters. An empty pattern matches only an empty name.
TEST(NamePattern, StarsQuestionMarksAndLetterCase)
{
    const struct {
        const char *pattern;
        const char *name;
        bool matches;
    } cases[] = {
        {"Alice", "Alice", true},
        {"alice", "ALICE", true},
        {"Alice", "Alice2", false},
        {"Ali*", "Alice", true},
        {"*ice", "Alice", true},
        {"*", "", true},
        {"", "", true},
        {"", "A", false},
        {"A?ice", "Alice", true},
        {"A?ice", "Aice", false},
        {"[7th]*", "[7TH]Sniper", true},
        {"*sniper*", "[7th]SNIPER_x", true},
        {"*a*b", "aXbXaXc", false},
        {"*a*b", "aXbXaXb", true},
        {"a**b", "ab", true},
        {"?", "é", true},                 // one character, two bytes
        {"žluťoučký", "ŽLUŤOUČKÝ", true}, // Czech
        {"łukasz*", "ŁUKASZ_pl", true},   // Polish
        {"ИВАН", "иван", true},           // Cyrillic
        {"Ёж", "ёЖ", true},
        {"ivan", "иван", false},
        {"?", "\xff", true}, // a byte that is no UTF-8 is one character
        {"Ÿ*", "ÿes", true},
    };
    // On failure the message shows both pattern and name, so the failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(matchesNamePattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}
