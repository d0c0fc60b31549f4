/*
 * Turns a Variant into a flat run of bytes and back. Each value is a tag byte followed by its
 * payload, with a 32-bit count in front of texts, byte arrays, arrays and dictionaries. Encoding
 * takes two passes: the first adds up the size and refuses what cannot be written, the second
 * fills exactly that room without checking, so both must agree to the byte. Decoding trusts no
 * length it reads, and checks each against the bytes left and a memory budget before using it. A
 * new kind of value has to be added to all three walks.
 */
#include "engine/core/variant_codec.h"

#include <bit>
#include <cstring>
#include <limits>

// Shared by all decodes and replaced at the start of each, so read it before the next one. It
// points to string literals and needs no freeing; encoding leaves it alone.
const char* VariantCodec::last_error = "";

namespace {

static_assert(std::endian::native == std::endian::little, "the wire is little-endian; add byte swaps here");

constexpr size_t LENGTH_SIZE = 4;
constexpr size_t MAX_LENGTH = std::numeric_limits<uint32_t>::max();

// ---- Encoding ----

bool measure(const Variant& v, int depth, size_t& size) {
    // The tag byte, which is all that nil and booleans take. The string "ab" takes 1 + 4 + 2 = 7
    // bytes, and the array [true, 5] takes 1 + 4 + 1 + 9 = 15.
    size += 1;
    switch (v.get_type()) {
        case Variant::NIL:
        case Variant::BOOL:
            return true;
        case Variant::INT:
        case Variant::FLOAT:
            size += 8;
            return true;
        case Variant::STRING: {
            const String& s = *v.get_if<String>();
            size += LENGTH_SIZE + s.size();
            // The length must fit the 32-bit prefix, or Writer would cut it short.
            return s.size() <= MAX_LENGTH;
        }
        case Variant::STRING_NAME: {
            const String& s = v.get_if<StringName>()->str();
            size += LENGTH_SIZE + s.size();
            return s.size() <= MAX_LENGTH;
        }
        case Variant::VECTOR2:
            size += 8;
            return true;
        case Variant::RECT2:
            size += 16;
            return true;
        case Variant::TRANSFORM2D:
            size += 24;
            return true;
        case Variant::COLOR:
            size += 16;
            return true;
        case Variant::PACKED_BYTE_ARRAY: {
            const PackedByteArray& b = *v.get_if<PackedByteArray>();
            size += LENGTH_SIZE + b.size();
            return b.size() <= MAX_LENGTH;
        }
        case Variant::ARRAY: {
            // The outermost value has depth 1, and only containers are tested, so plain values may
            // sit one level below the deepest container. Reader applies the same test, which keeps
            // whatever encodes within the depth that decodes.
            if (depth > VariantCodec::MAX_DEPTH) return false;
            const Array& a = *v.get_if<Array>();
            size += LENGTH_SIZE;
            bool ok = a.items().size() <= MAX_LENGTH;
            // measure() stands before && so that it runs even after an earlier item was refused;
            // the other way round, the remaining items would be missing from the size.
            for (const Variant& item : a) ok = measure(item, depth + 1, size) && ok;
            return ok;
        }
        case Variant::DICTIONARY: {
            if (depth > VariantCodec::MAX_DEPTH) return false;
            const Dictionary& d = *v.get_if<Dictionary>();
            size += LENGTH_SIZE;
            bool ok = d.keys().size() <= MAX_LENGTH;
            for (int64_t i = 0; i < d.size(); ++i) {
                ok = measure(d.key_at(i), depth + 1, size) && ok;
                ok = measure(d.value_at(i), depth + 1, size) && ok;
            }
            return ok;
        }
        default:
            return false;
    }
}

// Writes through a bare pointer with no bounds check. It relies on measure() having accepted the
// same value and on the room being exactly that large.
struct Writer {
    uint8_t* p;
    void byte(uint8_t b) { *p++ = b; }
    void raw(const void* data, size_t n) {
        // An empty vector may give a null data(), which memcpy must not receive even for zero
        // bytes.
        if (n) std::memcpy(p, data, n);
        p += n;
    }
    void u32(uint32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    void text(const String& s) {
        u32(static_cast<uint32_t>(s.size()));
        raw(s.data(), s.size());
    }

    void value(const Variant& v) {
        switch (v.get_type()) {
            case Variant::NIL:
                byte(VariantCodec::TAG_NIL);
                break;
            case Variant::BOOL:
                // The tag itself carries the boolean, so no payload follows.
                byte(*v.get_if<bool>() ? VariantCodec::TAG_TRUE : VariantCodec::TAG_FALSE);
                break;
            case Variant::INT:
                byte(VariantCodec::TAG_INT);
                raw(v.get_if<int64_t>(), 8);
                break;
            case Variant::FLOAT:
                byte(VariantCodec::TAG_FLOAT);
                raw(v.get_if<double>(), 8);
                break;
            case Variant::STRING:
                byte(VariantCodec::TAG_STRING);
                text(*v.get_if<String>());
                break;
            case Variant::STRING_NAME:
                byte(VariantCodec::TAG_STRING_NAME);
                text(v.get_if<StringName>()->str());
                break;
            case Variant::VECTOR2: {
                const Vector2& a = *v.get_if<Vector2>();
                byte(VariantCodec::TAG_VECTOR2);
                f32(a.x);
                f32(a.y);
                break;
            }
            case Variant::RECT2: {
                const Rect2& r = *v.get_if<Rect2>();
                byte(VariantCodec::TAG_RECT2);
                f32(r.position.x);
                f32(r.position.y);
                f32(r.size.x);
                f32(r.size.y);
                break;
            }
            case Variant::TRANSFORM2D: {
                const Transform2D& t = *v.get_if<Transform2D>();
                byte(VariantCodec::TAG_TRANSFORM2D);
                // Reader expects the six floats in this order: x, y, then origin.
                for (const Vector2& column : {t.x, t.y, t.origin}) {
                    f32(column.x);
                    f32(column.y);
                }
                break;
            }
            case Variant::COLOR: {
                const Color& c = *v.get_if<Color>();
                byte(VariantCodec::TAG_COLOR);
                f32(c.r);
                f32(c.g);
                f32(c.b);
                f32(c.a);
                break;
            }
            case Variant::PACKED_BYTE_ARRAY: {
                const PackedByteArray& b = *v.get_if<PackedByteArray>();
                byte(VariantCodec::TAG_BYTES);
                u32(static_cast<uint32_t>(b.size()));
                raw(b.data(), b.size());
                break;
            }
            case Variant::ARRAY: {
                const Array& a = *v.get_if<Array>();
                byte(VariantCodec::TAG_ARRAY);
                u32(static_cast<uint32_t>(a.size()));
                for (const Variant& item : a) value(item);
                break;
            }
            case Variant::DICTIONARY: {
                const Dictionary& d = *v.get_if<Dictionary>();
                byte(VariantCodec::TAG_DICTIONARY);
                u32(static_cast<uint32_t>(d.size()));
                // Key and value alternate in insertion order, so decoding restores that order. Two
                // dictionaries that compare equal can therefore encode to different bytes.
                for (int64_t i = 0; i < d.size(); ++i) {
                    value(d.key_at(i));
                    value(d.value_at(i));
                }
                break;
            }
            default:
                break;
        }
    }
};

// ---- Decoding ----

struct Reader {
    // Only take() moves p, and it lowers left by the same amount, so p + left stays the end of the
    // input.
    const uint8_t* p;
    size_t left;
    size_t budget;  // memory the decoded value may still take
    const char* error = nullptr;
    Error code = OK;

