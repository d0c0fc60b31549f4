#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/variant.h"

struct evp_mac_ctx_st;

// HMAC-SHA256 under one key made ready once, for code that tags many messages under the same key (every
// datagram of an online room): the key's inner and outer pads are computed once instead of per message.
// Gives the same tags as Crypto::hmac_sha256.
class HmacSha256 {
public:
    static constexpr size_t SIZE = 32;

    HmacSha256() = default;
    explicit HmacSha256(const PackedByteArray& key);
    ~HmacSha256();
    HmacSha256(HmacSha256&&) noexcept;
    HmacSha256& operator=(HmacSha256&&) noexcept;
    HmacSha256(const HmacSha256&) = delete;
    HmacSha256& operator=(const HmacSha256&) = delete;

    // False when the key could not be taken; every digest is empty then.
    bool is_valid() const { return _ctx != nullptr; }
    // The 32-byte tag of `data`, or empty on failure.
    PackedByteArray digest(const uint8_t* data, size_t size);
    PackedByteArray digest(const PackedByteArray& data) { return digest(data.data(), data.size()); }

private:
    struct Free {
        void operator()(evp_mac_ctx_st* ctx) const;
    };
    std::unique_ptr<evp_mac_ctx_st, Free> _ctx;
};
