/*
 * Implements a value that can hold one of several kinds, together with the list and the ordered
 * map built from such values. The map keeps keys and values in two parallel vectors, searches them
 * in a line while there are few, and goes through a hash index of positions beyond that. New
 * entries arrive through operator[], which searches first and then indexes the appended key, while
 * removal rebuilds the index. Lookup depends on equality and hash agreeing, so values that compare
 * equal must hash alike, and the two have to be changed together.
 */
#include "engine/core/variant.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>

// ---- Array ----

Array::Array() = default;
Array::Array(std::initializer_list<Variant> items) : _items(items) {}
// The copy, move and destroy members are defaulted here because the header declares Array while
// Variant is still incomplete, and handling the vector's items needs the whole type.
Array::Array(const Array&) = default;
Array::Array(Array&&) noexcept = default;
Array& Array::operator=(const Array&) = default;
Array& Array::operator=(Array&&) noexcept = default;
Array::~Array() = default;

void Array::push_back(const Variant& v) {
    _items.push_back(v);
}
void Array::resize(int64_t n) {
    // A negative size empties the list; slots added by growing hold nil.
    _items.resize(static_cast<size_t>(n < 0 ? 0 : n));
}
void Array::remove_at(int64_t i) {
    // Positions outside the list are ignored, and negative ones do not count from the end. erase()
    // relies on this when find() answers -1.
    if (i >= 0 && i < size()) _items.erase(_items.begin() + i);
}
void Array::insert(int64_t i, const Variant& v) {
    // Positions are clamped: in a list of two, -3 inserts at the front and 99 appends.
    if (i < 0) i = 0;
    if (i > size()) i = size();
    _items.insert(_items.begin() + i, v);
}
int64_t Array::find(const Variant& v) const {
    for (size_t i = 0; i < _items.size(); ++i)
        if (_items[i] == v) return static_cast<int64_t>(i);
    return -1;
}
void Array::erase(const Variant& v) {
    // Removes just the first equal item; later duplicates stay.
    remove_at(find(v));
}
bool Array::operator==(const Array& o) const {
    return _items == o._items;
}

// ---- Dictionary ----

std::size_t VariantHasher::operator()(const Variant& v) const {
    return v.hash();
}

Dictionary::Dictionary() = default;
Dictionary::Dictionary(std::initializer_list<std::pair<Variant, Variant>> entries) {
    // A repeated key keeps its first position but takes the last value: {a: 1, b: 2, a: 3} becomes
    // a: 3, b: 2.
    for (const auto& e : entries) set(e.first, e.second);
}
Dictionary::Dictionary(const Dictionary& o) : _keys(o._keys), _values(o._values) {
    // The index is copied as it is, since it stores positions rather than pointers and the copied
    // vectors have the same order.
    if (o._index) _index = std::make_unique<std::unordered_multimap<std::size_t, std::size_t>>(*o._index);
}
Dictionary::Dictionary(Dictionary&&) noexcept = default;
Dictionary& Dictionary::operator=(const Dictionary& o) {
    // Without this check a self-assignment would reset the very index it is about to copy.
    if (this != &o) {
        _keys = o._keys;
        _values = o._values;
        _index.reset();
        if (o._index) _index = std::make_unique<std::unordered_multimap<std::size_t, std::size_t>>(*o._index);
    }
    return *this;
}
Dictionary& Dictionary::operator=(Dictionary&&) noexcept = default;
Dictionary::~Dictionary() = default;

