// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NewsAndUpgrade.h"

#include "RecordingMainView.h"

#include "lang/LanguageLoader.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

// The news part alone: what its link and banner open, with no central server at all.
TEST(NewsAndUpgrade, OnlyWebLinksOpenAndNoCentralServerMeansNoBrowser)
{
    // The path does not exist, so the test runs with whatever table loadLanguageTable returns for
    // a missing file.
    const LanguageTable language = loadLanguageTable("/nonexistent/garrisonlanguage.ini");
    test::RecordingMainView view;
    StatusStore status;
    MonitorEndpoint endpoint(status);
    MainStart start;
    NewsAndUpgrade news(view, language, status, endpoint, start);
    // With std::nullopt for the central server there is no news, so openBrowser has nothing to
    // return and a click on the link adds no action.
    news.start(std::nullopt);
    EXPECT_EQ(news.openBrowser(), nullptr);
    news.linkClicked();
    EXPECT_TRUE(view.actions.empty()) << "no news, nothing to open";

    const struct {
        const char *link;
        const char *action;
    } cases[] = {
        {"https://example.org/news", "open https://example.org/news"},
        {"file:///etc/passwd", "notice "},
        {"steam://run/65790", "notice "},
    };
    for (const auto &c : cases) {
        {
            // The news link lives in the StatusStore that the endpoint also holds, so it is
            // written under status.lock.
            std::lock_guard guard(status.lock);
            status.news.link = c.link;
        }
        // Clearing first means the size check below counts only what this banner click did.
        view.actions.clear();
        news.bannerClicked();
        ASSERT_EQ(view.actions.size(), 1u) << c.link;
        EXPECT_EQ(view.actions[0].rfind(c.action, 0), 0u) << view.actions[0];
        // After a tick the view's link target names the link, even for the two links the banner
        // refuses to open.
        news.tick();
        EXPECT_EQ(view.linkTarget, c.link) << "the tool tips name the link";
    }
}

} // namespace
