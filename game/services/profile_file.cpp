// The profile file: its object form, its repair on reading, and the safe rewrite after every change.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "game/items/boons.h"
#include "game/items/player_class.h"
#include "game/services/profile.h"
#include "game/services/services.h"

namespace {

// Counts past this are no real progress; holding them there keeps every later sum far from overflow and
// every written number exact for readers that keep JSON numbers as reals.
constexpr int64_t COUNT_LIMIT = 9007199254740991;  // 2^53 - 1

// A larger file is no profile this game wrote; it is read as damaged rather than loaded into memory.
constexpr int64_t FILE_LIMIT = 16 * 1024 * 1024;

const char* const BACKUP_SUFFIX = ".bak";

// Numbers, text holding a number and truth values convert; anything else reads as 0.
int64_t whole(const Variant& value) {
    double number = 0.0;
    switch (value.get_type()) {
        case Variant::BOOL:
        case Variant::INT:
            return std::clamp<int64_t>(value.to_int(), -COUNT_LIMIT, COUNT_LIMIT);
        case Variant::FLOAT:
            number = value.to_float();
            break;
        case Variant::STRING:
        case Variant::STRING_NAME: {
            // The whole text must be the number, blanks around it aside.
            String text = value.to_string();
            char* end = nullptr;
            number = std::strtod(text.c_str(), &end);
            if (end == text.c_str()) return 0;
            while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
            if (*end != '\0') return 0;
            break;
        }
        default:
            return 0;
    }
    if (!std::isfinite(number)) return 0;
    return static_cast<int64_t>(std::clamp(std::trunc(number), -double(COUNT_LIMIT), double(COUNT_LIMIT)));
}

// The member of that kind, or nullptr when it is missing or of another kind.
template <class T>
const T* member(const Dictionary& from, const char* key) {
    const Variant* value = from.find(key);
    return value ? value->get_if<T>() : nullptr;
}

int64_t count(const Dictionary& from, const char* key) {
    const Variant* value = from.find(key);
    return value ? std::max<int64_t>(0, whole(*value)) : 0;
}

bool truth(const Variant* value) {
    if (!value) return false;
    if (value->get_type() == Variant::BOOL || value->is_num()) return value->to_bool();
    return false;
}

// The record's whole-number members, in the order they are written.
struct Count {
    const char* key;
    int64_t Profile::Record::*member;
};
const Count POINTS[] = {{"points", &Profile::Record::points}, {"pages", &Profile::Record::pages}};
const Count STAT_FIELDS[Profile::STAT_COUNT] = {
    {"games", &Profile::Record::games},           {"wins", &Profile::Record::wins},
    {"nights", &Profile::Record::nights},         {"best_night", &Profile::Record::best_night},
    {"kills", &Profile::Record::kills},           {"nightmares", &Profile::Record::nightmares},
    {"best_level", &Profile::Record::best_level}, {"earned", &Profile::Record::earned},
};

Dictionary record_object(const Profile::Record& record) {
    Dictionary out;
    for (const Count& c : POINTS) out.set(c.key, record.*c.member);
    Array page;
    for (const Profile::Offer& offer : record.page)
        page.push_back(
            Dictionary{{"boon", offer.boon.str()}, {"cost", offer.cost}, {"bought", offer.bought}});
    out.set("page", page);
    Dictionary stash;
    for (const Profile::StashEntry& entry : record.stash) stash.set(entry.boon.str(), entry.count);
    out.set("stash", stash);
    Array loadout;
    for (const StringName& boon : record.loadout) loadout.push_back(boon.str());
    out.set("loadout", loadout);
    for (const Count& c : STAT_FIELDS) out.set(c.key, record.*c.member);
    return out;
}

// The file's text, or false when it is missing, too large, unreadable or not JSON.
bool parse_file(const String& path, Variant& out) {
    String text;
    if (Files::read_text(path, text, FILE_LIMIT) != OK) return false;
    return Json::parse(text, out) == OK;
}

}  // namespace

