// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/LanguageTable.h"

#include "common/WordSplit.h"
#include "lang/LanguageLine.h"

#include <algorithm>

namespace garrison {

namespace {

// Each followed reference adds one to depth. For the chain A→B→C→D→E, resolving A reaches depth 4
// at E and gives "RECURSE ERROR", so three references in a row still resolve. A label that refers
// to itself also ends here.
constexpr int kMaxDepth = 4;
// Only a stored text that begins with these bytes is followed as a reference to another label.
constexpr std::string_view kLabelPrefix = "DSTR_";

} // namespace

void LanguageTable::merge(std::string_view sourceText)
{
    while (!sourceText.empty()) {
        const std::size_t feed = sourceText.find('\n');
        // Each line keeps its own line feed. The last line, if it has no feed, takes the rest of
        // the text, so the loop always ends.
        const std::size_t length = feed == std::string_view::npos ? sourceText.size() : feed + 1;
        mergeLine(sourceText.substr(0, length));
        sourceText.remove_prefix(length);
    }
}

void LanguageTable::mergeLine(std::string_view line)
{
    line = trimWordSeparators(line);
    if (line.empty())
        return;
    auto tokens = splitWords(line);
    // The trimmed line is not empty, but this guarantees tokens[0] exists for the checks below.
    if (tokens.empty())
        tokens.emplace_back();
    if (tokens[0].starts_with("//"))
        return;
    const auto place = std::lower_bound(m_labels.begin(), m_labels.end(), tokens[0]);
    // A duplicate label is ignored, so the text from the earliest merge stays.
    if (place != m_labels.end() && *place == tokens[0])
        return;
    const auto index = place - m_labels.begin();
    // The index is taken before m_labels changes, so both vectors grow at the same position and
    // stay paired. A label with no second word gets an empty text, and words after the second are
    // unused.
    m_texts.insert(m_texts.begin() + index, tokens.size() > 1 ? unescapeLanguageText(tokens[1]) : std::string());
    m_labels.insert(place, std::move(tokens[0]));
}

std::string LanguageTable::stored(std::string_view label) const
{
    const auto place = std::lower_bound(m_labels.begin(), m_labels.end(), label);
    return place != m_labels.end() && *place == label ? m_texts[place - m_labels.begin()] : std::string();
}

std::string LanguageTable::resolve(std::string_view text) const
{
    return resolveAt(text, 0);
}

std::string LanguageTable::resolveAt(std::string_view text, int depth) const
{
    if (depth == kMaxDepth)
        return "RECURSE ERROR";
    if (text.empty())
        return {};
    const auto place = std::lower_bound(m_labels.begin(), m_labels.end(), text);
    // Anything that is not a label, including plain display text, is returned as given.
    if (place == m_labels.end() || *place != text)
        return std::string(text);
    const std::string &stored = m_texts[place - m_labels.begin()];
    if (stored.starts_with(kLabelPrefix))
        return resolveAt(stored, depth + 1);
    return stored;
}

} // namespace garrison
