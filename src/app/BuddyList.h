// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/Failure.h"

#include <string>
#include <vector>

namespace garrison {

// The player's friends: names as they play under, exact or with "*" and "?",
// in any letter case. Kept one a line (UTF-8) in the data folder; the window
// and garrison-cli change it by reading it again first, so that neither
// undoes the other's change.
class BuddyList {
public:
    static constexpr const char *kFileName = "garrison-buddies.txt";

    BuddyList() = default;
    explicit BuddyList(std::vector<std::string> names) : m_names(std::move(names)) {}

    // Blank lines and lines starting with "#" are left out; a missing file is an empty list.
    static BuddyList load(const std::string &path = kFileName);
    Failure save(const std::string &path = kFileName) const;

    const std::vector<std::string> &names() const { return m_names; }
    // What is wrong with a name to add ("a name is empty", ...); empty when it may be added.
    static std::string refusal(const std::string &name);
    // False when the name is there already (in any letter case) or refused.
    bool add(const std::string &name);
    // False when no name is written so (in any letter case).
    bool remove(const std::string &name);

    // The names among players (UTF-8) that a buddy's name matches, in their order.
    std::vector<std::string> friendsAmong(const std::vector<std::string> &players) const;

private:
    std::vector<std::string> m_names;
};

} // namespace garrison
