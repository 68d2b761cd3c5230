// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UpgradeSignature.h"

#include "platform/LoadedLibrary.h"

#include <openssl/evp.h>

namespace garrison {

const UpgradeKey kUpgradePublicKey = {0x01, 0x27, 0x78, 0xfe, 0x26, 0xca, 0x75, 0x03, 0x56, 0x99, 0x64,
                                      0x98, 0x21, 0xd5, 0x8c, 0x16, 0xc8, 0x88, 0xe4, 0xa5, 0xe9, 0x15,
                                      0x50, 0x98, 0x13, 0x46, 0x73, 0x97, 0x02, 0x72, 0x34, 0x39};

namespace {

// The libcrypto functions a signature check calls. libcrypto is loaded at the
// first check, not at every start: it is the largest library Garrison uses,
// and only an upgrade needs it.
struct Crypto {
    decltype(&EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&EVP_PKEY_free) freeKey = nullptr;
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&EVP_DigestVerify) verify = nullptr;
};

LoadedFunctions<Crypto> loadCrypto()
{
    // The soname of the library the headers describe, as the build found it.
    LoadedLibrary library(GARRISON_LIBCRYPTO_SONAME);
    LoadedFunctions<Crypto> loaded;
    Crypto &f = loaded.functions;
    library.resolve("EVP_PKEY_new_raw_public_key", f.newRawPublicKey);
    library.resolve("EVP_PKEY_free", f.freeKey);
    library.resolve("EVP_MD_CTX_new", f.newContext);
    library.resolve("EVP_MD_CTX_free", f.freeContext);
    library.resolve("EVP_DigestVerifyInit", f.verifyInit);
    library.resolve("EVP_DigestVerify", f.verify);
    loaded.ok = library.ok();
    loaded.why = library.why();
    return loaded;
}

} // namespace

bool verifyUpgradeSignature(std::span<const std::uint8_t> archive, std::span<const std::uint8_t> signature,
                            const UpgradeKey &key)
{
    constexpr std::size_t kSignatureSize = 64;
    static const LoadedFunctions<Crypto> loaded = loadCrypto();
    // Without the library nothing can be verified, so nothing is.
    std::string why;
    const Crypto *crypto = loaded.get(why);
    if (signature.size() != kSignatureSize || !crypto)
        return false;
    EVP_PKEY *publicKey = crypto->newRawPublicKey(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if (!publicKey)
        return false;
    EVP_MD_CTX *context = crypto->newContext();
    const bool verified =
        context && crypto->verifyInit(context, nullptr, nullptr, nullptr, publicKey) == 1 &&
        crypto->verify(context, signature.data(), signature.size(), archive.data(), archive.size()) == 1;
    crypto->freeContext(context);
    crypto->freeKey(publicKey);
    return verified;
}

} // namespace garrison
