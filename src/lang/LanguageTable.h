// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace garrison {

// Every label the program shows and its text. Filled once at start-up, then
// only read, so resolve needs no lock.
class LanguageTable {
public:
    // Adds the labels of one source; a label already present keeps its text.
    void merge(std::string_view sourceText);
    // The display text of a label, following references; anything that is no
    // label comes back unchanged.
    std::string resolve(std::string_view text) const;
    std::size_t size() const { return m_labels.size(); }
    // Every label, in byte order, and a label's text as written (a reference
    // not followed); for checking a table against another.
    const std::vector<std::string> &labels() const { return m_labels; }
    std::string stored(std::string_view label) const;

private:
    std::string resolveAt(std::string_view text, int depth) const;
    void mergeLine(std::string_view line);

    // Sorted by plain byte order; m_texts[i] belongs to m_labels[i].
    std::vector<std::string> m_labels;
    std::vector<std::string> m_texts;
};

} // namespace garrison
