/*
 * Both ends change the environment variable before resetting the loader; whether it existed is
 * kept apart from its text, so an unset variable is unset again and not left empty.
 */
#include "tests/support/resource_root.h"

#include <stdlib.h>

#include "engine/io/resource_loader.h"

ScopedResourceRoot::ScopedResourceRoot(const std::string& root) {
    const char* old = getenv("QUORVEL_RESOURCES");
    _had = old != nullptr;
    if (old) _old = old;
    setenv("QUORVEL_RESOURCES", root.c_str(), 1);
    ResourceLoader::reset_resource_root();
    ResourceLoader::clear_cache();
}

ScopedResourceRoot::~ScopedResourceRoot() {
    if (_had)
        setenv("QUORVEL_RESOURCES", _old.c_str(), 1);
    else
        unsetenv("QUORVEL_RESOURCES");
    ResourceLoader::reset_resource_root();
    ResourceLoader::clear_cache();
}
