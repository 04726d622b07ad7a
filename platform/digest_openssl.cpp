// The digest layer over OpenSSL's libcrypto (Linux).
#include "platform/digest.h"

#include <openssl/evp.h>

namespace platform {

#include "platform/digest_common.inc"

namespace {

std::string digest_openssl_hex(const EVP_MD* kind, const uint8_t* bytes, size_t size)
{
    static const uint8_t kNoBytes = 0;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(size == 0 ? &kNoBytes : bytes, size, digest, &length, kind, nullptr) != 1)
        return "";
    return digest_hex_text(digest, length);
}

} // namespace

std::string sha1_hex(const uint8_t* bytes, size_t size)
{
    return digest_openssl_hex(EVP_sha1(), bytes, size);
}

std::string sha256_hex(const uint8_t* bytes, size_t size)
{
    return digest_openssl_hex(EVP_sha256(), bytes, size);
}

} // namespace platform
