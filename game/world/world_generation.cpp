// The forest's generation: the props, bones, candles and trees that every peer grows alike from the
// world's seeds, in one fixed order of draws and of children.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/character_body2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/sprite2d.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/props/backpack_pickup.h"
#include "game/props/boulder.h"
#include "game/props/canopy_fade.h"
#include "game/props/chest.h"
#include "game/props/choppable_tree.h"
#include "game/props/prop_art.h"
#include "game/props/resource_pile.h"
#include "game/props/twine_bush.h"
#include "game/quests/quest_log.h"
#include "game/world/map_area.h"
#include "game/world/point_grid.h"
#include "game/world/regrowth.h"
#include "game/world/world.h"

namespace {

// Cuts `by` from each side: a width of 100 shrunk by 10 starts 10 further in and is 80 wide.
Rect2 shrunk(Rect2 r, float by) {
    return Rect2(r.position + Vector2(by, by), r.size - Vector2(2 * by, 2 * by));
}

// A position in `area`: x first, then y, each a real from the near edge up to the far one.
Vector2 draw_in(Pcg32& rng, Rect2 area) {
    // Two statements fix the order of the draws. As arguments of one constructor call they could
    // be evaluated in either order, and peers built differently would grow different forests.
    const auto x = static_cast<float>(rng.randf_range(area.position.x, area.end().x));
    const auto y = static_cast<float>(rng.randf_range(area.position.y, area.end().y));
    return Vector2(x, y);
}

double smooth(double a, double b, double x) {
    return Math::smoothstep(a, b, x);
}

}  // namespace

Rect2 World::planting_area() {
    return shrunk(MapArea::RECT, PLANTING_MARGIN);
}

Rect2 World::prop_area() {
    return shrunk(planting_area(), PROP_INSET);
}

Rect2 World::tree_area() {
    return shrunk(MapArea::RECT, TREE_EDGE_CLEARANCE);
}

float World::trail_y(float x) {
    // A sine wave about y = 90 that stays between 25 and 155 and repeats about every 1571 units.
    return static_cast<float>(65.0 * std::sin(0.004 * x) + 90.0);
}

// How free a point is for trees, from 0 on open ground to 1 well away from it. The central
// clearing, the trail and the quest clearings each give a factor, and since they are multiplied, a
// single 0 forbids a tree whatever the others say.
double World::_openness(Vector2 p) const {
    // Distance in units of the clearing's ellipse, centred on the origin: 1 is its rim, and trees
    // are wholly free of it from 1.35.
    const double c = Vector2(p.x / CLEARING_RADII.x, p.y / CLEARING_RADII.y).length();
    // Measured straight up or down to the trail, not to its nearest point.
    const double w = std::abs(p.y - trail_y(p.x));
    double o = smooth(1.0, 1.35, c) * smooth(TRAIL_HALF_WIDTH, TRAIL_HALF_WIDTH * 1.8, w);
    for (const QuestLog::Clearing& clearing : QuestLog::CLEARINGS)
        o *= smooth(1.0, 1.4, p.distance_to(clearing.centre) / clearing.radius);
    return o;
}

double World::edge_closeness(Vector2 p) {
    const Rect2 area = tree_area();
    // Distance to the nearest of the four sides, negative outside the area. It gives a closeness
    // of 1 on the edge or beyond it and 0 from `EDGE_DEPTH` inwards.
    const float inset = std::min(std::min(p.x - area.position.x, area.end().x - p.x),
                                 std::min(p.y - area.position.y, area.end().y - p.y));
    return 1.0 - smooth(0.0, EDGE_DEPTH, inset);
}

double World::_density(Vector2 p, double edge) const {
    // The crown must stand in the open too: half-way and most of the way up its cover.
    const double open = std::min({_openness(p), _openness(p + Vector2(0.0f, 0.5f * CANOPY_COVER.position.y)),
                                  _openness(p + Vector2(0.0f, 0.85f * CANOPY_COVER.position.y))});
    const double grove = smooth(-0.25, 0.35, _groves.get_noise_2d(p.x, p.y));
    // Deep inside, the chance runs from 0.06 between groves to 0.56 in their midst; at the edge it
    // is 1 whatever the noise says. Half-way to the edge with no grove it is 0.53. Open ground
    // scales all of these down.
    return open * Math::lerp(0.06 + 0.5 * grove, 1.0, edge);
}

ChoppableTree* World::plant_tree(Node* host, Vector2 at, bool oak, Pcg32& rng) {
    auto* tree = object_cast<ChoppableTree>(
        SceneRegistry::instantiate(oak ? ChoppableTree::OAK : ChoppableTree::PINE));
    if (!tree) return nullptr;
    tree->set_position(at);
    host->add_child(tree);
    // Both numbers are drawn before the canopy is looked up, so a tree without one uses up as many
    // and the trees after it stay where they were.
    const bool mirrored = rng.randf() > 0.5;
    const auto shade = static_cast<float>(rng.randf_range(SHADE_LEAST, SHADE_MOST));
    if (CanopyFade* canopy = tree->get_canopy()) {
        canopy->set_flip_h(mirrored);
        canopy->set_modulate(Color(shade, shade, shade, 1.0f));
    }
    return tree;
}

