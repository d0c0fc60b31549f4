/*
 * Drives Signal through connect, emit and disconnect and checks what the handlers wrote into a
 * local log. The cases cover delivery order, one-shot and deferred connections, connections tied
 * to an owning Object, and handlers that alter the list or free objects while an emit is running.
 * Deferred calls also need MessageQueue::flush, since they do not run inside emit.
 */
#include "engine/core/signal.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/message_queue.h"

namespace {

// The tag makes a log entry name its receiver: tag 2 hearing 5 logs 205.
struct Listener : Object {
    std::vector<int>* log;
    int tag;
    Listener(std::vector<int>* l, int t) : log(l), tag(t) {}
    void hear(int v) { log->push_back(tag * 100 + v); }
};

}  // namespace

TEST(Signal, DeliversInConnectionOrderWithArguments) {
    Signal<int> s;
    std::vector<int> log;
    s.connect([&](int v) { log.push_back(1000 + v); });
    s.connect([&](int v) { log.push_back(2000 + v); });
    s.connect([&](int v) { log.push_back(3000 + v); });
    s.emit(7);
    EXPECT_EQ(log, (std::vector<int>{1007, 2007, 3007}));
}

TEST(Signal, OneShotAndDeferredConnections) {
    Signal<int> s;
    std::vector<int> log;
    s.connect([&](int v) { log.push_back(v); }, nullptr, CONNECT_ONE_SHOT);
    s.connect([&](int v) { log.push_back(-v); }, nullptr, CONNECT_DEFERRED);
    s.emit(1);
    // The one-shot connection ended with the first emit, so 2 reaches the deferred handler alone.
    s.emit(2);
    EXPECT_EQ(log, (std::vector<int>{1}));  // the deferred ones wait for the flush
    MessageQueue::flush();
    EXPECT_EQ(log, (std::vector<int>{1, -1, -2}));
    EXPECT_EQ(s.connection_count(), 1u);
}

TEST(Signal, ConnectionDiesWithItsOwner) {
    Signal<int> s;
    std::vector<int> log;
    auto* a = new Listener(&log, 1);
    auto* b = new Listener(&log, 2);
    s.connect(a, &Listener::hear);
    s.connect(b, &Listener::hear);
    delete a;
    s.emit(5);
    EXPECT_EQ(log, (std::vector<int>{205}));
    EXPECT_EQ(s.connection_count(), 1u);
    delete b;
}

TEST(Signal, HandlersMayChangeConnectionsDuringEmit) {
    Signal<> s;
    std::vector<int> log;
    // Captured by reference because the first handler is connected before either id is known.
    ConnectionId second = 0, third = 0;
    s.connect([&] {
        log.push_back(1);
        s.disconnect(second);                  // a later handler removed: skipped
        s.connect([&] { log.push_back(9); });  // a new handler: heard from the next emit on
    });
    second = s.connect([&] { log.push_back(2); });
    third = s.connect([&] {
        log.push_back(3);
        s.disconnect(third);  // disconnecting itself is safe
    });
    s.emit();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    log.clear();
    s.emit();
    // The first handler adds one more 9 on each emit; the one added just now is not heard yet, so
    // a single 9 shows.
    EXPECT_EQ(log, (std::vector<int>{1, 9}));
}

TEST(Signal, HandlerMayFreeTheEmitterOrAnotherListener) {
    struct Emitter : Object {
        Signal<> fired;
    };
    std::vector<int> log;
    auto* emitter = new Emitter();
    auto* victim = new Listener(&log, 7);
    emitter->fired.connect([&] {
        log.push_back(1);
        delete victim;  // a listener later in the list
    });
    // Passing victim as the owner ties the connection to its lifetime, so the delete in the first
    // handler removes it before its turn.
    emitter->fired.connect([victim] { victim->hear(0); }, victim);
    emitter->fired.connect([&] {
        log.push_back(3);
        delete emitter;  // the emitter itself: nothing after this may run
    });
    emitter->fired.connect([&] { log.push_back(4); });
    emitter->fired.emit();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
}
