/*
 * Works on whole files through POSIX descriptors and finds the folder for the user's data. Failed
 * system calls go through one helper that records path and reason in the shared last_error and
 * hands back the code, so a caller can return it in one expression. Success does not clear
 * last_error, so read it only after an error. The fault injector is asked before chosen steps, and
 * an injected fault takes the same cleanup path as a real one.
 */
#include "engine/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/io/file_faults.h"

String Files::last_error;

namespace {

// The caller passes errno by value, so building the message cannot disturb the reason it reports.
[[nodiscard]] Error fail(Error code, const String& path, int err) {
    Files::last_error = path + ": " + std::strerror(err);
    return code;
}

// Also serves mkstemp. An errno not listed, such as EMFILE, becomes ERR_FILE_CANT_OPEN.
[[nodiscard]] Error open_error(int err) {
    switch (err) {
        case ENOENT:
            return ERR_FILE_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERR_FILE_NO_PERMISSION;
        case ENAMETOOLONG:
        case ENOTDIR:
        case EISDIR:
            return ERR_FILE_BAD_PATH;
        case EBUSY:
        case ETXTBSY:
            return ERR_FILE_ALREADY_IN_USE;
        default:
            return ERR_FILE_CANT_OPEN;
    }
}

// Works on the text alone: "save" gives ".", "/save" gives "/" and "a/b/save" gives "a/b". The
// root needs its own case because the substring before its slash is empty.
String folder_of(const String& path) {
    size_t slash = path.find_last_of('/');
    if (slash == String::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The raw steps, uncounted by the fault injector; the public operations count each step they stand for.
[[nodiscard]] Error write_all(int fd, const uint8_t* data, size_t size, const String& path) {
    // One write may take only part of the data: if 4096 of 10000 bytes are accepted, the next
    // round starts 4096 further on with 5904 left.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return fail(ERR_FILE_CANT_WRITE, path, errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return OK;
}

[[nodiscard]] Error read_all(int fd, PackedByteArray& out, const String& path) {
    uint8_t buffer[65536];
    // Reads until the end of the file rather than up to a known size. It appends, so callers pass
    // an empty array, and after an error the bytes read so far are still in it.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ERR_FILE_CANT_READ, path, errno);
        }
        if (n == 0) return OK;
        out.insert(out.end(), buffer, buffer + n);
    }
}

[[nodiscard]] Error sync_folder(const String& folder) {
    // Counts as an FSYNC like a file's own flush, so in replace_atomically the first FSYNC is the
    // file and the second the folder.
    if (FileFaults::should_fail(FileFaults::FSYNC)) return fail(ERR_FILE_CANT_WRITE, folder, EIO);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(ERR_FILE_CANT_WRITE, folder, errno);
    int rc = ::fsync(fd);
    // Taken before close, which may overwrite errno.
    int err = errno;
    ::close(fd);
    return rc == 0 ? OK : fail(ERR_FILE_CANT_WRITE, folder, err);
}

}  // namespace

