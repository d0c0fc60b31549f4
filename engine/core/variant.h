#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/core/string_name.h"
#include "engine/core/transform2d.h"
#include "engine/core/vector2.h"

class Variant;
using String = std::string;
using PackedByteArray = std::vector<uint8_t>;

// An ordered list of values. Value semantics: copying copies the items.
class Array {
public:
    Array();
    Array(std::initializer_list<Variant> items);
    Array(const Array&);
    Array(Array&&) noexcept;
    Array& operator=(const Array&);
    Array& operator=(Array&&) noexcept;
    ~Array();

    int64_t size() const;
    bool empty() const;
    void push_back(const Variant& v);
    void append(const Variant& v) { push_back(v); }
    void resize(int64_t n);
    void clear();
    void remove_at(int64_t i);
    void insert(int64_t i, const Variant& v);
    int64_t find(const Variant& v) const;
    bool has(const Variant& v) const { return find(v) >= 0; }
    void erase(const Variant& v);
    Variant& operator[](int64_t i);
    const Variant& operator[](int64_t i) const;
    std::vector<Variant>& items() { return _items; }
    const std::vector<Variant>& items() const { return _items; }
    std::vector<Variant>::iterator begin();
    std::vector<Variant>::iterator end();
    std::vector<Variant>::const_iterator begin() const;
    std::vector<Variant>::const_iterator end() const;
    bool operator==(const Array& o) const;
    bool operator!=(const Array& o) const { return !(*this == o); }

private:
    std::vector<Variant> _items;
};

struct VariantHasher {
    std::size_t operator()(const Variant& v) const;
};

// A map that keeps the order in which keys were first inserted: files and peers read it back in that order.
class Dictionary {
public:
    Dictionary();
    Dictionary(std::initializer_list<std::pair<Variant, Variant>> entries);
    Dictionary(const Dictionary&);
    Dictionary(Dictionary&&) noexcept;
    Dictionary& operator=(const Dictionary&);
    Dictionary& operator=(Dictionary&&) noexcept;
    ~Dictionary();

    int64_t size() const;
    bool empty() const;
    bool has(const Variant& key) const;
    // The value under key, or `fallback` when absent.
    Variant get(const Variant& key, const Variant& fallback) const;
    Variant get(const Variant& key) const;
    const Variant* find(const Variant& key) const;
    Variant* find(const Variant& key);
    void set(const Variant& key, const Variant& value);
    Variant& operator[](const Variant& key);
    Variant& operator[](Variant&& key);
    // Makes room for `n` entries, so filling a dictionary of known size moves nothing.
    void reserve(int64_t n);
    bool erase(const Variant& key);
    void clear();
    const std::vector<Variant>& keys() const { return _keys; }
    const std::vector<Variant>& values() const { return _values; }
    const Variant& key_at(int64_t i) const;
    const Variant& value_at(int64_t i) const;
    Variant& value_at(int64_t i);
    // Equal when the same keys map to equal values, whatever their order.
    bool operator==(const Dictionary& o) const;
    bool operator!=(const Dictionary& o) const { return !(*this == o); }

private:
    static constexpr size_t SMALL = 8;  // up to this many keys there is no index
    void rebuild_index();
    void index_last();
    std::vector<Variant> _keys;
    std::vector<Variant> _values;
    // Key hash -> position, only past SMALL keys; held by pointer so that a dictionary, and with it every
    // value, stays small.
    std::unique_ptr<std::unordered_multimap<std::size_t, std::size_t>> _index;
};

class Variant {
public:
    enum Type : uint8_t {
        NIL,
        BOOL,
        INT,
        FLOAT,
        STRING,
        STRING_NAME,
        VECTOR2,
        RECT2,
        TRANSFORM2D,
        COLOR,
        ARRAY,
        DICTIONARY,
        PACKED_BYTE_ARRAY,
        TYPE_MAX
    };

