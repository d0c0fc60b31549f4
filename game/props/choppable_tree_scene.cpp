// The scenes of the three kinds of tree and of the logs a felled tree leaves. Only the children's names
// and the fields the tree drives are fixed; the looks are these scenes'.

#include <memory>

#include "engine/io/resource_loader.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/props/canopy_fade.h"
#include "game/props/choppable_tree.h"
#include "game/props/prop_art.h"
#include "game/props/resource_pile.h"

namespace {

// One kind of tree: its picture (painted at the world's own scale, so width and span are equal), the
// crown's cover in the world around the foot, and the colour of the leaves it sheds.
struct Kind {
    const char* name;
    const char* picture;
    float width;
    Vector2 foot;
    Rect2 cover;
    Color leaves;
};

const Kind PINE_KIND{"Pine",           "assets/generated/trees/pine.png",  220.0f,
                     {110.0f, 284.0f}, {-100.0f, -250.0f, 200.0f, 210.0f}, {0.34f, 0.5f, 0.42f}};
const Kind OAK_KIND{"Oak",
                    "assets/generated/trees/oak.png",
                    240.0f,
                    {120.0f, 266.0f},
                    {-112.0f, -244.0f, 224.0f, 196.0f},
                    {0.56f, 0.42f, 0.76f}};
const Kind GREEN_OAK_KIND{"GreenOak",       "assets/generated/trees/green_oak.png", 240.0f,
                          {120.0f, 266.0f}, {-110.0f, -228.0f, 220.0f, 184.0f},     {0.5f, 0.7f, 0.34f}};

// The trunk that players and creatures walk round and that a strike's clear-line ray meets; it holds
// the foot, where that ray ends.
const Vector2 TRUNK_SIZE{30.0f, 16.0f};
const Vector2 TRUNK_AT{0.0f, -4.0f};
constexpr float TREE_SHADOW_WIDTH = 150.0f;
constexpr float TREE_SHADOW_ALPHA = 0.5f;

constexpr const char* LOGS_PICTURE = "assets/generated/trees/logs.png";
// The stack spans 48 px of its 64 by 48 picture and rests on (32, 40).
constexpr float LOGS_WIDTH = 48.0f;
constexpr float LOGS_SPAN = 48.0f;
const Vector2 LOGS_FOOT{32.0f, 40.0f};
constexpr float LOGS_SHADOW_WIDTH = 44.0f;
// The logs are on the layer that only placement and regrowth look at: nothing builds or grows on them
// until they are taken, and nobody trips over them.
constexpr uint32_t LOGS_LAYER = 16;
const Vector2 LOGS_BODY{40.0f, 14.0f};

Node* make_tree(const Kind& kind) {
    auto* tree = new ChoppableTree();
    tree->set_name(kind.name);
    tree->set_collision_layer(Player::WORLD_LAYER);
    tree->set_collision_mask(0);
    tree->leaf_color = kind.leaves;

    Sprite2D* shadow = PropArt::shadow(TREE_SHADOW_WIDTH, TREE_SHADOW_ALPHA);
    shadow->set_name("Shadow");
    tree->add_child(shadow);

    auto* canopy = new CanopyFade();
    PropArt::dress(canopy, ResourceLoader::load<Texture2D>(kind.picture), kind.width, kind.width, kind.foot);
    canopy->set_name("Canopy");
    canopy->cover_rect = kind.cover;
    tree->add_child(canopy);

    auto* trunk = new CollisionShape2D();
    trunk->set_name("TrunkCollision");
    trunk->set_shape(std::make_shared<RectangleShape2D>(TRUNK_SIZE));
    trunk->set_position(TRUNK_AT);
    tree->add_child(trunk);
    return tree;
}

}  // namespace

Node* ChoppableTree::make_pine() {
    return make_tree(PINE_KIND);
}

Node* ChoppableTree::make_oak() {
    return make_tree(OAK_KIND);
}

Node* ChoppableTree::make_green_oak() {
    return make_tree(GREEN_OAK_KIND);
}

Node* ChoppableTree::make_logs() {
    auto* logs = new ResourcePile();
    logs->set_name("Logs");
    logs->resource = Items::WOOD;
    logs->amount = LOGS_WOOD;
    logs->title = "logs";

    Sprite2D* shadow = PropArt::shadow(LOGS_SHADOW_WIDTH, ResourcePile::SHADOW_ALPHA);
    shadow->set_name("Shadow");
    logs->add_child(shadow);
    Sprite2D* art =
        PropArt::sprite(ResourceLoader::load<Texture2D>(LOGS_PICTURE), LOGS_WIDTH, LOGS_SPAN, LOGS_FOOT);
    art->set_name("Art");
    logs->add_child(art);

    auto* body = new StaticBody2D();
    body->set_name(ResourcePile::BODY);
    body->set_collision_layer(LOGS_LAYER);
    body->set_collision_mask(0);
    auto* shape = new CollisionShape2D();
    shape->set_shape(std::make_shared<RectangleShape2D>(LOGS_BODY));
    shape->set_position(Vector2(0.0f, -4.0f));
    body->add_child(shape);
    logs->add_child(body);
    return logs;
}
