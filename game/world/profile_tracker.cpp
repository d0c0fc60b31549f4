#include "game/world/profile_tracker.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/building/night_watch.h"
#include "game/items/boons.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/world/survival.h"

QCLASS_IMPL(ProfileTracker)

void ProfileTracker::_bind(ClassInfo& info) {
    info.property("credited_level", &ProfileTracker::credited_level);
    info.property("cheated", &ProfileTracker::cheated);
}

ProfileTracker::ProfileTracker() {
    set_name("ProfileTracker");
}

namespace {

// The canonical calling of an id, or the empty name for anything that is no calling.
StringName calling_of(const StringName& id) {
    const StringName canonical = PlayerClass::canonical(id);
    return PlayerClass::DATA.has(canonical) ? canonical : StringName();
}

}  // namespace

void ProfileTracker::setup(Player* who, Survival* clock) {
    player = who;
    survival = clock;
}

void ProfileTracker::begin(const StringName& calling) {
    _calling = calling_of(calling);
    _crediting = true;
    _recorded = false;
    cheated = false;
    if (_calling.empty()) return;
    Player* who = player.get();
    if (who) credited_level = who->level;
    Profile* profile = Services::profile(get_tree());
    if (Survival* clock = survival.get(); clock && profile) clock->difficulty = profile->difficulty;
    const std::vector<StringName> brought =
        profile ? profile->begin_expedition(_calling) : std::vector<StringName>();
    // A co-op run hands every player the prestige and boons that player declared on joining.
    const Session* session = Services::session(get_tree());
    if (session && session->playing) return;
    if (!who) return;
    who->prestige = profile ? profile->prestige(_calling) : 0;
    who->take_boons(brought);
    who->grant_boon_items();
    // The camp's watch stands from the first moment of the run.
    if (Boons::raises_watch(brought)) NightWatch::raise(who->get_parent());
}

void ProfileTracker::resume(int64_t level) {
    Player* who = player.get();
    _calling = who ? calling_of(who->role) : StringName();
    _crediting = true;
    _recorded = false;
    credited_level = std::max<int64_t>(1, level);
    Profile* profile = Services::profile(get_tree());
    if (who) who->prestige = _calling.empty() || !profile ? 0 : profile->prestige(_calling);
}

void ProfileTracker::_process(double /*delta*/) {
    if (_crediting) _credit();
}

void ProfileTracker::_credit() {
    Player* who = player.get();
    if (_calling.empty() || !who || who->level <= credited_level) return;
    const int64_t reached = who->level;
    if (cheated) {
        // The levels pass without points.
        credited_level = reached;
        return;
    }
    Profile* profile = Services::profile(get_tree());
    const Survival* clock = survival.get();
    const int64_t earned =
        profile ? profile->reach_level(_calling, credited_level, reached, clock ? clock->difficulty : 0) : 0;
    credited_level = reached;
    if (earned > 0) points_earned.emit(earned, reached);
}

void ProfileTracker::finish(bool won, Survival* clock) {
    if (_recorded || _calling.empty()) return;
    // Levels reached at the very end still count.
    _credit();
    _recorded = true;
    // After the last dawn the run goes on in daylight, and its levels still earn.
    if (!won) _crediting = false;
    if (cheated) return;
    Profile* profile = Services::profile(get_tree());
    if (!profile) return;
    const int64_t night = clock ? clock->night : 0;
    const int64_t nights = won ? night : std::max<int64_t>(0, night - 1);
    Player* who = player.get();
    profile->end_expedition(_calling, won, nights, clock ? clock->nightmares_defeated : 0,
                            who ? who->kills : 0);
}
