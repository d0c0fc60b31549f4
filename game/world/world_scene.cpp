// The world scene's own children, which the root finds by name when it starts.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader_material.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/tile_map_layer.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/ui/hud.h"
#include "game/world/follow_camera.h"
#include "game/world/map_area.h"
#include "game/world/nightmare_smoke.h"
#include "game/world/realm_lighting.h"
#include "game/world/world.h"
#include "game/world/world_atmosphere.h"
#include "game/world/world_theme.h"

namespace {

// The camp clearing's half-axes, the same ellipse that keeps the forest back from the fire.
constexpr float CLEARING_RADIUS_X = 360.0f;
constexpr float CLEARING_RADIUS_Y = 250.0f;
// Where the local player stands when a run begins: beside the fire, not in it.
const Vector2 PLAYER_START{60.0f, 90.0f};
// The Nightmare's fog hangs over everything on the ground; the veil gathers in banks around the camp.
constexpr int FOG_Z = 5;
constexpr int VEIL_Z = 6;
const Vector2 VEIL_RADII{1150.0f, 800.0f};
constexpr const char* FOG_SHADER = "assets/shaders/nightmare_fog";

// Four shades of forest floor in a row, one per tile the ground cells choose from.
std::shared_ptr<ImageTexture> ground_atlas() {
    static const Color SHADES[4] = {Color(0.17f, 0.21f, 0.12f, 1.0f), Color(0.2f, 0.24f, 0.13f, 1.0f),
                                    Color(0.22f, 0.19f, 0.13f, 1.0f), Color(0.15f, 0.17f, 0.11f, 1.0f)};
    auto image = std::make_shared<Image>(MapArea::TILE * 4, MapArea::TILE);
    for (int i = 0; i < 4; ++i)
        image->fill_rect(i * MapArea::TILE, 0, MapArea::TILE, MapArea::TILE, SHADES[i]);
    return ImageTexture::create_from_image(image);
}

std::vector<Vector2> ellipse(float rx, float ry, int points) {
    std::vector<Vector2> out;
    out.reserve(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        double a = Math::TAU * i / points;
        out.emplace_back(static_cast<float>(std::cos(a)) * rx, static_cast<float>(std::sin(a)) * ry);
    }
    return out;
}

// A fog polygon textured with the smoke pattern, its uvs its own points, so its shader reads world
// positions; `density` is how thick it may grow.
NightmareSmoke* fog(const char* name, std::vector<Vector2> points, int z, float density) {
    auto* polygon = new NightmareSmoke();
    polygon->set_name(name);
    polygon->set_polygon(std::move(points));
    polygon->set_texture(WorldAtmosphere::noise_texture());
    std::shared_ptr<ShaderMaterial> material = ShaderMaterial::load(FOG_SHADER);
    // The fog is its own grey in the dark, not the realm's tint of it: it reads as mist over the night.
    material->set_light_mode(Material::LIGHT_MODE_UNSHADED);
    polygon->set_material(material);
    polygon->set_color(Color(1.0f, 1.0f, 1.0f, density));
    polygon->set_z_index(z);
    return polygon;
}

}  // namespace

Node* World::make_scene() {
    auto* world = new World();

    auto* ground = new TileMapLayer(MapArea::TILE);
    ground->set_name("Ground");
    ground->add_source(ground_atlas());
    world->add_child(ground);

    auto* clearing = new Polygon2D();
    clearing->set_name("Clearing");
    clearing->set_polygon(ellipse(CLEARING_RADIUS_X, CLEARING_RADIUS_Y, 48));
    clearing->set_color(Color(0.24f, 0.2f, 0.14f, 1.0f));
    clearing->set_z_index(-1);
    world->add_child(clearing);

    auto* entities = new Node2D();
    entities->set_name("Entities");
    // Actors, props and trees overlap by their feet: the lower one stands in front.
    entities->set_y_sort_enabled(true);
    world->add_child(entities);

    Node* player = SceneRegistry::instantiate(Player::SCENE);
    if (auto* body = object_cast<Player>(player)) body->set_position(PLAYER_START);
    if (player) entities->add_child(player);

    if (Node* fire = SceneRegistry::instantiate(Campfire::SCENE)) entities->add_child(fire);

    auto* camera = new FollowCamera();
    camera->set_name("Camera");
    camera->target_path = "../Entities/Player";
    camera->set_position(PLAYER_START);
    world->add_child(camera);

    world->add_child(new RealmLighting());
    const Rect2 rect = MapArea::RECT;
    world->add_child(fog("NightmareSmoke",
                         {rect.position, Vector2(rect.end().x, rect.position.y), rect.end(),
                          Vector2(rect.position.x, rect.end().y)},
                         FOG_Z, 0.35f));
    world->add_child(fog("NightmareFogVeil", ellipse(VEIL_RADII.x, VEIL_RADII.y, 64), VEIL_Z, 0.6f));
    world->world_theme = ResourceLoader::load<WorldTheme>(WorldTheme::DEFAULT_PATH);

    world->add_child(Hud::make_scene());
    return world;
}