const Variant* Dictionary::find(const Variant& key) const {
    // The number of keys decides, not the presence of an index: after reserve(100) with three keys
    // the index exists but is still empty. Past SMALL keys, index_last() and rebuild_index()
    // guarantee a filled one.
    if (_keys.size() <= SMALL) {
        for (size_t i = 0; i < _keys.size(); ++i)
            if (_keys[i] == key) return &_values[i];
        return nullptr;
    }
    auto range = _index->equal_range(key.hash());
    // Different keys can share a hash, so each candidate is compared in full.
    for (auto it = range.first; it != range.second; ++it)
        if (_keys[it->second] == key) return &_values[it->second];
    return nullptr;
}
Variant* Dictionary::find(const Variant& key) {
    return const_cast<Variant*>(static_cast<const Dictionary*>(this)->find(key));
}
bool Dictionary::has(const Variant& key) const {
    return find(key) != nullptr;
}
Variant Dictionary::get(const Variant& key, const Variant& fallback) const {
    const Variant* v = find(key);
    return v ? *v : fallback;
}
Variant Dictionary::get(const Variant& key) const {
    return get(key, Variant());
}
void Dictionary::set(const Variant& key, const Variant& value) {
    (*this)[key] = value;
}
// Looking up an absent key inserts it with a nil value, so use find() or get() to read without
// adding. The returned reference lasts only until entries are added or removed, as the vectors may
// move their contents.
Variant& Dictionary::operator[](const Variant& key) {
    if (Variant* v = find(key)) return *v;
    _keys.push_back(key);
    _values.emplace_back();
    index_last();
    return _values.back();
}
Variant& Dictionary::operator[](Variant&& key) {
    if (Variant* v = find(key)) return *v;
    // The key is moved only here, after the search has failed; when it is already present the
    // caller's key stays intact.
    _keys.push_back(std::move(key));
    _values.emplace_back();
    index_last();
    return _values.back();
}
// Expects the new entry at the end of both vectors. The ninth key indexes all nine at once; the
// tenth adds only its own hash with position 9.
void Dictionary::index_last() {
    // Small dictionaries (most records) are searched in a line and keep no index at all.
    if (_keys.size() == SMALL + 1)
        rebuild_index();
    else if (_keys.size() > SMALL + 1)
        _index->emplace(_keys.back().hash(), _keys.size() - 1);
}
void Dictionary::reserve(int64_t n) {
    if (n <= 0) return;
    _keys.reserve(static_cast<size_t>(n));
    _values.reserve(static_cast<size_t>(n));
    if (static_cast<size_t>(n) <= SMALL) return;
    if (!_index) _index = std::make_unique<std::unordered_multimap<std::size_t, std::size_t>>();
    _index->reserve(static_cast<size_t>(n));
}
bool Dictionary::erase(const Variant& key) {
    const Variant* v = find(key);
    if (!v) return false;
    // The value's offset is also the key's position, because both vectors are always changed
    // together.
    size_t pos = static_cast<size_t>(v - _values.data());
    _keys.erase(_keys.begin() + static_cast<std::ptrdiff_t>(pos));
    _values.erase(_values.begin() + static_cast<std::ptrdiff_t>(pos));
    // Every later entry has moved down by one, so the stored positions are stale. Going from nine
    // keys to eight drops the index altogether.
    rebuild_index();
    return true;
}
void Dictionary::clear() {
    _keys.clear();
    _values.clear();
    _index.reset();
}
void Dictionary::rebuild_index() {
    if (_keys.size() <= SMALL) {
        _index.reset();
        return;
    }
    if (!_index) _index = std::make_unique<std::unordered_multimap<std::size_t, std::size_t>>();
    _index->clear();
    for (size_t i = 0; i < _keys.size(); ++i) _index->emplace(_keys[i].hash(), i);
}
bool Dictionary::operator==(const Dictionary& o) const {
    if (size() != o.size()) return false;
    // One direction is enough: keys are unique and the sizes match, so finding each key of this
    // side in the other leaves no extras there.
    for (size_t i = 0; i < _keys.size(); ++i) {
        const Variant* other = o.find(_keys[i]);
        if (!other || !(*other == _values[i])) return false;
    }
    return true;
}

// ---- Variant ----

const char* Variant::type_name(Type t) {
    // Indexed by Type, so the order must follow the enum, which in turn must follow the
    // alternatives of the std::variant.
    static const char* names[] = {
        "Nil",   "bool",        "int",   "float", "String",     "StringName",     "Vector2",
        "Rect2", "Transform2D", "Color", "Array", "Dictionary", "PackedByteArray"};
    return t < TYPE_MAX ? names[t] : "Invalid";
}