Profile::Record Profile::read_record(const Dictionary& from) {
    Record record;
    for (const Count& c : POINTS) record.*c.member = count(from, c.key);
    for (const Count& c : STAT_FIELDS) record.*c.member = count(from, c.key);

    // A page is all or nothing: a short or damaged page is rolled afresh on first use.
    if (const Array* page = member<Array>(from, "page"); page && page->size() == PAGE_SIZE) {
        std::vector<Offer> offers;
        for (const Variant& entry : *page) {
            const Dictionary* offer = entry.get_if<Dictionary>();
            if (!offer || !Boons::exists(offer->get("boon"))) break;
            StringName boon = offer->get("boon").to_string_name();
            // Prices follow the catalogue of this build, never the stored cost.
            offers.push_back({boon, Boons::cost(boon), truth(offer->find("bought"))});
        }
        if (static_cast<int64_t>(offers.size()) == PAGE_SIZE) record.page = std::move(offers);
    }

    if (const Dictionary* stash = member<Dictionary>(from, "stash")) {
        for (int64_t i = 0; i < stash->size(); ++i) {
            int64_t held = whole(stash->value_at(i));
            if (!Boons::exists(stash->key_at(i)) || held <= 0) continue;
            StringName boon = stash->key_at(i).to_string_name();
            if (record.held(boon) == 0) record.stash.push_back({boon, held});
        }
    }

    if (const Array* loadout = member<Array>(from, "loadout")) {
        for (const Variant& entry : *loadout) {
            if (static_cast<int64_t>(record.loadout.size()) >= Boons::LOADOUT) break;
            if (!Boons::exists(entry)) continue;
            StringName boon = entry.to_string_name();
            int64_t equipped = std::count(record.loadout.begin(), record.loadout.end(), boon);
            if (equipped < record.held(boon)) record.loadout.push_back(boon);
        }
    }
    return record;
}

Dictionary Profile::to_file() const {
    // The interface may assign the name while the player types; the file only ever holds a clean one.
    Dictionary callings_out;
    for (const auto& [id, record] : callings) callings_out.set(id.str(), record_object(record));
    return Dictionary{{"version", VERSION},
                      {"name", clean_name(display_name)},
                      {"difficulty", difficulty},
                      {"callings", callings_out}};
}

bool Profile::readable(const Variant& file) {
    const Dictionary* object = file.get_if<Dictionary>();
    // A missing version counts as 0, which is no version of this build.
    return object && whole(object->get("version", 0)) == VERSION;
}

void Profile::read_file(const Dictionary& file) {
    const Variant name = file.get("name");
    if (name.is_string() || name.is_num() || name.get_type() == Variant::BOOL)
        display_name = name.to_string();
    display_name = clean_name(display_name);
    difficulty = static_cast<int>(std::clamp<int64_t>(whole(file.get("difficulty", 0)), 0, 2));

    const Dictionary* stored = member<Dictionary>(file, "callings");
    if (!stored) return;
    for (int64_t i = 0; i < stored->size(); ++i) {
        const Variant& key = stored->key_at(i);
        const Dictionary* value = stored->value_at(i).get_if<Dictionary>();
        if (!key.is_string() || !value) continue;
        StringName id = PlayerClass::canonical(key.to_string_name());
        if (!PlayerClass::DATA.has(id)) continue;
        // A later member for the same calling (a legacy id and its canonical one) wins.
        callings[id] = read_record(*value);
    }
}

void Profile::load() {
    String path = Files::user_path(PATH);
    if (path.empty() || !Files::exists(path)) return;
    Variant file;
    bool parsed = parse_file(path, file);
    if (!parsed) {
        // A file cut short by a crash or a full disk: the backup holds the profile as it was one save
        // earlier, which loses one change instead of every calling's progress.
        Variant backup;
        if (parse_file(path + BACKUP_SUFFIX, backup) && readable(backup)) {
            Log::warning("The profile was damaged; its backup was read instead.");
            read_file(*backup.get_if<Dictionary>());
            return;
        }
    }
    if (!parsed || !readable(file)) {
        // Perhaps a newer build's profile: it stays exactly as it is for the whole process.
        Log::warning("The profile could not be read and was left untouched.");
        persistent = false;
        return;
    }
    read_file(*file.get_if<Dictionary>());
    _file_good = true;
}

void Profile::save() {
    changed.emit();
    if (!persistent) return;
    String text = Json::stringify(to_file(), "\t");
    String path = Files::user_path(PATH);
    if (path.empty()) {
        Log::warning(fmt::format("Could not save the profile: {}", Files::last_error));
        return;
    }
    // The file on disk becomes the backup first; a damaged one is never copied over a good backup.
    if (_file_good) {
        PackedByteArray previous;
        Error kept = Files::read_file(path, previous, FILE_LIMIT);
        if (kept == OK) kept = Files::replace_atomically(path + BACKUP_SUFFIX, previous);
        if (kept != OK)
            Log::warning(fmt::format("Could not keep the profile's backup: {}", Files::last_error));
    }
    if (Files::replace_text_atomically(path, text) != OK) {
        Log::warning(fmt::format("Could not save the profile: {}", Files::last_error));
        return;
    }
    _file_good = true;
}

void Profile::_enter_tree() {
    // Read once, when the service first starts; the file is never reloaded during the process.
    if (_started) return;
    _started = true;
    if (Services::automated_run()) persistent = false;
    if (persistent) load();
}
