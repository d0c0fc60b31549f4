#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node.h"
#include "game/actors/nightmare_spider.h"
#include "game/services/dimension_manager.h"

class Campfire;
class Player;
class Survival;

// Between the Nightmares the woods are not empty: roaming spiders rise out of sight of the players, away
// from the camp, under a cap that grows with the party; the deeper in the woods, the likelier a hard or
// insane one, and spitters only from the third Nightmare level. Spiders left far behind vanish, a
// Nightmare clears them all, and the winning dawn banishes them.
//
// Only the host and a solo game raise and clear them; guests see them through replication.
class WildSpawner : public Node {
    QCLASS(WildSpawner, Node)
public:
    static constexpr double INTERVAL = 3.0;
    static constexpr double FIRST_DELAY = 20.0;
    static constexpr int64_t MAX_WILDS = 18;
    static constexpr int64_t MAX_PER_COMPANION = 5;
    static constexpr double NEAREST = 760.0;
    static constexpr double FARTHEST = 1400.0;
    static constexpr double CAMP_CLEARANCE = 1000.0;
    static constexpr double SITE_CLEARANCE = 360.0;
    static constexpr float EDGE_INSET = 220.0f;
    static constexpr double HARD_DEPTH = 1700.0;
    static constexpr double INSANE_DEPTH = 2800.0;
    static constexpr int64_t FIRST_SPITTER_LEVEL = 3;
    static constexpr double DESPAWN_DISTANCE = 2400.0;
    static constexpr double DESPAWN_SECONDS = 15.0;
    static constexpr float CLEARANCE = 28.0f;
    static constexpr int SPOT_TRIES = 16;
    static constexpr double PACK_SPREAD = 16.0;
    static constexpr double PACK_CHANCE = 0.35;
    static constexpr double SPITTER_CHANCE = 0.55;  // below this and from the spitters' level: a spitter
    static constexpr double WEB_CHANCE = 0.35;
    // After any change of realm, at least three intervals pass before the next rise.
    static constexpr double AFTER_REALM_CHANGE = 9.0;

    struct Chances {
        double insane;
        double hard;
    };

    WildSpawner();

    // Called by the world root before the spawner enters the tree; any may be missing.
    void setup(Node* entities, Campfire* fire, Survival* clock);

    // How many wild spiders may live at once: 18, and 5 more for each further living player.
    int64_t capacity() const;
    // The raised spiders that still exist and live.
    std::vector<NightmareSpider*> wilds() const;
    // At the winning dawn: every wild spider goes, and the first rise is 20 s off again.
    void banish();

    // The chances of the two harder variants at a depth (distance from the fire).
    static Chances variant_chances(double depth);
    // The variant a draw `r` gives at a depth.
    static NightmareSpider::Variant variant_of(double r, double depth);
    // What a group drawn `r` is at a Nightmare level: STALKER for a pack, SPITTER for a spitter of either
    // kind (the web spitter is a draw of its own), WEAVER for a weaver.
    static NightmareSpider::Breed breed_of(double r, int64_t level);
    // Whether a spider may rise at a point: inside the world's inset edge, away from the fire, every
    // living player and every quest clearing, on ground free of the world's bodies.
    bool spot_clear(Vector2 point);

    double get_countdown() const { return _countdown; }
    // Seconds a wild spider has been left behind (0 for one that is not, or not wild).
    double left_behind_for(const NightmareSpider* spider) const;

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;

private:
    struct Wild {
        ObjectRef<NightmareSpider> spider;
        double behind = 0.0;
    };

    bool _calm() const;
    std::vector<Player*> _living() const;
    void _drop_gone();
    void _forget_stragglers(double seconds);
    void _vanish(NightmareSpider* spider);
    void _raise_group();
    bool _find_spot(const std::vector<Player*>& living, Vector2& spot);
    void _spawn(NightmareSpider::Breed breed, Vector2 at, double depth, int64_t level);
    void _on_realm_changed(DimensionManager::Realm realm);

    ObjectRef<Node> _entities;
    ObjectRef<Campfire> _fire;
    ObjectRef<Survival> _clock;
    std::vector<Wild> _wilds;
    double _countdown = FIRST_DELAY;
    PhysicsShapeQueryParameters2D _probe;
};
