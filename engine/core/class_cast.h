#pragma once

#include <type_traits>
#include <typeinfo>

#include "engine/core/object.h"

// The object as a T when its class derives from T, read from the class tables: a walk of a few pointers
// where a cast compares type names, for paths that ask it of every node they pass on every frame. T must
// have a table of its own (QCLASS); for one without, this is the cast.
template <class T, class O>
auto class_cast(O* object) -> std::conditional_t<std::is_const_v<O>, const T*, T*> {
    using Result = std::conditional_t<std::is_const_v<O>, const T*, T*>;
    static const bool own_table = *T::class_info_static().type() == typeid(T);
    if (!object) return nullptr;
    if (!own_table) return dynamic_cast<Result>(object);
    const ClassInfo* want = &T::class_info_static();
    for (const ClassInfo* c = &object->get_class_info(); c; c = c->parent())
        if (c == want) return static_cast<Result>(object);
    return nullptr;
}
