// The digest layer over OpenSSL's libcrypto (Linux).
#include "platform/digest.h"

#include <openssl/evp.h>

namespace platform {

#include "platform/digest_common.inc"

namespace {

std::string digest_openssl_hex(const EVP_MD* kind, const uint8_t* bytes, size_t size)
{
    // Gives the library a valid address when the input is empty, so callers may pass null with
    // size 0.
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

Sha256Stream::Sha256Stream()
    : state_(EVP_MD_CTX_new())
    , failed_(false)
{
    // The null test comes first, so a context that could not be allocated is never initialised and
    // the stream starts out failed.
    failed_ = state_ == nullptr || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(state_), EVP_sha256(), nullptr) != 1;
}

Sha256Stream::~Sha256Stream()
{
    // EVP_MD_CTX_free accepts null, so a failed allocation needs no test here.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(state_));
}

bool Sha256Stream::update(const uint8_t* bytes, size_t size)
{
    // A failure sticks: later pieces are not hashed and every later call answers false. An empty
    // piece leaves the state as it is.
    if (!failed_ && size > 0)
        failed_ = EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(state_), bytes, size) != 1;
    return !failed_;
}

std::string Sha256Stream::finish_hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A second call finds failed_ set and returns "" without touching the finalised context.
    if (failed_ || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(state_), digest, &length) != 1) {
        failed_ = true;
        return "";
    }
    failed_ = true; // finished: no more bytes
    return digest_hex_text(digest, length);
}

} // namespace platform
