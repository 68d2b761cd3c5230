// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LanguageLoader.h"

#include "lang/BuiltInEnglish.h"
#include "lang/ShippedLanguages.h"

#include <fstream>
#include <iterator>

namespace garrison {

std::string readLanguageFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    const std::string raw{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string_view rest = raw;
    // A UTF-8 byte-order mark is exactly three bytes, so remove_prefix(3) drops only the mark. A
    // file without one is kept whole.
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    std::string text;
    text.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Only a CR directly followed by LF is dropped. A lone CR, or a CR as the very last byte,
        // stays in the text.
        if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n')
            continue;
        text += rest[i];
    }
    return text;
}

namespace {

// A function-local static is set up on the first call, so the code already reads "en" whenever
// selectLanguage or loadLanguageTable first reaches it.
std::string &selected()
{
    static std::string code = "en";
    return code;
}

} // namespace

void selectLanguage(const std::string &code)
{
    selected() = code;
}

std::string selectedLanguage()
{
    return selected();
}

LanguageTable loadLanguageTable(const std::string &languageFilePath)
{
    LanguageTable table;
    // merge keeps the first text seen for a label, so this order is the precedence. If the file
    // cannot be read, its empty text adds nothing.
    table.merge(readLanguageFile(languageFilePath));
    table.merge(shippedLanguageText(selected()));
    table.merge(builtInEnglishText());
    return table;
}

} // namespace garrison
