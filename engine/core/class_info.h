#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/variant.h"

class Object;

// Maps a C++ field type to the value kind its property carries.
template <class T>
struct VariantKindOf;
#define QUORVEL_VARIANT_KIND(T, K)                        \
    template <>                                           \
    struct VariantKindOf<T> {                             \
        static constexpr Variant::Type kind = Variant::K; \
    };
QUORVEL_VARIANT_KIND(bool, BOOL)
QUORVEL_VARIANT_KIND(int, INT)
QUORVEL_VARIANT_KIND(int64_t, INT)
QUORVEL_VARIANT_KIND(float, FLOAT)
QUORVEL_VARIANT_KIND(double, FLOAT)
QUORVEL_VARIANT_KIND(String, STRING)
QUORVEL_VARIANT_KIND(StringName, STRING_NAME)
QUORVEL_VARIANT_KIND(Vector2, VECTOR2)
QUORVEL_VARIANT_KIND(Rect2, RECT2)
QUORVEL_VARIANT_KIND(Transform2D, TRANSFORM2D)
QUORVEL_VARIANT_KIND(Color, COLOR)
QUORVEL_VARIANT_KIND(Array, ARRAY)
QUORVEL_VARIANT_KIND(Dictionary, DICTIONARY)
QUORVEL_VARIANT_KIND(PackedByteArray, PACKED_BYTE_ARRAY)
#undef QUORVEL_VARIANT_KIND

// Converts a value to a field's type; false when the kind is wrong (int widens to a real, and text and
// names stand for each other).
template <class T>
bool variant_assign(const Variant& v, T& out) {
    constexpr Variant::Type want = VariantKindOf<T>::kind;
    Variant::Type have = v.get_type();
    if constexpr (want == Variant::FLOAT) {
        if (have != Variant::FLOAT && have != Variant::INT) return false;
        out = static_cast<T>(v.to_float());
    } else if constexpr (want == Variant::INT) {
        if (have != Variant::INT) return false;
        out = static_cast<T>(v.to_int());
    } else if constexpr (want == Variant::STRING) {
        if (!v.is_string()) return false;
        out = v.to_string();
    } else if constexpr (want == Variant::STRING_NAME) {
        if (!v.is_string()) return false;
        out = v.to_string_name();
    } else {
        const T* p = v.get_if<T>();
        if (!p) return false;
        out = *p;
    }
    return true;
}

struct PropertyInfo {
    StringName name;
    Variant::Type type = Variant::NIL;
    std::function<Variant(const Object&)> get;
    std::function<bool(Object&, const Variant&)> set;  // false when the value's kind is refused
};

using MethodFn = std::function<Variant(Object&, const Array&)>;

// The per-class table of properties (in declaration order) and callable methods.
class ClassInfo {
public:
    ClassInfo(const char* name, const ClassInfo* parent) : _name(name), _parent(parent) {}

    const StringName& name() const { return _name; }
    const ClassInfo* parent() const { return _parent; }
    bool inherits(const StringName& name) const;
    const PropertyInfo* find_property(const StringName& name) const;
    const MethodFn* find_method(const StringName& name) const;
    // Base class first, then declaration order.
    std::vector<const PropertyInfo*> property_list() const;

    template <class C, class T>
    void property(const char* name, T C::*field) {
        PropertyInfo info;
        info.name = StringName(name);
        info.type = VariantKindOf<T>::kind;
        info.get = [field](const Object& o) { return Variant(static_cast<const C&>(o).*field); };
        info.set = [field](Object& o, const Variant& v) {
            return variant_assign(v, static_cast<C&>(o).*field);
        };
        _properties.push_back(std::move(info));
    }

    // A field of a member struct, bound under a name of its own as if it were the class's own field.
    template <class C, class M, class T>
    void property(const char* name, M C::*member, T M::*field) {
        PropertyInfo info;
        info.name = StringName(name);
        info.type = VariantKindOf<T>::kind;
        info.get = [member, field](const Object& o) {
            return Variant(static_cast<const C&>(o).*member.*field);
        };
        info.set = [member, field](Object& o, const Variant& v) {
            return variant_assign(v, static_cast<C&>(o).*member.*field);
        };
        _properties.push_back(std::move(info));
    }

    template <class C, class G, class S>
    void property(const char* name, G (C::*getter)() const, void (C::*setter)(S)) {
        using T = std::decay_t<G>;
        PropertyInfo info;
        info.name = StringName(name);
        info.type = VariantKindOf<T>::kind;
        info.get = [getter](const Object& o) { return Variant((static_cast<const C&>(o).*getter)()); };
        info.set = [setter](Object& o, const Variant& v) {
            T value{};
            if (!variant_assign(v, value)) return false;
            (static_cast<C&>(o).*setter)(value);
            return true;
        };
        _properties.push_back(std::move(info));
    }

    void method(const char* name, MethodFn fn) { _methods[StringName(name)] = std::move(fn); }

    // The C++ type the table was made for: an object of a subclass that has no table of its own answers
    // its base's table, and comparing this with the object's own type tells the two apart.
    const std::type_info* type() const { return _type; }
    // What a layer above learns of the class from its declaration when the table is made (the node's
    // hooks it overrides); every bit set when nothing could be learnt.
    unsigned traits() const { return _traits; }
    void _set_identity(const std::type_info& type, unsigned traits) {
        _type = &type;
        _traits = traits;
    }

private:
    StringName _name;
    const ClassInfo* _parent;
    const std::type_info* _type = nullptr;
    unsigned _traits = ~0u;
    std::vector<PropertyInfo> _properties;
    std::unordered_map<StringName, MethodFn> _methods;
};

// Declares the class's run-time identity. Put it first in the class body; define the table with
// QCLASS_IMPL in the class's .cpp, and declare `static void _bind(ClassInfo&)` when the class has
// properties or methods of its own.
#define QCLASS(Cls, Base)                              \
public:                                                \
    using super_type = Base;                           \
    static const ClassInfo& class_info_static();       \
    const ClassInfo& get_class_info() const override { \
        return class_info_static();                    \
    }                                                  \
                                                       \
private:

// What the class's declaration tells a layer above; a layer declares a more constrained overload for the
// classes it knows (see Node).
template <class T>
constexpr unsigned class_traits(const T*) {
    return ~0u;
}

#define QCLASS_IMPL(Cls)                                                               \
    const ClassInfo& Cls::class_info_static() {                                        \
        static const ClassInfo info = [] {                                             \
            ClassInfo built(#Cls, &Cls::super_type::class_info_static());              \
            if (&Cls::_bind != &Cls::super_type::_bind) Cls::_bind(built);             \
            built._set_identity(typeid(Cls), class_traits(static_cast<Cls*>(nullptr))); \
            return built;                                                              \
        }();                                                                           \
        return info;                                                                   \
    }
