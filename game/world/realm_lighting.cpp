/*
 * Picks one tint from the day flag and the current realm, then sets it at once or eases it in with
 * a tween. Realm changes arrive by signal, the theme and the dawn by calls. The day flag outranks
 * the realm and nothing here clears it. A single stored tween drives the colour, so each change
 * first stops the one still running.
 */
#include "game/world/realm_lighting.h"

#include <algorithm>

#include "engine/scene/tween.h"
#include "game/services/services.h"
#include "game/ui/aubrel_show.h"
#include "game/world/world_theme.h"

QCLASS_IMPL(RealmLighting)

void RealmLighting::_bind(ClassInfo& info) {
    info.property("forest_color", &RealmLighting::forest_color);
    info.property("nightmare_color", &RealmLighting::nightmare_color);
    info.property("day_color", &RealmLighting::day_color);
    info.property("transition_seconds", &RealmLighting::get_transition_seconds,
                  &RealmLighting::set_transition_seconds);
    // The world root calls it by name, as it does the interface's own `daylight`.
    info.method("daylight", [](Object& o, const Array& args) {
        // Called with no argument, this is the slow dawn: quiet counts as false.
        static_cast<RealmLighting&>(o).daylight(!args.empty() && args[0].to_bool());
        return Variant();
    });
}

RealmLighting::RealmLighting() {
    set_name("RealmLighting");
}

void RealmLighting::set_transition_seconds(double seconds) {
    _transition_seconds = std::clamp(seconds, 0.05, 3.0);
}

DimensionManager::Realm RealmLighting::_realm() const {
    const DimensionManager* realms = Services::dimension_manager(get_tree());
    return realms ? realms->current_realm() : DimensionManager::FOREST;
}

Color RealmLighting::_colour_of(DimensionManager::Realm realm) const {
    if (_day) return day_color;
    return realm == DimensionManager::NIGHTMARE ? nightmare_color : forest_color;
}

void RealmLighting::_ready() {
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect(this, &RealmLighting::_on_realm_changed);
    // The signal reports only later changes, so the realm already in force is shown here.
    set_color(_colour_of(_realm()));
}

void RealmLighting::_stop() {
    // A tween left running would go on writing the colour over whatever is set next.
    if (_animation) _animation->kill();
    _animation.reset();
}

void RealmLighting::_on_realm_changed(DimensionManager::Realm realm) {
    _stop();
    _animation = create_tween();
    if (!_animation) return;
    // By day the target is day_color in either realm, so a realm change in the middle of the dawn
    // fade still ends in daylight.
    _animation->tween_property(this, "color", _colour_of(realm), _transition_seconds)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_IN_OUT);
}

void RealmLighting::apply_theme(const WorldTheme& theme) {
    forest_color = theme.forest_color;
    nightmare_color = theme.nightmare_color;
    day_color = theme.day_color;
    _stop();
    set_color(_colour_of(_realm()));
}

void RealmLighting::daylight(bool quiet) {
    // Set before the wait begins, so a theme or realm change during it already resolves to day.
    _day = true;
    _stop();
    if (quiet) {
        set_color(day_color);
        return;
    }
    _animation = create_tween();
    if (!_animation) return;
    // The steps run one after the other: the old tint holds for COVERED_AT seconds, then fades
    // over 0.8.
    _animation->tween_interval(AubrelShow::COVERED_AT);
    _animation->tween_property(this, "color", day_color, DAWN_FADE_SECONDS)->set_trans(Tween::TRANS_LINEAR);
}
