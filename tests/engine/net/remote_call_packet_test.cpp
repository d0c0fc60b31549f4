/*
 * Tests how remote calls are packed into bytes and read back. One test damages valid packets at
 * random and requires that whatever decodes also encodes to the same bytes; the other checks which
 * call names the encoder takes.
 */
#include "engine/net/remote_call_packet.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// What the fuzz target does, in every test run: mangled packets never crash the decoder, and whatever
// it accepts encodes back to exactly the bytes it read.
TEST(RemoteCallPacket, MangledPacketsAreRefusedOrReadBackExactly) {
    std::vector<PackedByteArray> seeds;
    for (const Array& args : {Array(), Array{1, 2.5, String("Ash"), StringName("ranger")},
                              Array{Array{Vector2(1, 2)}, Dictionary{{String("k"), true}}}}) {
        PackedByteArray bytes;
        if (RemoteCallPacket::encode("_register", args, bytes) == OK) seeds.push_back(bytes);
    }
    ASSERT_FALSE(seeds.empty());
    // A fixed seed makes every run damage the packets in the same way, so a failure can be
    // repeated.
    std::mt19937 random(2026);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        PackedByteArray bytes = seeds[random() % seeds.size()];
        switch (random() % 4) {
            case 0:
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
                break;
            case 1:
                // The new size runs from 0 to one less than the old, so this always shortens the
                // packet and may empty it.
                bytes.resize(random() % bytes.size());
                break;
            case 2:
                bytes.push_back(static_cast<uint8_t>(random()));
                break;
            default:
                for (int i = 0; i < 4; ++i)
                    bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        String name;
        Array args;
        if (RemoteCallPacket::decode(bytes.data(), bytes.size(), name, args) != OK) continue;
        ++accepted;
        PackedByteArray again;
        ASSERT_EQ(RemoteCallPacket::encode(StringName(name), args, again), OK);
        ASSERT_EQ(again, bytes);
    }
    // Without this the test would pass even if decode refused everything and the round trip never
    // ran.
    EXPECT_GT(accepted, 0);
}

TEST(RemoteCallPacket, RefusesNamesThatAreNotPlainCallNames) {
    PackedByteArray out;
    for (const char* bad : {"", "with space", "line\nbreak", "quote\"", "é"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(RemoteCallPacket::encode(StringName(bad), Array(), out), ERR_INVALID_PARAMETER);
    }
    // The longest accepted name has 63 characters.
    EXPECT_EQ(RemoteCallPacket::encode(StringName(String(64, 'a')), Array(), out), ERR_INVALID_PARAMETER);
    EXPECT_EQ(RemoteCallPacket::encode(StringName(String(63, 'a')), Array(), out), OK);
}

}  // namespace
