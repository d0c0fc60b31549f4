/*
 * Wraps OpenSSL's SHA-256, HMAC, AES-256 in counter mode, random source and constant-time
 * comparison behind byte arrays. The functions that return an array report failure as an empty
 * one, so callers must test the size before use. No state is kept here between calls.
 */
#include "engine/io/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

PackedByteArray Crypto::sha256(const uint8_t* data, size_t size) {
    PackedByteArray out(SHA256_SIZE);
    unsigned int length = 0;
    if (EVP_Digest(data, size, out.data(), &length, EVP_sha256(), nullptr) != 1 || length != SHA256_SIZE)
        return PackedByteArray();
    return out;
}

PackedByteArray Crypto::sha256(std::string_view text) {
    return sha256(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

PackedByteArray Crypto::hmac_sha256(const PackedByteArray& key, const uint8_t* data, size_t size) {
    PackedByteArray out(SHA256_SIZE);
    unsigned int length = 0;
    // HMAC takes the key length as an int, and a longer one would not survive the cast below.
    if (key.size() > INT_MAX) return PackedByteArray();
    static const uint8_t no_key = 0;
    // An empty vector may have a null data(), so a real address is passed with length zero.
    const uint8_t* key_bytes = key.empty() ? &no_key : key.data();
    if (!HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()), data, size, out.data(), &length) ||
        length != SHA256_SIZE)
        return PackedByteArray();
    return out;
}

PackedByteArray Crypto::hmac_sha256(const PackedByteArray& key, std::string_view text) {
    return hmac_sha256(key, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The same call encrypts and decrypts, since counter mode XORs the data with a key stream. That
// stream depends only on key and nonce, so one nonce must not serve two different payloads under
// the same key.
PackedByteArray Crypto::aes256_ctr(const uint8_t* data, size_t size, const PackedByteArray& key,
                                   const uint8_t* nonce, size_t nonce_size) {
    PackedByteArray out;
    if (size == 0 || key.size() != AES256_KEY_SIZE || nonce_size != CTR_NONCE_SIZE) return out;
    uint8_t counter[16] = {};
    for (size_t i = 0; i < CTR_NONCE_SIZE; ++i) counter[i] = nonce[i];
    counter[15] = 1;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ctr(), nullptr, key.data(), counter) != 1)
        return out;
    out.resize(size);
    size_t done = 0;
    // The context carries the counter across slices, so the output equals one long pass. Counter
    // mode adds no padding, so no final call is needed.
    while (done < size) {
        // OpenSSL takes int lengths: work through a long payload in slices.
        int chunk = static_cast<int>(std::min<size_t>(size - done, 1 << 30));
        int written = 0;
        if (EVP_EncryptUpdate(ctx.get(), out.data() + done, &written, data + done, chunk) != 1 ||
            written != chunk)
            return PackedByteArray();
        done += static_cast<size_t>(written);
    }
    return out;
}

// On failure earlier slices may already be written, so the buffer must not be used unless the
// result is OK.
Error Crypto::random_bytes(uint8_t* out, size_t size) {
    while (size > 0) {
        int chunk = static_cast<int>(std::min<size_t>(size, 1 << 20));
        if (RAND_bytes(out, chunk) != 1) return FAILED;
        out += chunk;
        size -= static_cast<size_t>(chunk);
    }
    return OK;
}

PackedByteArray Crypto::random_bytes(size_t size) {
    PackedByteArray out(size);
    if (random_bytes(out.data(), size) != OK) return PackedByteArray();
    return out;
}

bool Crypto::constant_time_equals(const uint8_t* a, size_t a_size, const uint8_t* b, size_t b_size) {
    if (a_size != b_size) return false;
    // Two empty inputs are equal without either pointer being read.
    if (a_size == 0) return true;
    return CRYPTO_memcmp(a, b, a_size) == 0;
}