    Variant() = default;
    Variant(std::nullptr_t) {}
    Variant(bool v) : _v(v) {}
    Variant(int v) : _v(static_cast<int64_t>(v)) {}
    Variant(unsigned v) : _v(static_cast<int64_t>(v)) {}
    Variant(long v) : _v(static_cast<int64_t>(v)) {}
    Variant(long long v) : _v(static_cast<int64_t>(v)) {}
    Variant(unsigned long v) : _v(static_cast<int64_t>(v)) {}
    Variant(unsigned long long v) : _v(static_cast<int64_t>(v)) {}
    Variant(float v) : _v(static_cast<double>(v)) {}
    Variant(double v) : _v(v) {}
    Variant(const char* v) : _v(String(v)) {}
    Variant(const String& v) : _v(v) {}
    Variant(String&& v) : _v(std::move(v)) {}
    Variant(std::string_view v) : _v(String(v)) {}
    Variant(const StringName& v) : _v(v) {}
    Variant(const Vector2& v) : _v(v) {}
    Variant(const Rect2& v) : _v(v) {}
    Variant(const Transform2D& v) : _v(v) {}
    Variant(const Color& v) : _v(v) {}
    Variant(const Array& v) : _v(v) {}
    Variant(Array&& v) : _v(std::move(v)) {}
    Variant(const Dictionary& v) : _v(v) {}
    Variant(Dictionary&& v) : _v(std::move(v)) {}
    Variant(const PackedByteArray& v) : _v(v) {}
    Variant(PackedByteArray&& v) : _v(std::move(v)) {}

    Type get_type() const { return static_cast<Type>(_v.index()); }
    bool is_nil() const { return get_type() == NIL; }
    bool is_num() const { return get_type() == INT || get_type() == FLOAT; }
    bool is_string() const { return get_type() == STRING || get_type() == STRING_NAME; }
    static const char* type_name(Type t);

    // Conversions answer a neutral value for a value of another kind; numbers convert between int and float.
    bool to_bool() const;
    int64_t to_int() const;
    double to_float() const;
    String to_string() const;  // the text form
    StringName to_string_name() const;
    Vector2 to_vector2() const;
    Rect2 to_rect2() const;
    Transform2D to_transform2d() const;
    Color to_color() const;
    Array to_array() const;
    Dictionary to_dictionary() const;
    PackedByteArray to_bytes() const;

    // Typed access without conversion; nullptr when the kind differs.
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&_v);
    }
    template <class T>
    T* get_if() {
        return std::get_if<T>(&_v);
    }

    // String and StringName compare equal when their characters are equal; int and float never do.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }
    std::size_t hash() const;

private:
    std::variant<std::monostate, bool, int64_t, double, String, StringName, Vector2, Rect2, Transform2D,
                 Color, Array, Dictionary, PackedByteArray>
        _v;
};

// Defined once Variant is complete: some standard libraries need the element type to index a vector.
inline int64_t Array::size() const {
    return static_cast<int64_t>(_items.size());
}
inline bool Array::empty() const {
    return _items.empty();
}
inline void Array::clear() {
    _items.clear();
}
inline Variant& Array::operator[](int64_t i) {
    return _items[static_cast<size_t>(i)];
}
inline const Variant& Array::operator[](int64_t i) const {
    return _items[static_cast<size_t>(i)];
}
inline std::vector<Variant>::iterator Array::begin() {
    return _items.begin();
}
inline std::vector<Variant>::iterator Array::end() {
    return _items.end();
}
inline std::vector<Variant>::const_iterator Array::begin() const {
    return _items.begin();
}
inline std::vector<Variant>::const_iterator Array::end() const {
    return _items.end();
}
inline int64_t Dictionary::size() const {
    return static_cast<int64_t>(_keys.size());
}
inline bool Dictionary::empty() const {
    return _keys.empty();
}
inline const Variant& Dictionary::key_at(int64_t i) const {
    return _keys[static_cast<size_t>(i)];
}
inline const Variant& Dictionary::value_at(int64_t i) const {
    return _values[static_cast<size_t>(i)];
}
inline Variant& Dictionary::value_at(int64_t i) {
    return _values[static_cast<size_t>(i)];
}
