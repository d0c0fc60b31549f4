/*
 * Reads settings text line by line into an ordered list of sections, each an ordered list of keys
 * and values, and writes that list back as text. parse tries the value forms from strictest to
 * loosest, and write_value picks spellings that keep finite values in their type. Both parse and
 * outside callers store through set_value, which limits what is held to four types, so the writer
 * need handle no others. Searches are linear and compare names exactly. The last_error text is
 * shared by all instances and is not cleared by a later success.
 */
#include "engine/io/config_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/io/files.h"

String ConfigFile::last_error;

namespace {

// Carriage returns count as blanks, so text with Windows line ends parses the same. The result is
// a view into the caller's text and lives no longer than it.
std::string_view trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// Wants a non-empty view, since s[0] is read before any length test; parse checks that first.
// Digits are checked by hand because strtoll alone would also accept leading blanks.
bool parse_int(std::string_view s, int64_t& out) {
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    String text(s);
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // A number beyond 64 bits is refused here, so parse goes on to parse_real: 9223372036854775808
    // is kept as a real.
    if (errno == ERANGE || *end != '\0') return false;
    out = v;
    return true;
}

bool parse_real(std::string_view s, double& out) {
    // Only plain decimal notation: no hexadecimal, no "inf" or "nan" words.
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return false;
    String text(s);
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // `1.2.3` leaves text after the number, `-` yields no number and `1e999` overflows to
    // infinity; each is refused and ends up as a bare word.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// A quoted text: the opening quote is s[0]; answers false when it is not closed at the very end.
bool parse_quoted(std::string_view s, String& out) {
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        // The first unescaped quote must be the last character: `"a" b` fails, while `""` gives an
        // empty text.
        if (c == '"') return i == s.size() - 1;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash takes the next character with it, so in `"a\"` the last quote belongs to the
        // text and the closing one is missing.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            default:
                return false;
        }
    }
    return false;
}

// Escapes exactly what parse_quoted undoes. A raw newline would cut the value in two, because
// parse splits lines before it looks at quotes. The quotes themselves keep a text such as `12` or
// `true` from returning as a number or truth value.
String quote(const String& s) {
    String out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

String write_value(const Variant& v) {
    switch (v.get_type()) {
        case Variant::BOOL:
            return *v.get_if<bool>() ? "true" : "false";
        case Variant::INT:
            return fmt::format("{}", *v.get_if<int64_t>());
        case Variant::FLOAT: {
            // Shortest text that reads back to the same real, always recognisable as a real.
            double d = *v.get_if<double>();
            // A real such as 3.0 may come out as `3`, which parse would store as a whole number;
            // the added `.0` prevents that.
            String text = fmt::format("{}", d);
            // A non-finite real is written as its word, which reads back as a text and so as the default.
            if (std::isfinite(d) && text.find_first_of(".e") == String::npos) text += ".0";
            return text;
        }
        default:
            return quote(v.to_string());
    }
}

}  // namespace

Error ConfigFile::load(const String& path) {
    String text;
    Error e = Files::read_text(path, text);
    if (e != OK) {
        last_error = Files::last_error;
        return e;
    }
    return parse(text);
}

Error ConfigFile::parse(std::string_view text) {
    // Results gather in a separate object that replaces this one only after the last line, so an
    // early return changes nothing here.
    ConfigFile read;
    String section;
    size_t line_number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++line_number;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 2) {
                last_error = fmt::format("line {}: a section name wants [brackets]", line_number);
                return ERR_PARSE_ERROR;
            }
            section = String(trim(line.substr(1, line.size() - 2)));
            // A header without keys is recorded too, so it survives a save; a repeated header adds
            // to the earlier section of that name.
            if (!read.has_section(section)) read._sections.push_back(Section{section, {}});
            continue;
        }
        // The first `=` divides, so `a=b=c` has key `a` and value `b=c`. Comment signs count only
        // at the start of a line: `a=5 ; x` holds the text `5 ; x`.
        size_t eq = line.find('=');
        std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
        if (key.empty()) {
            last_error = fmt::format("line {}: expected key=value", line_number);
            return ERR_PARSE_ERROR;
        }
        std::string_view raw = trim(line.substr(eq + 1));
        Variant value;
        int64_t i;
        double r;
        String s;
        if (raw == "true" || raw == "false") {
            value = raw == "true";
        } else if (!raw.empty() && raw[0] == '"') {
            if (!parse_quoted(raw, s)) {
                last_error = fmt::format("line {}: the text of \"{}\" is not closed or has a bad escape",
                                         line_number, key);
                return ERR_PARSE_ERROR;
            }
            value = std::move(s);
        } else if (!raw.empty() && parse_int(raw, i)) {
            value = i;
        } else if (!raw.empty() && parse_real(raw, r)) {
            value = r;
        } else {
            value = String(raw);  // a bare word: kept as the text it is
        }
        // A key repeated within a section takes the later value but keeps its first place.
        read.set_value(section, key, value);
    }
    *this = std::move(read);
    return OK;
}

