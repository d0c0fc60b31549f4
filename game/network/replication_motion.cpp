// A guest's motion: the buffered records of each copy, shown behind the host on a clock that follows the
// host's time through the jitter of the network, blended between records and carried a little past the
// last one; and the own character's corrections.
#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/interactable.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/network/net_schema.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"

namespace {


// Turns the host's motion batches into smooth movement on a guest. _on_motion checks a batch,
// feeds its time to the clock estimate and queues the records by object id, while those for the
// guest's own character go straight to _own_motion. Once a frame _process moves the render clock,
// drops the records it has overtaken, applies the current one in full and blends toward the next
// or runs on past the last. The later steps read records without checking their shape, so none may
// enter a buffer before _is_record has accepted it.
bool finite_colour(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

bool finite_transform(const Transform2D& t) {
    return t.x.is_finite() && t.y.is_finite() && t.origin.is_finite();
}

// The object at a chain of child indices below `root`; nullptr when a step leads past the children
// there are, or the path is not one.
Node* at_path(Node* root, const String& path) {
    // Takes one index off the path per round, so "2/0" leads to the third child and then to that
    // child's first. An empty path fails at once, so the root itself cannot be named this way.
    Node* node = root;
    size_t start = 0;
    // The bound includes path.size() so that a trailing slash yields one more, empty part: "1/" is
    // refused instead of being read as "1".
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == String::npos) slash = path.size();
        const String part = path.substr(start, slash - start);
        // Six digits at most keep std::stoul clear of overflow and of the exceptions it throws on
        // text that is no number.
        if (part.empty() || part.size() > 6 || !std::all_of(part.begin(), part.end(), ::isdigit))
            return nullptr;
        const size_t index = std::stoul(part);
        const auto& children = node->get_children();
        if (index >= children.size()) return nullptr;
        node = children[index];
        start = slash + 1;
        if (slash == path.size()) break;
    }
    return node;
}

// Sets one pose key on a drawn part, when the value has the key's shape and the part can take it.
void set_pose(Node2D* node, const Variant& key, const Variant& value) {
    // An unknown key, or a value of the wrong type or range, changes nothing, so one bad entry
    // leaves the rest of the pose usable.
    const String k = key.to_string();
    if (k == "t") {
        if (const Transform2D* t = value.get_if<Transform2D>(); t && finite_transform(*t))
            node->set_transform(*t);
    } else if (k == "v") {
        if (value.get_type() == Variant::BOOL) node->set_visible(value.to_bool());
    } else if (k == "m") {
        if (const Color* c = value.get_if<Color>(); c && finite_colour(*c)) node->set_modulate(*c);
    } else if (k == "s") {
        if (const Color* c = value.get_if<Color>(); c && finite_colour(*c)) node->set_self_modulate(*c);
    } else if (auto* sprite = dynamic_cast<Sprite2D*>(node)) {
        // Frames count across the whole sheet: with 4 columns and 2 rows, 0 to 7 pass and 8 is
        // refused.
        if (k == "f" && value.get_type() == Variant::INT && value.to_int() >= 0 &&
            value.to_int() < int64_t(sprite->get_hframes()) * sprite->get_vframes())
            sprite->set_frame(static_cast<int>(value.to_int()));
        else if (k == "h" && value.get_type() == Variant::BOOL)
            sprite->set_flip_h(value.to_bool());
        else if (k == "y" && value.get_type() == Variant::BOOL)
            sprite->set_flip_v(value.to_bool());
    } else if (auto* animated = dynamic_cast<AnimatedSprite2D*>(node)) {
        if (k == "a" && value.get_type() == Variant::STRING_NAME) {
            const auto frames = animated->get_sprite_frames();
            if (frames && frames->has_animation(value.to_string_name()))
                animated->set_animation(value.to_string_name());
        } else if (k == "f" && value.get_type() == Variant::INT && value.to_int() >= 0) {
            // The limit is that of the animation set at this moment, so a pose that changes both
            // has to set "a" before "f".
            const auto frames = animated->get_sprite_frames();
            if (frames && value.to_int() < frames->get_frame_count(animated->get_animation()))
                animated->set_frame(static_cast<int>(value.to_int()));
        } else if (k == "h" && value.get_type() == Variant::BOOL) {
            animated->set_flip_h(value.to_bool());
        }
    }
}

Color lerp_colour(const Color& a, const Color& b, float w) {
    return Color(a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, a.a + (b.a - a.a) * w);
}

}  // namespace

