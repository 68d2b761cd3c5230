// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SigningKey.h"

#include <openssl/evp.h>

namespace garrison::test {

// Every object makes a new Ed25519 key with OpenSSL's one-call key generator.
SigningKey::SigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"))
{
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(m_key);
}

std::array<std::uint8_t, 32> SigningKey::publicKey() const
{
    std::array<std::uint8_t, 32> key{};
    std::size_t size = key.size();
    // An Ed25519 public key is exactly 32 raw bytes, so it fills the array.
    EVP_PKEY_get_raw_public_key(m_key, key.data(), &size);
    return key;
}

std::string SigningKey::sign(const std::string &bytes) const
{
    std::string signature(64, '\0');
    std::size_t size = signature.size();
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 signs the whole message in one pass, so no digest is given and one EVP_DigestSign
    // call does all the work.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &size,
                   reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(context);
    // Trimmed to the length OpenSSL reports, which is 64 for Ed25519.
    signature.resize(size);
    return signature;
}

} // namespace garrison::test
