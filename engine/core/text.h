#pragma once

#include <fmt/printf.h>

#include <string>
#include <string_view>

// UTF-8 text helpers and the printf-style formatting of the game's "%d" and "%s" texts.
class Text {
public:
    // Without the white space (spaces, tabs, line breaks and other control characters) at both ends.
    static std::string trim(std::string_view text);
    // The number of code points; a stray byte of a broken sequence counts as one.
    static size_t length(std::string_view text);
    // The first `count` code points, never cutting a character in two.
    static std::string left(std::string_view text, size_t count);
    static bool is_valid_utf8(std::string_view text);

    // printf-style formatting ("Needs %d more point%s"). A pattern that does not fit its arguments gives the
    // pattern itself instead of throwing into the game.
    template <class... Args>
    static std::string format(std::string_view pattern, const Args&... args) {
        try {
            return fmt::sprintf(pattern, args...);
        } catch (const std::exception&) {
            return std::string(pattern);
        }
    }
};
