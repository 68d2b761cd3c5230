// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BuddiesCommand.h"
#include "cli/CentralCommands.h"
#include "cli/DatabaseCommands.h"
#include "cli/DownloadCommand.h"
#include "cli/InstallCommand.h"
#include "cli/JsonText.h"
#include "cli/LangCommand.h"
#include "cli/LaunchCommand.h"
#include "cli/MasterCommand.h"
#include "cli/OfferedCommands.h"
#include "cli/QueryCommand.h"
#include "cli/ServersCommand.h"
#include "cli/WatchCommand.h"
#include "common/GameCodePage.h"
#include "common/Version.h"
#include "lang/LanguageLoader.h"
#include "lang/ShippedLanguages.h"
#include "servers/LinuxSettings.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>

namespace {

int run(int argc, char **argv)
{
    CLI::App app{"garrison-cli: Garrison's server monitor and add-on manager without a window"};
    app.set_version_flag("--version", garrison::kVersionText);
    app.require_subcommand(0, 1);
    int exitCode = 0;
    garrison::cli::addQueryCommand(app, exitCode);
    garrison::cli::addServersCommand(app, exitCode);
    garrison::cli::addLangCommand(app, exitCode);
    garrison::cli::addNewsCommand(app, exitCode);
    garrison::cli::addBrowseCommand(app, exitCode);
    garrison::cli::addMasterCommand(app, exitCode);
    garrison::cli::addWatchCommand(app, exitCode);
    garrison::cli::addBuddiesCommand(app, exitCode);
    garrison::cli::addDatabaseCommands(app, exitCode);
    garrison::cli::addOfferedCommands(app, exitCode);
    garrison::cli::addDownloadCommand(app, exitCode);
    garrison::cli::addInstallCommand(app, exitCode);
    garrison::cli::addLaunchCommand(app, exitCode);
    // Texts typed in are turned into the game's code page while they are parsed.
    const garrison::LinuxSettings settings = garrison::LinuxSettings::load();
    garrison::selectGameCodePage(settings.codePage);
    garrison::selectLanguage(garrison::chosenLanguage(settings.language, std::getenv("LC_ALL"),
                                                      std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        // Help and the version end well; every usage error ends with 2.
        return app.exit(error) == 0 ? 0 : 2;
    }
    if (app.get_subcommands().empty())
        std::cout << app.help();
    return exitCode;
}

// Hands everything on to the real standard output as it comes, so that a
// long list is never held whole, and notes whether anything came at all.
class NoticingBuffer : public std::streambuf {
public:
    explicit NoticingBuffer(std::streambuf *to) : m_to(to) {}

    bool used() const { return m_used; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        m_used = true;
        return m_to->sputc(traits_type::to_char_type(c));
    }

    std::streamsize xsputn(const char *text, std::streamsize count) override
    {
        m_used = m_used || count > 0;
        return m_to->sputn(text, count);
    }

    int sync() override { return m_to->pubsync(); }

private:
    std::streambuf *m_to;
    bool m_used = false;
};

// With --json a failure still gives one JSON object on standard output:
// {"error": what was said on standard error, "exit_status": N}.
int runForJson(int argc, char **argv)
{
    std::ostringstream errors;
    NoticingBuffer out(std::cout.rdbuf());
    std::streambuf *const stdoutBuffer = std::cout.rdbuf(&out);
    std::streambuf *const stderrBuffer = std::cerr.rdbuf(errors.rdbuf());
    const int exitCode = run(argc, argv);
    std::cout.rdbuf(stdoutBuffer);
    std::cerr.rdbuf(stderrBuffer);
    std::cerr << errors.view();
    if (exitCode != 0 && !out.used()) {
        std::string said = errors.str();
        while (!said.empty() && said.back() == '\n')
            said.pop_back();
        std::cout << garrison::cli::jsonText(nlohmann::json{{"error", said}, {"exit_status", exitCode}}) << "\n";
    }
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    // Dates as the user's locale writes them; everything else stays "C".
    std::setlocale(LC_TIME, "");
    const bool json =
        std::any_of(argv + 1, argv + argc, [](const char *word) { return std::strcmp(word, "--json") == 0; });
    return json ? runForJson(argc, argv) : run(argc, argv);
}
