// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliLaunchView.h"

#include "common/DisplayText.h"
#include "gamefolder/GameFolder.h"

#include <cctype>
#include <iostream>
#include <unistd.h>

namespace garrison::cli {

namespace {

// Asks only when both stdin and stderr are terminals, because the questions go to stderr and the
// answers come from stdin.
bool onTerminal()
{
    return isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

// The first letter of the answer typed, lower case; empty at end of input.
char askLetter(const std::string &question)
{
    std::cerr << question << " " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return 0;
    // Leading spaces and tabs are skipped; a blank line also gives 0, which each caller treats as
    // its default.
    const auto first = line.find_first_not_of(" \t");
    return first == std::string::npos ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(line[first])));
}

} // namespace

CliLaunchView::CliLaunchView(Choices choices, GameRunner runner, const LanguageTable &language)
    : m_choices(choices), m_runner(std::move(runner)), m_language(language)
{
}

std::string CliLaunchView::text(const std::string &label) const
{
    return displayText(m_language.resolve(label));
}

LaunchView::EqualModAnswer CliLaunchView::askEqualMods()
{
    // Accept and Keep answer without asking. Ask falls through to the prompt, and with no terminal
    // it keeps the player's mods.
    switch (m_choices.equalMods) {
    case EqualMods::Accept:
        return EqualModAnswer::Accept;
    case EqualMods::Keep:
        return EqualModAnswer::Force;
    case EqualMods::Ask:
        break;
    }
    std::cerr << text("DSTR_EQMOD_TEXT") << "\n";
    if (!onTerminal()) {
        std::cerr << "garrison-cli: keeping your mods (--accept-server-mods loads the server's)\n";
        return EqualModAnswer::Force;
    }
    // Any letter other than a or k, including a blank line, cancels.
    switch (askLetter("[a]ccept the server's mods, [k]eep mine, [c]ancel?")) {
    case 'a':
        return EqualModAnswer::Accept;
    case 'k':
        return EqualModAnswer::Force;
    default:
        return EqualModAnswer::Cancel;
    }
}

LaunchView::MissingAnswer CliLaunchView::askMissingPackages(const std::vector<std::string> &packages)
{
    std::cerr << text("DSTR_MISSING_TEXT") << "\n";
    for (const auto &package : packages)
        std::cerr << "  " << displayText(package) << "\n";
    // The packages are always listed first. connectAnyway skips the question, only 'y' at a
    // terminal forces the connection, and everything else opens the manager.
    if (m_choices.connectAnyway)
        return MissingAnswer::Force;
    if (onTerminal() && askLetter("Connect anyway? [y/N]") == 'y')
        return MissingAnswer::Force;
    return MissingAnswer::Manager;
}

bool CliLaunchView::confirmMissingMod(const std::string &folder)
{
    std::cerr << displayText(folder) << text("DSTR_MISSMOD_TEXT") << "\n";
    // Defaults to yes: with no terminal, or any answer except 'n', the game starts.
    return !onTerminal() || askLetter("Start anyway? [Y/n]") != 'n';
}

void CliLaunchView::openManager()
{
    // Marks the launch as failed, because on the command line no manager opens and nothing starts.
    m_failed = true;
    std::cerr << "garrison-cli: nothing started; garrison-cli download fetches what the server needs, "
                 "--connect-anyway starts without it\n";
}

void CliLaunchView::showError(const std::string &label)
{
    m_failed = true;
    std::cerr << "garrison-cli: " << text(label) << "\n";
}

bool CliLaunchView::start(const std::string &gameFolder, const std::string &executable, const std::string &parameters)
{
    const DiscoveryPlaces places = DiscoveryPlaces::fromEnvironment();
    // The runner's own wine prefix wins, and the one found in the environment is used only when
    // the runner's is empty.
    const std::string prefix = m_runner.winePrefix.empty() ? places.winePrefix : m_runner.winePrefix;
    const std::string windowsFolder = windowsFromNativePath(prefix, gameFolder);
    // The game's command line is printed in both dry and real runs.
    std::cout << displayText(gameCommandLine(windowsFolder, executable, parameters)) << "\n";
    if (m_choices.dryRun) {
        const GameStart plan = planGameStart(m_runner, gameFolder, executable, parameters);
        std::cout << "executable      " << plan.executable << (plan.throughSteam ? " (as Steam starts it)" : "")
                  << "\n";
        if (!plan.runnerNote.empty())
            std::cout << "runner          " << plan.runnerNote << "\n";
        for (std::size_t i = 0; i < plan.argv.size(); ++i)
            std::cout << "argv[" << i << "]" << std::string(i < 10 ? 9 : 8, ' ') << plan.argv[i] << "\n";
        std::cout << "working folder  " << plan.workingFolder << "\n";
        for (const auto &[name, value] : plan.variables)
            std::cout << name << std::string(name.size() < 16 ? 16 - name.size() : 1, ' ') << value << "\n";
        return true;
    }
    // An empty text from startGame means the game started; anything else is printed and makes the
    // start false.
    const std::string problem = startGame(m_runner, gameFolder, executable, parameters);
    if (!problem.empty())
        std::cerr << "garrison-cli: " << problem << "\n";
    return problem.empty();
}

} // namespace garrison::cli
