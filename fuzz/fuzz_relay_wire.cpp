// Feeds arbitrary datagrams to the relay codec as if they came from the relay: it must refuse or open them,
// never crash, and never accept one it did not authenticate. A second mode seals valid datagrams under
// fuzzer-chosen sequence numbers and checks the replay window against a plain set of what was accepted.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "engine/io/crypto.h"
#include "game/network/relay_wire.h"

namespace {

const PackedByteArray RAW_KEY(32, 0x42);
const char* const SESSION = "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e10";

RelayWire fresh_wire() {
    RelayWire wire;
    Dictionary ticket{
        {Variant("sessionId"), Variant(String(SESSION))},
        {Variant("sessionKey"), Variant(String("QkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkJCQkI"))}};
    if (wire.setup(ticket) != OK) std::abort();
    return wire;
}

// What the relay would send: kind 3, empty, numbered `number`.
PackedByteArray relay_ack(uint64_t number) {
    PackedByteArray d = {'Q', 'V', 'R', '2', 3};
    PackedByteArray sid = RelayWire::uuid_bytes(SESSION);
    d.insert(d.end(), sid.begin(), sid.end());
    RelayWire::write_be(d, 21, number, 8);
    d.resize(41, 0);
    PackedByteArray key = Crypto::hmac_sha256(RAW_KEY, std::string_view(RelayWire::LABELS[3], 10));
    PackedByteArray tag = Crypto::hmac_sha256(key, d);
    d.insert(d.end(), tag.begin(), tag.begin() + 16);
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    RelayWire wire = fresh_wire();
    if ((data[0] & 1) == 0) {
        PackedByteArray datagram(data + 1, data + size);
        // Without the keys no input can carry a valid tag: anything accepted is a fault.
        if (wire.unpack(datagram)) std::abort();
        return 0;
    }
    std::set<int64_t> accepted;
    int64_t highest = -1;
    for (size_t at = 1; at + 2 <= size; at += 2) {
        // Numbers near a moving base reach the window's edges often.
        const int64_t number =
            (highest < 0 ? 0 : highest) + static_cast<int8_t>(data[at]) * 4 + (data[at + 1] % 4);
        const bool expected = number >= 0 && number > highest - RelayWire::WINDOW && !accepted.count(number);
        const bool got = wire.unpack(relay_ack(static_cast<uint64_t>(number))).has_value();
        if (got != expected) std::abort();
        if (got) {
            accepted.insert(number);
            if (number > highest) highest = number;
        }
        if (wire.highest() != highest) std::abort();
    }
    return 0;
}
