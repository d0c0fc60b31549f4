/*
 * Chooses which animation and frame a player's figure shows and how that frame is scaled, flipped
 * and blended. advance() drives it: it updates facing, action time and walk phase, then calls
 * _pose(), which works out the frame from that state and hands it to _show() and _align().
 * _process() runs between those steps and moves only the spin clock and the cross-fade. Frame
 * timing comes from _timelines, built from texture metadata, so a new frame set has to go through
 * set_frames(), which rebuilds them along with the view names. Until _ensure_children() has found
 * or made the sprites, _pose() does nothing.
 */
#include "game/actors/player_animation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "game/items/player_class.h"

QCLASS_IMPL(PlayerAnimation)

const std::array<StringName, 8> PlayerAnimation::FULL_VIEWS = {
    StringName("east"), StringName("south-east"), StringName("south"), StringName("south-west"),
    StringName("west"), StringName("north-west"), StringName("north"), StringName("north-east")};
// Five drawn views cover eight octants: 3, 4 and 5 reuse "se", "e" and "ne", and _set_octant()
// marks those three as mirrored.
const std::array<StringName, 8> PlayerAnimation::CLASSIC_VIEWS = {
    StringName("e"), StringName("se"), StringName("s"), StringName("se"),
    StringName("e"), StringName("ne"), StringName("n"), StringName("ne")};

// Ids are compared after PlayerClass::canonical(), so a row is found only if it holds the
// canonical spelling.
const std::array<PlayerAnimation::CallingFrames, 7> PlayerAnimation::CALLING_FRAMES = {{
    {"ranger", "assets/generated/ranger/frames"},
    {"engineer", "assets/generated/engineer/frames"},
    {"cleric", "assets/generated/cleric/frames"},
    {"berserker", "assets/generated/berserker/frames"},
    {"wild_knight", "assets/generated/wild_knight/frames"},
    {"sword_slinger", "assets/generated/sword_slinger/frames"},
    {"wild_knight_wolf", "assets/generated/wild_wolf/frames"},
}};

