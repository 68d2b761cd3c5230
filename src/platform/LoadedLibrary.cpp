// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

namespace garrison {

LoadedLibrary::LoadedLibrary(const char *soname) : m_soname(soname)
{
    // Never closed: what it handed out may be in use until the process ends.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *error = dlerror();
        m_why = m_soname + " cannot be loaded: " + (error ? error : "unknown error");
    }
}

void *LoadedLibrary::symbol(const char *name)
{
    if (!ok())
        return nullptr;
    void *found = dlsym(m_handle, name);
    if (!found)
        m_why = m_soname + " lacks " + name;
    return found;
}

} // namespace garrison
