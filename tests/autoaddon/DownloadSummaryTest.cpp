// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoaddon/DownloadSummary.h"

#include "lang/LanguageLoader.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

TEST(DownloadSummary, SaysWhatWasInstalledAndWhyTheRestWasNot)
{
    // The table is loaded from a path with no file, and the summaries below are expected from the
    // table as loaded.
    const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    using Outcomes = std::vector<DownloadEngine::Outcome>;
    // Installed names share one "Installed:" line, separated by ", ". Each failure gets its own
    // "Not installed: name: problem" line. Lines are joined by newlines with none at the end, and
    // no outcomes give an empty summary.
    const struct {
        Outcomes outcomes;
        const char *summary;
    } cases[] = {
        {{{"Tanks", true, ""}, {"Maps", true, ""}}, "Installed: Tanks, Maps"},
        {{{"Tanks", true, ""}, {"Gone", false, "the server answered 404"}, {"Big", false, "cancelled"}},
         "Installed: Tanks\nNot installed: Gone: the server answered 404\nNot installed: Big: cancelled"},
        {{{"Gone", false, "the server answered 404"}}, "Not installed: Gone: the server answered 404"},
        {{}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(downloadSummary(c.outcomes, language), c.summary);
}

} // namespace
