// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/ShippedLanguages.h"

#include "lang/BuiltInEnglish.h"
#include "lang/LanguageLoader.h"
#include "lang/LanguageTable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

using namespace garrison;

namespace {

// What a translation must keep of each English text.
struct Shape {
    // Counts '\n' characters, so a translation must break its text into the same number of lines.
    std::size_t lineBreaks = 0;
    std::size_t accelerators = 0;   // "&" before a letter; "&&" is a plain "&"
    bool reference = false;         // the text is another label
    std::string leading, trailing;  // spaces and ": " that join texts to their neighbours
    std::vector<std::string> fixed; // what never changes: "@@", "-nomap", "%", "OFP", ...

    // The defaulted equality compares every field, so one EXPECT_EQ reports any difference in
    // counts, padding, reference status or fixed tokens.
    bool operator==(const Shape &) const = default;
};

Shape shapeOf(const std::string &text)
{
    Shape shape;
    // A text starting with DSTR_ names another label; such texts are also exempt from the
    // still-English check in the test below.
    shape.reference = text.starts_with("DSTR_");
    shape.lineBreaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // The loop stops before the last character, so a trailing '&' counts nothing; "&&" skips its
    // second '&', so "a&&&b" counts one accelerator, for the third '&' before 'b'.
    for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (text[at] != '&')
            continue;
        if (text[at + 1] == '&')
            ++at;
        else
            ++shape.accelerators;
    }
    // For a text of only spaces first is npos and min keeps the whole text as leading; for "  ab"
    // leading is two spaces.
    const std::size_t first = text.find_first_not_of(' ');
    shape.leading = text.substr(0, std::min(first, text.size()));
    const std::size_t last = text.find_last_not_of(' ');
    // For an all-space text trailing is the whole text too; for "Port: " the last non-space is ':'
    // and trailing is one space.
    shape.trailing = last == std::string::npos ? text : text.substr(last + 1);
    // Matches are collected in text order, so a translation must keep the same fixed tokens, the
    // same number of times, in the same order.
    static const std::regex kFixed(R"(@@|-nomap|-name=\S+|%|\.\./|\./run\.sh|~/\.wine|WINEPREFIX|http|https)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kFixed); it != std::sregex_iterator(); ++it)
        shape.fixed.push_back(it->str());
    return shape;
}

// Every label of a table and its text as written.
std::map<std::string, std::string> entries(const std::string &source)
{
    // Because merge keeps the first definition, a label defined twice in a shipped text is checked
    // with its first text only.
    LanguageTable table;
    table.merge(source);
    std::map<std::string, std::string> all;
    for (const auto &label : table.labels())
        all[label] = table.stored(label);
    return all;
}

// Texts that are the same word in that language, or names and units.
const std::set<std::string> kSameEverywhere = {"OK",
                                               "Garrison",
                                               "Server",
                                               "@@",
                                               "...",
                                               "VBS1",
                                               "DirectPlay",
                                               "Sockets",
                                               "Windows",
                                               "Linux",
                                               "Arial",
                                               "Arial Black",
                                               " KB",
                                               " MB",
                                               " s",
                                               "CRC32",
                                               "Operation Flashpoint",
                                               "Flashpoint Resistance",
                                               "Port:",
                                               "Ping:",
                                               "Mod:",
                                               "Mod",
                                               "Addons",
                                               "<addons>",
                                               "<res>",
                                               "Garrison & Auto-Addon",
                                               "Admin:",
                                               "Comserver:",
                                               "Info:"};
// The test reads this map with at(), which throws for a missing key, so every shipped language
// other than English needs an entry here, even an empty one like "ru".
const std::map<std::string, std::set<std::string>> kSameIn = {
    {"de", {"Version:", "Status:", "Name", "Name:", "Mission", "Download", "Status", "Manager", "Optional"}},
    {"ru", {}},
    {"cs", {"Server", "Info:", "Mod:", "Ping:", "Port:", "Briefing"}},
    {"pl", {"Info:", "Admin:", "Port:", "Ping:"}},
};

} // namespace