    // Keeps the first reason and code, and answers false so that callers can return its result
    // directly.
    bool fail(const char* why, Error e = ERR_INVALID_DATA) {
        if (!error) {
            error = why;
            code = e;
        }
        return false;
    }
    bool take(size_t n, const uint8_t*& at) {
        // Tested before p moves, so p cannot pass the end. On success `at` points into the input
        // itself; nothing is copied.
        if (n > left) return fail("truncated");
        at = p;
        p += n;
        left -= n;
        return true;
    }
    bool charge(size_t bytes) {
        // Comparing first keeps the unsigned subtraction from wrapping round. Nothing is ever
        // given back, so the budget covers the whole decode, nested values included.
        if (bytes > budget) return fail("larger than allowed", ERR_OUT_OF_MEMORY);
        budget -= bytes;
        return true;
    }
    bool u32(uint32_t& v) {
        const uint8_t* at;
        if (!take(4, at)) return false;
        // The input has no alignment guarantee, so numbers are copied out rather than read through
        // a cast pointer.
        std::memcpy(&v, at, 4);
        return true;
    }
    bool f32s(float* out, int n) {
        const uint8_t* at;
        if (!take(static_cast<size_t>(n) * 4, at)) return false;
        std::memcpy(out, at, static_cast<size_t>(n) * 4);
        return true;
    }
    bool bytes(const uint8_t*& at, uint32_t& n) {
        if (!u32(n)) return false;
        // Checked before charging, so a length of 1000 with 10 bytes left is reported as bad data
        // and not as a lack of memory.
        if (n > left) return fail("length past the end");
        if (!charge(n)) return false;
        return take(n, at);
    }

