/*
 * Keeps an OpenSSL MAC context that has already taken its key and restarts it for each message. As
 * digest changes that context, calls on one object must not overlap.
 */
#include "engine/io/hmac_sha256.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

void HmacSha256::Free::operator()(evp_mac_ctx_st* ctx) const {
    EVP_MAC_CTX_free(ctx);
}

HmacSha256::HmacSha256(const PackedByteArray& key) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!mac) return;
    std::unique_ptr<evp_mac_ctx_st, Free> ctx(EVP_MAC_CTX_new(mac));
    EVP_MAC_free(mac);  // the context holds its own reference
    if (!ctx) return;
    // A writable array, because the parameter constructor takes a non-const char pointer.
    char digest_name[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest_name, 0),
                           OSSL_PARAM_construct_end()};
    // A null key would mean "keep the earlier key" to EVP_MAC_init, so an empty key passes a real
    // address with length 0.
    static const uint8_t no_key = 0;
    if (EVP_MAC_init(ctx.get(), key.empty() ? &no_key : key.data(), key.size(), params) != 1) return;
    // Stored only after the key is accepted, which is what is_valid relies on.
    _ctx = std::move(ctx);
}

HmacSha256::~HmacSha256() = default;
// The object moved from loses its context, so its digests are empty.
HmacSha256::HmacSha256(HmacSha256&&) noexcept = default;
HmacSha256& HmacSha256::operator=(HmacSha256&&) noexcept = default;

PackedByteArray HmacSha256::digest(const uint8_t* data, size_t size) {
    if (!_ctx) return PackedByteArray();
    PackedByteArray out(SIZE);
    size_t length = 0;
    // Initialising without a key starts a new message under the key already taken.
    if (EVP_MAC_init(_ctx.get(), nullptr, 0, nullptr) != 1 || EVP_MAC_update(_ctx.get(), data, size) != 1 ||
        EVP_MAC_final(_ctx.get(), out.data(), &length, out.size()) != 1 || length != SIZE)
        return PackedByteArray();
    return out;
}
