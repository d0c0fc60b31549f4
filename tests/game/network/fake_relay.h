#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/io/crypto.h"
#include "engine/io/encoding.h"
#include "engine/net/packet_peer_udp.h"
#include "game/network/relay_wire.h"

// A stand-in for the online relay service on the loopback address. It speaks the relay's side of the
// protocol with its own sealing and opening (only the key labels are shared with the game's codec), so a
// fault in the codec cannot hide behind the same fault here: it checks each registration's ticket and tag,
// acknowledges it under that ticket's keys, and relays data between the members of one relay session by
// their ids, sealing to each member under the ticket it last registered with. A fake lobby service may
// issue tickets from its own thread while a test pumps the relay, so every call takes the relay's lock.
class FakeRelay {
public:
    // The keys and counters of one issued ticket, seen from the relay.
    struct Ticket {
        String text;
        String member;  // the member id text it was issued to
        PackedByteArray sid;
        PackedByteArray keys[4];  // the four subkeys, in the labels' order
        uint64_t sent = 0;        // the relay's own numbering of what it seals under this ticket
    };
    // One datagram the relay accepted from a member.
    struct Heard {
        String member;
        int kind = 0;
        PackedByteArray payload;  // decrypted
        String ticket;            // under which ticket text it was opened
        size_t size = 0;
    };

    // A relay that cannot bind has no port, which every check that reaches for it fails on.
    FakeRelay() { (void)_socket.bind(0, "127.0.0.1"); }
    ~FakeRelay() { stop(); }

