// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DisplayText.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

TEST(DisplayText, Utf8IsKeptAndAnythingElseIsWindows1252)
{
    const struct {
        const char *text;
        bool utf8;
    } cases[] = {
        {"plain", true},
        {"Schlie\xC3\x9F"
         "en",
         true},
        {"\xE2\x82\xAC and \xF0\x9F\x98\x80", true},
        {"Schlie\xDF"
         "en",
         false},
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\x80", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isValidUtf8(c.text), c.utf8) << c.text;
    EXPECT_EQ(displayText("Schlie\xC3\x9F"
                          "en"),
              "Schlie\xC3\x9F"
              "en");
    EXPECT_EQ(displayText("Schlie\xDF"
                          "en \x80"),
              "Schlie\xC3\x9F"
              "en \xE2\x82\xAC");
}

// What a hostile server calls itself reaches the terminal as text only.
TEST(DisplayText, ATerminalGetsNoControlCharacter)
{
    const struct {
        const char *text;
        const char *shown;
    } cases[] = {
        {"\x1b[2J\x1b[31mred", "[2J[31mred"},            // clear screen, colour
        {"\x1b]0;title\x07name", "]0;titlename"},        // window title
        {"line\nFORGED  ok\r\tx", "line FORGED  ok  x"}, // a forged line
        {"csi \xC2\x9B"
         "2J del\x7F",
         "csi 2J del"}, // C1 and DEL
        {"\xC2\xA0nbsp \xC3\x9F \xE2\x82\xAC", "\xC2\xA0nbsp \xC3\x9F \xE2\x82\xAC"},
        {"cut \xC2", "cut \xC2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.text;
}

} // namespace
