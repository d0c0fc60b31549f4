#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A benchmark runs the real world, and the world autosaves and keeps a profile as the game does: pointed
// at the folder of whoever runs it, a benchmark would write over that person's checkpoint. Each run keeps
// its files in a fresh folder of its own, removed when it ends. A folder given in QUORVEL_DATA_DIR is used
// as it stands.
namespace {

std::string folder;

void remove_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

const bool own_folder = [] {
    const char* given = std::getenv("QUORVEL_DATA_DIR");
    if (given && *given) return false;
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    folder = pattern;
    ::setenv("QUORVEL_DATA_DIR", folder.c_str(), 1);
    std::atexit(remove_folder);
    return true;
}();

}  // namespace
