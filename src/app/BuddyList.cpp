// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BuddyList.h"

#include "common/NamePattern.h"
#include "common/Utf8Char.h"
#include "common/WordSplit.h"
#include "platform/LineFile.h"

#include <algorithm>

namespace garrison {

namespace {

// Longer than any name the game lets a player take.
constexpr std::size_t kMaxNameBytes = 100;

// Names are the same when each matches the other as a pattern. "Bob" and "bob" match both ways,
// but "B*" matches "Bob" while "Bob" does not match the text "B*", so those two can both be kept.
bool sameName(const std::string &a, const std::string &b)
{
    return matchesNamePattern(a, b) && matchesNamePattern(b, a);
}

} // namespace

BuddyList BuddyList::load(const std::string &path)
{
    BuddyList list;
    // Every line passes the same trim, the "#" test and refusal() that add() applies, so a
    // hand-edited file cannot bring in a name add() would refuse.
    for (const auto &line : readLines(path)) {
        const std::string name(trimWordSeparators(line));
        if (!name.empty() && !name.starts_with('#') && refusal(name).empty())
            list.m_names.push_back(name);
    }
    return list;
}

Failure BuddyList::save(const std::string &path) const
{
    return writeLines(path, m_names);
}

std::string BuddyList::refusal(const std::string &name)
{
    if (name.empty())
        return "a name is empty";
    // The limit counts bytes, not characters, so a name in a multi-byte script reaches it sooner.
    if (name.size() > kMaxNameBytes)
        return "a name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    if (name.starts_with('#'))
        return "a name may not start with \"#\"";
    // Load trims each line, so a name with outer spaces would not read back as saved.
    if (name != trimWordSeparators(name))
        return "a name may not start or end with a space";
    // Walks the name one UTF-8 character at a time; an invalid sequence is refused, as are C0
    // controls and DEL (a tab, 0x09, for one).
    for (std::string_view rest = name; !rest.empty();) {
        const auto next = firstUtf8Char(rest);
        if (!next)
            return "a name is no UTF-8 text";
        if (next->point < 0x20 || next->point == 0x7F)
            return "a name may not hold a control character";
        rest.remove_prefix(next->length);
    }
    return {};
}

bool BuddyList::add(const std::string &name)
{
    // A name already kept in another letter case counts as a duplicate, through sameName.
    if (!refusal(name).empty() ||
        std::any_of(m_names.begin(), m_names.end(), [&](const std::string &kept) { return sameName(kept, name); }))
        return false;
    m_names.push_back(name);
    return true;
}

bool BuddyList::remove(const std::string &name)
{
    // Every kept name that is the same is removed, so all case variants of it go at once.
    const auto gone =
        std::remove_if(m_names.begin(), m_names.end(), [&](const std::string &kept) { return sameName(kept, name); });
    const bool removed = gone != m_names.end();
    m_names.erase(gone, m_names.end());
    return removed;
}

std::vector<std::string> BuddyList::friendsAmong(const std::vector<std::string> &players) const
{
    std::vector<std::string> friends;
    for (const auto &player : players) {
        // Each buddy name is tried as a pattern against the player. Since the loop runs over
        // players, a player matched by several buddies still appears once.
        if (std::any_of(m_names.begin(), m_names.end(),
                        [&](const std::string &name) { return matchesNamePattern(name, player); }))
            friends.push_back(player);
    }
    return friends;
}

} // namespace garrison
