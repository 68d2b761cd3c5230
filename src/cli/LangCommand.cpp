// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/LangCommand.h"

#include "common/DisplayText.h"
#include "lang/LanguageLoader.h"

#include <iostream>

namespace garrison::cli {

// The labels sit in a shared_ptr so the callback still owns them when CLI11 runs it. The language
// table is loaded only at that point, each label prints on its own line in the order given, and
// the exit code is always 0.
void addLangCommand(CLI::App &app, int &exitCode)
{
    auto labels = std::make_shared<std::vector<std::string>>();
    auto *command = app.add_subcommand(
        "lang", "Print the text of each label, from garrisonlanguage.ini in this folder or the built-in English");
    command->add_option("label", *labels, "labels such as DSTR_MAIN_TITLE; other texts come back unchanged")
        ->required();
    command->callback([labels, &exitCode] {
        const LanguageTable language = loadLanguageTable();
        for (const auto &label : *labels)
            std::cout << displayText(language.resolve(label)) << "\n";
        exitCode = 0;
    });
}

} // namespace garrison::cli
