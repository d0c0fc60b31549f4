#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// An interned name: two names with the same characters share one pointer, so comparing ids
// (items, callings, groups, signals) is a pointer comparison.
class StringName {
public:
    StringName() = default;
    StringName(const char* text) : StringName(std::string_view(text)) {}
    StringName(const std::string& text) : StringName(std::string_view(text)) {}
    explicit StringName(std::string_view text);

    const std::string& str() const;
    const char* c_str() const { return str().c_str(); }
    bool empty() const { return _data == nullptr; }
    std::size_t hash() const { return std::hash<const void*>()(_data); }

    bool operator==(const StringName& other) const { return _data == other._data; }
    bool operator!=(const StringName& other) const { return _data != other._data; }
    bool operator==(std::string_view text) const { return str() == text; }
    bool operator==(const char* text) const { return str() == text; }
    // Ordering by characters, so sorted output does not depend on allocation addresses.
    bool operator<(const StringName& other) const { return str() < other.str(); }

private:
    const std::string* _data = nullptr;  // nullptr is the empty name
};

template <>
struct std::hash<StringName> {
    std::size_t operator()(const StringName& name) const noexcept { return name.hash(); }
};
