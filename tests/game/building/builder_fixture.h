#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/building/structure.h"
#include "game/items/items.h"
#include "tests/game/actors/player_fixture.h"

// A world root with its Entities, the local player in them and build mode beside them, on a real tree
// with the game's services and input actions. The view is not moved, so a screen point is a world point.
class BuilderFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        recorded = record_session();
        world = new Node2D();
        world->set_name("World");
        tree.get_root()->add_child(world);
        entities = new Node2D();
        entities->set_name("Entities");
        world->add_child(entities);
        player = player_at(Vector2(0, 0));
        player->set_name("Player");
        builder = new Builder();
        builder->setup(player, entities);
        world->add_child(builder);
        tick();
    }

    Player* player_at(Vector2 at) {
        auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        p->set_position(at);
        entities->add_child(p);
        return p;
    }
    // Exactly these materials, whatever the calling started with.
    void give(Player* p, int wood, int bone, int stone) {
        const std::pair<StringName, int> wanted[] = {
            {Items::WOOD, wood}, {Items::BONE, bone}, {Items::STONE, stone}};
        for (const auto& [id, count] : wanted) {
            p->inventory->remove(id, p->inventory->count(id));
            p->inventory->add(id, count);
        }
    }
    // Plenty of everything.
    void stock(Player* p) { give(p, 200, 200, 200); }
    std::vector<int> pack(Player* p) const {
        return {p->inventory->count(Items::WOOD), p->inventory->count(Items::BONE),
                p->inventory->count(Items::STONE)};
    }

    void push(const InputEventRef& e) { tree.push_input(e); }
    void point_at(Vector2 at) {
        auto motion = std::make_shared<InputEventMouseMotion>();
        motion->position = tree.get_root_viewport()->world_to_screen(at);
        push(motion);
    }
    void mouse(MouseButton button, bool pressed, Vector2 at) {
        push(InputEventMouseButton::make(button, pressed, tree.get_root_viewport()->world_to_screen(at)));
    }
    void key(Key k) {
        push(InputEventKey::make(k, true));
        push(InputEventKey::make(k, false));
    }
    void action(const char* name, bool pressed = true) { push(InputEventAction::make(name, pressed)); }
    // Opens build mode with a blueprint chosen, aiming at a point.
    void open_with(const StringName& id, Vector2 aim) {
        point_at(aim);
        builder->open();
        builder->select(Blueprint::find(id));
        tick();
    }

    // The built structures under Entities (no previews, none on their way out), in the order placed.
    std::vector<Structure*> built() const {
        std::vector<Structure*> found;
        for (Node* child : entities->get_children())
            if (auto* s = dynamic_cast<Structure*>(child); s && !s->ghost && !s->is_queued_for_deletion())
                found.push_back(s);
        return found;
    }
    Structure* stand(const StringName& id, Vector2 at, int64_t facing = 0) {
        Structure* s = Blueprint::find(id)->create(facing);
        s->set_position(at);
        entities->add_child(s);
        return s;
    }

    RecordingSession* recorded = nullptr;
    Node2D* world = nullptr;
    Node2D* entities = nullptr;
    Player* player = nullptr;
    Builder* builder = nullptr;
};
