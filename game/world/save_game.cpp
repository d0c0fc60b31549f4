#include "game/world/save_game.h"

#include <cstring>

#include "engine/core/variant_codec.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"

String SaveGame::path;
String SaveGame::last_error;

const std::array<const char*, 2> SaveGame::OLD_STONES = {"grey_stone", "brown_stone"};
const std::array<const char*, 2> SaveGame::REMOVED_BLUEPRINTS = {"impaler", "keg"};
const std::array<std::pair<const char*, const char*>, 3> SaveGame::RENAMED_QUEST_KEYS = {{
    {"doctor", "alchemist"},
    {"infirmary_known", "laboratory_known"},
    {"carrying_ledger", "carrying_research"},
}};
const std::array<std::pair<const char*, double>, 5> SaveGame::POTION_TIMERS = {{
    {"speed_potion_remaining", 5.0},
    {"speed_potion_drain", 1.0},
    {"stoneskin_remaining", 20.0},
    {"mending_remaining", 10.0},
    {"fury_remaining", 15.0},
}};

namespace {

const char* const TMP_SUFFIX = ".tmp";
const char* const BAK_SUFFIX = ".bak";

}  // namespace

String SaveGame::file_path() {
    return path.empty() ? Files::user_path(FILE_NAME) : path;
}

PackedByteArray SaveGame::_checksum(const PackedByteArray& payload) {
    return Crypto::sha256(payload);
}

Error SaveGame::_write_payload(const PackedByteArray& payload) {
    last_error.clear();
    const String current = file_path();
    if (current.empty()) {
        last_error = WRITE_FAILED;
        return ERR_FILE_BAD_PATH;
    }
    const String temp = current + TMP_SUFFIX;

    const PackedByteArray digest = _checksum(payload);
    PackedByteArray bytes;
    bytes.reserve(MAGIC_SIZE + digest.size() + payload.size());
    bytes.insert(bytes.end(), MAGIC, MAGIC + MAGIC_SIZE);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // The new file reaches the disk before it is trusted: a checkpoint that only reached the page cache
    // can read back well now and be empty after a power cut, with nothing behind it.
    Error e = Files::write_file(temp, bytes, true);
    if (e != OK && e != ERR_FILE_CANT_WRITE) {  // it could not even be opened
        last_error = WRITE_FAILED;
        return e;
    }
    if (e != OK || _read_file(temp).empty()) {
        last_error = VERIFY_FAILED;
        return ERR_FILE_CORRUPT;
    }
    // Only a current file that is itself good may become the backup; otherwise the older good backup
    // stays behind the new checkpoint. It is moved aside, not copied: its bytes reached the disk when it
    // was saved, so a second write and flush of them would add nothing. Until the new file takes its
    // name a read finds the backup, and the one flush of the folder below keeps both renames.
    if (!_read_file(current).empty()) {
        e = Files::rename(current, current + BAK_SUFFIX);
        if (e != OK) {
            last_error = BACKUP_FAILED;
            return e;
        }
    }
    e = Files::rename(temp, current);
    if (e == OK) e = Files::sync_folder_of(current);
    if (e != OK) {
        last_error = REPLACE_FAILED;
        return e;
    }
    return OK;
}

Dictionary SaveGame::_read_checkpoint() {
    const String current = file_path();
    if (current.empty()) return Dictionary();
    Dictionary data = _read_file(current);
    if (!data.empty()) return data;
    return _read_file(current + BAK_SUFFIX);
}

Dictionary SaveGame::_read_file(const String& file) {
    if (file.empty()) return Dictionary();
    PackedByteArray bytes;
    // The length is judged before a byte of the content: an oversized file is not even read.
    if (Files::read_file(file, bytes, MAX_BYTES) != OK) return Dictionary();
    if (static_cast<int64_t>(bytes.size()) < MIN_BYTES) return Dictionary();
    if (std::memcmp(bytes.data(), MAGIC, MAGIC_SIZE) != 0) return Dictionary();
    const PackedByteArray payload(bytes.begin() + HEADER_SIZE, bytes.end());
    const PackedByteArray digest = _checksum(payload);
    if (std::memcmp(bytes.data() + MAGIC_SIZE, digest.data(), digest.size()) != 0) return Dictionary();
    Variant value;
    if (VariantCodec::decode(payload, value) != OK) return Dictionary();
    Dictionary* data = value.get_if<Dictionary>();
    if (data == nullptr || !_valid(*data)) return Dictionary();
    return std::move(*data);
}