Error ConfigFile::save(const String& path) const {
    Error e = Files::replace_text_atomically(path, to_text());
    if (e != OK) last_error = Files::last_error;
    return e;
}

String ConfigFile::to_text() const {
    String out;
    for (const Section& section : _sections) {
        if (!out.empty()) out += "\n";
        // The unnamed section needs no header when it comes first. Further down it is written as
        // `[]`, or its keys would read back into the section above.
        if (!section.first.empty() || &section != &_sections.front()) out += "[" + section.first + "]\n";
        for (const auto& [key, value] : section.second) out += key + "=" + write_value(value) + "\n";
    }
    return out;
}

bool ConfigFile::has_section(std::string_view section) const {
    return std::any_of(_sections.begin(), _sections.end(),
                       [&](const Section& s) { return s.first == section; });
}

bool ConfigFile::has_section_key(std::string_view section, std::string_view key) const {
    return find(section, key) != nullptr;
}

std::vector<String> ConfigFile::get_sections() const {
    std::vector<String> names;
    for (const Section& s : _sections) names.push_back(s.first);
    return names;
}

std::vector<String> ConfigFile::get_section_keys(std::string_view section) const {
    std::vector<String> keys;
    for (const Section& s : _sections)
        if (s.first == section)
            for (const auto& entry : s.second) keys.push_back(entry.first);
    return keys;
}

// The pointer leads into the stored entries, so it holds only until the file is changed; null
// means absent.
const Variant* ConfigFile::find(std::string_view section, std::string_view key) const {
    for (const Section& s : _sections) {
        if (s.first != section) continue;
        for (const auto& entry : s.second)
            if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

Variant ConfigFile::get_value(std::string_view section, std::string_view key, const Variant& fallback) const {
    const Variant* v = find(section, key);
    return v ? *v : fallback;
}

bool ConfigFile::get_bool(std::string_view section, std::string_view key, bool fallback) const {
    const Variant* v = find(section, key);
    return v && v->get_type() == Variant::BOOL ? *v->get_if<bool>() : fallback;
}

// Reals are not rounded: `5.0` yields the fallback.
int64_t ConfigFile::get_int(std::string_view section, std::string_view key, int64_t fallback) const {
    const Variant* v = find(section, key);
    return v && v->get_type() == Variant::INT ? *v->get_if<int64_t>() : fallback;
}

double ConfigFile::get_real(std::string_view section, std::string_view key, double fallback) const {
    const Variant* v = find(section, key);
    return v && v->is_num() ? v->to_float() : fallback;
}

String ConfigFile::get_string(std::string_view section, std::string_view key, const String& fallback) const {
    const Variant* v = find(section, key);
    return v && v->is_string() ? v->to_string() : fallback;
}

void ConfigFile::set_value(std::string_view section, std::string_view key, const Variant& value) {
    // Copied before the list is touched, so value may refer to an entry of this same file.
    Variant stored = value;
    switch (value.get_type()) {
        case Variant::BOOL:
        case Variant::INT:
        case Variant::FLOAT:
        case Variant::STRING:
            break;
        default:
            stored = value.to_string();
    }
    auto s = std::find_if(_sections.begin(), _sections.end(),
                          [&](const Section& x) { return x.first == section; });
    if (s == _sections.end()) {
        _sections.push_back(Section{String(section), {}});
        // push_back may move the list's storage, so the iterator is taken anew.
        s = _sections.end() - 1;
    }
    for (auto& entry : s->second) {
        if (entry.first == key) {
            entry.second = std::move(stored);
            return;
        }
    }
    s->second.emplace_back(String(key), std::move(stored));
}

// The section stays even when its last key goes, and an absent key or section is ignored.
void ConfigFile::erase_section_key(std::string_view section, std::string_view key) {
    for (Section& s : _sections) {
        if (s.first != section) continue;
        auto& entries = s.second;
        entries.erase(
            std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; }),
            entries.end());
    }
}