// A record's root as a transform: a position gives one with that origin and no turn; false when the
// root is neither a finite position nor a finite transform.
bool Replication::_root_transform(const Variant& root, Transform2D& out) {
    if (const Vector2* at = root.get_if<Vector2>()) {
        if (!at->is_finite()) return false;
        // Starts from the identity, so that a turn or scale that out held before does not survive
        // beside the new origin.
        out = Transform2D();
        out.origin = *at;
        return true;
    }
    if (const Transform2D* t = root.get_if<Transform2D>()) {
        if (!finite_transform(*t)) return false;
        out = *t;
        return true;
    }
    return false;
}

double Replication::_local_now() {
    return static_cast<double>(Clock::get_ticks_usec()) / 1e6;
}

// A batch's travel time makes its sample smaller, so the largest sample comes from the fastest
// delivery and is the best estimate of the host's lead. How far a sample falls short of it
// measures the jitter: with an offset of 10.00, a sample of 9.94 raises the jitter to at least
// 0.06.
void Replication::_observe(double host_time) {
    const double sample = host_time - _local_now();
    if (std::isnan(_offset) || sample > _offset) _offset = sample;
    _jitter = std::max(_jitter, _offset - sample);
}

void Replication::_advance_clock() {
    const double now = _local_now();
    const double step = _last_frame ? now - *_last_frame : 0.0;
    _last_frame = now;
    // The offset is the largest sample and drifts down, so a host whose clock runs slower is followed;
    // the jitter forgets its worst spell over time.
    _offset -= step * OFFSET_DRIFT;
    _jitter = std::max(0.0, _jitter - step * JITTER_DRIFT);
    // The time shown trails the estimated host time by a fixed delay plus the recent jitter, which
    // gives the next record time to arrive before it is needed. The cap keeps one bad spell from
    // pushing the copies far into the past.
    const double target = now + _offset - INTERPOLATION_DELAY - std::min(_jitter, MAX_JITTER);
    // The first frame, or an error above JUMP, sets the clock outright; bending the rate would
    // take too long to close such a gap.
    if (std::isnan(_render) || std::abs(target - _render) > JUMP) {
        _render = target;
        return;
    }
    // Runs faster when behind and slower when ahead: 0.02 s behind asks for a rate of 1.04, 0.02 s
    // ahead for 0.96. The clamp bounds the change of speed.
    _render += step * std::clamp(1.0 + 2.0 * (target - _render), 1.0 - RATE_BEND, 1.0 + RATE_BEND);
}

void Replication::_on_motion(const Array& args) {
    if (Session::runs_rules(this) || !_synced) return;
    const Dictionary* batch = args[1].get_if<Dictionary>();
    // A time that is not finite has to be stopped ahead of _observe: an infinite sample would
    // become the largest offset and no later one could replace it.
    if (args[0].get_type() != Variant::FLOAT || !std::isfinite(args[0].to_float()) || !batch) return;
    const double time = args[0].to_float();
    _observe(time);
    // Held motion of what the host has long since removed, or never spawned for this guest, is let go.
    std::erase_if(_early, [time](const auto& held) { return held.second.time < time - EARLY_SECONDS; });
    for (int64_t i = 0; i < batch->size(); ++i) {
        const Array* record = batch->value_at(i).get_if<Array>();
        if (batch->key_at(i).get_type() != Variant::STRING || !record || !_is_record(*record)) continue;
        const String id = batch->key_at(i).to_string();
        Node* object = tracked(id);
        if (!object) {
            _hold_early(id, time, *record);
            continue;
        }
        if (auto* player = object_cast<Player>(object); player && _own(player)) {
            _own_motion(player, *record);
            continue;
        }
        Copy& copy = _copies[id];
        // Late and repeated records are dropped, which keeps the times in a buffer strictly
        // rising. _process divides by the difference of two neighbouring times and relies on this.
        if (!copy.buffer.empty() && time <= copy.buffer.back().time) continue;
        copy.buffer.push_back({time, *record, false});
        while (copy.buffer.size() > BUFFER) copy.buffer.pop_front();
        // Wakes a copy that had come to rest; _process passes over inactive ones.
        copy.active = true;
    }
}

