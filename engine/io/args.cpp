/*
 * Splits a process's arguments at the first `--` and answers questions about flags and values by
 * scanning the two lists afresh on each call. Lookups cover both lists, with has_user limited to
 * the second. One shared instance sits behind process() and set_process(), so process() answers
 * from empty lists until it is set.
 */
#include "engine/io/args.h"

#include <algorithm>

namespace {

// Built on first use, so static initialisers elsewhere can call it in any order.
Args& process_args() {
    static Args args;
    return args;
}

bool contains(const std::vector<String>& list, std::string_view flag) {
    return std::find(list.begin(), list.end(), flag) != list.end();
}

bool value_in(const std::vector<String>& list, std::string_view flag, String& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        const String& a = list[i];
        if (a == flag) {
            if (i + 1 >= list.size()) return false;
            out = list[i + 1];
            return true;
        }
        // `--frames=120` against `--frames`: the character at index 8 is `=`, so the value is
        // `120`, while `--framesize=3` has `i` there and is passed over.
        if (a.size() > flag.size() && a.compare(0, flag.size(), flag) == 0 && a[flag.size()] == '=') {
            out = a.substr(flag.size() + 1);
            return true;
        }
    }
    return false;
}

}  // namespace

Args::Args(int argc, const char* const* argv) {
    std::vector<String> all;
    for (int i = 1; i < argc; ++i) all.emplace_back(argv[i] ? argv[i] : "");
    *this = Args(std::move(all));
}

Args::Args(std::vector<String> arguments) {
    // Only the first `--` divides; a later one stays among the user arguments.
    auto split = std::find(arguments.begin(), arguments.end(), "--");
    _command_line.assign(arguments.begin(), split);
    if (split != arguments.end()) _user.assign(split + 1, arguments.end());
}

bool Args::has(std::string_view flag) const {
    return contains(_command_line, flag) || contains(_user, flag);
}

bool Args::has_user(std::string_view flag) const {
    return contains(_user, flag);
}

bool Args::get_value(std::string_view flag, String& out) const {
    return value_in(_command_line, flag, out) || value_in(_user, flag, out);
}

bool Args::on_test_scene() const {
    auto is_test_path = [](const String& a) {
        for (std::string_view prefix : {"res://tests/", "tests/", "./tests/"})
            if (a.compare(0, prefix.size(), prefix) == 0 && a.size() > prefix.size()) return true;
        return false;
    };
    return std::any_of(_command_line.begin(), _command_line.end(), is_test_path) ||
           std::any_of(_user.begin(), _user.end(), is_test_path);
}

const Args& Args::process() {
    return process_args();
}

void Args::set_process(Args args) {
    process_args() = std::move(args);
}
