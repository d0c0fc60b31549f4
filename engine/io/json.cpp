/*
 * Turns JSON text into Variants through the parser's event interface, and Variants into text
 * through an ordered JSON tree. While reading, a stack holds the containers still open; a finished
 * value goes into the top one, or becomes the root when the stack is empty. Exceptions are caught
 * in both public functions and end up in the shared last_error. Reading and writing obey the same
 * depth limit, so nesting that can be written can also be read back.
 */
#include "engine/io/json.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

String Json::last_error;

namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

// Builds the value straight from the parser's events, so nesting is checked as it opens.
class Builder : public nlohmann::json_sax<json> {
public:
    Variant root;
    String error;

    bool null() override { return add(Variant()); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(static_cast<int64_t>(v)); }
    bool number_unsigned(number_unsigned_t v) override {
        // 9223372036854775807 stays an integer; 9223372036854775808 becomes a real and may lose
        // its last digits.
        if (v <= static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return add(static_cast<int64_t>(v));
        return add(static_cast<double>(v));  // beyond 64-bit integers: kept as the real it is
    }
    bool number_float(number_float_t v, const string_t& text) override {
        if (!std::isfinite(v)) return fail(fmt::format("number out of range: {}", text));
        return add(static_cast<double>(v));
    }
    bool string(string_t& v) override { return add(String(std::move(v))); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return open(Dictionary()); }
    bool key(string_t& k) override {
        // The parser reports a key only inside an open object and before its value, so the top
        // frame is that object and the key waits there for add.
        _stack.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        if (error.empty()) error = fmt::format("{} (at byte {})", ex.what(), position);
        return false;
    }

private:
    struct Frame {
        Variant container;
        // The key whose value is still to come; unused while the container is an array.
        String key;
    };

    // Returning false from an event stops the parser. The first reason is kept, as it is closest
    // to the cause.
    bool fail(String why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool add(Variant v) {
        if (_stack.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = _stack.back();
        if (Array* a = top.container.get_if<Array>()) {
            a->items().push_back(std::move(v));
        } else {
            (*top.container.get_if<Dictionary>())[Variant(std::move(top.key))] = std::move(v);
            top.key.clear();
        }
        return true;
    }
    bool open(Variant container) {
        // Tested before the push: with 256 containers open, the 257th is refused.
        if (static_cast<int>(_stack.size()) >= Json::MAX_DEPTH) return fail("nested too deep");
        _stack.push_back(Frame{std::move(container), String()});
        return true;
    }
    bool close() {
        // The frame is popped before add runs, so the finished container lands in its parent and
        // not in itself. An empty stack makes it the root.
        Variant done = std::move(_stack.back().container);
        _stack.pop_back();
        return add(std::move(done));
    }
    std::vector<Frame> _stack;
};

ordered to_json(const Variant& v, int depth) {
    // As deep as the reader takes, and no deeper: a deeper container is written as null.
    bool container = v.get_type() == Variant::ARRAY || v.get_type() == Variant::DICTIONARY;
    // Depth starts at 1 for the outermost container, so 256 levels are written, as many as the
    // reader takes.
    if (container && depth > Json::MAX_DEPTH) return nullptr;
    switch (v.get_type()) {
        case Variant::NIL:
            return nullptr;
        case Variant::BOOL:
            return *v.get_if<bool>();
        case Variant::INT:
            return *v.get_if<int64_t>();
        case Variant::FLOAT: {
            double d = *v.get_if<double>();
            // JSON has no notation for infinity or NaN.
            if (!std::isfinite(d)) return nullptr;
            return d;
        }
        case Variant::STRING:
            return *v.get_if<String>();
        case Variant::STRING_NAME:
            return v.get_if<StringName>()->str();
        case Variant::PACKED_BYTE_ARRAY: {
            ordered a = ordered::array();
            for (uint8_t b : *v.get_if<PackedByteArray>()) a.push_back(b);
            return a;
        }
        case Variant::ARRAY: {
            ordered a = ordered::array();
            for (const Variant& item : *v.get_if<Array>()) a.push_back(to_json(item, depth + 1));
            return a;
        }
        case Variant::DICTIONARY: {
            ordered o = ordered::object();
            const Dictionary& d = *v.get_if<Dictionary>();
            // Keys that differ in type but share a text form collide, and the later value wins.
            for (int64_t i = 0; i < d.size(); ++i)
                o[d.key_at(i).to_string()] = to_json(d.value_at(i), depth + 1);
            return o;
        }
        default:
            // Read back, these arrive as plain strings and not as their former type.
            return v.to_string();
    }
}

}  // namespace

Error Json::parse(std::string_view text, Variant& out) {
    out = Variant();
    last_error.clear();
    Builder builder;
    bool ok = false;
    // An exception from the library or from building a value is turned into an ordinary parse
    // error.
    try {
        ok = json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        builder.error = e.what();
        ok = false;
    }
    if (!ok) {
        last_error = builder.error.empty() ? String("not valid JSON") : builder.error;
        return ERR_PARSE_ERROR;
    }
    // Reached only after the whole text was accepted, so a partly built root never gets out.
    out = std::move(builder.root);
    return OK;
}

String Json::stringify(const Variant& value, std::string_view indent) {
    try {
        ordered j = to_json(value, 1);
        // A width of -1 puts everything on one line. Two spaces give width 2 and fill ' '; only
        // the first character of `indent` is used.
        int width = indent.empty() ? -1 : static_cast<int>(indent.size());
        char fill = indent.empty() ? ' ' : indent[0];
        // Texts that are not UTF-8 are written with replacement characters instead of failing.
        return j.dump(width, fill, false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        last_error = e.what();
        // Also the text of a nil value, so the result alone does not reveal a failure.
        return "null";
    }
}
