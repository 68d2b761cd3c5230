// SPDX-License-Identifier: GPL-3.0-or-later
#include "addondb/ZipLibrary.h"

#include "platform/LoadedLibrary.h"

namespace garrison {

namespace {

// The soname of the library the headers describe, as the build found it.
constexpr const char *kLibrary = GARRISON_LIBZIP_SONAME;

// Resolves every function the reader calls through one library handle, filling the table field by
// field. The outcome of the loading as a whole, and its reason, are read only after the last name
// is resolved.
LoadedFunctions<ZipLibrary> load()
{
    LoadedFunctions<ZipLibrary> loaded;
    LoadedLibrary library(kLibrary);
    ZipLibrary &f = loaded.functions;
    library.resolve("zip_fdopen", f.openFd);
    library.resolve("zip_source_buffer_create", f.bufferSource);
    library.resolve("zip_open_from_source", f.openSource);
    library.resolve("zip_source_free", f.freeSource);
    library.resolve("zip_discard", f.discard);
    library.resolve("zip_get_num_entries", f.entryCount);
    library.resolve("zip_stat_init", f.statInit);
    library.resolve("zip_stat_index", f.statIndex);
    library.resolve("zip_file_get_external_attributes", f.externalAttributes);
    library.resolve("zip_compression_method_supported", f.methodSupported);
    library.resolve("zip_fopen_index", f.openMember);
    library.resolve("zip_fread", f.readMember);
    library.resolve("zip_fclose", f.closeMember);
    library.resolve("zip_strerror", f.archiveErrorText);
    library.resolve("zip_file_strerror", f.memberErrorText);
    library.resolve("zip_file_get_error", f.memberError);
    library.resolve("zip_error_init", f.errorInit);
    library.resolve("zip_error_init_with_code", f.errorInitWithCode);
    library.resolve("zip_error_fini", f.errorFini);
    library.resolve("zip_error_code_zip", f.errorCode);
    library.resolve("zip_error_strerror", f.errorText);
    loaded.ok = library.ok();
    loaded.why = library.why();
    return loaded;
}

} // namespace

// Callers must check for null; why is filled from the stored reason.
const ZipLibrary *zipLibrary(std::string &why)
{
    // A function-local static is built once, on the first call, and C++ makes that first build
    // thread-safe. Later calls from any thread reuse its outcome, whether the load worked or not,
    // so a failed load is not retried.
    static const LoadedFunctions<ZipLibrary> loaded = load();
    return loaded.get(why);
}

} // namespace garrison