// Keeps the newest record for an id that has no object here yet. At EARLY_LIMIT new ids are turned
// away, while those already held are still updated.
void Replication::_hold_early(const String& id, double time, const Array& record) {
    auto it = _early.find(id);
    if (it == _early.end()) {
        if (_early.size() >= EARLY_LIMIT) return;
        _early.emplace(id, Buffered{time, record, false});
    } else if (time > it->second.time) {
        it->second = {time, record, false};
    }
}

// Checks the outer shape of the four parts: root, schema fields, poses by path, and a player's
// extra or nil. What lies inside the fields and poses is left to _fits_field and set_pose when the
// record is applied.
bool Replication::_is_record(const Array& record) {
    if (record.size() != 4) return false;
    const Variant& root = record[0];
    Transform2D ignored;
    if (root.get_type() != Variant::NIL && !_root_transform(root, ignored)) return false;
    if (!record[1].get_if<Array>() || !record[2].get_if<Dictionary>()) return false;
    const Variant& extra = record[3];
    if (extra.get_type() == Variant::NIL) return true;
    const Array* e = extra.get_if<Array>();
    // The extra holds the facing in eighths of a turn, the swing serial, the aim and the number
    // that _own_motion hands to reconcile.
    return e && e->size() == 4 && (*e)[0].get_type() == Variant::INT && (*e)[0].to_int() >= 0 &&
           (*e)[0].to_int() < 8 && (*e)[1].get_type() == Variant::INT && (*e)[2].get_if<Vector2>() &&
           (*e)[2].to_vector2().is_finite() && (*e)[3].get_type() == Variant::FLOAT &&
           std::isfinite((*e)[3].to_float());
}

void Replication::_process(double /*delta*/) {
    // An unset offset means that no batch has been heard, so there is no host time to follow yet.
    if (Session::runs_rules(this) || std::isnan(_offset)) return;
    _advance_clock();
    for (auto it = _copies.begin(); it != _copies.end(); ++it) {
        Copy& copy = it->second;
        if (!copy.active) continue;
        Node* object = tracked(it->first);
        if (!object || copy.buffer.empty()) {
            copy.active = false;
            continue;
        }
        // A record is done with once its successor is due as well. With records at 1.0, 1.1 and
        // 1.2 and the clock at 1.15, the first is dropped and the blend runs from the second to
        // the third.
        while (copy.buffer.size() > 1 && copy.buffer[1].time <= _render) {
            Buffered& first = copy.buffer.front();
            if (!first.applied) _apply_motion(it->first, object, first.record, true);
            Transform2D root;
            // The dropped record's place and time are kept as the trail, from which _extrapolate
            // takes a velocity. A root sent as a full transform leaves no trail.
            copy.has_trail = _root_transform(first.record[0], root) && first.record[0].get_if<Vector2>();
            copy.trail_time = first.time;
            copy.trail_root = root.origin;
            copy.buffer.pop_front();
        }
        Buffered& first = copy.buffer.front();
        // The clock has not reached this record, so the object keeps its present look and the copy
        // stays active.
        if (first.time > _render) continue;
        if (!first.applied) {
            first.applied = true;
            _apply_motion(it->first, object, first.record, false);
        }
        // The last record stays in the buffer even at rest: it is the start of the next blend and
        // the time that older arrivals are measured against.
        if (copy.buffer.size() == 1) {
            if (!_extrapolate(object, copy, first)) copy.active = false;
            continue;
        }
        const Buffered& second = copy.buffer[1];
        // Records at 1.0 and 1.1 with the clock at 1.025 give a weight of 0.25.
        const double weight = std::clamp((_render - first.time) / (second.time - first.time), 0.0, 1.0);
        _blend(it->first, object, first.record, second.record, static_cast<float>(weight));
    }
    _refocus();
}

void Replication::_swing_and_face(Player* player, const Array& extra, bool passed) {
    const int64_t serial = extra[1].to_int();
    // The serial is stored on the player as soon as it is seen, so the later records that repeat
    // it do not start the swing again.
    if (serial > player->get(SWING_SERIAL).to_int()) {
        player->set(SWING_SERIAL, Variant(serial));
        // Forced: the host began a new swing, even if this copy's last one has not ended.
        if (player->weapon) player->weapon->swing(extra[2].to_vector2(), true);
    }
    // A running swing keeps its own facing, and a passed record's facing is already out of date.
    if (passed || (player->weapon && player->weapon->is_swinging()) || !player->animation()) return;
    const double angle = static_cast<double>(extra[0].to_int()) * M_PI / 4.0;
    player->animation()->face(
        Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))));
}