    // Pumps on a thread of its own, for peers in other processes that no test loop serves.
    void start() {
        _running = true;
        _pumper = std::thread([this] {
            while (_running) {
                pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stop() {
        _running = false;
        if (_pumper.joinable()) _pumper.join();
    }

    int port() const { return _socket.get_local_port(); }

    // Issues a relay ticket for `member` in the relay session `session`, hosted by `host`, with a fresh
    // session key, as the lobby service would hand it out.
    Dictionary issue(const String& session, const String& member, const String& host, bool padded = false) {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        PackedByteArray raw = Crypto::random_bytes(32);
        Ticket t;
        t.text = "tk-" + std::to_string(++_issued) + "-" + Encoding::hex_encode(Crypto::random_bytes(6));
        t.member = member;
        t.sid = RelayWire::uuid_bytes(session);
        for (size_t i = 0; i < 4; ++i)
            t.keys[i] =
                Crypto::hmac_sha256(raw, std::string_view(RelayWire::LABELS[i], RelayWire::LABEL_SIZE));
        String key = Encoding::base64_encode(raw);
        for (char& c : key) {
            if (c == '+')
                c = '-';
            else if (c == '/')
                c = '_';
        }
        if (!padded)
            while (!key.empty() && key.back() == '=') key.pop_back();
        _tickets[t.text] = t;
        Dictionary relay{{Variant("host"), Variant(String("127.0.0.1"))},
                         {Variant("port"), Variant(int64_t(port()))}};
        return Dictionary{{Variant("playerId"), Variant(member)},   {Variant("hostId"), Variant(host)},
                          {Variant("sessionId"), Variant(session)}, {Variant("sessionKey"), Variant(key)},
                          {Variant("ticket"), Variant(t.text)},     {Variant("relay"), Variant(relay)}};
    }

    // Takes every datagram waiting and answers it.
    void pump() {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        std::vector<PacketPeerUDP::Datagram> in;
        _socket.receive(in, 4096);
        for (auto& d : in) _take(d);
    }

    // Seals a datagram from the relay to `member` under the ticket it last registered with; `sequence`
    // overrides the ticket's own numbering.
    PackedByteArray seal(const String& member, int kind, const PackedByteArray& payload,
                         std::optional<uint64_t> sequence = std::nullopt) {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        Ticket* t = current(member);
        if (!t) return PackedByteArray();
        return seal_with(*t, kind, payload, sequence);
    }
    static PackedByteArray seal_with(Ticket& t, int kind, const PackedByteArray& payload,
                                     std::optional<uint64_t> sequence = std::nullopt) {
        PackedByteArray out = {'Q', 'V', 'R', '2', static_cast<uint8_t>(kind)};
        out.insert(out.end(), t.sid.begin(), t.sid.end());
        uint64_t number = sequence ? *sequence : t.sent++;
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<uint8_t>(number >> (8 * i)));
        PackedByteArray nonce = Crypto::random_bytes(12);
        out.insert(out.end(), nonce.begin(), nonce.end());
        PackedByteArray body = Crypto::aes256_ctr(payload, t.keys[2], nonce);
        out.insert(out.end(), body.begin(), body.end());
        PackedByteArray tag = Crypto::hmac_sha256(t.keys[3], out);
        out.insert(out.end(), tag.begin(), tag.begin() + 16);
        return out;
    }
    // Sends raw bytes to a member's last address.
    void send_raw(const String& member, const PackedByteArray& datagram) {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        auto it = _endpoints.find(member);
        if (it == _endpoints.end()) return;
        if (_socket.set_dest_address(it->second.first, it->second.second) != OK) return;
        // Lost like a datagram on the way to a real relay
        (void)_socket.put_packet(datagram);
    }
    void send(const String& member, int kind, const PackedByteArray& payload = PackedByteArray()) {
        send_raw(member, seal(member, kind, payload));
    }
    // Data from `from` (16 id bytes of anyone) to `member`.
    void send_data(const String& member, const String& from, const PackedByteArray& datagram) {
        PackedByteArray payload = RelayWire::uuid_bytes(from);
        payload.insert(payload.end(), datagram.begin(), datagram.end());
        send(member, 1, payload);
    }

    // Opens a datagram sent to the relay: the registration's ticket text picks the keys; other kinds are
    // tried under every ticket issued to the member at that address.
    std::optional<Heard> open(const PackedByteArray& d, const String& sender_member) {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        if (d.size() < 57 || std::memcmp(d.data(), "QVR2", 4) != 0 || d[4] > 2) return std::nullopt;
        size_t start = 41;
        std::vector<Ticket*> candidates;
        if (d[4] == 0) {
            size_t length = (size_t(d[41]) << 8) | d[42];
            if (d.size() < 59 + length) return std::nullopt;
            auto it = _tickets.find(String(d.begin() + 43, d.begin() + 43 + long(length)));
            if (it == _tickets.end()) return std::nullopt;
            candidates.push_back(&it->second);
            start = 43 + length;
        } else {
            for (auto& [text, t] : _tickets)
                if (t.member == sender_member) candidates.push_back(&t);
        }
        for (Ticket* t : candidates) {
            if (std::memcmp(d.data() + 5, t->sid.data(), 16) != 0) continue;
            PackedByteArray tag = Crypto::hmac_sha256(t->keys[1], d.data(), d.size() - 16);
            if (!Crypto::constant_time_equals(tag.data(), 16, d.data() + d.size() - 16, 16)) continue;
            Heard h;
            h.member = t->member;
            h.kind = d[4];
            h.ticket = t->text;
            h.size = d.size();
            if (d.size() - 16 > start)
                h.payload = Crypto::aes256_ctr(d.data() + start, d.size() - 16 - start, t->keys[0],
                                               d.data() + 29, 12);
            return h;
        }
        return std::nullopt;
    }

    Ticket* current(const String& member) {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        auto it = _current.find(member);
        if (it == _current.end()) return nullptr;
        auto t = _tickets.find(it->second);
        return t == _tickets.end() ? nullptr : &t->second;
    }
    Ticket* ticket(const String& text) {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        auto t = _tickets.find(text);
        return t == _tickets.end() ? nullptr : &t->second;
    }
    bool knows(const String& member) const {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        return _endpoints.count(member) != 0;
    }

    int count(const String& member, int kind) const {
        std::lock_guard<std::recursive_mutex> guard(_mutex);
        int n = 0;
        for (const Heard& h : heard)
            if (h.member == member && h.kind == kind) ++n;
        return n;
    }

    // Knobs: whether registrations are acknowledged and data passed on.
    bool answer_registrations = true;
    bool relay_data = true;
    std::vector<Heard> heard;
    int refused = 0;

private:
    void _take(const PacketPeerUDP::Datagram& d) {
        String sender;
        for (auto& [member, where] : _endpoints)
            if (where.first == d.address && where.second == d.port) sender = member;
        std::optional<Heard> h = open(d.data, sender);
        if (!h) {
            ++refused;
            return;
        }
        heard.push_back(*h);
        if (h->kind == 0) {
            if (!answer_registrations) return;
            _endpoints[h->member] = {d.address, d.port};
            _current[h->member] = h->ticket;
            send(h->member, 3);
            return;
        }
        if (h->kind != 1 || !relay_data || h->payload.size() <= 16) return;
        String to = RelayWire::uuid_text(h->payload.data(), 16);
        PackedByteArray session(h->payload.begin() + 16, h->payload.end());
        if (_current.count(to)) send_data(to, h->member, session);
    }

    mutable std::recursive_mutex _mutex;
    std::atomic<bool> _running{false};
    std::thread _pumper;
    PacketPeerUDP _socket;
    std::map<String, Ticket> _tickets;
    std::map<String, String> _current;  // member to the ticket text it last registered with
    std::map<String, std::pair<String, int>> _endpoints;
    int _issued = 0;
};
