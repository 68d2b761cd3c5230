// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace garrison {

// A shared library opened when it is first needed and kept until the process
// ends: for libraries that most runs never use, whose loading would cost
// every start.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char *soname);

    // Whether the library opened and every function asked for was found.
    bool ok() const { return m_handle && m_why.empty(); }
    // Why not: the library or the first function that was missing.
    const std::string &why() const { return m_why; }

    // into is left null when the function is missing.
    template <typename Function>
    void resolve(const char *name, Function &into)
    {
        into = reinterpret_cast<Function>(symbol(name));
    }

private:
    void *symbol(const char *name);

    std::string m_soname;
    void *m_handle = nullptr;
    std::string m_why;
};

// A set of a library's functions, resolved once for the whole process.
template <typename Functions>
struct LoadedFunctions {
    Functions functions{};
    bool ok = false;
    std::string why; // when not ok

    // The functions; nothing, with why, when the library or one of them was missing.
    const Functions *get(std::string &whyNot) const
    {
        if (!ok)
            whyNot = why;
        return ok ? &functions : nullptr;
    }
};

} // namespace garrison