TEST(ShippedLanguages, EveryTableHasEveryLabelInTheShapeOfTheEnglish)
{
    const auto english = entries(builtInEnglishText());
    // Guards against an empty or truncated built-in table, which would let the label loop below
    // pass with nothing checked.
    ASSERT_GT(english.size(), 350u);
    for (const ShippedLanguage &language : shippedLanguages()) {
        const std::string code = language.code;
        if (code == "en")
            continue;
        const auto translated = entries(shippedLanguageText(code));
        for (const auto &[label, text] : english) {
            const auto found = translated.find(label);
            if (found == translated.end()) {
                ADD_FAILURE() << code << ": " << label << " is missing";
                continue;
            }
            // For example an English "&Play now" has one accelerator and no line break, so "Jetzt
            // s&pielen" matches while a translation dropping the '&' fails.
            EXPECT_EQ(shapeOf(found->second), shapeOf(text))
                << code << ": " << label << " is \"" << found->second << "\", English \"" << text << "\"";
            const bool same = kSameEverywhere.contains(text) || kSameIn.at(code).contains(text);
            // A text equal to the English fails only if it is not a reference and is listed
            // neither for every language nor for this code.
            if (!shapeOf(text).reference && found->second == text && !same)
                ADD_FAILURE() << code << ": " << label << " is still English: \"" << text << "\"";
        }
        // The second pass catches labels a translation defines that the English table lacks, such
        // as misspelt labels.
        for (const auto &[label, text] : translated) {
            if (!english.contains(label))
                ADD_FAILURE() << code << ": " << label << " is no label of the program";
        }
    }
}

TEST(ShippedLanguages, TheLocaleChoosesUnlessTheSettingsDo)
{
    const struct {
        const char *setting, *lcAll, *lcMessages, *lang, *chosen;
    } cases[] = {
        {"", nullptr, nullptr, "de_DE.UTF-8", "de"},   {"", nullptr, nullptr, "de_AT@euro", "de"},
        {"", "", "de_CH.UTF-8", "en_GB.UTF-8", "de"},  {"", "C", "de_DE.UTF-8", "de_DE.UTF-8", "en"},
        {"", nullptr, nullptr, "POSIX", "en"},         {"", nullptr, nullptr, "ja_JP.UTF-8", "en"},
        {"", nullptr, nullptr, nullptr, "en"},         {"en", nullptr, nullptr, "de_DE.UTF-8", "en"},
        {"de", nullptr, nullptr, "en_US.UTF-8", "de"}, {"xx", nullptr, nullptr, "de_DE.UTF-8", "de"},
    };
    // Traced: a shipped setting wins, but an empty or unknown one ("xx") falls back to the locale;
    // LC_ALL, then LC_MESSAGES, then LANG decide, an empty LC_ALL is skipped while "C" picks
    // English, territory and "@euro" are ignored, and POSIX, unset or unshipped languages give
    // "en".
    for (const auto &c : cases)
        EXPECT_EQ(chosenLanguage(c.setting, c.lcAll, c.lcMessages, c.lang), c.chosen)
            << c.setting << " " << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
}

TEST(ShippedLanguages, TheChosenTableSpeaksAndTheLanguageFileStillWins)
{
    const test::TempFolder folder;
    // selectLanguage sets state that later loadLanguageTable calls read, so the last line restores
    // "en" to keep other tests on English.
    selectLanguage("de");
    // No file exists at none.ini, so every text comes from the selected shipped table.
    EXPECT_EQ(loadLanguageTable(folder / "none.ini").resolve("DSTR_MAIN_PLAYNOW"), "Jetzt s&pielen");
    EXPECT_EQ(loadLanguageTable(folder / "none.ini").resolve("DSTR_MAIN_CLOSE"), "&Schließen") << "through a reference";
    // A label in the language file overrides the shipped text, while labels the file lacks, like
    // DSTR_MAIN_ABOUT, still come from the selected table.
    const std::string own = folder.write("garrisonlanguage.ini", "DSTR_MAIN_PLAYNOW \"Los!\"\n");
    EXPECT_EQ(loadLanguageTable(own).resolve("DSTR_MAIN_PLAYNOW"), "Los!");
    EXPECT_EQ(loadLanguageTable(own).resolve("DSTR_MAIN_ABOUT"), "&Über");
    selectLanguage("en");
    EXPECT_EQ(loadLanguageTable(folder / "none.ini").resolve("DSTR_MAIN_PLAYNOW"), "&Play now");
}
