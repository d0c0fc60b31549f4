/*
 * Folds a generated world into one 64-bit hash so that two worlds can be compared by a single
 * number. The typed overloads reduce their values to the integer one, which mixes bytes into the
 * shared running state. Because that state depends on order, the ground, potion sites and entities
 * must be visited in the same sequence for equal worlds to match.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/render/texture2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tile_map_layer.h"
#include "game/props/boulder.h"
#include "game/props/canopy_fade.h"
#include "game/props/chest.h"
#include "game/props/choppable_tree.h"
#include "game/props/resource_pile.h"
#include "game/world/map_area.h"
#include "game/world/world.h"

// One number for everything the forest's generation decides: the ground cells, the potion sites and every
// child of `Entities` in order, with its kind, exact position and what it was made with (form, rarity,
// item, amount, glint, scene, mirroring, shade, picture). Two worlds that differ in any of it differ here.
class ForestDigest {
public:
    // Takes the low byte first by shifting, so the result doesn't depend on the machine's byte
    // order; the unsigned multiply wraps modulo 2^64.
    void add(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            _h ^= (v >> (8 * i)) & 0xff;
            _h *= 1099511628211ull;
        }
    }
    void add(float v) {
        // Hashing the raw bits keeps positions exact: floats one rounding step apart differ, and
        // so do 0.0 and -0.0.
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        add(static_cast<uint64_t>(bits));
    }
    void add(Vector2 v) {
        add(v.x);
        add(v.y);
    }
    void add(const std::string& s) {
        // The length goes in first to mark where a string ends: "ab" then "c" feeds 2, a, b, 1, c,
        // while "a" then "bc" feeds 1, a, 2, b, c.
        add(static_cast<uint64_t>(s.size()));
        for (unsigned char c : s) add(static_cast<uint64_t>(c));
    }
    uint64_t value() const { return _h; }

    static uint64_t of(World* world) {
        ForestDigest d;
        if (auto* ground = world->get_node_as<TileMapLayer>("Ground")) {
            const Rect2i cells = MapArea::cells();
            for (int y = cells.position.y; y < cells.position.y + cells.size.y; ++y)
                for (int x = cells.position.x; x < cells.position.x + cells.size.x; ++x) {
                    // The +1 turns a source id of -1 into 0 before the unsigned cast.
                    d.add(static_cast<uint64_t>(ground->get_cell_source_id(Vector2i(x, y)) + 1));
                    d.add(static_cast<uint64_t>(ground->get_cell_atlas_coords(Vector2i(x, y)).x));
                }
        }
        for (const Variant& site : world->potion_sites.items()) d.add(site.to_vector2());
        Node* entities = world->get_node("Entities");
        for (Node* child : entities->get_children()) d.add_child(child);
        return d.value();
    }

private:
    void add_child(Node* child) {
        // The class name separates kinds; the casts below are independent, so a child matching
        // several types adds the details of each.
        add(child->get_class().str());
        if (auto* placed = dynamic_cast<Node2D*>(child)) add(placed->get_position());
        if (auto* boulder = dynamic_cast<Boulder*>(child)) add(static_cast<uint64_t>(boulder->form));
        if (auto* chest = dynamic_cast<Chest*>(child)) add(static_cast<uint64_t>(chest->get_rarity()));
        if (auto* pile = dynamic_cast<ResourcePile*>(child)) {
            add(pile->resource.str());
            add(static_cast<uint64_t>(pile->amount));
            add(static_cast<uint64_t>(pile->glints));
        }
        if (auto* tree = dynamic_cast<ChoppableTree*>(child)) {
            add(tree->scene_file_path);
            if (CanopyFade* canopy = tree->get_canopy()) {
                add(static_cast<uint64_t>(canopy->is_flipped_h()));
                add(canopy->get_modulate().r);
            }
        }
        if (auto* picture = dynamic_cast<Sprite2D*>(child)) {
            add(child->get_name().str());
            if (picture->get_texture()) add(picture->get_texture()->get_path());
        }
    }

    uint64_t _h = 1469598103934665603ull;
};
