#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// Whole-file operations and the user data directory. Every operation answers an Error and, on failure,
// leaves the system's reason in `last_error` (for messages such as "Could not save the profile: %s").
class Files {
public:
    static String last_error;

    // `QUORVEL_DATA_DIR` when set, else `$XDG_DATA_HOME/quorvel`, else `~/.local/share/quorvel`; created
    // when missing. Empty when it cannot be created (then `last_error` says why).
    static String user_data_dir();
    // A file in the user data directory.
    static String user_path(std::string_view name);

    static bool exists(const String& path);
    // The size of a regular file in bytes, or -1 when there is none.
    static int64_t size(const String& path);

    // Reads the whole file. A file larger than `max_size` (when not negative) is ERR_FILE_CORRUPT and is
    // not read.
    [[nodiscard]] static Error read_file(const String& path, PackedByteArray& out, int64_t max_size = -1);
    [[nodiscard]] static Error read_text(const String& path, String& out, int64_t max_size = -1);

    // Writes the whole file in place, replacing what was there; with `sync` it is flushed to the disk
    // before the call returns.
    [[nodiscard]] static Error write_file(const String& path, const uint8_t* data, size_t size,
                                          bool sync = false);
    [[nodiscard]] static Error write_file(const String& path, const PackedByteArray& data,
                                          bool sync = false) {
        return write_file(path, data.data(), data.size(), sync);
    }
    [[nodiscard]] static Error write_text(const String& path, std::string_view text, bool sync = false) {
        return write_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), sync);
    }

    // Replaces `path` so that it holds either its old content or the whole new one, whatever fails: the
    // data goes to a temporary file beside it, which is flushed to the disk and renamed over `path`, and
    // then the folder itself is flushed so the rename survives a power cut. The file gets the permission
    // bits `mode`; PRIVATE for what only its user may read.
    static constexpr unsigned SHARED = 0644;
    static constexpr unsigned PRIVATE = 0600;
    [[nodiscard]] static Error replace_atomically(const String& path, const uint8_t* data, size_t size,
                                                  unsigned mode = SHARED);
    [[nodiscard]] static Error replace_atomically(const String& path, const PackedByteArray& data,
                                                  unsigned mode = SHARED) {
        return replace_atomically(path, data.data(), data.size(), mode);
    }
    [[nodiscard]] static Error replace_text_atomically(const String& path, std::string_view text,
                                                       unsigned mode = SHARED) {
        return replace_atomically(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), mode);
    }

    // Flushes the folder that holds `path` to the disk, so a rename into it survives a power cut.
    [[nodiscard]] static Error sync_folder_of(const String& path);

    // Copies a file's bytes over `to`, replacing it, and flushes the copy to the disk.
    [[nodiscard]] static Error copy(const String& from, const String& to);
    // Renames `from` to `to`, replacing `to` when it exists.
    [[nodiscard]] static Error rename(const String& from, const String& to);
    // Removing a file that does not exist is ERR_FILE_NOT_FOUND.
    [[nodiscard]] static Error remove(const String& path);
    // Creates a folder and its missing parents.
    [[nodiscard]] static Error make_dir_recursive(const String& path);
};
