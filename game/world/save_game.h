#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

class Object;
class SceneTree;

// The solo run's checkpoint on disk: one file `path` beside its companions `path` + ".tmp" (a new
// checkpoint while it is written and verified) and `path` + ".bak" (the one it replaced). Each file is the
// magic "QVR1", the raw SHA-256 of the payload and the payload, the binary form of one dictionary. A save
// never destroys the last good checkpoint, and every read migrates older checkpoints and checks every
// field before anything trusts them. Every operation but the autosave clock is static.
// The checkpoint's dictionary is taken from a world by `snapshot` and put back into a freshly built one by
// `apply_snapshot` (save_game_snapshot.cpp, save_game_restore.cpp); when a run may be saved, what the
// menus learn of the checkpoint and the continue are save_game_refusals.cpp.
// One instance lives in the world as its child "SaveGame" and runs the autosave clock: once started, it
// tries a save every AUTOSAVE_SECONDS of play, on the first frame a save is allowed; it stops while the
// game is paused.
class SaveGame : public Node {
    QCLASS(SaveGame, Node)
public:
    SaveGame();

    static constexpr double AUTOSAVE_SECONDS = 60.0;
    // Seconds since the last attempt, and whether the clock runs.
    double _elapsed = 0.0;
    bool _started = false;
    // The first attempt comes on the next frame.
    void start();
    void _process(double delta) override;

    static constexpr int64_t VERSION = 1;
    static constexpr int64_t MAX_BYTES = 4 * 1024 * 1024;
    static constexpr const char* FILE_NAME = "forest.save";  // in the user data directory
    static constexpr const char* MAGIC = "QVR1";
    static constexpr size_t MAGIC_SIZE = 4;
    static constexpr size_t HEADER_SIZE = MAGIC_SIZE + 32;  // the magic and the payload's digest
    // The smallest file read: the header and a payload of at least four bytes.
    static constexpr int64_t MIN_BYTES = static_cast<int64_t>(HEADER_SIZE) + 4;
    static constexpr int64_t MAX_RECORDS = 4000;  // entities, and regrowth sites
    static constexpr int64_t MAX_GUARDS = 100;    // of one quest site

    static constexpr const char* WRITE_FAILED = "Could not write the checkpoint. Check available disk space.";
    static constexpr const char* VERIFY_FAILED =
        "The checkpoint could not be verified. Your previous save was kept.";
    static constexpr const char* BACKUP_FAILED =
        "Could not back up the checkpoint. Your previous save was kept.";
    static constexpr const char* REPLACE_FAILED =
        "Could not replace the checkpoint. Your previous save was kept.";

    static const std::array<const char*, 2> OLD_STONES;
    static const std::array<const char*, 2> REMOVED_BLUEPRINTS;
    static const std::array<std::pair<const char*, const char*>, 3> RENAMED_QUEST_KEYS;
    // Each potion timer of the player and the most it may hold.
    static const std::array<std::pair<const char*, double>, 5> POTION_TIMERS;

    // Where the checkpoint lives for the whole process; empty means FILE_NAME in the user data directory.
    static String path;
    // The player's message for the last refused or failed save or continue; empty after a success.
    static String last_error;

    // The fields of the night clock, the quest log and the fire that the checkpoint carries, in the order
    // of saving and of restoring.
    static const std::array<const char*, 9> CLOCK_FIELDS;
    static const std::array<const char*, 7> QUEST_FIELDS;
    static const std::array<const char*, 5> FIRE_FIELDS;
    // The entity kinds rebuilt from a scene, and the scene of each.
    static const std::array<std::pair<const char*, const char*>, 3> SCENES;

    // The file that `path` names now.
    static String file_path();

    static constexpr const char* NO_CHECKPOINT = "No readable checkpoint was found.";
    static constexpr const char* UNREADABLE = "The checkpoint could not be read.";

    // Empty when the run of `world` (the world root, or nullptr) may be saved now, else why not, in the
    // player's words.
    static String unavailable_reason(Node* world);
    // Refuses with ERR_BUSY and the refusal in `last_error` while `unavailable_reason` is not empty.
    [[nodiscard]] static Error save_world(Node* world);
    // Whether a checkpoint can be continued, and its night, date, calling and daylight.
    static bool has_save();
    static Dictionary summary();
    // Arranges the continue of the checkpoint in a reload of the world; ERR_FILE_CORRUPT with
    // NO_CHECKPOINT in `last_error` when there is none, changing nothing.
    [[nodiscard]] static Error request_continue(SceneTree* tree);
    // Reads the checkpoint and puts it back into `world` (the world root, just built): ERR_FILE_CORRUPT
    // with UNREADABLE in `last_error` when there is none, else what `apply_snapshot` answers.
    [[nodiscard]] static Error restore_world(Node* world);

    // The solo run of `world` (the world root) as the checkpoint's dictionary; changes nothing.
    static Dictionary snapshot(Node* world);
    // Puts a checkpoint's dictionary back into a world just built: ERR_INVALID_DATA, and the world
    // untouched, when the dictionary fails the rules; OK with `last_error` emptied once restored.
    static Error apply_snapshot(Node* world, Dictionary data);
    // The entity kind a child of Entities is saved as, or empty for one that is not saved.
    static String _kind(Node* node);
    // The fields of a kind kept in an entity record's `values`.
    static std::vector<const char*> _entity_fields(const String& kind);
    // Each named field of the node, by name.
    static Dictionary _fields(const Object* node, const std::vector<const char*>& names);
    // Sets each named field that the dictionary holds; the others are left alone.
    static void _set_fields(Object* node, const Dictionary& values, const std::vector<const char*>& names);

    // Steps three to seven of a save: the payload is written to the `.tmp` file and flushed to the disk,
    // read back and verified, the current checkpoint (when it reads back valid) copied to the `.bak` file,
    // and the `.tmp` renamed over the current one, whose folder is then flushed too.
    [[nodiscard]] static Error _write_payload(const PackedByteArray& payload);

    // The current checkpoint, migrated and checked, or the backup's when the current one gives nothing,
    // or an empty dictionary.
    static Dictionary _read_checkpoint();
    // One file's migrated and checked dictionary, or an empty one on any refusal, which is never told.
    static Dictionary _read_file(const String& file);
    static PackedByteArray _checksum(const PackedByteArray& payload);

    // Migrates the dictionary in place and answers whether every rule of a checkpoint holds.
    static bool _valid(Dictionary& data);
    // Brings an older build's checkpoint up to date in place; a dictionary already current is unchanged.
    static void _migrate(Dictionary& data);
    static void _migrate_items(Dictionary& data);
    static void _migrate_stone(Dictionary& data);
    static void _migrate_obsidian(Dictionary& data);
    // The characters of a text or a name; empty for any other kind.
    static String _name_of(const Variant& value);

    // True when the record holds, for every key of the schema, a value of exactly that kind; a missing
    // key is the nil kind.
    static bool _has_types(const Dictionary& record,
                           const std::vector<std::pair<const char*, Variant::Type>>& schema);
};
