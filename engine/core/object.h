#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/class_info.h"
#include "engine/core/variant.h"

using ObjectID = uint64_t;

// The root of everything with a run-time kind, properties by name, metadata and a live-object id.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    static const ClassInfo& class_info_static();
    virtual const ClassInfo& get_class_info() const { return class_info_static(); }
    static void _bind(ClassInfo&) {}

    ObjectID get_instance_id() const { return _id; }
    const StringName& get_class() const { return get_class_info().name(); }
    // True for this class and every class it derives from.
    bool is_class(const StringName& name) const { return get_class_info().inherits(name); }

    bool has_property(const StringName& name) const {
        return get_class_info().find_property(name) != nullptr;
    }
    // Nil for an unknown property.
    Variant get(const StringName& name) const;
    // False (and nothing changes) for an unknown property or a value of the wrong kind.
    bool set(const StringName& name, const Variant& value);
    std::vector<const PropertyInfo*> get_property_list() const { return get_class_info().property_list(); }
    // Reads "modulate:a" style paths: a property, then a component of a vector or colour.
    Variant get_indexed(const String& path) const;
    bool set_indexed(const String& path, const Variant& value);

    bool has_method(const StringName& name) const { return get_class_info().find_method(name) != nullptr; }
    // Nil when the method is absent.
    Variant call(const StringName& name, const Array& args = Array());

    void set_meta(const StringName& name, const Variant& value);
    Variant get_meta(const StringName& name, const Variant& fallback = Variant()) const;
    bool has_meta(const StringName& name) const;
    void remove_meta(const StringName& name);
    std::vector<StringName> get_meta_list() const;

protected:
    // Paths that lead into something that is not a plain property (a material's shader parameters). True
    // when the path was handled; `done` then says whether the value was taken.
    virtual bool _get_path(const String& /*path*/, Variant& /*out*/) const { return false; }
    virtual bool _set_path(const String& /*path*/, const Variant& /*value*/, bool& /*done*/) { return false; }

    // Makes handles and connections treat the object as gone before its memory is released.
    void _unregister_instance();

private:
    ObjectID _id;
    std::vector<std::pair<StringName, Variant>> _meta;
};

// The registry of live objects by id: a handle to a freed object finds nothing.
class ObjectDB {
public:
    static Object* get(ObjectID id);
    static size_t count();

private:
    friend class Object;
    static ObjectID add(Object* o);
    static void remove(ObjectID id);
};

// A weak handle: reads null once its object is freed.
template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(T* object) : _id(object ? object->get_instance_id() : 0) {}
    T* get() const { return _id ? dynamic_cast<T*>(ObjectDB::get(_id)) : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectID id() const { return _id; }
    void reset() { _id = 0; }
    bool operator==(const ObjectRef& o) const { return _id == o._id; }

private:
    ObjectID _id = 0;
};

// Run-time kind test through the class table, for code that asks "is this a NightmareSpider".
template <class T>
T* object_cast(Object* o) {
    return o ? dynamic_cast<T*>(o) : nullptr;
}
