/*
 * Checks that HmacSha256, which keeps its key between messages, agrees with a published vector and
 * with the one-shot function on random input. It also covers reuse, moving and an object without a
 * key.
 */
#include "engine/io/hmac_sha256.h"

#include <gtest/gtest.h>

#include "engine/io/crypto.h"
#include "engine/io/encoding.h"

TEST(HmacSha256, GivesTheSameTagsAsTheOneShotFunctionUnderAKeptKey) {
    PackedByteArray jefe = {'J', 'e', 'f', 'e'};
    String what = "what do ya want for nothing?";
    HmacSha256 kept(jefe);
    ASSERT_TRUE(kept.is_valid());
    // RFC 4231, test case 2.
    EXPECT_EQ(Encoding::hex_encode(kept.digest(reinterpret_cast<const uint8_t*>(what.data()), what.size())),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

    struct Row {
        size_t key;
        size_t data;
    };
    // The lengths include an empty key, an empty message, a key of exactly one 64-byte SHA-256
    // block and a longer one that HMAC hashes first.
    for (const Row& r : {Row{32, 0}, Row{32, 1449}, Row{0, 10}, Row{64, 64}, Row{100, 300}}) {
        SCOPED_TRACE(testing::Message() << r.key << " " << r.data);
        PackedByteArray key = Crypto::random_bytes(r.key);
        PackedByteArray data = Crypto::random_bytes(r.data);
        HmacSha256 mac(key);
        PackedByteArray expected = Crypto::hmac_sha256(key, data);
        // Each message starts afresh: the second tag does not carry the first message on.
        EXPECT_EQ(mac.digest(data), expected);
        EXPECT_EQ(mac.digest(data), expected);
        // The key state must travel with the move; mac is not used again.
        HmacSha256 moved = std::move(mac);
        EXPECT_EQ(moved.digest(data), expected);
    }
    HmacSha256 none;  // made without a key
    EXPECT_FALSE(none.is_valid());
    EXPECT_TRUE(none.digest(jefe).empty());
}
