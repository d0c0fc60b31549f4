#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/scene/node.h"

class Player;
class Survival;

// Ties one run of the local player to the profile: a new run spends the calling's loadout and, in solo
// play, hands the player the boons it brought; each frame the levels the player passes earn survival
// points; the run's end records its statistics. From the moment a cheat is used the run earns nothing and
// records nothing. Child "ProfileTracker" of the world root, paused with the game.
class ProfileTracker : public Node {
    QCLASS(ProfileTracker, Node)
public:
    ProfileTracker();

    // Survival points were just credited for reaching `level`.
    Signal<int64_t, int64_t> points_earned;

    ObjectRef<Player> player;
    ObjectRef<Survival> survival;  // may be absent
    // The checkpoint keeps these two under these names.
    int64_t credited_level = 1;
    bool cheated = false;

    // Before it enters the tree.
    void setup(Player* who, Survival* clock = nullptr);
    // A new run of the calling; an id that is no calling leaves the run untracked.
    void begin(const StringName& calling);
    // A restored checkpoint goes on from the saved credited level; nothing is spent again.
    void resume(int64_t level);
    // The run ended (or the last dawn broke); acts once.
    void finish(bool won, Survival* clock);

    StringName get_calling() const { return _calling; }

    void _process(double delta) override;
    static void _bind(ClassInfo& info);

private:
    void _credit();

    StringName _calling;
    bool _crediting = false;
    bool _recorded = false;
};
