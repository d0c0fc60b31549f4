/*
 * Turns an HTTP reply into a Dictionary that is either usable or an error. read() judges the
 * transport, the JSON and the status, then membership(), room() or ticket() checks the fields of
 * one operation. Failures found here take the same form as the service's own errors, so callers
 * need only ask error_of().
 */
#include "game/network/online_answers.h"

#include "engine/io/json.h"
#include "game/network/online_lobby.h"
#include "game/network/relay_wire.h"

namespace {

const Variant* field(const Dictionary& d, const char* name) {
    return d.find(Variant(name));
}

// A missing member and one of the wrong type both give null, so callers need a single test. The
// pointer aims into the dictionary and lasts no longer than it.
const String* text(const Dictionary& d, const char* name) {
    const Variant* v = field(d, name);
    return v ? v->get_if<String>() : nullptr;
}

const Dictionary* object(const Dictionary& d, const char* name) {
    const Variant* v = field(d, name);
    return v ? v->get_if<Dictionary>() : nullptr;
}

// Every member is an object with a text `id`.
bool valid_players(const Dictionary& room) {
    const Variant* v = field(room, "players");
    const Array* list = v ? v->get_if<Array>() : nullptr;
    if (!list) return false;
    for (const Variant& p : *list) {
        const Dictionary* member = p.get_if<Dictionary>();
        if (!member || !text(*member, "id")) return false;
    }
    return true;
}

}  // namespace

Dictionary OnlineAnswers::network_error() {
    return Dictionary{{Variant("error"), Variant(String("network_error"))}};
}

Dictionary OnlineAnswers::read(HTTPRequest::Result result, int64_t status, const String& body) {
    if (result != HTTPRequest::RESULT_SUCCESS) return network_error();
    Variant parsed;
    if (Json::parse(body, parsed) != OK) return network_error();
    const Dictionary* answer = parsed.get_if<Dictionary>();
    if (!answer) return network_error();
    const Variant* error = field(*answer, "error");
    if (error && !error->get_if<String>()) return network_error();
    // A failure status with a text error is passed on: 404 with "room_not_found" keeps that code,
    // while 502 with an empty object becomes "network_error".
    if (status >= 400 && !error) return network_error();
    return *answer;
}

String OnlineAnswers::error_of(const Dictionary& answer) {
    const Variant* error = field(answer, "error");
    if (!error) return String();
    const String* code = error->get_if<String>();
    // An empty error text still counts as a failure, so an empty result here means that no error
    // member exists.
    return code && !code->empty() ? *code : String("network_error");
}

bool OnlineAnswers::is_token(const String& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
    return true;
}

bool OnlineAnswers::is_member_id(const String& t) {
    PackedByteArray bytes = RelayWire::uuid_bytes(t);
    // The round trip through bytes admits one spelling per id, which lets ids be compared as plain
    // text.
    return !bytes.empty() && RelayWire::uuid_text(bytes) == t;
}

Dictionary OnlineAnswers::membership(const Dictionary& answer) {
    if (!error_of(answer).empty()) return answer;
    const String* token = text(answer, "token");
    const Dictionary* room = object(answer, "room");
    const String* code = room ? text(*room, "code") : nullptr;
    // The order matters: a non-null code implies a non-null room, so valid_players() can
    // dereference it.
    if (!token || !is_token(*token) || !code || !OnlineLobby::is_room_code(*code) || !valid_players(*room))
        return network_error();
    return answer;
}

Dictionary OnlineAnswers::room(const Dictionary& answer) {
    if (!error_of(answer).empty()) return answer;
    const Dictionary* room = object(answer, "room");
    return room && valid_players(*room) ? answer : network_error();
}

Dictionary OnlineAnswers::ticket(const Dictionary& answer) {
    if (!error_of(answer).empty()) return answer;
    for (const char* id : {"playerId", "hostId", "sessionId"}) {
        const String* t = text(answer, id);
        if (!t || !is_member_id(*t)) return network_error();
    }
    const Dictionary* relay = object(answer, "relay");
    const String* host = relay ? text(*relay, "host") : nullptr;
    const Variant* port = relay ? field(*relay, "port") : nullptr;
    // The type is tested before the value, so a port sent as the text "443" fails, as do 0 and
    // 65536.
    if (!text(answer, "sessionKey") || !text(answer, "ticket") || !host || host->empty() || !port ||
        port->get_type() != Variant::INT || port->to_int() < 1 || port->to_int() > 65535)
        return network_error();
    return answer;
}

String OnlineAnswers::room_code(const Dictionary& answer) {
    const Dictionary* room = object(answer, "room");
    const String* code = room ? text(*room, "code") : nullptr;
    return code ? *code : String();
}

Array OnlineAnswers::players(const Dictionary& answer) {
    const Dictionary* room = object(answer, "room");
    const Variant* v = room ? field(*room, "players") : nullptr;
    const Array* list = v ? v->get_if<Array>() : nullptr;
    return list ? *list : Array();
}
