/*
 * Turns logical paths into files below one resource root, reads whole files and keeps loaded
 * resources in a cache keyed by path and type. The header's load() drives it: _find, then resolve,
 * then _report_missing when nothing loaded, then _store. The root is searched for on first use and
 * kept until reset_resource_root. Nothing here locks this shared state, so calls must not overlap
 * between threads.
 */
#include "engine/io/resource_loader.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace {

struct Cache {
    // The type is part of the key, so one path loaded as two types gives two entries; the static
    // cast in load() relies on that.
    std::map<std::pair<String, std::type_index>, std::shared_ptr<Resource>> entries;
    String root;
    // A separate flag, because an empty root is also a valid answer: no folder was found, and the
    // search is not repeated.
    bool root_found = false;
};

Cache& cache() {
    static Cache c;
    return c;
}

String executable_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return String();
    return exe.parent_path().string();
}

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as no
// folder.
bool is_dir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

String find_root() {
    // The variable wins without a check that its folder exists; an empty value counts as unset.
    if (const char* env = std::getenv("QUORVEL_RESOURCES"); env && *env) return env;
    String exe = executable_dir();
    if (!exe.empty()) {
        String near = ResourceLoader::find_share_near(exe);
        if (!near.empty()) return near;
    }
#ifdef QUORVEL_INSTALL_PREFIX
    fs::path installed = fs::path(QUORVEL_INSTALL_PREFIX) / "share" / "quorvel";
    if (is_dir(installed)) return installed.string();
#endif
    return String();
}

bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// A logical path never leaves the resource root: a name read from a save or a peer must not reach
// arbitrary files.
bool is_safe_logical(const String& path) {
    if (path.empty() || path[0] == '/') return false;
    // Compares whole components: "a/../b" is refused, while "a..b" passes.
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

}  // namespace

String ResourceLoader::find_share_near(const String& start) {
    fs::path dir = start;
    for (int up = 0; up <= 3; ++up) {
        fs::path candidate = dir / "share" / "quorvel";
        if (is_dir(candidate)) return candidate.string();
        // The parent of "/" is "/" itself, so the climb ends there. From "/opt/q/bin" the folders
        // tried are "/opt/q/bin", "/opt/q", "/opt" and "/".
        if (!dir.has_parent_path() || dir.parent_path() == dir) break;
        dir = dir.parent_path();
    }
    return String();
}

const std::vector<String>& ResourceLoader::extensions() {
    static const std::vector<String> list = {".png", ".svg", ".wav", ".ogg", ".mp3", ".ttf", ".json", ".glsl"};
    return list;
}

String ResourceLoader::get_resource_root() {
    Cache& c = cache();
    if (!c.root_found) {
        c.root = find_root();
        c.root_found = true;
    }
    return c.root;
}

// Cached resources stay; only clear_cache drops those.
void ResourceLoader::reset_resource_root() {
    cache().root_found = false;
    cache().root.clear();
}

String ResourceLoader::resolve(const String& logical_path) {
    if (!is_safe_logical(logical_path)) return String();
    String root = get_resource_root();
    if (root.empty()) return String();
    fs::path base = fs::path(root) / logical_path;
    if (is_file(base)) return base.string();
    // Any dot suffix counts as an extension, so "assets/v1.2" is tried only by its exact name.
    if (fs::path(logical_path).has_extension()) return String();
    for (const String& ext : extensions()) {
        fs::path with = base;
        with += ext;
        if (is_file(with)) return with.string();
    }
    return String();
}

Error ResourceLoader::read_file(const String& file, std::vector<uint8_t>& out) {
    out.clear();
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return ERR_FILE_CANT_OPEN;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (out.size() + n > MAX_FILE_BYTES) {
            std::fclose(f);
            out.clear();
            return ERR_FILE_CORRUPT;
        }
        out.insert(out.end(), buf, buf + n);
    }
    // fread returns 0 both at the end and on an error, so ferror tells them apart, and it must be
    // asked before fclose. After a read error `out` still holds the bytes read so far.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? ERR_FILE_CANT_READ : OK;
}

void ResourceLoader::clear_cache() {
    cache().entries.clear();
}

std::shared_ptr<Resource> ResourceLoader::_find(const String& path, std::type_index type) {
    auto& entries = cache().entries;
    auto it = entries.find({path, type});
    return it == entries.end() ? nullptr : it->second;
}

void ResourceLoader::_store(const String& path, std::type_index type, std::shared_ptr<Resource> res) {
    // Placeholders land here too, so a missing file is not looked for again until clear_cache.
    cache().entries[{path, type}] = std::move(res);
}

void ResourceLoader::_report_missing(const String& path, Error err) {
    String root = get_resource_root();
    Log::warning_once(
        "resource:" + path,
        fmt::format("Resource \"{}\" could not be loaded ({}) from \"{}\"; a placeholder stands in", path,
                    error_name(err), root.empty() ? "no resource folder found" : root));
}
