// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/GameTextOption.h"

#include "common/GameCodePage.h"

namespace garrison::cli {

// On success the text is replaced in place by its code-page form, and an empty string is returned.
// CLI11 treats any non-empty return as a usage error. "TEXT" is the name shown in the help.
CLI::Validator gameText()
{
    return CLI::Validator(
        [](std::string &text) -> std::string {
            std::string unfit;
            const auto converted = utf8ToGameTextExactly(text, unfit);
            if (!converted)
                return "\"" + unfit + "\" cannot be written in the game's code page (" + gameCodePage() +
                       "; code_page in garrison-linux.conf)";
            text = *converted;
            return {};
        },
        "TEXT");
}

} // namespace garrison::cli