namespace {

const StringName IDLE("idle");
const StringName WALK("walk");
const StringName RUN("run");
const StringName DEATH("death");
const StringName IDLE_EAST("idle_east");
const StringName DEFAULT_ANIM("default");

StringName view_anim(const StringName& name, const StringName& view) {
    return StringName(name.str() + "_" + view.str());
}

// Callers pass the tail with its underscore: "walk_se" ends with "e" but not with "_e", so two
// views are not confused.
bool ends_with(const String& s, const String& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A positive remainder, whatever the sign of the left side.
double wrap_unit(double x) {
    double r = std::fmod(x, 1.0);
    return r < 0 ? r + 1.0 : r;
}

// Maps -1 to 7 and 8 to 0, so neighbours can be found by adding or subtracting one.
int wrap_octant(int64_t o) {
    return static_cast<int>(((o % 8) + 8) % 8);
}

}  // namespace

void PlayerAnimation::_bind(ClassInfo& info) {
    info.property("stride_distance", &PlayerAnimation::get_stride_distance,
                  &PlayerAnimation::set_stride_distance);
    info.property("artwork_height", &PlayerAnimation::get_artwork_height,
                  &PlayerAnimation::set_artwork_height);
    info.property("walk_threshold", &PlayerAnimation::get_walk_threshold,
                  &PlayerAnimation::set_walk_threshold);
    info.property("idle_cycle_seconds", &PlayerAnimation::get_idle_cycle_seconds,
                  &PlayerAnimation::set_idle_cycle_seconds);
    info.property("idle_blend_seconds", &PlayerAnimation::get_idle_blend_seconds,
                  &PlayerAnimation::set_idle_blend_seconds);
    info.property("release_grace", &PlayerAnimation::get_release_grace, &PlayerAnimation::set_release_grace);
    info.property("restart_after", &PlayerAnimation::get_restart_after, &PlayerAnimation::set_restart_after);
    info.property("carries_lantern", &PlayerAnimation::get_carries_lantern,
                  &PlayerAnimation::set_carries_lantern);
}

// With y pointing down, (1, -1) has the angle -45 degrees, rounds to -1 and wraps to 7,
// north-east; (-1, 0) gives 4, west. A zero vector gives 0, so callers filter it out first.
int PlayerAnimation::octant_of(Vector2 direction) {
    double theta = std::atan2(static_cast<double>(direction.y), static_cast<double>(direction.x));
    if (!std::isfinite(theta)) return 0;
    // std::round takes halves away from zero; C++ % keeps the sign of the left side, so wrap by hand.
    return wrap_octant(static_cast<int64_t>(std::round(theta / (Math::PI / 4.0))));
}

String PlayerAnimation::frames_path_for(const StringName& calling) {
    StringName id = PlayerClass::canonical(calling);
    for (const CallingFrames& row : CALLING_FRAMES)
        if (id == StringName(row.calling)) return row.frames;
    return CLASSIC_FRAMES;
}

// Classic sets name their views by short forms such as "idle_e", so the long name alone tells the
// two kinds apart. A null set counts as classic.
bool PlayerAnimation::is_full_view_set(const SpriteFrames* frames) {
    return frames && frames->has_animation(IDLE_EAST);
}

PlayerAnimation::PlayerAnimation() = default;

// The lower bound matters beyond looks: advance() divides by this value.
void PlayerAnimation::set_stride_distance(double px) {
    _stride_distance = std::clamp(px, 40.0, 200.0);
}
void PlayerAnimation::set_artwork_height(double px) {
    _artwork_height = std::clamp(px, 40.0, 160.0);
}
void PlayerAnimation::set_walk_threshold(double v) {
    _walk_threshold = std::clamp(v, 0.0, 60.0);
}
// _pose() divides the idle time by this, so it must stay above zero.
void PlayerAnimation::set_idle_cycle_seconds(double s) {
    _idle_cycle_seconds = std::clamp(s, 0.5, 8.0);
}
// Zero is allowed here; _process() puts its own floor under the fade length before dividing.
void PlayerAnimation::set_idle_blend_seconds(double s) {
    _idle_blend_seconds = std::clamp(s, 0.0, 0.6);
}
// Zero turns the delay in _update_facing() off.
void PlayerAnimation::set_release_grace(double s) {
    _release_grace = std::clamp(s, 0.0, 0.25);
}
void PlayerAnimation::set_restart_after(double s) {
    _restart_after = std::clamp(s, 0.0, 1.0);
}

// Tests the octant rather than _mirrored, so it also holds for full sets, whose western views are
// not flipped.
bool PlayerAnimation::is_hands_swapped() const {
    return _octant >= 3 && _octant <= 5;
}

std::shared_ptr<SpriteFrames> PlayerAnimation::get_frames() const {
    return _sprite ? _sprite->get_sprite_frames() : nullptr;
}

StringName PlayerAnimation::get_shown_animation() const {
    return _sprite ? _sprite->get_animation() : StringName();
}

int PlayerAnimation::get_shown_frame() const {
    return _sprite ? _sprite->get_frame() : 0;
}

// Can be called repeatedly: it keeps what it has, then adopts a fitting direct child, and only
// then creates one. The frames sprite is recognised by type, the transition sprite by name. Index
// 0 keeps a newly made transition sprite beneath the frames sprite.
void PlayerAnimation::_ensure_children() {
    if (!_transition) {
        _transition = dynamic_cast<Sprite2D*>(find_child("TransitionSprite", false));
        if (!_transition) {
            _transition = new Sprite2D();
            _transition->set_name("TransitionSprite");
            _transition->hide();
            add_child(_transition);
            move_child(_transition, 0);
        }
    }
    if (!_sprite) {
        for (Node* child : get_children())
            if (auto* s = dynamic_cast<AnimatedSprite2D*>(child)) {
                _sprite = s;
                break;
            }
        if (!_sprite) {
            _sprite = new AnimatedSprite2D();
            _sprite->set_name("FramesSprite");
            add_child(_sprite);
        }
    }
}

void PlayerAnimation::set_calling(const StringName& calling) {
    std::shared_ptr<SpriteFrames> frames = ResourceLoader::load<SpriteFrames>(frames_path_for(calling));
    // Choosing the set already in use leaves a running action or a fallen pose untouched, whereas
    // set_frames() would clear both.
    if (frames == get_frames()) return;
    set_frames(std::move(frames));
}

// The order counts. _full_views must be known before _set_octant() picks a name, and the sprite
// must hold the new set before _build_timelines() reads it back. The octant is kept but set again,
// because octant 1 is "se" in one kind of set and "south-east" in the other.
void PlayerAnimation::set_frames(std::shared_ptr<SpriteFrames> frames) {
    _ensure_children();
    _full_views = is_full_view_set(frames.get());
    // The weapon's arm shader belongs to the classic set only.
    if (_full_views) _sprite->set_material(nullptr);
    _fallen = false;
    _action_name = StringName();
    _action_remaining = 0.0;
    _action_duration = 0.0;
    _sprite->set_sprite_frames(std::move(frames));
    _build_timelines();
    _set_octant(_octant);
    _end_cross_fade();
    _pose();
}

void PlayerAnimation::_ready() {
    _ensure_children();
    set_physics_interpolated(false);
    _full_views = is_full_view_set(get_frames().get());
    _build_timelines();
    // The default facing "se" already fits a classic set; only a full set needs its name looked up
    // again.
    if (_full_views) _set_octant(_octant);
    _sprite->stop();
    _pose();
}

void PlayerAnimation::_process(double delta) {
    // The clock pauses between spins without being reset, so the next spin resumes at the view
    // where the last one stopped.
    if (_spinning) _spin_clock += delta;
    if (!_transition || !_transition->is_visible()) return;
    _fade_clock += delta;
    // The floor of 0.001 avoids dividing by zero when the idle blend is set to 0.
    double w = std::clamp(_fade_clock / std::max(_fade_length, 0.001), 0.0, 1.0);
    Color c = _sprite->get_modulate();
    // Smooth easing with a flat start and end: a quarter of the way gives alpha 0.156, halfway
    // gives 0.5.
    c.a = static_cast<float>(3 * w * w - 2 * w * w * w);
    _sprite->set_modulate(c);
    if (w >= 1.0) _transition->hide();
}

// Keeps octant, view name and mirror flag in agreement, so change the octant only through here.
// Octant 4 becomes "west" unflipped in a full set, "e" flipped in a classic one. It does not
// redraw; callers pose afterwards.
void PlayerAnimation::_set_octant(int octant) {
    _octant = wrap_octant(octant);
    _facing = _full_views ? FULL_VIEWS[_octant] : CLASSIC_VIEWS[_octant];
    _mirrored = !_full_views && _octant >= 3 && _octant <= 5;
}

// Turns at once, except from a diagonal to an adjacent octant, which must be wanted for the whole
// release grace. When two keys are let go a moment apart, the figure therefore keeps its diagonal.
// With a grace of 0.08 s and steps of 1/60 s, the turn comes on the fifth step.
void PlayerAnimation::_update_facing(Vector2 intent, double delta) {
    if (!std::isfinite(intent.x) || !std::isfinite(intent.y) || intent.length_squared() < 0.0001f) {
        _pending_octant = -1;
        return;
    }
    int target = octant_of(intent);
    if (target == _octant) {
        _pending_octant = -1;
        return;
    }
    bool neighbour = target == wrap_octant(_octant + 1) || target == wrap_octant(_octant - 1);
    if (_octant % 2 == 1 && neighbour && _release_grace > 0) {
        // A switch to the other neighbour starts the wait anew.
        if (target != _pending_octant) {
            _pending_octant = target;
            _pending_time = 0.0;
        }
        _pending_time += delta;
        if (_pending_time < _release_grace) return;
    }
    _pending_octant = -1;
    _set_octant(target);
}

// Skips the grace delay, and unlike advance() it also turns a figure that is acting or fallen.
void PlayerAnimation::face(Vector2 direction) {
    // Replication hands this a peer's numbers: anything not finite is dropped like a zero direction.
    if (!std::isfinite(direction.x) || !std::isfinite(direction.y)) return;
    if (direction.length_squared() <= 0.0001f) return;
    _pending_octant = -1;
    _set_octant(octant_of(direction));
    _pose();
}

// Durations are relative weights: 1, 1 and 2 give the entries 0, 0.25, 0.5 and 1. A missing
// texture still takes a share, which keeps entries and frame indices aligned.
std::vector<float> PlayerAnimation::build_timeline(const SpriteFrames& frames, const StringName& anim) {
    int n = frames.get_frame_count(anim);
    std::vector<double> d(static_cast<size_t>(n));
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        std::shared_ptr<Texture2D> tex = frames.get_frame_texture(anim, i);
        double v = tex ? tex->get_meta("duration", 1.0).to_float() : 1.0;
        if (!std::isfinite(v)) v = 1.0;
        d[static_cast<size_t>(i)] = std::max(v, SpriteFrames::MIN_DURATION);
        total += d[static_cast<size_t>(i)];
    }
    std::vector<float> entries(static_cast<size_t>(n) + 1, 0.0f);
    double at = 0.0;
    for (int i = 0; i < n; ++i) {
        at += d[static_cast<size_t>(i)] / total;
        entries[static_cast<size_t>(i) + 1] = static_cast<float>(at);
    }
    // Sums of shares drift; the cycle must still close exactly (an empty animation keeps its lone 0).
    if (n > 0) entries.back() = 1.0f;
    return entries;
}

