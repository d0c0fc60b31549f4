/*
 * Carries a structure from entering the tree to its removal, with the kinds filling in _build_art,
 * _build_body and _scatter. The first entry builds the art and, unless it is a ghost, joins the
 * group, fills the health and builds the body. dismantle and _break_apart both end in _remove,
 * which takes it out of play, scatters debris and queues the node to be freed. Health 0 marks a
 * structure as gone during that wait. Effects are hung on the parent, so they outlast the
 * structure.
 */
#include "game/building/structure.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/input/input.h"
#include "engine/physics/area2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "game/audio/sfx.h"
#include "game/building/blueprint.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(Structure)

namespace {

const StringName HAMMER("hammer");
const StringName SPLINTER("splinter");
// The built effect's dust and the debris' dust, about the structure's foot point.
const Rect2 BUILT_DUST(-20.0f, -6.0f, 40.0f, 10.0f);
const Rect2 DEBRIS_DUST(-24.0f, -8.0f, 48.0f, 12.0f);
constexpr double REPAIR_TEXT_ABOVE_BAR = 12.0;
constexpr double BREAK_TRAUMA = 0.18;

std::shared_ptr<StyleBoxFlat> flat(Color fill) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = fill;
    box->set_corner_radius_all(Structure::BAR_CORNER);
    return box;
}

}  // namespace

void Structure::_bind(ClassInfo& info) {
    info.property("blueprint", &Structure::get_blueprint_id, &Structure::set_blueprint_id);
    info.property("facing", &Structure::facing);
    info.property("ghost", &Structure::ghost);
    info.property("max_health", &Structure::max_health);
    info.property("health", &Structure::health);
}

Structure::Structure() {
    // Each kind's body takes its own layer; the base stops nothing and detects nothing.
    set_collision_layer(0);
    set_collision_mask(0);
}

StringName Structure::get_blueprint_id() const {
    return blueprint ? blueprint->id : StringName();
}

void Structure::set_blueprint_id(StringName id) {
    blueprint = Blueprint::find(id);
}

void Structure::_enter_tree() {
    // A structure moved to another parent keeps its art, body and health: they are made once.
    if (_entered_once) {
        // _exit_tree took it out of the group, so it has to join again; one already broken stays
        // out.
        if (!ghost && health > 0) add_to_group(Groups::STRUCTURES);
        return;
    }
    _entered_once = true;
    // Comes before the ghost test because a preview needs its art too.
    _build_art();
    if (ghost) {
        // A preview is drawn exactly where it is put each frame, and must block nothing and be found by
        // no query.
        set_physics_interpolated(false);
        set_collision_layer(0);
        set_collision_mask(0);
        return;
    }
    add_to_group(Groups::STRUCTURES);
    // Filled here rather than in the constructor, because each kind sets max_health in its own. A
    // health set before the first entry is overwritten, so a saved one must be applied afterwards.
    health = max_health;
    _build_body();
}

void Structure::_exit_tree() {
    remove_from_group(Groups::STRUCTURES);
}

Node* Structure::_effects_host() {
    Node* parent = get_parent();
    // Callers pair this host with get_position(), which is relative to the parent.
    return parent ? parent : this;
}

void Structure::_add_body_shape(uint32_t layer, Shape2DRef shape, double rotation) {
    auto* body = new CollisionShape2D();
    body->set_name("Body");
    body->set_shape(std::move(shape));
    body->set_rotation(rotation);
    add_child(body);
    set_collision_layer(layer);
    set_collision_mask(0);
}

Area2D* Structure::_add_trigger(Shape2DRef shape) {
    auto* trigger = new Area2D();
    trigger->set_name("Trigger");
    // On no layer and not monitorable, the trigger is found by nothing; its mask lets it notice
    // creatures alone.
    trigger->set_collision_layer(0);
    trigger->set_collision_mask(CREATURES_LAYER);
    trigger->set_monitorable(false);
    auto* holder = new CollisionShape2D();
    holder->set_shape(std::move(shape));
    trigger->add_child(holder);
    add_child(trigger);
    return trigger;
}

Label* Structure::_add_hover_label(Vector2 at, Color color, bool centred) {
    constexpr int LABEL_SIZE = 9;
    constexpr float BOX_WIDTH = 84.0f;
    auto* label = UiStyle::label(String(), LABEL_SIZE, color);
    label->set_name("HoverLabel");
    label->set_material(CombatFx::unshaded());
    label->set_z_index(2);
    label->set_size(Vector2(BOX_WIDTH, static_cast<float>(LABEL_SIZE + 6)));
    if (centred) {
        label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
        // Turns `at` from the box's left edge into its middle: the box is 84 wide, so it moves 42
        // to the left.
        at.x -= BOX_WIDTH / 2.0f;
    }
    label->set_position(at);
    // Hidden until _update_hover finds the pointer within reach.
    label->set_visible(false);
    add_child(label);
    return label;
}

bool Structure::_pointer_within(double radius) const {
    if (ghost || !is_inside_tree()) return false;
    const Input* input = Input::get_singleton();
    if (!input) return false;
    const double d =
        static_cast<double>(input->get_world_mouse_position().distance_to(get_global_position()));
    return d <= radius;
}

void Structure::_update_hover(Label* label, double reach, const String& text) {
    const bool show = _pointer_within(reach);
    if (label) {
        label->set_visible(show);
        if (show) label->set_text(text);
    }
    // _hover_shown still holds the last call's answer here, so one more redraw follows when the
    // pointer leaves. Without it the circle would stay on screen.
    if (show || _hover_shown) queue_redraw();
    _hover_shown = show;
}

