#include "engine/io/encoding.h"

#include <gtest/gtest.h>

namespace {

PackedByteArray bytes(std::string_view text) {
    return PackedByteArray(text.begin(), text.end());
}

}  // namespace

TEST(Encoding, Base64MatchesRfc4648AndRoundTrips) {
    const std::pair<const char*, const char*> rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, text] : rows) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Encoding::base64_encode(bytes(plain)), text);
        PackedByteArray decoded;
        EXPECT_EQ(Encoding::base64_decode(text, decoded), OK);
        EXPECT_EQ(decoded, bytes(plain));
    }
    PackedByteArray all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    PackedByteArray back;
    ASSERT_EQ(Encoding::base64_decode(Encoding::base64_encode(all), back), OK);
    EXPECT_EQ(back, all);
}

TEST(Encoding, Base64RefusesEverythingButTheCanonicalForm) {
    const char* refused[] = {
        "Zg",         // missing padding
        "Zg=",        // short padding
        "Zm9v=",      // length not a multiple of 4
        "Z===",       // too much padding
        "Zg==Zm8=",   // padding before the end
        "Zm=v",       // padding inside a group
        "Zh==",       // unused bits set
        "Zm9=",       // unused bits set with one pad
        "Zm9v YmFy",  // white space
        "Zm9v\n",     // a line break
        "Zm-_",       // the URL-safe alphabet
        "Zm9\x80",    // a byte outside ASCII
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        PackedByteArray out{1, 2};
        EXPECT_EQ(Encoding::base64_decode(text, out), ERR_INVALID_DATA);
        EXPECT_TRUE(out.empty());
    }
}

TEST(Encoding, HexRoundTripsAndRefusesBadDigits) {
    PackedByteArray data{0x00, 0x7f, 0xab, 0xff};
    EXPECT_EQ(Encoding::hex_encode(data), "007fabff");
    PackedByteArray back;
    EXPECT_EQ(Encoding::hex_decode("007FabFF", back), OK);
    EXPECT_EQ(back, data);
    for (const char* bad : {"abc", "zz", "0x12", "12 3"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Encoding::hex_decode(bad, back), ERR_INVALID_DATA);
        EXPECT_TRUE(back.empty());
    }
}
