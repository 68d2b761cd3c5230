// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartupSwitches.h"
#include "lang/ToolTipTable.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// Each case pairs the words of a command line with the action expected for them. A registration or
// embedding switch counts only as the last word, with a slash or dash before it, in any letter
// case, and spelled exactly. "/RegServer more" and "/Embeddingx" therefore run normally.
TEST(StartupSwitches, RegistrationEndsAtOnceEmbeddingRunsWithoutAWindow)
{
    const struct {
        std::vector<std::string> words;
        StartupAction action;
    } cases[] = {
        {{}, StartupAction::Run},
        {{"/RegServer"}, StartupAction::EndAtOnce},
        {{"-connect=1.2.3.4", "-unregserver"}, StartupAction::EndAtOnce},
        {{"/RegServer", "more"}, StartupAction::Run}, // must run to the end of the line
        {{"RegServer"}, StartupAction::Run},
        {{"/Embedding"}, StartupAction::NoWindow},
        {{"-x", "-AUTOMATION"}, StartupAction::NoWindow},
        {{"/Embeddingx"}, StartupAction::Run},
        {{"-connect=192.0.2.1", "-port=2302"}, StartupAction::Run},
    };
    for (const auto &c : cases) {
        // The words are joined only to label a failing case with the command line it came from.
        // The joined text is not what startupAction reads.
        std::string line;
        for (const auto &word : c.words)
            line += word + " ";
        EXPECT_EQ(startupAction(c.words), c.action) << line;
    }
}

TEST(ToolTipTable, LabelsKeywordsAndGaps)
{
    // A label id maps to the name of its tooltip string, and every such name ends in "_TT".
    EXPECT_EQ(toolTipString(1041), "DSTR_MAIN_CONFIG_TT");
    EXPECT_EQ(toolTipString(1001), "DSTR_MAIN_DESCRIPTION_TT");
    EXPECT_EQ(toolTipString(1128), "DSTR_CONFIG_ALWAYSNOMAP_TT");
    // Some ids give the kTextCallback marker instead of a string name.
    EXPECT_EQ(toolTipString(1040), kTextCallback);
    EXPECT_EQ(toolTipString(1061), kTextCallback);
    EXPECT_EQ(toolTipString(1037), std::nullopt); // the address value has none
    EXPECT_EQ(toolTipString(1000), std::nullopt);
    EXPECT_EQ(toolTipString(1129), std::nullopt);
    int entries = 0, callbacks = 0;
    // Every id from 0 to 1999 is scanned, which covers the 1000 to 1129 span checked above. This
    // pins the table at 55 entries, 7 of them callbacks, and each of the other 48 a name ending in
    // "_TT".
    for (int id = 0; id < 2000; ++id) {
        if (const auto text = toolTipString(id)) {
            ++entries;
            callbacks += *text == kTextCallback;
            EXPECT_TRUE(*text == kTextCallback || text->ends_with("_TT")) << id;
        }
    }
    EXPECT_EQ(entries, 55);
    EXPECT_EQ(callbacks, 7);
}

} // namespace
