/*
 * Checks the digest, MAC, cipher, random and comparison functions of Crypto, the first two against
 * fixed published answers. Expected values are kept as hex text and pass through Encoding, so a
 * fault in its hex functions would show up here too. The cipher test builds its keystream straight
 * from OpenSSL's block cipher, so the expected bytes do not come from the function under test.
 */
#include "engine/io/crypto.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "engine/io/encoding.h"

namespace {

PackedByteArray hex(const char* text) {
    PackedByteArray out;
    // gtest's ASSERT macros need a void function, so a bad literal is reported here and the test
    // goes on with whatever was decoded.
    EXPECT_EQ(Encoding::hex_decode(text, out), OK);
    return out;
}

PackedByteArray bytes(std::string_view text) {
    return PackedByteArray(text.begin(), text.end());
}

}  // namespace

TEST(Crypto, Sha256MatchesPublishedVectors) {
    struct Row {
        std::string input;
        const char* digest;
    };
    const Row rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Row& r : rows) {
        // The last input is a million bytes long, so the trace is cut to 20.
        SCOPED_TRACE(r.input.substr(0, 20));
        EXPECT_EQ(Encoding::hex_encode(Crypto::sha256(r.input)), r.digest);
    }
}

TEST(Crypto, HmacSha256MatchesRfc4231) {
    struct Row {
        PackedByteArray key;
        PackedByteArray data;
        const char* mac;
    };
    // The keys are 20, 4, 20 and 131 bytes long. The last exceeds SHA-256's 64-byte block, so HMAC
    // has to hash it down first.
    const Row rows[] = {
        {PackedByteArray(20, 0x0b), bytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {bytes("Jefe"), bytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {PackedByteArray(20, 0xaa), PackedByteArray(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {PackedByteArray(131, 0xaa), bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mac);
        EXPECT_EQ(Encoding::hex_encode(Crypto::hmac_sha256(r.key, r.data)), r.mac);
    }
}

TEST(Crypto, Aes256CtrCountsBlocksFromOneAfterTheNonce) {
    PackedByteArray key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    PackedByteArray nonce = hex("f0f1f2f3f4f5f6f7f8f9fafb");
    // The keystream, made independently: the block cipher over nonce + big-endian block number 1, 2, 3.
    PackedByteArray stream;
    EVP_CIPHER_CTX* ecb = EVP_CIPHER_CTX_new();
    ASSERT_EQ(EVP_EncryptInit_ex(ecb, EVP_aes_256_ecb(), nullptr, key.data(), nullptr), 1);
    EVP_CIPHER_CTX_set_padding(ecb, 0);
    for (uint8_t block = 1; block <= 3; ++block) {
        PackedByteArray counter = nonce;
        // 12 nonce bytes and 4 counter bytes fill one 16-byte block; for block 2 it ends in 00 00
        // 00 02.
        counter.insert(counter.end(), {0, 0, 0, block});
        uint8_t out[16];
        int written = 0;
        ASSERT_EQ(EVP_EncryptUpdate(ecb, out, &written, counter.data(), 16), 1);
        stream.insert(stream.end(), out, out + 16);
    }
    EVP_CIPHER_CTX_free(ecb);

    PackedByteArray plain = bytes("forty bytes of relay payload, not aligned");
    PackedByteArray sealed = Crypto::aes256_ctr(plain, key, nonce);
    ASSERT_EQ(sealed.size(), plain.size());
    // The 41 bytes use two whole keystream blocks and 9 bytes of the third, so a partial last
    // block is covered.
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(sealed[i], plain[i] ^ stream[i]);
    EXPECT_EQ(Crypto::aes256_ctr(sealed, key, nonce), plain);  // the same call decrypts

    EXPECT_TRUE(Crypto::aes256_ctr(PackedByteArray(), key, nonce).empty());
    EXPECT_TRUE(
        Crypto::aes256_ctr(plain, PackedByteArray(16, 1), nonce).empty());  // a 128-bit key is refused
    EXPECT_TRUE(Crypto::aes256_ctr(plain, key, PackedByteArray(16, 0)).empty());
}

TEST(Crypto, RandomBytesAndConstantTimeCompare) {
    PackedByteArray a = Crypto::random_bytes(12);
    PackedByteArray b = Crypto::random_bytes(12);
    EXPECT_EQ(a.size(), 12u);
    // Two 12-byte draws match by chance once in 2^96, so a difference can be relied on here and in
    // the comparison below.
    EXPECT_NE(a, b);
    EXPECT_TRUE(Crypto::constant_time_equals(a, a));
    EXPECT_FALSE(Crypto::constant_time_equals(a, b));
    // A prefix of a: the bytes match, so the length alone must make the answer false.
    PackedByteArray shorter(a.begin(), a.begin() + 11);
    EXPECT_FALSE(Crypto::constant_time_equals(a, shorter));
    EXPECT_TRUE(Crypto::constant_time_equals(PackedByteArray(), PackedByteArray()));
}
