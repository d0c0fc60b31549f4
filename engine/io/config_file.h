#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// Key-value configuration text such as settings.cfg:
//
//   [audio]
//   master=0.85
//   fullscreen=false
//   address="127.0.0.1"
//   port=24567
//
// Values are truth values, whole numbers, reals (always written with a decimal point or an exponent) and
// quoted texts with \" \\ \n \r \t escapes. A bare word that is none of these is kept as a text. Lines
// starting with ';' or '#' are comments. Sections and keys keep their order, and keys this build does not
// know survive a load and a save.
class ConfigFile {
public:
    // ERR_FILE_NOT_FOUND and the other file errors, or ERR_PARSE_ERROR for a malformed line (the reason in
    // `last_error`). A failed load leaves the file's earlier contents untouched.
    [[nodiscard]] Error load(const String& path);
    [[nodiscard]] Error parse(std::string_view text);
    // Writes the whole file by an atomic replace, so a failed save never leaves half a file.
    [[nodiscard]] Error save(const String& path) const;
    String to_text() const;

    bool has_section(std::string_view section) const;
    bool has_section_key(std::string_view section, std::string_view key) const;
    std::vector<String> get_sections() const;
    std::vector<String> get_section_keys(std::string_view section) const;

    // The stored value, or `fallback` when absent.
    Variant get_value(std::string_view section, std::string_view key,
                      const Variant& fallback = Variant()) const;
    // Typed reads: a value of another kind reads as the default (a whole number serves where a real is
    // wanted).
    bool get_bool(std::string_view section, std::string_view key, bool fallback) const;
    int64_t get_int(std::string_view section, std::string_view key, int64_t fallback) const;
    double get_real(std::string_view section, std::string_view key, double fallback) const;
    String get_string(std::string_view section, std::string_view key, const String& fallback) const;

    // Keeps truth values, whole numbers, reals and texts (names as texts); a value of another kind is
    // stored as its text form.
    void set_value(std::string_view section, std::string_view key, const Variant& value);
    void erase_section_key(std::string_view section, std::string_view key);
    void clear() { _sections.clear(); }

    static String last_error;

private:
    using Section = std::pair<String, std::vector<std::pair<String, Variant>>>;
    const Variant* find(std::string_view section, std::string_view key) const;
    std::vector<Section> _sections;
};
