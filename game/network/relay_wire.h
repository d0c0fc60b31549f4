#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/error.h"
#include "engine/core/variant.h"
#include "engine/io/hmac_sha256.h"

// Seals the datagrams this machine sends to the online relay and opens the ones it receives. Every relay
// datagram is encrypted, authenticated, numbered and bound to one relay session, with keys derived from one
// relay ticket; a renewed ticket gets a codec of its own, with its own counter and replay window.
//
// To the relay: "QVR2", kind, session id (16), sequence (8), nonce (12), [ticket length (2), ticket text]
// for a registration, the encrypted payload, then a 16-byte tag over everything before it. From the relay
// the same without the ticket part. Every integer is big-endian.
class RelayWire {
public:
    enum Kind : uint8_t {
        KIND_REGISTRATION = 0,
        KIND_DATA = 1,
        KIND_KEEPALIVE = 2,
        KIND_ACKNOWLEDGEMENT = 3,
    };

    static constexpr size_t ID_SIZE = 16;
    static constexpr size_t NONCE_SIZE = 12;
    static constexpr size_t TAG_SIZE = 16;
    static constexpr size_t SEQUENCE_OFFSET = 21;
    static constexpr size_t NONCE_OFFSET = 29;
    static constexpr size_t HEADER_SIZE = 41;  // up to the payload, or to the ticket length of a registration
    static constexpr size_t MIN_DATAGRAM = HEADER_SIZE + TAG_SIZE;  // 57
    static constexpr size_t MAX_DATAGRAM = 1472;                    // largest the relay sends
    static constexpr size_t MAX_TICKET_TEXT = 65535;
    // How many sequence numbers back from the highest one seen are still accepted once each.
    static constexpr int64_t WINDOW = 256;

    // The labels from which the four subkeys are derived, in the order send encryption, send
    // authentication, receive encryption, receive authentication. The relay derives the same subkeys from
    // the same labels (with send and receive seen from its side), so these bytes are part of the protocol.
    static constexpr size_t LABEL_SIZE = 10;
    static constexpr std::array<const char*, 4> LABELS = {"QVR2-up-ek", "QVR2-up-ak", "QVR2-dn-ek",
                                                          "QVR2-dn-ak"};
    enum Key { KEY_SEND_CRYPT = 0, KEY_SEND_AUTH = 1, KEY_RECEIVE_CRYPT = 2, KEY_RECEIVE_AUTH = 3 };

    // An accepted datagram from the relay: an acknowledgement or data, and its decrypted payload.
    struct Opened {
        int kind = 0;
        PackedByteArray payload;
    };

    // Where the nonces come from: the system's secure source unless a test gives one.
    std::function<Error(uint8_t*, size_t)> random_source;

    // Takes the session id and derives the subkeys from a relay ticket's `sessionId` (a hyphenated UUID)
    // and `sessionKey` (base64url, with or without its "=" padding). ERR_INVALID_DATA when either cannot
    // be read; the codec then seals nothing.
    [[nodiscard]] Error setup(const Dictionary& ticket);
    bool is_set_up() const { return _ready; }

    // One sealed datagram for the relay, or an empty one when it cannot be sealed soundly: no keys, a kind
    // the relay does not take from us, a ticket text that is not ASCII or too long for its length field, a
    // random source that fails or a cipher that cannot start. Every call that seals consumes a number.
    PackedByteArray pack(int kind, const PackedByteArray& payload = PackedByteArray(),
                         const String& ticket_text = String());
    // The kind and payload of a datagram from the relay, or nothing when it is refused. A refused datagram
    // changes nothing, so a forgery cannot move the replay window.
    std::optional<Opened> unpack(const PackedByteArray& datagram);

    // AES-256 in counter mode: the 12 nonce bytes, then a 32-bit big-endian block counter from 1. The same
    // call encrypts and decrypts; empty when the cipher cannot start.
    static PackedByteArray crypt(const uint8_t* bytes, size_t size, const uint8_t* nonce,
                                 const PackedByteArray& key);

    // A hyphenated UUID text (8-4-4-4-12 hexadecimal digits, either case) as its 16 bytes; empty for any
    // other text, so a short id never reaches the wire.
    static PackedByteArray uuid_bytes(const String& text);
    // 16 bytes as lower-case hyphenated UUID text; empty unless there are exactly 16.
    static String uuid_text(const uint8_t* bytes, size_t size);
    static String uuid_text(const PackedByteArray& bytes) { return uuid_text(bytes.data(), bytes.size()); }

    // A big-endian integer of `count` (1 to 8) bytes at `offset`; writing grows `bytes` as needed, reading
    // past the end answers 0.
    static void write_be(PackedByteArray& bytes, size_t offset, uint64_t value, size_t count);
    static uint64_t read_be(const PackedByteArray& bytes, size_t offset, size_t count);

    // State, for tests and the bridge's checks.
    const PackedByteArray& sid() const { return _sid; }
    uint64_t sequence() const { return _sequence; }
    int64_t highest() const { return _highest; }

private:
    bool _seen(int64_t number) const;
    void _accept(int64_t number);

    bool _ready = false;
    PackedByteArray _sid;
    std::array<PackedByteArray, 4> _keys;
    // The two authentication subkeys made ready once, since every datagram is tagged under one of them.
    HmacSha256 _send_mac;
    HmacSha256 _receive_mac;
    uint64_t _sequence = 0;
    int64_t _highest = -1;
    // The numbers accepted within the window, as bits back from `_highest`: bit i stands for _highest - i.
    std::array<uint64_t, WINDOW / 64> _received{};
};
