// SPDX-License-Identifier: GPL-3.0-or-later
#include "servers/SettingsFile.h"

#include "common/ByteReader.h"
#include "platform/WholeFile.h"
#include "servers/ParameterSplit.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace garrison {

namespace {

// Reads that change their target only when the bytes are there.
class FieldReader {
public:
    // Wraps ByteReader so that a field the data lacks keeps its default.
    explicit FieldReader(std::span<const std::uint8_t> bytes) : m_reader(bytes) {}

    bool atEnd() const { return m_reader.atEnd(); }
    // At the end of the data, target keeps what it held.
    void text(std::string &target)
    {
        if (m_reader.atEnd())
            return;
        std::string value;
        m_reader.readText(value); // a truncated text ends with the data
        target = std::move(value);
    }
    void flag(bool &target)
    {
        // Any nonzero byte means true. When the byte is missing, target is left unchanged.
        std::uint8_t value = 0;
        if (m_reader.read(value))
            target = value != 0;
    }
    // Returns false and leaves target unchanged when the bytes run out. The width is that of T.
    template <typename T>
    bool number(T &target)
    {
        T value{};
        if (!m_reader.read(value))
            return false;
        target = value;
        return true;
    }

private:
    ByteReader m_reader;
};

// The fields each version added are read only for that version or later: 2 added the automatic
// flag, 4 the two mod lists, 5 local and the executable, 8 server mods.
ServerEntry decodeEntry(FieldReader &in, std::uint32_t version)
{
    ServerEntry entry;
    in.text(entry.address);
    in.text(entry.password);
    in.text(entry.name);
    in.text(entry.startupParameters);
    if (version >= 4) {
        in.text(entry.manualMods);
        in.text(entry.automaticMods);
    }
    if (version >= 2) {
        in.flag(entry.automaticModSelection);
        // In version 2 files the flag byte is read but set true.
        if (version == 2)
            entry.automaticModSelection = true;
    }
    if (version >= 5) {
        in.flag(entry.local);
        in.text(entry.executable);
    }
    if (version >= 8)
        in.flag(entry.loadServerMods);
    // Up to version 3, mods were given in the startup parameters. The first -mod= word is taken
    // out: "-x -mod=@a" gives "-x" and "@a".
    if (version <= 3) {
        auto split = splitParameters(entry.startupParameters);
        entry.startupParameters = std::move(split.startupParameters);
        entry.manualMods = std::move(split.manualMods);
    }
    return entry;
}

// Writes what decode reads: u32 low byte first, so 9 gives 09 00 00 00. Texts end with a zero
// byte.
class Writer {
public:
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void flag(bool value) { byte(value ? 1 : 0); }
    void u32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void text(const std::string &value)
    {
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        byte(0);
    }
    // Moves the bytes out, leaving the writer empty.
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

Settings SettingsFile::decode(std::span<const std::uint8_t> bytes)
{
    Settings settings;
    FieldReader in(bytes);
    std::uint8_t first = 1;
    std::uint32_t version = 0;
    // The header is a zero byte, then the version. A different first byte, a short header or a
    // newer version gives all defaults.
    if (!in.number(first) || first != 0 || !in.number(version) || version > kFormatVersion)
        return settings;
    std::uint32_t count = 0;
    // If the count is missing, it stays 0 and no entries are read.
    in.number(count);
    // The count is not trusted: entries end with the data.
    for (std::uint32_t i = 0; i < count && !in.atEnd(); ++i)
        settings.servers.push_back(decodeEntry(in, version));
    // The index is taken as stored, with no check against the entries.
    in.number(settings.selectedIndex);
    Options &options = settings.options;
    // Each option is read only from the version that added it. Older files keep the defaults of
    // Options.
    if (version >= 1)
        in.text(options.gameFolder);
    if (version >= 3)
        in.flag(options.installExisting);
    if (version >= 6) {
        in.flag(options.autoAddonEnabled);
        in.flag(options.keepRunningAfterLaunch);
        in.flag(options.minimiseToTray);
        in.flag(options.noAutomaticActivation);
    }
    if (version >= 7) {
        for (auto &executable : options.executables)
            in.text(executable);
    }
    if (version >= 8) {
        in.number(options.windowLeft);
        in.number(options.windowTop);
    }
    if (version >= 9)
        in.flag(options.alwaysNoMap);
    return settings;
}

std::vector<std::uint8_t> SettingsFile::encode(const Settings &settings)
{
    Writer out;
    // The leading zero byte is what decode and unreadable check first.
    out.byte(0);
    out.u32(kFormatVersion);
    out.u32(static_cast<std::uint32_t>(settings.servers.size()));
    for (const auto &entry : settings.servers) {
        out.text(entry.address);
        out.text(entry.password);
        out.text(entry.name);
        out.text(entry.startupParameters);
        out.text(entry.manualMods);
        out.text(entry.automaticMods);
        out.flag(entry.automaticModSelection);
        out.flag(entry.local);
        out.text(entry.executable);
        out.flag(entry.loadServerMods);
    }
    // A negative index is cast modulo 2^32, so -1 is written as FF FF FF FF.
    out.u32(static_cast<std::uint32_t>(settings.selectedIndex));
    const Options &options = settings.options;
    out.text(options.gameFolder);
    out.flag(options.installExisting);
    out.flag(options.autoAddonEnabled);
    out.flag(options.keepRunningAfterLaunch);
    out.flag(options.minimiseToTray);
    out.flag(options.noAutomaticActivation);
    for (const auto &executable : options.executables)
        out.text(executable);
    // The same cast keeps -1, meaning no stored position, as four FF bytes.
    out.u32(static_cast<std::uint32_t>(options.windowLeft));
    out.u32(static_cast<std::uint32_t>(options.windowTop));
    out.flag(options.alwaysNoMap);
    return out.take();
}

// Empty bytes are no problem: decoding them gives the defaults.
std::string SettingsFile::unreadable(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return {};
    ByteReader in(bytes);
    std::uint8_t first = 1;
    std::uint32_t version = 0;
    // A short header or a nonzero first byte means the bytes are no server list at all.
    if (!in.read(first) || first != 0 || !in.read(version))
        return "it is no Garrison server list";
    if (version > kFormatVersion)
        return "it was written by a newer Garrison (format " + std::to_string(version) + "; this one reads 1 to " +
               std::to_string(kFormatVersion) + ")";
    return {};
}

SettingsFile::Read SettingsFile::read(const std::string &path)
{
    Read result;
    const auto bytes = readWholeFile(path);
    if (!bytes) {
        // ENOENT means the file is missing, which is no problem: the defaults stand. Any other
        // error number is reported.
        if (errno != ENOENT)
            result.problem = std::error_code(errno, std::generic_category()).message();
        return result;
    }
    // The bytes are decoded only when their header passed. A problem file leaves the defaults and
    // the reason.
    result.problem = unreadable(*bytes);
    if (result.problem.empty())
        result.settings = decode(*bytes);
    return result;
}

Failure SettingsFile::save(const Settings &settings, const std::string &path)
{
    // The temporary file is the path with ".new" appended. Mode 0600 lets only the owner read and
    // write it.
    return replaceFile(path, path + ".new", encode(settings), 0600);
}

} // namespace garrison
