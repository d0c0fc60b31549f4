/*
 * Takes a player from an invite, or from none, to a session that runs through a relay, then keeps
 * the room alive. open() posts a create or join, _joined() stores code and token and asks for a
 * ticket, and _ticketed() starts the bridge, whose registered signal ends the setup. Replies come
 * later, so each attempt takes a number from epoch and the reply callbacks compare it before
 * changing the lobby's state. busy keeps new operations and upkeep from starting, and _refreshing
 * limits upkeep to one run at a time.
 */
#include "game/network/online_lobby.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/io/json.h"
#include "game/network/online_answers.h"
#include "game/network/relay_bridge.h"
#include "game/network/session.h"

#ifndef QUORVEL_LOBBY_API
#define QUORVEL_LOBBY_API ""
#endif

QCLASS_IMPL(OnlineLobby)

namespace {

// The session talks only to this machine when it goes through the lobby: a host listens here for
// the bridge, and a guest joins the bridge's local port.
const char* const LOOPBACK = "127.0.0.1";

int64_t now_ms() {
    return static_cast<int64_t>(Clock::get_ticks_msec());
}

}  // namespace

OnlineLobby::OnlineLobby() {
    set_name("online");
    // Heartbeats and polls go on behind a paused tree; the session runs always, and so does its child.
    set_physics_process(false);
    API = configured_api();
}

// A variable set in the environment wins over the build's setting even when is_origin() refuses
// it; the result is then empty, with no fallback to the build's value.
String OnlineLobby::configured_api() {
    const char* from_environment = std::getenv("QUORVEL_LOBBY_API");
    String setting = from_environment ? String(from_environment) : String(QUORVEL_LOBBY_API);
    return is_origin(setting) ? setting : String();
}

bool OnlineLobby::is_origin(const String& text) {
    static const String scheme = "https://";
    // The scheme must stand at position 0 in lower case with something after it. A trailing slash
    // is refused below as well, which suits request(), since its paths begin with one.
    if (text.rfind(scheme, 0) != 0 || text.size() == scheme.size()) return false;
    // Host and port only: a path, query, fragment or user name would change where requests go or what
    // they carry, so none passes.
    for (size_t i = scheme.size(); i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return false;
    }
    return true;
}

Session* OnlineLobby::_session() const {
    return dynamic_cast<Session*>(get_parent());
}

void OnlineLobby::_set_status(const String& text) {
    Session* s = _session();
    if (!s) return;
    s->status = text;
    s->changed.emit();
}

void OnlineLobby::_end(const String& message) {
    Session* s = _session();
    if (s)
        s->disconnect_session(message);
    else
        close();
}

String OnlineLobby::describe(const String& error) {
    static const std::pair<const char*, const char*> table[] = {
        {"room_not_found", "That room has closed or the code is incorrect."},
        {"room_full", "That room already has five players."},
        {"game_started", "That expedition has already begun."},
        {"protocol_mismatch", "Everyone needs the same game version to play together."},
        {"rate_limited", "Too many requests. Please wait a minute and try again."},
        {"players_not_ready", "Wait for everyone to connect and mark themselves ready."},
        {"invalid_member_token", "Your online session expired. Please rejoin the room."},
        {"relay_not_configured", "Online play is temporarily unavailable."},
        {"invalid_room_code", "That room code isn't valid. Check it and try again."},
        {"code_collision", "Could not create a room. Please try again."},
        {"host_only", "Only the host can begin the expedition."},
    };
    // Codes match exactly. One without a row, "network_error" among them, gets the general
    // connection message below.
    for (const auto& [key, message] : table)
        if (error == key) return message;
    return "Could not reach online play. Check your connection and try again.";
}

