#pragma once

#include "engine/core/signal.h"
#include "engine/scene/node.h"

// Knows which realm the valley is in, the ordinary forest or the Nightmare, and tells every listener when
// that changes. One instance lives for the whole process (see Services), so its state outlasts every
// reload of the world: whoever leaves, restarts, continues or begins a run resets it.
class DimensionManager : public Node {
    QCLASS(DimensionManager, Node)
public:
    // The integer values travel to guests in replication's state messages.
    enum Realm : int {
        FOREST = 0,
        NIGHTMARE = 1,
    };

    DimensionManager();

    Realm current_realm() const { return _current_realm; }
    // The one way the game changes the realm. A real change stores the realm, then emits realm_changed
    // synchronously; setting the realm it already has emits nothing. The Nightmare lock does not stop it:
    // the rules that end a Nightmare must be able to return the valley to the forest.
    void set_realm(Realm realm);
    // Flips the realm unless the Nightmare lock holds. No rule of the game calls it.
    void toggle_realm();

    // Set while a Nightmare wave is alive; the checkpoint refuses to save and the wild spawner rests
    // while it holds. Written by its users.
    bool nightmare_locked = false;

    // The new realm, after every real change, to listeners in the order they connected.
    Signal<Realm> realm_changed;

private:
    Realm _current_realm = FOREST;
};
