#include "game/actors/engineer_volley.h"

#include "engine/core/string_name.h"
#include "game/actors/player.h"
#include "game/actors/turret_shot.h"
#include "game/audio/sfx.h"
#include "game/network/session.h"

QCLASS_IMPL(EngineerVolley)

EngineerVolley::EngineerVolley() {
    set_z_index(Z_INDEX);
}

void EngineerVolley::_ready() {
    // A guest never holds one: only its shots travel. Should one be made there all the same, it fires
    // nothing of its own.
    if (!Session::runs_rules(this)) {
        set_physics_process(false);
        return;
    }
    _fire_salvo();
    _next = SALVO_INTERVAL;
    Sfx::play(StringName("whoosh_light"), get_parent(), get_global_position(), -3.0, 0.72);
}

void EngineerVolley::_physics_process(double delta) {
    if (is_queued_for_deletion()) return;
    _elapsed += delta;
    // Salvos leave at 0, 0.09 and 0.18 s; the volley ends one interval after the last.
    while (_salvos < SALVO_COUNT && _elapsed >= _next) {
        _fire_salvo();
        _next += SALVO_INTERVAL;
    }
    if (_salvos >= SALVO_COUNT && _elapsed >= _next) queue_free();
}

void EngineerVolley::_fire_salvo() {
    ++_salvos;
    Node* host = get_parent();
    if (!host) return;
    const Vector2 base =
        direction.is_zero_approx() || !direction.is_finite() ? Vector2(1.0f, 0.0f) : direction.normalized();
    // One muzzle point for all five: the fan opens from there.
    const Vector2 muzzle = get_position() + base * static_cast<float>(MUZZLE_DISTANCE);
    for (double angle : FAN_ANGLES) {
        auto* shot = new TurretShot();
        shot->set_direction(base.rotated(angle));
        shot->credit = credit.get();
        shot->set_damage(damage);
        shot->set_remaining(RANGE);
        shot->set_position(muzzle);
        host->add_child(shot);
    }
}
