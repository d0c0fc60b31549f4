/*
 * Holds deferred calls in one process-wide queue, recording the owner's id rather than its pointer
 * so that flush can tell when the owner has gone.
 */
#include "engine/core/message_queue.h"

#include <deque>

namespace {

struct Entry {
    std::function<void()> fn;
    ObjectID owner;
};

std::deque<Entry>& queue() {
    static std::deque<Entry> q;
    return q;
}

}  // namespace

void MessageQueue::push(std::function<void()> fn, const Object* owner) {
    queue().push_back({std::move(fn), owner ? owner->get_instance_id() : 0});
}

void MessageQueue::flush() {
    auto& q = queue();
    while (!q.empty()) {
        // The entry leaves the queue before it runs, because its call may push or clear entries.
        Entry e = std::move(q.front());
        q.pop_front();
        if (e.owner && !ObjectDB::get(e.owner)) continue;
        e.fn();
    }
}

size_t MessageQueue::pending() {
    return queue().size();
}
void MessageQueue::clear() {
    queue().clear();
}
