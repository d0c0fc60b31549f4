#pragma once

#include "engine/core/variant.h"
#include "engine/net/http_request.h"

// Reads the lobby service's answers, which are untrusted bytes: an answer is passed on only when every
// field that its operation reads is there with the right type and shape, else it reads as the error
// "network_error". So an answer without its fields never passes as success: no empty bearer, no path
// without a room code, no bridge aimed at nothing.
class OnlineAnswers {
public:
    OnlineAnswers() = delete;

    // The object the service sent, or "network_error" when the request did not complete, the body is not
    // a JSON object, a failure status carries no `error`, or `error` is not a text.
    static Dictionary read(HTTPRequest::Result result, int64_t status, const String& body);
    static Dictionary network_error();
    // The answer's error code, empty when it carries none.
    static String error_of(const Dictionary& answer);

    // Each gives the answer back when it holds what the operation reads, an error answer unchanged, and
    // "network_error" otherwise.
    // Create and join: a non-empty `token` of printable ASCII without spaces (a header carries it), and a
    // `room` with a ten-digit hexadecimal `code` (later paths carry it) and its `players`.
    static Dictionary membership(const Dictionary& answer);
    // Heartbeat, poll and the room read before the start: a `room` with its `players`.
    static Dictionary room(const Dictionary& answer);
    // A relay ticket: `playerId`, `hostId` and `sessionId` as lower-case hyphenated UUIDs, `sessionKey` and
    // `ticket` texts, and a `relay` with a text `host` and an integer `port` from 1 to 65535.
    static Dictionary ticket(const Dictionary& answer);

    // Fields of answers that passed the checks above.
    static String room_code(const Dictionary& answer);
    static Array players(const Dictionary& answer);

    static bool is_token(const String& text);
    static bool is_member_id(const String& text);
};
