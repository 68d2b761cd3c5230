// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupArguments.h"

#include <gtest/gtest.h>

using namespace garrison;

namespace {

TEST(SetupArguments, WhatTheWindowWritesTheSetupProgramReads)
{
    // Fields in order: process to wait for, staging folder, program folder, work folder and
    // program to start.
    const SetupArguments written{4242, "/home/p/.garrison/staging/", "/opt/garrison/", "/home/p/games",
                                 "/opt/garrison/garrison"};
    // The words come in the fixed flag order that the upgrade test passes to the setup program.
    const auto words = setupArgumentWords(written);
    EXPECT_EQ(words, (std::vector<std::string>{"--wait", "4242", "--from", "/home/p/.garrison/staging/", "--to",
                                               "/opt/garrison/", "--in", "/home/p/games", "--start",
                                               "/opt/garrison/garrison"}));
    // Parsing the written words gives back every field unchanged.
    const auto read = parseSetupArguments(words);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->waitFor, 4242);
    EXPECT_EQ(read->staging, written.staging);
    EXPECT_EQ(read->programFolder, written.programFolder);
    EXPECT_EQ(read->workFolder, written.workFolder);
    EXPECT_EQ(read->program, written.program);

    // Refused: no words, a missing --start, a process id that is not wholly a number or is 0, and
    // an empty staging path.
    for (const auto &bad : std::vector<std::vector<std::string>>{
             {},
             {"--wait", "4242", "--from", "/s", "--to", "/p", "--in", "/w"},
             {"--wait", "soon", "--from", "/s", "--to", "/p", "--in", "/w", "--start", "/g"},
             {"--wait", "12x", "--from", "/s", "--to", "/p", "--in", "/w", "--start", "/g"},
             {"--wait", "0", "--from", "/s", "--to", "/p", "--in", "/w", "--start", "/g"},
             {"--wait", "7", "--from", "", "--to", "/p", "--in", "/w", "--start", "/g"},
         })
        EXPECT_FALSE(parseSetupArguments(bad)) << bad.size();
}

} // namespace
