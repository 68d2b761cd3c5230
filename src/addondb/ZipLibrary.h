// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <zip.h>

#include <string>

namespace garrison {

// The libzip functions the zip reader calls. libzip, with the crypto and
// compression libraries it brings, is loaded when the first archive is
// opened, not at every start: a command that reads no zip starts without it.
struct ZipLibrary {
    decltype(&zip_fdopen) openFd;
    decltype(&zip_source_buffer_create) bufferSource;
    decltype(&zip_open_from_source) openSource;
    decltype(&zip_source_free) freeSource;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) entryCount;
    decltype(&zip_stat_init) statInit;
    decltype(&zip_stat_index) statIndex;
    decltype(&zip_file_get_external_attributes) externalAttributes;
    decltype(&zip_compression_method_supported) methodSupported;
    decltype(&zip_fopen_index) openMember;
    decltype(&zip_fread) readMember;
    decltype(&zip_fclose) closeMember;
    decltype(&zip_strerror) archiveErrorText;
    decltype(&zip_file_strerror) memberErrorText;
    decltype(&zip_file_get_error) memberError;
    decltype(&zip_error_init) errorInit;
    decltype(&zip_error_init_with_code) errorInitWithCode;
    decltype(&zip_error_fini) errorFini;
    decltype(&zip_error_code_zip) errorCode;
    decltype(&zip_error_strerror) errorText;
};

// The library, loaded once for the whole process; nothing, with why, when it
// cannot be loaded.
const ZipLibrary *zipLibrary(std::string &why);

} // namespace garrison