void Structure::_draw_hovered_trigger(float radius) {
    static constexpr Color FILL{1.0f, 0.78f, 0.3f, 0.12f};
    static constexpr Color RING{1.0f, 0.78f, 0.3f, 0.8f};
    // Drawing nothing is what clears the circle on that last redraw.
    if (!_hover_shown) return;
    draw_circle(Vector2(), radius, FILL);
    draw_arc(Vector2(), radius, 0.0, 6.283185307179586, 64, RING, 1.5f);
}

double Structure::pick_distance(Vector2 point) const {
    return static_cast<double>(get_global_position().distance_to(point));
}

void Structure::play_built() {
    Node* host = _effects_host();
    const Vector2 at = get_global_position();
    Sfx::play(HAMMER, host, at, -2.0);
    CombatFx::dust(host, get_position(), BUILT_DUST, 10);
}

Color Structure::worn_tint() const {
    // A max_health of 0 counts as fully worn and avoids dividing by 0. With 30 of 120 health the
    // share is 0.25 and the tint goes three quarters of the way to WORN.
    const double share = max_health > 0 ? static_cast<double>(health) / static_cast<double>(max_health) : 0.0;
    const float wear = static_cast<float>(std::clamp(1.0 - share, 0.0, 1.0));
    return Color(1.0f, 1.0f, 1.0f).lerp(WORN, wear);
}

void Structure::apply_worn_tint() {
    set_modulate(worn_tint());
}

bool Structure::repair(int64_t amount) {
    // False tells the caller that nothing was done: a preview, a structure already gone and one at
    // full health are all refused.
    if (ghost || health <= 0 || health >= max_health) return false;
    // Never below what it had: a negative amount mends nothing.
    health = std::min(max_health, health + std::max<int64_t>(0, amount));
    apply_worn_tint();
    _show_health();
    Node* host = _effects_host();
    Sfx::play(HAMMER, host, get_global_position(), -6.0, 1.3);
    // The amount asked, not the amount gained: the player sees what the tool gives.
    const Vector2 above(0.0f, static_cast<float>(_bar_height() - REPAIR_TEXT_ABOVE_BAR));
    // Heights are negative upward, so subtracting lifts the text over the bar: for a fence, -56 -
    // 12 = -68.
    CombatFx::float_text(host, get_position() + above, fmt::format("+{}", amount), UiStyle::GOOD, 12, 18.0);
    return true;
}

void Structure::dismantle() {
    // The node stays until the queued free, so a second call may still arrive; this keeps the
    // sound and debris to one time.
    if (health <= 0) return;
    health = 0;
    Sfx::play(HAMMER, _effects_host(), get_global_position(), -4.0, 0.8);
    _remove(Vector2());
}

// Leaves health alone, so the caller must have set it to 0, as SpikeTrap::_stab does.
void Structure::_break_apart(Vector2 direction) {
    Sfx::play(SPLINTER, _effects_host(), get_global_position(), 0.0);
    CameraShake::shake(get_tree(), BREAK_TRAUMA, direction);
    _remove(direction);
}

void Structure::_remove(Vector2 direction) {
    // Left at once rather than in _exit_tree, so that searches of the group stop finding it while
    // it waits to be freed.
    remove_from_group(Groups::STRUCTURES);
    // Bodies and queries of this physics step still meet it; from the next one on nothing does.
    set_collision_layer_deferred(0);
    // The kind's own debris is made while the structure still has its parent and position.
    _scatter(direction);
    queue_free();
}

void Structure::_scatter(Vector2) {
    CombatFx::dust(_effects_host(), get_position(), DEBRIS_DUST, 12);
}

void Structure::_show_health() {
    // The bar is made the first time it is needed and reused after that, so a structure that never
    // shows its health carries none.
    if (!_bar_holder) {
        _bar_holder = new Node2D();
        _bar_holder->set_name("HealthBar");
        _bar_holder->set_material(CombatFx::unshaded());
        _bar_holder->set_z_index(1);
        // Half the bar's width to the left centres it over the structure; the height comes from
        // the kind.
        _bar_holder->set_position(Vector2(-BAR_SIZE.x / 2.0f, static_cast<float>(_bar_height())));
        _bar = new ProgressBar();
        _bar->set_show_percentage(false);
        _bar->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
        _bar->add_theme_stylebox_override("background", flat(BAR_BACKGROUND));
        _bar->add_theme_stylebox_override("fill", flat(BAR_FILL));
        _bar->set_material(CombatFx::unshaded());
        _bar->set_size(BAR_SIZE);
        _bar_holder->add_child(_bar);
        add_child(_bar_holder);
    }
    _bar->set_max(static_cast<double>(max_health));
    _bar->set_value(static_cast<double>(health));
    // An earlier fade may have left the holder partly or wholly transparent.
    _bar_holder->set_modulate(Color(1.0f, 1.0f, 1.0f, 1.0f));
    // An older fade still running would go on changing the same modulate and hide the bar early.
    // Killing it starts the hold afresh with each call.
    if (_bar_fade) _bar_fade->kill();
    _bar_fade = _bar_holder->create_tween();
    // Without a tween the bar simply stays visible.
    if (!_bar_fade) return;
    _bar_fade->tween_interval(BAR_HOLD_SECONDS);
    // Runs after the interval, since a tween's steps follow one another. The bar is only made
    // transparent, not removed, ready for the next call.
    _bar_fade->tween_property(_bar_holder, "modulate", Color(1.0f, 1.0f, 1.0f, 0.0f), BAR_FADE_SECONDS);
}
