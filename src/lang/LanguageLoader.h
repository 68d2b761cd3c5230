// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lang/LanguageTable.h"

#include <string>

namespace garrison {

inline constexpr const char *kLanguageFileName = "garrisonlanguage.ini";

// The language file as the table reads it: line ends CR LF become LF and a
// UTF-8 byte-order mark is dropped. Empty when the file cannot be read.
std::string readLanguageFile(const std::string &path);
// The language the program speaks from now on ("de"; "en" until chosen):
// chosen once at start-up, before the first table is loaded.
void selectLanguage(const std::string &code);
std::string selectedLanguage();
// The language file first, so its labels win, then the selected shipped
// table, then the built-in English table for whatever is left.
LanguageTable loadLanguageTable(const std::string &languageFilePath = kLanguageFileName);

} // namespace garrison
