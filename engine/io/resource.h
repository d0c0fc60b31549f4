#pragma once

#include <memory>

#include "engine/core/object.h"

// Anything loaded by logical path and shared between its users: textures, fonts, sounds, frame sets.
// Resources built in code have an empty path.
class Resource : public Object {
    QCLASS(Resource, Object)
public:
    const String& get_path() const { return _path; }
    void set_path(const String& path) { _path = path; }
    // True for the stand-in that the loader hands out when the file is missing.
    bool is_placeholder() const { return _placeholder; }
    void set_placeholder(bool placeholder) { _placeholder = placeholder; }

private:
    String _path;
    bool _placeholder = false;
};
