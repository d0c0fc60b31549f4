#pragma once

#include <string>

// Points the game's resource loader at another folder for as long as it lives, with an empty cache on
// both sides, and then restores whatever QUORVEL_RESOURCES was.
class ScopedResourceRoot {
public:
    explicit ScopedResourceRoot(const std::string& root);
    ~ScopedResourceRoot();
    ScopedResourceRoot(const ScopedResourceRoot&) = delete;
    ScopedResourceRoot& operator=(const ScopedResourceRoot&) = delete;

private:
    bool _had = false;
    std::string _old;
};
