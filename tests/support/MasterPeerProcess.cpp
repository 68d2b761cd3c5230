// SPDX-License-Identifier: GPL-3.0-or-later
#include "MasterPeerProcess.h"

#include <csignal>
#include <cstdio>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace garrison::test {

MasterPeerProcess::MasterPeerProcess(const std::vector<std::string> &options)
{
    // A pipe carries the child's standard output back to this process.
    int output[2];
    // If the pipe fails, m_pid stays -1 and listening() is false, so the destructor does nothing.
    if (::pipe(output) != 0)
        return;
    std::vector<std::string> words = {"python3", GARRISON_MASTER_PEER};
    words.insert(words.end(), options.begin(), options.end());
    m_pid = ::fork();
    // In the child: standard output goes into the pipe, python3 runs the peer, and exit code 127
    // means exec failed.
    if (m_pid == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        std::vector<char *> argv;
        for (auto &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    // The peer prints one line once it listens; an end of file means it failed.
    FILE *said = ::fdopen(output[0], "r");
    char line[256];
    // Only the first line is read, up to 255 characters; end of file, including after a failed
    // fork or exec, leaves m_listening false.
    m_listening = said && std::fgets(line, sizeof line, said) &&
                  std::string_view(line).find("listening") != std::string_view::npos;
    if (said)
        std::fclose(said);
}

MasterPeerProcess::~MasterPeerProcess()
{
    // SIGTERM ends the peer, and waitpid reaps it so that no zombie is left behind.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
}

} // namespace garrison::test
