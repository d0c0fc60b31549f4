/*
 * Draws a stationary figure whose animations are named action plus view, such as idle_south, and
 * moves her by teleport instead of by walking. Entering the tree builds the sprite; from then on
 * every animation end calls back, and that callback chooses what plays next. follow starts a timer
 * whose end puts her beside the fire, marks her HOME and emits arrived_home, after which she can
 * be interacted with. The action and view last requested are remembered, so turning her and
 * changing her action combine freely.
 */
#include "game/quests/alchemist.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/sprite_frames.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/ui/npc_speech.h"

QCLASS_IMPL(Alchemist)

namespace {

constexpr double PI = 3.14159265358979323846;
const StringName IDLE("idle");
const StringName SWIRL("potion_swirl");
const StringName DISCOVERY("excited_discovery");

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool begins_with(const String& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

}  // namespace

void Alchemist::_bind(ClassInfo& info) {
    info.property("at_work", &Alchemist::at_work);
}

Alchemist::Alchemist() {
    set_name("Alchemist");
    // The base default lies left of the fire at (-80, 50); this one lies to the right, so the two
    // spots do not coincide.
    home_offset = Vector2(96.0f, 52.0f);
}

// With y pointing down, right is 0, down is 2 and left is 4. Straight up gives -90 degrees, so -2
// eighths, and (-2 + 8) % 8 = 6; the added 8 is needed because % keeps the minus sign.
int Alchemist::view_of(Vector2 direction) {
    const long eighth = std::lround(std::atan2(direction.y, direction.x) / (PI / 4.0));
    return static_cast<int>(((eighth % 8) + 8) % 8);
}

void Alchemist::_enter_tree() {
    Follower::_enter_tree();
    // The children survive leaving the tree, so a second entry must not build them again.
    if (_sprite) return;
    Sprite2D* shadow = PropArt::shadow(30.0f, 0.6f);
    shadow->set_name("Shadow");
    add_child(shadow);
    auto* body = new Node2D();
    body->set_name("Visual");
    _sprite = new AnimatedSprite2D();
    _sprite->set_name("Frames");
    _sprite->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    _sprite->set_light_mask(PropArt::LIGHT_MASK);
    _sprite->set_sprite_frames(ResourceLoader::load<SpriteFrames>(FRAMES));
    // A loop coming round and an action running out both end what she was doing.
    _sprite->animation_looped.connect([this] { _on_animation_end(); }, this);
    _sprite->animation_finished.connect([this] { _on_animation_end(); }, this);
    body->add_child(_sprite);
    add_child(body);
    // Focus tints this node; the shadow is its sibling and keeps its colour.
    figure = body;
    // Must come after _sprite is set, since play_action does nothing without it, and before the
    // frame count below is read from the current animation.
    play_action(IDLE);
    if (std::shared_ptr<SpriteFrames> frames = _sprite->get_sprite_frames()) {
        const int count = frames->get_frame_count(_sprite->get_animation());
        if (count > 1) _sprite->set_frame(static_cast<int>(Random::shared().randi_range(0, count - 1)));
    }
}

// Plays the animation and then refits the sprite, because offset and scale come from the first
// frame's own size and metadata. A start frame past the end is held to the last one: frame 9 of a
// 6-frame animation becomes 5.
void Alchemist::_show(const StringName& anim, int frame) {
    std::shared_ptr<SpriteFrames> frames = _sprite->get_sprite_frames();
    _sprite->play(anim);
    if (!frames) return;
    const int count = frames->get_frame_count(anim);
    if (frame > 0 && count > 0) _sprite->set_frame(std::min(frame, count - 1));
    std::shared_ptr<Texture2D> first = frames->get_frame_texture(anim, 0);
    if (!first) return;
    const Vector2 size = first->get_size();
    Vector2 pivot(size.x / 2, size.y);
    if (Variant p = first->get_meta("pivot"); p.get_type() == Variant::VECTOR2) pivot = p.to_vector2();
    double body = first->get_meta("body_height", 0.0).to_float();
    // A missing, zero or non-finite body height falls back to the texture height, which keeps the
    // division below meaningful.
    if (!std::isfinite(body) || body <= 0.0) body = size.y;
    // Shifts a centred texture so its pivot lands on the node's origin. A 100 by 120 texture with
    // the default pivot (50, 120) moves by (0, -60), and a body height of 144 gives a scale of 72
    // / 144 = 0.5.
    _sprite->set_offset(size / 2 - pivot);
    const auto scale = static_cast<float>(HEIGHT / body);
    _sprite->set_scale(Vector2(scale, scale));
}

void Alchemist::play_action(const StringName& action) {
    if (!_sprite) return;
    // The requested action is kept even when its animation is missing and idle is shown instead,
    // so a later turn tries it again in the new view.
    _action = action;
    StringName anim(action.str() + "_" + _view.str());
    if (!_sprite->has_animation(anim)) anim = StringName("idle_" + _view.str());
    _show(anim, 0);
}

void Alchemist::face(Vector2 point) {
    const Vector2 toward = point - get_global_position();
    // Within one unit there is no dependable direction, so she keeps her view.
    if (toward.length() <= 1.0f) return;
    const StringName view = PlayerAnimation::FULL_VIEWS[static_cast<size_t>(view_of(toward))];
    if (view == _view) return;
    _view = view;
    if (!_sprite) return;
    // Both are read before _show switches the animation.
    const int frame = _sprite->get_frame();
    const double progress = _sprite->get_frame_progress();
    StringName anim(_action.str() + "_" + _view.str());
    if (!_sprite->has_animation(anim)) anim = StringName("idle_" + _view.str());
    _show(anim, frame);
    // The progress belongs to the old frame, so it is dropped if the new animation was too short
    // to hold that frame.
    if (_sprite->get_frame() == frame) _sprite->set_frame_progress(progress);
}

void Alchemist::_on_animation_end() {
    if (Player* nearest = Player::nearest_alive(this);
        nearest && nearest->get_global_position().distance_to(get_global_position()) <= NOTICE_RANGE)
        face(nearest->get_global_position());
    // Read after the turn above, which may itself have switched the animation.
    const String shown = _sprite ? _sprite->get_animation().str() : String();
    Pcg32& random = Random::shared();
    // "idle_variant" is named like the idle loop, yet it is a fidget that has just ended.
    if (!begins_with(shown, "idle_") || begins_with(shown, "idle_variant_")) {
        _idle_loops = static_cast<int>(random.randi_range(IDLE_LOOPS_MIN, IDLE_LOOPS_MAX));
        play_action(IDLE);
        return;
    }
    // With a count of 3, two endings replay idle and the third picks an action. If that action
    // falls back to idle, the count is already 0 and the next ending picks again.
    if (--_idle_loops > 0) {
        play_action(IDLE);
        return;
    }
    const auto& choices = at_work ? AT_WORK : FIDGETS;
    play_action(
        choices[static_cast<size_t>(random.randi_range(0, static_cast<int64_t>(choices.size()) - 1))]);
}

void Alchemist::follow(Node2D* who) {
    // Home is final: nothing sends her away from the camp again.
    if (get_state() == HOME) return;
    leader = who;
    set_state(FOLLOWING);
    // Outside the tree there is no timer to wait on, so she arrives at once.
    if (!is_inside_tree()) {
        _arrive_home();
        return;
    }
    play_action(SWIRL);
    // On a guest the host moves her, and her state and place arrive by replication.
    if (!Session::runs_rules(this)) return;
    std::shared_ptr<SceneTreeTimer> timer = get_tree()->create_timer(TRAVEL_SECONDS, false, true);
    // If follow is called again on the way, the later timer finds her HOME and changes nothing.
    timer->timeout.connect([this] { _arrive_home(); }, this);
}

void Alchemist::_arrive_home() {
    Node2D* camp = fire.get();
    // Without a fire she has no spot to go to and stays in her present state.
    if (get_state() == HOME || !camp) return;
    const Vector2 spot = camp->get_global_position() + home_offset;
    if (is_inside_tree()) {
        if (Node* world = get_parent()) {
            // Needs her old position, so it runs before the move.
            CombatFx::smoke(world, get_global_position());
            CombatFx::smoke(world, spot);
        }
    }
    set_global_position(spot);
    set_state(HOME);
    play_action(DISCOVERY);
    // Emitted last, so listeners already find her HOME and in place.
    arrived_home.emit();
}

// Replaces the base's walking step: once home she is simply held at her offset from the fire.
void Alchemist::_physics_process(double /*delta*/) {
    if (!Session::runs_rules(this)) return;
    Node2D* camp = fire.get();
    if (get_state() == HOME && camp) set_global_position(camp->get_global_position() + home_offset);
}

bool Alchemist::can_interact() const {
    return get_state() == HOME && is_inside_tree() && is_visible_in_tree();
}

void Alchemist::set_focused(bool focused) {
    if (Node2D* body = figure.get()) body->set_modulate(focused ? FOCUS_TINT : Color(1, 1, 1, 1));
}

String Alchemist::interact_text() const {
    return "Talk to the Alchemist";
}

void Alchemist::interact(Player* listener) {
    // Without a listener she does not turn, but the consultation still goes out.
    if (listener) face(listener->get_global_position());
    consulted.emit();
}

void Alchemist::say(const std::vector<String>& lines) {
    if (!is_inside_tree()) return;
    // The speech box is made on the first line spoken and reused by later calls.
    if (!_speech) {
        auto* box = new NpcSpeech();
        box->speaker = SPEAKER;
        add_child(box);
        _speech = box;
    }
    Array dialogue;
    for (const String& line : lines) dialogue.push_back(line);
    if (Node* box = _speech.get()) box->call("speak", Array{dialogue});
}