int PlayerAnimation::frame_at(const std::vector<float>& timeline, double phase) {
    int n = static_cast<int>(timeline.size()) - 1;
    for (int i = n - 1; i >= 0; --i)
        if (phase >= timeline[static_cast<size_t>(i)]) return i;
    return 0;
}

// Contacts are stored as the phases at which the marked frames begin, which is what _footsteps()
// compares against.
void PlayerAnimation::_build_timelines() {
    _timelines.clear();
    std::shared_ptr<SpriteFrames> frames = get_frames();
    if (!frames) return;
    for (const StringName& anim : frames->get_animation_names()) {
        Timeline t;
        t.entries = build_timeline(*frames, anim);
        for (int i = 0; i < frames->get_frame_count(anim); ++i) {
            std::shared_ptr<Texture2D> tex = frames->get_frame_texture(anim, i);
            if (tex && tex->get_meta("contact", false).to_bool())
                t.contacts.push_back(t.entries[static_cast<size_t>(i)]);
        }
        _timelines.emplace(anim, std::move(t));
    }
}

// The pointer leads into _timelines and must not be kept across a rebuild.
const PlayerAnimation::Timeline* PlayerAnimation::_timeline(const StringName& anim) const {
    auto it = _timelines.find(anim);
    return it == _timelines.end() ? nullptr : &it->second;
}