    // Reads one value, recursing for containers. On false, error and code hold the reason and the
    // caller must stop, as the position may lie inside a value.
    bool value(Variant& out, int depth) {
        const uint8_t* at;
        if (!take(1, at)) return false;
        switch (*at) {
            case VariantCodec::TAG_NIL:
                out = Variant();
                return true;
            case VariantCodec::TAG_FALSE:
                out = false;
                return true;
            case VariantCodec::TAG_TRUE:
                out = true;
                return true;
            case VariantCodec::TAG_INT: {
                if (!take(8, at)) return false;
                int64_t v;
                std::memcpy(&v, at, 8);
                out = v;
                return true;
            }
            case VariantCodec::TAG_FLOAT: {
                if (!take(8, at)) return false;
                double v;
                std::memcpy(&v, at, 8);
                out = v;
                return true;
            }
            case VariantCodec::TAG_STRING:
            case VariantCodec::TAG_STRING_NAME: {
                // Must be read first: bytes() redirects `at` from the tag to the characters.
                bool name = *at == VariantCodec::TAG_STRING_NAME;
                uint32_t n;
                if (!bytes(at, n)) return false;
                std::string_view text(reinterpret_cast<const char*>(at), n);
                if (name)
                    out = StringName(text);
                else
                    out = String(text);
                return true;
            }
            case VariantCodec::TAG_VECTOR2: {
                float f[2];
                if (!f32s(f, 2)) return false;
                out = Vector2(f[0], f[1]);
                return true;
            }
            case VariantCodec::TAG_RECT2: {
                float f[4];
                if (!f32s(f, 4)) return false;
                out = Rect2(f[0], f[1], f[2], f[3]);
                return true;
            }
            case VariantCodec::TAG_TRANSFORM2D: {
                float f[6];
                if (!f32s(f, 6)) return false;
                Transform2D t;
                t.x = Vector2(f[0], f[1]);
                t.y = Vector2(f[2], f[3]);
                t.origin = Vector2(f[4], f[5]);
                out = t;
                return true;
            }
            case VariantCodec::TAG_COLOR: {
                float f[4];
                if (!f32s(f, 4)) return false;
                out = Color(f[0], f[1], f[2], f[3]);
                return true;
            }
            case VariantCodec::TAG_BYTES: {
                uint32_t n;
                if (!bytes(at, n)) return false;
                out = PackedByteArray(at, at + n);
                return true;
            }
            case VariantCodec::TAG_ARRAY: {
                // Refusing here also bounds the recursion, so deeply nested input cannot exhaust
                // the stack.
                if (depth > VariantCodec::MAX_DEPTH) return fail("nested too deep");
                uint32_t n;
                if (!u32(n)) return false;
                // Every item takes at least its tag byte.
                if (n > left) return fail("count past the end");
                // A nil item is one byte in the input but a whole Variant in memory, so the count
                // is paid for before resize() allocates.
                if (!charge(static_cast<size_t>(n) * sizeof(Variant))) return false;
                Array a;
                a.items().resize(n);
                for (Variant& item : a.items())
                    if (!value(item, depth + 1)) return false;
                // Handed over only when complete; a failure in any item leaves `out` without a
                // partial array.
                out = std::move(a);
                return true;
            }
            case VariantCodec::TAG_DICTIONARY: {
                if (depth > VariantCodec::MAX_DEPTH) return fail("nested too deep");
                uint32_t n;
                if (!u32(n)) return false;
                // Every entry takes at least two tag bytes.
                if (n > left / 2) return fail("count past the end");
                // Keys and values, and about as much again for the index.
                if (!charge(static_cast<size_t>(n) * 4 * sizeof(Variant))) return false;
                Dictionary d;
                d.reserve(n);
                for (uint32_t i = 0; i < n; ++i) {
                    Variant key;
                    if (!value(key, depth + 1)) return false;
                    // operator[] adds an entry only for a new key, so an unchanged size reveals a
                    // repeat. A string and a name with the same characters compare equal and count
                    // as one.
                    int64_t before = d.size();
                    Variant& slot = d[std::move(key)];
                    if (d.size() == before) return fail("repeated dictionary key");
                    // Decodes straight into the dictionary's slot. The reference holds because
                    // nothing is added to d until the next round.
                    if (!value(slot, depth + 1)) return false;
                }
                out = std::move(d);
                return true;
            }
            default:
                return fail("unknown tag");
        }
    }
};

}  // namespace

// Gives a number even for a value that encode() refuses, so it does not tell whether encoding will
// succeed.
size_t VariantCodec::encoded_size(const Variant& value) {
    size_t size = 0;
    measure(value, 1, size);
    return size;
}

Error VariantCodec::encode(const Variant& value, PackedByteArray& out) {
    size_t size = 0;
    // Measured before `out` is touched, so a refused value leaves the buffer as it was.
    if (!measure(value, 1, size)) return ERR_INVALID_PARAMETER;
    // The encoding is appended after what `out` already holds. An offset is kept rather than a
    // pointer because resize() may move the buffer.
    size_t at = out.size();
    out.resize(at + size);
    Writer w{out.data() + at};
    w.value(value);
    return OK;
}

PackedByteArray VariantCodec::encode(const Variant& value) {
    PackedByteArray out;
    // An empty result always means failure, since even nil encodes to one byte.
    if (encode(value, out) != OK) out.clear();
    return out;
}

// The input must hold exactly one value, and `out` is nil after any failure. `data` must not point
// into `out`, which is cleared before reading begins.
Error VariantCodec::decode(const uint8_t* data, size_t size, Variant& out, size_t max_size) {
    out = Variant();
    last_error = "";
    if (size > max_size) {
        last_error = "larger than allowed";
        return ERR_OUT_OF_MEMORY;
    }
    Reader r{data, size, max_size};
    Variant value;
    // The outermost Variant is charged too, so a max_size below sizeof(Variant) refuses even a
    // nil.
    if (!r.charge(sizeof(Variant)) || !r.value(value, 1)) {
        last_error = r.error;
        return r.code;
    }
    if (r.left != 0) {
        last_error = "bytes left over";
        return ERR_INVALID_DATA;
    }
    out = std::move(value);
    return OK;
}
