// The fire's scene: the body with its collision circle, the pit's picture, the light, the embers and the
// flames. Only the children's names and the fields the fire drives are fixed; the looks are this scene's.

#include <memory>

#include "engine/io/resource_loader.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/render/canvas_item_material.h"
#include "engine/render/gradient.h"
#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/sprite2d.h"
#include "game/lighting/flickering_light.h"
#include "game/props/campfire.h"
#include "game/props/campfire_flames.h"
#include "game/props/prop_art.h"

namespace {

constexpr const char* PIT_PICTURE = "assets/environment/campfire.png";
constexpr const char* LIGHT_TEXTURE = "assets/lighting/soft_light";
// The pit spans 100 px of its picture and stands on (64, 104), where the flames rise.
constexpr float PIT_WIDTH = 78.0f;
constexpr float PIT_SPAN = 100.0f;
const Vector2 PIT_FOOT{64.0f, 104.0f};
constexpr float BODY_RADIUS = 24.0f;
const Color FIRE_COLOR{1.0f, 0.68f, 0.38f, 1.0f};
// The soft light is 256 px across; at this scale the lit pool reaches past the ward at level 1.
constexpr double LIGHT_REACH = 3.6;
constexpr double LIGHT_ENERGY = 1.4;
constexpr double LIGHT_FLICKER = 0.12;

CPUParticles2D* make_embers() {
    auto* embers = new CPUParticles2D();
    embers->set_name("Embers");
    embers->set_position(Vector2(0.0f, -16.0f));
    embers->set_material(CanvasItemMaterial::shared(Material::BLEND_ADD, Material::LIGHT_MODE_UNSHADED));
    embers->set_amount(18);
    embers->set_lifetime(1.8);
    embers->lifetime_randomness = 0.4f;
    embers->preprocess = 1.8;
    embers->emission_shape = CPUParticles2D::EMISSION_SHAPE_RECTANGLE;
    embers->emission_rect_extents = Vector2(16.0f, 4.0f);
    embers->direction = Vector2(0.0f, -1.0f);
    embers->spread = 22.0f;
    embers->gravity = Vector2(4.0f, -18.0f);
    embers->initial_velocity_min = 18.0f;
    embers->initial_velocity_max = 46.0f;
    embers->scale_amount_min = 1.0f;
    embers->scale_amount_max = 2.2f;
    embers->color_ramp = std::make_shared<Gradient>(std::vector<Gradient::Stop>{
        {0.0f, Color(1.0f, 0.85f, 0.45f, 1.0f)}, {1.0f, Color(0.85f, 0.25f, 0.08f, 0.0f)}});
    return embers;
}

}  // namespace

Node* Campfire::make_scene() {
    auto* fire = new Campfire();
    auto* body = new CollisionShape2D();
    body->set_name("CollisionShape");
    body->set_shape(std::make_shared<CircleShape2D>(BODY_RADIUS));
    fire->add_child(body);

    Sprite2D* pit =
        PropArt::sprite(ResourceLoader::load<Texture2D>(PIT_PICTURE), PIT_WIDTH, PIT_SPAN, PIT_FOOT);
    pit->set_name("Sprite");
    fire->add_child(pit);

    auto* flames = new CampfireFlames();
    flames->set_name("Flames");
    // Flames are their own light; the night must not darken them.
    flames->set_material(CanvasItemMaterial::unshaded());
    fire->add_child(flames);

    fire->add_child(make_embers());

    auto* light = new FlickeringLight();
    light->set_name("FireLight");
    light->set_position(Vector2(0.0f, -20.0f));
    light->set_texture(ResourceLoader::load<Texture2D>(LIGHT_TEXTURE));
    light->set_color(FIRE_COLOR);
    light->base_energy = LIGHT_ENERGY;
    light->base_texture_scale = LIGHT_REACH;
    light->flicker_amount = LIGHT_FLICKER;
    fire->add_child(light);
    return fire;
}
