#pragma once

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/io/resource.h"

// Loads resources by logical path ("assets/turret.png", "assets/lighting/soft_light") once and shares
// them. A missing or unreadable resource is reported once in the warning log and replaced by the type's
// visible placeholder, so a lost file shows up on screen instead of crashing the game.
//
// A resource type T provides:
//   static std::shared_ptr<T> load_from_file(const String& file, Error& error);
//   static std::shared_ptr<T> make_placeholder();
class ResourceLoader {
public:
    // The extensions tried, in order, for a logical path that names none.
    static const std::vector<String>& extensions();

    // The folder that logical paths are relative to: QUORVEL_RESOURCES, else the first share/quorvel
    // beside the executable or up to three folders above it, else the installed one.
    static String get_resource_root();
    // The first share/quorvel in `dir` or up to three folders above it; empty when none exists.
    static String find_share_near(const String& dir);
    // Forgets the root found so far (tests that change QUORVEL_RESOURCES call it).
    static void reset_resource_root();

    // The file a logical path stands for, or an empty string when none exists. The exact name wins;
    // a path without an extension then tries each of extensions().
    static String resolve(const String& logical_path);
    static bool exists(const String& logical_path) { return !resolve(logical_path).empty(); }

    template <class T>
    static std::shared_ptr<T> load(const String& logical_path) {
        std::shared_ptr<Resource> cached = _find(logical_path, typeid(T));
        if (cached) return std::static_pointer_cast<T>(cached);
        Error err = ERR_FILE_NOT_FOUND;
        std::shared_ptr<T> res;
        String file = resolve(logical_path);
        if (!file.empty()) res = T::load_from_file(file, err);
        if (!res) {
            _report_missing(logical_path, file.empty() ? ERR_FILE_NOT_FOUND : err);
            res = T::make_placeholder();
            res->set_placeholder(true);
        }
        res->set_path(logical_path);
        _store(logical_path, typeid(T), res);
        return res;
    }

    // Reads a whole file that a loader decodes; files above MAX_FILE_BYTES are refused.
    [[nodiscard]] static Error read_file(const String& file, std::vector<uint8_t>& out);
    static constexpr size_t MAX_FILE_BYTES = size_t(512) << 20;

    // Whether a resource of this path is in the cache (loaded or replaced by a placeholder).
    template <class T>
    static bool is_cached(const String& logical_path) {
        return _find(logical_path, typeid(T)) != nullptr;
    }
    // Drops every cached resource; users keep the ones they hold.
    static void clear_cache();

private:
    static std::shared_ptr<Resource> _find(const String& path, std::type_index type);
    static void _store(const String& path, std::type_index type, std::shared_ptr<Resource> res);
    static void _report_missing(const String& path, Error err);
};
