/*
 * Answers lookups by walking from a class's table up through its parents, so a derived entry hides
 * a base entry of the same name.
 */
#include "engine/core/class_info.h"

bool ClassInfo::inherits(const StringName& name) const {
    for (const ClassInfo* c = this; c; c = c->_parent)
        if (c->_name == name) return true;
    return false;
}

// The pointer leads into the table's own vector, so registering another property can invalidate
// it.
const PropertyInfo* ClassInfo::find_property(const StringName& name) const {
    for (const ClassInfo* c = this; c; c = c->_parent)
        for (const PropertyInfo& p : c->_properties)
            if (p.name == name) return &p;
    return nullptr;
}

const MethodFn* ClassInfo::find_method(const StringName& name) const {
    for (const ClassInfo* c = this; c; c = c->_parent) {
        auto it = c->_methods.find(name);
        if (it != c->_methods.end()) return &it->second;
    }
    return nullptr;
}

std::vector<const PropertyInfo*> ClassInfo::property_list() const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->_parent) chain.push_back(c);
    std::vector<const PropertyInfo*> out;
    // Walking the chain backwards puts the root class first. A name bound in both base and derived
    // class is listed twice.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const PropertyInfo& p : (*it)->_properties) out.push_back(&p);
    return out;
}
