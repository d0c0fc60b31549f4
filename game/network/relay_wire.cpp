/*
 * Seals and opens the relay's datagrams with keys derived from a ticket. `setup` must succeed
 * first; it derives the keys and restarts the numbering. `pack` lays out magic, kind, session id,
 * sequence number and nonce, then the ticket text of a registration, the encrypted payload and a
 * tag over all of it. `unpack` checks the same layout in reverse under the receive keys and lets
 * each sequence number through once, by a sliding window kept in `_highest` and `_received`.
 * Failure shows as an empty array or no value.
 */
#include "game/network/relay_wire.h"

#include <cstring>
#include <string_view>

#include "engine/io/crypto.h"
#include "engine/io/encoding.h"

namespace {

constexpr uint8_t MAGIC[4] = {'Q', 'V', 'R', '2'};

const String* text_field(const Dictionary& ticket, const char* name) {
    const Variant* v = ticket.find(Variant(name));
    return v ? v->get_if<String>() : nullptr;
}

// The relay session key is base64url, usually without its padding; the decoder takes standard base64.
bool decode_session_key(const String& text, PackedByteArray& out) {
    if (text.empty()) return false;
    // Padding fills the text up to a multiple of four: 43 characters gain one "=", 44 gain none.
    String standard = text;
    for (char& c : standard) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
    }
    while (standard.size() % 4 != 0) standard.push_back('=');
    return Encoding::base64_decode(standard, out) == OK && !out.empty();
}

}  // namespace

Error RelayWire::setup(const Dictionary& ticket) {
    // Cleared first, so a setup that fails midway leaves a wire that neither packs nor unpacks,
    // even if it worked before.
    _ready = false;
    const String* session_id = text_field(ticket, "sessionId");
    const String* session_key = text_field(ticket, "sessionKey");
    PackedByteArray sid = session_id ? uuid_bytes(*session_id) : PackedByteArray();
    PackedByteArray raw;
    if (sid.empty() || !session_key || !decode_session_key(*session_key, raw)) return ERR_INVALID_DATA;
    for (size_t i = 0; i < LABELS.size(); ++i) {
        // Each label yields its own key from the one session key, so sending and receiving, and
        // tagging and encrypting, never share one.
        _keys[i] = Crypto::hmac_sha256(raw, std::string_view(LABELS[i], LABEL_SIZE));
        if (_keys[i].size() != Crypto::SHA256_SIZE) return ERR_INVALID_DATA;
    }
    _send_mac = HmacSha256(_keys[KEY_SEND_AUTH]);
    _receive_mac = HmacSha256(_keys[KEY_RECEIVE_AUTH]);
    if (!_send_mac.is_valid() || !_receive_mac.is_valid()) return ERR_INVALID_DATA;
    _sid = std::move(sid);
    _sequence = 0;
    // -1 means nothing has been accepted yet, so number 0 is still new.
    _highest = -1;
    _received.fill(0);
    _ready = true;
    return OK;
}

// `ticket_text` is used only for a registration and ignored for other kinds. It must be ASCII and
// no longer than MAX_TICKET_TEXT.
PackedByteArray RelayWire::pack(int kind, const PackedByteArray& payload, const String& ticket_text) {
    if (!_ready || kind < KIND_REGISTRATION || kind > KIND_KEEPALIVE) return PackedByteArray();
    const bool registration = kind == KIND_REGISTRATION;
    if (registration) {
        if (ticket_text.size() > MAX_TICKET_TEXT) return PackedByteArray();
        for (char c : ticket_text)
            if (static_cast<unsigned char>(c) > 0x7F) return PackedByteArray();
    }
    const size_t ticket_part = registration ? 2 + ticket_text.size() : 0;
    PackedByteArray out;
    out.reserve(HEADER_SIZE + ticket_part + payload.size() + TAG_SIZE);
    out.insert(out.end(), MAGIC, MAGIC + 4);
    out.push_back(static_cast<uint8_t>(kind));
    out.insert(out.end(), _sid.begin(), _sid.end());
    write_be(out, SEQUENCE_OFFSET, _sequence, 8);
    // Advanced before the steps that can fail, so a failed pack leaves a gap in the numbers but
    // never repeats one.
    ++_sequence;
    out.resize(HEADER_SIZE);
    // A nonce that is not fresh would reuse keystream, so a failing source seals nothing.
    const auto& source =
        random_source ? random_source : [](uint8_t* p, size_t n) { return Crypto::random_bytes(p, n); };
    if (source(out.data() + NONCE_OFFSET, NONCE_SIZE) != OK) return PackedByteArray();
    if (registration) {
        // The length goes ahead of the text in two bytes: 300 characters give 0x01 0x2C.
        write_be(out, HEADER_SIZE, ticket_text.size(), 2);
        out.insert(out.end(), ticket_text.begin(), ticket_text.end());
    }
    if (!payload.empty()) {
        PackedByteArray sealed =
            crypt(payload.data(), payload.size(), out.data() + NONCE_OFFSET, _keys[KEY_SEND_CRYPT]);
        if (sealed.size() != payload.size()) return PackedByteArray();
        out.insert(out.end(), sealed.begin(), sealed.end());
    }
    // Computed last, so it covers the header and the clear ticket text as well as the encrypted
    // payload. Anything appended later would go unprotected.
    PackedByteArray tag = _send_mac.digest(out.data(), out.size());
    if (tag.size() < TAG_SIZE) return PackedByteArray();
    out.insert(out.end(), tag.begin(), tag.begin() + TAG_SIZE);
    return out;
}

