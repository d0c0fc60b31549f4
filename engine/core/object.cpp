/*
 * Implements name-based access to objects and the table of live ones. Constructing an Object
 * enters it in the registry under a fresh id and destroying it takes it out, so a lookup by id
 * finds only registered objects. Properties and methods are resolved through the ClassInfo of the
 * run-time class, while metadata sits in a list on each object. The indexed accessors offer the
 * path to a virtual hook first, then build on get and set.
 */
#include "engine/core/object.h"

#include <algorithm>

namespace {

struct Registry {
    std::unordered_map<ObjectID, Object*> live;
    // Counting starts at 1 because ObjectRef and MessageQueue take id 0 to mean no object.
    ObjectID next = 1;
};

Registry& registry() {
    static Registry* r = new Registry();  // outlives static destructors of objects
    return *r;
}

// Index of a component in a vector or colour path such as "modulate:a".
int component_index(Variant::Type type, const String& sub) {
    if (type == Variant::VECTOR2) return sub == "x" ? 0 : sub == "y" ? 1 : -1;
    if (type == Variant::COLOR) return sub == "r" ? 0 : sub == "g" ? 1 : sub == "b" ? 2 : sub == "a" ? 3 : -1;
    return -1;
}

}  // namespace

Object* ObjectDB::get(ObjectID id) {
    auto& live = registry().live;
    auto it = live.find(id);
    return it == live.end() ? nullptr : it->second;
}
size_t ObjectDB::count() {
    return registry().live.size();
}
ObjectID ObjectDB::add(Object* o) {
    Registry& r = registry();
    ObjectID id = r.next++;
    r.live.emplace(id, o);
    return id;
}
void ObjectDB::remove(ObjectID id) {
    registry().live.erase(id);
}

const ClassInfo& Object::class_info_static() {
    static const ClassInfo info("Object", nullptr);
    return info;
}

Object::Object() : _id(ObjectDB::add(this)) {}
Object::~Object() {
    ObjectDB::remove(_id);
}
void Object::_unregister_instance() {
    // The destructor later removes the same id again, which is harmless because erasing an absent
    // key does nothing.
    ObjectDB::remove(_id);
}

Variant Object::get(const StringName& name) const {
    const PropertyInfo* p = get_class_info().find_property(name);
    return p ? p->get(*this) : Variant();
}

bool Object::set(const StringName& name, const Variant& value) {
    const PropertyInfo* p = get_class_info().find_property(name);
    return p && p->set(*this, value);
}

Variant Object::get_indexed(const String& path) const {
    Variant custom;
    // The hook sees the full path, colon included, and a path it handles never reaches the
    // property lookup.
    if (_get_path(path, custom)) return custom;
    size_t colon = path.find(':');
    if (colon == String::npos) return get(StringName(path));
    Variant whole = get(StringName(path.substr(0, colon)));
    String sub = path.substr(colon + 1);
    int i = component_index(whole.get_type(), sub);
    // Past this check the value is a vector or a colour, the only types for which component_index
    // gives an index.
    if (i < 0) return Variant();
    if (const Vector2* v = whole.get_if<Vector2>()) return i == 0 ? v->x : v->y;
    const Color* c = whole.get_if<Color>();
    const float parts[] = {c->r, c->g, c->b, c->a};
    return parts[i];
}

bool Object::set_indexed(const String& path, const Variant& value) {
    bool done = false;
    if (_set_path(path, value, done)) return done;
    size_t colon = path.find(':');
    if (colon == String::npos) return set(StringName(path), value);
    StringName base(path.substr(0, colon));
    Variant whole = get(base);
    int i = component_index(whole.get_type(), path.substr(colon + 1));
    // An unknown component or a non-numeric value is refused before anything is written.
    if (i < 0 || !value.is_num()) return false;
    float f = static_cast<float>(value.to_float());
    if (Vector2* v = whole.get_if<Vector2>()) {
        (i == 0 ? v->x : v->y) = f;
    } else if (Color* c = whole.get_if<Color>()) {
        float* parts[] = {&c->r, &c->g, &c->b, &c->a};
        *parts[i] = f;
    }
    // The component was changed in a copy, so the whole value must go back through set. For
    // "position:y" set to 9 on a property holding (3, 4), the copy becomes (3, 9) and is stored
    // under "position".
    return set(base, whole);
}

Variant Object::call(const StringName& name, const Array& args) {
    const MethodFn* fn = get_class_info().find_method(name);
    return fn ? (*fn)(*this, args) : Variant();
}

void Object::set_meta(const StringName& name, const Variant& value) {
    for (auto& m : _meta)
        if (m.first == name) {
            // Replacing in place keeps one entry per name and its position in get_meta_list.
            m.second = value;
            return;
        }
    _meta.emplace_back(name, value);
}

Variant Object::get_meta(const StringName& name, const Variant& fallback) const {
    for (const auto& m : _meta)
        if (m.first == name) return m.second;
    return fallback;
}

bool Object::has_meta(const StringName& name) const {
    return std::any_of(_meta.begin(), _meta.end(), [&](const auto& m) { return m.first == name; });
}

void Object::remove_meta(const StringName& name) {
    _meta.erase(std::remove_if(_meta.begin(), _meta.end(), [&](const auto& m) { return m.first == name; }),
                _meta.end());
}

std::vector<StringName> Object::get_meta_list() const {
    std::vector<StringName> out;
    for (const auto& m : _meta) out.push_back(m.first);
    return out;
}