// When passed is set, the clock has skipped this record within one frame. A player's swing is
// still taken from it, as it would be lost otherwise; place, fields and poses come from the record
// that follows.
void Replication::_apply_motion(const String& id, Node* object, const Array& record, bool passed) {
    if (auto* player = object_cast<Player>(object)) {
        if (const Array* extra = record[3].get_if<Array>()) _swing_and_face(player, *extra, passed);
        if (passed) return;
    } else if (passed) {
        return;
    }
    auto* body = dynamic_cast<Node2D*>(object);
    Transform2D root;
    if (body && _root_transform(record[0], root)) body->set_transform(root);
    const NetSchema& schema = NetSchema::of(*object);
    const Array& fields = record[1].to_array();
    if (fields.size() == static_cast<int64_t>(schema.motion.size())) {
        // All fields are checked before the first is set, so one misfit leaves the whole set as it
        // was instead of half changed.
        bool all = true;
        for (size_t i = 0; i < schema.motion.size() && all; ++i)
            all = _fits_field(*schema.motion[i], fields[i]);
        for (size_t i = 0; i < schema.motion.size() && all; ++i) schema.motion[i]->set(*object, fields[i]);
    }
    auto it = _tracked.find(id);
    if (it != _tracked.end()) {
        const Dictionary& baseline = it->second.baseline;
        const Dictionary& visuals = record[2].to_dictionary();
        // Walks the baseline, not the record, because a record lists differences alone: a key it
        // lacks means that the part is back at its baseline value and must be reset. Paths unknown
        // to the baseline are ignored.
        for (int64_t i = 0; i < baseline.size(); ++i) {
            const Dictionary* base = baseline.value_at(i).get_if<Dictionary>();
            auto* part = dynamic_cast<Node2D*>(at_path(object, baseline.key_at(i).to_string()));
            if (!base || !part) continue;
            const Dictionary* pose = visuals.find(baseline.key_at(i))
                                         ? visuals.find(baseline.key_at(i))->get_if<Dictionary>()
                                         : nullptr;
            for (int64_t k = 0; k < base->size(); ++k) {
                const Variant* now = pose ? pose->find(base->key_at(k)) : nullptr;
                set_pose(part, base->key_at(k), now ? *now : base->value_at(k));
            }
        }
    }
    _announce(object);
}

void Replication::_own_motion(Player* player, const Array& record) {
    const NetSchema& schema = NetSchema::of(*player);
    const Array& fields = record[1].to_array();
    if (fields.size() == static_cast<int64_t>(schema.motion.size())) {
        for (size_t i = 0; i < schema.motion.size(); ++i) {
            // Fields the guest predicts for itself are left alone. Unlike in _apply_motion, a
            // misfit skips that one field.
            if (Player::is_predicted(schema.motion[i]->name) || !_fits_field(*schema.motion[i], fields[i]))
                continue;
            schema.motion[i]->set(*player, fields[i]);
        }
    }
    if (const Array* extra = record[3].get_if<Array>()) {
        const int64_t serial = (*extra)[1].to_int();
        // Takes over the number without starting a swing.
        if (serial > player->get(SWING_SERIAL).to_int()) player->set(SWING_SERIAL, Variant(serial));
        // The host's place for this character at the report it had reached: the prediction eases toward it.
        if (const Vector2* at = record[0].get_if<Vector2>()) player->reconcile(*at, (*extra)[3].to_float());
    }
}

