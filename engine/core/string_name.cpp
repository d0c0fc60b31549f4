#include "engine/core/string_name.h"

#include <mutex>
#include <unordered_set>

namespace {

struct Interned {
    std::mutex mutex;
    std::unordered_set<std::string> names;  // node-based: element addresses never move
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
    _data = &*table.names.emplace(text).first;
}

const std::string& StringName::str() const {
    return _data ? *_data : empty_string();
}
