/*
 * Assembles the cabin as one static body with a wall shape, a ground shadow and fading art, and
 * adds it to the entities only once it is complete.
 */
#include "game/props/quest_landmark.h"

#include <fmt/format.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/sprite2d.h"
#include "game/props/canopy_fade.h"
#include "game/props/prop_art.h"

QCLASS_IMPL(QuestLandmark)

QuestLandmark* QuestLandmark::place(Node* entities, const StringName& kind, Vector2 position) {
    if (!entities) return nullptr;
    // The kind is checked before anything is created, so a refusal leaves nothing to free.
    if (!(kind == CABIN)) {
        Log::warning(fmt::format("no landmark of the kind \"{}\"", kind.str()));
        return nullptr;
    }
    auto* body = new QuestLandmark();
    body->set_name("Cabin");
    body->set_position(position);
    body->set_collision_layer(LAYER);
    body->set_collision_mask(MASK);

    auto* art = new CanopyFade();
    PropArt::dress(art, ResourceLoader::load<Texture2D>(CABIN_ART), CABIN_WIDTH, CABIN_SPAN, CABIN_FOOT);
    art->set_name("Art");
    art->set_light_mask(PropArt::LIGHT_MASK);
    art->cover_rect = CABIN_ROOF;

    auto* walls = new CollisionShape2D();
    walls->set_name("CollisionShape");
    walls->set_shape(std::make_shared<RectangleShape2D>(CABIN_BOUNDS.size));
    // A rectangle shape is centred on its node, so the node goes to the middle of the bounds, here
    // (-60, -73).
    walls->set_position(CABIN_BOUNDS.get_center());
    body->add_child(walls);
    Sprite2D* shadow = PropArt::shadow(SHADOW_SHARE * CABIN_WIDTH, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    body->add_child(shadow);
    // The art follows the shadow so that it is drawn over it.
    body->add_child(art);

    entities->add_child(body);
    return body;
}
