#include "engine/core/string_name.h"

#include <mutex>
#include <unordered_set>

namespace {

// Looks a name up by its characters as given, so a name that is already known (nearly every one made
// from a literal in a hot path) costs no copy of its text.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct Interned {
    std::mutex mutex;
    // Node-based: element addresses never move.
    std::unordered_set<std::string, TextHash, std::equal_to<>> names;
};

Interned& interned() {
    static Interned* table = new Interned();  // never destroyed: names outlive static destructors
    return *table;
}

const std::string& empty_string() {
    static const std::string empty;
    return empty;
}

}  // namespace

StringName::StringName(std::string_view text) {
    if (text.empty()) return;
    Interned& table = interned();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto known = table.names.find(text);
    _data = known != table.names.end() ? &*known : &*table.names.emplace(text).first;
}

const std::string& StringName::str() const {
    return _data ? *_data : empty_string();
}
