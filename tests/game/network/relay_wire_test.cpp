/*
 * Checks the relay datagram codec byte by byte: its cipher, its id and integer helpers, what it
 * seals and what it agrees to open. The fixture gives the codec and a fake relay the same ticket,
 * so one side can seal what the other opens. What the codec packs is compared with fixed offsets
 * and tags computed separately, while datagrams made with the relay's keys, some then altered, go
 * through unpack(). The codec numbers what it sends and remembers which numbers it has received,
 * so the order of calls within a test matters.
 */
#include "game/network/relay_wire.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/io/crypto.h"
#include "engine/io/encoding.h"
#include "tests/game/network/fake_relay.h"

namespace {

const String SESSION = "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e10";
const String MEMBER = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const String HOST = "11111111-2222-4333-8444-555555555555";

PackedByteArray hex(const char* text) {
    PackedByteArray out;
    EXPECT_EQ(Encoding::hex_decode(text, out), OK);
    return out;
}

// A nonce source that answers 12 known bytes, then counts up, so a test can read them back.
struct CountingNonce {
    // The count runs on between calls: the first 12-byte nonce is A0 to AB, the second AC to B7.
    uint8_t next = 0xA0;
    [[nodiscard]] Error operator()(uint8_t* out, size_t size) {
        for (size_t i = 0; i < size; ++i) out[i] = next++;
        return OK;
    }
};

// The codec under test and the relay's own record of the same ticket, side by side. Tests take
// keys from that record to check or forge tags without going through the codec.
class RelayWireTest : public testing::Test {
protected:
    void SetUp() override {
        bundle = relay.issue(SESSION, MEMBER, HOST);
        ASSERT_EQ(wire.setup(bundle), OK);
        ticket = relay.ticket(bundle.get(Variant("ticket")).to_string());
        ASSERT_NE(ticket, nullptr);
    }

    // A datagram from the relay under this codec's ticket.
    PackedByteArray from_relay(int kind, const PackedByteArray& payload,
                               std::optional<uint64_t> number = {}) {
        return FakeRelay::seal_with(*ticket, kind, payload, number);
    }
    // Recomputes the tag after a test changed the bytes before it, so only the change itself is judged.
    void retag(PackedByteArray& d) {
        // The tag is the first 16 of the HMAC's 32 bytes, taken over everything before it.
        // Datagrams from the relay use keys[3], while those the codec packs are checked with
        // keys[1], so the two directions do not share a tag key.
        PackedByteArray tag = Crypto::hmac_sha256(ticket->keys[3], d.data(), d.size() - 16);
        std::memcpy(d.data() + d.size() - 16, tag.data(), 16);
    }

    FakeRelay relay;
    Dictionary bundle;
    FakeRelay::Ticket* ticket = nullptr;
    RelayWire wire;
};

}  // namespace

TEST(RelayWireCipher, MatchesTheCounterModeVectorWithTheNonceAndIvAsTwelveBytes) {
    // AES-256 in counter mode, the 32-octet vector of RFC 3686: its nonce and IV make the 12 bytes here,
    // and its block counter starts at 1 as ours does.
    PackedByteArray key = hex("F6D66D6BD52D59BB0796365879EFF886C66DD51A5B6A99744B50590C87A23884");
    PackedByteArray nonce = hex("00FAAC24C1585EF15A43D875");
    PackedByteArray plain;
    for (int i = 0; i < 32; ++i) plain.push_back(static_cast<uint8_t>(i));
    PackedByteArray sealed = RelayWire::crypt(plain.data(), plain.size(), nonce.data(), key);
    EXPECT_EQ(Encoding::hex_encode(sealed),
              "f05e231b3894612c49ee000b804eb2a9b8306b508f839d6a5530831d9344af1c");
    // Counter mode adds the same keystream both ways, so a second pass with the same key and nonce
    // gives the plain bytes back.
    EXPECT_EQ(RelayWire::crypt(sealed.data(), sealed.size(), nonce.data(), key), plain);
    EXPECT_TRUE(RelayWire::crypt(plain.data(), 0, nonce.data(), key).empty());
    // A key the cipher cannot start with gives nothing rather than the payload unchanged.
    PackedByteArray short_key(key.begin(), key.end() - 1);
    EXPECT_TRUE(RelayWire::crypt(plain.data(), plain.size(), nonce.data(), short_key).empty());
}