Vector2 World::_fire_position() const {
    const auto* fire = get_node_as<Node2D>("Entities/Campfire");
    // Without a campfire the origin stands in, and distances are kept from there.
    return fire ? fire->get_global_position() : Vector2();
}

void World::_place_props(Pcg32& generator) {
    Node* entities = get_node("Entities");
    if (!entities) return;
    const Vector2 fire = _fire_position();
    // Places already in use, beginning with what stands under `Entities`. Each step below adds its
    // own, so the order of the steps decides who has to make room for whom.
    std::vector<Vector2> taken;
    for (Node* child : entities->get_children())
        if (const Node2D* placed = object_cast<Node2D>(child)) taken.push_back(placed->get_global_position());

    // The boulders and bushes near the start have fixed places: they take no draws and are not
    // tested for spacing, but what is scattered later keeps away from them.
    for (const NearBoulder& near : BOULDERS_NEAR) {
        auto* boulder = new Boulder();
        boulder->form = near.form;
        boulder->set_position(near.at);
        entities->add_child(boulder);
        if (Regrowth* sites = regrowth.get()) sites->track(boulder, Regrowth::BOULDER);
        taken.push_back(near.at);
    }
    for (Vector2 at : BUSHES_NEAR) {
        auto* bush = new TwineBush();
        bush->set_position(at);
        entities->add_child(bush);
        taken.push_back(at);
    }
    for (const Scattered& kind : SCATTERED) _scatter(kind, generator, taken, entities, fire);
    // Bones neither read nor extend `taken`, so they may lie close to other props.
    _place_bones(entities, fire);
    const Session* session = Session::of(get_tree());
    // Only a co-op run lays candles, from their own generator, so the props and bones stay the same.
    if (session && session->playing) _place_candles(taken, entities, fire);
}

// Draws random places and keeps those that pass, until `count` props stand or the attempts run
// out. With 5 props and 20 attempts for each, it stops after 100 places at the latest, perhaps
// with fewer than 5 placed.
void World::_scatter(const Scattered& kind, Pcg32& generator, std::vector<Vector2>& taken, Node* entities,
                     Vector2 fire) {
    const Rect2 area = prop_area();
    PointGrid near(PROP_SPACING);
    for (Vector2 p : taken) near.insert(p);
    int placed = 0;
    for (int attempt = 0; attempt < kind.count * ATTEMPTS_PER_PROP && placed < kind.count; ++attempt) {
        const Vector2 at = draw_in(generator, area);
        // A refused place has used two draws all the same, so peers stay in step only if they
        // agree on the fire and on everything in `taken`.
        if (at.distance_to(QuestLog::RESCUE_SITE) < RESCUE_CLEARANCE || at.distance_to(fire) < kind.nearest ||
            near.any_within(at, PROP_SPACING))
            continue;
        // The grid lasts for this call alone; `taken` carries the place on to the next kind.
        taken.push_back(at);
        near.insert(at);
        ++placed;
        Node2D* prop = nullptr;
        switch (kind.kind) {
            case SCATTER_BOULDER: {
                // A draw that decides nothing, kept so the forms fall as they always have.
                (void)generator.randf();
                auto* boulder = new Boulder();
                boulder->form = generator.randi_range(0, 1);
                prop = boulder;
                break;
            }
            case SCATTER_BUSH:
                prop = new TwineBush();
                break;
            case SCATTER_CHEST: {
                auto* chest = new Chest();
                // Rarity follows from the place and takes no number from the generator.
                chest->set_rarity(Chest::rarity_at(at));
                prop = chest;
                break;
            }
            case SCATTER_BACKPACK:
                prop = new BackpackPickup();
                break;
            case SCATTER_MUSHROOM: {
                ResourcePile* mushroom = ResourcePile::of(Items::MUSHROOM, 1);
                mushroom->glints = true;
                prop = mushroom;
                break;
            }
            case SCATTER_POTION_SITE:
                // A potion site gets no node here: its place is only recorded, and `prop` stays
                // null. `_populate_forest` reads the list to keep trees off it.
                potion_sites.push_back(at);
                break;
        }
        if (!prop) continue;
        prop->set_position(at);
        entities->add_child(prop);
        if (kind.kind == SCATTER_BOULDER)
            if (Regrowth* sites = regrowth.get()) sites->track(prop, Regrowth::BOULDER);
    }
}

