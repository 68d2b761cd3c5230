// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LanguageTable.h"
#include "common/WordSplit.h"
#include "lang/LanguageLine.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Builds a table through merge, the same path every source takes, so each test below checks
// parsing and lookup together rather than the parser alone.
LanguageTable tableOf(std::string_view text)
{
    LanguageTable table;
    table.merge(text);
    return table;
}

TEST(LanguageLine, TrimAndEscapes)
{
    // Both ends lose spaces, tabs, backspace, vertical tab, form feed, carriage return and line
    // feed, while inner spaces and the quotes around the text are kept.
    EXPECT_EQ(trimWordSeparators(" \t\b\v\f\r DSTR_X \"a\" \r\n"), "DSTR_X \"a\"");
    // A string made only of separators trims to empty instead of being returned unchanged.
    EXPECT_EQ(trimWordSeparators("\r\n \t"), "");

    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {R"(one\ntwo)", "one\ntwo"},    {R"(a\\b)", "a\\b"}, {R"(\q\N)", "qN"}, {"end\\", "end"},
        {"@ % && 100%", "@ % && 100%"},
    };
    // Traced from the cases: backslash-n becomes a line break, a doubled backslash becomes one,
    // any other escaped character loses its backslash ("\q\N" gives "qN"), a lone trailing
    // backslash is dropped, and text without backslashes passes through with @, % and && intact.
    for (const auto &c : cases)
        EXPECT_EQ(unescapeLanguageText(c.text), c.expected) << c.text;
}

TEST(LanguageTable, SyntaxOfOneSource)
{
    const auto table = tableOf("// a comment line\n"
                               "   \n"
                               "DSTR_PLAIN\tText\n"
                               "DSTR_SPACED   \"  kept spaces \"\n"
                               "DSTR_EMPTYQ \"\" \"Word\"\n"
                               "DSTR_UNCLOSED \"Local/Single player\n"
                               "DSTR_COMMA \"Inactive\",\n"
                               "DSTR_THIRD \"Text\" ignored tokens here\n"
                               "DSTR_ALONE\n"
                               "DSTR_GLUED abc\"def\"\n"
                               "DSTR_LINES \"two\\nlines\"\n"
                               "//DSTR_COMMENTED \"no\"\n"
                               "DSTR_PLAIN \"second definition\"\n");
    const struct {
        const char *label;
        const char *text;
    } cases[] = {
        {"DSTR_PLAIN", "Text"},       {"DSTR_SPACED", "  kept spaces "},
        {"DSTR_EMPTYQ", "Word"},      {"DSTR_UNCLOSED", "Local/Single player"},
        {"DSTR_COMMA", "Inactive"},   {"DSTR_THIRD", "Text"},
        {"DSTR_ALONE", ""},           {"DSTR_GLUED", "abc"},
        {"DSTR_LINES", "two\nlines"}, {"//DSTR_COMMENTED", "//DSTR_COMMENTED"},
    };
    // Traced from the source: quotes keep inner spaces, an empty quoted token is skipped for the
    // next one, an unclosed quote runs to the end of the line, a trailing comma and later tokens
    // are ignored, a bare label stores empty text, and a quote glued to a word ends that word
    // ("abc\"def\"" gives "abc").
    for (const auto &c : cases)
        EXPECT_EQ(table.resolve(c.label), c.text) << c.label;
    // Nine labels: the comment, blank and commented-out lines add none, and the second DSTR_PLAIN
    // neither adds an entry nor replaces "Text".
    EXPECT_EQ(table.size(), 9u);
}

TEST(LanguageTable, ResolvePassesThroughWhatIsNoLabel)
{
    const auto table = tableOf("DSTR_MAIN_TITLE \"Title\"\n");
    // Anything that is not a stored label comes back unchanged: the empty string, a label in other
    // letter case, and a label with a trailing space, so lookup neither folds case nor trims.
    EXPECT_EQ(table.resolve(""), "");
    EXPECT_EQ(table.resolve("one"), "one");
    EXPECT_EQ(table.resolve("dstr_main_title"), "dstr_main_title");
    EXPECT_EQ(table.resolve("DSTR_MAIN_TITLE "), "DSTR_MAIN_TITLE ");
    EXPECT_EQ(table.resolve("DSTR_MAIN_TITLE"), "Title");
}

TEST(LanguageTable, ReferencesAreFollowedUpToThreeDeep)
{
    const auto table = tableOf("DSTR_R1 DSTR_R2\n"
                               "DSTR_R2 DSTR_R3\n"
                               "DSTR_R3 DSTR_END\n"
                               "DSTR_END \"End\"\n"
                               "DSTR_R0 DSTR_R1\n"
                               "DSTR_QUOTED \"DSTR_END\"\n"
                               "DSTR_DANGLING DSTR_NOWHERE\n"
                               "DSTR_PING DSTR_PONG\n"
                               "DSTR_PONG DSTR_PING\n"
                               "DSTR_SELF DSTR_SELF\n");
    // The chain R1, R2, R3, END follows three references before reaching text; R0 puts a fourth in
    // front and gets the error text instead, as do both cycles and the self-reference.
    EXPECT_EQ(table.resolve("DSTR_R1"), "End");           // three references, then the text
    EXPECT_EQ(table.resolve("DSTR_R0"), "RECURSE ERROR"); // a fourth reference
    EXPECT_EQ(table.resolve("DSTR_QUOTED"), "End");       // quotes do not matter
    // A reference to a label that does not exist resolves to the referenced name itself.
    EXPECT_EQ(table.resolve("DSTR_DANGLING"), "DSTR_NOWHERE");
    EXPECT_EQ(table.resolve("DSTR_PING"), "RECURSE ERROR");
    EXPECT_EQ(table.resolve("DSTR_PONG"), "RECURSE ERROR");
    EXPECT_EQ(table.resolve("DSTR_SELF"), "RECURSE ERROR");
}

TEST(LanguageTable, FirstDefinitionWinsAcrossSources)
{
    LanguageTable table;
    table.merge("DSTR_A \"From file\"\nDSTR_A \"File again\"\nDSTR_REF DSTR_B\n");
    table.merge("DSTR_A \"Built-in A\"\nDSTR_B \"Built-in B\"\nDSTR_C \"Built-in C\"\n");
    // The first merged source wins, even over a later line of its own; later sources only fill
    // labels still missing, and DSTR_REF in the first source reaches DSTR_B defined in the second.
    EXPECT_EQ(table.resolve("DSTR_A"), "From file");
    EXPECT_EQ(table.resolve("DSTR_B"), "Built-in B");
    EXPECT_EQ(table.resolve("DSTR_REF"), "Built-in B");
    EXPECT_EQ(table.resolve("DSTR_C"), "Built-in C");
    // Four labels: A, REF, B and C, with the duplicate A definitions counted once.
    EXPECT_EQ(table.size(), 4u);
}

TEST(LanguageTable, LabelsAreOrderedByUnsignedBytes)
{
    // Found only if the search uses the same byte order as the insertion.
    const auto table = tableOf("\xE9t\xE9 \"summer\"\nZed \"zed\"\nalpha \"a\"\n\"\" \"\"\n_x \"underscore\"\n");
    // The labels mix upper case, lower case, underscore and a byte above the ASCII range, which
    // sort differently under signed and unsigned char comparison, so a mismatch would lose at
    // least one of them.
    EXPECT_EQ(table.resolve("\xE9t\xE9"), "summer");
    EXPECT_EQ(table.resolve("Zed"), "zed");
    EXPECT_EQ(table.resolve("alpha"), "a");
    EXPECT_EQ(table.resolve("_x"), "underscore");
}

} // namespace