std::optional<RelayWire::Opened> RelayWire::unpack(const PackedByteArray& datagram) {
    const size_t size = datagram.size();
    // The fixed offsets read below and the subtraction of TAG_SIZE rely on the lower bound.
    if (!_ready || size < MIN_DATAGRAM || size > MAX_DATAGRAM) return std::nullopt;
    if (std::memcmp(datagram.data(), MAGIC, 4) != 0) return std::nullopt;
    // Another relay session's datagram is refused before any tag is computed.
    if (std::memcmp(datagram.data() + 5, _sid.data(), ID_SIZE) != 0) return std::nullopt;
    const int kind = datagram[4];
    // The kinds that only this side sends, registration and keep-alive, are refused on the way in.
    if (kind != KIND_DATA && kind != KIND_ACKNOWLEDGEMENT) return std::nullopt;
    const size_t body = size - TAG_SIZE;
    PackedByteArray tag = _receive_mac.digest(datagram.data(), body);
    if (tag.size() < TAG_SIZE ||
        !Crypto::constant_time_equals(tag.data(), TAG_SIZE, datagram.data() + body, TAG_SIZE))
        return std::nullopt;
    // Read as signed: a number with its top bit set is negative and never in the window.
    const auto number = static_cast<int64_t>(read_be(datagram, SEQUENCE_OFFSET, 8));
    // Tested only after the tag has matched, so the number is known to be the sender's. `_seen`
    // relies on the window test made just before it.
    if (number < 0 || number <= _highest - WINDOW || _seen(number)) return std::nullopt;
    Opened opened;
    opened.kind = kind;
    // A datagram with nothing after the header is valid and opens with an empty payload, as the
    // bridge expects of an acknowledgement.
    if (body > HEADER_SIZE) {
        opened.payload = crypt(datagram.data() + HEADER_SIZE, body - HEADER_SIZE,
                               datagram.data() + NONCE_OFFSET, _keys[KEY_RECEIVE_CRYPT]);
        if (opened.payload.size() != body - HEADER_SIZE) return std::nullopt;
    }
    // Marked last, so a datagram refused at any step above neither uses up its number nor moves
    // the window.
    _accept(number);
    return opened;
}

bool RelayWire::_seen(int64_t number) const {
    if (number > _highest) return false;
    // Bit 0 of word 0 stands for `_highest` and higher bits for older numbers. With `_highest` at
    // 100, number 30 lies 70 back: word 1, bit 6, in a window that deep.
    const int64_t back = _highest - number;  // below WINDOW, checked by the caller
    return (_received[static_cast<size_t>(back / 64)] >> (back % 64)) & 1u;
}

void RelayWire::_accept(int64_t number) {
    if (number > _highest) {
        // Slide the window forward: every number that falls out of it is forgotten.
        const int64_t shift = _highest < 0 ? WINDOW : number - _highest;
        if (shift >= WINDOW) {
            _received.fill(0);
        } else {
            const auto words = static_cast<size_t>(shift / 64);
            const auto bits = static_cast<unsigned>(shift % 64);
            // Runs from the oldest word down, so every source word is read before it is
            // overwritten. A shift of 70 is one word and 6 bits: word 2 takes word 1 shifted up by
            // 6, plus the top 6 bits of word 0.
            for (size_t i = _received.size(); i-- > 0;) {
                uint64_t moved = 0;
                if (i >= words) {
                    moved = _received[i - words] << bits;
                    // Without the test for zero, a whole-word shift would shift by 64, which is
                    // undefined for a 64-bit value.
                    if (bits != 0 && i > words) moved |= _received[i - words - 1] >> (64 - bits);
                }
                _received[i] = moved;
            }
        }
        _highest = number;
    }
    const int64_t back = _highest - number;
    _received[static_cast<size_t>(back / 64)] |= uint64_t{1} << (back % 64);
}

// Counter mode applies the same keystream both ways, so this one function encrypts and decrypts,
// and the result is as long as the input. Callers take any other length as failure.
PackedByteArray RelayWire::crypt(const uint8_t* bytes, size_t size, const uint8_t* nonce,
                                 const PackedByteArray& key) {
    return Crypto::aes256_ctr(bytes, size, key, nonce, NONCE_SIZE);
}

// Accepts only the 36-character form with hyphens at 8, 13, 18 and 23, which leaves 32 hex digits
// for 16 bytes. An empty result means the text is no such id.
PackedByteArray RelayWire::uuid_bytes(const String& text) {
    if (text.size() != 36) return PackedByteArray();
    String digits;
    digits.reserve(32);
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place != (text[i] == '-')) return PackedByteArray();
        if (!hyphen_place) digits.push_back(text[i]);
    }
    PackedByteArray out;
    if (Encoding::hex_decode(digits, out) != OK || out.size() != ID_SIZE) return PackedByteArray();
    return out;
}

// The inverse of `uuid_bytes`, grouping the digits 8-4-4-4-12; a wrong size gives an empty string.
String RelayWire::uuid_text(const uint8_t* bytes, size_t size) {
    if (size != ID_SIZE) return String();
    String hex = Encoding::hex_encode(bytes, size);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20);
}

// Overwrites in place and grows the array when it is too short, which `pack` uses to append. Value
// 300 in two bytes puts 0x2C last and 0x01 before it; bits beyond `count` bytes are cut off.
void RelayWire::write_be(PackedByteArray& bytes, size_t offset, uint64_t value, size_t count) {
    if (count < 1 || count > 8) return;
    if (bytes.size() < offset + count) bytes.resize(offset + count);
    for (size_t i = 0; i < count; ++i) bytes[offset + count - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t RelayWire::read_be(const PackedByteArray& bytes, size_t offset, size_t count) {
    // The offset is compared before the subtraction, which would otherwise wrap around. The 0 for
    // a bad range looks like a real zero, so callers must check the size first.
    if (count < 1 || count > 8 || offset > bytes.size() || bytes.size() - offset < count) return 0;
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[offset + i];
    return value;
}
