// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace garrison {

struct ShippedLanguage {
    const char *code; // "de", as locales name the language
    const char *name; // in the language itself: "Deutsch"
};

// English first, then every table carried inside the program.
std::span<const ShippedLanguage> shippedLanguages();
// The table of a shipped language in language-file syntax; empty for English
// (the built-in table) and for a code that is not shipped.
std::string shippedLanguageText(std::string_view code);
// The shipped language a locale asks for: the first of LC_ALL, LC_MESSAGES
// and LANG that is set ("de_AT.UTF-8" asks for "de"); English when it is
// none of them, "C" or "POSIX".
std::string languageOfLocale(const char *lcAll, const char *lcMessages, const char *lang);
// The language chosen in the settings ("de"), else the locale's.
std::string chosenLanguage(std::string_view setting, const char *lcAll, const char *lcMessages, const char *lang);

} // namespace garrison
