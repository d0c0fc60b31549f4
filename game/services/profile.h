#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

// The player's progress across runs: the display name, the difficulty of the next expedition, and per
// calling the unspent survival points, the pages turned on its survival pass, the current page of offers,
// the stash of bought boons, the loadout for the next expedition and the run statistics. Everything is
// kept in the profile file, rewritten whole after every change. One instance lives for the whole process
// (see Services).
class Profile : public Node {
    QCLASS(Profile, Node)
public:
    static constexpr const char* PATH = "profile.json";  // in the user data directory
    static constexpr int VERSION = 1;
    static constexpr int PAGE_SIZE = 12;
    static constexpr int PAGES_PER_PRESTIGE = 5;
    static constexpr int NAME_LIMIT = 24;  // characters of the display name
    static constexpr const char* DEFAULT_NAME = "Player";
    static constexpr int STAT_COUNT = 8;
    static const char* const STATS[STAT_COUNT];

    struct Difficulty {
        const char* name;
        double points;  // multiplier of the survival points earned
        const char* text;
    };
    static const Difficulty DIFFICULTIES[3];

    struct Offer {
        StringName boon;
        int64_t cost = 0;
        bool bought = false;
        bool operator==(const Offer& o) const = default;
    };

    struct StashEntry {
        StringName boon;
        int64_t count = 0;  // at least 1 while the entry exists
        bool operator==(const StashEntry& o) const = default;
    };

    // One calling's progress, also its form in the file.
    struct Record {
        int64_t points = 0;
        int64_t pages = 0;              // turned in all, across prestiges
        std::vector<Offer> page;        // empty (none rolled yet) or exactly PAGE_SIZE offers
        std::vector<StashEntry> stash;  // in the order the boons were first bought
        std::vector<StringName> loadout;
        int64_t games = 0;
        int64_t wins = 0;
        int64_t nights = 0;
        int64_t best_night = 0;
        int64_t kills = 0;
        int64_t nightmares = 0;
        int64_t best_level = 0;
        int64_t earned = 0;

        // How many of the boon the stash holds (0 when none).
        int64_t held(const StringName& boon) const;
        bool operator==(const Record& o) const = default;
    };

    Profile();

    String display_name = DEFAULT_NAME;
    int difficulty = 0;
    // Calling id (canonical) to record; a record appears the first time an operation names its calling.
    std::map<StringName, Record> callings;
    // Off for automated runs and for good once the file proves unreadable: nothing is read or written.
    bool persistent = true;

    // Emitted by every save, also while persistence is off.
    Signal<> changed;

    // Queries. Any of them may create a blank record in memory; only page_complete may save (it rolls
    // a page first when none exists).
    Record& calling(const StringName& id);
    int64_t prestige(const StringName& id);
    int64_t page_number(const StringName& id);
    int64_t points(const StringName& id);
    int64_t spare(const StringName& id, const StringName& boon);
    std::vector<StringName> loadout(const StringName& id);
    bool page_complete(const StringName& id);

    static int64_t milestone_points(int64_t level);
    static double difficulty_points(int64_t mode);
    static int64_t points_between(int64_t from, int64_t to, int64_t mode = 0);
    // Trimmed, cut to NAME_LIMIT characters, DEFAULT_NAME when nothing is left.
    static String clean_name(std::string_view name);

    // Operations that change the profile; each saves, a refusal saves nothing.
    void set_display_name(std::string_view name);
    void set_difficulty(int64_t mode);
    std::vector<Offer>& page(const StringName& id);
    // Empty on success, otherwise the message shown to the player.
    [[nodiscard]] String buy(const StringName& id, int64_t index);
    bool turn_page(const StringName& id);
    bool equip(const StringName& id, const StringName& boon);
    void unequip(const StringName& id, int64_t index);
    std::vector<StringName> begin_expedition(const StringName& id);
    int64_t reach_level(const StringName& id, int64_t from, int64_t reached, int64_t mode = 0);
    void end_expedition(const StringName& id, bool won, int64_t nights, int64_t nightmares, int64_t kills);
    void save();

    // The file's object for the current profile, and the profile rebuilt from a file's object (which must
    // be a readable profile: see `readable`). Bad entries are repaired piece by piece.
    Dictionary to_file() const;
    void read_file(const Dictionary& file);
    // True for an object whose version is this build's.
    static bool readable(const Variant& file);
    // Reads the file (or, when it is damaged, its backup) over the defaults; an unreadable profile turns
    // persistence off so the file is left as it is.
    void load();

    void _enter_tree() override;

private:
    static Record read_record(const Dictionary& from);
    void _roll_page(const StringName& id, Record& record);

    bool _started = false;
    // The file on disk is a profile this build wrote or read, so it is worth keeping as the backup.
    bool _file_good = false;
};
