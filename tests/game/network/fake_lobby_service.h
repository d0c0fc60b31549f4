/*
 * Runs an HTTPS server on its own thread and answers room requests from state kept in memory. Each
 * route passes its operation name to one handler, which logs the request, then gives a queued
 * scripted answer if there is one, and otherwise works on the rooms. Creating or joining yields a
 * token, and the other operations find their member by that token. Tests call the public methods
 * from their own thread while requests are being served, so both sides take the same mutex and the
 * readers return copies.
 */
#pragma once

#include <httplib.h>

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/io/crypto.h"
#include "engine/io/encoding.h"
#include "engine/io/json.h"
#include "game/network/relay_wire.h"
#include "tests/game/network/fake_relay.h"
#include "tests/support/self_signed_certificate.h"

// A stand-in for the online lobby service over HTTPS on loopback, with a certificate of its own that only
// the tests hand to the client. It speaks the service's protocol: rooms by code, membership tokens as
// bearer credentials, ready flags, the host's start, heartbeats, and relay tickets for a fake relay. A test
// may queue answers of its own for an operation, and reads every request the service received.
class FakeLobbyService {
public:
    // Logged for each request that reaches a route, including those later refused or answered by a
    // script. The op is the name the constructor gave the route, not something the client sent.
    struct Seen {
        String op;  // create, join, ticket, ready, room, heartbeat, start, leave
        String method;
        String path;
        String content_type;
        String authorization;
        String body;
    };
    struct Scripted {
        int status = 200;
        String body;
        int delay_ms = 0;
    };
    struct Member {
        String id;
        String name;
        String token;
        bool ready = false;
    };
    struct Room {
        String code;
        String session_id;
        // Position decides who is host. If the first member leaves, the next one moves to the
        // front and passes the host check in its place.
        std::vector<Member> members;  // the host first
        bool started = false;
    };

    // The relay is borrowed, not owned, so it must outlive this service. With a null relay, ticket
    // requests get 503.
    explicit FakeLobbyService(FakeRelay* relay = nullptr) : _relay(relay) {
        // Process id plus a running count keeps directories apart, both between test processes
        // running at once and between two services in one process.
        _dir = (std::filesystem::temp_directory_path() /
                ("quorvel_lobby_" + std::to_string(getpid()) + "_" + std::to_string(++instances())))
                   .string();
        std::filesystem::create_directories(_dir);
        certificate = _dir + "/cert.pem";
        const String key = _dir + "/key.pem";
        write_self_signed_certificate(certificate, key);
        _server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
        _server->Post(R"(/v1/rooms)",
                      [this](const httplib::Request& q, httplib::Response& r) { handle("create", q, r); });
        _server->Post(R"(/v1/rooms/([^/]+)/join)", [this](const auto& q, auto& r) { handle("join", q, r); });
        _server->Post(R"(/v1/rooms/([^/]+)/relay-ticket)",
                      [this](const auto& q, auto& r) { handle("ticket", q, r); });
        _server->Post(R"(/v1/rooms/([^/]+)/ready)",
                      [this](const auto& q, auto& r) { handle("ready", q, r); });
        _server->Get(R"(/v1/rooms/([^/]+))", [this](const auto& q, auto& r) { handle("room", q, r); });
        _server->Post(R"(/v1/rooms/([^/]+)/heartbeat)",
                      [this](const auto& q, auto& r) { handle("heartbeat", q, r); });
        _server->Post(R"(/v1/rooms/([^/]+)/start)",
                      [this](const auto& q, auto& r) { handle("start", q, r); });
        _server->Post(R"(/v1/rooms/([^/]+)/leave)",
                      [this](const auto& q, auto& r) { handle("leave", q, r); });
        // Binding comes before the thread starts, so the port the system picked is known by the
        // time the constructor returns.
        port = _server->bind_to_any_port("127.0.0.1");
        // The wait that follows holds the constructor until the server is running, so a test can
        // connect straight away.
        _thread = std::thread([this] { _server->listen_after_bind(); });
        while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakeLobbyService() {
        // Stopping makes the listen call return. Without it the join below would wait forever.
        _server->stop();
        _thread.join();
        std::filesystem::remove_all(_dir);
    }

    String origin() const { return "https://127.0.0.1:" + std::to_string(port); }

    // Answers the next request for `op` with this instead of the room's own answer.
    void script(const String& op, int status, const String& body, int delay_ms = 0) {
        std::lock_guard<std::mutex> guard(_lock);
        _scripts[op].push_back({status, body, delay_ms});
    }
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> guard(_lock);
        return _seen;
    }
    std::vector<Seen> seen(const String& op) {
        std::vector<Seen> out;
        // Takes no lock here because seen() takes it, and a std::mutex must not be locked twice by
        // one thread.
        for (const Seen& s : seen())
            if (s.op == op) out.push_back(s);
        return out;
    }
    size_t count(const String& op) { return seen(op).size(); }
    Room room(const String& code) {
        std::lock_guard<std::mutex> guard(_lock);
        // Looks up with find, since indexing would create the room. An unknown code gives an empty
        // Room.
        auto it = _rooms.find(code);
        return it == _rooms.end() ? Room() : it->second;
    }
    // Adds a member as another player's client would, and answers its membership.
    Member add_member(const String& code, const String& name) {
        std::lock_guard<std::mutex> guard(_lock);
        Member m{uuid(), name, "mt-" + Encoding::hex_encode(Crypto::random_bytes(12)), false};
        // Skips the checks a join goes through, such as room size and started. Indexing creates an
        // unknown code's room, which then has no code or session id of its own.
        _rooms[code].members.push_back(m);
        return m;
    }
    // Every token handed out so far, to look for in logs.
    std::vector<String> tokens() {
        std::lock_guard<std::mutex> guard(_lock);
        std::vector<String> out;
        for (auto& [code, room] : _rooms)
            for (auto& m : room.members) out.push_back(m.token);
        for (auto& t : _gone_tokens) out.push_back(t);
        return out;
    }
    std::vector<String> session_keys() {
        std::lock_guard<std::mutex> guard(_lock);
        return _keys;
    }

