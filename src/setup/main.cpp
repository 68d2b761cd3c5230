// SPDX-License-Identifier: GPL-3.0-or-later
// garrisonsetup: after Garrison has ended, swaps its staged upgrade in and
// starts it again in the working folder it ran in.

#include "app/SetupArguments.h"
#include "app/StagedSwap.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The longest wait for Garrison to end.
constexpr auto kWaitLimit = std::chrono::seconds(60);

bool ended(pid_t pid)
{
    // Signal 0 sends nothing and only tests the process. Only ESRCH, no such process, counts as
    // ended. A process that cannot be signalled for lack of permission still counts as running.
    return kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

int main(int argc, char **argv)
{
    // The arguments after the program's own name are parsed. A bad set prints the usage and exits
    // with 2.
    const auto arguments = garrison::parseSetupArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!arguments) {
        std::cerr << garrison::setupUsage() << "\n";
        return 2;
    }
    const pid_t garrison = static_cast<pid_t>(arguments->waitFor);
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    // Polls every 50 ms until the process ends or the deadline passes.
    while (!ended(garrison) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // A last test after the loop, so a process that ended at the deadline still counts.
    if (!ended(garrison)) {
        std::cerr << "garrisonsetup: Garrison (process " << garrison << ") did not end; nothing was changed\n";
        return 1;
    }
    // A failed swap is only reported. The program below is started either way.
    if (const auto failure = garrison::swapStagedFiles(arguments->staging, arguments->programFolder))
        std::cerr << "garrisonsetup: the upgrade was not installed: " << failure.why() << "\n";
    // The program as it now stands starts again, upgraded or not.
    if (chdir(arguments->workFolder.c_str()) != 0) {
        std::cerr << "garrisonsetup: cannot enter " << arguments->workFolder << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const std::string &program = arguments->program;
    // execv takes writable char pointers, so a zero-terminated copy of the path serves as the only
    // argument.
    std::vector<char> name(program.begin(), program.end());
    name.push_back('\0');
    char *const startArgv[] = {name.data(), nullptr};
    // execv returns only when it fails. Otherwise this process becomes the program.
    execv(program.c_str(), startArgv);
    std::cerr << "garrisonsetup: cannot start " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}
