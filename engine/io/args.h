#pragma once

#include <string_view>
#include <vector>

#include "engine/core/variant.h"

// The process's arguments: those before `--` (the command line, such as `--headless --frames 120`) and the
// user arguments after it (such as `-- --capture`). The game's own switches are honoured in either list.
class Args {
public:
    Args() = default;
    // argv[0] is the program and is skipped.
    Args(int argc, const char* const* argv);
    explicit Args(std::vector<String> arguments);

    const std::vector<String>& get_command_line() const { return _command_line; }
    const std::vector<String>& get_user() const { return _user; }

    // The flag among either list.
    bool has(std::string_view flag) const;
    bool has_user(std::string_view flag) const;
    // The value given as `flag value` or `flag=value`; false when the flag is absent or has no value.
    bool get_value(std::string_view flag, String& out) const;

    bool capture() const { return has("--capture"); }
    bool release_smoke() const { return has("--release-smoke"); }
    bool touch() const { return has("--touch"); }
    bool headless() const { return has("--headless"); }
    // Started on a developer test scene: some argument is a resource path inside the `tests/` folder.
    bool on_test_scene() const;

    // The arguments of this process, as set by main; empty until then.
    static const Args& process();
    static void set_process(Args args);

private:
    std::vector<String> _command_line;
    std::vector<String> _user;
};
