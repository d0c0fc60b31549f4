/*
 * Lays one textured rectangle over the whole map and scatters small pictures over its open ground.
 * build makes the terrain as its own child, then passes the catalogue through read_catalog and
 * details_of to dress, which puts the sprites under the given entities node instead. A catalogue
 * that cannot be read or parsed becomes an empty list, so the terrain still appears and only the
 * details are absent. The sorted choices and the fixed seed make the layout repeatable for the
 * same catalogue and openness.
 */
#include "game/world/forest_environment.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/pcg32.h"
#include "engine/io/json.h"
#include "engine/io/resource_loader.h"
#include "engine/render/shader_material.h"
#include "engine/render/texture2d.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/sprite2d.h"
#include "game/world/map_area.h"
#include "game/world/world.h"

QCLASS_IMPL(ForestEnvironment)

void ForestEnvironment::build(World* world, Node* entities) {
    const Rect2& rect = MapArea::RECT;
    auto* terrain = new Polygon2D();
    terrain->set_name("ForestTerrain");
    terrain->set_z_index(TERRAIN_Z);
    Vector2 a = rect.position;
    Vector2 b = rect.position + rect.size;
    terrain->set_polygon({a, Vector2(b.x, a.y), b, Vector2(a.x, b.y)});
    std::shared_ptr<Texture2D> meadow = ResourceLoader::load<Texture2D>(String(ROOT) + MEADOW_TILE);
    std::shared_ptr<Texture2D> earth = ResourceLoader::load<Texture2D>(String(ROOT) + EARTH_TILE);
    // Textured with the meadow picture and its own corners as uvs, the terrain hands the shader its
    // position counted in repeats of that picture.
    terrain->set_texture(meadow);
    std::shared_ptr<ShaderMaterial> material = ShaderMaterial::load(TERRAIN_SHADER);
    material->set_shader_texture("meadow", meadow);
    material->set_shader_texture("earth", earth);
    terrain->set_material(material);
    add_child(terrain);
    // Without a world there is no openness to ask for, and without entities no place for the
    // sprites, so only the terrain is laid.
    if (world && entities)
        dress([world](Vector2 p) { return world->_openness(p); }, entities, details_of(read_catalog()));
}

String ForestEnvironment::read_catalog() {
    const String logical = String(ROOT) + CATALOG;
    const String file = ResourceLoader::resolve(logical);
    std::vector<uint8_t> bytes;
    if (file.empty() || ResourceLoader::read_file(file, bytes) != OK) {
        Log::warning_once(logical, fmt::format("the forest kit's catalogue {} cannot be read", logical));
        return String();
    }
    return String(bytes.begin(), bytes.end());
}

std::vector<ForestEnvironment::Detail> ForestEnvironment::details_of(const String& catalog_text) {
    std::vector<Detail> details;
    Variant parsed;
    if (catalog_text.empty() || Json::parse(catalog_text, parsed) != OK) return details;
    const Dictionary* catalog = parsed.get_if<Dictionary>();
    if (!catalog) return details;
    // Accepts [64, 48] but refuses [64] and ["64", 48]. The finite test looks at the values after
    // they are narrowed to float.
    auto pair = [](const Variant& v, Vector2& out) {
        const Array* a = v.get_if<Array>();
        if (!a || a->size() != 2 || !(*a)[0].is_num() || !(*a)[1].is_num()) return false;
        out = Vector2(static_cast<float>((*a)[0].to_float()), static_cast<float>((*a)[1].to_float()));
        return out.is_finite();
    };
    for (const Variant& key : catalog->keys()) {
        if (!key.is_string()) continue;
        const String path = key.to_string();
        // rfind with a start of 0 can match only at the very beginning, so this is a prefix test.
        const bool wanted = std::any_of(std::begin(DETAIL_FOLDERS), std::end(DETAIL_FOLDERS),
                                        [&](const char* folder) { return path.rfind(folder, 0) == 0; });
        const Variant entry = catalog->get(key);
        const Dictionary* record = entry.get_if<Dictionary>();
        if (!wanted || !record) continue;
        Detail d{path, {}, {}};
        // A picture of no height could not be scaled to stand among the others.
        if (!pair(record->get("size"), d.size) || !pair(record->get("foot"), d.foot) || d.size.y <= 0.0f)
            continue;
        details.push_back(d);
    }
    // dress picks by index, so the order must not hang on how the dictionary lists its keys;
    // another order would give other pictures from the same seed.
    std::sort(details.begin(), details.end(),
              [](const Detail& a, const Detail& b) { return a.path < b.path; });
    return details;
}

void ForestEnvironment::dress(const std::function<double(Vector2)>& openness, Node* entities,
                              const std::vector<Detail>& choices) {
    // Drawing 0 to -1 would pick before the list: with nothing to choose, the ground stays bare. The
    // dressing draws from its own generator, so nothing else of the forest changes.
    if (choices.empty()) {
        Log::warning_once("forest details", "the forest kit lists no ground details; the ground stays bare");
        return;
    }
    Pcg32 dressing(DRESSING_SEED);
    const Rect2& rect = MapArea::RECT;
    for (int index = 0; index < DETAIL_POINTS; ++index) {
        // x and y are drawn in separate statements because C++ does not fix the order in which the
        // arguments of one call are evaluated, and swapped draws would change the layout.
        const auto x = static_cast<float>(dressing.randf() * rect.size.x);
        const auto y = static_cast<float>(dressing.randf() * rect.size.y);
        const Vector2 at = rect.position + Vector2(x, y);
        // A rejected point has used two draws but not the third that picks a picture, so changing
        // the threshold also moves the points drawn later. DETAIL_POINTS is thus the most that can
        // appear, not the number that will.
        if (openness(at) < DETAIL_OPENNESS) continue;
        const Detail& d =
            choices[static_cast<size_t>(dressing.randi_range(0, static_cast<int64_t>(choices.size()) - 1))];
        auto* picture = new Sprite2D();
        // The index counts drawn points, so the names have gaps where points were rejected.
        picture->set_name(fmt::format("ForestDetail{}", index));
        picture->set_texture(ResourceLoader::load<Texture2D>(String(ROOT) + d.path));
        picture->set_texture_filter(Texture2D::FILTER_NEAREST);
        picture->set_centered(false);
        // With centring off, this puts the picture's foot on the sprite's origin: the foot stands
        // at the point, and scaling does not move it.
        picture->set_offset(-d.foot);
        // Pictures are only ever shrunk: one 96 high gets 0.5 and stands 48 high, one 30 high
        // keeps its size.
        const float scale = std::min(1.0f, DETAIL_HEIGHT / d.size.y);
        picture->set_scale(Vector2(scale, scale));
        picture->set_modulate(DETAIL_TINT);
        picture->set_position(at);
        // A picture has no steps of its own; idle, replication samples it only in its turn.
        picture->set_process(false);
        picture->set_physics_process(false);
        entities->add_child(picture);
    }
}
