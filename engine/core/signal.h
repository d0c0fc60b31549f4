#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/message_queue.h"
#include "engine/core/object.h"

enum ConnectFlags : uint32_t {
    CONNECT_DEFAULT = 0,
    CONNECT_DEFERRED = 1,  // delivered at the end of the frame
    CONNECT_ONE_SHOT = 2,  // disconnected before its first delivery
};

using ConnectionId = uint64_t;

// A typed signal. Handlers run in connection order. A connection made with an owner dies with the
// owner. A handler may connect, disconnect, or free the emitter or another listener while it runs:
// handlers connected during an emit wait for the next one, and one disconnected or freed is skipped.
template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    Signal() : _state(std::make_shared<State>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { _state->destroyed = true; }

    ConnectionId connect(Fn fn, const Object* owner = nullptr, uint32_t flags = CONNECT_DEFAULT) {
        ConnectionId id = ++_state->next_id;
        _state->slots.push_back(
            {id, std::move(fn), owner ? owner->get_instance_id() : 0, owner != nullptr, flags});
        return id;
    }

    // Connects a member function of a node or other object; the connection dies with it.
    template <class C, class... MArgs>
    ConnectionId connect(C* target, void (C::*method)(MArgs...), uint32_t flags = CONNECT_DEFAULT) {
        return connect([target, method](Args... args) { (target->*method)(args...); }, target, flags);
    }

    bool disconnect(ConnectionId id) {
        auto& slots = _state->slots;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].id == id) {
                slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        return false;
    }

    bool is_connected(ConnectionId id) const {
        for (const Slot& s : _state->slots)
            if (s.id == id) return true;
        return false;
    }

    // Removes every connection owned by `owner`.
    void disconnect_owner(const Object* owner) {
        if (!owner) return;
        ObjectID oid = owner->get_instance_id();
        auto& slots = _state->slots;
        std::erase_if(slots, [oid](const Slot& s) { return s.has_owner && s.owner == oid; });
    }

    void disconnect_all() { _state->slots.clear(); }

    size_t connection_count() const {
        size_t n = 0;
        for (const Slot& s : _state->slots)
            if (!s.has_owner || ObjectDB::get(s.owner)) ++n;
        return n;
    }

    void emit(Args... args) const {
        std::shared_ptr<State> state = _state;  // keeps the slot list alive if the emitter is freed
        if (state->slots.empty()) return;
        ConnectionId last = state->next_id;
        // Walk by id so that handlers may add or remove connections freely.
        ConnectionId cursor = 0;
        while (!state->destroyed) {
            auto it = std::upper_bound(state->slots.begin(), state->slots.end(), cursor,
                                       [](ConnectionId c, const Slot& s) { return c < s.id; });
            if (it == state->slots.end() || it->id > last) break;
            Slot* next = &*it;
            cursor = next->id;
            if (next->has_owner && !ObjectDB::get(next->owner)) {
                erase_id(*state, cursor);
                continue;
            }
            Fn fn = next->fn;
            uint32_t flags = next->flags;
            ObjectID owner = next->has_owner ? next->owner : 0;
            if (flags & CONNECT_ONE_SHOT) erase_id(*state, cursor);
            if (flags & CONNECT_DEFERRED) {
                MessageQueue::push([fn, owner, tuple = std::make_tuple(std::decay_t<Args>(args)...)]() {
                    if (owner && !ObjectDB::get(owner)) return;
                    std::apply(fn, tuple);
                });
            } else {
                fn(args...);
            }
        }
    }

    void operator()(Args... args) const { emit(args...); }

private:
    struct Slot {
        ConnectionId id;
        Fn fn;
        ObjectID owner;
        bool has_owner;
        uint32_t flags;
    };
    struct State {
        std::vector<Slot> slots;  // ascending ids: connection order
        ConnectionId next_id = 0;
        bool destroyed = false;
    };
    static void erase_id(State& state, ConnectionId id) {
        std::erase_if(state.slots, [id](const Slot& s) { return s.id == id; });
    }

    std::shared_ptr<State> _state;
};
