#include "game/world/forest_environment.h"

#include <memory>

#include "engine/io/resource_loader.h"
#include "engine/render/shader_material.h"
#include "engine/render/texture2d.h"
#include "engine/scene/polygon2d.h"
#include "game/world/map_area.h"
#include "game/world/world.h"

QCLASS_IMPL(ForestEnvironment)

void ForestEnvironment::build(World* /*world*/, Node* /*entities*/) {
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
    // Gap: the ground details (fern, grass, mushrooms and branches of the kit's catalogue, 1550 draws of
    // the dressing generator seeded 73519, kept off the open ground by the world's `_openness`) are added
    // to Entities here; they belong to the forest's generation, not built yet.
}