// Falls back to walking if the set has no run for this view. The walk name itself is not checked,
// so callers must cope with its absence.
StringName PlayerAnimation::_gait_animation() const {
    std::shared_ptr<SpriteFrames> frames = get_frames();
    if (_running && frames) {
        StringName run = view_anim(RUN, _facing);
        if (frames->has_animation(run)) return run;
    }
    return view_anim(WALK, _facing);
}

// The answer holds for the current facing only; a set may have the action in one view and lack it
// in another.
bool PlayerAnimation::has_action(const StringName& action) const {
    std::shared_ptr<SpriteFrames> frames = get_frames();
    return frames && frames->has_animation(view_anim(action, _facing));
}

// An action missing from this view is ignored and whatever was playing goes on; otherwise the new
// one replaces it from its start. The minimum length keeps the division in _pose() valid.
void PlayerAnimation::play_action(const StringName& action, double duration) {
    if (!has_action(action)) return;
    if (!std::isfinite(duration)) duration = 0.01;
    _action_name = action;
    _action_duration = std::max(duration, 0.01);
    _action_remaining = _action_duration;
    _pose();
}

// The action plays first; once its time runs out, _fallen makes _pose() hold the last death frame.
// Without a death view nothing changes and the caller gets false.
bool PlayerAnimation::play_death() {
    if (!has_action(DEATH)) return false;
    _combat_pose = false;
    play_action(DEATH, DEATH_DURATION);
    _fallen = true;
    return true;
}

// Also cuts short a death still playing, since the remaining time drops to zero.
void PlayerAnimation::rise() {
    _fallen = false;
    _action_name = StringName();
    _action_remaining = 0.0;
    _pose();
}

