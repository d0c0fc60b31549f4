#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"

// Calls put off to the end of the frame, run in the order they were queued. A call whose owner is
// freed before then is dropped.
class MessageQueue {
public:
    static void push(std::function<void()> fn, const Object* owner = nullptr);
    // Runs everything queued, including what the calls themselves queue.
    static void flush();
    static size_t pending();
    static void clear();
};
