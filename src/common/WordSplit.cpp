// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WordSplit.h"

namespace garrison {

bool isWordSeparator(char c)
{
    return c == ' ' || (c >= 8 && c <= 13);
}

std::string_view trimWordSeparators(std::string_view text)
{
    // The result views the caller's text, so it is valid only as long as that text is.
    while (!text.empty() && isWordSeparator(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && isWordSeparator(text.front()))
        text.remove_prefix(1);
    return text;
}

std::vector<std::string> splitWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    const auto finish = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        // A moved-from string is valid but unspecified, so it is cleared before the next word
        // builds on it.
        word.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            finish();
            // An unclosed quote takes the rest of the text. A quote inside an unquoted word ends
            // that word, so ab"c d"e gives ab, c d and e.
            const auto close = text.find('"', i + 1);
            const auto end = close == std::string_view::npos ? text.size() : close;
            word.assign(text.substr(i + 1, end - i - 1));
            // Ends the quoted word at once. An empty pair "" adds nothing, because finish drops
            // empty words.
            finish();
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (isWordSeparator(c)) {
            finish();
            ++i;
        } else {
            word += c;
            ++i;
        }
    }
    finish();
    return words;
}

} // namespace garrison
