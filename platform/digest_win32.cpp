// The digest layer over the system's own cryptography (BCrypt, Windows).
#include "platform/digest.h"

// windows.h first: bcrypt.h uses its types (the order is kept by hand, sorting would swap them).
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

namespace platform {

#include "platform/digest_common.inc"

namespace {

// BCryptHashData takes at most a ULONG of bytes per call.
constexpr size_t kDigestChunk = 1u << 30;

// An NTSTATUS is negative for warnings and errors; success and informational codes are zero or
// above.
bool digest_ok(NTSTATUS status)
{
    return status >= 0;
}

// Opens a provider, creates a hash on it, feeds the bytes and finishes. The text stays empty
// unless every step succeeds, so any failure ends in "".
std::string digest_bcrypt_hex(LPCWSTR algorithm, const uint8_t* bytes, size_t size)
{
    BCRYPT_ALG_HANDLE provider = nullptr;
    if (!digest_ok(BCryptOpenAlgorithmProvider(&provider, algorithm, nullptr, 0)))
        return "";
    std::string text;
    DWORD length = 0;
    ULONG got = 0;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[64];
    // The digest length is asked of the provider, 20 bytes for SHA-1 and 32 for SHA-256, and
    // checked against the buffer before a hash is created. If any link of this chain fails, no
    // hash exists and only the provider is left to close.
    if (digest_ok(
            BCryptGetProperty(provider, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof length, &got, 0))
        && length <= sizeof digest && digest_ok(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0))) {
        bool ok = true;
        while (ok && size > 0) {
            // An input of 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB, each of which fits the
            // ULONG cast. With size 0 the loop is passed over and the digest is that of empty
            // input.
            const size_t piece = size < kDigestChunk ? size : kDigestChunk;
            ok = digest_ok(BCryptHashData(hash, const_cast<PUCHAR>(bytes), static_cast<ULONG>(piece), 0));
            bytes += piece;
            size -= piece;
        }
        if (ok && digest_ok(BCryptFinishHash(hash, digest, length, 0)))
            text = digest_hex_text(digest, length);
        // The hash was created on the provider, so it is destroyed before the provider is closed.
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(provider, 0);
    return text;
}

} // namespace

std::string sha1_hex(const uint8_t* bytes, size_t size)
{
    return digest_bcrypt_hex(BCRYPT_SHA1_ALGORITHM, bytes, size);
}

std::string sha256_hex(const uint8_t* bytes, size_t size)
{
    return digest_bcrypt_hex(BCRYPT_SHA256_ALGORITHM, bytes, size);
}

namespace {

// Holds both handles behind the single state_ pointer. They start as null so that the destructor
// can tell which of them were really opened.
struct DigestStreamState {
    BCRYPT_ALG_HANDLE provider = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
};

} // namespace

Sha256Stream::Sha256Stream()
    : state_(new DigestStreamState)
    , failed_(false)
{
    auto* state = static_cast<DigestStreamState*>(state_);
    // The || stops at the first failure, so no hash is created on a provider that did not open.
    failed_ = !digest_ok(BCryptOpenAlgorithmProvider(&state->provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0))
        || !digest_ok(BCryptCreateHash(state->provider, &state->hash, nullptr, 0, nullptr, 0, 0));
}

Sha256Stream::~Sha256Stream()
{
    auto* state = static_cast<DigestStreamState*>(state_);
    // After a failed constructor either handle may still be null, hence the two tests. The hash
    // goes before its provider.
    if (state->hash != nullptr)
        BCryptDestroyHash(state->hash);
    if (state->provider != nullptr)
        BCryptCloseAlgorithmProvider(state->provider, 0);
    delete state;
}

bool Sha256Stream::update(const uint8_t* bytes, size_t size)
{
    auto* state = static_cast<DigestStreamState*>(state_);
    // A failure ends the loop and remains set, so later calls hash nothing and answer false.
    while (!failed_ && size > 0) {
        const size_t piece = size < kDigestChunk ? size : kDigestChunk;
        failed_ = !digest_ok(BCryptHashData(state->hash, const_cast<PUCHAR>(bytes), static_cast<ULONG>(piece), 0));
        bytes += piece;
        size -= piece;
    }
    return !failed_;
}

std::string Sha256Stream::finish_hex()
{
    auto* state = static_cast<DigestStreamState*>(state_);
    unsigned char digest[32];
    // BCryptFinishHash wants the exact digest length, which is why the buffer is 32 bytes, the
    // size of a SHA-256. A second call stops at failed_ and returns "".
    if (failed_ || !digest_ok(BCryptFinishHash(state->hash, digest, sizeof digest, 0))) {
        failed_ = true;
        return "";
    }
    failed_ = true; // finished: no more bytes
    return digest_hex_text(digest, sizeof digest);
}

} // namespace platform
