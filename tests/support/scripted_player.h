#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "engine/core/string_name.h"
#include "engine/input/input.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/props/campfire.h"
#include "game/services/groups.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/support/tick_hook.h"

// A player of the whole world who keeps to the camp, for the runs that play all the nights: on every
// physics tick it walks back beside the fire through the game's movement actions, feeds the fire from its
// pack when its fuel runs below half, swings its calling's weapon at the nearest creature it can meet and
// casts every skill that is ready at the nearest creature in the skill's range. It never leaves the fire,
// so it stands there through each Nightmare.
//
// The pack starts with the wood the fire needs for the run; gathering it is another run's subject.
class ScriptedPlayer {
public:
    // Beside the fire, south of it, where the player faces the camp's middle.
    static constexpr Vector2 STAND{0.0f, 46.0f};
    // Near enough to the stand: no steering.
    static constexpr float STAND_SLACK = 8.0f;
    static constexpr int64_t WOOD = 2000;
    // A creature this near is cast at; farther ones are left to come on.
    static constexpr double CAST_RANGE = 300.0;
    // The shared generator's seed of the scripted runs, so that the test and the bench play one run.
    static constexpr uint64_t SEED = 29;

    // Takes the calling and joins the world's tick. The world must be playing.
    ScriptedPlayer(World* world, const StringName& calling) : _world(world) {
        _player = world->get_node_as<Player>("Entities/Player");
        _fire = world->get_node_as<Campfire>("Entities/Campfire");
        _clock = world->get_node_as<Survival>("Survival");
        if (!_player || !_fire || !_clock) return;
        if (_player->role != calling) _player->take_role(calling);
        _player->inventory->add(Items::WOOD, WOOD);
        _player->select_slot(0);
        auto* hook = new TickHook();
        hook->set_name("ScriptedPlayer");
        hook->on_tick = [this] { _tick(); };
        world->add_child(hook);
        _hook = hook;
    }
    ~ScriptedPlayer() {
        _steer(Vector2());
        if (TickHook* hook = _hook.get()) hook->on_tick = nullptr;
    }
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    bool ready() const { return _hook.get() != nullptr; }
    Player* player() const { return _player; }
    Campfire* fire() const { return _fire; }
    Survival* clock() const { return _clock; }
    // The run is over: the winning dawn, or a loss.
    bool ended() const { return _clock && (_clock->aubrel() || _clock->over); }

    // What the script did, for the runs to report.
    int64_t swings = 0;
    int64_t casts = 0;
    int64_t feeds = 0;

private:
    void _tick() {
        Player* p = _player;
        if (!p || p->dead) {
            _steer(Vector2());
            return;
        }
        const Vector2 here = p->get_global_position();
        const Vector2 stand = _fire->get_global_position() + STAND;
        const Vector2 off = stand - here;
        _steer(off.length() > STAND_SLACK ? off.normalized() : Vector2());

        if (_fire->life < _fire->max_life * 0.5 && p->inventory->count(Items::WOOD) > 0 &&
            p->focus.get() == _fire) {
            p->interact_with_focus();
            ++feeds;
        }

        NightmareSpider* nearest = nullptr;
        double nearest_distance = std::numeric_limits<double>::infinity();
        for (Node* member : p->get_tree()->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
            auto* s = object_cast<NightmareSpider>(member);
            if (!s || s->dead || s->is_queued_for_deletion()) continue;
            const double d = here.distance_to(s->get_global_position());
            if (d < nearest_distance) {
                nearest = s;
                nearest_distance = d;
            }
        }
        if (!nearest) return;
        const Vector2 at = nearest->get_global_position();
        const bool bow = Items::tool(p->weapon ? p->weapon->get_equipped() : Items::FISTS).style == BOW;
        const double reach = bow ? Player::ARROW_ASSIST_RANGE : p->reach() + Player::ASSIST_REACH;
        if (nearest_distance <= reach && p->begin_swing(at - here)) ++swings;
        if (nearest_distance > CAST_RANGE) return;
        for (int slot : PlayerClass::SKILL_SLOTS)
            if (p->skill_ready(slot)) {
                p->cast(slot, at);
                ++casts;
            }
    }

    // The movement actions, held at a direction's share each way; none pressed for a zero direction.
    void _steer(Vector2 direction) {
        Input* input = Input::get_singleton();
        if (!input) return;
        for (const StringName* action : {&LEFT, &RIGHT, &UP, &DOWN}) input->action_release(*action);
        if (direction.x < 0) input->action_press(LEFT, -direction.x);
        if (direction.x > 0) input->action_press(RIGHT, direction.x);
        if (direction.y < 0) input->action_press(UP, -direction.y);
        if (direction.y > 0) input->action_press(DOWN, direction.y);
    }

    static inline const StringName LEFT{"move_left"}, RIGHT{"move_right"}, UP{"move_up"}, DOWN{"move_down"};
    static inline const StringName BOW{"bow"};

    World* _world = nullptr;
    Player* _player = nullptr;
    Campfire* _fire = nullptr;
    Survival* _clock = nullptr;
    ObjectRef<TickHook> _hook;
};