bool Variant::to_bool() const {
    switch (get_type()) {
        case BOOL:
            return std::get<bool>(_v);
        case INT:
            return std::get<int64_t>(_v) != 0;
        case FLOAT:
            return std::get<double>(_v) != 0.0;
        case STRING:
            return !std::get<String>(_v).empty();
        case STRING_NAME:
            return !std::get<StringName>(_v).empty();
        case VECTOR2:
            return std::get<Vector2>(_v) != Vector2();
        case ARRAY:
            return !std::get<Array>(_v).empty();
        case DICTIONARY:
            return !std::get<Dictionary>(_v).empty();
        case NIL:
            return false;
        // Rectangles, transforms, colours and byte arrays count as true whatever they contain,
        // even an empty byte array.
        default:
            return true;
    }
}

// Text is not parsed: "12" gives 0 like any other non-numeric kind. Reals lose their fraction
// towards zero, so -2.7 gives -2.
int64_t Variant::to_int() const {
    switch (get_type()) {
        case BOOL:
            return std::get<bool>(_v) ? 1 : 0;
        case INT:
            return std::get<int64_t>(_v);
        case FLOAT: {
            // Out-of-range and NaN reals clamp instead of invoking undefined behaviour.
            double d = std::get<double>(_v);
            if (std::isnan(d)) return 0;
            // As a double this literal rounds up to 2^63, one past INT64_MAX, so >= is needed to
            // keep that value away from the cast.
            if (d >= 9223372036854775807.0) return INT64_MAX;
            if (d <= -9223372036854775808.0) return INT64_MIN;
            return static_cast<int64_t>(d);
        }
        default:
            return 0;
    }
}

double Variant::to_float() const {
    switch (get_type()) {
        case BOOL:
            return std::get<bool>(_v) ? 1.0 : 0.0;
        case INT:
            return static_cast<double>(std::get<int64_t>(_v));
        case FLOAT:
            return std::get<double>(_v);
        default:
            return 0.0;
    }
}

// Whole reals below 1e15 keep one decimal, so 3.0 prints as "3.0" and can be told from the integer
// 3.
static String real_text(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    if (d == std::floor(d) && std::abs(d) < 1e15) return fmt::format("{:.1f}", d);
    return fmt::format("{}", d);
}

// Containers recurse without quoting their texts: an array of "a" and 1 gives "[a, 1]", the same
// as one holding "a" and "1". The result is for reading and cannot be parsed back reliably.
String Variant::to_string() const {
    switch (get_type()) {
        case NIL:
            return "<null>";
        case BOOL:
            return std::get<bool>(_v) ? "true" : "false";
        case INT:
            return fmt::format("{}", std::get<int64_t>(_v));
        case FLOAT:
            return real_text(std::get<double>(_v));
        case STRING:
            return std::get<String>(_v);
        case STRING_NAME:
            return std::get<StringName>(_v).str();
        case VECTOR2: {
            const Vector2& v = std::get<Vector2>(_v);
            return fmt::format("({}, {})", real_text(v.x), real_text(v.y));
        }
        case RECT2: {
            const Rect2& r = std::get<Rect2>(_v);
            return fmt::format("[P: {}, S: {}]", Variant(r.position).to_string(),
                               Variant(r.size).to_string());
        }
        case TRANSFORM2D: {
            const Transform2D& t = std::get<Transform2D>(_v);
            return fmt::format("[X: {}, Y: {}, O: {}]", Variant(t.x).to_string(), Variant(t.y).to_string(),
                               Variant(t.origin).to_string());
        }
        case COLOR: {
            const Color& c = std::get<Color>(_v);
            return fmt::format("({}, {}, {}, {})", real_text(c.r), real_text(c.g), real_text(c.b),
                               real_text(c.a));
        }
        case ARRAY: {
            String out = "[";
            const Array& a = std::get<Array>(_v);
            for (int64_t i = 0; i < a.size(); ++i) {
                if (i) out += ", ";
                out += a[i].to_string();
            }
            return out + "]";
        }
        case DICTIONARY: {
            String out = "{ ";
            const Dictionary& d = std::get<Dictionary>(_v);
            for (int64_t i = 0; i < d.size(); ++i) {
                if (i) out += ", ";
                out += d.key_at(i).to_string() + ": " + d.value_at(i).to_string();
            }
            return d.empty() ? String("{  }") : out + " }";
        }
        case PACKED_BYTE_ARRAY: {
            String out = "[";
            const PackedByteArray& b = std::get<PackedByteArray>(_v);
            for (size_t i = 0; i < b.size(); ++i) out += (i ? ", " : "") + fmt::format("{}", b[i]);
            return out + "]";
        }
        default:
            return "";
    }
}