    String certificate;
    int port = 0;
    // Atomic because handler threads raise it outside the lock. It goes up before a scripted
    // delay, so it also counts a request whose answer is still pending.
    std::atomic<int> handled{0};

private:
    static int& instances() {
        static int n = 0;
        return n;
    }
    static String uuid() { return RelayWire::uuid_text(Crypto::random_bytes(16)); }
    // Tokens and the session id are left out, so a member reading the room does not learn
    // another's credential.
    static String room_json(const Room& room) {
        Array players;
        for (const Member& m : room.members)
            players.push_back(Dictionary{{Variant("id"), Variant(m.id)},
                                         {Variant("name"), Variant(m.name)},
                                         {Variant("ready"), Variant(m.ready)}});
        return Json::stringify(Variant(
            Dictionary{{Variant("code"), Variant(room.code)}, {Variant("players"), Variant(players)}}));
    }
    static void answer(httplib::Response& r, int status, const String& body) {
        r.status = status;
        r.set_content(body, "application/json");
    }
    // The code goes into the JSON unescaped, so it must hold no quotes or backslashes.
    static void fail(httplib::Response& r, int status, const char* code) {
        answer(r, status, String(R"({"error":")") + code + "\"}");
    }

    void handle(const String& op, const httplib::Request& q, httplib::Response& r) {
        Scripted scripted;
        bool has_script = false;
        {
            std::lock_guard<std::mutex> guard(_lock);
            _seen.push_back({op, q.method, q.path, q.get_header_value("Content-Type"),
                             q.get_header_value("Authorization"), q.body});
            auto it = _scripts.find(op);
            if (it != _scripts.end() && !it->second.empty()) {
                scripted = it->second.front();
                // Each script serves one request, in the order queued. Once the queue is empty the
                // rooms answer again.
                it->second.pop_front();
                has_script = true;
            }
        }
        ++handled;
        // Runs after the lock is released, so a delayed answer holds up neither other requests nor
        // the test's own calls. Rooms stay untouched: a scripted 201 for create adds no room.
        if (has_script) {
            if (scripted.delay_ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(scripted.delay_ms));
            answer(r, scripted.status, scripted.body);
            return;
        }
        // Held to the end of the handler, which keeps the room and member pointers taken below
        // valid.
        std::lock_guard<std::mutex> guard(_lock);
        Variant body;
        // A body that is not JSON leaves `body` empty, which is answered as a bad request below.
        (void)Json::parse(q.body.empty() ? String("{}") : q.body, body);
        const Dictionary* fields = body.get_if<Dictionary>();
        if (op == "create" || op == "join") {
            // A body that is no JSON object is refused here too, as fields is then null.
            if (!fields || fields->get(Variant("protocol")) != Variant(int64_t(12)))
                return fail(r, 400, "protocol_mismatch");
            Room* room = nullptr;
            if (op == "create") {
                // Five random bytes become ten hex digits, put in upper case below.
                String code = Encoding::hex_encode(Crypto::random_bytes(5));
                for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                room = &_rooms[code];
                room->code = code;
                room->session_id = uuid();
            } else {
                auto it = _rooms.find(q.matches[1].str());
                if (it == _rooms.end()) return fail(r, 404, "room_not_found");
                room = &it->second;
                // A sixth member is refused. Fullness is tested first, so a full room that has
                // started answers room_full.
                if (room->members.size() >= 5) return fail(r, 409, "room_full");
                if (room->started) return fail(r, 409, "game_started");
            }
            Member m{uuid(), fields->get(Variant("name")).to_string(),
                     "mt-" + Encoding::hex_encode(Crypto::random_bytes(12)), false};
            room->members.push_back(m);
            // Written by hand without escaping, which works because a token is "mt-" plus hex
            // digits. Names pass through Json::stringify in room_json.
            return answer(r, op == "create" ? 201 : 200,
                          "{\"token\":\"" + m.token + "\",\"room\":" + room_json(*room) + "}");
        }
        auto it = _rooms.find(q.matches[1].str());
        if (it == _rooms.end()) return fail(r, 404, "room_not_found");
        Room& room = it->second;
        Member* self = nullptr;
        // The token must belong to this room; one from another room ends in 401.
        for (Member& m : room.members)
            if ("Bearer " + m.token == q.get_header_value("Authorization")) self = &m;
        if (!self) return fail(r, 401, "invalid_member_token");
        if (op == "ticket") {
            if (!_relay) return fail(r, 503, "relay_not_configured");
            // The ticket names the session, the asking member and the current host. Its key is
            // kept so session_keys can report it.
            Dictionary ticket = _relay->issue(room.session_id, self->id, room.members.front().id);
            _keys.push_back(ticket.get(Variant("sessionKey")).to_string());
            return answer(r, 200, Json::stringify(Variant(ticket)));
        }
        if (op == "ready") {
            const Variant* ready = fields ? fields->find(Variant("ready")) : nullptr;
            // Only a real boolean counts: a missing field or the string "true" gets 400.
            if (!ready || ready->get_type() != Variant::BOOL) return fail(r, 400, "invalid_request");
            self->ready = ready->to_bool();
            return answer(r, 200, "{}");
        }
        if (op == "room" || op == "heartbeat") return answer(r, 200, "{\"room\":" + room_json(room) + "}");
        if (op == "start") {
            if (self != &room.members.front()) return fail(r, 403, "host_only");
            // Starts at 1 because the host's own flag is not asked for, so a host alone can start.
            for (size_t i = 1; i < room.members.size(); ++i)
                if (!room.members[i].ready) return fail(r, 409, "players_not_ready");
            room.started = true;
            return answer(r, 200, "{}");
        }
        if (op == "leave") {
            // Saved before the erase, which leaves self no longer pointing at this member. The
            // room stays in the map even when its last member has gone.
            _gone_tokens.push_back(self->token);
            room.members.erase(room.members.begin() + (self - room.members.data()));
            return answer(r, 200, "{}");
        }
        // Reached only if a route is registered with an operation that has no branch above.
        fail(r, 404, "not_found");
    }

    FakeRelay* _relay;
    String _dir;
    std::unique_ptr<httplib::SSLServer> _server;
    std::thread _thread;
    // Guards the containers below. The handler runs on server threads while tests read and script
    // from theirs.
    std::mutex _lock;
    std::map<String, Room> _rooms;
    std::map<String, std::deque<Scripted>> _scripts;
    std::vector<Seen> _seen;
    std::vector<String> _gone_tokens;
    std::vector<String> _keys;
};
