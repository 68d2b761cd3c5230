// SPDX-License-Identifier: GPL-3.0-or-later
#include "monitor/AddonServerText.h"

namespace garrison {

// Maps the record's Auto-Addon state to a language string, or to a percentage while chunks are
// still arriving.
std::string addonServerText(const ServerStatus &record, bool databaseReadyAndScanned, const LanguageTable &language)
{
    switch (record.addonServerState) {
    case AddonServerState::NotAnswered:
        return language.resolve(databaseReadyAndScanned ? "DSTR_MAIN_AASERVER_QUERY" : "DSTR_MAIN_AASERVER_NA");
    case AddonServerState::Transferring:
        // A percentage only while chunks are missing; a finished transfer, or one announcing no
        // chunks, reads as Yes. With 3 of 8 chunks, 3 * 100 / 8 truncates to "37%", and
        // expectedChunks above 0 keeps the division defined.
        if (record.receivedChunks < record.expectedChunks && record.expectedChunks > 0)
            return std::to_string(record.receivedChunks * 100 / record.expectedChunks) + "%";
        return language.resolve("DSTR_MAIN_AASERVER_YES");
    case AddonServerState::Absent:
        return language.resolve("DSTR_MAIN_AASERVER_NO");
    case AddonServerState::TimedOut:
        return language.resolve("DSTR_MAIN_AASERVER_TIMEOUT");
    case AddonServerState::PasswordRefused:
        return language.resolve("DSTR_MAIN_AASERVER_PWFAIL");
    }
    // Reached only for a state value outside the listed cases; the field is then empty.
    return {};
}

} // namespace garrison
