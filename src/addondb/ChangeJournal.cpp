// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/ChangeJournal.h"

#include "platform/FileHandle.h"
#include "platform/FileSystem.h"

namespace garrison {

// Escapes backslash, tab and newline so that one record stays on one line with fields split by
// tabs. For example, a tab between a and b is written as a, backslash, t, b.
std::string journalField(const std::string &text)
{
    std::string field;
    for (const char c : text) {
        if (c == '\\')
            field += "\\\\";
        else if (c == '\t')
            field += "\\t";
        else if (c == '\n')
            field += "\\n";
        else
            field += c;
    }
    return field;
}

// Reverses journalField: an unescaped tab starts a new field, and a backslash takes the next
// character, with t and n standing for tab and newline and any other character kept as is. An
// empty line gives one empty field, and a backslash at the very end is kept.
std::vector<std::string> journalFields(const std::string &line)
{
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The file is opened in append mode for each record. The result is true only when every byte was
// written and, when flush is asked for, the sync succeeded.
bool ChangeJournal::append(const std::string &text, bool flush)
{
    FileHandle file(m_path, FileHandle::Mode::Append);
    return file.isOpen() && file.write(text.data(), text.size()) == static_cast<std::int64_t>(text.size()) &&
           (!flush || file.sync());
}

bool ChangeJournal::beginInstall(const std::string &package, FileTime installDate,
                                 const std::vector<std::string> &folders,
                                 const std::vector<std::pair<std::string, std::string>> &files)
{
    // A disabled journal records nothing and reports success, so callers go ahead.
    if (!enabled())
        return true;
    std::string text = "install\t" + journalField(package) + "\t" + std::to_string(installDate) + "\n";
    for (const auto &folder : folders)
        text += "folder\t" + journalField(folder) + "\n";
    for (const auto &[partial, final] : files)
        text += "file\t" + journalField(partial) + "\t" + journalField(final) + "\n";
    // Marked open before the write, so the install counts as open even when the write fails.
    m_open = Kind::Install;
    return append(text, true);
}

void ChangeJournal::installTakenBack()
{
    // Only an install that is still open gets the mark; the open state is cleared either way.
    if (enabled() && m_open == Kind::Install)
        append("taken back\n", false);
    m_open = Kind::None;
}

void ChangeJournal::endInstall()
{
    // Nothing is written at the end of an install; this only closes the record.
    m_open = Kind::None;
}

bool ChangeJournal::beginUninstall(const std::string &package, FileTime installDate)
{
    if (!enabled())
        return true;
    m_open = Kind::Uninstall;
    return append("uninstall\t" + journalField(package) + "\t" + std::to_string(installDate) + "\n", true);
}

bool ChangeJournal::renames(const std::vector<std::pair<std::string, std::string>> &fromTo)
{
    if (!enabled() || fromTo.empty())
        return true;
    std::string text;
    // Renames inside an open install or activation join that record. Otherwise an activation
    // header starts a new one, which the renames of later calls then share.
    if (m_open != Kind::Install && m_open != Kind::Activation) {
        text = "activation\n";
        m_open = Kind::Activation;
    }
    for (const auto &[from, to] : fromTo)
        text += "rename\t" + journalField(from) + "\t" + journalField(to) + "\n";
    return append(text, true);
}

void ChangeJournal::clear()
{
    // Clearing a disabled journal only resets the open record.
    if (enabled())
        deleteFile(m_path);
    m_open = Kind::None;
}

} // namespace garrison
