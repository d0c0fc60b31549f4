// The fire's rules and its answers to the interaction protocol.

#include "game/props/campfire.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/services/services.h"

QCLASS_IMPL(Campfire)

const Color Campfire::FOCUS_TINT{1.2f, 1.12f, 1.0f, 1.0f};

void Campfire::_bind(ClassInfo& info) {
    info.property("max_life", &Campfire::max_life);
    info.property("life", &Campfire::life);
    info.property("out", &Campfire::out);
    info.property("level", &Campfire::level);
    info.property("fed", &Campfire::fed);
}

Campfire::Campfire() {
    set_name("Campfire");
    // It has no physics step: while it stands idle replication samples it only in its turn.
    set_physics_process(false);
}

void Campfire::feed(int64_t amount) {
    if (!Session::runs_rules(this) || amount <= 0) return;
    fed += amount;
    // Levels count from 1 and the table from 0, so LEVELS[level] is the threshold of the next
    // level. One large feeding can climb several: from level 1, a total of 80 passes 25, 50 and
    // 75, stops before 100 at level 4, and raises max_life from 100 to 175.
    while (level < MAX_LEVEL && fed >= LEVELS[static_cast<size_t>(level)]) {
        ++level;
        max_life += LIFE_PER_LEVEL;
        level_changed.emit(level);
    }
    const bool was_out = out;
    out = false;
    // The cap is applied after the levels have raised it, so the same wood can fill the new room.
    // With 95 of 100 fuel and 20 wood fed, 5 more reach level 2 and give 110 of 125.
    life = std::min(max_life, life + static_cast<double>(amount) * LIFE_PER_WOOD);
    life_changed.emit(life, max_life);
    fed_changed.emit(fed, level);
    // Sent last, so listeners find fuel, level and the out flag already updated.
    if (was_out) relit.emit();
}

bool Campfire::drain(double amount) {
    if (out) return false;
    // A drain that is not a number would leave the fuel not a number for good, and a negative one would
    // feed the fire past its fuel; neither is the weather's.
    if (!Session::runs_rules(this) || !std::isfinite(amount) || amount < 0.0) return !out;
    // Restarts the timer that _apply_looks reads to make the light flicker harder.
    _since_drain = 0.0;
    life = std::max(0.0, life - amount);
    life_changed.emit(life, max_life);
    if (life <= 0.0) {
        // The flag is set before the signal, so a listener that asks for ward_radius already gets
        // 0.
        out = true;
        extinguished.emit();
    }
    return !out;
}

double Campfire::ward_radius() const {
    if (out) return 0.0;
    return WARD_BASE + WARD_PER_LEVEL * static_cast<double>(level - 1);
}

int64_t Campfire::wood_to_next_level() const {
    // Both ends are guarded because the level is used as an index: the top level has no next
    // entry, and a negative one would wrap in the cast.
    if (level >= MAX_LEVEL || level < 1) return 0;
    return LEVELS[static_cast<size_t>(level)] - fed;
}

bool Campfire::flaring() const {
    return std::abs(_kick) > 1e-3;
}

Player* Campfire::_answering_player() const {
    SceneTree* tree = get_tree();
    if (!tree) return nullptr;
    const Session* session = Services::session(tree);
    // If the acting guest has no actor the answer is null, not the local player, so a guest is
    // never judged by the host's wood.
    if (session && session->acting_peer != 0) {
        for (const auto& [peer, actor] : session->actors)
            if (peer == session->acting_peer) return actor.get();
        return nullptr;
    }
    for (Node* node : tree->get_nodes_in_group(Groups::PLAYER))
        if (auto* player = object_cast<Player>(node)) return player;
    return nullptr;
}

bool Campfire::can_interact() const {
    const Player* player = _answering_player();
    return player && player->inventory->count(Items::WOOD) >= 1;
}

String Campfire::interact_text() const {
    const Player* player = _answering_player();
    const int64_t amount =
        player ? std::min<int64_t>(FEED_STEP, player->inventory->count(Items::WOOD)) : FEED_STEP;
    if (out) return fmt::sprintf("Relight the fire   -%d Wood", amount);
    if (level >= MAX_LEVEL) return fmt::sprintf("Feed the fire   -%d Wood", amount);
    return fmt::sprintf("Feed the fire   -%d Wood   (%d more for level %d)", amount, wood_to_next_level(),
                        level + 1);
}

void Campfire::set_focused(bool focused) {
    if (_sprite) _sprite->set_modulate(focused ? FOCUS_TINT : Color(1, 1, 1, 1));
}

void Campfire::interact(Player* feeder) {
    if (!feeder || !Session::runs_rules(this)) return;
    // Only what was really removed is fed: a player with 3 wood gives 3, worth 9 fuel.
    const int taken = feeder->inventory->remove(Items::WOOD, static_cast<int>(FEED_STEP));
    if (taken > 0) feed(taken);
}
