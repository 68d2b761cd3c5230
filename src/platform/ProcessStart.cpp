// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessStart.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

extern char **environ;

namespace garrison {

bool startProcess(const std::vector<std::string> &argv, const std::string &workingFolder,
                  const std::vector<std::pair<std::string, std::string>> &variables, int *error,
                  std::function<void()> ended)
{
    if (argv.empty())
        return false;
    std::vector<std::string> environment;
    for (char **variable = environ; *variable; ++variable) {
        // Only an exact name match counts, because '=' must follow right after the name; given
        // "PATH", the entry "PATHX=1" is kept and "PATH=/bin" is dropped.
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const auto &pair) {
            return std::strncmp(*variable, pair.first.c_str(), pair.first.size()) == 0 &&
                   (*variable)[pair.first.size()] == '=';
        });
        if (!replaced)
            environment.emplace_back(*variable);
    }
    // The given variables go after the inherited ones, so each of these names appears in the
    // environment only with its new value.
    for (const auto &[name, value] : variables)
        environment.push_back(name + "=" + value);
    // These pointers point into argv and environment, which both outlive the spawn call;
    // posix_spawnp takes char * arrays but does not change them, hence the const_cast.
    std::vector<char *> args, envp;
    for (const auto &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    for (const auto &variable : environment)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    // posix_spawnp returns its error number rather than setting errno, so result is what goes to
    // *error.
    const int result = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        if (error)
            *error = result;
        return false;
    }
    // The detached thread reaps the child so it does not stay a zombie, and startProcess returns
    // at once; ended is moved into the thread and runs there, not on the caller's thread.
    std::thread([pid, ended = std::move(ended)] {
        // waitpid is retried only when a signal interrupted it; any other failure ends the wait,
        // and ended is still called.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (ended)
            ended();
    }).detach();
    return true;
}

} // namespace garrison
