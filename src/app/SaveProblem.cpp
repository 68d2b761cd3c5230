// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SaveProblem.h"

#include <cstring>

namespace garrison {

// With error 0 the parentheses are left out, giving the label, the quoted path, ". " and the line
// saying the old file was kept.
std::string notSavedText(const LanguageTable &language, const char *whatLabel, const std::string &path, int error)
{
    std::string text = language.resolve(whatLabel) + "\"" + path + "\"";
    if (error != 0)
        text += " (" + std::string(std::strerror(error)) + ")";
    return text + ". " + language.resolve("DSTR_LINUX_NOTSAVED_KEPT");
}

} // namespace garrison