StringName Variant::to_string_name() const {
    if (const StringName* n = get_if<StringName>()) return *n;
    // Other kinds become a name through their text form, so 5 gives the name "5" and nil gives
    // "<null>".
    return StringName(to_string());
}

// Each getter returns a copy of the held value if the kind matches exactly, and a
// default-constructed one otherwise.
#define VARIANT_GETTER(method, Kind)    \
    Kind Variant::method() const {      \
        const Kind* p = get_if<Kind>(); \
        return p ? *p : Kind();         \
    }
VARIANT_GETTER(to_vector2, Vector2)
VARIANT_GETTER(to_rect2, Rect2)
VARIANT_GETTER(to_transform2d, Transform2D)
VARIANT_GETTER(to_color, Color)
VARIANT_GETTER(to_array, Array)
VARIANT_GETTER(to_dictionary, Dictionary)
VARIANT_GETTER(to_bytes, PackedByteArray)
#undef VARIANT_GETTER

bool Variant::operator==(const Variant& o) const {
    if (is_string() && o.is_string()) {
        if (get_type() == STRING_NAME && o.get_type() == STRING_NAME)
            return std::get<StringName>(_v) == std::get<StringName>(o._v);
        const String& a = get_type() == STRING ? std::get<String>(_v) : std::get<StringName>(_v).str();
        const String& b = o.get_type() == STRING ? std::get<String>(o._v) : std::get<StringName>(o._v).str();
        return a == b;
    }
    // std::variant compares the alternative before the content, so true and 1 differ just as 1 and
    // 1.0 do.
    return _v == o._v;
}

// Depends on the order of its arguments, which lets sequences with the same items in another order
// hash differently.
static std::size_t mix(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

static std::size_t float_bits_hash(float f) {
    if (f == 0.0f) f = 0.0f;  // -0 equals 0, so it must hash alike
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return std::hash<uint32_t>()(bits);
}

// Collisions only cost time, since find() compares the keys afterwards, but equal values with
// different hashes would make a key impossible to find.
std::size_t Variant::hash() const {
    switch (get_type()) {
        case NIL:
            return 0;
        case BOOL:
            return std::get<bool>(_v) ? 1 : 2;
        case INT:
            return std::hash<int64_t>()(std::get<int64_t>(_v));
        case FLOAT:
            return std::hash<double>()(std::get<double>(_v));
        // Names hash by characters so that a text and a name with equal characters meet in one bucket.
        case STRING:
            return std::hash<std::string>()(std::get<String>(_v));
        case STRING_NAME:
            return std::hash<std::string>()(std::get<StringName>(_v).str());
        case VECTOR2: {
            const Vector2& v = std::get<Vector2>(_v);
            return mix(float_bits_hash(v.x), float_bits_hash(v.y));
        }
        case COLOR: {
            const Color& c = std::get<Color>(_v);
            return mix(mix(float_bits_hash(c.r), float_bits_hash(c.g)),
                       mix(float_bits_hash(c.b), float_bits_hash(c.a)));
        }
        case ARRAY: {
            std::size_t h = 17;
            for (const Variant& v : std::get<Array>(_v)) h = mix(h, v.hash());
            return h;
        }
        case DICTIONARY:
            // Equality ignores the order of entries, so only their number is hashed: two entries
            // give 2 * 31 + 7 = 69. Dictionaries of one size therefore all collide when used as
            // keys.
            return static_cast<std::size_t>(std::get<Dictionary>(_v).size()) * 31 + 7;
        case PACKED_BYTE_ARRAY: {
            const PackedByteArray& b = std::get<PackedByteArray>(_v);
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
        }
        default:
            // Rectangles and transforms hash by kind alone, so all keys of one such kind share a
            // hash and are told apart by comparison.
            return static_cast<std::size_t>(get_type()) * 1000003;
    }
}
