// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace garrison::cli {

// JSON as text; bytes that are no UTF-8 (a path in another encoding, a
// server's raw text) become U+FFFD instead of ending the program.
template <typename Json>
std::string jsonText(const Json &json, int indent = 2)
{
    return json.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Writes a long array item by item, in the layout jsonText gives the whole
// array, so that the items need not all be held at once.
class JsonArrayWriter {
public:
    explicit JsonArrayWriter(std::ostream &out) : m_out(out) {}

    template <typename Json>
    void add(const Json &item)
    {
        const std::string text = jsonText(item);
        std::string indented = m_empty ? "[\n  " : ",\n  ";
        indented.reserve(text.size() * 5 / 4);
        m_empty = false;
        for (const char c : text) {
            indented += c;
            if (c == '\n')
                indented += "  ";
        }
        m_out << indented;
    }

    void finish() { m_out << (m_empty ? "[]\n" : "\n]\n"); }

private:
    std::ostream &m_out;
    bool m_empty = true;
};

} // namespace garrison::cli
