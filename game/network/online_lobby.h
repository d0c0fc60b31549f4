#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/variant.h"
#include "engine/net/http_request.h"
#include "engine/scene/node.h"

class RelayBridge;
class Session;

// The client of the online lobby service, through which players meet by a ten-character room code instead
// of a LAN address. It creates or joins a room, holds the membership token, fetches relay tickets, opens
// the co-op session on the loopback address and lets the relay bridge carry it, keeps the membership alive
// with heartbeats and polls, passes the ready flag and the start through the service, and leaves. The
// session makes one as its child `online` at start, and it lives as long as the process.
//
// The membership token, the relay session key and the ticket text are credentials: none is ever logged,
// stored, shown or put in a message, and no answer body is logged either.
class OnlineLobby : public Node {
    QCLASS(OnlineLobby, Node)
public:
    static constexpr int64_t RENEW_MS = 25000;
    static constexpr int64_t RETRY_MS = 5000;
    static constexpr int64_t POLL_MS = 4000;
    static constexpr int64_t STALL_RENEW_MS = 8000;
    static constexpr int REQUEST_TIMEOUT_MS = 10000;
    static constexpr size_t RESPONSE_LIMIT = 65536;

    // A service answer: the object the service sent, or {"error": code} for a failure of ours.
    using Answer = std::function<void(const Dictionary&)>;

    OnlineLobby();

    // The lobby service's origin ("https://host[:port]"), read from the deployment's setting when the
    // process starts; empty when none is set or the setting is not such an origin, and then every request
    // fails as "network_error" without connecting.
    String API;
    // The setting as the build and the environment give it, already checked: only an https:// origin
    // without path, query or credentials passes.
    static String configured_api();
    static bool is_origin(const String& text);

    // Shortened by tests that wait for a time-out.
    int request_timeout_ms = REQUEST_TIMEOUT_MS;

    // Readable state.
    bool enabled = false;  // online mode is engaged, from `open` until `close`
    bool busy = false;     // an operation on the room is in flight: opening, ready or start
    String code;           // the room code as the service returned it
    RelayBridge* bridge = nullptr;
    int64_t epoch = 0;  // raised by every `open` and `close`; an operation superseded by it drops its result

    // With an empty invite, creates a room; otherwise joins the room whose code the invite holds. Its
    // outcome shows in the session's status. Nothing while online mode is engaged or a session is active.
    void open(const String& invite = String());
    // Sends the ready flag to the service; `done` hears whether the service accepted it.
    void set_member_ready(bool value, std::function<void(bool)> done);
    // On the host: checks the room and asks the service to start; `done` hears whether the run may begin.
    void start_game(std::function<void(bool)> done);
    // Leaves the room without waiting for the answer and forgets it; never fails.
    void close();
    // One service request: `API` and the path, the JSON headers, the bearer credential when one is given.
    // `done` hears, on a later frame, the answer object or a "network_error".
    void request(const String& path, HTTPRequest::Method method, const Dictionary& body,
                 const String& credential, Answer done);
    // The player's message for a service error code; any unknown code reads as "network_error".
    static String describe(const String& code);

    // The invite cleaned: no surrounding white space, no spaces or "-", upper case.
    static String clean_invite(const String& invite);
    static bool is_room_code(const String& text);

    void _process(double delta) override;

private:
    Session* _session() const;
    void _set_status(const String& text);
    void _end(const String& message);
    // The common start of a ready or start operation: refused while another runs or no room is open.
    bool _begin_operation();
    // Its common end: clears `busy`; an error answer becomes the status and answers false.
    bool _end_operation(const Dictionary& answer);
    void _joined(int64_t generation, const Dictionary& answer);
    void _ticketed(int64_t generation, const Dictionary& answer);
    void _connect_bridge(int64_t generation);
    void _upkeep(bool renewal);
    void _keep_members(const Array& players);
    void _leave(const String& room, const String& credential);
    String _room_path(const String& room, const char* tail = "") const;

    bool _hosting = false;
    bool _refreshing = false;
    int64_t _renew_at = 0;
    int64_t _poll_at = 0;
    Array _members;
    bool _established = false;
    int64_t _stall_renewed = -STALL_RENEW_MS;
    String token;  // the membership token, the bearer credential of every request about the room
};
