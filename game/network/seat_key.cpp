#include "game/network/seat_key.h"

#include <fmt/format.h>

#include "engine/io/config_file.h"
#include "engine/io/crypto.h"
#include "engine/io/encoding.h"
#include "engine/io/files.h"

namespace {

constexpr const char* SECTION = "seat";
constexpr const char* PLACE = "place";
constexpr const char* KEY = "key";
// The file holds one short entry; anything much larger is not ours.
constexpr int64_t MAX_FILE = 4096;

}  // namespace

PackedByteArray SeatKey::draw() {
    return Crypto::random_bytes(SIZE);
}

bool SeatKey::is_key(const Variant& value) {
    const PackedByteArray* bytes = value.get_if<PackedByteArray>();
    return bytes && bytes->size() == SIZE;
}

String SeatKey::place_of(const String& address, int port) {
    return fmt::format("{}:{}", address, port);
}

String SeatKey::place_of_room(const String& code) {
    return "room " + code;
}

Error SeatKey::keep(const String& place, const PackedByteArray& key) {
    if (key.size() != SIZE) return ERR_INVALID_PARAMETER;
    const String path = Files::user_path(PATH);
    if (path.empty()) return ERR_FILE_CANT_OPEN;
    ConfigFile file;
    file.set_value(SECTION, PLACE, Variant(place));
    file.set_value(SECTION, KEY, Variant(Encoding::hex_encode(key)));
    // Whole or not at all, and never readable by another user of the machine.
    return Files::replace_text_atomically(path, file.to_text(), Files::PRIVATE);
}

PackedByteArray SeatKey::kept_for(const String& place) {
    const String path = Files::user_path(PATH);
    String text;
    if (path.empty() || Files::read_text(path, text, MAX_FILE) != OK) return {};
    ConfigFile file;
    if (file.parse(text) != OK || file.get_string(SECTION, PLACE, String()) != place) return {};
    PackedByteArray key;
    // A damaged key is no key: the seat search then passes over the seat, as for a stranger.
    if (Encoding::hex_decode(file.get_string(SECTION, KEY, String()), key) != OK || key.size() != SIZE)
        return {};
    return key;
}

Error SeatKey::forget() {
    const String path = Files::user_path(PATH);
    if (path.empty()) return ERR_FILE_CANT_OPEN;
    const Error error = Files::remove(path);
    return error == ERR_FILE_NOT_FOUND ? OK : error;
}