String Files::user_data_dir() {
    String dir;
    const char* override_dir = std::getenv("QUORVEL_DATA_DIR");
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A variable that is set but empty counts as unset, and a relative XDG_DATA_HOME is passed
    // over in favour of HOME.
    if (override_dir && *override_dir) {
        dir = override_dir;
    } else if (xdg && *xdg == '/') {
        dir = String(xdg) + "/quorvel";
    } else if (home && *home) {
        dir = String(home) + "/.local/share/quorvel";
    } else {
        last_error = "no home folder to keep the game's files in";
        return String();
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // Runs on each call, so a folder deleted while the game runs is created again.
    if (make_dir_recursive(dir) != OK) return String();
    return dir;
}

// Creates the data folder on the way, but neither the file nor any folder named inside `name`.
String Files::user_path(std::string_view name) {
    String dir = user_data_dir();
    if (dir.empty()) return String();
    return dir + "/" + String(name);
}

bool Files::exists(const String& path) {
    // stat follows symbolic links, so a folder counts as existing and a dangling link does not.
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

int64_t Files::size(const String& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

Error Files::read_file(const String& path, PackedByteArray& out, int64_t max_size) {
    out.clear();
    if (FileFaults::should_fail(FileFaults::OPEN_READ)) return fail(ERR_FILE_CANT_OPEN, path, EIO);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(open_error(errno), path, errno);
    struct stat st;
    // Checks the open descriptor and not the path, so the file examined is the one that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ERR_FILE_CANT_READ, path, EISDIR);
    }
    if (max_size >= 0 && st.st_size > max_size) {
        ::close(fd);
        last_error = path + ": larger than " + std::to_string(max_size) + " bytes";
        return ERR_FILE_CORRUPT;
    }
    // Only saves reallocations; the size may still change, hence the second limit check after
    // reading.
    out.reserve(static_cast<size_t>(st.st_size));
    Error e = read_all(fd, out, path);
    ::close(fd);
    if (e == OK && max_size >= 0 && static_cast<int64_t>(out.size()) > max_size) {
        last_error = path + ": larger than " + std::to_string(max_size) + " bytes";
        e = ERR_FILE_CORRUPT;  // it grew while being read
    }
    if (e != OK) out.clear();
    return e;
}

Error Files::read_text(const String& path, String& out, int64_t max_size) {
    PackedByteArray bytes;
    Error e = read_file(path, bytes, max_size);
    // On failure `bytes` is empty, so `out` is emptied too.
    out.assign(bytes.begin(), bytes.end());
    return e;
}

// Opening truncates the file, so any later failure leaves it empty or cut short; content that must
// survive belongs in replace_atomically. The 0644 applies, less the umask, only when the file is
// created.
Error Files::write_file(const String& path, const uint8_t* data, size_t size, bool sync) {
    if (FileFaults::should_fail(FileFaults::OPEN_WRITE)) return fail(ERR_FILE_CANT_OPEN, path, ENOSPC);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(open_error(errno), path, errno);
    // Counts as one WRITE, however many system calls the data takes.
    Error e = FileFaults::should_fail(FileFaults::WRITE) ? fail(ERR_FILE_CANT_WRITE, path, ENOSPC)
                                                         : write_all(fd, data, size, path);
    if (e == OK && sync) {
        if (FileFaults::should_fail(FileFaults::FSYNC))
            e = fail(ERR_FILE_CANT_WRITE, path, EIO);
        else if (::fsync(fd) != 0)
            e = fail(ERR_FILE_CANT_WRITE, path, errno);
    }
    // Some file systems report a failed write only at close. The descriptor is closed in every
    // case, and an earlier error keeps its place.
    if (::close(fd) != 0 && e == OK) e = fail(ERR_FILE_CANT_WRITE, path, errno);
    return e;
}

Error Files::replace_atomically(const String& path, const uint8_t* data, size_t size, unsigned mode) {
    if (FileFaults::should_fail(FileFaults::OPEN_WRITE)) return fail(ERR_FILE_CANT_OPEN, path, ENOSPC);
    // The temporary file must sit in the same folder, because rename cannot cross file systems.
    // mkstemp overwrites the X's in place, so `temp` holds the real name afterwards.
    String temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(open_error(errno), path, errno);
    // The temporary file is made readable by its user alone and only then widened, so a private file is
    // never readable by others on its way.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        // Saved because close and unlink may change errno before it is reported.
        const int reason = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(ERR_FILE_CANT_WRITE, path, reason);
    }
    Error e = FileFaults::should_fail(FileFaults::WRITE) ? fail(ERR_FILE_CANT_WRITE, temp, ENOSPC)
                                                         : write_all(fd, data, size, temp);
    // The data must be on the disk before the rename; otherwise a power cut could leave the final
    // name on a file whose content never arrived.
    if (e == OK) {
        if (FileFaults::should_fail(FileFaults::FSYNC))
            e = fail(ERR_FILE_CANT_WRITE, temp, EIO);
        else if (::fsync(fd) != 0)
            e = fail(ERR_FILE_CANT_WRITE, temp, errno);
    }
    if (::close(fd) != 0 && e == OK) e = fail(ERR_FILE_CANT_WRITE, temp, errno);
    if (e == OK) {
        if (FileFaults::should_fail(FileFaults::RENAME))
            e = fail(ERR_FILE_CANT_WRITE, path, EIO);
        else if (::rename(temp.c_str(), path.c_str()) != 0)
            e = fail(ERR_FILE_CANT_WRITE, path, errno);
    }
    // Up to here `path` is untouched, so dropping the temporary file restores the starting state.
    if (e != OK) {
        ::unlink(temp.c_str());
        return e;
    }
    // An error from this step comes after the rename: `path` already shows the new content, and
    // only its survival of a power cut is in doubt.
    return sync_folder_of(path);
}

Error Files::sync_folder_of(const String& path) {
    return sync_folder(folder_of(path));
}

Error Files::copy(const String& from, const String& to) {
    // The whole copy counts as one COPY; its own writes and flush are not counted.
    if (FileFaults::should_fail(FileFaults::COPY)) return fail(ERR_FILE_CANT_WRITE, to, ENOSPC);
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fail(open_error(errno), from, errno);
    // The source is held in memory and read completely before `to` is opened, so an unreadable
    // source leaves the target as it was.
    PackedByteArray bytes;
    Error e = read_all(in, bytes, from);
    ::close(in);
    if (e != OK) return e;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // For the target, ENOENT means its folder is missing. Mapping it to ERR_FILE_BAD_PATH keeps
    // ERR_FILE_NOT_FOUND for a missing source.
    if (out < 0)
        return fail(open_error(errno) == ERR_FILE_NOT_FOUND ? ERR_FILE_BAD_PATH : open_error(errno), to,
                    errno);
    e = write_all(out, bytes.data(), bytes.size(), to);
    if (e == OK && ::fsync(out) != 0) e = fail(ERR_FILE_CANT_WRITE, to, errno);
    if (::close(out) != 0 && e == OK) e = fail(ERR_FILE_CANT_WRITE, to, errno);
    return e;
}

Error Files::rename(const String& from, const String& to) {
    if (FileFaults::should_fail(FileFaults::RENAME)) return fail(ERR_FILE_CANT_WRITE, to, EIO);
    // Does not flush the folder; a caller that needs the rename to survive a power cut calls
    // sync_folder_of afterwards.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return fail(errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_WRITE, from, errno);
    return OK;
}

Error Files::remove(const String& path) {
    if (::unlink(path.c_str()) != 0) return fail(errno == ENOENT ? ERR_FILE_NOT_FOUND : FAILED, path, errno);
    return OK;
}

Error Files::make_dir_recursive(const String& path) {
    if (path.empty()) return ERR_FILE_BAD_PATH;
    String partial;
    size_t pos = 0;
    while (pos != String::npos) {
        // Visits each prefix that ends before a slash, then the whole path: "/a/b" tries "/a" and
        // then "/a/b", where find gives npos and ends the loop.
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty() || partial == "/") continue;
        // An existing name is accepted here even if it is a file; the stat below settles whether
        // the full path is a folder.
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return fail(ERR_CANT_CREATE, partial, errno);
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return fail(ERR_CANT_CREATE, path, ENOTDIR);
    return OK;
}