void World::_place_bones(Node* entities, Vector2 fire) {
    // A generator of its own, so the draws made for other props do not shift the bones.
    Pcg32 bones(BONES_SEED);
    const Rect2 area = prop_area();
    std::shared_ptr<Texture2D> skull = ResourceLoader::load<Texture2D>(SKULL_ART);
    for (int spot = 0; spot < BONE_SPOTS; ++spot) {
        const Vector2 at = draw_in(bones, area);
        // A skipped spot still uses up its number: even spots are piles, odd ones skulls.
        if (at.distance_to(fire) < BONES_NEAREST || at.distance_to(QuestLog::RESCUE_SITE) < RESCUE_CLEARANCE)
            continue;
        Node2D* prop = nullptr;
        if (spot % 2 == 0) {
            // The pile's size is drawn only for a pile that is placed, so the places after it
            // depend on which spots were skipped, and with that on where the fire stands.
            prop = ResourcePile::of(Items::BONE, bones.randi_range(1, MOST_BONES));
        } else {
            prop = PropArt::sprite(skull, SKULL_WIDTH, SKULL_SPAN, SKULL_FOOT);
            prop->set_name("Skull");
            prop->set_light_mask(PropArt::LIGHT_MASK);
            prop->set_process(false);
            prop->set_physics_process(false);
        }
        prop->set_position(at);
        entities->add_child(prop);
    }
}

// Follows the same rules as `_scatter`, with its own seed and its own distance from the fire. It
// runs last, so candles give way to the props in `taken`.
void World::_place_candles(std::vector<Vector2>& taken, Node* entities, Vector2 fire) {
    Pcg32 candles(CANDLES_SEED);
    const Rect2 area = prop_area();
    PointGrid near(PROP_SPACING);
    for (Vector2 p : taken) near.insert(p);
    int placed = 0;
    for (int attempt = 0; attempt < CANDLES_SCATTERED * ATTEMPTS_PER_PROP && placed < CANDLES_SCATTERED;
         ++attempt) {
        const Vector2 at = draw_in(candles, area);
        if (at.distance_to(QuestLog::RESCUE_SITE) < RESCUE_CLEARANCE ||
            at.distance_to(fire) < CANDLES_NEAREST || near.any_within(at, PROP_SPACING))
            continue;
        taken.push_back(at);
        near.insert(at);
        ++placed;
        ResourcePile* candle = ResourcePile::of(Items::CANDLE, 1);
        candle->glints = true;
        candle->set_position(at);
        entities->add_child(candle);
    }
}

// Tries a fixed number of places and plants where all tests pass, so the count of trees is an
// outcome and not a target. It must run after `_place_props`, whose nodes and potion sites it
// reads to keep trees off them.
void World::_populate_forest(Pcg32& generator) {
    Node* entities = get_node("Entities");
    if (!entities) return;
    const Vector2 fire = _fire_position();
    // Spacing reaches at most SPACING_INTERIOR, so cells of that side hold every neighbour in reach.
    PointGrid trees(SPACING_INTERIOR);
    PointGrid props(PROP_CLEARANCE + PROP_HALF_WIDTH + CANOPY_COVER.size.y);
    for (Node* child : entities->get_children()) {
        const Node2D* placed = object_cast<Node2D>(child);
        // Characters walk about, so where they happen to stand must not decide where trees grow.
        if (!placed || object_cast<CharacterBody2D>(child)) continue;
        // A child named `TrunkCollision` marks a tree that already stands: it counts for tree
        // spacing and is tracked for regrowth like the planted ones.
        if (child->get_node_or_null("TrunkCollision")) {
            trees.insert(placed->get_global_position());
            if (Regrowth* sites = regrowth.get()) sites->track(child, Regrowth::TREE);
        } else {
            props.insert(placed->get_global_position());
        }
    }
    for (const Variant& site : potion_sites.items()) props.insert(site.to_vector2());

    const Rect2 area = tree_area();
    // The crown's cover widened by half a prop on all sides, so that testing a prop's centre point
    // also accounts for its width.
    const Rect2 crown(CANOPY_COVER.position - Vector2(PROP_HALF_WIDTH, PROP_HALF_WIDTH),
                      CANOPY_COVER.size + Vector2(2 * PROP_HALF_WIDTH, 2 * PROP_HALF_WIDTH));
    const float camp_reach = Regrowth::CAMP_RADIUS + PROP_CLEARANCE;
    for (int candidate = 0; candidate < CANDIDATES; ++candidate) {
        const Vector2 at = draw_in(generator, area);
        // Drawn before any test, so a refused candidate uses exactly three numbers whichever test
        // refuses it.
        const double r = generator.randf();
        const double edge = edge_closeness(at);
        if (!(r < _density(at, edge))) continue;
        if (at.distance_to(fire) < camp_reach) continue;
        // Trees may stand closer towards the edge: with 100 inside and 50 at the edge, a closeness
        // of 0.5 asks for 75.
        if (trees.any_within(at, static_cast<float>(Math::lerp(SPACING_INTERIOR, SPACING_EDGE, edge))))
            continue;
        // Two separate dangers: a prop too near the trunk, and one further off that the crown
        // would hide.
        if (props.any_within(at, PROP_CLEARANCE) || props.any_in(at, crown)) continue;
        trees.insert(at);
        // The kind is drawn first, then `plant_tree` draws mirroring and shade; swapping them
        // would change each later tree.
        const bool oak = generator.randf() < OAK_SHARE;
        ChoppableTree* planted = plant_tree(entities, at, oak, generator);
        if (Regrowth* sites = regrowth.get(); sites && planted) sites->track(planted, Regrowth::TREE);
    }
}