void Replication::_blend(const String& id, Node* object, const Array& from, const Array& to, float weight) {
    auto* body = dynamic_cast<Node2D*>(object);
    Transform2D a, b;
    // Beyond SNAP_DISTANCE the move counts as a jump: the object waits at the first place until
    // the second record is applied, instead of sliding across.
    if (body && _root_transform(from[0], a) && _root_transform(to[0], b) &&
        a.origin.distance_to(b.origin) <= SNAP_DISTANCE) {
        if (from[0].get_if<Transform2D>() || to[0].get_if<Transform2D>())
            body->set_transform(a.interpolate_with(b, weight));
        else
            body->set_position(a.origin + (b.origin - a.origin) * weight);
    }
    auto it = _tracked.find(id);
    if (it == _tracked.end()) return;
    const Dictionary& baseline = it->second.baseline;
    const Dictionary& first = from[2].to_dictionary();
    const Dictionary& second = to[2].to_dictionary();
    // Gathers the paths of both records, since a part named in one alone still moves to or from
    // its baseline. Parts in neither were set by _apply_motion and need no blend.
    std::vector<Variant> paths(first.keys());
    for (const Variant& path : second.keys())
        if (!first.has(path)) paths.push_back(path);
    for (const Variant& path : paths) {
        const Variant* base_value = baseline.find(path);
        const Dictionary* base = base_value ? base_value->get_if<Dictionary>() : nullptr;
        auto* part = base ? dynamic_cast<Node2D*>(at_path(object, path.to_string())) : nullptr;
        if (!part) continue;
        const Dictionary* p = first.find(path) ? first.find(path)->get_if<Dictionary>() : nullptr;
        const Dictionary* q = second.find(path) ? second.find(path)->get_if<Dictionary>() : nullptr;
        // Transform and the two colours are blended; visibility, flips, frames and animations
        // change when their record is applied.
        for (const Variant& key : {T_KEY, M_KEY, S_KEY}) {
            const Variant* u = p && p->find(key) ? p->find(key) : base->find(key);
            const Variant* v = q && q->find(key) ? q->find(key) : base->find(key);
            if (!u || !v || *u == *v) continue;
            if (key == T_KEY) {
                const Transform2D* s = u->get_if<Transform2D>();
                const Transform2D* e = v->get_if<Transform2D>();
                if (s && e && finite_transform(*s) && finite_transform(*e) &&
                    s->origin.distance_to(e->origin) <= SNAP_DISTANCE)
                    part->set_transform(s->interpolate_with(*e, weight));
                continue;
            }
            const Color* s = u->get_if<Color>();
            const Color* e = v->get_if<Color>();
            if (!s || !e || !finite_colour(*s) || !finite_colour(*e)) continue;
            const Color c = lerp_colour(*s, *e, weight);
            if (key == M_KEY)
                part->set_modulate(c);
            else
                part->set_self_modulate(c);
        }
    }
}

// Carries the object on at the speed between the trail and the last record: from x 100 at 2.0 to x
// 110 at 2.1 is 100 a second, so 0.05 s late shows x 115. A false result lets _process put the
// copy to rest.
bool Replication::_extrapolate(Node* object, const Copy& copy, const Buffered& last) {
    auto* body = dynamic_cast<Node2D*>(object);
    const Vector2* root = last.record[0].get_if<Vector2>();
    const double late = _render - last.time;
    // Goes back to the last place the host reported, so that a copy does not rest where the guess
    // had carried it.
    auto give_up = [&] {
        Transform2D at;
        if (body && _root_transform(last.record[0], at)) body->set_transform(at);
        return false;
    };
    if (!body || !copy.has_trail || !root || last.time <= copy.trail_time || late > EXTRAPOLATION ||
        root->distance_to(copy.trail_root) > SNAP_DISTANCE)
        return give_up();
    const Vector2 velocity = (*root - copy.trail_root) / static_cast<float>(last.time - copy.trail_time);
    // A still object is already at its last place, set when the record was applied, so it can rest
    // without being moved.
    if (velocity.length() < 1e-3f) return false;
    body->set_position(*root + velocity * static_cast<float>(late));
    return true;
}

// Emits the change signals after the fields are in place, so listeners read the new values; it
// does so for an applied record even if nothing differs.
void Replication::_announce(Node* object) {
    if (auto* fire = object_cast<Campfire>(object)) {
        fire->life_changed.emit(fire->life, fire->max_life);
        fire->fed_changed.emit(fire->fed, fire->level);
        fire->level_changed.emit(fire->level);
    } else if (auto* clock = object_cast<Survival>(object)) {
        clock->clock_changed.emit(clock->night, clock->hours);
    } else if (auto* wave = object_cast<NightmareWave>(object)) {
        wave->remaining_changed.emit(wave->remaining);
    }
    if (auto* drawn = dynamic_cast<CanvasItem*>(object)) drawn->queue_redraw();
}

// Runs after the copies have been posed, so the local player's focused object is marked again on
// top of whatever this frame's poses set.
void Replication::_refocus() {
    const Session* session = _session();
    if (!session) return;
    for (const auto& [peer, ref] : session->actors) {
        Player* player = ref.get();
        if (peer != session->local_peer() || !player) continue;
        if (auto* focused = dynamic_cast<Interactable*>(player->focus.get())) focused->set_focused(true);
    }
}
