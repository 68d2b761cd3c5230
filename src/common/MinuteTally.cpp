// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/MinuteTally.h"

#include <algorithm>

namespace garrison {

void MinuteTally::count(const std::string &what, std::uint64_t times)
{
    // A linear search keeps kinds in first-counted order for the summary line.
    const auto known =
        std::find_if(m_counts.begin(), m_counts.end(), [&](const auto &entry) { return entry.first == what; });
    if (known != m_counts.end())
        known->second += times;
    else
        m_counts.emplace_back(what, times);
}

bool MinuteTally::mayLog()
{
    if (m_detail < kDetailLines) {
        ++m_detail;
        return true;
    }
    count("lines not logged");
    return false;
}

std::optional<std::string> MinuteTally::due(std::uint32_t now)
{
    // Unsigned subtraction stays right when the 32-bit tick wraps. A new window starts at now and
    // the detail allowance resets even when nothing was counted.
    if (now - m_start < kPeriodMs)
        return std::nullopt;
    m_start = now;
    m_detail = 0;
    if (m_counts.empty())
        return std::nullopt;
    std::string line = "last minute:";
    for (const auto &[what, times] : m_counts)
        line += " " + std::to_string(times) + " " + what + ",";
    // Drops the trailing comma: counts a=3, b=1 give "last minute: 3 a, 1 b".
    line.pop_back();
    m_counts.clear();
    return line;
}

} // namespace garrison
