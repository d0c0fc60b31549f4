#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// Hashes, message authentication, the relay's payload cipher and secure random bytes, through OpenSSL.
class Crypto {
public:
    static constexpr size_t SHA256_SIZE = 32;
    static constexpr size_t AES256_KEY_SIZE = 32;
    static constexpr size_t CTR_NONCE_SIZE = 12;

    static PackedByteArray sha256(const uint8_t* data, size_t size);
    static PackedByteArray sha256(const PackedByteArray& data) { return sha256(data.data(), data.size()); }
    static PackedByteArray sha256(std::string_view text);

    static PackedByteArray hmac_sha256(const PackedByteArray& key, const uint8_t* data, size_t size);
    static PackedByteArray hmac_sha256(const PackedByteArray& key, const PackedByteArray& data) {
        return hmac_sha256(key, data.data(), data.size());
    }
    static PackedByteArray hmac_sha256(const PackedByteArray& key, std::string_view text);

    // AES-256 in counter mode: the counter block is the 12-byte nonce followed by a 32-bit big-endian block
    // number starting at 1. The same call encrypts and decrypts. A key that is not 32 bytes or a nonce that
    // is not 12 bytes gives an empty result.
    static PackedByteArray aes256_ctr(const uint8_t* data, size_t size, const PackedByteArray& key,
                                      const uint8_t* nonce, size_t nonce_size);
    static PackedByteArray aes256_ctr(const PackedByteArray& data, const PackedByteArray& key,
                                      const PackedByteArray& nonce) {
        return aes256_ctr(data.data(), data.size(), key, nonce.data(), nonce.size());
    }

    // Fills `out` from the system's cryptographically secure source.
    [[nodiscard]] static Error random_bytes(uint8_t* out, size_t size);
    static PackedByteArray random_bytes(size_t size);  // empty when the source fails

    // Equal lengths and contents, in a time that does not depend on where they differ.
    static bool constant_time_equals(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size);
    static bool constant_time_equals(const PackedByteArray& a, const PackedByteArray& b) {
        return constant_time_equals(a.data(), a.size(), b.data(), b.size());
    }
};
