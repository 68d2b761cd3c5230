// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/BuddiesCommand.h"

#include "app/BuddyList.h"
#include "cli/JsonText.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace garrison::cli {

namespace {

// The Failure tests true when writing failed, and that gives exit code 1.
int save(const BuddyList &list)
{
    if (const Failure failed = list.save()) {
        std::cerr << "garrison-cli: cannot write " << failed.why() << "\n";
        return 1;
    }
    return 0;
}

int addBuddy(const std::string &name)
{
    // The name is checked before the file is loaded, so a refused name leaves the list untouched.
    // Exit code 2 marks a refused name and 1 a duplicate.
    if (const std::string refused = BuddyList::refusal(name); !refused.empty()) {
        std::cerr << "garrison-cli: \"" << name << "\" is refused: " << refused << "\n";
        return 2;
    }
    BuddyList list = BuddyList::load();
    if (!list.add(name)) {
        std::cerr << "garrison-cli: \"" << name << "\" is a buddy already\n";
        return 1;
    }
    return save(list);
}

int removeBuddy(const std::string &name)
{
    BuddyList list = BuddyList::load();
    // Removal matches the name as it was added; when none matches, it exits with 1 and nothing is
    // written.
    if (!list.remove(name)) {
        std::cerr << "garrison-cli: no buddy is written \"" << name << "\"\n";
        return 1;
    }
    return save(list);
}

int listBuddies(bool json)
{
    const BuddyList list = BuddyList::load();
    if (json) {
        // The JSON form is one array of the names, in the order names() gives them.
        std::cout << jsonText(nlohmann::json(list.names())) << "\n";
        return 0;
    }
    for (const auto &name : list.names())
        std::cout << name << "\n";
    return 0;
}

} // namespace

void addBuddiesCommand(CLI::App &app, int &exitCode)
{
    auto *command = app.add_subcommand("buddies", "List, add or remove the player's friends (names, * and ? allowed)");
    command->require_subcommand(1);
    // Add and remove share one string, which is enough because require_subcommand(1) lets only one
    // of them run. The shared_ptr keeps the string alive until the callbacks run during parsing,
    // after this function has returned.
    auto name = std::make_shared<std::string>();
    auto *add = command->add_subcommand("add", "Add a friend's name");
    add->add_option("name", *name, "the name, exact or with * and ?; any letter case")->required();
    add->callback([name, &exitCode] { exitCode = addBuddy(*name); });
    auto *remove = command->add_subcommand("remove", "Remove a friend's name, written as it was added");
    remove->add_option("name", *name, "the name as it was added; any letter case")->required();
    remove->callback([name, &exitCode] { exitCode = removeBuddy(*name); });
    auto json = std::make_shared<bool>(false);
    auto *list = command->add_subcommand("list", "List the friends' names");
    list->add_flag("--json", *json, "print JSON");
    list->callback([json, &exitCode] { exitCode = listBuddies(*json); });
}

} // namespace garrison::cli