void PlayerAnimation::advance(Vector2 travel, Vector2 intent, double delta) {
    if (!std::isfinite(delta) || delta < 0) return;
    // Tested before the action time is reduced, so facing stays locked through the step in which
    // an action ends.
    if (_action_remaining <= 0 && !_fallen) _update_facing(intent, delta);
    _action_remaining = std::max(0.0, _action_remaining - delta);
    bool was_walking = _walking;
    double speed = std::isfinite(travel.x) && std::isfinite(travel.y) ? travel.length() : 0.0;
    _walking = speed > _walk_threshold;
    if (_walking) {
        // After a longer pause the gait restarts at START_FRAME; after a short stop it goes on
        // from the phase it had.
        if (!was_walking && _idle_time > _restart_after) {
            // A gait shorter than START_FRAME + 1 frames restarts at the end of its timeline, which is
            // its start again, instead of reading past it.
            const Timeline* t = _timeline(_gait_animation());
            if (t && !t->entries.empty()) {
                size_t n = t->entries.size() - 1;
                _walk_phase = wrap_unit(t->entries[std::min<size_t>(START_FRAME, n)]);
            } else {
                _walk_phase = 0.0;
            }
        }
        // One full cycle per stride distance: at 184 px/s and a stride of 92 px, a step of 0.25 s
        // advances the phase by 0.5.
        double step = speed * delta / _stride_distance;
        if (_airborne) step *= AIRBORNE_GAIT_RATE;
        double before = _walk_phase;
        _walk_phase = wrap_unit(_walk_phase + step);
        if (!_airborne) _footsteps(before, step);
        _idle_time = 0.0;
    } else {
        // The slower count in the air also delays the moment when a gait would restart.
        _idle_time += _airborne ? delta * AIRBORNE_GAIT_RATE : delta;
    }
    _pose();
}

void PlayerAnimation::_footsteps(double from, double step) {
    const Timeline* t = _timeline(_gait_animation());
    if (!t) return;
    for (float c : t->contacts) {
        // Forward distance from the old phase to the contact, across the wrap: from 0.9 with a
        // step of 0.2, a contact at 0 lies 0.1 ahead and sounds. A distance of exactly 0 is left
        // out, because the step that arrived there already counted it.
        double a = wrap_unit(c - from);
        if (a > 0 && a <= step) footstep.emit();
    }
}

// Order of precedence: fallen, spinning, action, gait, idle. The fallen and spinning branches
// apply only if the set has the matching animation; otherwise the choice falls through to the
// next.
void PlayerAnimation::_pose() {
    if (!_sprite) return;
    std::shared_ptr<SpriteFrames> frames = get_frames();
    if (!frames) return;
    bool acting = _action_remaining > 0;
    if (_fallen && !acting) {
        StringName death = view_anim(DEATH, _facing);
        if (frames->has_animation(death)) {
            _end_cross_fade();
            _show(death, frames->get_frame_count(death) - 1);
            return;
        }
    }
    if (_spinning) {
        // At 16 views per second a full turn takes half a second: 0.5 s gives index 8, which wraps
        // to east again.
        auto index = static_cast<int64_t>(std::floor(_spin_clock * SPIN_VIEWS_PER_SECOND));
        StringName spin = view_anim(SPIN_ACTION, FULL_VIEWS[static_cast<size_t>(wrap_octant(index))]);
        if (frames->has_animation(spin)) {
            _end_cross_fade();
            _show(spin, SPIN_FRAME);
            return;
        }
    }
    // In combat pose the legs do not cycle: the figure uses the idle view, held at frame 0 below,
    // unless an action is playing.
    bool gait = _walking && !_combat_pose;
    StringName anim = acting ? view_anim(_action_name, _facing)
                      : gait ? _gait_animation()
                             : view_anim(IDLE, _facing);
    if (!frames->has_animation(anim)) {
        // A set without this view (a damaged or placeholder set) shows what it has, never nothing.
        if (!frames->has_animation(DEFAULT_ANIM)) return;
        anim = DEFAULT_ANIM;
    }
    double phase;
    if (acting)
        phase = std::clamp(1.0 - _action_remaining / _action_duration, 0.0, 0.999);
    else if (gait)
        phase = _walk_phase;
    else
        phase = wrap_unit(_idle_time / _idle_cycle_seconds);
    int frame = 0;
    // The phase runs from 0 up to 0.999 during an action: with 0.275 s left of 1.1 s it is 0.75.
    if (!(_combat_pose && !acting)) {
        const Timeline* t = _timeline(anim);
        frame = t ? frame_at(t->entries, phase) : 0;
    }

    // Compares with what the sprite still shows, the sign of the scale standing for the last flip.
    // This and the fade choice must come before _show(), because _start_cross_fade() copies the
    // outgoing frame from the sprite.
    bool same_view = _sprite->get_animation() == anim && (get_scale().x < 0) == _mirrored;
    bool different_frame = _sprite->get_frame() != frame;
    if (_combat_pose || _full_views) {
        _end_cross_fade();
    } else if (same_view && acting && different_frame) {
        // At most 40 percent of an average frame's time: 0.4 s over 8 frames gives 0.02 s, so the
        // fade ends before the next frame is due.
        _start_cross_fade(
            std::min(0.035, _action_duration / std::max(1, frames->get_frame_count(anim)) * 0.4));
    } else if (same_view && !_walking && different_frame) {
        _start_cross_fade(_idle_blend_seconds);
    } else if (same_view && _walking && different_frame) {
        _start_cross_fade(0.035);
    } else if (!same_view && (get_scale().x < 0) == _mirrored &&
               ends_with(_sprite->get_animation().str(), "_" + _facing.str())) {
        // A change of animation within one view, such as walk to idle, blends; a turn to another
        // view cuts and ends any fade still running.
        _start_cross_fade(0.09);
    } else if (!same_view && is_cross_fading()) {
        _end_cross_fade();
    }
    _show(anim, frame);
}