TEST(RelayWireIds, ConvertHyphenatedUuidsAndRefuseEveryOtherText) {
    // Capital digits are read too, but text is written in small ones, so an id may come back in
    // another case than it was given.
    EXPECT_EQ(RelayWire::uuid_text(RelayWire::uuid_bytes("5F0C2A1E-9B7D-4C3E-8A61-0D2F4B6C8E10")), SESSION);
    EXPECT_EQ(RelayWire::uuid_text(RelayWire::uuid_bytes(SESSION)), SESSION);
    EXPECT_EQ(RelayWire::uuid_bytes(SESSION).size(), 16u);
    // In order: empty, no hyphens, a digit short, a digit too many, a hyphen one place too late, a
    // letter that is not a hex digit, and a plus sign that a lenient number parser would let
    // through.
    for (const char* bad : {"", "5f0c2a1e9b7d4c3e8a610d2f4b6c8e10", "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e1",
                            "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e100", "5f0c2a1e-9b7d-4c3e-8a610-d2f4b6c8e10",
                            "5f0c2a1g-9b7d-4c3e-8a61-0d2f4b6c8e10", "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e+0"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(RelayWire::uuid_bytes(bad).empty());
    }
    EXPECT_EQ(RelayWire::uuid_text(PackedByteArray(15, 1)), "");
}

TEST(RelayWireIds, WritesAndReadsBigEndianIntegers) {
    PackedByteArray b;
    // Writing at offset 2 of an empty array grows it to 10 bytes and leaves zeros in front.
    RelayWire::write_be(b, 2, 0x0102030405060708ull, 8);
    EXPECT_EQ(b, (PackedByteArray{0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(RelayWire::read_be(b, 2, 8), 0x0102030405060708ull);
    EXPECT_EQ(RelayWire::read_be(b, 8, 2), 0x0708u);
    // Two bytes from offset 9 would need an eleventh. The result is then 0, not the part that is
    // there, so a caller cannot tell it from a stored zero and has to check sizes itself.
    EXPECT_EQ(RelayWire::read_be(b, 9, 2), 0u);  // past the end
}

TEST_F(RelayWireTest, SealsEveryLayoutByteForByte) {
    CountingNonce nonces;
    wire.random_source = [&](uint8_t* out, size_t size) { return nonces(out, size); };
    const PackedByteArray sid = RelayWire::uuid_bytes(SESSION);

    PackedByteArray first = wire.pack(RelayWire::KIND_KEEPALIVE);
    // 57 = 4 magic + 1 kind + 16 session id + 8 number + 12 nonce + 16 tag, which makes it the
    // smallest datagram there is.
    ASSERT_EQ(first.size(), 57u);
    EXPECT_EQ(String(first.begin(), first.begin() + 4), "QVR2");
    EXPECT_EQ(first[4], 2);
    EXPECT_EQ(PackedByteArray(first.begin() + 5, first.begin() + 21), sid);
    EXPECT_EQ(RelayWire::read_be(first, 21, 8), 0u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(first[29 + i], 0xA0 + i);
    PackedByteArray tag = Crypto::hmac_sha256(ticket->keys[1], first.data(), 41);
    EXPECT_EQ(PackedByteArray(first.begin() + 41, first.end()),
              PackedByteArray(tag.begin(), tag.begin() + 16));

    const String text = "abcdefghij0123456789";  // L = 20
    PackedByteArray reg = wire.pack(RelayWire::KIND_REGISTRATION, PackedByteArray(), text);
    // A registration adds a two-byte length and the text between nonce and tag: 57 + 2 + 20 = 79.
    // The tag covers both, as the check over the first 63 bytes shows below.
    ASSERT_EQ(reg.size(), 79u);
    EXPECT_EQ(reg[4], 0);
    EXPECT_EQ(RelayWire::read_be(reg, 21, 8), 1u);  // every datagram consumes a number
    EXPECT_EQ(RelayWire::read_be(reg, 41, 2), 20u);
    EXPECT_EQ(String(reg.begin() + 43, reg.begin() + 63), text);  // in the clear, for the relay to check

    // Data: a relay-side decoder of its own opens it.
    PackedByteArray payload = RelayWire::uuid_bytes(HOST);
    for (int i = 0; i < 100; ++i) payload.push_back(static_cast<uint8_t>(i * 7));
    PackedByteArray data = wire.pack(RelayWire::KIND_DATA, payload);
    // The 16 id bytes take offsets 41 to 56 and the other 100 start at 57, giving 57 + 16 + 100 =
    // 173.
    ASSERT_EQ(data.size(), 73u + 100u);
    EXPECT_EQ(RelayWire::read_be(data, 21, 8), 2u);
    std::optional<FakeRelay::Heard> heard = relay.open(data, MEMBER);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->kind, 1);
    EXPECT_EQ(heard->payload, payload);
    EXPECT_NE(PackedByteArray(data.begin() + 57, data.begin() + 157),
              PackedByteArray(payload.begin() + 16, payload.end()));  // encrypted on the wire
    EXPECT_TRUE(relay.open(first, MEMBER));
    PackedByteArray reg_tag = Crypto::hmac_sha256(ticket->keys[1], reg.data(), 63);
    EXPECT_EQ(PackedByteArray(reg.begin() + 63, reg.end()),
              PackedByteArray(reg_tag.begin(), reg_tag.begin() + 16));
}

TEST_F(RelayWireTest, RefusesToSealWhatWouldBeUnsound) {
    // Without a fresh nonce the keystream would repeat: nothing is sealed at all.
    wire.random_source = [](uint8_t*, size_t) { return FAILED; };
    EXPECT_TRUE(wire.pack(RelayWire::KIND_DATA, PackedByteArray(40, 1)).empty());
    // A keepalive has no payload to encrypt, yet it is refused as well: without a nonce no kind is
    // sealed.
    EXPECT_TRUE(wire.pack(RelayWire::KIND_KEEPALIVE).empty());
    // An empty source puts the codec back on its own random numbers, as the successful pack below
    // needs.
    wire.random_source = nullptr;
    EXPECT_TRUE(wire.pack(RelayWire::KIND_REGISTRATION, {}, "caf\xc3\xa9").empty());
    // The length field has two bytes, so 65535 is the longest text it can state. One more is
    // refused rather than cut short or wrapped to 0. The 59 below are the 57 fixed bytes plus that
    // field.
    EXPECT_TRUE(wire.pack(RelayWire::KIND_REGISTRATION, {}, String(65536, 'a')).empty());
    EXPECT_EQ(wire.pack(RelayWire::KIND_REGISTRATION, {}, String(65535, 'a')).size(), 59u + 65535u);
    // Acknowledgements come from the relay, so this side does not pack them.
    EXPECT_TRUE(wire.pack(RelayWire::KIND_ACKNOWLEDGEMENT).empty());
    RelayWire fresh;  // never set up: it has no keys
    EXPECT_TRUE(fresh.pack(RelayWire::KIND_KEEPALIVE).empty());
}

TEST_F(RelayWireTest, SetupRefusesTicketsThatCannotBeRead) {
    struct Row {
        const char* what;
        const char* field;
        Variant value;
    };
    // The key is read strictly. "AB" stands for the bits 000000 000001, of which the first eight
    // make one byte; the four left over are 0001 and should be zero, so the text is refused
    // instead of being rounded off.
    const Row rows[] = {
        {"id without hyphens", "sessionId", Variant(String("5f0c2a1e9b7d4c3e8a610d2f4b6c8e10"))},
        {"short id", "sessionId", Variant(String("5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c"))},
        {"id not a text", "sessionId", Variant(int64_t(5))},
        {"empty key", "sessionKey", Variant(String())},
        {"key outside the alphabet", "sessionKey", Variant(String("abc$def"))},
        {"key with a stray bit", "sessionKey", Variant(String("AB"))},
        {"key not a text", "sessionKey", Variant(true)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Dictionary t = bundle;
        t[Variant(r.field)] = r.value;
        // A new codec for each row, so the empty pack() shows that a refused setup leaves no keys
        // behind, not even when just the id was wrong.
        RelayWire w;
        EXPECT_EQ(w.setup(t), ERR_INVALID_DATA);
        EXPECT_TRUE(w.pack(RelayWire::KIND_KEEPALIVE).empty());
    }
    // The key reads the same with its padding as without.
    Dictionary padded = relay.issue(SESSION, MEMBER, HOST, true);
    // Makes sure that the key really ends in padding, for otherwise the rest would prove nothing.
    ASSERT_EQ(padded.get(Variant("sessionKey")).to_string().back(), '=');
    RelayWire w;
    ASSERT_EQ(w.setup(padded), OK);
    EXPECT_TRUE(relay.open(w.pack(RelayWire::KIND_KEEPALIVE), MEMBER));
}

TEST_F(RelayWireTest, OpensOnlyWhatPassesEveryCheckAndChangesNothingOtherwise) {
    std::optional<RelayWire::Opened> ack = wire.unpack(from_relay(3, {}, 0));
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->kind, 3);
    EXPECT_TRUE(ack->payload.empty());
    // Together with the 57 fixed bytes this makes 1472, the largest size accepted. One byte more
    // is among the refused rows.
    PackedByteArray full(1472 - 57, 0x5A);
    std::optional<RelayWire::Opened> big = wire.unpack(from_relay(1, full, 1));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->payload, full);
    ASSERT_EQ(wire.highest(), 1);

    FakeRelay elsewhere;
    // Same session, member and host as the codec's ticket, so the header fits and the keys alone
    // differ.
    Dictionary other_ticket = elsewhere.issue(SESSION, MEMBER, HOST);
    FakeRelay::Ticket* other = elsewhere.ticket(other_ticket.get(Variant("ticket")).to_string());
    struct Row {
        const char* what;
        PackedByteArray datagram;
    };
    std::vector<Row> rows;
    // The altered rows take numbers from 10 to 16, above the highest received and not used before,
    // so none of them can be refused merely as a replay.
    PackedByteArray short_one = from_relay(3, {}, 10);
    short_one.pop_back();
    rows.push_back({"56 bytes", short_one});
    rows.push_back({"1473 bytes", from_relay(1, PackedByteArray(1473 - 57, 1), 11)});
    PackedByteArray magic = from_relay(3, {}, 12);
    magic[3] = '1';
    retag(magic);
    rows.push_back({"wrong magic", magic});
    PackedByteArray session = from_relay(3, {}, 13);
    session[20] ^= 1;
    retag(session);
    rows.push_back({"another session id", session});
    // Kinds 0 and 2 travel from the member to the relay. The codec refuses them in the other
    // direction even when the tag is right.
    rows.push_back({"kind 0 with a valid tag", from_relay(0, {}, 14)});
    rows.push_back({"kind 2 with a valid tag", from_relay(2, {}, 15)});
    // 2^63 is the smallest number with the top bit set and 2^64 - 1 the largest of all; both are
    // refused although their tags are valid.
    rows.push_back({"sequence 2^63", from_relay(1, PackedByteArray(20, 1), uint64_t{1} << 63)});
    rows.push_back({"sequence 2^64 - 1", from_relay(1, PackedByteArray(20, 1), ~uint64_t{0})});
    rows.push_back({"another ticket's keys", FakeRelay::seal_with(*other, 3, {}, 16)});
    rows.push_back({"a replay", from_relay(1, full, 1)});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(wire.unpack(r.datagram));
        // A refused datagram must not move the highest number. Had the one with 2^63 done so, all
        // ordinary numbers after it would be too old to accept.
        EXPECT_EQ(wire.highest(), 1);
    }

    // Every single flipped bit, in the header, the payload or the tag, is refused and moves nothing; the
    // untouched datagram is then accepted once.
    PackedByteArray good = from_relay(1, PackedByteArray(24, 0x33), 500);
    // The datagram has 57 + 24 = 81 bytes, so 648 variants are tried. Those with a changed number
    // must not use up any number either, or the untouched 500 could be refused afterwards.
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        PackedByteArray flipped = good;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        ASSERT_FALSE(wire.unpack(flipped)) << "bit " << bit;
    }
    EXPECT_EQ(wire.highest(), 1);
    EXPECT_TRUE(wire.unpack(good));
    EXPECT_EQ(wire.highest(), 500);
}

TEST_F(RelayWireTest, KeepsAWindowOfTheLast256Numbers) {
    ASSERT_TRUE(wire.unpack(from_relay(1, PackedByteArray(17, 1), 1000)));
    // With 1000 as the highest, the window holds 745 to 1000, which is 256 numbers. 745 is
    // accepted once at its lower edge, and 744 lies just outside.
    EXPECT_TRUE(wire.unpack(from_relay(1, PackedByteArray(17, 1), 745)));
    EXPECT_FALSE(wire.unpack(from_relay(1, PackedByteArray(17, 1), 745)));
    EXPECT_FALSE(wire.unpack(from_relay(1, PackedByteArray(17, 1), 744)));
    // Out of order inside the window, each once.
    for (uint64_t n : {999u, 800u, 1001u, 1000u + 256u})
        EXPECT_TRUE(wire.unpack(from_relay(1, PackedByteArray(17, 1), n))) << n;
    // The window is now 1001 to 1256. 999 and 1000 are too old, while 1001 and 1256 lie inside but
    // were received before. They came as kind 1 and are refused as kind 3, so all kinds share one
    // row of numbers.
    for (uint64_t n : {999u, 1001u, 1000u, 1000u + 256u})
        EXPECT_FALSE(wire.unpack(from_relay(3, {}, n))) << n;
    // 1256 is now the highest: 1000 and everything below 1001 fell out of the window.
    EXPECT_FALSE(wire.unpack(from_relay(3, {}, 1000u)));
    // Second lowest in the window and not received yet, so still welcome although 1256 came long
    // before it.
    EXPECT_TRUE(wire.unpack(from_relay(3, {}, 1002u)));
    // A jump far ahead forgets the whole window.
    EXPECT_TRUE(wire.unpack(from_relay(3, {}, 100000u)));
    EXPECT_FALSE(wire.unpack(from_relay(3, {}, 1002u)));
    // After the jump the window is 99745 to 100000. Its lowest number is free, so no marks from
    // the old window were carried over to it.
    EXPECT_TRUE(wire.unpack(from_relay(3, {}, 99745u)));
    EXPECT_FALSE(wire.unpack(from_relay(3, {}, 99744u)));
}