// Turns "ab12c-d34ef" into "AB12CD34EF". An invite of nothing but spaces and hyphens comes out
// empty; open() tests the raw invite too, so it reports that as a bad code instead of creating a
// room.
String OnlineLobby::clean_invite(const String& invite) {
    String out;
    for (char c : invite) {
        // Spaces anywhere (the ends included) and the hyphen players type in the middle.
        if (c == ' ' || c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

bool OnlineLobby::is_room_code(const String& text) {
    if (text.size() != 10) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The room goes into the path without escaping, so it has to have passed is_room_code() first.
String OnlineLobby::_room_path(const String& room, const char* tail) const {
    return "/v1/rooms/" + room + tail;
}

// Every reply passes through OnlineAnswers::read(), so `done` receives either the service's object
// or "network_error" and needs no separate path for transport failures. The body is sent only with
// POST; a GET ignores it. The credential enters the header as it stands, which relies on
// is_token() having accepted it in membership().
void OnlineLobby::request(const String& path, HTTPRequest::Method method, const Dictionary& body,
                          const String& credential, Answer done) {
    auto* http = new HTTPRequest();
    http->timeout_ms = request_timeout_ms;
    http->body_size_limit = RESPONSE_LIMIT;
    http->free_on_completion = true;
    add_child(http);
    http->request_completed.connect(
        [done = std::move(done)](HTTPRequest::Result result, int64_t status, std::vector<String>,
                                 String text) { done(OnlineAnswers::read(result, status, text)); },
        http);
    std::vector<String> headers = {"Content-Type: application/json"};
    if (!credential.empty()) headers.push_back("Authorization: Bearer " + credential);
    // Without a configured service the request cannot start: it fails on a later frame without connecting.
    // Any request that cannot start answers so on a later frame, to `done` like every other answer.
    const String url = API.empty() ? String() : API + path;
    (void)http->request(url, headers, method,
                        method == HTTPRequest::METHOD_POST ? Json::stringify(Variant(body)) : String());
}

void OnlineLobby::open(const String& invite) {
    Session* s = _session();
    if (!s || enabled || s->active) return;
    const String cleaned = clean_invite(invite);
    if (!invite.empty() && !is_room_code(cleaned)) {
        _set_status("Enter the ten-character room code your friend shared.");
        return;
    }
    // Set before the request leaves, so a second open() is turned away while the first is still
    // under way. busy then stays true through join and ticket until the bridge registers, which
    // also holds _process() back.
    enabled = true;
    busy = true;
    const int64_t generation = ++epoch;
    const bool creating = cleaned.empty();
    _set_status(creating ? "Creating online room..." : "Joining online room...");
    const String path = creating ? String("/v1/rooms") : _room_path(cleaned, "/join");
    const Dictionary body{{Variant("name"), Variant(s->display_name)},
                          {Variant("protocol"), Variant(int64_t(Session::PROTOCOL))}};
    // The path and body are captured by copy because the reply comes after open() has returned. A
    // second collision goes to _joined() like any other error and ends the attempt.
    request(path, HTTPRequest::METHOD_POST, body, String(),
            [this, generation, creating, path, body](const Dictionary& a) {
                // A code the service happened to hand out twice gets one more try.
                if (creating && OnlineAnswers::error_of(a) == "code_collision" && generation == epoch) {
                    request(path, HTTPRequest::METHOD_POST, body, String(),
                            [this, generation](const Dictionary& again) { _joined(generation, again); });
                    return;
                }
                _joined(generation, a);
            });
}

void OnlineLobby::_joined(int64_t generation, const Dictionary& answer) {
    // Checked before the epoch test because even an outdated reply needs a valid code and token
    // for _leave().
    const Dictionary membership = OnlineAnswers::membership(answer);
    if (generation != epoch) {
        // Closed or reopened meanwhile: a room won after all is left at once.
        if (OnlineAnswers::error_of(membership).empty())
            _leave(OnlineAnswers::room_code(membership), membership.get(Variant("token")).to_string());
        return;
    }
    if (String error = OnlineAnswers::error_of(membership); !error.empty()) {
        _end(describe(error));
        return;
    }
    code = OnlineAnswers::room_code(membership);
    token = membership.get(Variant("token")).to_string();
    _members = OnlineAnswers::players(membership);
    request(_room_path(code, "/relay-ticket"), HTTPRequest::METHOD_POST, Dictionary(), token,
            [this, generation](const Dictionary& a) { _ticketed(generation, a); });
}

void OnlineLobby::_ticketed(int64_t generation, const Dictionary& answer) {
    if (generation != epoch) return;
    const Dictionary ticket = OnlineAnswers::ticket(answer);
    if (String error = OnlineAnswers::error_of(ticket); !error.empty()) {
        _end(describe(error));
        return;
    }
    Session* s = _session();
    if (!s) return;
    // The ticket decides who hosts, not whether this player created the room. Comparing text is
    // enough because ticket() admits only one spelling of an id.
    _hosting = ticket.get(Variant("playerId")).to_string() == ticket.get(Variant("hostId")).to_string();
    // A guest finds the code again on the lobby page, to rejoin.
    s->last_room = _hosting ? String() : code;
    // A host has to listen before the bridge opens, since port 0 asks for a free port and the
    // bridge needs the number that was assigned. A guest leaves this at 0 and joins later, once
    // the bridge has registered.
    int target_port = 0;
    if (_hosting) {
        if (s->host(0, LOOPBACK) != OK) {
            _end("Could not open the online game connection.");
            return;
        }
        target_port = s->server_port();
    }
    bridge = new RelayBridge();
    add_child(bridge);
    // Connected before open() so that a signal raised while opening finds its handler.
    _connect_bridge(generation);
    if (bridge->open(ticket, target_port) != OK) {
        _end("Could not open the online relay connection.");
        return;
    }
    const int64_t now = now_ms();
    _renew_at = now + RENEW_MS;
    _poll_at = now + POLL_MS;
    _set_status("Connecting to online relay...");
}

void OnlineLobby::_connect_bridge(int64_t generation) {
    bridge->failed.connect([this](String message) { _end(message); }, this);
    bridge->stalled.connect(
        [this] {
            const int64_t now = now_ms();
            // Repeated stall signals within STALL_RENEW_MS bring about one early renewal. It is
            // only made due here; _process() starts it when neither busy nor _refreshing stands in
            // the way.
            if (now - _stall_renewed < STALL_RENEW_MS) return;
            _stall_renewed = now;
            _renew_at = now;
        },
        this);
    bridge->registered.connect(
        [this, generation] {
            // The signal may come again after the first registration, and _established keeps a
            // repeat from joining a second time or clearing the busy flag of an operation in
            // progress.
            if (generation != epoch || _established || !bridge) return;
            _established = true;
            Session* s = _session();
            if (!s) return;
            if (!_hosting && !s->active && s->join(LOOPBACK, bridge->local.get_local_port()) != OK) {
                _end("Could not connect to the online room.");
                return;
            }
            busy = false;
            _set_status(_hosting ? "Room " + code + " — share this code with friends."
                                 : String("Connecting to your friend's game..."));
        },
        this);
}

// Claims the lobby for one operation; a caller that gets false must not send its request. Each
// claim is released by _end_operation(), by start_game() when its room check fails, or by close().
bool OnlineLobby::_begin_operation() {
    if (busy || !enabled) return false;
    busy = true;
    if (Session* s = _session()) s->changed.emit();
    return true;
}

// Call it only after the epoch test has passed. For an outdated reply it would clear the busy flag
// of a newer attempt and show that attempt a foreign error.
bool OnlineLobby::_end_operation(const Dictionary& answer) {
    busy = false;
    const String error = OnlineAnswers::error_of(answer);
    if (error.empty()) return true;
    _set_status(describe(error));
    return false;
}

void OnlineLobby::set_member_ready(bool value, std::function<void(bool)> done) {
    if (!_begin_operation()) return done(false);
    const int64_t generation = epoch;
    request(_room_path(code, "/ready"), HTTPRequest::METHOD_POST,
            Dictionary{{Variant("ready"), Variant(value)}}, token,
            [this, generation, done = std::move(done)](const Dictionary& a) {
                if (generation != epoch || !_end_operation(a)) return done(false);
                if (Session* s = _session()) s->changed.emit();
                done(true);
            });
}

// Two requests under one claim: the first reads the room, the second starts it, and busy stays set
// between them. If the service lists three players while the roster holds two, the start is
// refused before the second request. `done` is moved from one callback into the next, which is why
// the outer one is mutable.
void OnlineLobby::start_game(std::function<void(bool)> done) {
    if (!_begin_operation()) return done(false);
    const int64_t generation = epoch;
    request(_room_path(code), HTTPRequest::METHOD_GET, Dictionary(), token,
            [this, generation, done = std::move(done)](const Dictionary& answer) mutable {
                if (generation != epoch) return done(false);
                const Dictionary room = OnlineAnswers::room(answer);
                Session* s = _session();
                // Everyone the service lists must be in the session, or someone would start without a seat.
                if (!OnlineAnswers::error_of(room).empty() || !s ||
                    OnlineAnswers::players(room).size() != s->roster.size()) {
                    busy = false;
                    _set_status("Wait for everyone to finish connecting.");
                    return done(false);
                }
                request(_room_path(code, "/start"), HTTPRequest::METHOD_POST, Dictionary(), token,
                        [this, generation, done = std::move(done)](const Dictionary& a) {
                            done(generation == epoch && _end_operation(a));
                        });
            });
}

void OnlineLobby::_process(double) {
    if (!enabled || token.empty() || busy || _refreshing) return;
    Session* s = _session();
    const int64_t now = now_ms();
    // A due renewal goes ahead of a due poll, and its heartbeat returns the room as well. Once the
    // session is playing, polls stop and only renewals go on.
    if (now >= _renew_at)
        _upkeep(true);
    else if (s && !s->playing && now >= _poll_at)
        _upkeep(false);
}

// A poll is one GET; a renewal is a heartbeat followed by a new ticket, with _refreshing held
// until the second reply. An outdated reply returns without clearing the flag, because close() has
// already done so and a newer attempt may have set it again.
void OnlineLobby::_upkeep(bool renewal) {
    _refreshing = true;
    const int64_t generation = epoch;
    auto answered = [this, generation, renewal](const Dictionary& answer) {
        if (generation != epoch) return;
        const int64_t now = now_ms();
        _poll_at = now + POLL_MS;
        const Dictionary room = OnlineAnswers::room(answer);
        if (String error = OnlineAnswers::error_of(room); !error.empty()) {
            _refreshing = false;
            if (renewal) _renew_at = now + RETRY_MS;
            // Only these two errors end the session, since the room or the membership is gone.
            // After others the lobby carries on: a failed renewal comes due again after RETRY_MS,
            // a failed poll after POLL_MS.
            if (error == "room_not_found" || error == "invalid_member_token") _end(describe(error));
            return;
        }
        _keep_members(OnlineAnswers::players(room));
        if (!renewal) {
            _refreshing = false;
            return;
        }
        request(_room_path(code, "/relay-ticket"), HTTPRequest::METHOD_POST, Dictionary(), token,
                [this, generation](const Dictionary& a) {
                    if (generation != epoch) return;
                    const Dictionary ticket = OnlineAnswers::ticket(a);
                    const bool failed = !OnlineAnswers::error_of(ticket).empty();
                    _renew_at = now_ms() + (failed ? RETRY_MS : RENEW_MS);
                    // A ticket the bridge cannot read is logged there, and the current one carries on.
                    if (!failed && bridge) (void)bridge->renew(ticket);
                    _refreshing = false;
                });
    };
    if (renewal)
        request(_room_path(code, "/heartbeat"), HTTPRequest::METHOD_POST, Dictionary(), token,
                std::move(answered));
    else
        request(_room_path(code), HTTPRequest::METHOD_GET, Dictionary(), token, std::move(answered));
}

void OnlineLobby::_keep_members(const Array& players) {
    _members = players;
    if (!bridge) return;
    std::vector<String> ids;
    // The dictionary pointer is used without a test, so the list must come from an answer that
    // OnlineAnswers::room() accepted.
    for (const Variant& p : players) ids.push_back(p.get_if<Dictionary>()->get(Variant("id")).to_string());
    bridge->sync_members(ids);
}

// Takes room and credential as arguments because _joined() also leaves rooms that were never
// stored in code and token.
void OnlineLobby::_leave(const String& room, const String& credential) {
    if (API.empty() || !is_room_code(room) || credential.empty()) return;
    // Nobody waits for the answer: a room left unsaid expires on the service by itself.
    (void)HTTPRequest::fire_and_forget(
        this, API + _room_path(room, "/leave"),
        {"Content-Type: application/json", "Authorization: Bearer " + credential}, HTTPRequest::METHOD_POST,
        "{}");
}

void OnlineLobby::close() {
    // Raised first, so replies still on their way count as outdated from here on. The leave
    // request has to go out before code and token are cleared below.
    ++epoch;
    if (!token.empty()) _leave(code, token);
    if (bridge) {
        bridge->close();
        // This can run inside one of the bridge's own signals, by way of _end(), so the bridge is
        // queued for release instead of being deleted on the spot. A repeated close() finds no
        // token and no bridge and only resets the flags.
        bridge->queue_free();
    }
    bridge = nullptr;
    token.clear();
    code.clear();
    busy = false;
    enabled = false;
    _refreshing = false;
    _members.clear();
    _established = false;
}