// _align() reads the animation and frame back from the sprite, so it has to come last.
void PlayerAnimation::_show(const StringName& anim, int frame) {
    _sprite->set_animation(anim);
    _sprite->set_frame(frame);
    _align();
}

// A body painted 168 pixels high with an artwork height of 84 gives 0.5.
double PlayerAnimation::_frame_pixel_scale(const Texture2D* frame) const {
    if (!frame) return 1.0;
    double body = frame->get_meta("body_height", 0.0).to_float();
    // A body height of zero or less (or not a number) counts as absent: the frame's own height.
    if (!std::isfinite(body) || body <= 0) body = frame->get_height();
    return body > 0 ? _artwork_height / body : 1.0;
}

void PlayerAnimation::_align() {
    std::shared_ptr<SpriteFrames> frames = get_frames();
    std::shared_ptr<Texture2D> tex =
        frames ? frames->get_frame_texture(_sprite->get_animation(), _sprite->get_frame()) : nullptr;
    if (!tex) return;
    Vector2 size = tex->get_size();
    // Without pivot metadata the bottom centre of the texture serves as the pivot.
    Vector2 pivot(size.x / 2, size.y);
    Variant p = tex->get_meta("pivot");
    if (p.get_type() == Variant::VECTOR2) pivot = p.to_vector2();
    _pixel_scale = _frame_pixel_scale(tex.get());
    auto s = static_cast<float>(_pixel_scale);
    // The flip acts on this node, so it turns both sprites together about the pivot.
    set_scale(Vector2((_mirrored ? -s : s) * _pose_scale.x, s * _pose_scale.y));
    // For a texture drawn about its centre this puts the pivot on the node's origin: 100 by 120
    // with the pivot at (50, 120) gives (0, -60).
    _sprite->set_offset(size / 2 - pivot);
    if (is_cross_fading()) {
        // The transition sprite inherits the new frame's scale, so the ratio restores its old
        // size: from 0.5 to 0.4 it needs 1.25.
        auto k = static_cast<float>(_fade_from_scale / _pixel_scale);
        _transition->set_scale(Vector2(k, k));
    }
}

void PlayerAnimation::_start_cross_fade(double seconds) {
    std::shared_ptr<SpriteFrames> frames = get_frames();
    std::shared_ptr<Texture2D> outgoing =
        frames ? frames->get_frame_texture(_sprite->get_animation(), _sprite->get_frame()) : nullptr;
    if (!outgoing) return;
    _transition->set_texture(outgoing);
    _transition->set_offset(_sprite->get_offset());
    // The outgoing frame keeps the arm shader's values of its own moment: the weapon goes on writing the
    // live material for the incoming frame.
    std::shared_ptr<Material> live = _sprite->get_material();
    _transition->set_material(live ? live->duplicate() : nullptr);
    _transition->set_scale(Vector2(1, 1));
    // Saved now, because _align() overwrites _pixel_scale for the incoming frame right after.
    _fade_from_scale = _pixel_scale;
    _transition->show();
    _fade_clock = 0.0;
    _fade_length = seconds;
    Color c = _sprite->get_modulate();
    c.a = 0.0f;
    _sprite->set_modulate(c);
}

// Restores full opacity as well as hiding the old frame; a fade cut off halfway would otherwise
// leave the figure translucent, since _process() stops once the transition sprite is hidden.
void PlayerAnimation::_end_cross_fade() {
    if (_transition) _transition->hide();
    if (_sprite) {
        Color c = _sprite->get_modulate();
        c.a = 1.0f;
        _sprite->set_modulate(c);
    }
    _fade_clock = std::numeric_limits<double>::infinity();
}
